// o_corncontroller: the Cornsweet puzzle's controller. Every block has the
// room's background colour except the faker, whose HSV value is moved a
// little up or down (always up in a brightened picture at the base
// difficulty). It keeps the phase that pulses the blocks' edge tint, shows
// or hides the moving rings with their flag, and draws the grey bars
// between the rows away from the base difficulty.
#include "game/identity/identity.h"
#include "game/library/motion.h"

using gs::Val;

GS_EVENT(o_corncontroller, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_corncontroller, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::illusioninstance) = obj::o_cornsweet;
    F.me(v::colorsin) = 0.5;
    F.me(v::illusionsstart) = gk::ReleaseCount(F, 1, 17);
    // Mended: writing `visible` through the ring object with no ring in the
    // room was the engine's error "Unable to find any instance for object
    // index", which stopped the game; a room without rings has nothing to
    // show or hide.
    if (F.call(bi::instance_number, obj::o_movingring) > 0)
        F.on(obj::o_movingring).set(bv::visible, gs::b(static_cast<bool>(F.script(krl_Script_difficulty, 4))));
}

GS_EVENT(o_corncontroller, Step, 0) {
    F.call(bi::event_inherited);
    if (F.script(krl_Script_difficulty, 3)) F.me(v::colorsin) += 0.05;
}

// Colours the block in ins: the background colour, or for the faker that
// colour with its value moved by 4 x diffmultiplier, the sign drawn from the
// seeded sequence.
GS_EVENT(o_corncontroller, User, 0) {
    Val col = F.script(krl_Script_get_bg_color);
    if (F.me(v::faker)) {
        Val diff = (Val(4) * F.g(v::diffmultiplier)) * F.script(krl_Script_schoose, -1, 1);
        if (F.g(v::brightness) > 0 && F.script(krl_Script_difficulty, 1) > 0.5) diff = gs::abs(F, diff);
        col = F.call(bi::make_colour_hsv, F.call(bi::colour_get_hue, col), F.call(bi::colour_get_saturation, col),
                     F.call(bi::colour_get_value, col) + diff);
    }
    F.on(F.me(v::ins)).set(v::clr, col);
}

// Draw End: four grey bars between and around the three rows, reaching
// well past both sides of the room; none at the base difficulty, though the
// grey stays the draw colour.
GS_EVENT(o_corncontroller, DrawEnd) {
    gs::draw_set_colour(F, k::c_gray);
    if (F.script(krl_Script_difficulty, 1)) return;
    const Val e = Val(36) + Val(2) * F.me(bv::room_width);
    for (int32_t i = 0; i < 4; ++i) {
        const Val top = Val(8 + 224 * i);
        gs::draw_rectangle(F, Val(32) - e, top, Val(32 + 6 * 192) + e, top + Val(32), gs::b(false));
    }
}
