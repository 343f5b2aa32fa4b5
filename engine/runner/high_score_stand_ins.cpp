/*
 * Each of the three high-score entry points here returns without doing anything.
 */
#include "engine/runner/high_score_stand_ins.h"

#define STAND_IN

STAND_IN void HighScore_Init() {}
STAND_IN void HighScore_Save() {}
STAND_IN void InitHighScoreFunctions() {}
