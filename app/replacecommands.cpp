#include "app/replacecommands.h"

#include "app/backupindex.h"
#include "app/commandoutput.h"
#include "app/comparecommand.h"
#include "app/filechooser.h"
#include "app/gamefilereplacement.h"
#include "app/gameguard.h"
#include "storage/appinitializer.h"
#include "storage/backupmanager.h"
#include "storage/configmanager.h"
#include "storage/gamedata.h"
#include "storage/pathtext.h"
#include "storage/restorepoint.h"
#include "validation/filevalidator.h"
#include "validation/plainmessagebox.h"

#include <QFileInfo>
#include <QMessageBox>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// How one of the two commands words its steps and what it does at the end.
struct WholeFileCommand
{
    std::string operation;
    std::function<fs::path()> folder;
    QString caption;
    // The chooser's folder and the gate's status query can fail on the file system before the
    // component runs; those failures are reported like the component's own.
    const char* fileSystemPrefix;
    QString cancelledLine;
    QString announcement; // %1: the file's name
    std::string attemptDetails;
    std::string gateAction;
    QString gateFailedLine;
    std::string gateFailedDetails;
    QString gatePassedLine;
    ReplacementTexts replacement; // successText with %1 for the file's name
    std::function<ReplaceOutcome(const fs::path&)> replace;
    QString (*reason)(const QString& file);
    // Whether a file without the game file's other data needs the player's word first.
    bool asksAboutSettingsOnly = false;
};

const WholeFileCommand& applyCommand()
{
    static const WholeFileCommand command = [] {
        WholeFileCommand c;
        c.operation = "MainWindow::ChangeConfig";
        c.folder = userConfigsFolder;
        c.caption = QStringLiteral("Виберіть конфіг користувача");
        c.fileSystemPrefix = "Помилка файлової системи при застосуванні конфігу: ";
        c.cancelledLine = QStringLiteral("Застосування конфігу користувача скасовано.");
        c.announcement = QStringLiteral("Спроба застосування конфігу: %1");
        c.attemptDetails = "Attempting to apply ";
        c.gateAction = "Застосування конфігу";
        c.gateFailedLine =
            QStringLiteral("Перевірка перед застосуванням не пройдена або скасована.");
        c.gateFailedDetails = "Pre-apply validation failed or cancelled: ";
        c.gatePassedLine = QStringLiteral("Перевірка файлу перед застосуванням пройдена.");
        c.replacement.operation = "ConfigManager::changeCurrentConfig";
        c.replacement.failureTitle = QStringLiteral("Помилка застосування");
        c.replacement.failureText = QStringLiteral("Помилка застосування конфігу: %1");
        c.replacement.successText = QStringLiteral("Конфіг '%1' успішно застосовано до гри.");
        c.replacement.successTitle = QStringLiteral("Застосування конфігу");
        c.replace = [](const fs::path& file) { return ConfigManager().applyConfig(file); };
        c.reason = backupreason::beforeApply;
        c.asksAboutSettingsOnly = true;
        return c;
    }();
    return command;
}

const WholeFileCommand& restoreCommand()
{
    static const WholeFileCommand command = [] {
        WholeFileCommand c;
        c.operation = "MainWindow::RestoreBackup";
        c.folder = backupFolder;
        c.caption = QStringLiteral("Виберіть файл резервної копії");
        c.fileSystemPrefix = "Помилка файлової системи при відновленні з копії: ";
        c.cancelledLine = QStringLiteral("Відновлення з копії скасовано.");
        c.announcement = QStringLiteral("Відновлення конфігурації з файлу: %1");
        c.attemptDetails = "Attempting restore from ";
        c.gateAction = "Відновлення з копії";
        c.gateFailedLine =
            QStringLiteral("Перевірка перед відновленням не пройдена або скасована.");
        c.gateFailedDetails = "Pre-restore validation failed or cancelled: ";
        c.gatePassedLine = QStringLiteral("Перевірка файлу перед відновленням пройдена.");
        c.replacement.operation = "BackupManager::restoreFromBackup";
        c.replacement.failureTitle = QStringLiteral("Помилка відновлення");
        c.replacement.failureText = QStringLiteral("Помилка відновлення з копії: %1");
        c.replacement.successText = QStringLiteral("Конфігурацію успішно відновлено з: %1");
        c.replacement.successTitle = QStringLiteral("Відновлення завершено");
        c.replace = [](const fs::path& file) { return BackupManager().restoreBackup(file); };
        c.reason = backupreason::beforeRestore;
        return c;
    }();
    return command;
}

// A failure before the replacement, worded as the replacement's own.
void reportFailure(const CommandOutput& output, const WholeFileCommand& command,
                   const std::string& message)
{
    output.report(command.replacement.failureTitle,
                  command.replacement.failureText.arg(QString::fromStdString(message)), false,
                  command.operation, message);
}

