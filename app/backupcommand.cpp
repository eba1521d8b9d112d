/*
 * Has BackupManager copy the game's file, tells the player the new copy's name and notes it in the
 * reasons index, with a std::exception on the way ending in a failure report instead of reaching
 * the caller.
 */
#include "app/backupcommand.h"

#include "gamefile/backupindex.h"
#include "gamefile/commandoutput.h"
#include "storage/backupmanager.h"
#include "storage/pathtext.h"

#include <exception>
#include <filesystem>
#include <string>

void createBackup(const CommandOutput& output)
{
    output.log(QStringLiteral("Створення резервної копії..."));
    output.record("MainWindow::CreateBackup", true, "Starting backup process");
    try {
        const std::filesystem::path backup = BackupManager().createBackup();
        const std::string backupName = pathToUtf8(backup.filename());
        output.report(QStringLiteral("Резервне копіювання"),
                      QStringLiteral("Резервну копію успішно створено: %1")
                          .arg(QString::fromStdString(backupName)),
                      true, "BackupManager::createBackup", backupName);
        // The index finds a reason by the copy's file name, so it can be written only after the
        // copy exists and has its name.
        BackupIndex(output).record(backup, backupreason::manual());
    } catch (const std::exception& error) {
        output.report(QStringLiteral("Помилка резервного копіювання"),
                      QStringLiteral("Помилка створення резервної копії: %1")
                          .arg(QString::fromUtf8(error.what())),
                      false, "BackupManager::createBackup", error.what());
    }
}
