#include "engine/draw/draw_stand_ins.h"

#define STAND_IN __attribute__((weak))

STAND_IN void InitGraphicsFunctions() {}
STAND_IN void Init3DFunctions() {}
