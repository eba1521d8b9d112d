/*
 * Carries settings to the assistant and its proposals back into a file. playerSettingsText lists
 * the current settings, parseAdvisorAnswer splits the JSON reply into an answer and proposed
 * changes, checkProposedChanges keeps those that exist, may be written and differ, and
 * saveProposalFile puts the kept ones into a copy of the game's file. Category and key tie the
 * steps together, so they must come back from the model as listed. Nothing is kept between calls,
 * so the check needs the same settings the list was made from.
 */
#include "assistant/settingsadvice.h"

#include "editor/settingmeanings.h"
#include "editor/settingvaluecheck.h"
#include "storage/configeditor.h"
#include "storage/localtime.h"
#include "storage/safewrite.h"
#include "storage/settingsdiff.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <set>
#include <stdexcept>
#include <system_error>

namespace {

// A value on one line of the list, whatever the file holds.
QString oneLine(QString text)
{
    // The pair goes first; otherwise a CRLF would turn into two spaces instead of one.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

QString changeText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    // Numbers and switches despite the schema are taken as their text.
    if (value.isDouble() || value.isBool())
        return value.toVariant().toString();
    // Null, objects, arrays and a missing value become empty text, which is then left to the rule
    // check.
    return QString();
}

// The first setting of that key in the category as read, and whether saving can write it.
struct CurrentSetting
{
    // Points into the settings map passed to currentSetting, so it is valid only while that map
    // lives and stays unchanged.
    const std::string* value = nullptr;
    bool placeable = false;
};

CurrentSetting currentSetting(const FilteredSettings& current, const SettingPlaces& places,
                              const std::string& category, const std::string& key)
{
    const auto found = current.find(category);
    if (found == current.end())
        return {};
    const auto& pairs = found->second;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].first != key)
            continue;
        const auto placesOfCategory = places.find(category);
        // Flags run parallel to the pairs by index. Only a false flag blocks a setting: with three
        // pairs and two flags, index 2 has none and counts as placeable, as does a whole category
        // absent from places.
        const bool placeable = placesOfCategory == places.end() ||
                               i >= placesOfCategory->second.size() || placesOfCategory->second[i];
        return {&pairs[i].second, placeable};
    }
    return {};
}

// Whether the proposal keeps the setting as it is: the value as the reader will read it back,
// compared as everything else compares settings ("0.50" is the "0.5" the file holds).
bool sameValue(const std::string& proposed, const std::string& current)
{
    return sameSettingValue(trimmedSettingValue(proposed), current);
}

} // namespace

QString playerSettingsText(const FilteredSettings& settings, const SettingRules& rules,
                           const QHash<QString, QString>& displayNames)
{
    QStringList lines{QStringLiteral("Поточні налаштування гравця:")};
    for (const auto& [category, pairs] : settings) {
        for (const auto& [key, value] : pairs) {
            const QString keyText = QString::fromStdString(key);
            // Category and key come first and unaltered because currentSetting later compares them
            // exactly. The display name falls back to the key when none is known.
            QStringList fields{
                QString::fromStdString(category), keyText, displayNames.value(keyText, keyText),
                oneLine(QString::fromStdString(value)), allowedSettingValues(ruleFor(rules, key))};
            const QString meaning = settingMeaning(category, key);
            if (!meaning.isEmpty())
                fields << meaning;
            lines << fields.join(QStringLiteral(" | "));
        }
    }
    // Said once more at the end, so that a proposal to raise or lower quality goes the right way.
    lines << settingMeaningsSummary();
    return lines.join(QLatin1Char('\n'));
}

