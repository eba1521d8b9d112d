/*
 * Copies the game's preferences file into the backup folder and puts a chosen copy back. Both
 * directions check that the source exists and then validate it before any bytes are stored or
 * replaced. createBackup reports failure by throwing, while restoreBackup returns an outcome that
 * restoreFromBackup turns into an exception.
 */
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
    // The client is chosen once, so the file that is read and the name of its copy belong to the
    // same client.
    const GameClient client = chosenGameClient();
    const fs::path gameFile = gamePreferencesPath(client);
    if (!fs::exists(gameFile))
        throw std::runtime_error("Файл конфігурації гри для резервного копіювання не знайдено: " +
                                 pathToUtf8(gameFile));

    if (!validator_.validateBeforeAction(gameFile, "Створення резервної копії (перевірка джерела)",
                                         false))
        throw std::runtime_error(
            "Перевірка файлу-джерела перед резервним копіюванням не пройдена або скасована.");

    // The checks above stay outside this block, because catch (...) would replace their messages
    // with the unknown-error text.
    try {
        // Named as the copy kept before a replacement is, so that a backup in the same second
        // never replaces the restore point that the log has just named.
        return storeInBackupFolder(readFileBytes(gameFile), {}, nullptr, client);
    } catch (const fs::filesystem_error& error) {
        throw std::runtime_error(
            std::string("Помилка файлової системи при створенні резервної копії: ") + error.what());
    } catch (...) {
        throw std::runtime_error("Невідома помилка під час створення резервної копії.");
    }
}

ReplaceOutcome BackupManager::restoreBackup(const fs::path& backupFilePath) const
{
    // The check is handed over as a callable that holds backupFilePath by reference, so it must
    // not be kept beyond this call.
    return replaceGameFile(
        backupFilePath,
        [this, &backupFilePath] {
            if (!fs::exists(backupFilePath))
                throw std::runtime_error("Обраний файл резервної копії не знайдено: " +
                                         pathToUtf8(backupFilePath));
            if (!validator_.validateBeforeAction(
                    backupFilePath, "Відновлення з резервної копії (перевірка джерела)", true))
                throw std::runtime_error(
                    "Перевірка файлу-джерела перед відновленням не пройдена або скасована.");
        },
        "Помилка файлової системи при відновленні з копії: ",
        "Невідома помилка під час відновлення з копії.");
}

void BackupManager::restoreFromBackup(const fs::path& backupFilePath) const
{
    const ReplaceOutcome outcome = restoreBackup(backupFilePath);
    // Only the error text is passed on; a caller that needs the rest of the outcome has to use
    // restoreBackup.
    if (!outcome.replaced)
        throw std::runtime_error(outcome.error);
}
