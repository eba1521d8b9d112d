#pragma once

#include "storage/lastseensettings.h"
#include "storage/replaceoutcome.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

class CommandOutput;

// How one command that changes the game's preferences.xml words its outcome.
struct ReplacementTexts
{
    // The operation recorded for the change, with or without success.
    std::string operation;
    // The failure: the box's title and its text with %1 for the reason.
    QString failureTitle;
    QString failureText;
    // The success: the text for the log area and the box, the box's title (none when empty), and
    // the record's details.
    QString successText;
    QString successTitle;
    std::string successDetails;
    // When the game's file changed before it was written and nothing was: the text for the log
    // area and the box and the record's details; the outcome's error (and refusal) when empty.
    QString changedText;
    std::string changedDetails;
};

// One change of a client's file, its questions already answered.
struct GameFileChange
{
    // Whose file changes.
    GameClient client = chosenGameClient();
    ReplacementTexts texts;
    // Why the restore point exists, as the backups list shows it.
    QString reason;
    // The command's own operation, recorded when the player cancels at the running game; the
    // texts' operation when empty.
    std::string commandOperation;
    // The new bytes, made from the game file's bytes as the door reads them.
    GameFileBytesMaker makeBytes;
    // The settings the new bytes change, whose new values alone go onto the record of the settings
    // last seen, so that what the game changed stays in the note; none: the whole file is recorded
    // as written.
    std::optional<std::vector<ChangedSetting>> changedSettings;
    // The file system's prefix for a failure to read or write, and the text of any other failure.
    const char* fileSystemPrefix = "Помилка файлової системи: ";
    const char* unknownFailure = "Невідома помилка.";
};

// The title of the box that says the game's file changed and nothing was written.
QString gameFileChangedTitle();

// The one way into the game's file. In this order, with no question to the player after the
// first step: the running game is waited for (or the change cancelled); the file is read once;
// the new bytes are made from those bytes; they are kept as a restore point; the new bytes are
// written only while the file still holds what was read (a restore point made for a write that
// did not happen is removed, neither logged nor listed); the restore point is logged and its
// reason recorded; the settings written are remembered as last seen (see changedSettings); the
// outcome is reported in the three places, a file that changed meanwhile under
// gameFileChangedTitle(). Returns what was done.
ReplaceOutcome changeGameFile(const CommandOutput& output, const GameFileChange& change);
