#include "storage/backupmanager.h"

#include "storage/gamepaths.h"
#include "storage/pathtext.h"
#include "storage/restorepoint.h"
#include "storage/safewrite.h"

#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

fs::path BackupManager::createBackup() const
{
    const fs::path gameFile = gamePreferencesPath();
    if (!fs::exists(gameFile))
        throw std::runtime_error("Файл конфігурації гри для резервного копіювання не знайдено: " +
                                 pathToUtf8(gameFile));

    if (!validator_.validateBeforeAction(gameFile, "Створення резервної копії (перевірка джерела)",
                                         false))
        throw std::runtime_error(
            "Перевірка файлу-джерела перед резервним копіюванням не пройдена або скасована.");

    const fs::path folder = backupFolder();
    const fs::path target = folder / backupFileName(backupTimeStamp());

    try {
        if (!fs::exists(folder))
            fs::create_directories(folder);
        // A backup made in the same second as an earlier one replaces it.
        copyFileReplacing(gameFile, target);
    } catch (const fs::filesystem_error& error) {
        throw std::runtime_error(
            std::string("Помилка файлової системи при створенні резервної копії: ") + error.what());
    } catch (...) {
        throw std::runtime_error("Невідома помилка під час створення резервної копії.");
    }
    return target;
}

void BackupManager::restoreFromBackup(const fs::path& backupFilePath) const
{
    fs::path restorePoint;
    restoreFromBackup(backupFilePath, restorePoint);
}

void BackupManager::restoreFromBackup(const fs::path& backupFilePath, fs::path& restorePoint) const
{
    if (!fs::exists(backupFilePath))
        throw std::runtime_error("Обраний файл резервної копії не знайдено: " +
                                 pathToUtf8(backupFilePath));

    if (!validator_.validateBeforeAction(backupFilePath,
                                         "Відновлення з резервної копії (перевірка джерела)", true))
        throw std::runtime_error(
            "Перевірка файлу-джерела перед відновленням не пройдена або скасована.");

    const fs::path gameFile = gamePreferencesPath();
    const fs::path gameFolder = gameFile.parent_path();
    restorePoint = makeRestorePoint(gameFile);

    try {
        if (!fs::exists(gameFolder))
            fs::create_directories(gameFolder);
        // The game's file is replaced in one rename, never deleted first, so a failed copy
        // leaves the game with its old settings.
        copyFileReplacing(backupFilePath, gameFile);
    } catch (const fs::filesystem_error& error) {
        throw std::runtime_error(std::string("Помилка файлової системи при відновленні з копії: ") +
                                 error.what());
    } catch (...) {
        throw std::runtime_error("Невідома помилка під час відновлення з копії.");
    }
}
