#pragma once

#include "validation/filevalidator.h"

#include <filesystem>

// Time-stamped copies of the game's preferences.xml in "Restored Configs", and putting a chosen
// copy back in the game's place. Every source passes the validation gate first.
class BackupManager
{
public:
    // Copies the game's file to "Restored Configs/preferences_<local time>.xml" and returns the
    // absolute path of the copy. Throws std::runtime_error with a Ukrainian message.
    std::filesystem::path createBackup() const;

    // Replaces the game's file with the bytes of backupFilePath; on failure the game's file is
    // left as it was. The game's file is first kept as a restore point in "Restored Configs"
    // (see makeRestorePoint); when that fails, nothing is replaced. Throws std::runtime_error
    // with a Ukrainian message.
    void restoreFromBackup(const std::filesystem::path& backupFilePath) const;
    // The same; restorePoint receives the restore point's path as soon as it exists (empty when
    // there was no game file), so a caller can name it also when the replacement then fails.
    void restoreFromBackup(const std::filesystem::path& backupFilePath,
                           std::filesystem::path& restorePoint) const;

private:
    FileValidator validator_;
};
