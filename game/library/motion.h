// Small shared steps of the puzzles' figures and controllers.
#pragma once

#include "game/identity/identity.h"

namespace gk {

// Moves one of the calling instance's built-in coordinates towards target by
// step, without overshooting (script comparisons, with their epsilon). True
// when this step landed it on the target from a step away.
bool Glide(gs::Frame& F, const gs::BuiltinVar& coord, const gs::Val& target, const gs::Val& step);

// How many candidate figures a puzzle's controller releases at the base
// difficulty: base at no points, growing by span up to the points to win.
gs::Val ReleaseCount(gs::Frame& F, const gs::Val& base, const gs::Val& span);

}  // namespace gk
