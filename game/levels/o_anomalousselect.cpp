// o_anomalousselect: the anomalous-motion tile in the level select: a grid
// of small figures, each turned 36 degrees against its neighbours, cut to
// the tile and slowly bobbing up and down. The grid's corner (xx, yy) is
// taken once, where the tile stands when it is made.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_anomalousselect, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_anomalousselect, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::xx) = F.me(bv::x) - F.me(bv::sprite_width) / Val(2);
    F.me(v::yy) = F.me(bv::y) - F.me(bv::sprite_height) * Val(3);
    F.me(v::sinus) = 1.5707963267948966;
}

GS_EVENT(o_anomalousselect, Step, 0) {
    F.call(bi::event_inherited);
    F.me(v::sinus) += 0.01;
    if (F.me(v::sinus) >= Val(6.28318530717959)) F.me(v::sinus) -= Val(6.28318530717959);
    F.me(v::yy) += F.call(bi::sin, F.me(v::sinus)) * Val(0.35);
}

GS_EVENT(o_anomalousselect, Draw, 0) {
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), 3, F.me(bv::x), F.me(bv::y), 1, 1, 0, k::c_white, 1);
    F.script(krl_Script_scr_applyclipshader);
    const Val xx = F.me(v::xx), yy = F.me(v::yy);
    for (int32_t i = 0; i <= 7; ++i)
        for (int32_t j = 0; j <= 11; ++j)
            gs::draw_sprite_ext(F, spr::spr_anomalousminiature, 4, xx + Val(25 * i), yy + Val(25 * j), 0.25, 0.25,
                                Val(i + j) / Val(10) * Val(360), k::c_white, 1);
    F.script(krl_Script_shadermode, 1);
    F.call(bi::event_inherited);
}
