// Stand-ins for the drawing builtin families until the drawing functions are
// built. Each keeps its real name and is a weak definition, so the real one
// replaces it as soon as it is linked in.
#pragma once

// The display, window and drawing builtins.
void InitGraphicsFunctions();
// The 3D set-up and graphics-state builtins.
void Init3DFunctions();
