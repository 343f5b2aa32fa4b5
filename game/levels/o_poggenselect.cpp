// o_poggenselect: the Poggendorff tile in the level select: five short
// black lines, each at its own seeded angle, sliding back and forth along
// themselves behind a grey band.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_poggenselect, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_poggenselect, Create, 0) {
    F.call(bi::event_inherited);
    for (int32_t i = 0; i != 5; ++i) F.me(v::rot).at(i) = F.script(krl_Script_srandom_range, 5, 10);
    F.me(v::float_ysin) = 0;
    F.me(v::wperc) = 0.5;
}

GS_EVENT(o_poggenselect, Step, 0) {
    F.call(bi::event_inherited);
    F.me(v::wperc) = 0.5;
    F.me(v::float_ysin) += Val(0.01);
    F.me(v::wperc) += F.call(bi::sin, F.me(v::float_ysin)) * Val(0.15);
}

GS_EVENT(o_poggenselect, Draw, 0) {
    const Val x = F.me(bv::x), y = F.me(bv::y), w = F.me(v::wperc);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), 3, x, y, 1, 1, 0, -1, 1);
    F.script(krl_Script_shadermode, 0);
    const Val behind = Val(-80) * (Val(1) - w), ahead = Val(80) * w;
    for (int32_t i = 0; i < 5; ++i)
        F.script(krl_Script_draw_line_rotated, x - Val(10), y - Val(30) + Val(15 * i), behind, 0, ahead, 0, 3, 0, 0,
                 F.me(v::rot)[i]);
    F.script(krl_Script_scr_applyclipshader);
    gs::draw_set_colour(F, k::c_gray);
    gs::draw_rectangle(F, x - Val(25), y - Val(70), x + Val(5), y + Val(70), 0);
    gs::draw_set_colour(F, 0);
    F.call(bi::event_inherited);
}
