#pragma once

#include "editor/settingrules.h"

#include <QString>
#include <optional>
#include <string>

// How the settings editor takes a typed value: the one check that decides whether a value may be
// saved, shared by everything that proposes values for a preferences file.

// The text as the value cell keeps it: numbers and switches without surrounding white space, free
// text exactly as typed.
QString settingValueAsEntered(const QString& text, const SettingRule& rule);

// A decimal as the editor reads one: white space around it ignored, a comma taken for the point.
std::optional<double> settingDecimal(const QString& text);

// True when the value fits the rule: a whole number within the range, a decimal (point or comma)
// within the range, exactly "true"/"false" or "1"/"0" for the switches. Free text and read-only
// settings take anything here; the editor never lets the latter be changed at all.
bool isValidSettingValue(const QString& text, const SettingRule& rule);

// The bytes a checked value is saved with: a valid decimal written with a comma gets the point,
// which is all the game and the file validator read. Anything else stays as it is.
std::string settingValueToSave(std::string value, const SettingRule& rule);

// What a setting may hold, in the words the player and the assistant are told: "ціле число від 0
// до 4", "дробове число від 0 до 1", "true або false", "1 або 0", "лише для читання, не змінювати"
// or "текст".
QString allowedSettingValues(const SettingRule& rule);
