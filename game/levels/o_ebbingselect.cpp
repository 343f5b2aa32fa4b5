// o_ebbingselect: the Ebbinghaus tile in the level select. Four small
// Ebbinghaus figures near its corners turn slowly, the two of each diagonal
// alike, one pair one way and the other pair the other way.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_ebbingselect, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_ebbingselect, Step, 0) {
    F.call(bi::event_inherited);
    F.me(v::xx) += Val(0.4);
    F.me(v::yy) += Val(0.5);
    if (F.me(v::xx) > 360) F.me(v::xx) -= Val(360);
    if (F.me(v::yy) > 360) F.me(v::yy) -= Val(360);
}

GS_EVENT(o_ebbingselect, Draw, 0) {
    const Val x = F.me(bv::x), y = F.me(bv::y);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), 3, x, y, 1, 1, 0, k::c_white, 1);
    F.script(krl_Script_scr_applyclipshader);
    F.me(v::dist) = 35;
    const Val xx = F.me(v::xx), yy = F.me(v::yy);
    const auto figure = [&](int32_t image, const Val& px, const Val& py, const Val& angle) {
        gs::draw_sprite_ext(F, spr::spr_ebbingminiature, image, px, py, 1, 1, angle, k::c_white, 1);
    };
    figure(0, x + Val(35), y + Val(35), yy);
    figure(1, x + Val(35), y - Val(35), Val(180) - yy);
    figure(1, x - Val(35), y + Val(35), Val(90) - xx);
    figure(0, x - Val(35), y - Val(35), xx + Val(270));
    F.script(krl_Script_shadermode, 1);
    F.call(bi::event_inherited);
}
