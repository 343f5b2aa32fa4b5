// What the setting toggles share: the guard of a press, the crossfade of the
// preview and the preview drawing.
#pragma once

#include "game/identity/identity.h"

namespace menus_toggle {

// A press counts when the toggle is shown, the credits are not, its entry
// slide is over, no transition runs and the press began on it.
inline bool PressAllowed(gs::Frame& F) {
    if (!F.me(bv::visible)) return false;
    if (F.script(krl_Script_menustate) == gs::Val(2)) return false;
    if (F.me(bv::y) != F.me(bv::ystart)) return false;
    if (F.script(krl_Script_transition_active) > gs::Val(0.5)) return false;
    return static_cast<bool>(F.me(v::i_held));
}

// The preview's share of the on picture follows the setting, 0.05 a step.
inline void Crossfade(gs::Frame& F, bool on) {
    if (on)
        F.me(v::togglealph) = gs::min(F, F.me(v::togglealph) + gs::Val(0.05), 1);
    else
        F.me(v::togglealph) = gs::max(F, F.me(v::togglealph) - gs::Val(0.05), 0);
}

// The large preview above the toggle while it holds the focus: a black
// backing, the off picture and the on picture over it.
inline void Preview(gs::Frame& F, int32_t xoffset, int32_t sprite) {
    using gs::Val;
    const Val alpha = F.me(v::selectalph);
    gs::draw_set_alpha(F, alpha);
    const Val px = F.me(bv::x) - Val(xoffset);
    const Val py = F.me(bv::y) - Val(270);
    F.call(bi::draw_rectangle_colour, px - Val(330), py - Val(190), px + Val(330), py + Val(190), 0, 0, 0, 0, 0);
    gs::draw_set_alpha(F, 1);
    if (F.me(v::togglealph) != Val(1)) gs::draw_sprite_ext(F, sprite, 0, px, py, 1, 1, 0, -1, alpha);
    gs::draw_sprite_ext(F, sprite, 1, px, py, 1, 1, 0, -1, alpha * F.me(v::togglealph));
}

// The setting flipped: read as a truth value, written as 1 or 0.
inline gs::Val Flip(gs::Frame& F, gs::GameVar setting) {
    F.g(setting) = gs::b(!F.g(setting));
    return F.g(setting);
}

}  // namespace menus_toggle
