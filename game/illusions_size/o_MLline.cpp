// o_MLline: a Mueller-Lyer line, a vertical shaft from its top end at y
// down by its length, with two fins at each end (positive angle:
// arrowheads, negative: tails). Distractions float it, flap its fins,
// scroll it round the room's height and stretch it about its middle. A
// line that is no candidate fades to grey, a line ruled out loses its fins,
// and after the win every line glides to one height. A pick claims the
// faker by the line's position against the controller's choice.
#include "game/identity/identity.h"
#include "game/library/motion.h"

using gs::Val;

GS_EVENT(o_MLline, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_MLline, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::length) = 400;
    F.me(v::arroww) = 25;
    F.me(v::wdt) = 6;
    F.me(v::angle) = gs::degtorad(F, 45);
    F.me(v::i_top) = -9999;
    F.me(v::i_bottom) = 9999;
    F.me(v::i_left) = F.me(v::arroww) - Val(80);
    F.me(v::i_right) = F.me(v::arroww) + Val(30);
    F.me(v::usestartpos) = 1;
    F.me(bv::y) += F.script(krl_Script_sirandom_range, -30, 30);
    F.me(v::i_wrapped) = 0;
    F.me(v::float_ysin) = F.script(krl_Script_srandom, 6);
    F.me(v::flap_yinc) = 0.01;
    F.me(v::i_vertwrap) = 1;
    F.me(v::wrap_yinc) = F.script(krl_Script_srandom_range, 0.7, 1.3);
    if (F.script(krl_Script_difficulty, 4)) F.me(bv::y) += F.script(krl_Script_srandom, F.me(bv::room_height));
    F.me(v::stretch_yinc) = 1;
    F.me(v::stretch_yrange) = 20;
    F.me(v::stretch_ydiff) = 0;
    F.me(v::wontargety) = 140;
    F.me(bv::image_blend) = k::c_white;
    F.me(v::blend) = 1;
    F.me(v::arrowalph) = 1;
    F.me(v::lateinit) = 0;
    F.me(bv::image_angle) = 0;
    F.me(v::cursorposx) = 30;
    F.me(v::cursorposy) = 530;
    F.me(v::wrap_number) = 0;
    F.me(v::number_y_relative) = 0;
}

