#include "storage/replaceoutcome.h"

#include "storage/gamepaths.h"
#include "storage/restorepoint.h"
#include "storage/safewrite.h"

#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// False when the game's file no longer holds former.
bool writeIntoPlace(const fs::path& gameFile, const ExpectedContent& former,
                    const std::string& bytes, const char* fileSystemPrefix)
{
    const GameFileWriter writer;
    try {
        const fs::path gameFolder = gameFile.parent_path();
        if (!fs::exists(gameFolder))
            fs::create_directories(gameFolder);
        return writeFileReplacingIfUnchanged(gameFile, former, bytes);
    } catch (const std::system_error& error) {
        throw std::runtime_error(std::string(fileSystemPrefix) + error.what());
    }
}

// New bytes as the maker makes them; a file system's failure (reading a chosen file) worded with
// fileSystemPrefix.
NewGameFileBytes madeBytes(const GameFileBytesMaker& makeBytes,
                           const std::optional<std::string>& former, const char* fileSystemPrefix)
{
    try {
        return makeBytes(former);
    } catch (const std::system_error& error) {
        // filesystem_error, and the stream error that a failing read raises.
        throw std::runtime_error(std::string(fileSystemPrefix) + error.what());
    }
}

void removeCopy(fs::path& copy)
{
    if (copy.empty())
        return;
    std::error_code ignored;
    fs::remove(copy, ignored);
    copy.clear();
}

} // namespace

ReplaceOutcome replaceGameFileWith(const GameFileBytesMaker& makeBytes,
                                   const char* fileSystemPrefix, const char* unknownFailure,
                                   GameClient client)
{
    ReplaceOutcome outcome;
    // Only a copy this write made is taken back; one that already held these bytes stays.
    fs::path madeCopy;
    try {
        outcome.gameFile = gamePreferencesPath(client);
        const std::optional<std::string> former = readGameFileBeforeReplacing(outcome.gameFile);
        NewGameFileBytes made = madeBytes(makeBytes, former, fileSystemPrefix);
        if (!made.refusal.empty()) {
            outcome.changedMeanwhile = true;
            outcome.refusal = made.refusal;
            outcome.error = kGameFileChangedMeanwhile;
            return outcome;
        }
        bool created = false;
        outcome.restorePoint = keepRestorePoint(former, &created, client);
        if (created)
            madeCopy = outcome.restorePoint;
        const ExpectedContent expected =
            former ? ExpectedContent(std::string_view(*former)) : std::nullopt;
        outcome.replaced = writeIntoPlace(outcome.gameFile, expected, made.bytes, fileSystemPrefix);
        if (outcome.replaced) {
            outcome.written = std::move(made.bytes);
        } else {
            outcome.changedMeanwhile = true;
            outcome.error = kGameFileChangedMeanwhile;
        }
    } catch (const std::exception& error) {
        outcome.error = error.what();
    } catch (...) {
        outcome.error = unknownFailure;
    }
    if (!outcome.replaced) {
        removeCopy(madeCopy);
        outcome.restorePoint.clear();
    }
    return outcome;
}

ReplaceOutcome replaceGameFile(const fs::path& source, const std::function<void()>& checkSource,
                               const char* fileSystemPrefix, const char* unknownFailure)
{
    // The source is checked before the game's file is read, as the player expects a refusal to
    // leave everything as it was.
    try {
        checkSource();
    } catch (const std::exception& error) {
        ReplaceOutcome outcome;
        outcome.error = error.what();
        return outcome;
    } catch (...) {
        ReplaceOutcome outcome;
        outcome.error = unknownFailure;
        return outcome;
    }
    return replaceGameFileWith(
        [&source](const std::optional<std::string>&) {
            return NewGameFileBytes{readFileBytes(source), {}};
        },
        fileSystemPrefix, unknownFailure);
}
