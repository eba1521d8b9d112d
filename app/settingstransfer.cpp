#include "app/settingstransfer.h"

#include "app/commandoutput.h"
#include "app/gamefilereplacement.h"
#include "editor/settingrules.h"
#include "editor/settingvaluecheck.h"
#include "storage/configeditor.h"
#include "storage/restorepoint.h"
#include "storage/safewrite.h"

#include <exception>
#include <optional>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char* const operation = "MainWindow::TransferSettings";

// The index of the occurrence-th pair named key, if the category has that many.
std::optional<std::size_t> occurrenceIndex(const FilteredSettings::mapped_type& pairs,
                                           const std::string& key, std::size_t occurrence)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i].first == key && seen++ == occurrence)
            return i;
    return std::nullopt;
}

// Why the game's file no longer matches what the comparison showed, in English for the operation
// log; empty when every chosen setting still has the value shown and can still be written.
std::string changedSinceComparison(const ConfigEditor::ReadSettings& game,
                                   const std::vector<ChosenSetting>& chosen)
{
    for (const ChosenSetting& setting : chosen) {
        const auto category = game.settings.find(setting.category);
        const std::optional<std::size_t> index =
            category == game.settings.end()
                ? std::nullopt
                : occurrenceIndex(category->second, setting.key, setting.occurrence);
        if (!index)
            return "Setting " + setting.key + " is no longer in the game settings file";
        if (category->second[*index].second != setting.gameValue)
            return "Setting " + setting.key + " changed in the game settings file since comparison";
        if (!game.writable.at(setting.category)[*index])
            return "Setting " + setting.key + " can no longer be written in the game settings file";
    }
    return std::string();
}

FilteredSettings withChosenValues(FilteredSettings settings,
                                  const std::vector<ChosenSetting>& chosen)
{
    const SettingRules rules = settingRulesCatalogue();
    for (const ChosenSetting& setting : chosen) {
        auto& pairs = settings.at(setting.category);
        pairs[*occurrenceIndex(pairs, setting.key, setting.occurrence)].second =
            settingValueToSave(setting.chosenValue, ruleFor(rules, setting.key));
    }
    return settings;
}

QString changedText()
{
    return QStringLiteral(
        "Файл налаштувань гри змінився після порівняння. Відкрийте порівняння ще раз.");
}

void reportChanged(const CommandOutput& output, const std::string& reason)
{
    output.report(gameFileChangedTitle(), changedText(), false, operation, reason);
}

ReplacementTexts transferTexts(const QString& chosenFileName, int count)
{
    ReplacementTexts texts;
    texts.operation = operation;
    texts.failureTitle = QStringLiteral("Помилка перенесення налаштувань");
    texts.failureText = QStringLiteral("Не вдалося перенести налаштування: %1");
    texts.successText =
        QStringLiteral("Вибрані налаштування перенесено у файл гри: %1.").arg(count);
    texts.successTitle = QStringLiteral("Налаштування перенесено");
    texts.successDetails =
        chosenFileName.toStdString() + ", " + std::to_string(count) + " settings";
    texts.changedText = changedText();
    texts.changedDetails = "Game settings file changed before it was replaced";
    return texts;
}

} // namespace

TransferResult transferSettings(const CommandOutput& output, const ConfigEditor& editor,
                                const fs::path& gameFile, const QString& chosenFileName,
                                const std::vector<ChosenSetting>& chosen)
{
    TransferResult result;
    result.count = static_cast<int>(chosen.size());
    output.log(QStringLiteral("Перенесення вибраних налаштувань (%1) з %2 у файл гри...")
                   .arg(result.count)
                   .arg(chosenFileName));

    const ReplacementTexts texts = transferTexts(chosenFileName, result.count);
    std::error_code ignored;
    if (!fs::is_regular_file(gameFile, ignored)) {
        reportChanged(output, "Game settings file is gone");
        return result;
    }
    // Read once: these bytes are checked against the comparison, kept as the restore point and
    // what the write expects to replace.
    std::string bytes;
    ConfigEditor::ReadSettings game;
    try {
        bytes = readFileBytes(gameFile);
        game = editor.readSettings(gameFile, bytes);
    } catch (const std::exception& error) {
        // A running game holding the file is no change to compare again for: the player has to
        // close it, as when the write itself is refused.
        if (isHeldOpenByAnotherProgram(gameFile)) {
            output.report(texts.failureTitle,
                          texts.failureText.arg(QString::fromUtf8(kHeldOpenReason)), false,
                          operation, kHeldOpenReason);
            return result;
        }
        reportChanged(output, std::string("Game settings file cannot be read: ") + error.what());
        return result;
    }
    if (const std::string reason = changedSinceComparison(game, chosen); !reason.empty()) {
        reportChanged(output, reason);
        return result;
    }

    const FilteredSettings settings = withChosenValues(std::move(game.settings), chosen);
    result.replacement = replaceGameFileAndReport(
        output,
        [&] {
            ReplaceOutcome outcome;
            outcome.gameFile = gameFile;
            try {
                outcome.restorePoint = keepRestorePoint(bytes);
                outcome.replaced =
                    editor.saveFilteredSettingsIfUnchanged(gameFile, bytes, settings);
                if (!outcome.replaced) {
                    outcome.changedMeanwhile = true;
                    outcome.error = kGameFileChangedMeanwhile;
                }
            } catch (const std::exception& error) {
                outcome.error = error.what();
            }
            return outcome;
        },
        texts);
    result.transferred = result.replacement.replaced;
    return result;
}
