#include "app/editcommand.h"

#include "app/commandoutput.h"
#include "app/filechooser.h"
#include "editor/configeditdialog.h"
#include "storage/appinitializer.h"
#include "storage/configeditor.h"
#include "storage/pathtext.h"
#include "validation/filevalidator.h"

#include <QFileInfo>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace {

const char* const operation = "MainWindow::EditConfig";
const char* const fileSystemPrefix = "Помилка файлової системи при редагуванні конфігу: ";

// The player's edits, empty when there is nothing to save (reported).
std::optional<FilteredSettings> editedSettings(const CommandOutput& output,
                                               const std::filesystem::path& configFile,
                                               const QString& name)
{
    const std::string nameUtf8 = name.toStdString();
    const FilteredSettings settings = ConfigEditor().getFilteredSettings(configFile);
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
    if (dialog.exec() != QDialog::Accepted) {
        output.log(QStringLiteral("Редагування файлу '") + name +
                   QStringLiteral("' скасовано користувачем."));
        output.record(operation, false, "Cancelled by user in dialog: " + nameUtf8);
        return std::nullopt;
    }
    output.log(QStringLiteral("Збереження змін після редагування..."));
    return dialog.getEditedSettings();
}

} // namespace

void editUserConfig(const CommandOutput& output)
{
    QString chosen;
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
    if (chosen.isEmpty()) {
        output.log(QStringLiteral("Редагування конфігу скасовано (файл не вибрано)."));
        output.record(operation, false, "Cancelled by user (file selection)");
        return;
    }

    const QString name = QFileInfo(chosen).fileName();
    const std::string nameUtf8 = name.toStdString();
    const std::filesystem::path configFile = utf8ToPath(chosen.toStdString());
    output.log(QStringLiteral("Спроба редагування файлу: ") + name);
    output.record(operation, true, "Attempting to edit " + nameUtf8);

    const auto reportPreparationFailure = [&](const std::string& message) {
        // One pass, so that a "%2" in the file name stays as it is.
        output.report(QStringLiteral("Помилка редагування"),
                      QStringLiteral("Помилка підготовки до редагування файлу '%1': %2")
                          .arg(name, QString::fromStdString(message)),
                      false, operation, message);
    };

    bool approved = false;
    try {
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

    std::optional<FilteredSettings> edited;
    try {
        edited = editedSettings(output, configFile, name);
    } catch (const std::exception& error) {
        reportPreparationFailure(error.what());
        return;
    }
    if (!edited)
        return;

    try {
        ConfigEditor().saveFilteredSettings(configFile, *edited);
        output.log(QStringLiteral("Зміни у файлі '") + name +
                   QStringLiteral("' успішно збережено."));
        output.box(QStringLiteral("Редагування"), QStringLiteral("Зміни успішно збережено."),
                   false);
        output.record("ConfigEditor::saveFilteredSettings", true, nameUtf8);
    } catch (const std::exception& error) {
        output.report(QStringLiteral("Помилка збереження"),
                      QStringLiteral("Помилка збереження змін у файл '%1': %2")
                          .arg(name, QString::fromUtf8(error.what())),
                      false, "ConfigEditor::saveFilteredSettings", error.what());
    }
}
