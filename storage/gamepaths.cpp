#include "storage/gamepaths.h"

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

fs::path gamePreferencesPath()
{
    fs::path appData;
    std::string appDataText;
    if (!readAppData(appData, appDataText))
        throw std::runtime_error("Не вдалося отримати системний шлях APPDATA.");

    if (!fs::exists(appData) || !fs::is_directory(appData))
        throw std::runtime_error("Шлях APPDATA не існує або не є директорією: " + appDataText);

    return appData / "Wargaming.net" / "WorldOfTanks" / gamePreferencesFileName();
}

fs::path gamePreferencesFileName()
{
    return "preferences.xml";
}

namespace {

int gameFileWriters = 0;

// The name of path as the system would find it, for a path that need not exist.
fs::path comparableName(const fs::path& path)
{
    std::error_code error;
    fs::path name = fs::weakly_canonical(path, error);
    if (error)
        name = fs::absolute(path, error).lexically_normal();
#ifdef _WIN32
    std::wstring text = name.wstring();
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    name = fs::path(text);
#endif
    return name;
}

} // namespace

bool isGamePreferencesFile(const fs::path& path)
{
    fs::path game;
    try {
        game = gamePreferencesPath();
    } catch (const std::exception&) {
        return false;
    }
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
    return comparableName(path) == comparableName(game);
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
