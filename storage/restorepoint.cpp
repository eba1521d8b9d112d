#include "storage/restorepoint.h"

#include "storage/localtime.h"
#include "storage/safewrite.h"

#include <cstdio>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

fs::path backupFolder()
{
    return fs::current_path() / "Restored Configs";
}

std::string backupFileName(const std::string& stamp)
{
    return "preferences_" + stamp + ".xml";
}

std::string backupTimeStamp()
{
    return formatLocalNow("%Y_%m_%d_%H%M%S");
}

namespace {

// The name of this second first, then numbered ones that sort after it and before the next
// second ('.' < '_' < any digit).
fs::path candidateName(const std::string& stamp, int number)
{
    if (number == 1)
        return backupFileName(stamp);
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "_%02d", number);
    return backupFileName(stamp + suffix);
}

// The free or same-bytes place for the copy; anything else there, a link or a folder included,
// belongs to someone else.
fs::path placeFor(const fs::path& folder, const std::string& stamp, const std::string& bytes)
{
    constexpr int lastNumber = 99;
    fs::path candidate;
    for (int number = 1; number <= lastNumber; ++number) {
        candidate = folder / candidateName(stamp, number);
        const fs::file_status status = fs::symlink_status(candidate);
        if (!fs::exists(status))
            return candidate;
        if (fs::is_regular_file(status) && readFileBytes(candidate) == bytes)
            return candidate;
    }
    throw fs::filesystem_error("no free name for the backup", candidate,
                               std::make_error_code(std::errc::file_exists));
}

} // namespace

fs::path makeRestorePoint(const fs::path& gameFile)
{
    const fs::path folder = backupFolder();
    bool createdFolder = false;
    try {
        // A game path that is a folder is no settings file to keep; replacing it fails anyway.
        if (!fs::is_regular_file(gameFile))
            return {};
        const std::string bytes = readFileBytes(gameFile);
        const std::string stamp = backupTimeStamp();
        if (!fs::exists(folder))
            createdFolder = fs::create_directories(folder);
        const fs::path target = placeFor(folder, stamp, bytes);
        if (!fs::exists(fs::symlink_status(target)))
            writeFileReplacing(target, bytes);
        return target;
    } catch (const std::exception& error) {
        if (createdFolder) {
            std::error_code ignored;
            fs::remove(folder, ignored);
        }
        throw std::runtime_error(std::string("Не вдалося створити резервну копію перед заміною: ") +
                                 error.what());
    }
}
