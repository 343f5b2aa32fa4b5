// Stand-ins for the high-score table until it is built. Each keeps its real
// name and is a weak definition, so the real one replaces it when linked in.
#pragma once

// Every entry empty with score 0.
void HighScore_Init();
// Writes "hiscore.dat" when the table changed.
void HighScore_Save();
// The high-score builtin family.
void InitHighScoreFunctions();
