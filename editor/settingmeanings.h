#pragma once

#include <QString>
#include <string>

// Which way a setting's numbers go, in the words the player and the assistant are told. The game
// stores a graphics quality as the position in that setting's list of options, best first, so 0
// is the highest quality; its switches store 1 for on.

// The meaning of a setting's value: "0 — найвища якість, більше число — нижча якість" for a
// quality setting, "1 — увімкнено, 0 — вимкнено" for a switch (a label ending in _ENABLED), or the
// whole list of options for the few settings whose options have names. The camera inversions the
// game takes from the player's account after login add that they do. Empty for any other setting.
QString settingMeaning(const std::string& category, const std::string& key);

// The one line that sums the meanings up, shown under each settings tree and told to the
// assistant.
QString settingMeaningsSummary();
