#pragma once

#include "editor/settingdisplaynames.h"
#include "storage/filteredsettings.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

class GameFileWatch;
class QDialog;
class QWidget;

// The read-only view of the known settings of one file: a modeless dialog owned by parent
// that deletes itself when closed. Categories come in the map's order, each bold and expanded;
// a key without a display name is shown as it is. The caller shows the dialog.
QDialog* createSettingsView(QWidget* parent, const QString& title,
                            const FilteredSettings& settings);

// Makes view, made by createSettingsView for the game's own file, say under its tree when watch
// sees the file change, with a button that shows the file anew through read (empty when it cannot
// be read).
void followGameFile(QDialog* view, GameFileWatch* watch,
                    std::function<std::optional<FilteredSettings>()> read);
