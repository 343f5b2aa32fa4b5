// Small shared steps of the puzzles' figures and controllers (motion.h).
#include "game/library/motion.h"

using gs::Val;

// Returns true only when the step overshoots and is clamped. For example, coord 9, target 10 and
// step 3 gives 10 and true. A step that lands exactly, or a coordinate already at target, returns
// false.
bool gk::Glide(gs::Frame& F, const gs::BuiltinVar& coord, const Val& target, const Val& step) {
    if (F.me(coord) < target) {
        F.me(coord) += step;
        if (F.me(coord) > target) {
            F.me(coord) = target;
            return true;
        }
    } else if (F.me(coord) > target) {
        F.me(coord) -= step;
        if (F.me(coord) < target) {
            F.me(coord) = target;
            return true;
        }
    }
    return false;
}

Val gk::ReleaseCount(gs::Frame& F, const Val& base, const Val& span) {
    // The points fraction is not clamped here. For example, base 2, span 4 and 5 of 10 points
    // gives 2 + 0.5 × 4 = 4.
    return base + (F.g(v::points) / F.g(v::pointstowin)) * span;
}
