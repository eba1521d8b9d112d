#include "storage/replaceoutcome.h"

#include "storage/gamepaths.h"
#include "storage/restorepoint.h"
#include "storage/safewrite.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// False when the game's file no longer holds former.
bool copyIntoPlace(const fs::path& source, const fs::path& gameFile, const ExpectedContent& former,
                   const char* fileSystemPrefix, const char* unknownFailure)
{
    try {
        const fs::path gameFolder = gameFile.parent_path();
        if (!fs::exists(gameFolder))
            fs::create_directories(gameFolder);
        return writeFileReplacingIfUnchanged(gameFile, former, readFileBytes(source));
    } catch (const std::system_error& error) {
        // filesystem_error, and the stream error that a failing read of the source raises.
        throw std::runtime_error(std::string(fileSystemPrefix) + error.what());
    } catch (...) {
        throw std::runtime_error(unknownFailure);
    }
}

} // namespace

ReplaceOutcome replaceGameFile(const fs::path& source, const std::function<void()>& checkSource,
                               const char* fileSystemPrefix, const char* unknownFailure)
{
    ReplaceOutcome outcome;
    try {
        checkSource();
        outcome.gameFile = gamePreferencesPath();
        const std::optional<std::string> former = readGameFileBeforeReplacing(outcome.gameFile);
        outcome.restorePoint = keepRestorePoint(former);
        outcome.replaced =
            copyIntoPlace(source, outcome.gameFile, former, fileSystemPrefix, unknownFailure);
        if (!outcome.replaced) {
            outcome.changedMeanwhile = true;
            outcome.error = kGameFileChangedMeanwhile;
        }
    } catch (const std::exception& error) {
        outcome.error = error.what();
    } catch (...) {
        outcome.error = unknownFailure;
    }
    return outcome;
}
