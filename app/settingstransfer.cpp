/*
 * Moves values the player chose in a comparison into the game's file, provided the file still
 * matches what was compared. transferSettings fills a GameFileChange with texts, the list of
 * settings and a makeBytes callback, and changeGameFile carries it out. The callback gets the
 * file's bytes, checks them with changedSinceComparison and returns either new bytes or a reason
 * to refuse. Settings are addressed by category, key and occurrence throughout, because a key may
 * repeat within a category.
 */
#include "app/settingstransfer.h"

#include "editor/settingrules.h"
#include "editor/settingvaluecheck.h"
#include "gamefile/commandoutput.h"
#include "gamefile/gamefiledoor.h"
#include "storage/configeditor.h"
#include "storage/settingsdiff.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace {

const char* const operation = "MainWindow::TransferSettings";

// The index of the occurrence-th pair named key, if the category has that many.
std::optional<std::size_t> occurrenceIndex(const FilteredSettings::mapped_type& pairs,
                                           const std::string& key, std::size_t occurrence)
{
    // Counts only pairs with this key, since the key test comes first. For keys A, B, A and
    // occurrence 1: index 0 matches and raises seen to 1, index 1 is skipped, index 2 matches with
    // seen at 1 and is returned.
    std::size_t seen = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i].first == key && seen++ == occurrence)
            return i;
    return std::nullopt;
}

// Why the game's file no longer matches what the comparison showed, in English for the operation
// log; empty when every chosen setting still has the value shown and can still be written. A
// number the game wrote back in its own form meanwhile is still the value shown.
std::string changedSinceComparison(const ConfigEditor::ReadSettings& game,
                                   const std::vector<ChosenSetting>& chosen)
{
    // The first setting that fails decides the reason, and one failure refuses the whole transfer.
    // An empty list passes.
    for (const ChosenSetting& setting : chosen) {
        // A missing category is treated like a missing setting, so category is dereferenced
        // further down only when it was found.
        const auto category = game.settings.find(setting.category);
        const std::optional<std::size_t> index =
            category == game.settings.end()
                ? std::nullopt
                : occurrenceIndex(category->second, setting.key, setting.occurrence);
        if (!index)
            return "Setting " + setting.key + " is no longer in the game settings file";
        if (!sameSettingValue(category->second[*index].second, setting.gameValue))
            return "Setting " + setting.key + " changed in the game settings file since comparison";
        // writable runs parallel to settings: the same category and the same position describe the
        // same pair.
        if (!game.writable.at(setting.category)[*index])
            return "Setting " + setting.key + " can no longer be written in the game settings file";
    }
    return std::string();
}

// What gets written is the result of settingValueToSave under the key's rule, not chosenValue as
// it stands. The rules are fetched once for the whole list.
std::vector<ConfigEditor::SettingChange> changesOf(const std::vector<ChosenSetting>& chosen)
{
    const SettingRules rules = settingRulesCatalogue();
    std::vector<ConfigEditor::SettingChange> changes;
    changes.reserve(chosen.size());
    for (const ChosenSetting& setting : chosen)
        changes.push_back({setting.category, setting.key, setting.occurrence,
                           settingValueToSave(setting.chosenValue, ruleFor(rules, setting.key))});
    return changes;
}

QString changedText()
{
    return QStringLiteral(
        "Файл налаштувань гри змінився після порівняння. Відкрийте порівняння ще раз.");
}

// failureText keeps its %1 open for the cause, while successText has the count filled in here. For
// friend.xml and 3 settings the details read "friend.xml, 3 settings".
ReplacementTexts transferTexts(const QString& recordName, int count)
{
    ReplacementTexts texts;
    texts.operation = operation;
    texts.failureTitle = QStringLiteral("Помилка перенесення налаштувань");
    texts.failureText = QStringLiteral("Не вдалося перенести налаштування: %1");
    texts.successText =
        QStringLiteral("Вибрані налаштування перенесено у файл гри: %1.").arg(count);
    texts.successTitle = QStringLiteral("Налаштування перенесено");
    texts.successDetails = recordName.toStdString() + ", " + std::to_string(count) + " settings";
    texts.changedText = changedText();
    texts.changedDetails = "Game settings file changed before it was replaced";
    return texts;
}

} // namespace

TransferResult transferSettings(const CommandOutput& output, const ConfigEditor& editor,
                                const fs::path& gameFile, const TransferSource& source,
                                const std::vector<ChosenSetting>& chosen, const QString& reason)
{
    TransferResult result;
    result.count = static_cast<int>(chosen.size());
    // The count is filled in first, so a percent sign and digit inside the source's name cannot be
    // taken for a placeholder.
    output.log(QStringLiteral("Перенесення вибраних налаштувань (%1) з %2 у файл гри...")
                   .arg(result.count)
                   .arg(source.logName));

    GameFileChange change;
    change.texts = transferTexts(source.recordName, result.count);
    change.reason = reason;
    change.fileSystemPrefix = "Помилка файлової системи при перенесенні налаштувань: ";
    change.unknownFailure = "Невідома помилка під час перенесення налаштувань.";
    // The optional list needs a value before the loop pushes into it through the arrow.
    change.changedSettings.emplace();
    for (const ChosenSetting& setting : chosen)
        change.changedSettings->push_back({setting.category, setting.key, setting.occurrence});
    // The bytes as the door read them are checked against the comparison; only the chosen
    // elements' text changes.
    change.makeBytes = [&](const std::optional<std::string>& bytes) {
        // No bytes means there is no file to change; empty new bytes with a reason stand for a
        // refusal.
        if (!bytes)
            return NewGameFileBytes{{}, "Game settings file is gone"};
        ConfigEditor::ReadSettings game;
        // A read failure becomes a refusal with its cause. Exceptions from withChangedSettings
        // below are not caught here and pass on to the caller of makeBytes.
        try {
            game = editor.readSettings(gameFile, *bytes);
        } catch (const std::exception& error) {
            return NewGameFileBytes{
                {}, std::string("Game settings file cannot be read: ") + error.what()};
        }
        if (std::string reason = changedSinceComparison(game, chosen); !reason.empty())
            return NewGameFileBytes{{}, std::move(reason)};
        // Built from the very bytes that were just checked, not from a second read, so nothing can
        // slip in between check and edit.
        return NewGameFileBytes{editor.withChangedSettings(gameFile, *bytes, changesOf(chosen)),
                                {}};
    };
    result.replacement = changeGameFile(output, change);
    result.transferred = result.replacement.replaced;
    return result;
}
