#include "engine/platform/display_aa_stand_ins.h"

#define STAND_IN

STAND_IN int32_t Display_GetAALevels() { return 0; }
