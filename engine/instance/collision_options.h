// The two collision settings of the game data: the collision-index option
// (instances kept in the spatial index) and the collision-rounding option.
// The runner sets them when it reads the options; both start off.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/script/value_number.h"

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
// once and passes it in. A coordinate no room holds (NaN, infinite, or beyond
// the int range) gives INT32_MIN.
inline int32_t Collision_RoundWith(float v, bool truncate) {
    if (truncate) return Real_TruncToInt32(v);
    return Real_TruncToInt32(std::nearbyint(static_cast<double>(v)));
}

// Collision_RoundWith under the options in force.
int32_t Collision_Round(float v);

// To nearest, ties to even, whatever the options (INT32_MIN as above).
inline int32_t Collision_Nearest(double v) { return Real_TruncToInt32(std::nearbyint(v)); }
