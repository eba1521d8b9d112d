#include "storage/restorepoint.h"

#include "storage/localtime.h"
#include "storage/safewrite.h"

#include <cstdint>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

fs::path backupFolder()
{
    return fs::current_path() / "Restored Configs";
}

std::string backupTimeStamp()
{
    return formatLocalNow("%Y_%m_%d_%H%M%S");
}

namespace {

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
        // A file there with these very bytes already is the copy.
        return writeNewNumberedFile(
            folder, "preferences_" + stamp, ".xml", bytes,
            [&bytes](const fs::path& taken) { return holdsBytes(taken, bytes); });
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
