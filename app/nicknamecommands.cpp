/*
 * Reads, asks for and saves the player's nickname, with ProfileManager as the store and
 * CommandOutput as the way to the log, the record and message boxes. Nothing is cached: each
 * function makes its own ProfileManager and reads the name afresh, so a saved name is seen by the
 * next call. Exceptions derived from std::exception are caught around each load and save, so a bad
 * file does not stop the caller.
 */
#include "app/nicknamecommands.h"

#include "gamefile/commandoutput.h"
#include "storage/profilemanager.h"

#include <QInputDialog>
#include <QLineEdit>
#include <exception>
#include <string>

void reportSavedNicknameAtStart(const CommandOutput& output)
{
    try {
        const QString name = QString::fromStdString(ProfileManager().loadNameFromFile());
        // An absent file and an empty one cannot be told apart here, so the line names both.
        if (name.isEmpty())
            output.log(
                QStringLiteral("Файл імені користувача не знайдено або він порожній при старті."));
        else
            output.log(QStringLiteral("Завантажено ім'я користувача: %1").arg(name));
    } catch (const std::exception& error) {
        const QString message = QString::fromUtf8(error.what());
        // Logged and recorded without a message box, as this runs in the window's constructor.
        output.log(
            QStringLiteral("Помилка завантаження імені користувача при старті: %1").arg(message));
        output.record("MainWindow::loadUsername", false, error.what());
    }
}

QString savedNickname()
{
    try {
        return QString::fromStdString(ProfileManager().loadNameFromFile());
    } catch (const std::exception&) {
        // An unreadable name only means there is none to start from.
        return QString();
    }
}

void setNickname(const CommandOutput& output)
{
    // Tells Cancel from OK on an empty field, since the returned text is empty in both cases.
    bool accepted = false;
    const QString entered =
        QInputDialog::getText(output.boxParent(), QStringLiteral("Встановлення імені користувача"),
                              QStringLiteral("Введіть ваш нікнейм World of Tanks:"),
                              QLineEdit::Normal, savedNickname(), &accepted);
    if (!accepted) {
        output.log(QStringLiteral("Встановлення імені скасовано."));
        output.record("MainWindow::SetUsername", false, "Cancelled by user");
        return;
    }
    // Spaces around the name are dropped before the check: "  Tanker " is saved as "Tanker", and a
    // name of spaces alone is refused as empty.
    const QString name = entered.trimmed();
    if (name.isEmpty()) {
        output.box(QStringLiteral("Встановлення імені"),
                   QStringLiteral("Ім'я користувача не може бути порожнім."), true);
        output.record("MainWindow::SetUsername", false, "Attempted to set empty name");
        return;
    }

    const std::string nameUtf8 = name.toStdString();
    try {
        // The success lines come after this call, so an exception from it skips them and leads to
        // the report.
        ProfileManager().setName(nameUtf8);
        output.log(
            QStringLiteral("Ім'я користувача '%1' успішно встановлено та збережено.").arg(name));
        output.box(QStringLiteral("Ім'я користувача"), QStringLiteral("Ім'я успішно збережено."),
                   false);
        output.record("MainWindow::SetUsername", true, nameUtf8);
    } catch (const std::exception& error) {
        output.report(QStringLiteral("Помилка збереження"),
                      QStringLiteral("Не вдалося зберегти ім'я користувача: %1")
                          .arg(QString::fromUtf8(error.what())),
                      false, "ProfileManager::setName", error.what());
    }
}

void showNickname(const CommandOutput& output)
{
    output.log(QStringLiteral("Завантаження імені користувача для показу..."));
    // Recorded before the file is read: true stands for the attempt. A name that is found adds no
    // second record, while a missing one adds a record with false.
    output.record("MainWindow::ShowUsername", true, "Attempting to load name for display");
    try {
        const QString name = QString::fromStdString(ProfileManager().loadNameFromFile());
        if (!name.isEmpty()) {
            const QString text = QStringLiteral("Поточне ім'я користувача: %1").arg(name);
            output.log(text);
            output.box(QStringLiteral("Ім'я користувача"), text, false);
            return;
        }
        output.log(QStringLiteral("Ім'я користувача не знайдено."));
        output.box(QStringLiteral("Ім'я користувача"),
                   QStringLiteral("Ім'я користувача ще не встановлено або файл не знайдено."),
                   false);
        output.record("ProfileManager::loadNameFromFile", false,
                      "Username not set or file not found");
    } catch (const std::exception& error) {
        output.report(
            QStringLiteral("Помилка завантаження"),
            QStringLiteral("Помилка завантаження імені: %1").arg(QString::fromUtf8(error.what())),
            false, "ProfileManager::loadNameFromFile", error.what());
    }
}
