// Stand-ins for the high-score table until it is built. Each keeps its real
// name and is a plain definition: when the real one is built, delete the
// stand-in (the linker reports the duplicate otherwise).
#pragma once

// Every entry empty with score 0.
void HighScore_Init();
// Writes "hiscore.dat" when the table changed.
void HighScore_Save();
// The high-score builtin family.
void InitHighScoreFunctions();
