/*
 * Replaces the game's whole settings file with a file the player chose, either a user config or a
 * backup copy. Both commands share one path, and a WholeFileCommand holds their differences in
 * wording and steps. chooseAndReplace picks the file, and replaceWithChosen announces it,
 * validates it, asks what has to be asked and hands a GameFileChange to changeGameFile. The public
 * functions enter that path at the chooser or, with a file already picked, after it. A refusal or
 * failure at an early step ends the command before the game's file is touched.
 */
#include "app/replacecommands.h"

#include "app/comparecommand.h"
#include "app/filechooser.h"
#include "gamefile/backupindex.h"
#include "gamefile/commandoutput.h"
#include "gamefile/gameclientchoice.h"
#include "gamefile/gamefiledoor.h"
#include "storage/appinitializer.h"
#include "storage/configmanager.h"
#include "storage/gamedata.h"
#include "storage/pathtext.h"
#include "storage/restorepoint.h"
#include "storage/safewrite.h"
#include "validation/filevalidator.h"
#include "validation/plainmessagebox.h"

#include <QFileInfo>
#include <QMessageBox>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// How one of the two commands words its steps and what it does at the end.
struct WholeFileCommand
{
    std::string operation;
    // A function and not a path, so the folder is looked up when the command runs, inside the try
    // block that reports its failure.
    std::function<fs::path()> folder;
    QString caption;
    // The chooser's folder and the gate's status query can fail on the file system before the
    // component runs; those failures are reported like the component's own.
    const char* fileSystemPrefix;
    QString cancelledLine;
    QString announcement; // %1: the file's name
    // Like gateFailedDetails, a beginning to which the file's name is added, so it ends in a
    // space.
    std::string attemptDetails;
    std::string gateAction;
    QString gateFailedLine;
    std::string gateFailedDetails;
    QString gatePassedLine;
    ReplacementTexts replacement; // successText with %1 for the file's name
    // The source's own check before anything is asked of the game's file, which may show its
    // result; throws std::runtime_error with the user's text to refuse. None when empty.
    std::function<void(const fs::path&)> checkSource;
    // The text when the chosen file is gone by the time it is read.
    const char* sourceMissing;
    const char* unknownFailure;
    // Makes the reason passed on with the change from the chosen file's name.
    QString (*reason)(const QString& file);
    // Whether a file without the game file's other data needs the player's word first.
    bool asksAboutSettingsOnly = false;
    // Whether the chooser offers the chosen client's copies, and another client's copy needs the
    // player's word first.
    bool choosesChosenClientsCopy = false;
};

