/*
 * Compares a chosen file with the game's settings and carries out what the player then asks for.
 * Each command settles on a path and a ChosenFile kind, and they all meet in
 * compareWithGameConfig(), which reads both files, runs the dialog and turns its result into a
 * transfer, a whole-file command or nothing. The kind decides whether a game file that cannot be
 * read stops the comparison, which reason goes with a transfer and whether a whole file is applied
 * or restored. A std::exception while reading is reported here, and the caller gets an outcome of
 * Nothing.
 */
#include "app/comparecommand.h"

#include "app/filechooser.h"
#include "app/replacecommands.h"
#include "assistant/aichatsession.h"
#include "gamefile/backupindex.h"
#include "gamefile/commandoutput.h"
#include "gamefile/gameclientchoice.h"
#include "storage/appinitializer.h"
#include "storage/configeditor.h"
#include "storage/configmanager.h"
#include "storage/lastseensettings.h"
#include "storage/pathtext.h"
#include "storage/restorepoint.h"
#include "storage/safewrite.h"

#include <QFileInfo>
#include <QInputDialog>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const compareFileSystemPrefix = "Помилка файлової системи при порівнянні конфігів: ";

void reportCompareFailure(const CommandOutput& output, const std::string& message)
{
    output.report(
        QStringLiteral("Помилка порівняння"),
        QStringLiteral("Помилка порівняння конфігів: %1").arg(QString::fromStdString(message)),
        false, "MainWindow::CompareConfigs", message);
}

// The pick in folder: empty when cancelled (logged) or when choosing failed (reported).
QString chooseFileToCompare(const CommandOutput& output, const fs::path& folder,
                            const QString& caption)
{
    QString chosen;
    try {
        chosen = chooseXmlFileIn(output.boxParent(), folder, caption);
    } catch (const std::exception& error) {
        reportCompareFailure(output, failureMessage(error, compareFileSystemPrefix));
        return QString();
    }
    if (chosen.isEmpty())
        output.log(QStringLiteral("Порівняння скасовано."));
    return chosen;
}

} // namespace

void chooseAndCompareUserConfig(const CommandOutput& output)
{
    const QString chosen = chooseFileToCompare(output, userConfigsFolder(),
                                               QStringLiteral("Виберіть конфіг для порівняння"));
    if (!chosen.isEmpty())
        compareWithGameConfig(output, chosen);
}

void chooseAndCompareBackup(const CommandOutput& output)
{
    const QString chosen = chooseFileToCompare(
        output, backupFolder(), QStringLiteral("Виберіть резервну копію для порівняння"));
    if (!chosen.isEmpty())
        compareBackupFile(output, chosen);
}

ComparisonOutcome compareBackupFile(const CommandOutput& output, const QString& backup)
{
    return compareWithGameConfig(output, backup, ConfigCompareDialog::ChosenFile::Backup);
}

ComparisonOutcome compareWithGameConfig(const CommandOutput& output, const QString& chosen,
                                        ConfigCompareDialog::ChosenFile chosenFile)
{
    // Nothing is written, so neither file passes the gate; a file the reader cannot take is an
    // error, a game without a settings file is not. A backup is wanted most when the game's file
    // is broken: its comparison opens then too, for the restore of the whole copy.
    const ConfigEditor editor;
    FilteredSettings chosenSettings;
    // Stays empty when the game has no settings file or, for a backup, when reading it failed; the
    // dialog is given it in that state.
    std::optional<ConfigEditor::ReadSettings> gameSettings;
    fs::path chosenPath;
    fs::path gameFile;
    auto fileBytes = ConfigCompareDialog::FileBytes::Different;
    // A failure in this block ends the comparison for a backup too: without the chosen file's
    // settings there is nothing to show.
    try {
        chosenPath = utf8ToPath(chosen.toStdString());
        chosenSettings = editor.getFilteredSettings(chosenPath);
        gameFile = ConfigManager().getCurrentGameConfigPath();
    } catch (const std::exception& error) {
        reportCompareFailure(output, failureMessage(error, compareFileSystemPrefix));
        return {};
    }
    // Kept apart from the block above because a failure here may be passed over for a backup. That
    // includes the second reading of the chosen file, for its bytes.
    try {
        if (fs::exists(gameFile))
            gameSettings = editor.readSettings(gameFile);
        // Files whose known settings differ cannot be the same; only alike ones are read again.
        if (gameSettings && gameSettings->settings == chosenSettings &&
            fileHoldsBytes(gameFile, readFileBytes(chosenPath)))
            fileBytes = ConfigCompareDialog::FileBytes::Identical;
    } catch (const std::exception& error) {
        if (chosenFile != ConfigCompareDialog::ChosenFile::Backup) {
            reportCompareFailure(output, failureMessage(error, compareFileSystemPrefix));
            return {};
        }
        qInfo("comparing a backup without the game's settings: %s", error.what());
        // The exception may have come from comparing the bytes, after the settings were read, so
        // they are dropped here; the backup then opens as if the game had none.
        gameSettings.reset();
        fileBytes = ConfigCompareDialog::FileBytes::Different;
    }

    output.log(QStringLiteral("Відкриття порівняння конфігів..."));
    output.record("MainWindow::CompareConfigs", true, "");
    const QString name = QFileInfo(chosen).fileName();
    int result = QDialog::Rejected;
    std::vector<ChosenSetting> checked;
    {
        // The inner scope destroys the dialog before a command starts, so the result and the
        // checked rows are taken out of it first.
        ConfigCompareDialog dialog(gameSettings, chosenSettings, name, fileBytes, chosenFile,
                                   output.boxParent());
        // Taking only the settings instead goes back to this comparison.
        if (chosenFile != ConfigCompareDialog::ChosenFile::Backup)
            dialog.setWholeFileConfirmation([&output, &chosen] {
                // The captured references stay valid because the dialog runs and ends inside this
                // function. takeSettings is only there to be passed and is not read afterwards.
                bool takeSettings = false;
                return askToReplaceWholeFile(output, chosen, takeSettings);
            });
        result = dialog.exec();
        checked = dialog.checkedSettings();
    }
    output.log(QStringLiteral("Вікно порівняння закрито."));

    ComparisonOutcome outcome;
    if (result == ConfigCompareDialog::TransferRequested && !checked.empty()) {
        // The game's exit may change a chosen row; the transfer reads the file again and says so.
        const std::optional<GameClient> client =
            chosenFile == ConfigCompareDialog::ChosenFile::OtherClient
                ? gameClientOfFile(chosenPath)
                : std::nullopt;
        // The record of the last settings is named for the player, not by its file.
        const bool lastSeen = chosenFile == ConfigCompareDialog::ChosenFile::LastSeen;
        // The two texts differ only for the last settings; a file name serves as both.
        const TransferSource source =
            lastSeen ? TransferSource{QStringLiteral("попереднього стану налаштувань"),
                                      QStringLiteral("з попереднього стану налаштувань")}
                     : TransferSource{name, name};
        // When gameClientOfFile() gives no client for another client's file, the last case applies
        // and the reason names the file instead.
        const QString reason =
            client     ? backupreason::fromClient(gameClientName(*client))
            : lastSeen ? backupreason::beforeTransfer(QStringLiteral("попередній стан налаштувань"))
                       : backupreason::beforeTransfer(name);
        // Kept whatever came of it: outcome.transfer can hold a transfer that took nothing, while
        // action changes only when settings reached the game's file.
        outcome.transfer = transferSettings(output, editor, gameFile, source, checked, reason);
        if (outcome.transfer->transferred)
            outcome.action = ComparisonOutcome::Action::TransferredSettings;
    } else if (result == QDialog::Accepted) {
        // Only a backup goes to the restore command; an accepted AI proposal is applied like one
        // of the player's own configs.
        const bool replaced = chosenFile == ConfigCompareDialog::ChosenFile::Backup
                                  ? restoreBackupFile(output, chosen)
                                  : applyUserConfig(output, chosen, true);
        if (replaced)
            outcome.action = ComparisonOutcome::Action::ReplacedWholeFile;
    }
    return outcome;
}

