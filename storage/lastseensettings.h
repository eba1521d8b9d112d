#pragma once

#include "storage/filteredsettings.h"
#include "storage/gamepaths.h"

#include <filesystem>
#include <optional>

// The game's known settings as Tarnwick last saw them, in "User Data/last_seen_settings.xml" of
// the working directory (last_seen_settings_ct.xml for the common test, and so on: one record per
// client), written as the export writes them: the game's shape, known settings only, nothing
// private.

std::filesystem::path lastSeenSettingsPath(GameClient client = chosenGameClient());

// Records gameFile's known settings as client's last seen, through the safe write. Throws
// std::runtime_error (Ukrainian text) or std::filesystem::filesystem_error.
void writeLastSeenSettings(const std::filesystem::path& gameFile,
                           GameClient client = chosenGameClient());

// The settings last seen; empty when there is no record yet. Throws std::runtime_error when the
// record cannot be read or parsed.
std::optional<FilteredSettings> readLastSeenSettings(GameClient client = chosenGameClient());

// Puts a record that cannot be read aside as last_seen_settings.xml.bad (.bad.1, ... when that is
// taken; see putFileAside) and returns its new name.
std::filesystem::path putLastSeenSettingsAside(GameClient client = chosenGameClient());