std::optional<AdvisorAnswer> parseAdvisorAnswer(const QString& replyText)
{
    const QJsonDocument document = QJsonDocument::fromJson(replyText.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const QJsonValue answer = root.value(QStringLiteral("answer"));
    const QJsonValue changes = root.value(QStringLiteral("changes"));
    // Changes may be absent, which reads as an empty list below, but null or another type rejects
    // the whole reply.
    if (!answer.isString() || !(changes.isArray() || changes.isUndefined()))
        return std::nullopt;

    AdvisorAnswer result;
    result.answer = answer.toString().trimmed();
    for (const QJsonValue& item : changes.toArray()) {
        if (!item.isObject())
            continue;
        const QJsonObject change = item.toObject();
        // A category or key that is missing or no string becomes empty and stays in the list, to
        // be judged in checkProposedChanges.
        result.changes.append({change.value(QStringLiteral("category")).toString().trimmed(),
                               change.value(QStringLiteral("key")).toString().trimmed(),
                               changeText(change.value(QStringLiteral("value"))),
                               change.value(QStringLiteral("reason")).toString().trimmed()});
    }
    return result;
}

CheckedProposal checkProposedChanges(const QList<ProposedChange>& proposed,
                                     const FilteredSettings& current, const SettingPlaces& places,
                                     const SettingRules& rules,
                                     const QHash<QString, QString>& displayNames)
{
    CheckedProposal result;
    std::set<QString> seenKeys;
    for (const ProposedChange& change : proposed) {
        // Only the first proposal for a key counts, whatever its category and even if it is then
        // refused; later ones are dropped without a notice.
        if (!seenKeys.insert(change.key).second)
            continue;
        const auto skip = [&](const QString& reason) {
            result.skipped << QStringLiteral("[Пропущено: %1 = %2 — %3]")
                                  .arg(displayNames.value(change.key, change.key), change.value,
                                       reason);
        };

        const std::string category = change.category.toStdString();
        const std::string key = change.key.toStdString();
        const CurrentSetting now = currentSetting(current, places, category, key);
        // A setting saving cannot write is, for the proposal, not in the file.
        if (now.value == nullptr || !now.placeable) {
            skip(QStringLiteral("немає такого налаштування у файлі гри"));
            continue;
        }
        const SettingRule& rule = ruleFor(rules, key);
        if (rule.type == SettingType::READ_ONLY) {
            skip(QStringLiteral("налаштування лише для читання"));
            continue;
        }
        // The rule check runs on the entered form, while the comparison with the current value and
        // the stored result use the saved form.
        const QString entered = settingValueAsEntered(change.value, rule);
        if (!isValidSettingValue(entered, rule)) {
            skip(QStringLiteral("неприпустиме значення (дозволено: %1)")
                     .arg(allowedSettingValues(rule)));
            continue;
        }
        std::string saved = settingValueToSave(entered.toStdString(), rule);
        // An unchanged value gets no notice and no count. As the category entry is made only
        // below, changes stays empty when nothing is accepted, which AIChatSession treats as no
        // proposal.
        if (sameValue(saved, *now.value))
            continue;
        result.changes[category].emplace_back(key, std::move(saved));
        ++result.count;
    }
    return result;
}

std::filesystem::path saveProposalFile(const std::filesystem::path& gameFile,
                                       const FilteredSettings& changes,
                                       const std::filesystem::path& folder)
{
    // Read before anything is created, so an exception here leaves no folder or file behind.
    const std::string bytes = readFileBytes(gameFile);
    std::filesystem::create_directories(folder);
    std::filesystem::path target;
    try {
        // Never over anything already there, also not a file another program makes meanwhile.
        target = writeNewNumberedFile(folder, "ai_proposal_" + formatLocalNow("%Y_%m_%d_%H%M%S"),
                                      ".xml", bytes);
    } catch (const std::filesystem::filesystem_error& error) {
        if (error.code() == std::errc::file_exists)
            throw std::runtime_error(
                "Немає вільного імені для файлу пропозиції у папці User Configs");
        throw;
    }
    try {
        // The copy already holds the bytes of the game's file, so only the accepted settings are
        // passed for writing.
        ConfigEditor().saveFilteredSettings(target, changes);
    } catch (...) {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from replacing the exception that is
        // passed on to the caller.
        std::filesystem::remove(target, ignored);
        throw;
    }
    return target;
}
