#pragma once

#include "storage/filteredsettings.h"
#include "storage/gamepaths.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The game's known settings as Tarnwick last saw them, in "User Data/last_seen_settings.xml" of
// the working directory (last_seen_settings_ct.xml for the common test, and so on: one record per
// client), written as the export writes them: the game's shape, known settings only, nothing
// private.

std::filesystem::path lastSeenSettingsPath(GameClient client = chosenGameClient());

// Records gameFile's known settings as client's last seen, through the safe write. Throws
// std::runtime_error (Ukrainian text) or std::filesystem::filesystem_error.
void writeLastSeenSettings(const std::filesystem::path& gameFile,
                           GameClient client = chosenGameClient());

// Records the known settings of bytes, a game file's as just written (gameFile names it in
// messages), as client's last seen. Throws as the other.
void writeLastSeenSettings(const std::filesystem::path& gameFile, const std::string& bytes,
                           GameClient client = chosenGameClient());

// One setting as the reader reads them: the occurrence-th (from 0) setting named key in category.
struct ChangedSetting
{
    std::string category;
    std::string key;
    std::size_t occurrence = 0;
};

// record with each changed setting as written holds it and every other setting as it was: a
// setting written lacks leaves the record, one the record lacks joins it after the setting that
// comes before it in written. A setting that cannot be placed by its occurrence (the record lacks
// an earlier one of the same key, or has a later one) stays as it was.
FilteredSettings recordWithChanges(FilteredSettings record, const FilteredSettings& written,
                                   const std::vector<ChangedSetting>& changed);

// Records onto client's last seen settings the values that bytes, a game file's as just written,
// hold for the changed settings (see recordWithChanges); the others keep what was seen of them.
// Without a record yet, all of bytes' settings are recorded. Throws as readLastSeenSettings and
// writeLastSeenSettings.
void writeLastSeenChanges(const std::filesystem::path& gameFile, const std::string& bytes,
                          const std::vector<ChangedSetting>& changed,
                          GameClient client = chosenGameClient());

// The settings last seen; empty when there is no record yet. Throws std::runtime_error when the
// record cannot be read or parsed.
std::optional<FilteredSettings> readLastSeenSettings(GameClient client = chosenGameClient());

// Puts a record that cannot be read aside as last_seen_settings.xml.bad (.bad.1, ... when that is
// taken; see putFileAside) and returns its new name.
std::filesystem::path putLastSeenSettingsAside(GameClient client = chosenGameClient());
