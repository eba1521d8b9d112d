/*
 * Shows the known settings of one config file in a view, either a file the player picks or the
 * game's current one. Both commands find a path and hand it to one helper, which passes the file
 * through the validation gate, reads its filtered settings and opens the view. The helper returns
 * null once it has reported why nothing is shown, so its callers add no message. Only the game's
 * file is followed for later changes, and only when a watch is given. Exceptions from reading stop
 * in the helper, those from finding the file or from the gate in the command.
 */
#include "app/viewcommand.h"

#include "app/filechooser.h"
#include "app/settingsview.h"
#include "gamefile/commandoutput.h"
#include "gamefile/gameclientchoice.h"
#include "storage/appinitializer.h"
#include "storage/configeditor.h"
#include "storage/configmanager.h"
#include "storage/pathtext.h"
#include "validation/filevalidator.h"

#include <QDialog>
#include <QFileInfo>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// Failures that the gate or the chooser let through carry the system's English text; the
// user sees it behind a Ukrainian prefix, as the components do with theirs.
// The view, null when none was shown (reported).
QDialog* displayFilteredSettings(const CommandOutput& output, const std::filesystem::path& filePath,
                                 const std::string& titlePrefix)
{
    const QString name = QFileInfo(QString::fromStdString(pathToUtf8(filePath))).fileName();
    const std::string nameUtf8 = name.toStdString();
    // The record's name is made from the title prefix without its closing ": ", so "Конфіг
    // Користувача: " is recorded as "MainWindow::DisplayКонфіг Користувача".
    std::string operation = titlePrefix;
    // The size test comes first because size() - 2 would wrap around for a shorter prefix. Cutting
    // two bytes cannot split a Cyrillic letter, as ": " is two ASCII characters in UTF-8.
    if (operation.size() > 1 && operation.compare(operation.size() - 2, 2, ": ") == 0)
        operation.resize(operation.size() - 2);
    operation = "MainWindow::Display" + operation;

    output.log(QStringLiteral("Спроба відображення відфільтрованих налаштувань: %1").arg(name));
    output.record(operation, true, "Attempting to display filtered " + nameUtf8);

    // The gate stands outside the try below, so whatever it throws goes to the calling command's
    // handler. Its false does not tell a failed check from a cancelled one, hence the wording of
    // both texts.
    if (!FileValidator().validateBeforeAction(filePath, "Перегляд налаштувань", false)) {
        output.log(
            QStringLiteral("Перевірка файлу перед показом налаштувань не пройдена або скасована."));
        output.record(operation, false, "Pre-display validation failed or cancelled: " + nameUtf8);
        return nullptr;
    }

    try {
        const FilteredSettings settings = ConfigEditor().getFilteredSettings(filePath);
        // A readable file without known settings is no exception, but an empty view would tell the
        // player nothing: a box explains it and the operation is recorded as failed.
        if (settings.empty()) {
            output.box(QStringLiteral("Перегляд налаштувань"),
                       QStringLiteral("Не знайдено відомих налаштувань у файлі ") + name, true);
            output.log(QStringLiteral("Не знайдено відомих налаштувань у файлі: ") + name);
            output.record("ConfigEditor::getFilteredSettings", false,
                          "No known settings found in " + nameUtf8);
            return nullptr;
        }
        QDialog* view = createSettingsView(output.boxParent(),
                                           QString::fromStdString(titlePrefix) + name, settings);
        // show() returns at once and leaves the window open, so the caller can still attach a
        // watch to the returned view.
        view->show();
        output.log(QStringLiteral("Відфільтровані налаштування з '%1' відображено.").arg(name));
        output.record("ConfigEditor::getFilteredSettings", true,
                      "Displayed filtered settings for " + nameUtf8);
        return view;
    } catch (const std::exception& error) {
        // One pass, so that a "%2" in the file name stays as it is.
        output.report(
            QStringLiteral("Помилка відображення налаштувань"),
            QStringLiteral("Помилка під час отримання/відображення налаштувань з '%1': %2")
                .arg(name, QString::fromUtf8(error.what())),
            false, "ConfigEditor::getFilteredSettings", error.what());
    }
    return nullptr;
}

} // namespace

void showUserConfigSettings(const CommandOutput& output)
{
    // Only the chooser's folder and the gate can throw here; reading has its own handler.
    try {
        const QString chosen = chooseXmlFileIn(output.boxParent(), userConfigsFolder(),
                                               QStringLiteral("Виберіть конфіг користувача"));
        if (chosen.isEmpty()) {
            output.log(QStringLiteral("Перегляд конфігу користувача скасовано."));
            output.record("MainWindow::ShowUserConfig", false,
                          "Cancelled by user (file selection)");
            return;
        }
        // The returned view is dropped on purpose: a picked config is shown once and not followed.
        displayFilteredSettings(output, utf8ToPath(chosen.toStdString()), "Конфіг Користувача: ");
    } catch (const std::exception& error) {
        const std::string message =
            failureMessage(error, "Помилка файлової системи при перегляді налаштувань: ");
        output.report(QStringLiteral("Помилка відображення налаштувань"),
                      QStringLiteral("Помилка перегляду конфігу користувача: %1")
                          .arg(QString::fromStdString(message)),
                      false, "MainWindow::ShowUserConfig", message);
    }
}

void showGameConfigSettings(const CommandOutput& output, GameFileWatch* watch)
{
    output.log(QStringLiteral("Перегляд поточного конфігу гри..."));
    output.record("MainWindow::CheckCurrentConfig", true, "Attempting to view game config");
    try {
        const std::filesystem::path gameFile = ConfigManager().getCurrentGameConfigPath();
        // The empty path is tested before the disk is asked. This form of exists() throws when the
        // file's state cannot be read, which the handler below reports instead of calling the file
        // missing.
        if (!gameFile.empty() && std::filesystem::exists(gameFile)) {
            QDialog* view = displayFilteredSettings(output, gameFile, "Поточний Конфіг Гри: ");
            // A null view was already reported by the helper, and without a watch the view simply
            // stays as it was first read.
            if (view && watch)
                followGameFile(view, watch, [gameFile]() -> std::optional<FilteredSettings> {
                    // Runs later, after this function has returned, so the path is captured by
                    // copy; a reference would dangle. The copy also keeps the view on the file it
                    // was opened for, even if another game client is chosen meanwhile.
                    try {
                        return ConfigEditor().getFilteredSettings(gameFile);
                    } catch (const std::exception&) {
                        // A failed reading is handed back as "no value", which differs from an
                        // empty set of settings, and the exception does not escape into the code
                        // that calls this function.
                        return std::nullopt;
                    }
                });
        } else {
            output.log(QStringLiteral("Поточний конфіг гри не знайдено."));
            output.box(QStringLiteral("Перегляд конфігу"),
                       QStringLiteral("Файл конфігурації гри (%1) не знайдено.")
                           .arg(gameClientFileName(chosenGameClient())),
                       true);
            // The explicit std::string makes the + a string concatenation whatever character type
            // fileName has.
            output.record("ConfigManager::getCurrentGameConfigPath", false,
                          gameClientInfo(chosenGameClient()).fileName + std::string(" not found"));
        }
    } catch (const std::exception& error) {
        output.report(QStringLiteral("Помилка"),
                      QStringLiteral("Помилка отримання шляху до конфігу гри: %1")
                          .arg(QString::fromUtf8(error.what())),
                      false, "ConfigManager::getCurrentGameConfigPath", error.what());
    }
}