GS_EVENT(o_MLline, Step, 0) {
    F.call(bi::event_inherited);
    if (!F.me(v::lateinit)) {
        F.me(v::lateinit) = 1;
        F.script(krl_Script_focus_wrap_leftright, obj::o_MLline, 9);
    }
    const Val h = F.me(bv::room_height);
    // A line whose middle passed the bottom continues from the top.
    if (F.me(bv::y) + F.me(v::length) * Val(0.5) > h) F.me(bv::y) -= h;
    // Floating: the height follows 50 x sin of a slowly advancing phase.
    if (F.script(krl_Script_difficulty, 3) && !F.g(v::won)) {
        F.me(bv::y) -= F.call(bi::sin, F.me(v::float_ysin)) * Val(50);
        F.me(v::float_ysin) += Val(0.01);
        F.me(bv::y) += F.call(bi::sin, F.me(v::float_ysin)) * Val(50);
    }
    // Flapping: the fins swing between +0.8 and -0.8 radians.
    if (F.script(krl_Script_difficulty, 2)) {
        F.me(v::angle) += F.me(v::flap_yinc);
        if (gs::abs(F, F.me(v::angle)) >= 0.8) {
            F.me(v::angle) = Val(gs::sign(F, F.me(v::angle))) * Val(0.8);
            F.me(v::flap_yinc) = -F.me(v::flap_yinc).get();
        }
    }
    // Scrolling: even positions down, the others up, faster near the edges.
    if (F.script(krl_Script_difficulty, 4)) {
        F.me(v::i_wrapped) = 1;
        const Val dir = F.script(krl_Script_even, F.me(v::iid)) ? Val(1) : Val(-1);
        const Val step = F.me(v::wrap_yinc) * dir;
        F.me(bv::y) += step;
        const Val arroww = F.me(v::arroww), length = F.me(v::length);
        if (F.me(bv::y) < arroww || F.me(bv::y) + length - arroww >= h) F.me(bv::y) += step / Val(6);
        if (F.me(bv::y) < 0 || F.me(bv::y) + length >= h) F.me(bv::y) += step / Val(6);
    }
    // Stretching about the middle, up to stretch_yrange either way; after
    // the win only until the line is back at its own length.
    if (F.script(krl_Script_difficulty, 5) && !(F.g(v::won) && F.me(v::stretch_ydiff) == 0)) {
        const Val inc = F.me(v::stretch_yinc);
        F.me(v::length) += inc;
        F.me(bv::y) -= inc / Val(2);
        F.me(v::stretch_ydiff) += inc;
        if (gs::abs(F, F.me(v::stretch_ydiff)) >= F.me(v::stretch_yrange).num())
            F.me(v::stretch_yinc) = -inc;
    }
    // The win glide; a line that lands stops drawing its wrap copies.
    if (F.g(v::won)) {
        if (gk::Glide(F, bv::y, F.me(v::wontargety), Val(10))) F.me(v::i_wrapped) = 0;
    }
    if (F.me(v::i_cantbefaker)) {
        F.me(v::blend) -= Val(0.05);
        if (F.me(v::blend) < 0) F.me(v::blend) = 0;
        F.me(bv::image_blend) = F.call(bi::merge_color, 7829367, k::c_white, F.me(v::blend));
    }
    if (F.me(v::accusedstate) == 1 && F.me(v::arrowalph) > 0) F.me(v::arrowalph) -= Val(0.1);
    F.me(v::number_x) = F.script(krl_Script_difficulty, 4) ? Val(17) : Val(2);
    F.me(v::number_y) = h - Val(35);
}

// Picked: the claim comes from the line's position, judged at the middle
// of its shaft brought into the room's height.
GS_EVENT(o_MLline, User, 0) {
    const Val claim = gs::b(F.me(v::iid) == F.on(obj::o_mullerlyercontrol).get(v::rand));
    F.script(krl_Script_scr_validate, F.me(bv::x),
             (F.me(bv::y) + F.me(v::length) * Val(0.5)) % F.me(bv::room_height), claim);
}

// One copy: the shaft and its four fins, 3 pixels inside its ends.
GS_EVENT(o_MLline, User, 1) {
    const Val X = F.call(bi::round, F.me(bv::x)) + F.me(v::i_xoff);
    const Val Y = F.call(bi::round, F.me(bv::y)) + F.me(v::i_yoff);
    const Val arroww = F.me(v::arroww), angle = F.me(v::angle), length = F.me(v::length);
    const Val dx = arroww * Val(gs::cos(F, angle)), dy = F.call(bi::sin, angle) * arroww;
    const Val wdt = F.me(v::wdt), c = F.me(bv::image_blend);
    F.script(krl_Script_shadermode, 0);
    F.call(bi::draw_line_width_color, X, Y, X, Y + length, wdt, c, c);
    const Val a = F.call(bi::draw_get_alpha);
    gs::draw_set_alpha(F, F.me(v::arrowalph));
    const Val top = Y + Val(3), bottom = Y + Val(-3) + length;
    F.call(bi::draw_line_width_color, X - Val(1), top, X - dx - Val(1), top + dy, wdt, c, c);
    F.call(bi::draw_line_width_color, X + Val(1), top, X + dx + Val(1), top + dy, wdt, c, c);
    F.call(bi::draw_line_width_color, X + Val(1), bottom, X + dx + Val(1), bottom - dy, wdt, c, c);
    F.call(bi::draw_line_width_color, X - Val(1), bottom, X - dx - Val(1), bottom - dy, wdt, c, c);
    gs::draw_set_alpha(F, a);
    F.script(krl_Script_shadermode, 1);
}
