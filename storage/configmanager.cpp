#include "storage/configmanager.h"

#include "storage/gamepaths.h"
#include "storage/pathtext.h"
#include "storage/restorepoint.h"
#include "storage/safewrite.h"

#include <stdexcept>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

void ConfigManager::changeCurrentConfig(const fs::path& userConfigPath) const
{
    fs::path restorePoint;
    changeCurrentConfig(userConfigPath, restorePoint);
}

void ConfigManager::changeCurrentConfig(const fs::path& userConfigPath,
                                        fs::path& restorePoint) const
{
    if (!fs::exists(userConfigPath))
        throw std::runtime_error("Обраний файл конфігурації користувача не знайдено: " +
                                 pathToUtf8(userConfigPath));
    if (!fs::is_regular_file(userConfigPath))
        throw std::runtime_error("Вибраний шлях не є файлом: " + pathToUtf8(userConfigPath));

    const fs::path gameFile = gamePreferencesPath();
    const fs::path gameFolder = gameFile.parent_path();
    restorePoint = makeRestorePoint(gameFile);
    try {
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

fs::path ConfigManager::getCurrentGameConfigPath() const
{
    return gamePreferencesPath();
}
