// Stand-in for the math, string and date builtin registrar until it is
// built. It keeps its real name and is a weak definition.
#pragma once

void InitMathFunctions();
