#pragma once

#include <string>

class CommandOutput;

// The game writes its settings into preferences.xml as it exits, so whatever changes the file while
// it runs is lost. Before a command changes the game's file: when the game runs, the player is
// asked to close it and Tarnwick waits, or the command is cancelled (logged, and recorded as the
// failure of operation). When the system will not say whether the game runs, the player is asked
// whether to go on. True when the command may go on.
bool gameClosedBeforeChange(const CommandOutput& output, const std::string& operation);

// Tests wait for the stand-in game without a second's pause at each look.
namespace gameguard_testing {
void setPollInterval(int milliseconds);
} // namespace gameguard_testing
