#pragma once

#include <filesystem>

// Most of the game's preferences.xml is not settings: the saved login, each account's own data,
// key bindings, the server list. Replacing the whole file with a config that lacks them throws the
// player's away.

// Whether gameFile holds elements under its root, outside the known settings, whose path of
// element names from the root config lacks. Text does not count: a friend's login in the same
// place is no loss of shape. False when gameFile is missing. Throws std::runtime_error (Ukrainian
// text) when either file cannot be read as XML.
bool configLacksGameData(const std::filesystem::path& config,
                         const std::filesystem::path& gameFile);
