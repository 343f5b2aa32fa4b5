// o_ehrensteinselect: the Ehrenstein tile in the level select. A strip of
// the background pattern scrolls slowly sideways under a small black
// square whose edges bow slightly outwards.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_ehrensteinselect, PreCreate, 0) { F.call(bi::event_inherited); }

// The tile's own values come before the parent's Create.
GS_EVENT(o_ehrensteinselect, Create, 0) {
    F.me(v::movex) = 1;
    F.me(v::maxx) = 75;
    F.call(bi::event_inherited);
}

GS_EVENT(o_ehrensteinselect, Step, 0) {
    F.me(v::movex) = (F.me(v::movex) + Val(0.5)) % F.me(v::maxx);
    F.call(bi::event_inherited);
}

GS_EVENT(o_ehrensteinselect, Draw, 0) {
    const Val x = F.me(bv::x), y = F.me(bv::y);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), 3, x, y, 1, 1, 0, -1, 1);
    F.script(krl_Script_scr_applyclipshader);
    F.script(krl_Script_draw_sprite_repeat, x + F.me(v::movex), y, spr::spr_ehrensteintile, -2, 1, 0, 0);
    F.script(krl_Script_shadermode, 0);
    gs::draw_set_colour(F, 0);
    // The square's corners lie 25 from its centre along the axes; each
    // control point lies 2 outside its corner, so the edges bow out.
    const Val cx = x + Val(29), cy = y + Val(14);
    const int32_t r = 25, handle = 2, segments = 8;
    const Val width = Val(3) + Val(0.4);
    F.script(krl_Script_draw_bezier, cx, cy - Val(r), 0, -handle, handle, 0, r, r, width, segments);
    F.script(krl_Script_draw_bezier, cx + Val(r), cy, 0, handle, handle, 0, -r, r, width, segments);
    F.script(krl_Script_draw_bezier, cx, cy + Val(r), 0, handle, -handle, 0, -r, -r, width, segments);
    F.script(krl_Script_draw_bezier, cx - Val(r), cy, 0, -handle, -handle, 0, r, -r, width, segments);
    // The dots take the line's width before its extra 0.4.
    const Val dot = Val(3) / Val(2);
    F.call(bi::draw_circle, cx, cy - Val(r), dot, gs::b(false));
    F.call(bi::draw_circle, cx, cy + Val(r), dot, gs::b(false));
    F.call(bi::draw_circle, cx - Val(r), cy, dot, gs::b(false));
    F.call(bi::draw_circle, cx + Val(r), cy, dot, gs::b(false));
    F.call(bi::event_inherited);
}
