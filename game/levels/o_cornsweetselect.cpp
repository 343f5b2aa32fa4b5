// o_cornsweetselect: the Cornsweet tile in the level select: four tilted
// Cornsweet edges on a light grey square, their two halves swapping
// lightness over and over.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_cornsweetselect, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_cornsweetselect, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::colorsin) = 0.5;
}

GS_EVENT(o_cornsweetselect, Step, 0) {
    F.call(bi::event_inherited);
    F.me(v::colorsin) += 0.05;
}

GS_EVENT(o_cornsweetselect, Draw, 0) {
    const Val x = F.me(bv::x), y = F.me(bv::y);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), 3, x, y, 1, 1, 0, -1, 1);
    F.script(krl_Script_scr_applyclipshader);
    gs::draw_set_colour(F, 11776947);
    gs::draw_rectangle(F, x - Val(100), y - Val(100), x + Val(100), y + Val(100), gs::b(false));
    const Val tint = Val(128) + Val(128) * F.call(bi::sin, F.me(v::colorsin));
    const Val c1 = F.call(bi::make_color_hsv, 0, 0, tint);
    const Val c2 = F.call(bi::make_color_hsv, 0, 0, Val(256) - tint);
    const Val a = Val(0.25) * F.me(bv::image_alpha);
    for (int32_t k : {-30, 0, 30, 60}) {
        const Val ex = x - Val(15) + Val(k);
        gs::draw_sprite_ext(F, spr::spr_cornsweet_left, 0, ex, y, 0.3, 1, 10, c1, a);
        gs::draw_sprite_ext(F, spr::spr_cornsweet_right, 0, ex, y, 0.3, 1, 10, c2, a);
    }
    F.call(bi::event_inherited);
}
