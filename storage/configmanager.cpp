#include "storage/configmanager.h"

#include "storage/gamepaths.h"
#include "storage/pathtext.h"
#include "storage/restorepoint.h"
#include "storage/safewrite.h"

#include <stdexcept>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

void checkChoice(const fs::path& userConfigPath)
{
    if (!fs::exists(userConfigPath))
        throw std::runtime_error("Обраний файл конфігурації користувача не знайдено: " +
                                 pathToUtf8(userConfigPath));
    if (!fs::is_regular_file(userConfigPath))
        throw std::runtime_error("Вибраний шлях не є файлом: " + pathToUtf8(userConfigPath));
}

void copyIntoPlace(const fs::path& userConfigPath, const fs::path& gameFile)
{
    try {
        const fs::path gameFolder = gameFile.parent_path();
        if (!fs::exists(gameFolder))
            fs::create_directories(gameFolder);
        copyFileReplacing(userConfigPath, gameFile);
    } catch (const std::system_error& error) {
        // filesystem_error, and the stream error that a failing read of the source raises.
        throw std::runtime_error(
            std::string("Помилка файлової системи при застосуванні конфігу: ") + error.what());
    } catch (...) {
        throw std::runtime_error("Невідома помилка під час застосування конфігу.");
    }
}

} // namespace

ReplaceOutcome ConfigManager::applyConfig(const fs::path& userConfigPath) const
{
    ReplaceOutcome outcome;
    try {
        checkChoice(userConfigPath);
        outcome.gameFile = gamePreferencesPath();
        outcome.restorePoint = makeRestorePoint(outcome.gameFile);
        copyIntoPlace(userConfigPath, outcome.gameFile);
        outcome.replaced = true;
    } catch (const std::exception& error) {
        outcome.error = error.what();
    } catch (...) {
        outcome.error = "Невідома помилка під час застосування конфігу.";
    }
    return outcome;
}

void ConfigManager::changeCurrentConfig(const fs::path& userConfigPath) const
{
    const ReplaceOutcome outcome = applyConfig(userConfigPath);
    if (!outcome.replaced)
        throw std::runtime_error(outcome.error);
}

fs::path ConfigManager::getCurrentGameConfigPath() const
{
    return gamePreferencesPath();
}
