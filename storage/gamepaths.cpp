/*
 * Finds the settings files of the game's clients under APPDATA and tells whether a given path is
 * one of them. A fixed table ties each client to its key and file name, and the lookups, path
 * builders and file checks all walk it. The chosen client and the count of live GameFileWriter
 * objects are state shared by the whole process. gameFolder throws when APPDATA is unusable; the
 * functions that list or recognise clients catch that and answer as if no client file were found.
 */
#include "storage/gamepaths.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <cwchar>
#include <cwctype>
#endif

#include "storage/pathtext.h"
#include "storage/safewrite.h"

namespace fs = std::filesystem;

namespace {

// Reads APPDATA in the platform's native form, so that a profile folder with non-ASCII letters
// survives on Windows. Returns false when the variable is not set.
bool readAppData(fs::path& path, std::string& text)
{
#ifdef _WIN32
    const wchar_t* value = _wgetenv(L"APPDATA");
    if (value == nullptr)
        return false;
    path = fs::path(std::wstring(value));
    text = pathToUtf8(path);
#else
    const char* value = std::getenv("APPDATA");
    if (value == nullptr)
        return false;
    text = value;
    path = fs::path(text);
#endif
    return true;
}

} // namespace

const std::array<GameClientInfo, 3>& gameClients()
{
    // The main client stays first because gameClientInfo falls back to the front entry. File names
    // stay in lower case because hasGameFileName compares them with a lower-cased name.
    static const std::array<GameClientInfo, 3> clients{{
        {GameClient::WorldOfTanks, "main", "World of Tanks", "preferences.xml", "preferences",
         "last_seen_settings.xml"},
        {GameClient::CommonTest, "ct", "Загальний тест", "preferences_ct.xml", "preferences_ct",
         "last_seen_settings_ct.xml"},
        {GameClient::Sandbox, "sandbox", "Пісочниця", "preferences_sb.xml", "preferences_sb",
         "last_seen_settings_sb.xml"},
    }};
    return clients;
}

const GameClientInfo& gameClientInfo(GameClient client)
{
    for (const GameClientInfo& info : gameClients())
        if (info.client == client)
            return info;
    return gameClients().front();
}

std::optional<GameClient> gameClientWithKey(std::string_view key)
{
    for (const GameClientInfo& info : gameClients())
        if (key == info.key)
            return info.client;
    return std::nullopt;
}

namespace {

GameClient chosenClient = GameClient::WorldOfTanks;

} // namespace

GameClient chosenGameClient()
{
    return chosenClient;
}

void chooseGameClient(GameClient client)
{
    chosenClient = client;
}

fs::path gameFolder()
{
    fs::path appData;
    std::string appDataText;
    if (!readAppData(appData, appDataText))
        throw std::runtime_error("Не вдалося отримати системний шлях APPDATA.");

    // Only APPDATA itself is checked; the game's folder below it may be missing, so callers test
    // for the files they need.
    if (!fs::exists(appData) || !fs::is_directory(appData))
        throw std::runtime_error("Шлях APPDATA не існує або не є директорією: " + appDataText);

    return appData / "Wargaming.net" / "WorldOfTanks";
}

fs::path gamePreferencesPath(GameClient client)
{
    return gameFolder() / gameClientInfo(client).fileName;
}

fs::path gamePreferencesPath()
{
    return gamePreferencesPath(chosenGameClient());
}

std::vector<GameClient> presentGameClients()
{
    // The main client is listed whether or not its file exists, so the result is never empty; the
    // loop skips it to avoid listing it twice.
    std::vector<GameClient> present{GameClient::WorldOfTanks};
    fs::path folder;
    try {
        folder = gameFolder();
    } catch (const std::exception&) {
        return present;
    }
    for (const GameClientInfo& info : gameClients()) {
        // With an error code the check doesn't throw, and a file that can't be examined counts as
        // absent.
        std::error_code error;
        if (info.client != GameClient::WorldOfTanks &&
            fs::is_regular_file(folder / info.fileName, error))
            present.push_back(info.client);
    }
    return present;
}

std::vector<GameClient> otherClientsWithFiles()
{
    std::vector<GameClient> others;
    fs::path folder;
    try {
        folder = gameFolder();
    } catch (const std::exception&) {
        return others;
    }
    for (const GameClientInfo& info : gameClients()) {
        std::error_code error;
        if (info.client != chosenGameClient() && fs::is_regular_file(folder / info.fileName, error))
            others.push_back(info.client);
    }
    return others;
}

namespace {

// A count and not a flag, so that writers may overlap: with two alive it is 2, and when one ends
// it is 1 and writing() still holds.
int gameFileWriters = 0;

// The name of path as the system would find it, for a path that need not exist.
fs::path comparableName(const fs::path& path)
{
    std::error_code error;
    // Resolves links in the part of the path that exists and normalises the rest by text alone; on
    // an error the absolute path is normalised without following links.
    fs::path name = fs::weakly_canonical(path, error);
    if (error)
        name = fs::absolute(path, error).lexically_normal();
#ifdef _WIN32
    // Windows file names normally ignore case, so Preferences.XML and preferences.xml have to
    // compare equal.
    std::wstring text = name.wstring();
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    name = fs::path(text);
#endif
    return name;
}

} // namespace

namespace {

// Whether path names game as the system sees it.
bool namesFile(const fs::path& path, const fs::path& game)
{
    std::error_code error;
    if (fs::exists(path, error) && fs::exists(game, error)) {
#ifdef _WIN32
        // The names Windows itself gives both, links followed (the C++ library's file identity
        // is not to be trusted there).
        try {
            return comparableName(finalPathOf(path)) == comparableName(finalPathOf(game));
        } catch (const std::exception&) {
        }
#else
        const bool same = fs::equivalent(path, game, error);
        if (!error)
            return same;
#endif
    }
    // Reached when either file is missing or their identity could not be determined; then the
    // names alone decide.
    return comparableName(path) == comparableName(game);
}

} // namespace

std::optional<GameClient> gameClientOfFile(const fs::path& path)
{
    fs::path folder;
    try {
        folder = gameFolder();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    for (const GameClientInfo& info : gameClients())
        if (namesFile(path, folder / info.fileName))
            return info.client;
    return std::nullopt;
}

bool isGamePreferencesFile(const fs::path& path)
{
    return gameClientOfFile(path).has_value();
}

// Looks at the last path component only, so a copy in any folder matches, unlike gameClientOfFile,
// which needs the game's own file.
bool hasGameFileName(const fs::path& path)
{
    std::string name = pathToUtf8(path.filename());
    std::transform(name.begin(), name.end(), name.begin(), [](char c) {
        // Changes only ASCII letters, leaving the bytes of multi-byte UTF-8 characters as they
        // are.
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    for (const GameClientInfo& info : gameClients())
        if (name == info.fileName)
            return true;
    return false;
}

GameFileWriter::GameFileWriter()
{
    ++gameFileWriters;
}

GameFileWriter::~GameFileWriter()
{
    --gameFileWriters;
}

bool GameFileWriter::writing()
{
    return gameFileWriters > 0;
}
