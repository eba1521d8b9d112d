#pragma once

#include <filesystem>
#include <string>

// What applying a config or restoring a backup did to the game's preferences.xml. It comes back
// also from a failure part-way, so that a restore point kept before the failure is still named.
struct ReplaceOutcome
{
    // The game's file, once it was found; empty when the operation failed before that.
    std::filesystem::path gameFile;
    // The copy of the game file's former bytes kept in "Restored Configs"; empty when there was
    // no game file to keep or the operation failed before the copy was made.
    std::filesystem::path restorePoint;
    // Whether gameFile now holds the new bytes.
    bool replaced = false;
    // Why not, as Ukrainian text for the user; empty when replaced.
    std::string error;
};