void reviewAIProposal(const CommandOutput& output, AIChatSession& chat, const QString& filePath)
{
    output.log(QStringLiteral("Пропозицію AI збережено: %1").arg(QFileInfo(filePath).fileName()));
    const ComparisonOutcome outcome =
        compareWithGameConfig(output, filePath, ConfigCompareDialog::ChosenFile::AiProposal);
    // A closed comparison, or a command that changed nothing, leaves the chat untold. With
    // TransferredSettings the transfer is certain to hold a value, since the action is set from
    // it, so count can be read without a check.
    if (outcome.action == ComparisonOutcome::Action::ReplacedWholeFile)
        chat.markProposalApplied();
    else if (outcome.action == ComparisonOutcome::Action::TransferredSettings)
        chat.markProposalTransferred(outcome.transfer->count);
}

void reviewGameChanges(const CommandOutput& output)
{
    // The record takes the place of the chosen file, so a transfer from here carries the earlier
    // values into the game's file, not the other way round.
    compareWithGameConfig(output, QString::fromStdString(pathToUtf8(lastSeenSettingsPath())),
                          ConfigCompareDialog::ChosenFile::LastSeen);
}

ComparisonOutcome compareWithClient(const CommandOutput& output, GameClient client)
{
    fs::path file;
    try {
        // Only finding the path is guarded here; a failure to read the file is reported by
        // compareWithGameConfig().
        file = gamePreferencesPath(client);
    } catch (const std::exception& error) {
        reportCompareFailure(output, error.what());
        return {};
    }
    output.log(QStringLiteral("Налаштування з клієнта «%1» (%2)...")
                   .arg(gameClientName(client), gameClientFileName(client)));
    return compareWithGameConfig(output, QString::fromStdString(pathToUtf8(file)),
                                 ConfigCompareDialog::ChosenFile::OtherClient);
}

void takeSettingsFromClient(const CommandOutput& output)
{
    const std::vector<GameClient> others = otherClientsWithFiles();
    if (others.empty()) {
        output.report(QStringLiteral("Інший клієнт"),
                      QStringLiteral("Файлу налаштувань іншого клієнта гри не знайдено."), false,
                      "MainWindow::TakeFromClient", "No other client's settings file");
        return;
    }
    // The empty list has returned above, so front() is valid, and with a single other client this
    // is the answer without asking.
    GameClient from = others.front();
    if (others.size() > 1) {
        QStringList names;
        for (const GameClient client : others)
            names << gameClientName(client);
        bool ok = false;
        const QString picked = QInputDialog::getItem(
            output.boxParent(), QStringLiteral("Взяти налаштування з іншого клієнта"),
            QStringLiteral("З якого клієнта взяти налаштування?"), names, 0, false, &ok);
        // Cancelling clears ok. The text is checked too, because indexOf() gives -1 for one not in
        // the list, and the cast below would turn that into a huge index.
        if (!ok || !names.contains(picked)) {
            output.log(QStringLiteral("Перенесення налаштувань з іншого клієнта скасовано."));
            return;
        }
        // names was filled in the order of others, so one index serves both lists: the second name
        // stands for others[1].
        from = others[static_cast<std::size_t>(names.indexOf(picked))];
    }
    compareWithClient(output, from);
}
