// o_zollnerselect: the Zollner tile in the level select: two upright
// hatched lines, the left one mirrored, crawling in opposite directions;
// the jump back after one 38-pixel hatch period is hidden by the pattern.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_zollnerselect, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_zollnerselect, Step, 0) {
    F.call(bi::event_inherited);
    F.me(v::yy) += Val(0.5);
    if (F.me(v::yy) > 38) F.me(v::yy) = 0;
}

GS_EVENT(o_zollnerselect, Draw, 0) {
    const Val x = F.me(bv::x), y = F.me(bv::y), yy = F.me(v::yy);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), 3, x, y, 1, 1, 0, k::c_white, 1);
    F.script(krl_Script_scr_applyclipshader);
    gs::draw_sprite_ext(F, spr::spr_zollnerline, 0, x - Val(30), y + yy, -1, 1, 0, k::c_white, 1);
    gs::draw_sprite_ext(F, spr::spr_zollnerline, 0, x + Val(30), y - yy, 1, 1, 0, k::c_white, 1);
    F.script(krl_Script_shadermode, 1);
    F.call(bi::event_inherited);
}
