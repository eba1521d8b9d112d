#pragma once

#include <QString>
#include <filesystem>

class QWidget;

// The player's pick of an XML file in folder, which is made when missing; empty when cancelled.
// With offerAnyFile the chooser can also show files of any name. Throws
// std::filesystem::filesystem_error when the folder cannot be made.
QString chooseXmlFileIn(QWidget* parent, const std::filesystem::path& folder,
                        const QString& caption, bool offerAnyFile = false);

// The same for a file to write, offered as suggestedName in folder.
QString chooseNewXmlFileIn(QWidget* parent, const std::filesystem::path& folder,
                           const QString& suggestedName, const QString& caption);
