// o_blockerorb: a dark disc with a thin white rim that sits on the player's
// point of attention (the pointer, or the focus highlight under key
// navigation), hiding the figure about to be picked. It takes no input and
// leaves the puzzle alone; it fades in after a short delay and down to a
// faint trace once the puzzle is won.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_blockerorb, PreCreate, 0) { F.call(bi::event_inherited); }

// The negative start alpha is a delay of ten steps before the fade-in.
GS_EVENT(o_blockerorb, Create, 0) {
    F.me(v::xoff) = 5;
    F.me(v::yoff) = 5;
    F.me(v::alph) = -0.5;
}

GS_EVENT(o_blockerorb, Step, 0) {
    if (F.g(v::inputmethod) == 1) {
        if (F.call(bi::instance_exists, obj::o_focus)) {
            F.me(bv::x) = F.on(obj::o_focus).get(v::drawx);
            F.me(bv::y) = F.on(obj::o_focus).get(v::drawy);
        }
    } else {
        F.me(bv::x) = F.me(bv::mouse_x);
        F.me(bv::y) = F.me(bv::mouse_y);
    }
    if (F.g(v::won))
        F.me(v::alph) = gs::max(F, 0.1, F.me(v::alph) - Val(0.05));
    else
        F.me(v::alph) = gs::min(F, 1, F.me(v::alph) + Val(0.05));
}

// A white disc of radius 100 under a black one of radius 95, in the
// overlay shader; the colour and alpha are left as set.
GS_EVENT(o_blockerorb, Draw, 0) {
    if (F.me(v::alph) <= 0) return;
    const Val cx = F.me(bv::x) + F.me(v::xoff), cy = F.me(bv::y) + F.me(v::yoff);
    F.script(krl_Script_shadermode, 0);
    gs::draw_set_alpha(F, F.me(v::alph));
    gs::draw_set_colour(F, k::c_white);
    F.call(bi::draw_circle, cx, cy, 100, 0);
    gs::draw_set_colour(F, k::c_black);
    F.call(bi::draw_circle, cx, cy, 95, 0);
    F.script(krl_Script_shadermode, 1);
}
