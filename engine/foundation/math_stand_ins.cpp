#include "engine/foundation/math_stand_ins.h"

__attribute__((weak)) void InitMathFunctions() {}
