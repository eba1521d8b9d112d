#include "storage/gameprocesses.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

#ifdef _WIN32
#include "storage/pathtext.h"
// tlhelp32.h needs the types windows.h declares first.
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on
#else
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>
#endif

namespace {

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalWithoutCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLower(x) == asciiLower(y);
           });
}

const char* const listUnreadable = "Не вдалося прочитати список запущених програм: ";

#ifdef _WIN32
class Snapshot
{
public:
    Snapshot() : handle_(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)) {}
    ~Snapshot()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    HANDLE handle() const { return handle_; }

private:
    HANDLE handle_;
};

std::vector<GameProcess> listGameProcesses()
{
    const Snapshot snapshot;
    if (snapshot.handle() == INVALID_HANDLE_VALUE)
        throw std::runtime_error(listUnreadable + std::string("код помилки ") +
                                 std::to_string(GetLastError()));
    std::vector<GameProcess> found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    // A snapshot always holds at least this process: a first entry that cannot be had is a
    // failure of the listing, not an empty system.
    if (!Process32FirstW(snapshot.handle(), &entry))
        throw std::runtime_error(listUnreadable + std::string("код помилки ") +
                                 std::to_string(GetLastError()));
    for (;;) {
        const std::string name = pathToUtf8(std::filesystem::path(entry.szExeFile));
        if (isGameExecutable(name))
            found.push_back({static_cast<std::int64_t>(entry.th32ProcessID), name});
        if (!Process32NextW(snapshot.handle(), &entry)) {
            const DWORD error = GetLastError();
            if (error != ERROR_NO_MORE_FILES)
                throw std::runtime_error(listUnreadable + std::string("код помилки ") +
                                         std::to_string(error));
            return found;
        }
    }
}
#else
namespace fs = std::filesystem;

bool isProcessFolder(const std::string& name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

// The first argument of a process's command line; empty when it cannot be read, also for a
// process that has ended and waits only to be reaped.
std::string firstArgument(const fs::path& processFolder)
{
    std::ifstream in(processFolder / "cmdline", std::ios::binary);
    std::string argument;
    std::getline(in, argument, '\0');
    return argument;
}

std::vector<GameProcess> listGameProcesses()
{
    std::error_code error;
    fs::directory_iterator entries("/proc", error);
    if (error)
        throw std::runtime_error(listUnreadable + error.message());
    std::vector<GameProcess> found;
    bool anyProcess = false;
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        if (!isProcessFolder(name))
            continue;
        anyProcess = true;
        std::string argument = firstArgument(entries->path());
        if (isGameExecutable(argument))
            found.push_back({std::stoll(name), std::move(argument)});
    }
    // A process that ends mid-way ends the walk only when the list itself fails.
    if (error)
        throw std::runtime_error(listUnreadable + error.message());
    // Not even this process: /proc is not what it should be.
    if (!anyProcess)
        throw std::runtime_error(std::string(listUnreadable) + "у /proc немає жодного процесу");
    return found;
}
#endif

} // namespace

bool isGameExecutable(std::string_view executable)
{
    const std::size_t separator = executable.find_last_of("/\\");
    const std::string_view name =
        separator == std::string_view::npos ? executable : executable.substr(separator + 1);
    return std::any_of(std::begin(kGameExecutableNames), std::end(kGameExecutableNames),
                       [name](std::string_view game) { return equalWithoutCase(name, game); });
}

namespace {
std::function<std::vector<GameProcess>()> replacedListing;
} // namespace

std::vector<GameProcess> runningGameProcesses()
{
    if (replacedListing)
        return replacedListing();
    return listGameProcesses();
}

void gameprocesses_testing::replaceListing(std::function<std::vector<GameProcess>()> listing)
{
    replacedListing = std::move(listing);
}
