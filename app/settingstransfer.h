#pragma once

#include "storage/replaceoutcome.h"

#include <QString>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

class CommandOutput;
class ConfigEditor;

// One setting the player chose to take from another config into the game's file: the
// occurrence-th (from 0) setting named key in category, with the game's value as the comparison
// showed it and the chosen config's value.
struct ChosenSetting
{
    std::string category;
    std::string key;
    std::size_t occurrence = 0;
    std::string gameValue;
    std::string chosenValue;

    bool operator==(const ChosenSetting& other) const
    {
        return category == other.category && key == other.key && occurrence == other.occurrence &&
               gameValue == other.gameValue && chosenValue == other.chosenValue;
    }
};

// What a transfer did.
struct TransferResult
{
    // Whether the game's file now holds the chosen values.
    bool transferred = false;
    // How many settings were taken (or were to be).
    int count = 0;
    // The replacement of the game's file, with the restore point it kept; empty when the file had
    // changed since the comparison and nothing was attempted.
    ReplaceOutcome replacement;
};

// Where the settings come from, as the log says it after "з" ("friend.xml") and as the record's
// details begin.
struct TransferSource
{
    QString logName;
    QString recordName;
};

// Takes the chosen settings from the config named by source into the game's file, through
// the one way into it: the file is read again and left alone when any chosen setting no longer
// has the value the comparison showed; otherwise only the chosen elements' text changes, and the
// restore point is listed with reason. Reports in the three places.
TransferResult transferSettings(const CommandOutput& output, const ConfigEditor& editor,
                                const std::filesystem::path& gameFile, const TransferSource& source,
                                const std::vector<ChosenSetting>& chosen, const QString& reason);
