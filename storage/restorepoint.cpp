/*
 * Stores copies of a game settings file under time-stamped names, reads such names back into
 * client, time and number, and lists the folder newest first. Writing and parsing share one
 * pattern, so backupTimeStamp, the shape checked in parseNameAfter and the offsets in stampOf must
 * change together. A replacement first calls readGameFileBeforeReplacing and then hands those
 * bytes to keepRestorePoint, which ends in storeCopy just as storeInBackupFolder does. The only
 * state that changes between calls is a hook for tests.
 */
#include "storage/restorepoint.h"

#include "storage/localtime.h"
#include "storage/pathtext.h"
#include "storage/safewrite.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

fs::path backupFolder()
{
    // Asked anew on each call, so the folder follows a change of the working directory.
    return fs::current_path() / "Restored Configs";
}

std::string backupTimeStamp()
{
    return formatLocalNow("%Y_%m_%d_%H%M%S");
}

namespace {

std::function<void()> afterRestorePointHook;

const char* const restorePointFailure = "Не вдалося створити резервну копію перед заміною: ";

// What follows prefix_ in fileName (before .xml), when the name is of that prefix.
std::optional<BackupFileName> parseNameAfter(const std::string& fileName, const std::string& prefix)
{
    static const std::string extension = ".xml";
    // The stamp's shape: digits with underscores at these offsets.
    static const std::string stampShape = "dddd_dd_dd_dddddd";
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // The length is checked first: it keeps the subtraction in the last condition from wrapping
    // and guarantees a whole stamp for the loop below.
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
    // What is left between stamp and extension, for example "_start_02": the suffix is cut off
    // first and sets atStart, then "_02" gives number 2.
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
    // The plain name already counts as number 1, so "_00" and "_01" are not names of this pattern.
    if (parsed.number < 2)
        return std::nullopt;
    return parsed;
}

} // namespace

std::optional<BackupFileName> parseBackupFileName(const std::string& fileName)
{
    // No prefix with its stamp can be read as another's: "ct_..." is no stamp.
    for (const GameClientInfo& info : gameClients()) {
        std::optional<BackupFileName> parsed =
            parseNameAfter(fileName, std::string(info.copyPrefix) + "_");
        if (parsed) {
            parsed->client = info.client;
            return parsed;
        }
    }
    return std::nullopt;
}

bool isCopyOf(const BackupCopy& copy, GameClient client)
{
    return copy.name && copy.name->client == client;
}

namespace {

// The parser checks digits only, so a stamp such as 2024_13_40_250000 gets this far; isValid turns
// it down and the caller falls back to the file's own time.
std::optional<LocalStamp> stampOf(const BackupFileName& name)
{
    const std::string& s = name.stamp; // YYYY_MM_DD_HHMMSS, digits checked
    const auto number = [&s](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i)
            value = value * 10 + (s[i] - '0');
        return value;
    };
    const LocalStamp stamp{number(0, 4),  number(5, 2),  number(8, 2),
                           number(11, 2), number(13, 2), number(15, 2)};
    if (!stamp.isValid())
        return std::nullopt;
    return stamp;
}

bool hasXmlExtension(const std::string& fileName)
{
    // Guards the substr below, whose start would wrap for a shorter name. Only ASCII letters are
    // lowered, so no locale plays a part. The name parser wants a lower-case ".xml", so a copy
    // ending in ".XML" is listed but has no parsed name.
    if (fileName.size() < 4)
        return false;
    std::string extension = fileName.substr(fileName.size() - 4);
    for (char& c : extension)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension == ".xml";
}

} // namespace

