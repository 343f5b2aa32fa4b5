// o_tillusionselect: the T-line tile in the level select: four small T
// glyphs on the corners of a square, each diagonal cycling through the
// glyph animation in step, the two diagonals nine frames apart.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_tillusionselect, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_tillusionselect, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::anim1) = 0;
    F.me(v::anim2) = 9;
    F.me(v::anim3) = 9;
    F.me(v::anim4) = 0;
}

GS_EVENT(o_tillusionselect, Step, 0) {
    F.call(bi::event_inherited);
    F.me(v::anim1) += Val(0.2);
    F.me(v::anim2) += Val(0.2);
    F.me(v::anim3) += Val(0.2);
    F.me(v::anim4) += Val(0.2);
}

GS_EVENT(o_tillusionselect, Draw, 0) {
    const Val x = F.me(bv::x), y = F.me(bv::y);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), 3, x, y, 1, 1, 0, k::c_white, 1);
    F.script(krl_Script_scr_applyclipshader);
    const auto glyph = [&](const Val& frame, const Val& gx, const Val& gy) {
        gs::draw_sprite_ext(F, spr::spr_tglyph, frame, gx, gy, 0.6, 0.6, 0, 0, 1);
    };
    glyph(F.me(v::anim1), x - Val(32), y - Val(32));
    glyph(F.me(v::anim2), x + Val(32), y - Val(32));
    glyph(F.me(v::anim3), x - Val(32), y + Val(32));
    glyph(F.me(v::anim4), x + Val(32), y + Val(32));
    F.call(bi::event_inherited);
}
