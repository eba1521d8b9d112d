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

std::optional<BackupFileName> parseBackupFileName(const std::string& fileName)
{
    static const std::string prefix = "preferences_";
    static const std::string extension = ".xml";
    // The stamp's shape: digits with underscores at these offsets.
    static const std::string stampShape = "dddd_dd_dd_dddddd";
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (fileName.size() < prefix.size() + stampShape.size() + extension.size() ||
        fileName.compare(0, prefix.size(), prefix) != 0 ||
        fileName.compare(fileName.size() - extension.size(), extension.size(), extension) != 0)
        return std::nullopt;

    BackupFileName parsed;
    parsed.stamp = fileName.substr(prefix.size(), stampShape.size());
    for (std::size_t i = 0; i < stampShape.size(); ++i) {
        const char c = parsed.stamp[i];
        if (stampShape[i] == 'd' ? !isDigit(c) : c != '_')
            return std::nullopt;
    }
    std::string rest = fileName.substr(prefix.size() + stampShape.size());
    rest.resize(rest.size() - extension.size());
    const std::string start = kStartupCopySuffix;
    if (rest.compare(0, start.size(), start) == 0) {
        parsed.atStart = true;
        rest.erase(0, start.size());
    }
    if (rest.empty())
        return parsed;
    // The numbers writeNewNumberedFile gives a taken name: _02 ... _99.
    if (rest.size() != 3 || rest[0] != '_' || !isDigit(rest[1]) || !isDigit(rest[2]))
        return std::nullopt;
    parsed.number = (rest[1] - '0') * 10 + (rest[2] - '0');
    if (parsed.number < 2)
        return std::nullopt;
    return parsed;
}

fs::path storeInBackupFolder(const std::string& bytes, const std::string& suffix)
{
    const fs::path folder = backupFolder();
    const std::string stamp = backupTimeStamp();
    bool createdFolder = false;
    try {
        if (!fs::exists(folder))
            createdFolder = fs::create_directories(folder);
        // A file there with these very bytes already is the copy.
        return writeNewNumberedFile(
            folder, "preferences_" + stamp + suffix, ".xml", bytes,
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
