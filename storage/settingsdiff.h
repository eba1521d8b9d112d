#pragma once

#include "storage/filteredsettings.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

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

    bool differs() const { return !gameValue || !chosenValue || *gameValue != *chosenValue; }
};

// The rows of one category: the n-th occurrence of a key on one side meets the n-th on the other.
// The game's settings come in their order, then those only the chosen config has, in its order.
// Either side may be null; writable, when given, has one flag per game setting.
std::vector<ComparedRow> pairByOccurrence(const FilteredSettings::mapped_type* game,
                                          const std::vector<bool>* writable,
                                          const FilteredSettings::mapped_type* chosen);

// How many rows of the comparison of two sets of known settings differ: a changed value and a
// setting present on one side only count once each.
int countSettingDifferences(const FilteredSettings& game, const FilteredSettings& other);
