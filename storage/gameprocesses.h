#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The game's own processes among those running now. The game reads preferences.xml as it starts
// and writes its settings back from memory as it exits, so whatever is put into the file while
// one of these runs is lost.

// The executable names the game runs under, compared without case.
inline constexpr std::string_view kGameExecutableNames[] = {"WorldOfTanks.exe"};

struct GameProcess
{
    std::int64_t id = 0;
    // What named the process: on Windows the executable's name, on other systems the first
    // argument of its command line (the Windows path of the game under Wine or Proton). UTF-8.
    std::string executable;
};

// Whether the last part of executable, after its last '/' or '\', is one of the game's names.
bool isGameExecutable(std::string_view executable);

// Every running process of the game, from one look at the system's process list: on Windows one
// process snapshot, elsewhere /proc. A process that cannot be read is passed over. Throws
// std::runtime_error (Ukrainian text) when the list itself cannot be read.
std::vector<GameProcess> runningGameProcesses();

// Tests stand in for the system's process list: listing, while set, answers in its place (it may
// throw as the real one does). An empty function puts the system's list back.
namespace gameprocesses_testing {
void replaceListing(std::function<std::vector<GameProcess>()> listing);
} // namespace gameprocesses_testing
