#pragma once

#include <QString>

class CommandOutput;

// Replacing the game's preferences.xml as a whole: with a config of the player's ("apply") or with
// a backup ("restore"). Both take one road: the file passes the gate for files that may replace
// the game's, a restore point is kept, the file is put in place, and the outcome and why the
// restore point exists are reported and recorded.

// The apply command: the player picks a config in "User Configs".
void chooseAndApplyUserConfig(const CommandOutput& output);
// The apply command from its announcement on, for a file the player has chosen. True when the
// game's file was replaced. settingsOnlyAnswered: the player already chose to replace the whole
// file when asked whether to take only the settings (see askToReplaceWholeFile).
bool applyUserConfig(const CommandOutput& output, const QString& chosen,
                     bool settingsOnlyAnswered = false);

// When the game's file holds data the chosen config lacks (the saved login, the accounts' data,
// key bindings ...), asks whether to take only the settings, replace the whole file or cancel
// (logged and recorded as the apply command's failure). True when the whole file is to be
// replaced; false for the other two answers, with takeSettings set for the first.
bool askToReplaceWholeFile(const CommandOutput& output, const QString& chosen, bool& takeSettings);

// The restore command: the player picks a backup in "Restored Configs".
void chooseAndRestoreBackup(const CommandOutput& output);
// The restore command from its announcement on, for a backup the player has chosen. True when the
// game's file was replaced.
bool restoreBackupFile(const CommandOutput& output, const QString& chosen);
