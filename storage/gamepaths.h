#pragma once

#include <filesystem>

// Where the game keeps its settings: %APPDATA%/Wargaming.net/WorldOfTanks/preferences.xml.
// Throws std::runtime_error when APPDATA is unset or not a folder. The game folders and the
// file itself are not checked.
std::filesystem::path gamePreferencesPath();
// The name of that file, preferences.xml.
std::filesystem::path gamePreferencesFileName();

// Whether path names the game's preferences.xml as the system sees it: a link resolved, and on
// Windows without regard to letter case. False when APPDATA is unusable.
bool isGamePreferencesFile(const std::filesystem::path& path);

// The game's file has one writer (replaceGameFileWith in replaceoutcome.h), which holds one of
// these while it writes; the safe write refuses the game's file to everyone else, so that no
// command can change it without the checks that path makes.
class GameFileWriter
{
public:
    GameFileWriter();
    ~GameFileWriter();
    GameFileWriter(const GameFileWriter&) = delete;
    GameFileWriter& operator=(const GameFileWriter&) = delete;

    static bool writing();
};
