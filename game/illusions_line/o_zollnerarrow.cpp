// o_zollnerarrow: a Zollner line, a long line crossed by oblique hatches
// (frame 0 of its sprite), cross-fading to its look after a pick (frame 1).
// Distractions crawl the hatches along the line, thin the line and lean the
// whole figure by the controller's common tilt. A line ruled out turns grey;
// a pick claims the faker exactly when the line is turned.
#include "game/identity/identity.h"

using gs::Val;

GS_EVENT(o_zollnerarrow, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_zollnerarrow, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::i_top) = -F.me(bv::room_height);
    F.me(v::i_bottom) = F.me(bv::room_height);
    F.me(v::i_left) = (-F.me(bv::sprite_width) * Val(0.7) - Val(17)) + F.script(krl_Script_sirandom, 10);
    F.me(v::i_right) = (F.me(bv::sprite_width) * Val(0.7) + Val(3)) + F.script(krl_Script_sirandom, 10);
    F.me(v::i_wrapped) = 0;
    F.me(bv::image_speed) = 0;
    F.me(bv::image_index) = 0;
    F.me(bv::image_alpha) = 1;
    F.me(v::alphvar) = 0;
    F.me(v::rotation) = 0;
    F.me(bv::image_blend) = F.script(krl_Script_cl_main);
    F.me(v::blend) = 1;
    F.me(v::textx) = F.script(krl_Script_sirandom_range, -20, 20);
    F.me(v::cursorposx) = Val(30) + F.me(v::textx);
    F.me(v::cursorposy) = 340;
    F.me(v::spd) = F.script(krl_Script_srandom_range, 0.5, 1);
    F.me(v::scroll) = Val(38) * (Val(1) / F.me(v::spd));
    F.me(v::scrollprogress) = 0;
    F.me(v::usestartpos) = 1;
    F.me(v::number_x_relative) = 0;
    F.me(v::number_y_relative) = 0;
    F.me(v::lateinit) = 0;
    F.me(v::swinging) = 0;
    F.me(v::thinner) = 0;
    F.me(v::xscroll) = 0;
    F.me(v::yscroll) = 0;
}

namespace {

void ResetScroll(gs::Frame& F) {
    F.me(v::xscroll) = 0;
    F.me(v::yscroll) = 0;
    F.me(v::scrollprogress) = 0;
}

}  // namespace

GS_EVENT(o_zollnerarrow, Step, 0) {
    F.call(bi::event_inherited);
    if (!F.me(v::lateinit)) {
        F.me(v::lateinit) = 1;
        F.script(krl_Script_focus_wrap_leftright, obj::o_zollnerarrow, 9);
    }
    F.me(bv::image_alpha) += F.me(v::alphvar);
    if (F.me(bv::image_alpha) > 1) F.me(bv::image_alpha) = 1;
    if (F.me(bv::image_alpha) < 0) F.me(bv::image_alpha) = 0;
    // Thin lines keep the mirroring the controller gave them.
    const Val width = F.script(krl_Script_difficulty, 4) ? Val(0.5) : Val(1);
    F.me(bv::image_xscale) = Val(gs::sign(F, F.me(bv::image_xscale))) * width;
    const Val swinging = F.script(krl_Script_difficulty, 3);
    if (swinging != F.me(v::swinging) && !F.g(v::won)) {
        ResetScroll(F);
        F.me(v::swinging) = swinging;
    }
    const Val thinner = F.script(krl_Script_difficulty, 4);
    if (thinner != F.me(v::thinner) && !F.g(v::won)) {
        ResetScroll(F);
        F.me(v::thinner) = thinner;
    }
    // The hatches crawl along the line and jump back after one period.
    if (F.script(krl_Script_difficulty, 2) && !F.g(v::won)) {
        Val r = 0;
        if (F.script(krl_Script_difficulty, 3)) r = F.me(v::rotation);
        F.me(bv::direction) = F.me(bv::image_angle) + Val(90) + r;
        if (F.me(bv::image_xscale) == 1) F.me(bv::direction) += Val(180);
        F.me(v::scrollprogress) += Val(1);
        F.me(v::xscroll) += F.call(bi::lengthdir_x, F.me(v::spd), F.me(bv::direction));
        F.me(v::yscroll) += F.call(bi::lengthdir_y, F.me(v::spd), F.me(bv::direction));
        if (F.me(v::scrollprogress) >= F.me(v::scroll)) {
            F.me(v::xscroll) = 0;
            F.me(v::yscroll) = 0;
            F.me(v::scrollprogress) -= F.call(bi::round, gs::abs(F, F.me(v::scroll)));
        }
    }
    if (F.me(v::i_cantbefaker)) {
        F.me(v::blend) -= Val(0.05);
        if (F.me(v::blend) < 0) F.me(v::blend) = 0;
        F.me(bv::image_blend) = F.call(bi::merge_color, 7829367, 0, F.me(v::blend));
    }
    F.me(v::number_x) = F.me(bv::xstart) + Val(10) + F.me(v::textx);
    F.me(v::number_y) = F.me(bv::ystart) + Val(347);
}

// Picked: an unturned line is a true one and only it fades to its second
// look; the turned one is the faker and every line fades.
GS_EVENT(o_zollnerarrow, User, 0) {
    if (F.me(bv::image_angle) == 0) {
        F.me(v::alphvar) = -0.05;
        F.script(krl_Script_scr_validate, F.me(bv::xstart), F.me(bv::ystart), 0);
        return;
    }
    for (auto _ : F.with(obj::o_zollnerarrow)) {
        F.me(v::alphvar) = -0.05;
        F.me(bv::alarm, 0) = -1;
        F.me(bv::speed) = 0;
    }
    F.script(krl_Script_scr_validate, F.me(bv::xstart), F.me(bv::ystart), 1);
}

// Both looks at one place, weighted by image_alpha.
GS_EVENT(o_zollnerarrow, User, 1) {
    Val r = 0;
    if (F.script(krl_Script_difficulty, 3)) r = F.me(v::rotation);
    const Val x = F.me(bv::x) + F.me(v::i_xoff) + F.me(v::xscroll);
    const Val y = F.me(bv::y) + F.me(v::i_yoff) + F.me(v::yscroll);
    const Val xs = F.me(bv::image_xscale), ys = F.me(bv::image_yscale), angle = F.me(bv::image_angle) + r;
    const Val blend = F.me(bv::image_blend), alpha = F.me(bv::image_alpha);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), F.me(bv::image_index), x, y, xs, ys, angle, blend, alpha);
    gs::draw_sprite_ext(F, F.me(bv::sprite_index), 1, x, y, xs, ys, angle, blend, Val(1) - alpha);
}
