#pragma once

#include "storage/gamepaths.h"

#include <QString>
#include <filesystem>

class QWidget;

// The player's pick of an XML file in folder, which is made when missing; empty when cancelled.
// With offerAnyFile the chooser can also show files of any name. Throws
// std::filesystem::filesystem_error when the folder cannot be made.
QString chooseXmlFileIn(QWidget* parent, const std::filesystem::path& folder,
                        const QString& caption, bool offerAnyFile = false);

// The player's pick of a copy to restore into client's file, in folder (made when missing): the
// chooser lists client's copies and the player's own files, not the copies named for another
// client (a name typed in still picks one). Empty when cancelled.
QString chooseBackupOf(QWidget* parent, const std::filesystem::path& folder, const QString& caption,
                       GameClient client);

// The same for a file to write, offered as suggestedName in folder.
QString chooseNewXmlFileIn(QWidget* parent, const std::filesystem::path& folder,
                           const QString& suggestedName, const QString& caption);
