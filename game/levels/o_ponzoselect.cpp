// o_ponzoselect: the Ponzo tile in the level select: a corridor of black
// rectangle frames streaming outwards from the tile's middle, a new frame
// fading in at the centre, with four corner lines running outwards.
#include "game/identity/identity.h"

using gs::Val;

namespace {

// The frame at phase t: three outlines, each half a pixel further out.
void DrawFrame(gs::Frame& F, const Val& t) {
    const Val x = F.me(bv::x), cy = F.me(bv::y) + Val(10);
    const Val w = Val(18) + t * (Val(10) + t * Val(0));
    const Val h = Val(12) + t * (Val(7) + t * Val(0));
    for (const Val& grow : {Val(0), Val(0.5), Val(1)})
        gs::draw_rectangle(F, x - w - grow, cy - h - grow, x + w + grow, cy + h + grow, gs::b(true));
}

}  // namespace

GS_EVENT(o_ponzoselect, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_ponzoselect, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::offset) = 0;
}

GS_EVENT(o_ponzoselect, Step, 0) {
    F.call(bi::event_inherited);
    F.me(v::offset) += Val(0.015);
    if (F.me(v::offset) >= 1) F.me(v::offset) -= Val(1);
}

GS_EVENT(o_ponzoselect, Draw, 0) {
    const Val x = F.me(bv::x), y = F.me(bv::y), cy = y + Val(10);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), 3, x, y, 1, 1, 0, -1, 1);
    F.script(krl_Script_scr_applyclipshader);
    gs::draw_set_colour(F, 0);
    const Val offset = F.me(v::offset);
    for (int32_t i = 0; i < 10; ++i) DrawFrame(F, Val(i) + offset);
    gs::draw_set_alpha(F, F.me(bv::image_alpha) * offset);
    DrawFrame(F, offset - Val(1));
    gs::draw_set_alpha(F, F.me(bv::image_alpha));
    F.script(krl_Script_shadermode, 0);
    F.call(bi::draw_line_width, x - Val(18), cy - Val(12), x - Val(10 * 10 * 0.6), cy - Val(10 * 7 * 0.6), 2);
    F.call(bi::draw_line_width, x - Val(18), cy + Val(12), x - Val(10 * 10 * 0.475), cy + Val(10 * 7 * 0.475), 2);
    F.call(bi::draw_line_width, x + Val(18), cy + Val(12), x + Val(10 * 10 * 0.475), cy + Val(10 * 7 * 0.475), 2);
    F.call(bi::draw_line_width, x + Val(18), cy - Val(12), x + Val(10 * 10 * 0.6), cy - Val(10 * 7 * 0.6), 2);
    F.script(krl_Script_shadermode, 1);
    F.call(bi::event_inherited);
}
