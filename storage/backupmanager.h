#pragma once

#include "storage/replaceoutcome.h"
#include "validation/filevalidator.h"

#include <filesystem>

// Time-stamped copies of the game's preferences.xml in "Restored Configs", and putting a chosen
// copy back in the game's place. Every source passes the validation gate first.
class BackupManager
{
public:
    // Copies the chosen client's file to "Restored Configs/preferences_<local time>.xml" (named
    // after the client's file: preferences_ct_<local time>.xml for the common test) and returns the
    // absolute path of the copy, named as a restore point is (see storeInBackupFolder): a file
    // of the same second with other bytes is never replaced. Throws std::runtime_error with a
    // Ukrainian message.
    std::filesystem::path createBackup() const;

    // Replaces the game's file with the bytes of backupFilePath; on failure the game's file is
    // left as it was. The game's file is first kept as a restore point in "Restored Configs"
    // (see replaceGameFileWith); when that fails, nothing is replaced. Does not wait for a
    // running game: the program's commands change the game's file through
    // gamefile/gamefiledoor.h. Throws nothing: a failure
    // comes back as the outcome's Ukrainian error text, together with the restore point if one
    // was kept.
    ReplaceOutcome restoreBackup(const std::filesystem::path& backupFilePath) const;
    // The same, throwing std::runtime_error with the error text on every failure.
    void restoreFromBackup(const std::filesystem::path& backupFilePath) const;

private:
    FileValidator validator_;
};
