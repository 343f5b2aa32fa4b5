// The drawing builtin families.
#pragma once

#include <cstdint>

// The display, window and drawing builtins.
void InitGraphicsFunctions();

// The 3D set-up and graphics-state builtins.
void Init3DFunctions();
