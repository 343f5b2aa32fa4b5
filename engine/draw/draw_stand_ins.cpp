#include "engine/draw/draw_builtins.h"

#define STAND_IN

STAND_IN void InitTextFunctions() {}
STAND_IN void InitTileFunctions() {}
STAND_IN void InitSkeletonDrawFunctions() {}
