// Stand-ins for the drawing builtin families until the drawing functions are
// built. Each keeps its real name and is a plain definition: when the real
// one is built, delete the stand-in (the linker reports the duplicate
// otherwise).
#pragma once

// The display, window and drawing builtins.
void InitGraphicsFunctions();
// The 3D set-up and graphics-state builtins.
void Init3DFunctions();
