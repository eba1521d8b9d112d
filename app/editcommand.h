#pragma once

class CommandOutput;

// "Внести зміни в конфігураційний файл": the player picks a config in "User Configs", it passes
// the gate, its known settings are edited in the settings editor and saved back into it.
void editUserConfig(const CommandOutput& output);
