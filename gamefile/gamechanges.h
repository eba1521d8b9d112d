#pragma once

#include "storage/gamepaths.h"
#include "storage/lastseensettings.h"

#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class CommandOutput;

// What the game changed in its known settings since Tarnwick last saw its file: the game resets
// settings after an update, and a player who deleted the file finds every setting at its default.

// How many known settings of the chosen client's file differ from those Tarnwick saw last: a
// changed value and a setting present on one side only count once each. Without a record of the
// last ones (or with a damaged one, put aside and logged) the game's file is recorded now and
// nothing differs; without a game file, or with a damaged one, nothing differs and nothing is
// written.
int countGameChanges(const CommandOutput& output);

// Records client's known settings as they are now.
void rememberGameSettings(GameClient client = chosenGameClient());

// Records what Tarnwick just wrote into client's gameFile, from the bytes written: only the changed
// settings' new values onto the record (see writeLastSeenChanges), or, without changed settings,
// the whole file, which the player chose whole. A failure leaves the record as it was.
void rememberWrittenSettings(GameClient client, const std::filesystem::path& gameFile,
                             const std::string& written,
                             const std::optional<std::vector<ChangedSetting>>& changed);
