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

    try {
        // Named as the copy kept before a replacement is, so that a backup in the same second
        // never replaces the restore point that the log has just named.
        return storeInBackupFolder(readFileBytes(gameFile));
    } catch (const fs::filesystem_error& error) {
        throw std::runtime_error(
            std::string("Помилка файлової системи при створенні резервної копії: ") + error.what());
    } catch (...) {
        throw std::runtime_error("Невідома помилка під час створення резервної копії.");
    }
}

namespace {

void copyIntoPlace(const fs::path& backupFilePath, const fs::path& gameFile)
{
    try {
        const fs::path gameFolder = gameFile.parent_path();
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

} // namespace

ReplaceOutcome BackupManager::restoreBackup(const fs::path& backupFilePath) const
{
    ReplaceOutcome outcome;
    try {
        if (!fs::exists(backupFilePath))
            throw std::runtime_error("Обраний файл резервної копії не знайдено: " +
                                     pathToUtf8(backupFilePath));
        if (!validator_.validateBeforeAction(
                backupFilePath, "Відновлення з резервної копії (перевірка джерела)", true))
            throw std::runtime_error(
                "Перевірка файлу-джерела перед відновленням не пройдена або скасована.");

        outcome.gameFile = gamePreferencesPath();
        outcome.restorePoint = makeRestorePoint(outcome.gameFile);
        copyIntoPlace(backupFilePath, outcome.gameFile);
        outcome.replaced = true;
    } catch (const std::exception& error) {
        outcome.error = error.what();
    } catch (...) {
        outcome.error = "Невідома помилка під час відновлення з копії.";
    }
    return outcome;
}

void BackupManager::restoreFromBackup(const fs::path& backupFilePath) const
{
    const ReplaceOutcome outcome = restoreBackup(backupFilePath);
    if (!outcome.replaced)
        throw std::runtime_error(outcome.error);
}
