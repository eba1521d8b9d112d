#include "storage/restorepoint.h"

#include "storage/localtime.h"
#include "storage/safewrite.h"

#include <cstdint>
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

bool holdsBytes(const fs::path& file, const std::string& bytes)
{
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(file, error)))
        return false;
    const std::uintmax_t size = fs::file_size(file, error);
    return !error && size == bytes.size() && readFileBytes(file) == bytes;
}

} // namespace

fs::path storeInBackupFolder(const std::string& bytes)
{
    const fs::path folder = backupFolder();
    const std::string stamp = backupTimeStamp();
    bool createdFolder = false;
    try {
        if (!fs::exists(folder))
            createdFolder = fs::create_directories(folder);
        constexpr int lastNumber = 99;
        fs::path candidate;
        for (int number = 1; number <= lastNumber; ++number) {
            candidate = folder / candidateName(stamp, number);
            if (!fs::exists(fs::symlink_status(candidate)) && writeNewFile(candidate, bytes))
                return candidate;
            // Taken, perhaps only just now by another program: a file with these very bytes
            // already is the copy; anything else there, a link or a folder included, belongs to
            // someone else.
            if (holdsBytes(candidate, bytes))
                return candidate;
        }
        throw fs::filesystem_error("no free name for the backup", candidate,
                                   std::make_error_code(std::errc::file_exists));
    } catch (...) {
        if (createdFolder) {
            std::error_code ignored;
            fs::remove(folder, ignored);
        }
        throw;
    }
}

fs::path makeRestorePoint(const fs::path& gameFile)
{
    try {
        // A game path that is a folder is no settings file to keep; replacing it fails anyway.
        if (!fs::is_regular_file(gameFile))
            return {};
        return storeInBackupFolder(readFileBytes(gameFile));
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("Не вдалося створити резервну копію перед заміною: ") +
                                 error.what());
    }
}
