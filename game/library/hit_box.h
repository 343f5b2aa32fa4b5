// The fixed hit boxes of game/identity/hitboxes.def as hitbox::<object>, and
// the helper that gives an instance its box.
#pragma once

#include <cstdint>

#include "game/identity/identity.h"

namespace hitbox {

// Relative to the instance's position, edges included.
struct Box {
    int32_t left, top, right, bottom;
};

#define HITBOX(object, left, top, right, bottom) inline constexpr Box object{left, top, right, bottom};
#include "game/identity/hitboxes.def"
#undef HITBOX

}  // namespace hitbox

namespace gk {

// Sets the calling instance's i_left, i_top, i_right and i_bottom.
inline void SetHitBox(gs::Frame& F, const hitbox::Box& box) {
    F.me(v::i_left) = box.left;
    F.me(v::i_top) = box.top;
    F.me(v::i_right) = box.right;
    F.me(v::i_bottom) = box.bottom;
}

}  // namespace gk
