#pragma once

#include "storage/gamepaths.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// What a change of the game's preferences.xml did. It comes back also from a failure part-way.
struct ReplaceOutcome
{
    // The game's file, once it was found; empty when the operation failed before that.
    std::filesystem::path gameFile;
    // The copy of the game file's former bytes kept in "Restored Configs"; empty when there was
    // no game file to keep, or when nothing was written: a copy made for a write that did not
    // happen is removed again.
    std::filesystem::path restorePoint;
    // Whether gameFile now holds the new bytes.
    bool replaced = false;
    // The new bytes, once replaced: what the game's file holds without reading it again.
    std::string written;
    // Whether nothing was written because the game's file was no longer what the command saw:
    // another program (the game itself as it exits) wrote it after it was read, or the command
    // found it changed since the player chose (refusal says why). error then says so.
    bool changedMeanwhile = false;
    // Why the command would not write the file as it was read, in English for the operation log;
    // empty when it would.
    std::string refusal;
    // Why not, as Ukrainian text for the user; empty when replaced.
    std::string error;
};

// The error of an outcome whose game file changed meanwhile.
inline constexpr char kGameFileChangedMeanwhile[] =
    "Файл налаштувань гри змінився під час заміни (можливо, його записала гра), тому його не "
    "замінено. Спробуйте ще раз.";

// What a command makes of the game's file as it was just read: the new bytes, or a refusal (why,
// in English) when the file is no longer what the command expects.
struct NewGameFileBytes
{
    std::string bytes;
    std::string refusal;
};

// Makes the new bytes from the game file's bytes as read (none: there is no game file). Throws
// std::runtime_error with the user's text to fail the change.
using GameFileBytesMaker = std::function<NewGameFileBytes(const std::optional<std::string>&)>;

// The one writer of the game's files, here client's: it is read once; the new bytes are made from
// those bytes; they are kept as a restore point (see keepRestorePoint; when that fails, nothing is
// written); the new bytes are put in place in one rename, the folder made when missing, only while
// the file still holds the bytes read (else changedMeanwhile). When nothing was written, the
// restore point made for it is removed again. Throws nothing: a file system's failure comes back as
// fileSystemPrefix and the system's text, anything that is no std::exception as unknownFailure.
ReplaceOutcome replaceGameFileWith(const GameFileBytesMaker& makeBytes,
                                   const char* fileSystemPrefix, const char* unknownFailure,
                                   GameClient client = chosenGameClient());

// Puts source's bytes in place of the chosen client's file through replaceGameFileWith:
// checkSource first (it throws std::runtime_error with the user's text to refuse).
ReplaceOutcome replaceGameFile(const std::filesystem::path& source,
                               const std::function<void()>& checkSource,
                               const char* fileSystemPrefix, const char* unknownFailure);
