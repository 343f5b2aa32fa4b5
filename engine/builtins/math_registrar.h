// Enters the type, array, random, math, conversion, string and geometry
// builtins into the builtin registry, in their fixed index order.
#pragma once

void InitMathFunctions();
