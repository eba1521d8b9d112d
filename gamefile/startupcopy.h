#pragma once

class CommandOutput;

// At start, when the player allows it: a copy of the game's file when it changed since the
// newest copy, its reason recorded, and the oldest copies made so thinned out beyond the limit.
void keepCopyAtStart(const CommandOutput& output);
