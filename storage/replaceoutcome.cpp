#include "storage/replaceoutcome.h"

#include "storage/gamepaths.h"
#include "storage/restorepoint.h"
#include "storage/safewrite.h"

#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

void copyIntoPlace(const fs::path& source, const fs::path& gameFile, const char* fileSystemPrefix,
                   const char* unknownFailure)
{
    try {
        const fs::path gameFolder = gameFile.parent_path();
        if (!fs::exists(gameFolder))
            fs::create_directories(gameFolder);
        copyFileReplacing(source, gameFile);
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
        outcome.restorePoint = makeRestorePoint(outcome.gameFile);
        copyIntoPlace(source, outcome.gameFile, fileSystemPrefix, unknownFailure);
        outcome.replaced = true;
    } catch (const std::exception& error) {
        outcome.error = error.what();
    } catch (...) {
        outcome.error = unknownFailure;
    }
    return outcome;
}
