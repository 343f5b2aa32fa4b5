// o_watercolor: one figure of the watercolour puzzle, a 200 x 200 box of
// five stripes in the main colour, each edged on both sides by a thin
// fringe of the figure's colour inside a grey frame; or, with the ring
// distraction, a coloured ring inside a ring of the main colour. Only the
// faker really carries its colour: a faint wash over its box, or a faint
// tint filling its ring. The distractions cycle the hue, make the stripes
// and rings breathe and lay bars of real colour across every figure. A pick
// or the win fades the colour; the win widens the rings.
#include "game/identity/identity.h"
#include "game/library/hit_box.h"
#include "game/library/game_constants.h"

using gs::Val;

namespace {

// A filled rectangle in the current colour and alpha.
void Fill(gs::Frame& F, const Val& x1, const Val& y1, const Val& x2, const Val& y2) {
    gs::draw_rectangle(F, x1, y1, x2, y2, gs::b(false));
}

// Ring mode: the faker's tinted disc (every figure's grey disc in dark
// mode), the coloured ring, and in light mode the main-colour ring just
// outside it.
void DrawRings(gs::Frame& F, const Val& d) {
    const Val cx = F.me(bv::x) + F.me(v::i_right) * Val(0.5);
    const Val cy = F.me(bv::y) + F.me(v::i_bottom) * Val(0.5);
    const Val size = F.me(v::circlesize);
    const Val blend = F.me(bv::image_blend);
    F.script(krl_Script_shadermode, 0);
    Val fill = gk::noone;
    if (F.g(v::darkmode)) fill = 14540253;
    if (F.me(v::faker)) {
        const Val base = fill == gk::noone ? F.script(krl_Script_get_bg_color) : fill;
        fill = F.call(bi::merge_color, base, blend, d * Val(0.6));
    }
    if (fill != gk::noone) {
        gs::draw_set_colour(F, fill);
        F.call(bi::draw_circle, cx, cy, size - Val(3), gs::b(false));
    }
    gs::draw_set_colour(F, blend);
    gs::draw_set_alpha(F, F.me(v::alph));
    F.script(krl_Script_draw_circle_curve, cx, cy, size - Val(3), 64, 0, 360, 3, 1);
    gs::draw_set_alpha(F, 1);
    if (!F.g(v::darkmode)) {
        gs::draw_set_colour(F, F.me(v::maincl));
        gs::draw_set_alpha(F, gs::min(F, 1, F.me(v::alph) + Val(0.1)));
        F.script(krl_Script_draw_circle_curve, cx, cy, size, 64, 0, 360, 3, 1);
    }
}

// Stripe mode: five stripes with their fringes at whole pixels, the
// faker's wash, and the grey frame.
void DrawStripes(gs::Frame& F, const Val& d, const Val& rx, const Val& ry) {
    const Val x = F.me(bv::x), y = F.me(bv::y);
    const Val right = F.me(v::i_right), bottom = F.me(v::i_bottom);
    const Val extrude = F.me(v::extrude), inner = F.me(v::innerwdt);
    const Val blend = F.me(bv::image_blend);
    const bool horizontal = static_cast<bool>(F.me(v::horizontal));
    const Val n = 5;
    const Val w = right / n;
    for (int32_t j = 0; j < 5; ++j) {
        const Val a = Val(j) * w + Val(1.5) * extrude;
        const Val b = (Val(j) + inner) * w + Val(1.5) * extrude;
        gs::draw_set_alpha(F, F.me(v::alph));
        gs::draw_set_colour(F, blend);
        if (horizontal)
            Fill(F, rx, ry + a - extrude, rx + right, ry + b + extrude);
        else
            Fill(F, rx + a - extrude, ry, rx + b + extrude, ry + bottom);
        gs::draw_set_colour(F, F.me(v::maincl));
        gs::draw_set_alpha(F, 1);
        if (horizontal)
            Fill(F, rx, ry + a, rx + right, ry + b);
        else
            Fill(F, rx + a, ry, rx + b, ry + bottom);
    }
    gs::draw_set_colour(F, blend);
    if (F.me(v::faker)) {
        gs::draw_set_alpha(F, d);
        Fill(F, x, y, x + right, y + bottom);
        gs::draw_set_alpha(F, 1);
    }
    gs::draw_set_colour(F, k::c_gray);
    gs::draw_set_alpha(F, F.me(v::alph));
    F.script(krl_Script_shadermode, 0);
    F.script(krl_Script_draw_rectangle_rotated, x, y, x + right, y + bottom, 2, 0, 1);
}

}  // namespace

