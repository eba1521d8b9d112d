#pragma once

class CommandOutput;

// "Показати налаштування конфігураційного файлу": the player picks a config in "User Configs";
// its known settings open in a view of their own.
void showUserConfigSettings(const CommandOutput& output);
// "Показати налаштування поточного конфігураційного файлу": the same for the game's file.
void showGameConfigSettings(const CommandOutput& output);
