// draw_path reaches the path resources, which live above the drawing
// builtins, through a drawer their area installs.
#pragma once

#include <cstdint>

// Draws the path as one line strip in the draw colour: at its own points
// when absolute, else moved so that it starts at (x, y). False when no path
// has that index.
using PathDrawer = bool (*)(int32_t path, float x, float y, bool absolute);
// Null: every path is missing.
void Draw_SetPathDrawer(PathDrawer drawer);
