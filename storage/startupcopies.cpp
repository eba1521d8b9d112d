#include "storage/startupcopies.h"

#include "storage/pathtext.h"
#include "storage/restorepoint.h"
#include "storage/safewrite.h"

#include <algorithm>
#include <exception>
#include <pugixml.hpp>
#include <system_error>
#include <tuple>

namespace fs = std::filesystem;

namespace {

struct NamedCopy
{
    fs::path file;
    BackupFileName name;
};

std::vector<NamedCopy> copiesIn(const fs::path& folder)
{
    // A folder that cannot be listed holds no copy to compare with or to prune.
    std::vector<NamedCopy> copies;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (!it->is_regular_file(ignored))
            continue;
        if (auto name = parseBackupFileName(pathToUtf8(it->path().filename())))
            copies.push_back({it->path(), *name});
    }
    return copies;
}

bool isWellFormed(const std::string& bytes)
{
    pugi::xml_document document;
    return document.load_buffer(bytes.data(), bytes.size()).status == pugi::status_ok;
}

// Whether file holds exactly bytes. A copy that cannot be read (another program holds it open)
// proves nothing, so the game's file is copied again rather than not at all.
bool holdsBytes(const fs::path& file, const std::string& bytes)
{
    try {
        return readFileBytes(file) == bytes;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

fs::path newestBackup(const fs::path& folder)
{
    const std::vector<NamedCopy> copies = copiesIn(folder);
    const NamedCopy* newest = nullptr;
    fs::file_time_type newestTime;
    for (const NamedCopy& copy : copies) {
        std::error_code error;
        const fs::file_time_type time = fs::last_write_time(copy.file, error);
        if (!newest || std::tie(copy.name.stamp, copy.name.number, time) >
                           std::tie(newest->name.stamp, newest->name.number, newestTime)) {
            newest = &copy;
            newestTime = time;
        }
    }
    return newest ? newest->file : fs::path();
}

StartupCopy saveStartupCopy(const fs::path& gameFile)
{
    StartupCopy result;
    std::error_code error;
    if (!fs::is_regular_file(gameFile, error))
        return result;
    const std::string bytes = readFileBytes(gameFile);
    if (!isWellFormed(bytes)) {
        result.status = StartupCopyStatus::Damaged;
        return result;
    }
    const fs::path newest = newestBackup(backupFolder());
    if (!newest.empty() && holdsBytes(newest, bytes)) {
        result.status = StartupCopyStatus::Unchanged;
        return result;
    }
    result.file = storeInBackupFolder(bytes, kStartupCopySuffix);
    result.status = StartupCopyStatus::Saved;
    return result;
}

std::vector<PrunedCopy> pruneStartupCopies(const fs::path& folder, int keep,
                                           const FileRemover& remove)
{
    std::vector<NamedCopy> copies = copiesIn(folder);
    copies.erase(std::remove_if(copies.begin(), copies.end(),
                                [](const NamedCopy& copy) { return !copy.name.atStart; }),
                 copies.end());
    const std::size_t kept = static_cast<std::size_t>(std::max(keep, 1));
    std::vector<PrunedCopy> pruned;
    if (copies.size() <= kept)
        return pruned;
    std::sort(copies.begin(), copies.end(), [](const NamedCopy& a, const NamedCopy& b) {
        return std::tie(a.name.stamp, a.name.number) < std::tie(b.name.stamp, b.name.number);
    });
    for (std::size_t i = 0; i < copies.size() - kept; ++i) {
        PrunedCopy outcome{copies[i].file, {}};
        try {
            if (remove)
                remove(copies[i].file);
            else
                fs::remove(copies[i].file);
        } catch (const fs::filesystem_error& failure) {
            outcome.error = failure.code().message();
        }
        pruned.push_back(outcome);
    }
    return pruned;
}
