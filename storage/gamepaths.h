#pragma once

#include <filesystem>

// Where the game keeps its settings: %APPDATA%/Wargaming.net/WorldOfTanks/preferences.xml.
// Throws std::runtime_error when APPDATA is unset or not a folder. The game folders and the
// file itself are not checked.
std::filesystem::path gamePreferencesPath();
