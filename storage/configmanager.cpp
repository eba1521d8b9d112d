/*
 * Puts a config the user picked in place of the game's settings file. applyConfig gives
 * replaceGameFile a check of the picked path and two message texts, and returns its outcome;
 * changeCurrentConfig turns an outcome without a replacement into an exception.
 */
#include "storage/configmanager.h"

#include "storage/gamepaths.h"
#include "storage/pathtext.h"

#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

ReplaceOutcome ConfigManager::applyConfig(const fs::path& userConfigPath) const
{
    return replaceGameFile(
        userConfigPath,
        [&userConfigPath] {
            // Existence is asked first because is_regular_file is also false for a missing path,
            // which would then be reported as not being a file.
            if (!fs::exists(userConfigPath))
                throw std::runtime_error("Обраний файл конфігурації користувача не знайдено: " +
                                         pathToUtf8(userConfigPath));
            if (!fs::is_regular_file(userConfigPath))
                throw std::runtime_error("Вибраний шлях не є файлом: " +
                                         pathToUtf8(userConfigPath));
        },
        "Помилка файлової системи при застосуванні конфігу: ",
        "Невідома помилка під час застосування конфігу.");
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
