/*
 * Keeps copies of the game's file taken at startup: a file that parses as XML and differs from the
 * client's newest backup is stored, and older startup copies beyond a limit are removed. Saving
 * and pruning are separate calls; the path of a new copy can be handed to the pruning, which then
 * spares it.
 */
#include "storage/startupcopies.h"

#include "storage/pathtext.h"
#include "storage/restorepoint.h"
#include "storage/safewrite.h"

#include <algorithm>
#include <exception>
#include <pugixml.hpp>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool isWellFormed(const std::string& bytes)
{
    pugi::xml_document document;
    // An empty file fails here too, as pugixml wants a document element.
    return document.load_buffer(bytes.data(), bytes.size()).status == pugi::status_ok;
}

} // namespace

fs::path newestBackup(const fs::path& folder, GameClient client)
{
    // The first match is the newest only because the list comes newest first.
    for (const BackupCopy& copy : listBackupCopies(folder))
        if (isCopyOf(copy, client))
            return copy.file;
    return {};
}

StartupCopy saveStartupCopy(const fs::path& gameFile, GameClient client)
{
    StartupCopy result;
    std::error_code error;
    // The error_code form doesn't throw: a missing file leaves the result at its defaults.
    if (!fs::is_regular_file(gameFile, error))
        return result;
    const std::string bytes = readFileBytes(gameFile);
    if (!isWellFormed(bytes)) {
        result.status = StartupCopyStatus::Damaged;
        return result;
    }
    const fs::path newest = newestBackup(backupFolder(), client);
    // Only the newest backup is compared, so content that went from A to B and back to A is stored
    // again.
    if (!newest.empty() && fileHoldsBytes(newest, bytes)) {
        result.status = StartupCopyStatus::Unchanged;
        return result;
    }
    result.file = storeInBackupFolder(bytes, kStartupCopySuffix, nullptr, client);
    result.status = StartupCopyStatus::Saved;
    return result;
}

std::vector<PrunedCopy> pruneStartupCopies(const fs::path& folder, int keep,
                                           const fs::path& justSaved, const FileRemover& remove,
                                           GameClient client)
{
    // Newest first, as the backups list shows them.
    std::vector<fs::path> copies;
    for (const BackupCopy& copy : listBackupCopies(folder))
        if (isCopyOf(copy, client) && copy.name->atStart)
            copies.push_back(copy.file);
    // A keep of zero or less counts as 1; a negative one would turn into a huge size_t.
    const std::size_t kept = static_cast<std::size_t>(std::max(keep, 1));
    const fs::path savedName = justSaved.filename();
    std::vector<PrunedCopy> pruned;
    // Oldest first.
    for (std::size_t i = copies.size(); i > kept; --i) {
        const fs::path& file = copies[i - 1];
        // The spared copy isn't replaced by another, so one more than kept may stay.
        if (!savedName.empty() && file.filename() == savedName)
            continue;
        PrunedCopy outcome{file, {}};
        try {
            if (remove)
                remove(file);
            else
                fs::remove(file);
        } catch (const fs::filesystem_error& failure) {
            // A failed removal is noted and the loop goes on; an empty error means remove threw
            // nothing.
            outcome.error = failure.code().message();
        }
        pruned.push_back(outcome);
    }
    return pruned;
}
