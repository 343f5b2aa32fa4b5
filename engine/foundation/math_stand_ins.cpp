/*
 * Defines InitMathFunctions with an empty body, so calling it does nothing.
 */
#include "engine/foundation/math_stand_ins.h"

void InitMathFunctions() {}
