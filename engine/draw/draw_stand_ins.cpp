#include "engine/draw/draw_builtins.h"

#define STAND_IN

STAND_IN void InitSkeletonDrawFunctions() {}
STAND_IN void InitD3DFunctions() {}
STAND_IN void InitMatrixFunctions() {}
STAND_IN void InitMatrixStackFunctions() {}
STAND_IN void InitLightFunctions() {}
STAND_IN void MatrixStack_ResetTop() {}
