#pragma once

#include "storage/gamepaths.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Copies of a client's settings file that the program makes on its own at start-up, named
// preferences_<local time>_start.xml in the backup folder (preferences_ct_... for the common test,
// and so on), and the thinning of those copies, client by client. Copies the player made and the
// restore points kept before a replacement are never touched.

enum class StartupCopyStatus
{
    NoGameFile,
    Unchanged, // the newest copy in the backup folder holds the same bytes
    Damaged,   // not well-formed XML: the earlier copies are worth more
    Saved,
};

struct StartupCopy
{
    StartupCopyStatus status = StartupCopyStatus::NoGameFile;
    std::filesystem::path file; // the copy, when saved
};

// The newest of client's copies in folder, in the order of listBackupCopies. Empty when there is
// none.
std::filesystem::path newestBackup(const std::filesystem::path& folder,
                                   GameClient client = chosenGameClient());

// Copies client's gameFile into the backup folder as storeInBackupFolder does, with the start-up
// suffix, unless it is missing, damaged or holds the bytes of client's newest copy there. Throws
// std::filesystem::filesystem_error when a file cannot be read or the copy cannot be written.
StartupCopy saveStartupCopy(const std::filesystem::path& gameFile,
                            GameClient client = chosenGameClient());

struct PrunedCopy
{
    std::filesystem::path file;
    std::string error; // empty when the file was removed
};

// Removes a file for good; throws std::filesystem::filesystem_error.
using FileRemover = std::function<void(const std::filesystem::path&)>;

// Deletes client's oldest start-up copies in folder beyond the newest keep (at least one is kept),
// oldest first, and says what became of each. Only client's names of the start-up pattern count.
// The copy justSaved is never deleted, whatever time its name gives (a clock set back, the repeated
// hour of a time change): among the newest it counts in the limit, otherwise it stays as one more.
// A file that cannot be removed stays and comes back with the reason.
std::vector<PrunedCopy> pruneStartupCopies(const std::filesystem::path& folder, int keep,
                                           const std::filesystem::path& justSaved = {},
                                           const FileRemover& remove = {},
                                           GameClient client = chosenGameClient());
