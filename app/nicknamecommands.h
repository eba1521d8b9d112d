#pragma once

#include <QString>

class CommandOutput;

// The player's nickname, kept in "User Data/userdata.txt".

// The start-up line naming the saved nickname (or why there is none).
void reportSavedNicknameAtStart(const CommandOutput& output);
// "Встановити ім'я": asks for the nickname, starting from the saved one, and saves it.
void setNickname(const CommandOutput& output);
// "Показати ім'я".
void showNickname(const CommandOutput& output);
// The saved nickname; empty when none is saved or it cannot be read.
QString savedNickname();
