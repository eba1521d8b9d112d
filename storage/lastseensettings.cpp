/*
 * Keeps a record for each client of the settings last seen, and renews it either whole or only at
 * the settings that were changed. A whole renewal exports a game file's known settings straight
 * into the record. A partial one reads the record back, merges the changed settings into it
 * category by category and exports the result; with no record to merge into, it falls back to the
 * whole one. A key may repeat within a category, so settings are matched by key and occurrence
 * together.
 */
#include "storage/lastseensettings.h"

#include "storage/configeditor.h"
#include "storage/safewrite.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

fs::path lastSeenSettingsPath(GameClient client)
{
    return fs::current_path() / "User Data" / gameClientInfo(client).lastSeenFileName;
}

namespace {

void writeRecord(const std::string& bytes, GameClient client)
{
    const fs::path record = lastSeenSettingsPath(client);
    fs::create_directories(record.parent_path());
    writeFileReplacing(record, bytes);
}

} // namespace

void writeLastSeenSettings(const fs::path& gameFile, GameClient client)
{
    writeRecord(ConfigEditor().exportKnownSettings(gameFile), client);
}

void writeLastSeenSettings(const fs::path& gameFile, const std::string& bytes, GameClient client)
{
    writeRecord(ConfigEditor().exportKnownSettings(gameFile, bytes), client);
}

namespace {

using Pairs = FilteredSettings::mapped_type;
// A setting's key and its occurrence among the settings of that key.
using Place = std::pair<std::string, std::size_t>;

// Each pair's place, and the index of each place.
struct Places
{
    // Numbers the repeats of a key from 0 in the order they stand: keys a, b, a get the places (a,
    // 0), (b, 0), (a, 1), and counts ends as 2 for a and 1 for b.
    explicit Places(const Pairs& pairs)
    {
        std::map<std::string, std::size_t> seen;
        of.reserve(pairs.size());
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            of.emplace_back(pairs[i].first, seen[pairs[i].first]++);
            index.emplace(of.back(), i);
        }
        counts = std::move(seen);
    }

    std::optional<std::size_t> find(const Place& place) const
    {
        const auto found = index.find(place);
        return found == index.end() ? std::nullopt : std::optional<std::size_t>(found->second);
    }

    std::size_t count(const std::string& key) const
    {
        const auto found = counts.find(key);
        return found == counts.end() ? 0 : found->second;
    }

    std::vector<Place> of;
    std::map<Place, std::size_t> index;
    std::map<std::string, std::size_t> counts;
};

// record's pairs of one category with the changed places taken from written.
Pairs categoryWithChanges(const Pairs& record, const Pairs& written, const std::set<Place>& changed)
{
    const Places inRecord(record);
    const Places inWritten(written);
    // Removals are only marked and additions set aside until the final merge, since erasing or
    // inserting here would shift the indices inRecord gives.
    Pairs result = record;
    std::vector<bool> removed(record.size(), false);
    // Settings to add, by the record's index they follow (-1: the start) and in written's order.
    std::multimap<std::ptrdiff_t, std::size_t> added;
    std::map<std::string, std::size_t> addedOfKey;
    std::map<std::string, std::size_t> removedOfKey;

    // Last occurrences first, so that a key's last ones can go in turn.
    std::vector<std::pair<std::size_t, Place>> present;
    for (auto it = changed.rbegin(); it != changed.rend(); ++it) {
        const Place& place = *it;
        const std::optional<std::size_t> at = inWritten.find(place);
        const std::optional<std::size_t> was = inRecord.find(place);
        if (at && was) {
            result[*was].second = written[*at].second;
        } else if (at) {
            present.emplace_back(*at, place);
        } else if (was) {
            std::size_t& gone = removedOfKey[place.first];
            // Only the tail of a key's settings may go, or later ones would slip to lower
            // occurrences. With three in the record and 1 and 2 to go, 2 goes first (2 + 1 + 0 ==
            // 3), then 1 (1 + 1 + 1 == 3); 1 alone gives 2, not 3, and stays.
            if (place.second + 1 + gone == inRecord.count(place.first)) {
                removed[*was] = true;
                ++gone;
            }
        }
    }
    // Written's order, so that a key's occurrences are added in turn.
    std::sort(present.begin(), present.end());
    for (const auto& [at, place] : present) {
        std::size_t& joined = addedOfKey[place.first];
        // An addition must be the next occurrence of its key: with one in the record, 1 joins (1
        // == 1 + 0), then 2 (2 == 1 + 1), but 2 without 1 is skipped.
        if (place.second != inRecord.count(place.first) + joined)
            continue;
        ++joined;
        // The anchor is the nearest earlier setting in written that the record also has.
        // Neighbours added together share an anchor, and the multimap keeps equal keys in
        // insertion order, so they stay in written's order.
        std::ptrdiff_t after = -1;
        for (std::size_t i = at; i-- > 0;)
            if (const std::optional<std::size_t> anchor = inRecord.find(inWritten.of[i])) {
                after = static_cast<std::ptrdiff_t>(*anchor);
                break;
            }
        added.emplace(after, at);
    }

    Pairs merged;
    merged.reserve(result.size() + added.size());
    const auto addAfter = [&](std::ptrdiff_t index) {
        const auto [first, last] = added.equal_range(index);
        for (auto it = first; it != last; ++it)
            merged.push_back(written[it->second]);
    };
    addAfter(-1);
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (!removed[i])
            merged.push_back(std::move(result[i]));
        addAfter(static_cast<std::ptrdiff_t>(i));
    }
    return merged;
}

} // namespace

FilteredSettings recordWithChanges(FilteredSettings record, const FilteredSettings& written,
                                   const std::vector<ChangedSetting>& changed)
{
    // The set drops a change listed twice and sorts by key, then occurrence, which the backward
    // walk in categoryWithChanges relies on.
    std::map<std::string, std::set<Place>> byCategory;
    for (const ChangedSetting& setting : changed)
        byCategory[setting.category].emplace(setting.key, setting.occurrence);
    static const Pairs none;
    for (const auto& [category, places] : byCategory) {
        const auto inWritten = written.find(category);
        const auto inRecord = record.find(category);
        Pairs pairs =
            categoryWithChanges(inRecord == record.end() ? none : inRecord->second,
                                inWritten == written.end() ? none : inWritten->second, places);
        // The reader leaves out a category without settings.
        if (pairs.empty())
            record.erase(category);
        else
            record[category] = std::move(pairs);
    }
    return record;
}

void writeLastSeenChanges(const fs::path& gameFile, const std::string& bytes,
                          const std::vector<ChangedSetting>& changed, GameClient client)
{
    // An exception from this read leaves before anything is written, so the old record stays in
    // place.
    const std::optional<FilteredSettings> record = readLastSeenSettings(client);
    if (!record) {
        writeLastSeenSettings(gameFile, bytes, client);
        return;
    }
    const ConfigEditor editor;
    const FilteredSettings written = editor.readSettings(gameFile, bytes).settings;
    writeRecord(editor.exportSettings(recordWithChanges(*record, written, changed)), client);
}

std::optional<FilteredSettings> readLastSeenSettings(GameClient client)
{
    const fs::path record = lastSeenSettingsPath(client);
    std::error_code error;
    // The link itself is looked at, not its target, so a dangling link goes on to the reader
    // instead of passing for no record.
    if (!fs::exists(fs::symlink_status(record, error)))
        return std::nullopt;
    return ConfigEditor().getFilteredSettings(record);
}

fs::path putLastSeenSettingsAside(GameClient client)
{
    return putFileAside(lastSeenSettingsPath(client));
}
