#pragma once

#include "storage/gamepaths.h"
#include "storage/localtime.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Backups live in the absolute "Restored Configs" folder of the working directory, each named
// after its client's file and the local time it was taken: preferences_YYYY_MM_DD_HHMMSS.xml for
// World of Tanks, preferences_ct_YYYY_MM_DD_HHMMSS.xml for the common test, and so on.
std::filesystem::path backupFolder();
std::string backupTimeStamp();

// What a name of the backup folder's own pattern tells: a client's copy prefix (preferences,
// preferences_ct, ...), _YYYY_MM_DD_HHMMSS, then nothing, _NN, _start or _start_NN, then .xml.
struct BackupFileName
{
    GameClient client = GameClient::WorldOfTanks;
    std::string stamp; // YYYY_MM_DD_HHMMSS, as backupTimeStamp gives it
    int number = 1;    // NN, 1 when the name has none
    bool atStart = false;
};
// Empty for any other name (also the player's own "my_start.xml").
std::optional<BackupFileName> parseBackupFileName(const std::string& fileName);

// One file of the backup folder as the backups list and the copies at start see it.
struct BackupCopy
{
    std::filesystem::path file;
    std::string fileName; // UTF-8
    // What the name tells, when it is of the folder's own pattern.
    std::optional<BackupFileName> name;
    // The time in its name when that is a real time, else the file's local modification time.
    LocalStamp time;
    std::uintmax_t size = 0;
};

// Every .xml file (the extension in any case) of folder, newest first: by time; of one time a
// numbered name is the later one, then the larger name. A folder that cannot be listed holds none.
std::vector<BackupCopy> listBackupCopies(const std::filesystem::path& folder);

// The suffix of the copies made at start-up, after the time stamp.
inline constexpr char kStartupCopySuffix[] = "_start";

// Keeps bytes of client's file in the backup folder (made when missing) under the client's name of
// this second, with suffix after the stamp, and returns the file's path. Never overwrites another
// file, also not one that another program creates meanwhile: when the name of this second is taken
// by a file with other bytes, the copy goes to the first free one of
// <prefix>_<stamp><suffix>_02.xml ... _99.xml, which still sort by time; a file there with the same
// bytes already is the copy. Throws std::filesystem::filesystem_error (std::errc::file_exists when
// every name of the second is taken), and then removes the folder when it made it. created, when
// given, tells whether a new file was written (false: a file of that second already held the
// bytes).
std::filesystem::path storeInBackupFolder(const std::string& bytes, const std::string& suffix = {},
                                          bool* created = nullptr,
                                          GameClient client = chosenGameClient());
// Whether copy is one of client's copies by its name. Files of no client's pattern (the player's
// own) belong to none.
bool isCopyOf(const BackupCopy& copy, GameClient client);

// The game's file as a replacement is about to overwrite it: its bytes, or none when there is no
// file to keep (a folder in its place neither; replacing it fails anyway). Read once, the same
// bytes become the restore point and are what the replacement expects to overwrite (see
// writeFileReplacingIfUnchanged). Throws std::runtime_error with the restore point's Ukrainian
// message when the file cannot be read.
std::optional<std::string> readGameFileBeforeReplacing(const std::filesystem::path& gameFile);

// Keeps the game file's bytes in the backup folder, as storeInBackupFolder does, before something
// replaces the file, so that the replacement can be undone by restoring that copy: always in a new
// file, also when another of this second already holds the same bytes (each restore point is
// listed with its own reason). Returns the copy's path, or an empty path when there were no bytes
// to keep. Throws std::runtime_error with a Ukrainian message, and then leaves the backup folder
// as it was. created as storeInBackupFolder sets it; the copy is named after client.
std::filesystem::path keepRestorePoint(const std::optional<std::string>& gameBytes,
                                       bool* created = nullptr,
                                       GameClient client = chosenGameClient());

// Reads the game's file and keeps it, as the two above do.
std::filesystem::path makeRestorePoint(const std::filesystem::path& gameFile);

// Tests stand in for another program (the game as it exits) that writes the game's file after
// the restore point is kept and before the replacement.
namespace restorepoint_testing {
// Runs once, when the next keepRestorePoint has done its part, also when it had nothing to keep.
void afterNextRestorePoint(std::function<void()> hook);
} // namespace restorepoint_testing