const WholeFileCommand& applyCommand()
{
    // Built once, on the first call, and kept until the program ends, so the reference returned
    // stays valid. It is shared by all later runs and const: texts with %1 must be filled in on a
    // copy.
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
        // Failures of the replacement itself are reported under this name, those of the steps
        // before it mostly under c.operation.
        c.replacement.operation = "ConfigManager::changeCurrentConfig";
        c.replacement.failureTitle = QStringLiteral("Помилка застосування");
        c.replacement.failureText = QStringLiteral("Помилка застосування конфігу: %1");
        c.replacement.successText = QStringLiteral("Конфіг '%1' успішно застосовано до гри.");
        c.replacement.successTitle = QStringLiteral("Застосування конфігу");
        c.sourceMissing = "Обраний файл конфігурації користувача не знайдено: ";
        c.unknownFailure = "Невідома помилка під час застосування конфігу.";
        c.reason = backupreason::beforeApply;
        // Set for applying alone. A user config may come without the account data the game's file
        // holds, and the player decides before that data is lost.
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
        // A second look at the source, after the gate has passed. Both refusals are thrown so that
        // replaceWithChosen() words them as a failed restore; a plain return means the file may be
        // used.
        c.checkSource = [](const fs::path& file) {
            if (!fs::exists(file))
                throw std::runtime_error("Обраний файл резервної копії не знайдено: " +
                                         pathToUtf8(file));
            if (!FileValidator().validateBeforeAction(
                    file, "Відновлення з резервної копії (перевірка джерела)", true))
                throw std::runtime_error(
                    "Перевірка файлу-джерела перед відновленням не пройдена або скасована.");
        };
        c.sourceMissing = "Обраний файл резервної копії не знайдено: ";
        c.unknownFailure = "Невідома помилка під час відновлення з копії.";
        c.reason = backupreason::beforeRestore;
        // Makes the chooser go through chooseBackupOf() with the chosen client, and adds the
        // question in confirmOtherClientsCopy().
        c.choosesChosenClientsCopy = true;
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

// Runs everything that follows the choice of a file and returns true when the game's file was
// replaced. Refusal, cancelling and failure all return false and have been logged or reported by
// then, apart from the way out through the comparison, which goes on with its own steps.
// settingsOnlyAnswered is for a caller that has already put the question about the missing data.
bool replaceWithChosen(const CommandOutput& output, const WholeFileCommand& command,
                       const QString& chosen, bool settingsOnlyAnswered = false)
{
    const QString name = QFileInfo(chosen).fileName();
    const std::string nameUtf8 = name.toStdString();
    // toStdString() gives UTF-8. A path built straight from such a string would be read in the
    // system's code page on Windows, and Cyrillic names could be lost.
    const fs::path file = utf8ToPath(chosen.toStdString());
    output.log(command.announcement.arg(name));
    output.record(command.operation, true, command.attemptDetails + nameUtf8);

    bool approved = false;
    try {
        // Two ways to stop: an exception is reported as a failure, while false means refused or
        // cancelled and just gets a line and a record.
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

    if (command.checkSource) {
        try {
            command.checkSource(file);
        } catch (const std::exception& error) {
            // The replacement's own refusal, as when it checked its source itself.
            const std::string message = failureMessage(error, command.fileSystemPrefix);
            // Not reportFailure(), which would record the failure under command.operation.
            output.report(command.replacement.failureTitle,
                          command.replacement.failureText.arg(QString::fromStdString(message)),
                          false, command.replacement.operation, message);
            return false;
        }
    }
    if (command.asksAboutSettingsOnly && !settingsOnlyAnswered) {
        bool takeSettings = false;
        if (!askToReplaceWholeFile(output, chosen, takeSettings)) {
            // False from the question has two meanings. With takeSettings set, the player wants
            // the settings alone and the comparison opens for that; otherwise they cancelled,
            // which has been logged already. Either way the file is not replaced as a whole.
            if (takeSettings)
                compareWithGameConfig(output, chosen);
            return false;
        }
    }

    GameFileChange change;
    // A copy, so that filling in %1 on the next line leaves the shared command untouched. For
    // "my.xml" the text becomes "Конфіг 'my.xml' успішно застосовано до гри." and the command
    // still holds %1 for the next file.
    change.texts = command.replacement;
    change.texts.successText = change.texts.successText.arg(name);
    change.texts.successDetails = nameUtf8;
    change.texts.changedText = QStringLiteral(
        "Файл налаштувань гри змінився після вибору файлу. Відкрийте порівняння ще раз.");
    change.texts.changedDetails = "Game settings file changed after the file was chosen";
    change.reason = command.reason(name);
    change.commandOperation = command.operation;
    change.fileSystemPrefix = command.fileSystemPrefix;
    change.unknownFailure = command.unknownFailure;
    // Ignores the bytes it is given, since the whole file is replaced and nothing of the current
    // one is merged in. file and command are captured by reference, so the function must not be
    // kept beyond this call.
    change.makeBytes = [&file, &command](const std::optional<std::string>&) {
        // Checked again because the file may have gone while the player was answering questions.
        if (!fs::is_regular_file(file))
            throw std::runtime_error(command.sourceMissing + pathToUtf8(file));
        return NewGameFileBytes{readFileBytes(file), {}};
    };
    return changeGameFile(output, change).replaced;
}

// Whether the player wants a copy named for another client than the chosen one restored into the
// chosen client's file; true for any other file.
bool confirmOtherClientsCopy(const CommandOutput& output, const QString& chosen)
{
    const QString name = QFileInfo(chosen).fileName();
    // No value when the name does not have the form of a backup's name; such a file tells nothing
    // of its client, and no question is asked.
    const std::optional<BackupFileName> copy = parseBackupFileName(name.toStdString());
    const GameClient chosenClient = chosenGameClient();
    if (!copy || copy->client == chosenClient)
        return true;
    // These numbers are the places of the buttons in the list below; a change in the order of the
    // list has to be made here too.
    const int restore = 0;
    const int cancel = 1;
    return askPlainChoice(
               output.boxParent(), QMessageBox::Question, QStringLiteral("Копія іншого клієнта"),
               QStringLiteral("«%1» — копія клієнта «%2», а обрано «%3». Відновити її "
                              "у файл клієнта «%3»?")
                   .arg(name, gameClientName(copy->client), gameClientName(chosenClient)),
               {{QStringLiteral("Відновити"), QMessageBox::AcceptRole},
                {QStringLiteral("Скасувати"), QMessageBox::RejectRole}},
               cancel, cancel) == restore;
}

void chooseAndReplace(const CommandOutput& output, const WholeFileCommand& command)
{
    QString chosen;
    try {
        // command.folder() runs inside the try block as well, so a folder that cannot be found or
        // read is reported and does not escape to the click handler.
        chosen = command.choosesChosenClientsCopy
                     ? chooseBackupOf(output.boxParent(), command.folder(), command.caption,
                                      chosenGameClient())
                     : chooseXmlFileIn(output.boxParent(), command.folder(), command.caption);
    } catch (const std::exception& error) {
        reportFailure(output, command, failureMessage(error, command.fileSystemPrefix));
        return;
    }
    // An empty name is how the chooser says that nothing was picked.
    if (chosen.isEmpty()) {
        output.log(command.cancelledLine);
        output.record(command.operation, false, "Cancelled by user (file selection)");
        return;
    }
    // Asked before replaceWithChosen() starts, so a refusal leaves no line announcing a restore.
    if (command.choosesChosenClientsCopy && !confirmOtherClientsCopy(output, chosen)) {
        output.log(command.cancelledLine);
        output.record(command.operation, false, "Cancelled by user (another client's copy)");
        return;
    }
    replaceWithChosen(output, command, chosen);
}

} // namespace

void chooseAndApplyUserConfig(const CommandOutput& output)
{
    chooseAndReplace(output, applyCommand());
}

// Skips the chooser but keeps the gate. A caller that has put the question of
// askToReplaceWholeFile() itself passes true, or the player would see it twice.
bool applyUserConfig(const CommandOutput& output, const QString& chosen, bool settingsOnlyAnswered)
{
    return replaceWithChosen(output, applyCommand(), chosen, settingsOnlyAnswered);
}

// Returns true when the replacement may go ahead. False comes in two kinds: with takeSettings true
// the caller is to move the settings alone, with takeSettings false the player cancelled. Where no
// sensible question can be asked, it returns true and leaves it to the replacement to report what
// is wrong.
bool askToReplaceWholeFile(const CommandOutput& output, const QString& chosen, bool& takeSettings)
{
    // Reset first, so that a value left from the caller cannot turn a cancel into a transfer.
    takeSettings = false;
    const QString name = QFileInfo(chosen).fileName();
    QString question;
    fs::path gameFile;
    try {
        gameFile = ConfigManager().getCurrentGameConfigPath();
    } catch (const std::exception& error) {
        // No game folder to look in: the replacement fails with its own report.
        qWarning("askToReplaceWholeFile: %s", error.what());
        return true;
    }
    const fs::path chosenFile = utf8ToPath(chosen.toStdString());
    // The overload with an error code does not throw; a file whose state cannot be read counts as
    // gone.
    std::error_code missing;
    if (!fs::is_regular_file(chosenFile, missing))
        return true; // the replacement reports the chosen file gone
    try {
        // Nothing would be lost, so the player is not bothered.
        if (!configLacksGameData(chosenFile, gameFile))
            return true;
        question = QStringLiteral("У «%1» немає частини даних, які є у файлі гри (збережений "
                                  "логін, дані облікових записів, прив'язки клавіш тощо): заміна "
                                  "всього файлу їх видалить. Перенести лише налаштування?")
                       .arg(name);
    } catch (const std::exception& error) {
        // The game may hold its file open: what a replacement would lose cannot be told, so the
        // player is asked as when something would be lost.
        qWarning("askToReplaceWholeFile: %s", error.what());
        question = QStringLiteral("Файл гри зараз не вдалося прочитати, тому невідомо, чи є в «%1» "
                                  "усі його дані (збережений логін, дані облікових записів, "
                                  "прив'язки клавіш тощо): заміна всього файлу може їх видалити. "
                                  "Перенести лише налаштування?")
                       .arg(name);
    }

    // Places of the buttons in the list below, compared with the answer afterwards; the numbers
    // and the list have to change together.
    const int take = 0;
    const int replace = 1;
    const int cancel = 2;
    const int answer =
        askPlainChoice(output.boxParent(), QMessageBox::Question,
                       QStringLiteral("Конфіг без особистих даних"), question,
                       {{QStringLiteral("Перенести налаштування"), QMessageBox::AcceptRole},
                        {QStringLiteral("Замінити весь файл"), QMessageBox::DestructiveRole},
                        {QStringLiteral("Скасувати"), QMessageBox::RejectRole}},
                       take, cancel);
    if (answer == replace)
        return true;
    if (answer == take) {
        // The transfer is not done here. The caller sees the flag and opens the comparison, as
        // replaceWithChosen() does.
        takeSettings = true;
        return false;
    }
    // Any other answer counts as a cancel. It is logged here under the apply command's operation,
    // so callers need not log it again.
    output.log(QStringLiteral("Заміну конфігу скасовано."));
    output.record(applyCommand().operation, false, "Cancelled: settings-only config");
    return false;
}

void chooseAndRestoreBackup(const CommandOutput& output)
{
    chooseAndReplace(output, restoreCommand());
}

// For a copy already picked: neither the chooser nor the question about another client's copy
// runs, while the gate and the check of the source do.
bool restoreBackupFile(const CommandOutput& output, const QString& chosen)
{
    return replaceWithChosen(output, restoreCommand(), chosen);
}
