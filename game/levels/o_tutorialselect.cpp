// o_tutorialselect: the tutorial's tile in the level select. A level button
// that draws a slowly drifting pattern under a fixed picture; the drift
// wraps by one period of the 60 x 40 pattern, so it never jumps.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_tutorialselect, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_tutorialselect, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::xw) = 60;
    F.me(v::xh) = 40;
}

GS_EVENT(o_tutorialselect, Step, 0) {
    F.call(bi::event_inherited);
    F.me(v::xx) += 0.1;
    F.me(v::yy) -= 0.065;
    if (F.me(v::xx) > F.me(v::xw)) F.me(v::xx) -= F.me(v::xw);
    if (F.me(v::yy) < -F.me(v::xh)) F.me(v::yy) += F.me(v::xh);
}

GS_EVENT(o_tutorialselect, Draw, 0) {
    F.script(krl_Script_scr_applyclipshader);
    F.script(krl_Script_draw_sprite_repeat, F.me(bv::x) + F.me(v::xx), F.me(bv::y) + F.me(v::yy),
             spr::spr_tutorialpattern, -2, 1, -2, 2);
    gs::draw_sprite(F, spr::spr_tutorialpicture, 0, F.me(bv::x), F.me(bv::y));
    F.script(krl_Script_shadermode, 1);
    F.call(bi::event_inherited);
}
