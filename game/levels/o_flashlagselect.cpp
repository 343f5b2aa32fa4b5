// o_flashlagselect: the flash-lag tile in the level select: on a dark
// square inside the tile a white bar turns one degree per step about a hub,
// and a tick outside its tip follows in jumps to the nearest multiple of
// ten degrees.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_flashlagselect, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_flashlagselect, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::flashrange) = 45;
    F.me(v::flashdeg) = 10;
    F.me(v::startoff) = 0;
    F.me(v::offset) = 0;
    F.me(v::ang) = 0;
}

GS_EVENT(o_flashlagselect, Step, 0) {
    F.call(bi::event_inherited);
    F.me(v::ang) += 1;
}

// The hub and the bar take the draw alpha in force when the Draw begins.
GS_EVENT(o_flashlagselect, Draw, 0) {
    const Val x = F.me(bv::x), y = F.me(bv::y);
    const Val cx = x + Val(18), cy = y + Val(10);
    const Val white = k::c_white;
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), 3, x, y, 1, 1, 0, white, 1);
    F.script(krl_Script_scr_applyclipshader);
    gs::draw_sprite_ext(F, spr::spr_whitesquare, 0, x, y, 100, 100, 0, k::c_dkgray, 1);
    F.script(krl_Script_shadermode, 0);
    gs::draw_set_colour(F, white);
    F.call(bi::draw_circle, cx, cy, 5, gs::b(false));
    const Val ang = F.me(v::ang), startoff = F.me(v::startoff);
    F.script(krl_Script_draw_line_rotated, cx, cy, 0, 0, 20, 0, 3, white, white, ang + startoff);
    const Val deg = F.me(v::flashdeg), range = F.me(v::flashrange);
    const Val m = ang % deg;
    if (m <= range || deg - m <= range) {
        const Val fp = F.call(bi::round, ang / deg) * deg + F.me(v::offset);
        gs::draw_set_alpha(F, 0.75);
        F.script(krl_Script_draw_line_rotated, cx, cy, 25, 0, 40, 0, 3, white, white, fp + startoff);
    }
    F.call(bi::event_inherited);
}
