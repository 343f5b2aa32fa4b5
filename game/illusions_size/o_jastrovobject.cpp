// o_jastrovobject: a Jastrow figure, a curved band between an upper and a
// lower Bezier arc joined by two straight ends. The controller makes one
// band's arcs longer (the faker). Distractions tilt the bands back and
// forth, stretch them, thin them to outlines or let them pulse in size. A
// wrong pick straightens the band and greys it; after the win every band
// straightens, glides into one column and marks where its upper arc ends.
#include "game/identity/identity.h"
#include "game/illusions_size/jastrov_shape.h"
#include "game/library/hit_box.h"
#include "game/library/motion.h"

using gs::Val;

GS_EVENT(o_jastrovobject, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_jastrovobject, Create, 0) {
    const Val x = F.me(bv::x), y = F.me(bv::y);
    F.me(v::startx).at(0) = x;
    F.me(v::starty).at(0) = y;
    F.me(v::startx).at(1) = x;
    F.me(v::starty).at(1) = y;
    F.me(v::xoff) = 10;
    F.me(v::yoff) = 80;
    jastrov::SetBaseArcs(F);
    F.call(bi::event_inherited);
    gk::SetHitBox(F, hitbox::o_jastrovobject);
    F.me(v::fakeroffset) = 0;
    // The range value is drawn before the sign.
    const Val tilt = F.script(krl_Script_srandom_range, -2, 5);
    const Val sign = F.script(krl_Script_schoose, -1, 1);
    F.me(v::ang) = F.call(bi::round, tilt * sign);
    F.me(v::angdir) = F.script(krl_Script_srandom_range, 0.1, 0.15);
    F.me(v::maxang) = 5;
    F.me(v::scale) = 1;
    F.me(v::scalesin) = 0;
    F.me(v::wontargetx) = 200;
    F.me(v::wontargety) = 360;
    F.me(v::lateinit) = 0;
    F.me(v::number_x) = 30;
    F.me(v::number_y) = 30;
    F.me(v::cursorposx) = F.me(v::number_x) + Val(15);
    F.me(v::cursorposy) = F.me(v::number_y) + Val(15);
    F.call(bi::event_user, 8);
}

// The geometry of this step: the start points follow the position, the
// faker's arcs reach further, and the distractions thin or stretch the band
// and its hit box.
GS_EVENT(o_jastrovobject, User, 8) {
    F.me(v::startx).at(0) = F.me(bv::x);
    F.me(v::starty).at(0) = F.me(bv::y);
    F.me(v::startx).at(1) = F.me(bv::x) + F.me(v::xoff);
    F.me(v::starty).at(1) = F.me(bv::y) + F.me(v::yoff);
    const Val extra = F.me(v::fakeroffset);
    F.me(v::endx).at(0) = Val(310) + extra;
    F.me(v::endx).at(1) = Val(270) + extra;
    F.me(v::control2x).at(0) = Val(-10) + extra;
    F.me(v::control2x).at(1) = Val(-70) + extra;
    F.me(v::yoff) = 80;
    F.me(v::i_top) = hitbox::o_jastrovobject.top;
    F.me(v::i_bottom) = hitbox::o_jastrovobject.bottom;
    F.me(v::i_right) = hitbox::o_jastrovobject.right;
    // The label sits inside the band: halfway between the arcs of the thin
    // band, whose lower arc would otherwise run through it.
    F.me(v::number_y) = 30;
    if (F.script(krl_Script_difficulty, 4)) {
        F.me(v::yoff) -= Val(40);
        F.me(v::i_top) -= Val(15);
        F.me(v::i_bottom) -= Val(30);
        F.me(v::number_y) = 12;
        if (!F.g(v::won)) F.me(bv::y) = F.me(bv::ystart) + Val(15);
    }
    if (F.script(krl_Script_difficulty, 5) || F.script(krl_Script_difficulty, 3)) F.me(v::i_right) += Val(110);
    if (F.script(krl_Script_difficulty, 3)) {
        F.me(v::endx).at(0) += Val(110);
        F.me(v::endx).at(1) += Val(110);
    }
}

