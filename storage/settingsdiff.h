#pragma once

#include "storage/filteredsettings.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Whether two values of a setting are the same to the game: the same text, or the same number
// written two ways ("0.3" and the game's own "0.300000", which it writes back for every number
// it read). Whatever decides whether a setting changed asks this, so that the note of the game's
// changes, the comparison and the transfer agree.
bool sameSettingValue(const std::string& a, const std::string& b);

// One setting of a category on both sides of a comparison; a null side lacks it. occurrence counts
// the game's earlier settings of the same key; writable says whether the game's file can take a
// value there.
struct ComparedRow
{
    const std::string* key = nullptr;
    const std::string* gameValue = nullptr;
    const std::string* chosenValue = nullptr;
    std::size_t occurrence = 0;
    bool writable = false;

    // Whether the setting differs for the game: one side lacks it, or the game reads the two
    // values as different ones.
    bool differs() const
    {
        return !gameValue || !chosenValue || !sameSettingValue(*gameValue, *chosenValue);
    }
};

// The rows of one category: the n-th occurrence of a key on one side meets the n-th on the other.
// The game's settings come in their order, then those only the chosen config has, in its order.
// Either side may be null; writable, when given, has one flag per game setting.
std::vector<ComparedRow> pairByOccurrence(const FilteredSettings::mapped_type* game,
                                          const std::vector<bool>* writable,
                                          const FilteredSettings::mapped_type* chosen);

// How many settings of two sets of known settings differ for the game: a changed value and a
// setting present on one side only count once each; a number written another way is no change.
int countSettingDifferences(const FilteredSettings& game, const FilteredSettings& other);
