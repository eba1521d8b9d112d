#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>

// How a setting's value may be edited. Any value outside 1..5 is handled like STRING.
enum class SettingType : std::int32_t
{
    STRING = 0,
    INTEGER = 1,
    DOUBLE = 2,
    BOOL_TRUE_FALSE = 3,
    BOOL_ONE_ZERO = 4,
    READ_ONLY = 5,
};

// The editing rule of one setting key. A default-constructed rule is the rule of a key that the
// catalogue does not know: free text without bounds.
struct SettingRule
{
    SettingType type = SettingType::STRING;
    double minValue = std::numeric_limits<double>::lowest();
    double maxValue = std::numeric_limits<double>::max();
    std::int32_t decimals = 6;
    std::string displayName; // UTF-8; empty: the tree shows the key itself
};

// Setting key (UTF-8, compared byte by byte) -> rule.
using SettingRules = std::map<std::string, SettingRule>;

// The rules of every setting the editor knows: the sound, graphics and device keys plus five
// camera settings for each of the five known control modes.
SettingRules settingRulesCatalogue();

// The rule of a key, or the default rule when the key has none.
const SettingRule& ruleFor(const SettingRules& rules, const std::string& key);

// The whole-number range of an INTEGER rule: each bound truncated, unless it lies beyond the
// range of a 32-bit integer, in which case that range's own limit is used.
struct IntegerBounds
{
    int low;
    int high;
};
IntegerBounds integerBounds(const SettingRule& rule);
