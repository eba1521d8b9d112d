#pragma once

#include "storage/replaceoutcome.h"

#include <QString>
#include <functional>
#include <string>

class CommandOutput;

// How one command that replaces the game's preferences.xml words its outcome.
struct ReplacementTexts
{
    // The operation recorded for the replacement, with or without success.
    std::string operation;
    // The failure: the box's title and its text with %1 for the reason.
    QString failureTitle;
    QString failureText;
    // The success: the text for the log area and the box, the box's title (none when empty), and
    // the record's details.
    QString successText;
    QString successTitle;
    std::string successDetails;
    // When the game's file changed before the replacement and nothing was replaced: the text for
    // the log area and the box and the record's details; the outcome's error when empty.
    QString changedText;
    std::string changedDetails;
};

// The title of the box that says the game's file changed and nothing was written.
QString gameFileChangedTitle();

// The one path every replacement of the game's file takes once its own gates have passed: replace
// keeps the restore point and puts the new bytes in place; the restore point is named in the log
// area and the operation log whether the replacement then succeeded or not, and the outcome is
// reported in the three places: a game file that changed meanwhile under gameFileChangedTitle().
// Returns what replace did.
ReplaceOutcome replaceGameFileAndReport(const CommandOutput& output,
                                        const std::function<ReplaceOutcome()>& replace,
                                        const ReplacementTexts& texts);
