// o_mullerselect: the Mueller-Lyer tile in the level select: a row of five
// small Mueller-Lyer figures, arrowheads and tails in turn, bobbing in a
// travelling wave inside the tile.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_mullerselect, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_mullerselect, Step, 0) {
    F.call(bi::event_inherited);
    F.me(v::yy) += Val(0.02);
    // The wrap lies a little short of a full turn: the wave jumps a bit.
    if (F.me(v::yy) > 6.25) F.me(v::yy) = 0;
}

GS_EVENT(o_mullerselect, Draw, 0) {
    const Val x = F.me(bv::x), y = F.me(bv::y), yy = F.me(v::yy);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), 3, x, y, 1, 1, 0, -1, 1);
    F.script(krl_Script_scr_applyclipshader);
    for (int32_t k = 0; k < 5; ++k)
        gs::draw_sprite_ext(F, spr::spr_mullertile, k % 2, x + Val(15) + Val((k - 2) * 18),
                            y + Val(15) * F.call(bi::sin, yy + Val(k)), 0.7, 0.7, 0, -1, 1);
    F.script(krl_Script_shadermode, 1);
    F.call(bi::event_inherited);
}
