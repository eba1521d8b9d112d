#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

// The clients of the game, each a separate install that keeps its settings in its own file in the
// game's folder: World of Tanks itself, the common test and the sandbox.
enum class GameClient
{
    WorldOfTanks,
    CommonTest,
    Sandbox,
};

struct GameClientInfo
{
    GameClient client;
    // As kept in the settings: main, ct, sandbox.
    const char* key;
    // As the player reads it (UTF-8).
    const char* name;
    // The settings file in the game's folder.
    const char* fileName;
    // The copies' names begin with this and an underscore: preferences, preferences_ct, ...
    const char* copyPrefix;
    // The record of the settings as last seen, in "User Data".
    const char* lastSeenFileName;
};

// Every client, World of Tanks first: the one list.
const std::array<GameClientInfo, 3>& gameClients();
const GameClientInfo& gameClientInfo(GameClient client);
std::optional<GameClient> gameClientWithKey(std::string_view key);

// The client whose file the program's commands act on; World of Tanks until another is chosen.
GameClient chosenGameClient();
void chooseGameClient(GameClient client);

// The game's folder: %APPDATA%/Wargaming.net/WorldOfTanks. Throws std::runtime_error when APPDATA
// is unset or not a folder. The folder itself is not checked.
std::filesystem::path gameFolder();

// Where the client keeps its settings, e.g. %APPDATA%/Wargaming.net/WorldOfTanks/preferences.xml.
// Throws as gameFolder() does; the file is not checked.
std::filesystem::path gamePreferencesPath(GameClient client);
// The chosen client's file.
std::filesystem::path gamePreferencesPath();

// World of Tanks, and every other client whose file is in the game's folder, in the list's order.
// Only World of Tanks when APPDATA is unusable.
std::vector<GameClient> presentGameClients();
// The clients other than the chosen one whose file is in the game's folder, in the list's order:
// those settings can be taken from. Empty when APPDATA is unusable.
std::vector<GameClient> otherClientsWithFiles();

// The client whose settings file path names as the system sees it (a link resolved, and on Windows
// without regard to letter case); empty for any other file and when APPDATA is unusable.
std::optional<GameClient> gameClientOfFile(const std::filesystem::path& path);
// Whether path names the settings file of any client.
bool isGamePreferencesFile(const std::filesystem::path& path);
// Whether a file of this name (in any letter case) could be a client's settings file.
bool hasGameFileName(const std::filesystem::path& path);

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
