// The Jastrow band's geometry, shared by the puzzle's bands and the level
// select's tile (both draw it with draw_jastrov_shape).
#pragma once

#include "game/identity/identity.h"

namespace jastrov {

// Gives the calling instance the base arcs: the upper arc, then the lower,
// each as its end, first control point (from the start) and second control
// point (from the end), relative to the arc's start.
void SetBaseArcs(gs::Frame& F);

}  // namespace jastrov
