// o_munkerselect: the Munker tile in the level select: the Munker picture
// repeated over the tile, sliding slowly to the left without end.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_munkerselect, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_munkerselect, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::xw) = F.call(bi::sprite_get_width, spr::spr_munkertile);
}

// A quarter pixel a step, jumping back by one copy's width, which the
// tiling hides.
GS_EVENT(o_munkerselect, Step, 0) {
    F.call(bi::event_inherited);
    F.me(v::xx) -= 0.25;
    if (F.me(v::xx) > F.me(v::xw)) F.me(v::xx) -= F.me(v::xw);
    if (F.me(v::xx) < -F.me(v::xw).get()) F.me(v::xx) += F.me(v::xw);
}

GS_EVENT(o_munkerselect, Draw, 0) {
    F.script(krl_Script_scr_applyclipshader);
    F.script(krl_Script_draw_sprite_repeat, F.me(bv::x) + F.me(v::xx), F.me(bv::y) + F.me(v::yy),
             spr::spr_munkertile, -1, 1, -5, 5);
    F.script(krl_Script_shadermode, 1);
    F.call(bi::event_inherited);
}
