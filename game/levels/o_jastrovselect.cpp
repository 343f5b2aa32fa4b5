// o_jastrovselect: the Jastrow tile in the level select: two small white
// Jastrow bands on a dark square, the second one moved and turned half
// round, slowly pulsing in size inside the tile.
#include "game/identity/identity.h"
#include "game/illusions_size/jastrov_shape.h"

using gs::Val;

GS_EVENT(o_jastrovselect, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_jastrovselect, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::scale) = 0.25;
    F.me(v::scalesin) = 0;
    F.me(v::xoff) = 10;
    F.me(v::yoff) = 80;
    F.me(v::startx).at(0) = F.me(bv::x);
    F.me(v::starty).at(0) = F.me(bv::y);
    F.me(v::startx).at(1) = F.me(v::startx)[0];
    F.me(v::starty).at(1) = F.me(v::starty)[0];
    jastrov::SetBaseArcs(F);
    F.me(v::alph) = 1;
    F.me(v::ang) = 0;
}

GS_EVENT(o_jastrovselect, Step, 0) {
    // The bands are placed from where the tile stands before its slide.
    F.me(v::startx).at(0) = F.me(bv::x) - Val(55);
    F.me(v::starty).at(0) = F.me(bv::y) - Val(25);
    F.me(v::startx).at(1) = F.me(v::startx)[0] + F.me(v::xoff);
    F.me(v::starty).at(1) = F.me(v::starty)[0] + F.me(v::yoff);
    F.call(bi::event_inherited);
    F.me(v::scale) -= F.call(bi::sin, F.me(v::scalesin)) * Val(0.05);
    F.me(v::scalesin) += Val(0.01);
    F.me(v::scale) += F.call(bi::sin, F.me(v::scalesin)) * Val(0.05);
}

namespace {

// Moves both arcs' start points by (dx, dy).
void Shift(gs::Frame& F, const Val& dx, const Val& dy) {
    for (int32_t e = 0; e < 2; ++e) {
        F.me(v::startx).at(e) += dx;
        F.me(v::starty).at(e) += dy;
    }
}

}  // namespace

GS_EVENT(o_jastrovselect, Draw, 0) {
    const Val x = F.me(bv::x), y = F.me(bv::y);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), 3, x, y, 1, 1, 0, -1, 1);
    F.script(krl_Script_scr_applyclipshader);
    gs::draw_sprite_ext(F, spr::spr_whitesquare, 0, x, y, 100, 100, 0, k::c_dkgray, 1);
    F.script(krl_Script_shadermode, 0);
    gs::draw_set_alpha(F, F.me(v::alph));
    F.script(krl_Script_draw_jastrov_shape, k::c_white, 3, 5, 5);
    // The second band: moved by (100, 60) and turned half round about its
    // own pivot, then put back.
    Shift(F, 100, 60);
    F.me(v::ang) += Val(180);
    F.script(krl_Script_draw_jastrov_shape, k::c_white, 3, 5, 5);
    Shift(F, -100, -60);
    F.me(v::ang) -= Val(180);
    F.call(bi::event_inherited);
}
