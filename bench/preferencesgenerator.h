#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// Large preferences files for the benchmarks. The text is the realistic fixture
// (tests/data/preferences_realistic.xml) with its last account record repeated, each copy
// under its own login, until the text is at least targetBytes long: real files grow the same
// way, one account per player who logged in on that machine. The known settings appear once,
// exactly as in the fixture.
std::string scaledPreferencesText(std::size_t targetBytes);
void writeScaledPreferences(const std::filesystem::path& target, std::size_t targetBytes);
