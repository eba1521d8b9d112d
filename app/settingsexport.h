#pragma once

#include <filesystem>
#include <functional>

class CommandOutput;
class ConfigEditor;

// The export command: the game's known settings, and nothing private, into a new file the player
// names in a save dialog that starts in "User Configs". gameFile is where the game keeps its
// settings. Reports in the three places; returns the written file, empty when nothing was
// written.
std::filesystem::path exportSettings(const CommandOutput& output, const ConfigEditor& editor,
                                     const std::filesystem::path& gameFile);

// The export command for the game's own settings file.
void exportGameSettings(const CommandOutput& output);
