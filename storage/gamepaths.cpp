#include "storage/gamepaths.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <cwchar>
#endif

#include "storage/pathtext.h"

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

    return appData / "Wargaming.net" / "WorldOfTanks" / "preferences.xml";
}
