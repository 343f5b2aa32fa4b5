// o_hermannselect: the Hermann-grid tile in the level select: the grid
// picture, tiled and cut to the tile, scrolling slowly to the right without
// end.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_hermannselect, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_hermannselect, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::xw) = F.call(bi::sprite_get_width, spr::spr_hermanntile);
}

GS_EVENT(o_hermannselect, Step, 0) {
    F.call(bi::event_inherited);
    F.me(v::xx) += 0.25;
    if (F.me(v::xx) > F.me(v::xw)) F.me(v::xx) -= F.me(v::xw);
}

// Three columns and two rows of the picture from (x + xx, y + yy).
GS_EVENT(o_hermannselect, Draw, 0) {
    F.script(krl_Script_scr_applyclipshader);
    F.script(krl_Script_draw_sprite_repeat, F.me(bv::x) + F.me(v::xx), F.me(bv::y) + F.me(v::yy),
             spr::spr_hermanntile, -2, 0, 0, 1);
    F.script(krl_Script_shadermode, 1);
    F.call(bi::event_inherited);
}
