/*
 * Copies the settings that the editor recognises out of the game's file into an XML file the
 * player names. exportGameSettings finds the game's file and passes it to exportSettings, which
 * reads the settings into memory, asks for a target, refuses the game's own file and only then
 * writes. Exceptions from finding, reading, choosing and writing are caught where they arise and
 * turned into a report, and the command ends there.
 */
#include "app/settingsexport.h"

#include "app/filechooser.h"
#include "gamefile/commandoutput.h"
#include "storage/appinitializer.h"
#include "storage/configeditor.h"
#include "storage/configmanager.h"
#include "storage/gamepaths.h"
#include "storage/pathtext.h"
#include "storage/safewrite.h"

#include <QDateTime>
#include <QFileInfo>
#include <exception>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char* const operation = "MainWindow::ExportSettings";

void reportFailure(const CommandOutput& output, const QString& text, const std::string& details)
{
    output.report(QStringLiteral("Експорт налаштувань"), text, false, operation, details);
}

// For failures in choosing or writing the target: the text gets a lead-in before the exception's
// words, the details get those words alone.
void reportExportFailure(const CommandOutput& output, const std::exception& error)
{
    reportFailure(output,
                  QStringLiteral("Не вдалося експортувати налаштування: %1")
                      .arg(QString::fromUtf8(error.what())),
                  error.what());
}

// The player's pick, empty when cancelled. Throws std::filesystem::filesystem_error when the
// folder cannot be made.
QString chooseTarget(const CommandOutput& output)
{
    // The quoted parts are literal; unquoted, the s and m in them would be read as seconds and
    // minutes. At 14:07:09 the name ends in _140709.xml.
    const QString name =
        QDateTime::currentDateTime().toString(QStringLiteral("'settings_'yyyy_MM_dd_HHmmss'.xml'"));
    return chooseNewXmlFileIn(output.boxParent(), userConfigsFolder(), name,
                              QStringLiteral("Експорт налаштувань"));
}

} // namespace

fs::path exportSettings(const CommandOutput& output, const ConfigEditor& editor,
                        const fs::path& gameFile)
{
    // With an error code exists() returns false instead of throwing, so a path that cannot be
    // checked is reported as not found too.
    std::error_code ignored;
    if (!fs::exists(gameFile, ignored)) {
        reportFailure(output, QStringLiteral("Файл налаштувань гри не знайдено."),
                      "Game settings file not found");
        return {};
    }
    std::string bytes;
    try {
        // Read before the dialog opens: a file that cannot be read is reported before the player
        // picks a name, and changes made while the dialog is open are not exported.
        bytes = editor.exportKnownSettings(gameFile);
    } catch (const std::exception& error) {
        reportFailure(output, QString::fromUtf8(error.what()), error.what());
        return {};
    }

    QString chosen;
    try {
        chosen = chooseTarget(output);
    } catch (const std::exception& error) {
        reportExportFailure(output, error);
        return {};
    }
    // Cancelling is logged but not reported as a failure.
    if (chosen.isEmpty()) {
        output.log(QStringLiteral("Експорт скасовано."));
        return {};
    }

    const fs::path target = utf8ToPath(chosen.toStdString());
    const QString name = QFileInfo(chosen).fileName();
    // The save dialog may point anywhere, also at the very file the settings come from.
    std::error_code notTheSame;
    // equivalent() returns false when the target does not exist yet, so a new name passes this
    // half of the check.
    if (fs::equivalent(target, gameFile, notTheSame) || isGamePreferencesFile(target)) {
        reportFailure(output, QStringLiteral("Експорт не може перезаписати файл налаштувань гри."),
                      "Target is the game settings file");
        return {};
    }
    try {
        writeFileReplacing(target, bytes);
    } catch (const std::exception& error) {
        reportExportFailure(output, error);
        return {};
    }
    output.report(QStringLiteral("Експорт налаштувань"),
                  QStringLiteral("Налаштування експортовано без особистих даних: %1").arg(name),
                  true, operation, name.toStdString());
    return target;
}

void exportGameSettings(const CommandOutput& output)
{
    fs::path gameFile;
    try {
        gameFile = ConfigManager().getCurrentGameConfigPath();
    } catch (const std::exception& error) {
        reportFailure(output, QString::fromUtf8(error.what()), error.what());
        return;
    }
    exportSettings(output, ConfigEditor(), gameFile);
}
