/*
 * Has the player pick one XML file, runs the validator on it and shows the outcome in a message
 * box. The summary built from the result serves twice, as the box's first line and as the text of
 * the recorded operation, so the two agree. A cancelled choice or an exception ends the command
 * early, with a report or log entry and a failed record in place of the box.
 */
#include "app/validatecommand.h"

#include "app/filechooser.h"
#include "gamefile/commandoutput.h"
#include "storage/pathtext.h"
#include "validation/filevalidator.h"
#include "validation/plainmessagebox.h"

#include <QFileInfo>
#include <exception>
#include <string>

namespace {

// Broken XML ends the summary at once, as the other checks say nothing useful then. Valid XML with
// the structure message "OK" and 7 value warnings gives "XML: OK. Структура: OK. Значення: 7
// попереджень."
QString validationSummary(const ValidationResult& result)
{
    if (!result.xmlValid)
        return QStringLiteral("Помилка: Некоректний XML. ") +
               QString::fromStdString(result.xmlMessage);
    QString summary =
        QStringLiteral("XML: OK. ") +
        QStringLiteral("Структура: %1. ").arg(QString::fromStdString(result.structureMessage));
    if (result.valueWarnings.empty())
        return summary + QStringLiteral("Значення: OK.");
    return summary + QStringLiteral("Значення: %1 попереджень.")
                         .arg(static_cast<qulonglong>(result.valueWarnings.size()));
}

void showValidationReport(const ValidationResult& result, const QString& fileName)
{
    QString text = validationSummary(result) + QLatin1Char('\n');
    // Both an empty message and "OK" mean there is nothing to list under the summary.
    if (!result.structureMessage.empty() && result.structureMessage != "OK") {
        text += QStringLiteral("\nПопередження структури:\n- ") +
                QString::fromStdString(result.structureMessage);
    }
    if (!result.valueWarnings.empty()) {
        // Keeps the box short: of 7 warnings the loop lists 5 and the last line says "ще 2"; with
        // exactly 5 that line is left out.
        const std::size_t shown = 5;
        const std::size_t count = result.valueWarnings.size();
        text += QStringLiteral("\nПопередження значень:\n");
        for (std::size_t i = 0; i < count && i < shown; ++i)
            text += QStringLiteral("- %1\n").arg(QString::fromStdString(result.valueWarnings[i]));
        if (count > shown)
            text += QStringLiteral("- ... (ще %1)\n").arg(static_cast<qulonglong>(count - shown));
    }

    // Element names such as <root> and names of the user's files are shown, not interpreted. A
    // window of its own, as it always was.
    showPlainMessage(nullptr, result.xmlValid ? QMessageBox::Information : QMessageBox::Critical,
                     QStringLiteral("Результат валідації: ") + fileName, text);
}

} // namespace

void validateChosenFile(const CommandOutput& output)
{
    QString chosen;
    try {
        chosen = chooseXmlFileIn(output.boxParent(), ".",
                                 QStringLiteral("Виберіть файл для валідації"), true);
    } catch (const std::exception& error) {
        output.report(QStringLiteral("Помилка валідації"),
                      QStringLiteral("Помилка під час валідації файлу: %1")
                          .arg(QString::fromUtf8(error.what())),
                      false, "MainWindow::ValidateConfig", error.what());
        return;
    }
    // An empty path is how a cancelled choice arrives here; it is logged without a box, since the
    // player knows.
    if (chosen.isEmpty()) {
        output.log(QStringLiteral("Валідацію файлу скасовано."));
        output.record("MainWindow::ValidateConfig", false, "Cancelled by user (file selection)");
        return;
    }

    // Log lines, records and the box's title carry the bare file name, not the folder it lies in.
    const QString name = QFileInfo(chosen).fileName();
    const std::string nameUtf8 = name.toStdString();
    output.log(QStringLiteral("--- Валідація файлу: %1 ---").arg(name));
    output.record("MainWindow::ValidateConfig", true, "Starting validation for " + nameUtf8);

    try {
        // The path travels as UTF-8, because on Windows a path built directly from a std::string
        // is read in the system's code page and would garble Cyrillic names.
        const ValidationResult result =
            FileValidator().validateFile(utf8ToPath(chosen.toStdString()));
        showValidationReport(result, name);
        // Success here means well-formed XML only: a file with structure or value warnings is
        // still recorded as true, with the warnings told in the summary.
        output.record("FileValidator::validateFile", result.xmlValid,
                      nameUtf8 + " - " + validationSummary(result).toStdString());
    } catch (const std::exception& error) {
        const std::string message = error.what();
        // Both filled in one pass: a '%2' in the file name stays part of the name.
        output.report(QStringLiteral("Помилка валідації"),
                      QStringLiteral("Помилка під час валідації файлу '%1': %2")
                          .arg(name, QString::fromStdString(message)),
                      false, "FileValidator::validateFile", message);
    }
}
