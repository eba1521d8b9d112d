#pragma once

class CommandOutput;

// "Створити резервну копію": a copy of the game's file in "Restored Configs", noted as made by
// hand.
void createBackup(const CommandOutput& output);
