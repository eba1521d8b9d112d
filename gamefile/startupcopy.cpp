/*
 * Saves a copy of each present client's settings file at start, unless the player has turned that
 * off. For each client the copy is saved, logged and indexed, and then that client's old copies
 * are pruned. Pruning follows only a newly saved copy, so a lowered limit takes effect no sooner
 * than the next one. A client whose copy cannot be saved does not keep the others from getting
 * theirs.
 */
#include "gamefile/startupcopy.h"

#include "gamefile/backupindex.h"
#include "gamefile/commandoutput.h"
#include "gamefile/startupcopysettings.h"
#include "storage/gamepaths.h"
#include "storage/pathtext.h"
#include "storage/restorepoint.h"
#include "storage/startupcopies.h"

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void pruneCopies(const CommandOutput& output, const BackupIndex& index,
                 const std::filesystem::path& justSaved, GameClient client)
{
    const std::vector<PrunedCopy> pruned =
        pruneStartupCopies(backupFolder(), startupcopysettings::kept(), justSaved, {}, client);
    for (const PrunedCopy& copy : pruned) {
        const std::string name = pathToUtf8(copy.file.filename());
        const QString shown = QString::fromStdString(name);
        // Each copy carries its own error, so one that could not be deleted is reported and the
        // loop goes on with the rest.
        if (copy.error.empty()) {
            output.log(QStringLiteral("Видалено стару копію запуску: %1").arg(shown));
            output.record("Application::StartupCopyPrune", true, name);
            // Only a deleted copy is forgotten; one that could not be deleted keeps its entry in
            // the index.
            index.forget(shown);
        } else {
            output.log(QStringLiteral("Не вдалося видалити стару копію запуску: %1").arg(shown));
            output.record("Application::StartupCopyPrune", false, name + ": " + copy.error);
        }
    }
}

void keepCopyOf(const CommandOutput& output, GameClient client)
{
    StartupCopy copy;
    // The try covers finding the path as well as saving; after a failure of either, nothing is
    // indexed or pruned.
    try {
        copy = saveStartupCopy(gamePreferencesPath(client), client);
    } catch (const std::exception& error) {
        output.log(QStringLiteral("Не вдалося зберегти копію під час запуску: %1")
                       .arg(QString::fromUtf8(error.what())));
        output.record("Application::StartupCopy", false, error.what());
        return;
    }
    // Unlike a failure to save, a damaged game file is only logged, with no entry through
    // record(). The text names the client only when it is not World of Tanks.
    if (copy.status == StartupCopyStatus::Damaged) {
        if (client == GameClient::WorldOfTanks)
            output.log(QStringLiteral(
                "Копію під час запуску не збережено: файл налаштувань гри пошкоджений."));
        else
            output.log(QStringLiteral("Копію під час запуску не збережено: файл налаштувань "
                                      "клієнта «%1» пошкоджений.")
                           .arg(QString::fromUtf8(gameClientInfo(client).name)));
        return;
    }
    // Any other status ends quietly, before the file name is used and before older copies are
    // touched.
    if (copy.status != StartupCopyStatus::Saved)
        return;
    const std::string name = pathToUtf8(copy.file.filename());
    output.log(
        QStringLiteral("Збережено копію під час запуску: %1").arg(QString::fromStdString(name)));
    output.record("Application::StartupCopy", true, name);
    const BackupIndex index(output);
    index.record(copy.file, backupreason::atStart());
    pruneCopies(output, index, copy.file, client);
}

} // namespace

void keepCopyAtStart(const CommandOutput& output)
{
    if (!startupcopysettings::enabled())
        return;
    // Every client whose file is there: the player may choose another one later.
    for (const GameClient client : presentGameClients())
        keepCopyOf(output, client);
}
