#include "app/replacecommands.h"

#include "app/backupindex.h"
#include "app/commandoutput.h"
#include "app/filechooser.h"
#include "app/gamefilereplacement.h"
#include "storage/appinitializer.h"
#include "storage/backupmanager.h"
#include "storage/configmanager.h"
#include "storage/pathtext.h"
#include "storage/restorepoint.h"
#include "validation/filevalidator.h"

#include <QFileInfo>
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
                       const QString& chosen)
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

    ReplacementTexts texts = command.replacement;
    texts.successText = texts.successText.arg(name);
    texts.successDetails = nameUtf8;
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

bool applyUserConfig(const CommandOutput& output, const QString& chosen)
{
    return replaceWithChosen(output, applyCommand(), chosen);
}

void chooseAndRestoreBackup(const CommandOutput& output)
{
    chooseAndReplace(output, restoreCommand());
}

bool restoreBackupFile(const CommandOutput& output, const QString& chosen)
{
    return replaceWithChosen(output, restoreCommand(), chosen);
}
