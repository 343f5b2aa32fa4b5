// o_contourselect: the illusory-contour tile in the level select. A small
// triangle figure, black on a light grey inner triangle, turns slowly while
// the mouths of its three discs open and close. It draws its discs itself,
// without the puzzle controller's surfaces.
#include "game/identity/identity.h"
#include "game/library/game_constants.h"

using gs::Val;


GS_EVENT(o_contourselect, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_contourselect, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::dist) = 40;
    F.me(v::openedmouth) = 300;
    F.me(v::opendir) = 1.5;
    F.me(v::innercolor) = 15066597;
    F.me(v::alph) = 1;
    F.me(v::rot) = 0;
}

GS_EVENT(o_contourselect, Step, 0) {
    F.call(bi::event_inherited);
    F.me(v::openedmouth) += F.me(v::opendir);
    if (F.me(v::openedmouth) > 315 || F.me(v::openedmouth) < 225) {
        F.me(v::openedmouth) = F.call(bi::clamp, F.me(v::openedmouth), 225, 315);
        F.me(v::opendir) = -F.me(v::opendir).get();
    }
    F.me(v::rot) += Val(0.002);
}

GS_EVENT(o_contourselect, Draw, 0) {
    F.script(krl_Script_shadermode, 1);
    const Val x = F.me(bv::x), y = F.me(bv::y), dist = F.me(v::dist), rot = F.me(v::rot);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), 3, x, y, 1, 1, 0, -1, 1);
    // The preview's centre lies 10 right of and 20 below the tile's place.
    const auto px = [&](const Val& theta) { return x + Val(gs::cos(F, theta)) * dist + Val(10); };
    const auto py = [&](const Val& theta) { return y - F.call(bi::sin, theta) * dist + Val(20); };
    const auto angle = [&](int32_t i, gs::Real start) { return Val(i) / Val(3) * Val(2 * gk::pi) + Val(start) + rot; };
    F.script(krl_Script_scr_applyclipshader, 0);
    for (int32_t i = 0; i < 3; ++i) {
        const Val a = angle(i, -gk::pi / 2), b = angle((i + 1) % 3, -gk::pi / 2);
        F.call(bi::draw_line_width_color, px(a), py(a), px(b), py(b), 3, 0, 0);
    }
    F.script(krl_Script_scr_applyclipshader);
    const Val c0 = angle(0, gk::pi / 2), c1 = angle(1, gk::pi / 2), c2 = angle(2, gk::pi / 2);
    const Val inner = F.me(v::innercolor);
    F.call(bi::draw_triangle_color, px(c0), py(c0), px(c1), py(c1), px(c2), py(c2), inner, inner, inner, gs::b(false));
    const Val sweep = F.me(v::openedmouth);
    for (int32_t i = 0; i < 3; ++i) {
        const Val theta = angle(i, gk::pi / 2);
        F.script(krl_Script_draw_pie, px(theta) + Val(1), py(theta) + Val(1), sweep, 360, 0, 15, F.me(v::alph),
                 F.call(bi::radtodeg, theta) - Val(180) * sweep / Val(360));
    }
    F.script(krl_Script_shadermode, 1);
    F.call(bi::event_inherited);
}
