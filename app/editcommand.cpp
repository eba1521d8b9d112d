/*
 * Takes one config from the player's choice to the saved edit, where each step can end the
 * command. editUserConfig asks for a file, has it validated and lets editedSettings show the known
 * settings in the editor. A file that gameClientOfFile ties to a client is then saved through
 * changeGameFile with just the changed values, while another file gets the whole edited set. The
 * settings as first shown are kept beside the edited ones, because the changes are found by
 * comparing the two. Outcomes go to CommandOutput as log lines, boxes and records.
 */
#include "app/editcommand.h"

#include "app/filechooser.h"
#include "editor/configeditdialog.h"
#include "gamefile/backupindex.h"
#include "gamefile/commandoutput.h"
#include "gamefile/gamefiledoor.h"
#include "storage/appinitializer.h"
#include "storage/configeditor.h"
#include "storage/gamepaths.h"
#include "storage/pathtext.h"
#include "storage/settingsdiff.h"
#include "validation/filevalidator.h"

#include <QFileInfo>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const operation = "MainWindow::EditConfig";
const char* const fileSystemPrefix = "Помилка файлової системи при редагуванні конфігу: ";
// Both ways of saving are recorded under this one name.
const char* const saveOperation = "ConfigEditor::saveFilteredSettings";

// The player's edits of the settings shown, empty when there is nothing to save (reported).
std::optional<FilteredSettings> editedSettings(const CommandOutput& output,
                                               const std::filesystem::path& configFile,
                                               const QString& name, FilteredSettings& settings)
{
    const std::string nameUtf8 = name.toStdString();
    // Also an output for the caller, which needs the values from before the edit to find what
    // changed. It is filled even when the player then cancels. Exceptions from here or the dialog
    // pass to the caller.
    settings = ConfigEditor().getFilteredSettings(configFile);
    if (settings.empty()) {
        output.box(QStringLiteral("Редагування"),
                   QStringLiteral("Не знайдено відомих налаштувань для редагування у файлі ") +
                       name,
                   true);
        output.log(QStringLiteral("Не знайдено відомих налаштувань для редагування у: ") + name);
        output.record("ConfigEditor::getFilteredSettings", false,
                      "No known settings found for editing in " + nameUtf8);
        return std::nullopt;
    }
    ConfigEditDialog dialog(settings, configFile, output.boxParent());
    // Cancelling is logged and recorded but shows no box, as it was the player's own doing.
    if (dialog.exec() != QDialog::Accepted) {
        output.log(QStringLiteral("Редагування файлу '") + name +
                   QStringLiteral("' скасовано користувачем."));
        output.record(operation, false, "Cancelled by user in dialog: " + nameUtf8);
        return std::nullopt;
    }
    output.log(QStringLiteral("Збереження змін після редагування..."));
    return dialog.getEditedSettings();
}

// One text for both ways of saving, so that the log reads the same for either.
QString savedText(const QString& name)
{
    return QStringLiteral("Зміни у файлі '") + name + QStringLiteral("' успішно збережено.");
}

// A pattern with two places: %1 for the file's name and %2 for the error. One caller fills both,
// the other leaves the error for later.
QString saveFailedText()
{
    return QStringLiteral("Помилка збереження змін у файл '%1': %2");
}

void saveIntoConfig(const CommandOutput& output, const std::filesystem::path& configFile,
                    const QString& name, const FilteredSettings& edited)
{
    // The success messages come after the save inside the same block, so a save that throws skips
    // them. The failure is reported here and not passed on, so the caller needs no catch of its
    // own.
    try {
        ConfigEditor().saveFilteredSettings(configFile, edited);
        output.log(savedText(name));
        output.box(QStringLiteral("Редагування"), QStringLiteral("Зміни успішно збережено."),
                   false);
        output.record(saveOperation, true, name.toStdString());
    } catch (const std::exception& error) {
        output.report(QStringLiteral("Помилка збереження"),
                      saveFailedText().arg(name, QString::fromUtf8(error.what())), false,
                      saveOperation, error.what());
    }
}

// The values the player changed, setting by setting: the dialog keeps the shape it was given. A
// number only written another way ("0.30" for "0.3") is no change for the game.
std::vector<ConfigEditor::SettingChange> changesMade(const FilteredSettings& shown,
                                                     const FilteredSettings& edited)
{
    // With A = 1 and B = 1 shown, and A = 1 and B = 2 edited, the result is the single change B,
    // occurrence 0, value 2.
    std::vector<ConfigEditor::SettingChange> changes;
    for (const auto& [category, pairs] : edited) {
        const auto before = shown.find(category);
        // Counts each key within its category, starting at zero: the keys A, B, A get the
        // occurrences 0, 0, 1. That is how a repeated key is found again in the file.
        std::map<std::string, std::size_t> seen;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const auto& [key, value] = pairs[i];
            const std::size_t occurrence = seen[key]++;
            // The order matters, as each test makes the next one possible: the category exists,
            // the position exists, the key there is the same, and only then are the values
            // compared. An entry without a counterpart counts as changed.
            if (before == shown.end() || i >= before->second.size() ||
                before->second[i].first != key ||
                !sameSettingValue(before->second[i].second, value))
                changes.push_back({category, key, occurrence, value});
        }
    }
    return changes;
}

