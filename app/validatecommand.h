#pragma once

class CommandOutput;

// "Перевірити конфігураційний файл": the player picks any XML file and sees the validator's
// report on it.
void validateChosenFile(const CommandOutput& output);
