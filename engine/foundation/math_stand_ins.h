// Stand-in for the math, string and date builtin registrar until it is built.
// It keeps its real name and is a plain definition: when the real one is
// built, delete the stand-in (the linker reports the duplicate otherwise).
#pragma once

void InitMathFunctions();
