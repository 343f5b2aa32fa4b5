// o_cornsweet: one block of the Cornsweet puzzle, 192 pixels square, in the
// colour its controller gave it. At the base difficulty only a faint light
// or dark overlay tile shows (a checkerboard over the rows) and the faker a
// disc; otherwise the block is a square with a Cornsweet edge at each
// border: a light gradient on one side, a dark one on the other. Picked or
// won, its overlays fade; with the drift distraction the rows slide
// sideways, the middle row the other way.
#include "game/identity/identity.h"
#include "game/library/hit_box.h"

using gs::Val;

namespace {

// The blocks whose overlay is dark: a checkerboard over rows of six.
bool DarkTile(const Val& iid) {
    for (int k : {1, 3, 5, 6, 8, 10, 13, 15, 17})
        if (iid == k) return true;
    return false;
}

}  // namespace

GS_EVENT(o_cornsweet, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_cornsweet, Create, 0) {
    F.call(bi::event_inherited);
    gk::SetHitBox(F, hitbox::o_cornsweet);
    F.me(v::i_wraphoroff) = 0;
    F.me(v::clr) = k::c_white;
    F.me(v::number_x) = 72;
    F.me(v::number_y) = 76;
    F.me(v::wrapping) = 0;
}

GS_EVENT(o_cornsweet, Step, 0) {
    F.call(bi::event_inherited);
    if (F.me(v::accusedstate) != 0 || F.g(v::won))
        F.me(bv::image_alpha) = gs::max(F, 0, F.me(bv::image_alpha) - Val(0.05));
    // The drift wraps the rows round the room: set up once the controller
    // has numbered the blocks.
    if (F.script(krl_Script_difficulty, 5) > 0.5 && !F.me(v::wrapping) &&
        F.on(obj::o_corncontroller).get(v::inited)) {
        F.me(v::wrapping) = 1;
        F.me(v::i_horwrap) = 1;
        F.me(v::wraphorizontal) = 1;
        F.me(v::i_wrapped) = 1;
        F.on(obj::o_focus).set(v::animated, 0);
        F.script(krl_Script_focus_wrap_leftright, obj::o_cornsweet, 6);
    }
    if (F.script(krl_Script_difficulty, 5)) {
        const bool middleRow = F.me(v::nid) >= 6 && F.me(v::nid) <= 11;
        F.me(bv::x) += middleRow ? Val(-0.5) : Val(0.5);
    }
}

// Picked: a hit when the colour differs from the background.
GS_EVENT(o_cornsweet, User, 0) {
    const bool hit = F.me(v::clr) != F.script(krl_Script_get_bg_color);
    F.script(krl_Script_scr_validate, F.me(bv::x), F.me(bv::y), hit ? 1 : 0);
}

// One copy.
GS_EVENT(o_cornsweet, User, 1) {
    const Val bx = F.me(bv::x) + F.me(v::i_xoff), y = F.me(bv::y);
    const Val clr = F.me(v::clr);
    F.script(krl_Script_shadermode, 1);
    gs::draw_set_colour(F, clr);
    gs::draw_set_alpha(F, 1);
    if (F.script(krl_Script_difficulty, 1)) {
        if (clr != F.script(krl_Script_get_bg_color)) {
            F.script(krl_Script_shadermode, 0);
            F.call(bi::draw_circle, bx, y, 80, gs::b(false));
            F.script(krl_Script_shadermode, 1);
        }
        const Val colour = DarkTile(F.me(v::iid)) ? Val(0) : Val(k::c_white);
        gs::draw_set_colour(F, colour);
        gs::draw_sprite_ext(F, spr::spr_cornsweet_overlay, 0, bx, y, 1, 1, 0, colour,
                            Val(0.1) * F.me(bv::image_alpha));
    } else {
        const Val s = 96;
        gs::draw_rectangle(F, bx - s, y - s, bx + s, y + s, gs::b(false));
        gs::draw_set_colour(F, k::c_white);
        // Two complementary greys: the light and the dark side of an edge.
        const Val tint = Val(128) + Val(128) * F.call(bi::sin, F.on(obj::o_corncontroller).get(v::colorsin));
        const Val c1 = F.call(bi::make_color_hsv, 0, 0, tint);
        const Val c2 = F.call(bi::make_color_hsv, 0, 0, Val(256) - tint);
        const Val a = Val(0.05) * F.me(bv::image_alpha);
        gs::draw_sprite_ext(F, spr::spr_cornsweet_left, 0, bx - s, y, 1, 1, 0, c1, a);
        gs::draw_sprite_ext(F, spr::spr_cornsweet_right, 0, bx + s, y, 1, 1, 0, c2, a);
        // The outer borders of a row get their missing halves from the
        // first and the last block.
        const Val nid = F.me(v::nid);
        if ((nid + Val(5)) % Val(6) - Val(5) == 0)
            gs::draw_sprite_ext(F, spr::spr_cornsweet_right, 0, bx - s, y, 1, 1, 0, c2, a);
        if (nid % Val(6) - Val(5) == 0) gs::draw_sprite_ext(F, spr::spr_cornsweet_left, 0, bx + s, y, 1, 1, 0, c1, a);
    }
    gs::draw_set_alpha(F, 1);
}
