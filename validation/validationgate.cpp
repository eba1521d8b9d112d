// The gate's message boxes: the only part of the validation module that needs Qt.
#include "storage/pathtext.h"
#include "validation/filevalidator.h"
#include "validation/plainmessagebox.h"

#include <QMessageBox>
#include <QString>

namespace {

// Without a parent the box is centred on the screen; it still blocks the whole application.
bool showBox(QMessageBox::Icon icon, const QString& title, const QString& text,
             QMessageBox::StandardButtons buttons,
             QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    return showPlainMessage(nullptr, icon, title, text, buttons, defaultButton) == QMessageBox::Yes;
}

QString findingsReport(const ValidationResult& result)
{
    QString report = QStringLiteral("XML: OK.\n");
    report +=
        QStringLiteral("Структура: %1\n").arg(QString::fromStdString(result.structureMessage));
    if (result.valueWarnings.empty())
        return report + QStringLiteral("Значення: OK.");

    const std::size_t shown = 3;
    report += QStringLiteral("Значення: Знайдено %1 потенційних проблем.")
                  .arg(static_cast<qulonglong>(result.valueWarnings.size()));
    report += QStringLiteral("\nПриклади помилок значень:\n");
    for (std::size_t i = 0; i < result.valueWarnings.size() && i < shown; ++i)
        report += QStringLiteral("- %1\n").arg(QString::fromStdString(result.valueWarnings[i]));
    if (result.valueWarnings.size() > shown)
        report += QStringLiteral("- ...\n");
    return report;
}

// The gate for both variants; refuseWithoutRoot makes a file without <root> a refusal.
bool gate(const ValidationResult& result, const std::filesystem::path& filePath,
          const std::string& actionName, bool showSuccess, bool refuseWithoutRoot)
{
    const QString action = QString::fromStdString(actionName);
    const QString fileName = QString::fromStdString(pathToUtf8(filePath.filename()));

    // The arguments are filled in one pass, so a '%2' inside a file name or a value from the
    // file stays as it is instead of being taken for a placeholder.
    const bool noRoot =
        refuseWithoutRoot && result.xmlValid && result.structureMessage == kMissingRootMessage;
    if (!result.xmlValid || noRoot) {
        showBox(
            QMessageBox::Critical, action + QStringLiteral(" - Помилка валідації"),
            QStringLiteral("Не вдалося виконати дію '%1'.\nФайл '%2' не пройшов валідацію:\n%3")
                .arg(action, fileName,
                     QString::fromStdString(noRoot ? result.structureMessage : result.xmlMessage)),
            QMessageBox::Ok);
        return false;
    }

    if (result.structureValid && result.valueWarnings.empty()) {
        if (showSuccess) {
            showBox(QMessageBox::Information, action + QStringLiteral(" - Валідація успішна"),
                    QStringLiteral("Файл '%1' успішно пройшов валідацію.").arg(fileName),
                    QMessageBox::Ok);
        }
        return true;
    }

    return showBox(
        QMessageBox::Warning, action + QStringLiteral(" - Попередження валідації"),
        QStringLiteral("Увага! Файл '%1' містить попередження:\n\n%2\n\nПродовжити дію '%3'?")
            .arg(fileName, findingsReport(result), action),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
}

} // namespace

bool FileValidator::validateBeforeAction(const std::filesystem::path& filePath,
                                         const std::string& actionName, bool showSuccess) const
{
    return gate(validateFile(filePath), filePath, actionName, showSuccess, false);
}

bool FileValidator::validateBeforeReplacingGameFile(const std::filesystem::path& filePath,
                                                    const std::string& actionName,
                                                    bool showSuccess) const
{
    return gate(validateFile(filePath), filePath, actionName, showSuccess, true);
}
