// draw_path reaches the path resources, which live above the drawing
// builtins, through a view their area installs; the drawing itself is
// done here (Draw_Path).
#pragma once

#include <cstdint>

struct PathView {
    // False when no path has that index.
    bool (*exists)(int32_t path);
    // The length in pixels along the path's internal points.
    float (*length)(int32_t path);
    bool (*closed)(int32_t path);
    // The position at fraction t (0 start .. 1 end) of the length.
    void (*position)(int32_t path, float t, float* x, float* y);
};

// Null: every path is missing.
void Draw_SetPathView(const PathView* view);

// Draws the path as one line strip in the draw colour at the 2D depth: at
// its own points when absolute, else moved so that it starts at (x, y).
// One vertex for every 4 pixels of length, the first at the start and the
// last at the end (a closed path's end is its start again); nothing when
// the length rounds to fewer than 4 pixels. False when no path has that
// index.
bool Draw_Path(int32_t path, float x, float y, bool absolute);