std::vector<BackupCopy> listBackupCopies(const fs::path& folder)
{
    std::vector<BackupCopy> copies;
    std::error_code error;
    // The error_code forms keep a missing or unreadable folder from throwing; a failure part-way
    // ends the loop and the copies found so far are returned.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        BackupCopy copy;
        copy.fileName = pathToUtf8(it->path().filename());
        std::error_code ignored;
        if (!hasXmlExtension(copy.fileName) || !it->is_regular_file(ignored))
            continue;
        copy.file = it->path();
        copy.name = parseBackupFileName(copy.fileName);
        // Another name takes its time on disk, which only such names need to be asked for.
        std::optional<LocalStamp> time = copy.name ? stampOf(*copy.name) : std::nullopt;
        if (!time)
            time = localModificationTime(copy.file);
        // With no readable time the fields stay zero, which sorts the copy behind the dated ones.
        copy.time = time.value_or(LocalStamp{});
        copy.size = it->file_size(ignored);
        // On failure file_size returns the largest value of its type, which must not pass for a
        // size.
        if (ignored)
            copy.size = 0;
        copies.push_back(std::move(copy));
    }
    const auto number = [](const BackupCopy& copy) { return copy.name ? copy.name->number : 1; };
    // For one second, "_03" comes before "_02" and that before the plain name; names outside the
    // pattern count as 1. The file name settles what is left, so the order does not depend on how
    // the folder was read.
    std::sort(copies.begin(), copies.end(), [&number](const BackupCopy& a, const BackupCopy& b) {
        const long long aKey = a.time.key();
        const long long bKey = b.time.key();
        if (aKey != bKey)
            return aKey > bKey;
        if (number(a) != number(b))
            return number(a) > number(b);
        return a.fileName > b.fileName;
    });
    return copies;
}

namespace {

// As storeInBackupFolder; reuse: a file of this second's names with these bytes is the copy.
fs::path storeCopy(const std::string& bytes, const std::string& suffix, bool reuse, bool* created,
                   GameClient client)
{
    bool reused = false;
    const fs::path folder = backupFolder();
    const std::string stamp = backupTimeStamp();
    bool createdFolder = false;
    try {
        if (!fs::exists(folder))
            createdFolder = fs::create_directories(folder);
        // Reused, a file there with these very bytes already is the copy.
        fs::path copy = writeNewNumberedFile(
            folder, std::string(gameClientInfo(client).copyPrefix) + "_" + stamp + suffix, ".xml",
            bytes, [&bytes, &reused, reuse](const fs::path& taken) {
                // Asked about a name that is taken: true ends the search with that file as the
                // copy, false moves on to the next number. The answer is also kept in reused,
                // which tells the caller whether a file was written. Without reuse the file is not
                // even read.
                return reused = reuse && fileHoldsBytes(taken, bytes);
            });
        if (created)
            *created = !reused;
        return copy;
    } catch (...) {
        // Takes back only a folder made by this call; fs::remove deletes no folder that has
        // entries, so a file put there meanwhile keeps it.
        if (createdFolder) {
            std::error_code ignored;
            fs::remove(folder, ignored);
        }
        throw;
    }
}

} // namespace

fs::path storeInBackupFolder(const std::string& bytes, const std::string& suffix, bool* created,
                             GameClient client)
{
    return storeCopy(bytes, suffix, true, created, client);
}

std::optional<std::string> readGameFileBeforeReplacing(const fs::path& gameFile)
{
    // The try covers the type check too, since it throws when the status cannot be determined; a
    // missing file just gives none.
    try {
        // A game path that is a folder is no settings file to keep; replacing it fails anyway.
        if (!fs::is_regular_file(gameFile))
            return std::nullopt;
        return readFileBytes(gameFile);
    } catch (const std::exception& error) {
        throw std::runtime_error(restorePointFailure + std::string(error.what()));
    }
}

fs::path keepRestorePoint(const std::optional<std::string>& gameBytes, bool* created,
                          GameClient client)
{
    fs::path kept;
    // Set before anything can fail, because storeCopy writes it only on success and is not called
    // when there are no bytes.
    if (created)
        *created = false;
    try {
        // Every write has a restore point of its own, listed with its own reason, also when an
        // earlier one of this second holds the same bytes.
        if (gameBytes)
            kept = storeCopy(*gameBytes, {}, false, created, client);
    } catch (const std::exception& error) {
        throw std::runtime_error(restorePointFailure + std::string(error.what()));
    }
    // Outside the try, so what the hook throws is not reworded as a backup failure. The exchange
    // empties the hook before it runs, which keeps it to one run and lets it set a successor.
    if (afterRestorePointHook)
        std::exchange(afterRestorePointHook, nullptr)();
    return kept;
}

fs::path makeRestorePoint(const fs::path& gameFile)
{
    return keepRestorePoint(readGameFileBeforeReplacing(gameFile));
}

void restorepoint_testing::afterNextRestorePoint(std::function<void()> hook)
{
    // Replaces a hook still waiting; an empty function cancels it.
    afterRestorePointHook = std::move(hook);
}
