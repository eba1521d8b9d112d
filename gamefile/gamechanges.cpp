/*
 * Compares the settings in the chosen client's game file with the stored record of those last
 * seen, and keeps that record up to date. A count reads the game file first and the record second;
 * a missing or unreadable record is replaced through rememberGameSettings() and counts as no
 * difference. Standard exceptions from finding, reading or writing either file end here, as a zero
 * or a logged warning.
 */
#include "gamefile/gamechanges.h"

#include "gamefile/commandoutput.h"
#include "storage/configeditor.h"
#include "storage/gamepaths.h"
#include "storage/lastseensettings.h"
#include "storage/settingsdiff.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The game's known settings now; empty without a game file or with one that cannot be read.
std::optional<FilteredSettings> gameSettingsNow(const fs::path& gameFile)
{
    std::error_code error;
    // The error_code overload does not throw when the file system fails: that counts as no file,
    // and so does a folder of this name.
    if (!fs::is_regular_file(gameFile, error))
        return std::nullopt;
    try {
        return ConfigEditor().getFilteredSettings(gameFile);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

int countGameChanges(const CommandOutput& output)
{
    const GameClient client = chosenGameClient();
    fs::path gameFile;
    try {
        gameFile = gamePreferencesPath(client);
    } catch (const std::exception&) {
        return 0;
    }
    // Read before the record, so that a missing or damaged game file returns early and leaves the
    // record untouched.
    const std::optional<FilteredSettings> game = gameSettingsNow(gameFile);
    if (!game)
        return 0;
    std::optional<FilteredSettings> lastSeen;
    try {
        lastSeen = readLastSeenSettings(client);
    } catch (const std::exception& error) {
        qWarning("countGameChanges: %s", error.what());
        // Has its own handler: if the damaged record cannot be put aside either, the current
        // settings are still offered for recording below.
        try {
            putLastSeenSettingsAside(client);
        } catch (const std::exception& failure) {
            qWarning("countGameChanges: %s", failure.what());
        }
        rememberGameSettings(client);
        output.log(
            QStringLiteral("Попередній стан налаштувань гри не прочитано; збережено поточний."));
        return 0;
    }
    if (!lastSeen) {
        rememberGameSettings(client);
        return 0;
    }
    // The record is not renewed on this path, so the same differences are counted again until
    // something else writes it.
    return countSettingDifferences(*lastSeen, *game);
}

void rememberGameSettings(GameClient client)
{
    try {
        const fs::path gameFile = gamePreferencesPath(client);
        std::error_code error;
        if (fs::is_regular_file(gameFile, error))
            writeLastSeenSettings(gameFile, client);
    } catch (const std::exception& error) {
        // Only the note of what the game changed depends on it; the next write tries again.
        qWarning("rememberGameSettings: %s", error.what());
    }
}

void rememberWrittenSettings(GameClient client, const fs::path& gameFile,
                             const std::string& written,
                             const std::optional<std::vector<ChangedSetting>>& changed)
{
    try {
        // An empty list is still a list and goes onto the record as changes; only nullopt records
        // the whole file.
        if (changed)
            writeLastSeenChanges(gameFile, written, *changed, client);
        else
            writeLastSeenSettings(gameFile, written, client);
    } catch (const std::exception& error) {
        // A damaged record is put aside by the next count, which records the game's file then.
        qWarning("rememberWrittenSettings: %s", error.what());
    }
}
