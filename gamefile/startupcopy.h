#pragma once

class CommandOutput;

// At start, when the player allows it, for every client whose file is there: a copy of its file
// when it changed since its newest copy, its reason recorded, and its oldest copies made so thinned
// out beyond the limit.
void keepCopyAtStart(const CommandOutput& output);
