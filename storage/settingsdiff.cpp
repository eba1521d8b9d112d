/*
 * Two sets of settings are compared category by category: the settings of each are paired into
 * rows, and a row counts as a difference when one side is missing or the values don't match.
 * Values match as text first and as numbers second, so "0.3" equals "0.300000". The rows hold
 * pointers into the sets passed in, which must outlive them unchanged.
 */
#include "storage/settingsdiff.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

namespace {

// The whole text as a finite decimal number; none for anything else.
std::optional<double> numberIn(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // Text left over after the number refuses the whole, so "1.5x" is none, and so is "1e5", as
    // the fixed format stops at the e. from_chars accepts "inf" and "nan", hence the finite check.
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

bool sameSettingValue(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    const std::optional<double> first = numberIn(a);
    // Without the test of first, two texts that are no numbers, such as "on" and "off", would both
    // give none and compare equal.
    return first && first == numberIn(b);
}

std::vector<ComparedRow> pairByOccurrence(const FilteredSettings::mapped_type* game,
                                          const std::vector<bool>* writable,
                                          const FilteredSettings::mapped_type* chosen)
{
    std::vector<ComparedRow> rows;
    std::unordered_map<std::string_view, std::vector<std::size_t>> gameRowsOfKey;
    if (game) {
        rows.reserve(game->size());
        for (const auto& [key, value] : *game) {
            std::vector<std::size_t>& rowsOfKey = gameRowsOfKey[key];
            // Only game rows exist so far, so rows.size() is this setting's index; writable needs
            // a flag for each.
            const bool canWrite = !writable || (*writable)[rows.size()];
            rows.push_back({&key, &value, nullptr, rowsOfKey.size(), canWrite});
            rowsOfKey.push_back(rows.size() - 1);
        }
    }
    if (chosen) {
        std::unordered_map<std::string_view, std::size_t> pairedOfKey;
        for (const auto& [key, value] : *chosen) {
            const auto found = gameRowsOfKey.find(key);
            std::size_t& paired = pairedOfKey[key];
            // With a key twice in game and three times in chosen, the first two fill the game's
            // rows and the third becomes a row of its own, not writable.
            if (found != gameRowsOfKey.end() && paired < found->second.size())
                rows[found->second[paired++]].chosenValue = &value;
            else
                rows.push_back({&key, nullptr, &value});
        }
    }
    return rows;
}

int countSettingDifferences(const FilteredSettings& game, const FilteredSettings& other)
{
    std::set<std::string> categories;
    for (const auto& entry : game)
        categories.insert(entry.first);
    for (const auto& entry : other)
        categories.insert(entry.first);
    const auto categoryOf = [](const FilteredSettings& settings, const std::string& category) {
        const auto found = settings.find(category);
        // A missing category gives null, so each setting the other side has there counts.
        return found == settings.end() ? nullptr : &found->second;
    };
    int differences = 0;
    for (const std::string& category : categories)
        for (const ComparedRow& row :
             pairByOccurrence(categoryOf(game, category), nullptr, categoryOf(other, category)))
            differences += row.differs() ? 1 : 0;
    return differences;
}
