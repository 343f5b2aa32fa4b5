// o_colorillusionselect: the colour-contrast tile in the level select. It
// shows a 5 x 5 grid of miniature figures whose centres share one mid grey
// while their surrounds are greys of different lightness; every third step
// one surround takes a new lightness, so the equal centres seem to change.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_colorillusionselect, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_colorillusionselect, Create, 0) {
    F.call(bi::event_inherited);
    const Val a = 35;
    // 26 surrounds (the last one is never drawn), then the centre grey.
    // Hue first, then value: the seeded stream's order.
    for (Val i = 0; i <= 25; ++i) {
        const Val hue = F.script(krl_Script_srandom_range, a, Val(255) - a);
        const Val value = F.script(krl_Script_sirandom_range, 20, 120);
        F.me(v::outercolor).at(i) = F.call(bi::make_colour_hsv, hue, 0, value);
    }
    F.me(v::centercolor) = F.call(bi::make_colour_hsv, F.script(krl_Script_srandom_range, a, Val(255) - a), 0, 128);
    F.me(bv::alarm, 0) = 1;
}

// One surround takes a new lightness, keeping its hue and saturation.
GS_EVENT(o_colorillusionselect, Alarm, 0) {
    const Val r = F.script(krl_Script_sirandom_range, 0, F.call(bi::array_length_1d, F.me(v::outercolor)) - Val(1));
    const Val old = F.me(v::outercolor)[r];
    F.me(v::outercolor).at(r) = F.call(bi::make_colour_hsv, F.call(bi::colour_get_hue, old),
                                        F.call(bi::colour_get_saturation, old), F.script(krl_Script_srandom, 255));
    F.me(bv::alarm, 0) = 3;
}

GS_EVENT(o_colorillusionselect, Step, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_colorillusionselect, Draw, 0) {
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), 3, F.me(bv::x), F.me(bv::y), 1, 1, 0, k::c_white, 1);
    F.script(krl_Script_scr_applyclipshader);
    const Val x0 = -(F.me(bv::sprite_width) / Val(4)) - Val(19);
    for (Val i = 0; i != F.call(bi::array_length_1d, F.me(v::outercolor)) - Val(1); ++i) {
        const Val row = F.call(bi::floor, i / Val(5));
        const Val column = i - Val(5) * row;
        const Val dy = F.script(krl_Script_even, column) ? Val(-48) : Val(-60);
        const Val px = F.me(bv::x) + x0 + Val(25) * column, py = F.me(bv::y) + Val(25) * row + dy;
        gs::draw_sprite_ext(F, spr::spr_colorminiature, 0, px, py, 0.1, 0.1, 0, F.me(v::outercolor)[i], 1);
        gs::draw_sprite_ext(F, spr::spr_colorminiature, 1, px, py, 0.1, 0.1, 0, F.me(v::centercolor), 1);
    }
    F.script(krl_Script_shadermode, 1);
    F.call(bi::event_inherited);
}
