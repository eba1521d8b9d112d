#pragma once

#include "storage/filteredsettings.h"

#include <QHash>
#include <QString>

class QDialog;
class QWidget;

// Ukrainian names of the known settings by key: the fixed rows and one row for each pair of
// camera mode and camera setting ("sniperMode/horzInvert"). Built afresh on every call.
QHash<QString, QString> settingDisplayNames();

// The read-only view of the known settings of one file: a modeless dialog owned by parent
// that deletes itself when closed. Categories come in the map's order, each bold and expanded;
// a key without a display name is shown as it is. The caller shows the dialog.
QDialog* createSettingsView(QWidget* parent, const QString& title,
                            const FilteredSettings& settings);
