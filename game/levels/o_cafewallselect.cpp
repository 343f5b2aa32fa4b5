// o_cafewallselect: the cafe-wall tile in the level select: a miniature
// wall of ten rows, every second row creeping sideways against the others.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_cafewallselect, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_cafewallselect, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::xoff) = 0;
}

GS_EVENT(o_cafewallselect, Step, 0) {
    F.call(bi::event_inherited);
    F.me(v::xoff) += Val(0.25);
    if (F.me(v::xoff) > 72) F.me(v::xoff) -= Val(72);
}

GS_EVENT(o_cafewallselect, Draw, 0) {
    const Val x = F.me(bv::x), y = F.me(bv::y);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), 3, x, y, 1, 1, 0, k::c_white, 1);
    F.script(krl_Script_scr_applyclipshader);
    for (int32_t k = 0; k != 10; ++k) {
        const Val o = F.script(krl_Script_even, k) ? Val(F.me(v::xoff)) : Val(0);
        gs::draw_sprite_ext(F, spr::spr_cafewallrow, 0, x + o, y - Val(50) + Val(k * 18), 0.25, 0.25, 0, k::c_white, 1);
    }
    F.call(bi::event_inherited);
}