GS_EVENT(o_watercolor, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_watercolor, Create, 0) {
    F.call(bi::event_inherited);
    gk::SetHitBox(F, hitbox::o_watercolor);
    F.me(v::number_x) = F.me(v::i_right) - Val(30);
    F.me(v::number_y) = F.me(v::i_bottom);
    F.me(v::alph) = 1;
    F.me(v::faker) = 0;
    F.me(v::innerwdt) = 0.4;
    F.me(v::extrude) = 4;
    F.me(v::wdtsin) = 0;
    // The two seeded phases are drawn only with the pulse distraction.
    if (F.script(krl_Script_difficulty, 4)) F.me(v::wdtsin) = F.script(krl_Script_srandom, 6);
    F.me(v::circlesize) = F.me(v::i_right) * Val(0.425);
    F.me(v::circlesin) = 0;
    if (F.script(krl_Script_difficulty, 4)) {
        F.me(v::circlesize) = F.me(v::circlesize) - Val(8);
        F.me(v::circlesin) = F.script(krl_Script_srandom, 6);
    }
    F.me(v::horizontal) = 0;
    F.me(v::maincl) = F.script(krl_Script_cl_main);
    F.me(v::overlayalph) = F.script(krl_Script_difficulty, 5);
}

GS_EVENT(o_watercolor, Step, 0) {
    F.call(bi::event_inherited);
    // Hue cycling: one hue step a game step, skipping 0.
    if (F.script(krl_Script_difficulty, 2)) {
        const Val blend = F.me(bv::image_blend);
        Val h = F.call(bi::color_get_hue, blend);
        if (h == 255) h = 0;
        F.me(bv::image_blend) = F.call(bi::make_color_hsv, h + Val(1), F.call(bi::color_get_saturation, blend),
                                       F.call(bi::color_get_value, blend));
    }
    // The breathing stripes and rings, frozen by the win.
    if (F.script(krl_Script_difficulty, 4) > 0.5 && !F.g(v::won)) {
        F.me(v::innerwdt) = F.me(v::innerwdt) - Val(0.125) * F.call(bi::sin, F.me(v::wdtsin));
        F.me(v::wdtsin) = F.me(v::wdtsin) + Val(0.0125);
        F.me(v::innerwdt) = F.me(v::innerwdt) + Val(0.125) * F.call(bi::sin, F.me(v::wdtsin));
        F.me(v::circlesize) = F.me(v::circlesize) - Val(10) * F.call(bi::sin, F.me(v::circlesin));
        F.me(v::circlesin) = F.me(v::circlesin) + Val(0.01);
        F.me(v::circlesize) = F.me(v::circlesize) + Val(10) * F.call(bi::sin, F.me(v::circlesin));
    }
    if (F.me(v::i_cantbefaker)) F.me(v::alph) = 0;
    if (F.me(v::accusedstate) != 0 || F.g(v::won)) F.me(v::alph) = gs::max(F, 0, F.me(v::alph) - Val(0.05));
    if (F.script(krl_Script_difficulty, 5))
        F.me(v::overlayalph) = gs::min(F, 1, F.me(v::overlayalph) + Val(0.125));
    else
        F.me(v::overlayalph) = gs::max(F, 0, F.me(v::overlayalph) - Val(0.125));
    if (F.g(v::won)) F.me(v::circlesize) = gs::min(F, F.me(v::circlesize) + Val(1.5), 125);
}

// Picked: a hit exactly on the faker, marked at the box's centre; the found
// faker comes to the front.
GS_EVENT(o_watercolor, User, 0) {
    F.script(krl_Script_scr_validate, F.me(bv::x) + F.me(v::i_right) * Val(0.5),
             F.me(bv::y) + F.me(v::i_bottom) * Val(0.5), F.me(v::faker));
    if (F.me(v::accusedstate) == -1) F.me(bv::depth) -= 10;
}

// The figure at its own place (no wrap offsets), then the bars of real
// colour laid across it with the overlay distraction.
GS_EVENT(o_watercolor, User, 1) {
    gs::draw_set_alpha(F, 1);
    F.script(krl_Script_shadermode, 1);
    const Val d = F.g(v::diffmultiplier) * Val(0.08);
    const Val rx = F.call(bi::round, F.me(bv::x)), ry = F.call(bi::round, F.me(bv::y));
    if (F.script(krl_Script_difficulty, 3))
        DrawRings(F, d);
    else
        DrawStripes(F, d, rx, ry);

    F.script(krl_Script_shadermode, 1);
    if (F.me(v::overlayalph) > 0) {
        const Val right = F.me(v::i_right), bottom = F.me(v::i_bottom);
        const Val w3 = right / Val(3);
        gs::draw_set_colour(F, F.me(bv::image_blend));
        gs::draw_set_alpha(F, F.me(v::overlayalph) * F.me(v::alph));
        const bool horizontal = static_cast<bool>(F.me(v::horizontal));
        for (int32_t k = 0; k < 3; ++k) {
            const Val from = (Val(k) + Val(0.4)) * w3, to = (Val(k) + Val(0.6)) * w3;
            if (horizontal)
                Fill(F, rx + from, ry, rx + to, ry + bottom);
            else
                Fill(F, rx, ry + from, rx + right, ry + to);
        }
    }
}
