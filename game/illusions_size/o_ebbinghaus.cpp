// o_ebbinghaus: an Ebbinghaus figure, a filled inner disc in a ring of grey
// outer circles (or, with distraction 3, an outlined ring). The controller
// gives it its surround; the faker's disc has another radius than the base,
// and a pick claims the faker exactly when it does. Distractions turn the
// ring, move the figure along a small loop and change the circle count;
// a figure ruled out fades its surround, the found faker draws guide lines
// along its disc across the room, and after the win every figure glides a
// little way. In the level select the figures are only shown.
#include "game/identity/identity.h"
#include "game/library/hit_box.h"
#include "game/library/motion.h"

using gs::Val;

GS_EVENT(o_ebbinghaus, PreCreate, 0) {
    F.call(bi::event_inherited);
    F.me(v::outcirclemode) = 0;
}

GS_EVENT(o_ebbinghaus, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::circles) = 6;
    F.me(v::rbase) = 30;
    F.me(v::r) = F.me(v::rbase);
    F.me(v::outerr) = 0;
    F.me(v::dist) = 0;
    F.me(v::outeralph) = 1;
    F.me(v::angoff) = 0;
    gk::SetHitBox(F, hitbox::o_ebbinghaus);
    F.me(v::wontargetx) = F.me(bv::xstart);
    // Mended: only the controller gave wontargety, so a figure without one
    // (the level select's, or one made at run time) stopped the game on
    // reading it once the puzzle was won; it starts at the figure's height.
    F.me(v::wontargety) = F.me(bv::y);
    F.me(v::pathdir) = F.script(krl_Script_schoose, 1, -1) * Val(0.75);
    F.call(bi::path_start, pth::pth_ebbinghaus, F.me(v::pathdir), 1, gs::b(false));
    if (F.script(krl_Script_difficulty, 4) && F.me(bv::room) != rm::LevelSelect)
        F.me(bv::path_position) = F.script(krl_Script_srandom, 1);
    else
        F.me(bv::path_speed) = 0;
    F.me(bv::image_blend) = F.script(krl_Script_cl_main);
    F.me(v::number_x) = 40;
    F.me(v::number_y) = 40;
}

GS_EVENT(o_ebbinghaus, Step, 0) {
    F.call(bi::event_inherited);
    // The large surrounds turn one way, the small ones the other.
    if (F.script(krl_Script_difficulty, 2) && !F.g(v::won))
        F.me(v::angoff) += (F.me(v::outcirclemode) ? Val(-1) : Val(1)) * Val(0.01);
    if (F.script(krl_Script_difficulty, 4) && F.me(bv::room) != rm::LevelSelect)
        F.me(bv::path_speed) = F.me(v::pathdir);
    else
        F.me(bv::path_speed) = 0;
    // A changed ring fades back in.
    if (F.script(krl_Script_difficulty, 5) && F.me(v::outeralph) != 1) F.me(v::outeralph) += Val(0.05);
    if (F.g(v::won)) {
        const Val tx = F.me(v::wontargetx), ty = F.me(v::wontargety);
        gk::Glide(F, bv::x, tx, Val(2.7));
        gk::Glide(F, bv::y, ty, Val(10));
    }
    if (F.g(v::won) || F.me(v::accusedstate) == 1 || F.me(v::i_cantbefaker))
        F.me(v::outeralph) = gs::max(F, 0.1, F.me(v::outeralph) - Val(0.1));
}

// Picked: the figure claims the faker when its disc is not the base size.
GS_EVENT(o_ebbinghaus, User, 0) {
    if (F.me(bv::room) == rm::LevelSelect || F.g(v::won)) return;
    const Val claim = gs::b(F.me(v::r) != F.me(v::rbase));
    F.script(krl_Script_scr_validate, F.me(bv::x) + F.me(v::i_drawxoff), F.me(bv::y) + F.me(v::i_drawyoff), claim);
    if (F.g(v::won)) {
        for (auto _ : F.with(obj::o_ebbinghaus)) F.call(bi::path_end);
        F.me(bv::depth) -= Val(50);
    }
}

// One copy: the disc, its surround, and once found the guide lines.
GS_EVENT(o_ebbinghaus, User, 1) {
    F.script(krl_Script_shadermode, 0);
    const Val px = F.call(bi::round, F.me(bv::x)), py = F.call(bi::round, F.me(bv::y));
    const Val r = F.me(v::r);
    Val col = F.me(bv::image_blend);
    if (F.me(bv::room) == rm::LevelSelect) col = k::c_white;
    F.call(bi::draw_circle_color, px, py, r, col, col, gs::b(false));
    if (!F.script(krl_Script_difficulty, 3)) {
        gs::draw_set_alpha(F, F.me(v::outeralph));
        const Val circles = F.me(v::circles), dist = F.me(v::dist), outerr = F.me(v::outerr);
        // The step is 6.32 / circles, a little more than a full turn's share.
        // Mended: the loop ran while k != circles, so a count that is not a
        // whole number never ended it; it runs while k < circles.
        for (Val k = 0; k < circles; ++k) {
            F.me(v::ang) = k / circles * Val(6.32) + F.me(v::angoff);
            const Val ang = F.me(v::ang);
            F.call(bi::draw_circle_color, px + Val(gs::cos(F, ang)) * dist, py - F.call(bi::sin, ang) * dist, outerr,
                   k::c_gray, k::c_gray, gs::b(false));
        }
    } else {
        Val d = F.me(v::dist);
        if (F.script(krl_Script_difficulty, 2)) d = (d + Val(5)) + F.call(bi::sin, F.me(v::angoff)) * Val(5);
        gs::draw_set_alpha(F, F.me(v::outeralph));
        // The large surround's ring lies 10 pixels further in.
        if (F.me(v::outcirclemode) != 0) d -= Val(10);
        const Val blend = F.me(bv::image_blend);
        for (const Val& grow : {Val(0), Val(0.5), Val(1)})
            F.call(bi::draw_circle_color, px, py, d + grow, blend, blend, gs::b(true));
    }
    gs::draw_set_alpha(F, 1);
    F.script(krl_Script_shadermode, 1);
    if (F.me(v::accusedstate) == -1 && F.me(bv::room) != rm::LevelSelect) {
        F.script(krl_Script_shadermode, 0);
        gs::draw_set_colour(F, F.me(bv::image_blend));
        const Val w = F.me(bv::room_width), h = F.me(bv::room_height);
        F.call(bi::draw_line, px - r, 0, px - r, h);
        F.call(bi::draw_line, px + r + Val(1), 0, px + r + Val(1), h);
        F.call(bi::draw_line, 0, py - r, w, py - r);
        F.call(bi::draw_line, 0, py + r + Val(1), w, py + r + Val(1));
        F.script(krl_Script_shadermode, 1);
    }
}
