// o_munkerline: one bar of the Munker puzzle, a column of grey segments 80
// pixels wide, one on every other stripe of the controller's stripe layer;
// bars at even positions sit one stripe off from those at odd positions,
// so equal greys seem to differ. Even bars get a light backing panel with
// the panel distraction. A wrong pick, or the win, closes the segments into
// a solid bar.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_munkerline, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_munkerline, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::i_left) = -20;
    F.me(v::i_right) = 100;
    F.me(v::i_top) = 0;
    F.me(v::i_bottom) = F.me(bv::room_height);
    F.me(v::i_wrapped) = 0;
    F.me(v::number_x) = 40;
    F.me(v::number_y) = F.me(bv::room_height) - Val(30);
    F.me(v::cursorposy) = -20;
    F.me(v::color) = k::c_gray;
    F.me(v::lostoffset) = 1;
    F.me(v::alph) = 0;
    if (F.script(krl_Script_difficulty, 3)) F.me(v::alph) = 1;
}

GS_EVENT(o_munkerline, Step, 0) {
    F.call(bi::event_inherited);
    if (F.me(v::accusedstate) == 1 || F.g(v::won)) {
        F.me(v::lostoffset) = gs::min(F, 2, F.me(v::lostoffset) + Val(0.05));
        F.me(v::alph) = gs::max(F, 0, F.me(v::alph) - Val(0.035));
    } else if (F.script(krl_Script_difficulty, 3)) {
        F.me(v::alph) = gs::min(F, 1, F.me(v::alph) + Val(0.1));
    } else {
        F.me(v::alph) = gs::max(F, 0, F.me(v::alph) - Val(0.1));
    }
}

// Picked: a hit when the grey is the faker's; the mark at the bar's middle.
GS_EVENT(o_munkerline, User, 0) {
    const bool hit = F.me(v::color) == F.on(obj::o_munkercontroller).get(v::fakecolor);
    F.script(krl_Script_scr_validate, F.me(bv::x) + F.me(v::i_right) * Val(0.5),
             F.me(bv::y) + F.me(v::i_bottom) * Val(0.5), hit ? 1 : 0);
}

// The bar, opaque: blending is off while the segments are drawn.
GS_EVENT(o_munkerline, User, 1) {
    F.script(krl_Script_shadermode, 0);
    F.call(bi::gpu_set_blendenable, gs::b(false));
    gs::draw_set_alpha(F, 1);
    const Val sp = F.on(obj::o_munkercontroller).get(v::spacing);
    Val count = F.call(bi::floor, Val(350) / sp);
    Val offset = 0;
    const Val iid = F.me(v::iid);
    if (F.script(krl_Script_even, iid)) {
        offset = -sp;
        count += 1;
    }
    const Val width = 80;
    const Val x = F.me(bv::x), y = F.me(bv::y);
    if (F.me(v::alph) > 0 && F.script(krl_Script_even, iid) > 0.5) {
        F.call(bi::gpu_set_blendenable, gs::b(true));
        gs::draw_set_colour(F, F.call(bi::make_color_hsv, 0, 0, 230));
        gs::draw_set_alpha(F, F.me(v::alph));
        gs::draw_rectangle(F, x - Val(30), y + F.me(v::i_top) - sp, x + width + Val(30),
                           y + F.me(v::i_bottom) - Val(1), gs::b(false));
        F.call(bi::gpu_set_blendenable, gs::b(false));
    }
    gs::draw_set_colour(F, F.me(v::color));
    gs::draw_set_alpha(F, 1);
    const Val h = sp * F.me(v::lostoffset);
    for (Val k = 0; k <= count; ++k) {
        const Val t = y + offset + k * sp * Val(2);
        gs::draw_rectangle(F, x, t, x + width, t + h - Val(1), gs::b(false));
    }
    F.call(bi::gpu_set_blendenable, gs::b(true));
}