bool replaceWithChosen(const CommandOutput& output, const WholeFileCommand& command,
                       const QString& chosen, bool settingsOnlyAnswered = false)
{
    const QString name = QFileInfo(chosen).fileName();
    const std::string nameUtf8 = name.toStdString();
    const fs::path file = utf8ToPath(chosen.toStdString());
    output.log(command.announcement.arg(name));
    output.record(command.operation, true, command.attemptDetails + nameUtf8);

    bool approved = false;
    try {
        approved = FileValidator().validateBeforeReplacingGameFile(file, command.gateAction, false);
    } catch (const std::exception& error) {
        reportFailure(output, command, failureMessage(error, command.fileSystemPrefix));
        return false;
    }
    if (!approved) {
        output.log(command.gateFailedLine);
        output.record(command.operation, false, command.gateFailedDetails + nameUtf8);
        return false;
    }
    output.log(command.gatePassedLine);

    if (command.asksAboutSettingsOnly && !settingsOnlyAnswered) {
        bool takeSettings = false;
        if (!askToReplaceWholeFile(output, chosen, takeSettings)) {
            if (takeSettings)
                compareWithGameConfig(output, chosen);
            return false;
        }
    }
    if (!gameClosedBeforeChange(output, command.operation))
        return false;

    ReplacementTexts texts = command.replacement;
    texts.successText = texts.successText.arg(name);
    texts.successDetails = nameUtf8;
    texts.changedText = QStringLiteral(
        "Файл налаштувань гри змінився після вибору файлу. Відкрийте порівняння ще раз.");
    texts.changedDetails = "Game settings file changed after the file was chosen";
    const ReplaceOutcome outcome = replaceGameFileAndReport(
        output, [&] { return command.replace(file); }, texts);
    if (!outcome.restorePoint.empty())
        BackupIndex(output).record(outcome.restorePoint, command.reason(name));
    return outcome.replaced;
}

void chooseAndReplace(const CommandOutput& output, const WholeFileCommand& command)
{
    QString chosen;
    try {
        chosen = chooseXmlFileIn(output.boxParent(), command.folder(), command.caption);
    } catch (const std::exception& error) {
        reportFailure(output, command, failureMessage(error, command.fileSystemPrefix));
        return;
    }
    if (chosen.isEmpty()) {
        output.log(command.cancelledLine);
        output.record(command.operation, false, "Cancelled by user (file selection)");
        return;
    }
    replaceWithChosen(output, command, chosen);
}

} // namespace

void chooseAndApplyUserConfig(const CommandOutput& output)
{
    chooseAndReplace(output, applyCommand());
}

bool applyUserConfig(const CommandOutput& output, const QString& chosen, bool settingsOnlyAnswered)
{
    return replaceWithChosen(output, applyCommand(), chosen, settingsOnlyAnswered);
}

bool askToReplaceWholeFile(const CommandOutput& output, const QString& chosen, bool& takeSettings)
{
    takeSettings = false;
    bool lacks = false;
    try {
        lacks = configLacksGameData(utf8ToPath(chosen.toStdString()),
                                    ConfigManager().getCurrentGameConfigPath());
    } catch (const std::exception& error) {
        // A file that cannot be read now fails the replacement with its own report.
        qWarning("askToReplaceWholeFile: %s", error.what());
    }
    if (!lacks)
        return true;

    const int take = 0;
    const int replace = 1;
    const int cancel = 2;
    const int answer = askPlainChoice(
        output.boxParent(), QMessageBox::Question, QStringLiteral("Конфіг без особистих даних"),
        QStringLiteral("У «%1» немає частини даних, які є у файлі гри (збережений логін, дані "
                       "облікових записів, прив'язки клавіш тощо): заміна всього файлу їх "
                       "видалить. Перенести лише налаштування?")
            .arg(QFileInfo(chosen).fileName()),
        {{QStringLiteral("Перенести налаштування"), QMessageBox::AcceptRole},
         {QStringLiteral("Замінити весь файл"), QMessageBox::DestructiveRole},
         {QStringLiteral("Скасувати"), QMessageBox::RejectRole}},
        take, cancel);
    if (answer == replace)
        return true;
    if (answer == take) {
        takeSettings = true;
        return false;
    }
    output.log(QStringLiteral("Заміну конфігу скасовано."));
    output.record(applyCommand().operation, false, "Cancelled: settings-only config");
    return false;
}

void chooseAndRestoreBackup(const CommandOutput& output)
{
    chooseAndReplace(output, restoreCommand());
}

bool restoreBackupFile(const CommandOutput& output, const QString& chosen)
{
    return replaceWithChosen(output, restoreCommand(), chosen);
}
