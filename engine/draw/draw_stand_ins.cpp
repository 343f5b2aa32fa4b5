#include "engine/draw/draw_stand_ins.h"

#define STAND_IN

STAND_IN void InitGraphicsFunctions() {}
STAND_IN void Init3DFunctions() {}
