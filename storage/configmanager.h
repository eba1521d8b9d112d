#pragma once

#include "storage/replaceoutcome.h"

#include <filesystem>

// Puts a config of the user's choosing in place of the chosen client's settings file (the game's
// preferences.xml, or the common test's preferences_ct.xml, ...).
class ConfigManager
{
public:
    // Replaces the game's file with a byte-for-byte copy of userConfigPath, through a temporary
    // file beside it, so a failure leaves the old game file as it was. A game file that is
    // read-only is refused. The game's file is first kept as a restore point in
    // "Restored Configs" (see replaceGameFileWith: the game's one writer, also for this); when
    // that fails, nothing is replaced. Runs no validation and does not wait for a running game:
    // the program's commands change the game's file through gamefile/gamefiledoor.h. Throws
    // nothing: a failure comes back as the outcome's Ukrainian error text, together with the
    // restore point if one was kept.
    ReplaceOutcome applyConfig(const std::filesystem::path& userConfigPath) const;
    // The same, throwing std::runtime_error with the error text on every failure.
    void changeCurrentConfig(const std::filesystem::path& userConfigPath) const;

    // Where the chosen client's file is, whether or not it exists. Throws std::runtime_error
    // when APPDATA is unusable.
    std::filesystem::path getCurrentGameConfigPath() const;
};
