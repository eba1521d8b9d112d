#pragma once

#include <filesystem>
#include <string>

// Backups live in the absolute "Restored Configs" folder of the working directory, each named
// after the local time it was taken: preferences_YYYY_MM_DD_HHMMSS.xml.
std::filesystem::path backupFolder();
std::string backupFileName(const std::string& stamp);
std::string backupTimeStamp();

// Copies the game's file into the backup folder before something replaces it, so that the
// replacement can be undone by restoring that copy. Returns the copy's path, or an empty path
// when there is no game file to keep. Never overwrites another file: when the name of this
// second is taken by a file with other bytes, the copy goes to the first free one of
// preferences_<stamp>_02.xml ... _99.xml, which still sort by time; a file there with the same
// bytes already is the copy. Throws std::runtime_error with a Ukrainian message, and then leaves
// the backup folder as it was.
std::filesystem::path makeRestorePoint(const std::filesystem::path& gameFile);
