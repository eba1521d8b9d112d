#pragma once

#include "storage/gamepaths.h"

#include <QString>

class CommandOutput;

// The client of the game the player chose, kept in QSettings (game/client: main, ct or sandbox).

// The client's name as the player reads it.
QString gameClientName(GameClient client);
// Its settings file's name.
QString gameClientFileName(GameClient client);

namespace gameclientchoice {

// The client chosen last time; World of Tanks when none was, or the kept value is unknown.
GameClient kept();
void keep(GameClient client);

// Chooses the kept client again at start. A kept client whose file is not in the game's folder
// gives way to World of Tanks, which is then kept, and says so in the log.
void chooseKeptClient(const CommandOutput& output);

} // namespace gameclientchoice
