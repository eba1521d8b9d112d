#pragma once

#include <filesystem>
#include <functional>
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
    // Whether nothing was replaced because the game's file no longer held the bytes kept as the
    // restore point (another program, the game itself as it exits, wrote it meanwhile); error
    // then says so.
    bool changedMeanwhile = false;
    // Why not, as Ukrainian text for the user; empty when replaced.
    std::string error;
};

// The error of an outcome whose game file changed meanwhile.
inline constexpr char kGameFileChangedMeanwhile[] =
    "Файл налаштувань гри змінився під час заміни (можливо, його записала гра), тому його не "
    "замінено. Спробуйте ще раз.";

// Puts source's bytes in place of the game's preferences.xml: checkSource first (it throws
// std::runtime_error with the user's text to refuse), then the game's file is read once and kept
// as a restore point (see keepRestorePoint; when that fails, nothing is replaced), then it is
// replaced in one rename, its folder made when missing, so a failed copy leaves the old file as it
// was, and only while it still holds the bytes kept (else changedMeanwhile). Throws
// nothing: a file system's failure of the copy comes back as fileSystemPrefix and the system's
// text, anything that is no std::exception as unknownFailure.
ReplaceOutcome replaceGameFile(const std::filesystem::path& source,
                               const std::function<void()>& checkSource,
                               const char* fileSystemPrefix, const char* unknownFailure);
