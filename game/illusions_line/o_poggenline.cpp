// o_poggenline: one Poggendorff figure, a line 900 long and 5 wide through
// its position at the angle linerot, or with distraction 5 the game
// controller's ring image. The faker (diff not 0) is drawn as two halves
// meeting at its knot, shifted apart by diff: vertically (+diff ahead,
// -diff behind) as a line, horizontally (-diff/2 left, +diff/2 right) as a
// ring. Distraction 2 slides the line along itself, 3 moves the faker's
// knot under a side band, 4 rocks every line by up to 2.5 degrees.
#include "game/identity/identity.h"
#include "game/library/hit_box.h"

using gs::Val;

namespace {

constexpr int32_t kLength = 900;
constexpr int32_t kRing = 256;  // side of the ring image

}  // namespace

GS_EVENT(o_poggenline, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_poggenline, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::displayascircle) = F.script(krl_Script_difficulty, 5);
    if (F.script(krl_Script_difficulty, 5)) {
        const Val h = 90;
        F.me(v::i_left) = -h - Val(30);
        F.me(v::i_right) = h + Val(30);
        F.me(v::i_top) = -h;
        F.me(v::i_bottom) = h;
    } else {
        gk::SetHitBox(F, hitbox::o_poggenline);
    }
    F.me(v::i_wrapped) = 0;
    F.me(bv::y) += F.script(krl_Script_sirandom_range, -2, 2);
    F.me(v::number_y) = F.script(krl_Script_sirandom_range, -5, 5);
    F.me(v::diff) = 0;
    F.me(v::knotOffset) = 0;
    F.me(v::float_ysin) = 0;
    F.me(v::wperc) = 0.5;
    F.me(v::baserot) = 0;
    F.me(v::linerot) = 0;
    F.me(v::shiftrot) = 0;
    F.me(v::shift_ysin) = 0;
    F.me(v::alph) = 1;
    if (!F.script(krl_Script_difficulty, 5)) {
        F.me(v::cursorposx) = 30;
        F.me(v::cursorposy) = 5;
    }
    F.me(bv::image_blend) = F.script(krl_Script_difficulty, 5) ? Val(0) : F.script(krl_Script_cl_main);
    F.me(v::lateinit) = 0;
}

GS_EVENT(o_poggenline, Step, 0) {
    F.me(v::alph) = gs::min(F, F.me(v::alph) + Val(0.05), 1);
    F.call(bi::event_inherited);
    // The knot: under the side band that the tilt points away from.
    if (F.script(krl_Script_difficulty, 3) && !F.me(v::displayascircle))
        F.me(v::knotOffset) =
            F.me(bv::room_width) * Val(0.2) * (-F.on(obj::o_poggencontrol).get(v::flip));
    else
        F.me(v::knotOffset) = 0;
    // Sliding along itself by up to 0.15 of the length.
    if (F.script(krl_Script_difficulty, 2)) {
        F.me(v::wperc) = 0.5;
        F.me(v::float_ysin) += Val(0.01);
        F.me(v::wperc) += F.call(bi::sin, F.me(v::float_ysin)) * Val(0.15);
    } else {
        F.me(v::wperc) = 0.5;
        F.me(v::float_ysin) = 0;
    }
    // Rocking, hit box and line together, until the win.
    if (F.script(krl_Script_difficulty, 4) && !F.g(v::won)) {
        const Val b = F.me(v::baserot);
        F.me(v::shift_ysin) += Val(0.015);
        const Val swing = F.call(bi::sin, F.me(v::shift_ysin)) * Val(2.5);
        F.me(v::i_rotation) = b + swing;
        F.me(v::linerot) = b + F.me(v::shiftrot) + swing;
    }
    if (F.g(v::won)) F.me(v::number_x) = 90;
    F.me(v::i_debug) = (F.g(v::debug) && F.me(bv::mouse_button) == 3) ? Val(1) : Val(0);
}

// End Step: the rings' focus links, once the controller has numbered them.
GS_EVENT(o_poggenline, EndStep) {
    if (!F.me(v::lateinit)) {
        F.me(v::lateinit) = 1;
        if (F.me(v::displayascircle)) F.script(krl_Script_focus_wrap_updown, obj::o_poggenline, 1);
    }
}

// Picked: judged by the displacement; the line comes one step forward and
// fades back in.
GS_EVENT(o_poggenline, User, 0) {
    const Val isfaker = F.me(v::diff) != 0 ? Val(1) : Val(0);
    F.script(krl_Script_scr_validate, F.me(bv::x) + F.me(v::i_drawxoff), F.me(bv::y) + F.me(v::i_drawyoff), isfaker);
    F.me(bv::depth) -= Val(1);
    F.me(v::alph) = 0;
}

GS_EVENT(o_poggenline, User, 1) {
    F.script(krl_Script_shadermode, 0);
    gs::draw_set_alpha(F, F.me(v::alph));
    const Val x = F.me(bv::x), y = F.me(bv::y), diff = F.me(v::diff), knot = F.me(v::knotOffset);
    const Val wperc = F.me(v::wperc);
    if (!F.me(v::displayascircle)) {
        const Val L = kLength, c = F.me(bv::image_blend), rot = F.me(v::linerot);
        const Val w = F.call(bi::clamp, wperc, 0, 1);
        const Val ahead = L * w, behind = -(L * (Val(1) - w));
        if (diff == 0) {
            F.script(krl_Script_draw_line_rotated, x, y, behind, 0, ahead, 0, 5, c, c, rot);
        } else {
            F.script(krl_Script_draw_line_rotated, x, y + diff, knot, 0, ahead, 0, 5, c, c, rot);
            F.script(krl_Script_draw_line_rotated, x, y - diff, knot, 0, behind, 0, 5, c, c, rot);
        }
    } else {
        const Val s = F.g(v::darkmode) ? F.g(v::circle_surface_dark) : F.g(v::circle_surface);
        if (F.call(bi::surface_exists, s)) {
            const Val S = kRing, half = Val(kRing / 2);
            F.script(krl_Script_shadermode, 1);
            gs::draw_set_colour(F, k::c_white);
            // The slide moves the ring; the cut moves inside the image the
            // other way, so on screen it stays put.
            const Val t = -((wperc - Val(0.5)) * S);
            if (diff == 0) {
                F.call(bi::draw_surface, s, x - half + t, y - half);
            } else {
                const Val P = S * wperc - S * knot;
                F.call(bi::draw_surface_part, s, 0, 0, P, S, x - half - diff / Val(2) + t, y - half);
                F.call(bi::draw_surface_part, s, P, 0, S, S, x - half + diff / Val(2) + t + P, y - half);
            }
        }
    }
    gs::draw_set_alpha(F, 1);
    F.script(krl_Script_shadermode, 1);
}
