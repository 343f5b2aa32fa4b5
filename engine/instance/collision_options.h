// The two collision settings of the game data: the collision-index option
// (instances kept in the spatial index) and the collision-rounding option.
// The runner sets them when it reads the options; both start off.
#pragma once

#include <cmath>
#include <cstdint>

bool Collision_IndexOption();
bool Collision_RoundingOption();
void Collision_SetIndexOption(bool on);
void Collision_SetRoundingOption(bool on);
// Both off again.
void Collision_ResetOptions();

// True when collision coordinates are truncated rather than rounded: the
// index option on and the rounding option off.
bool Collision_Truncates();

// Collision coordinates to integers: truncated when `truncate`, otherwise to
// nearest, ties to even. A loop that rounds many reads Collision_Truncates
// once and passes it in.
inline int32_t Collision_RoundWith(float v, bool truncate) {
    if (truncate) return static_cast<int32_t>(v);
    return static_cast<int32_t>(std::lrint(v));
}

// Collision_RoundWith under the options in force.
int32_t Collision_Round(float v);

// To nearest, ties to even, whatever the options.
inline int32_t Collision_Nearest(double v) { return static_cast<int32_t>(std::lrint(v)); }
