#pragma once

#include "app/configcomparedialog.h"
#include "app/settingstransfer.h"
#include "storage/gamepaths.h"

#include <QString>
#include <optional>

class AIChatSession;
class CommandOutput;

// What the player did from a comparison.
struct ComparisonOutcome
{
    enum class Action
    {
        // Closed, or the command did not change the game's file.
        Nothing,
        // The game's file was replaced by the chosen one as a whole (apply or restore).
        ReplacedWholeFile,
        // Chosen settings were taken into the game's file.
        TransferredSettings,
    };
    Action action = Action::Nothing;
    // The transfer, when one was asked for: how many settings, and the restore point it kept.
    std::optional<TransferResult> transfer;
};

// The comparison commands: the player picks a config in "User Configs", or a backup in
// "Restored Configs", and sees its known settings beside the game's.
void chooseAndCompareUserConfig(const CommandOutput& output);
void chooseAndCompareBackup(const CommandOutput& output);

// The comparison of a backup with the game's settings, whose whole-file button restores the
// game's file from that backup; checked settings are taken as from any config. It opens also when
// the game's file is missing or cannot be read, with nothing to take but the whole copy.
ComparisonOutcome compareBackupFile(const CommandOutput& output, const QString& backup);

// The comparison once a file is chosen: the dialog, then what the player asks for there: the
// transfer of the checked settings, or the whole-file command (the apply command, or for a backup
// the restore command). Nothing is written before the player asks.
ComparisonOutcome compareWithGameConfig(
    const CommandOutput& output, const QString& chosen,
    ConfigCompareDialog::ChosenFile chosenFile = ConfigCompareDialog::ChosenFile::UserConfig);

// The review of an AI proposal saved as filePath: its comparison, and the chat told when the
// proposal reached the game.
void reviewAIProposal(const CommandOutput& output, AIChatSession& chat, const QString& filePath);

// The comparison of client's file (another than the chosen one) with the chosen client's file,
// every row checked, whose transfer keeps the restore point with the reason of taking settings
// from that client. No whole-file button.
ComparisonOutcome compareWithClient(const CommandOutput& output, GameClient client);

// Takes settings from another client whose file is there: the only other one, or the one the
// player picks from a list. Cancelling the pick is logged.
void takeSettingsFromClient(const CommandOutput& output);

// The review of what the game changed since Tarnwick last saw its file: the settings as they were
// beside the game's, every differing row checked, to be put back.
void reviewGameChanges(const CommandOutput& output);
