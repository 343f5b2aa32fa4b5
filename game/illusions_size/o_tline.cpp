// o_tline: a T-line figure, a stem and a bar of equal length drawn as two
// thick lines, the bar meeting one end of the stem at its middle (or, on
// its side, the stem level and the bar upright). Distractions slide the bar
// along the stem, breathe the line width and sway the bar along itself. A
// wrong pick fades the bar; after the win a square of the bar's length
// shows round every figure. A pick claims the faker exactly when the stem
// and the bar differ.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_tline, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_tline, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::side) = gs::b(false);
    F.me(v::length) = 150;
    F.me(v::horlength) = F.me(v::length);
    F.me(v::wdt) = 6;
    F.me(v::i_top) = -15;
    F.me(v::i_left) = -(F.me(v::horlength) / Val(2)) - Val(17);
    F.me(v::i_right) = F.me(v::horlength) / Val(2) + Val(17);
    F.me(v::i_debug) = gs::b(false);
    F.me(v::i_wrapped) = gs::b(false);
    F.me(v::ysin) = 0;
    F.me(v::sliding_ysin) = 0;
    F.me(v::dancing_ysin) = 0;
    if (F.script(krl_Script_difficulty, 2)) F.me(v::ysin) = F.script(krl_Script_srandom, 6);
    if (F.script(krl_Script_difficulty, 3)) F.me(v::sliding_ysin) = F.script(krl_Script_srandom, 6);
    if (F.script(krl_Script_difficulty, 4)) F.me(v::dancing_ysin) = F.script(krl_Script_srandom, 6);
    F.me(v::xoff) = 0;
    F.me(v::yoff) = 0;
    F.me(v::yinc) = F.script(krl_Script_srandom_range, 0.015, 0.02);
    F.me(v::offx) = F.script(krl_Script_srandom_range, -20, 20);
    F.me(v::offy) = F.script(krl_Script_srandom_range, -20, 20);
    F.me(bv::x) += F.me(v::offx);
    F.me(bv::y) += F.me(v::offy);
    const Val h = F.me(v::length) * Val(0.5);
    F.me(bv::x) = F.call(bi::clamp, F.me(bv::x), h, F.me(bv::room_width) - h);
    F.me(bv::y) = F.call(bi::clamp, F.me(bv::y), h, F.me(bv::room_height) - h);
    F.me(v::usestartpos) = gs::b(true);
    F.me(v::proofalph) = 0;
}

namespace {

// One animation phase: a step of yinc, wrapped by 6.27 (a little short of
// a full turn).
Val Advance(gs::Frame& F, gs::GameVar phase) {
    F.me(phase) += F.me(v::yinc);
    if (F.me(phase) > 6.27) F.me(phase) -= Val(6.27);
    return F.call(bi::sin, F.me(phase));
}

}  // namespace

GS_EVENT(o_tline, Step, 0) {
    F.call(bi::event_inherited);
    F.me(v::i_bottom) = F.me(v::length) + Val(15);
    if (F.me(v::accusedstate) == 1 && F.me(bv::image_alpha) > 0) {
        F.me(bv::image_alpha) -= Val(0.05);
        if (F.me(bv::image_alpha) < 0) F.me(bv::image_alpha) = 0;
    }
    if (F.g(v::won)) F.me(v::proofalph) = gs::min(F, F.me(v::proofalph) + Val(0.05), 1);
    // The bar slides along the whole stem.
    if (F.script(krl_Script_difficulty, 2)) {
        const Val s = Advance(F, v::ysin);
        F.me(v::yoff) = F.me(v::length) * Val(0.5) + s * F.me(v::length) * Val(0.5);
    }
    // The width breathes between 2 and 10.
    if (F.script(krl_Script_difficulty, 3)) F.me(v::wdt) = Val(6) + Advance(F, v::sliding_ysin) * Val(4);
    // The bar sways along itself by up to a fifth of its length.
    if (F.script(krl_Script_difficulty, 4))
        F.me(v::xoff) = Advance(F, v::dancing_ysin) * F.me(v::horlength) * Val(0.5) * Val(0.4);
    F.me(v::number_x) = Val(52) - F.me(v::offx);
    F.me(v::number_y) = (F.me(v::i_bottom) - Val(70)) - F.me(v::offy);
}

// Picked: the mark 7.5 above the middle of an upright stem; the faker is
// the figure whose stem and bar differ.
GS_EVENT(o_tline, User, 0) {
    F.script(krl_Script_scr_validate, F.me(bv::x) + F.me(v::i_drawxoff),
             F.me(bv::y) + F.me(v::i_drawyoff) + F.me(v::i_top) + F.me(v::i_bottom) * Val(0.5),
             gs::b(F.me(v::length) != F.me(v::horlength)));
}

// The stem at full alpha, the bar at the figure's alpha, and after the win
// the proof square, all outside the brightness setting.
GS_EVENT(o_tline, User, 1) {
    const Val X = F.me(bv::x) + F.me(v::i_xoff), Y = F.me(bv::y) + F.me(v::i_yoff);
    const Val w = F.call(bi::round, F.me(v::wdt));
    const Val length = F.me(v::length), horlength = F.me(v::horlength);
    const Val xoff = F.me(v::xoff), yoff = F.me(v::yoff);
    F.script(krl_Script_shadermode, 0);
    gs::draw_set_colour(F, F.me(v::i_cantbefaker) ? Val(k::c_gray) : F.script(krl_Script_cl_main));
    gs::draw_set_alpha(F, 1);
    if (!F.me(v::side)) {
        F.call(bi::draw_line_width, X, Y, X, Y + length, w);
        gs::draw_set_alpha(F, F.me(bv::image_alpha));
        F.call(bi::draw_line_width, X + xoff - horlength / Val(2), Y + yoff, X + xoff + horlength / Val(2), Y + yoff,
               w);
        gs::draw_set_alpha(F, 1);
    } else {
        F.call(bi::draw_line_width, X - length / Val(2), Y + horlength / Val(2), X + length / Val(2),
               Y + horlength / Val(2), w);
        gs::draw_set_alpha(F, F.me(bv::image_alpha));
        F.call(bi::draw_line_width, X + yoff - length / Val(2), Y + xoff, X + yoff - length / Val(2),
               Y + xoff + horlength, w);
        gs::draw_set_alpha(F, 1);
    }
    if (F.g(v::won)) {
        gs::draw_set_alpha(F, F.me(v::proofalph));
        const Val m = 2;
        gs::draw_rectangle(F, X + xoff - horlength / Val(2) - m, Y - m, X + xoff + horlength / Val(2) + m,
                           Y + horlength + m, gs::b(true));
    }
    F.script(krl_Script_shadermode, 1);
}
