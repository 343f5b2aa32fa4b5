// The two collision settings of the game data: the collision-index option
// (instances kept in the spatial index) and the collision-rounding option.
// The runner sets them when it reads the options; both start off.
#pragma once

#include <cmath>
#include <cstdint>

extern bool g_CollisionIndexOption;
extern bool g_CollisionRoundingOption;

// Collision coordinates to integers: to nearest, ties to even, unless the
// index option is on and the rounding option off, when they are truncated.
inline int32_t Collision_Round(float v) {
    if (g_CollisionIndexOption && !g_CollisionRoundingOption) return static_cast<int32_t>(v);
    return static_cast<int32_t>(std::lrint(v));
}

// To nearest, ties to even, whatever the options.
inline int32_t Collision_Nearest(double v) { return static_cast<int32_t>(std::lrint(v)); }