GS_EVENT(o_jastrovobject, Step, 0) {
    // The row links wait for the controller's set-up, which numbers the
    // figures.
    if (!F.me(v::lateinit) && F.on(obj::o_jastrovcontroller).get(v::inited)) {
        F.me(v::lateinit) = 1;
        F.script(krl_Script_focus_wrap_leftright, obj::o_jastrovobject, 2);
    }
    F.call(bi::event_user, 8);

    // Wobble: the tilt swings between -maxang and maxang.
    if (F.script(krl_Script_difficulty, 2) && !F.g(v::won)) {
        F.me(v::ang) += F.me(v::angdir);
        if (gs::abs(F, F.me(v::ang)) > F.me(v::maxang).num()) {
            F.me(v::ang) = Val(gs::sign(F, F.me(v::ang))) * F.me(v::maxang);
            F.me(v::angdir) = -F.me(v::angdir).get();
        }
    }
    // Size pulse: 0.2 x sin of a slowly advancing phase about the base size.
    if (F.script(krl_Script_difficulty, 5) && !F.g(v::won)) {
        F.me(v::scale) -= F.call(bi::sin, F.me(v::scalesin)) * Val(0.2);
        F.me(v::scalesin) += Val(0.01);
        F.me(v::scale) += F.call(bi::sin, F.me(v::scalesin)) * Val(0.2);
    }
    // Straighten, one degree a step, once won or ruled out.
    if ((F.g(v::won) || F.me(v::accusedstate) == 1) && F.me(v::ang) != 0) {
        if (F.me(v::ang) > 0) {
            F.me(v::ang) = F.call(bi::round, F.me(v::ang)) - Val(1);
            if (F.me(v::ang) < 0) F.me(v::ang) = 0;
        } else {
            F.me(v::ang) = F.call(bi::round, F.me(v::ang)) + Val(1);
            if (F.me(v::ang) > 0) F.me(v::ang) = 0;
        }
    }
    if (F.g(v::won)) {
        gk::Glide(F, bv::x, F.me(v::wontargetx), 20);
        gk::Glide(F, bv::y, F.me(v::wontargety), 10);
    }
    if (F.g(v::debug)) {
        if (F.call(bi::mouse_wheel_up))
            F.me(v::scale) += Val(0.1);
        else if (F.call(bi::mouse_wheel_down))
            F.me(v::scale) -= Val(0.1);
    }
    F.call(bi::event_inherited);
}

// Picked: judged at the middle of the band; the band claims the faker when
// its arcs are longer than the others'.
GS_EVENT(o_jastrovobject, User, 0) {
    const Val claim = F.me(v::fakeroffset) != 0 ? Val(1) : Val(0);
    F.script(krl_Script_scr_validate, F.me(bv::x) + Val(150), F.me(bv::y) + Val(40), claim);
    if (F.me(v::accusedstate) == -1) F.me(bv::depth) = -1000;
}

// The band; after the win a vertical mark through the end of its upper arc.
GS_EVENT(o_jastrovobject, User, 1) {
    F.script(krl_Script_shadermode, 0);
    Val colour = F.script(krl_Script_cl_main);
    if (F.me(v::accusedstate) == 1 || (F.g(v::won) && F.me(v::accusedstate) == 0))
        colour = F.script(krl_Script_cl_subtlemain);
    F.script(krl_Script_draw_jastrov_shape, colour, 5, 15, 10);
    if (F.g(v::won)) {
        const Val scale = F.me(v::scale);
        const Val ex = F.me(v::startx)[0] + F.me(v::endx)[0] * scale;
        const Val ey = F.me(v::starty)[0] + F.me(v::endy)[0] * scale;
        F.call(bi::draw_line_width, ex, ey - Val(50), ex, ey + Val(50), 3);
    }
    gs::draw_set_alpha(F, 1);
    F.script(krl_Script_shadermode, 1);
}
