#pragma once

// Whole-text number parsing with the classic locale's rules: surrounding whitespace and a sign
// are accepted, the decimal point is always '.', anything else left over makes the text invalid.
// A null text, an empty text and an out-of-range integer give false.
bool tryParseInt(const char* text, int& value);
bool tryParseFloat(const char* text, float& value);
