#include "engine/draw/draw_builtins.h"

#define STAND_IN

STAND_IN void InitSkeletonDrawFunctions() {}