// The game's own file is written the one way into it: the game waited for, a restore point, and
// only the values the player changed written onto the file as it is then, so that a setting the
// game changed meanwhile and the player left alone stays the game's.
void saveIntoGameFile(const CommandOutput& output, GameClient client,
                      const std::filesystem::path& gameFile, const QString& name,
                      const FilteredSettings& shown, const FilteredSettings& edited)
{
    const std::vector<ConfigEditor::SettingChange> changes = changesMade(shown, edited);
    GameFileChange change;
    change.client = client;
    change.texts.operation = saveOperation;
    change.texts.failureTitle = QStringLiteral("Помилка збереження");
    // Fills in the name now and puts a fresh "%1" where the error goes, so a.xml gives a text
    // ending in 'a.xml': %1, ready for one more value.
    change.texts.failureText = saveFailedText().arg(name, QStringLiteral("%1"));
    change.texts.successText = savedText(name);
    change.texts.successDetails = name.toStdString();
    change.texts.changedText = QStringLiteral(
        "Файл налаштувань гри змінився під час редагування. Відкрийте редагування ще раз.");
    change.reason = backupreason::beforeEdit();
    // The command has its own operation name here, apart from the save's name in texts.
    change.commandOperation = operation;
    change.fileSystemPrefix = fileSystemPrefix;
    change.unknownFailure = "Невідома помилка під час збереження змін.";
    // Makes an empty list in the optional, which has to hold one before the loop can append to it.
    change.changedSettings.emplace();
    // Only which settings change is listed here; their new values reach the file through
    // makeBytes.
    for (const ConfigEditor::SettingChange& made : changes)
        change.changedSettings->push_back({made.category, made.key, made.occurrence});
    // Works on the bytes it is handed, not on those read when the editor opened. No bytes means
    // the file is gone, answered with an error text instead of content. The lambda refers to
    // gameFile and changes, so it must not be used after this function returns.
    change.makeBytes = [&gameFile, &changes](const std::optional<std::string>& bytes) {
        if (!bytes)
            return NewGameFileBytes{{}, "Game settings file is gone"};
        return NewGameFileBytes{ConfigEditor().withChangedSettings(gameFile, *bytes, changes), {}};
    };
    // The box is shown only when the file was really replaced.
    if (changeGameFile(output, change).replaced)
        output.box(QStringLiteral("Редагування"), QStringLiteral("Зміни успішно збережено."),
                   false);
}

} // namespace

void editUserConfig(const CommandOutput& output)
{
    QString chosen;
    // Choosing can throw before any dialog opens, since the chooser creates its starting folder
    // when that is missing.
    try {
        chosen = chooseXmlFileIn(output.boxParent(), userConfigsFolder(),
                                 QStringLiteral("Виберіть конфіг користувача"));
    } catch (const std::exception& error) {
        const std::string message = failureMessage(error, fileSystemPrefix);
        output.report(QStringLiteral("Помилка редагування"),
                      QStringLiteral("Помилка підготовки до редагування конфігу: %1")
                          .arg(QString::fromStdString(message)),
                      false, operation, message);
        return;
    }
    // An empty path is how the chooser reports that the player picked nothing.
    if (chosen.isEmpty()) {
        output.log(QStringLiteral("Редагування конфігу скасовано (файл не вибрано)."));
        output.record(operation, false, "Cancelled by user (file selection)");
        return;
    }

    // The bare name is for messages only; the file itself is reached through configFile.
    const QString name = QFileInfo(chosen).fileName();
    const std::string nameUtf8 = name.toStdString();
    const std::filesystem::path configFile = utf8ToPath(chosen.toStdString());
    output.log(QStringLiteral("Спроба редагування файлу: ") + name);
    output.record(operation, true, "Attempting to edit " + nameUtf8);

    // Shared by the validation and the reading of the settings, so that both failures look alike
    // to the player.
    const auto reportPreparationFailure = [&](const std::string& message) {
        // One pass, so that a "%2" in the file name stays as it is.
        output.report(QStringLiteral("Помилка редагування"),
                      QStringLiteral("Помилка підготовки до редагування файлу '%1': %2")
                          .arg(name, QString::fromStdString(message)),
                      false, operation, message);
    };

    bool approved = false;
    try {
        // An exception is reported as an error, while a plain false, a failed or cancelled check,
        // is only logged and recorded.
        approved = FileValidator().validateBeforeAction(configFile, "Редагування конфігу", false);
    } catch (const std::exception& error) {
        reportPreparationFailure(failureMessage(error, fileSystemPrefix));
        return;
    }
    if (!approved) {
        output.log(QStringLiteral("Перевірка файлу перед редагуванням не пройдена або скасована."));
        output.record(operation, false, "Pre-edit validation failed or cancelled: " + nameUtf8);
        return;
    }

    FilteredSettings shown;
    std::optional<FilteredSettings> edited;
    // Covers reading the settings and the editor itself; saving happens after this block and deals
    // with its own failures.
    try {
        edited = editedSettings(output, configFile, name, shown);
    } catch (const std::exception& error) {
        reportPreparationFailure(error.what());
        return;
    }
    // editedSettings has already told why there is nothing to save.
    if (!edited)
        return;

    // The chooser only starts in the folder of user configs, and the player can walk from there to
    // the game's own file. That is why the chosen path decides how to save.
    if (const std::optional<GameClient> client = gameClientOfFile(configFile))
        saveIntoGameFile(output, *client, configFile, name, shown, *edited);
    else
        saveIntoConfig(output, configFile, name, *edited);
}
