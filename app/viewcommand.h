#pragma once

class CommandOutput;
class GameFileWatch;

// "Показати налаштування конфігураційного файлу": the player picks a config in "User Configs";
// its known settings open in a view of their own.
void showUserConfigSettings(const CommandOutput& output);
// "Показати налаштування поточного конфігураційного файлу": the same for the game's file; while
// watch (when given) sees the file change, the view says so and can show it anew.
void showGameConfigSettings(const CommandOutput& output, GameFileWatch* watch = nullptr);
