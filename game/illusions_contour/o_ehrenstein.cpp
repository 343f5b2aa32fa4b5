// o_ehrenstein: one Ehrenstein figure, straight line work over a pattern
// that makes it look bent: a square (variants 0 and 1) or two parallel
// lines (variants 2 and 3). The distraction flags choose the variant for
// every figure. The faker's line work really is bent, drawn as curves whose
// bulge grows with the difficulty multiplier; a pick claims the faker
// exactly when the figure is it.
#include "game/identity/identity.h"
#include "game/library/hit_box.h"

using gs::Val;

namespace {

constexpr int32_t kAccent = 255;            // red: the faker's curves, unrevealed lines
constexpr int32_t kGreyDark = 12303291;     // revealed lines in the dark palette
constexpr int32_t kGreyLight = k::c_gray;     // revealed lines in the light palette
constexpr int32_t kLineWidth = 4;
constexpr int32_t kCurveSegments = 20;

bool Flag(gs::Frame& F, int32_t n) { return F.script(krl_Script_difficulty, n) > 0.5; }

}  // namespace

GS_EVENT(o_ehrenstein, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_ehrenstein, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::cuberadius) = 110;
    F.me(v::faker) = 0;
    gk::SetHitBox(F, hitbox::o_ehrenstein);
    F.me(v::alph) = 1;
    F.me(v::ang) = 0;
    F.me(v::number_x) = 100;
    F.me(v::number_y) = 100;
    F.me(v::randshape) = F.script(krl_Script_schoose, 0, 2, 3);
}

GS_EVENT(o_ehrenstein, Step, 0) {
    F.call(bi::event_inherited);
    // The pattern fades out in 20 steps and rests a little below 0.
    if (F.g(v::won) || F.me(v::accusedstate) == 1) F.me(v::alph) = gs::max(F, F.me(v::alph) - Val(0.05), -0.1);
}

GS_EVENT(o_ehrenstein, User, 0) {
    F.script(krl_Script_scr_validate, F.me(bv::x), F.me(bv::y), F.me(v::faker));
}

GS_EVENT(o_ehrenstein, User, 1) {
    F.script(krl_Script_shadermode, 1);
    F.me(v::lineclr) = F.script(krl_Script_cl_subtlemain);
    gs::draw_set_alpha(F, 1);
    // The variant follows the flags at every drawing.
    int32_t variant = 0;
    if (Flag(F, 3) && Flag(F, 2))
        variant = static_cast<int32_t>(F.me(v::randshape).num().value());
    else if (Flag(F, 3))
        variant = 2;
    else if (Flag(F, 2))
        variant = 3;
    else if (Flag(F, 4) || Flag(F, 5))
        variant = 1;
    const Val x = F.me(bv::x), y = F.me(bv::y), ang = F.me(v::ang);
    const Val lineclr = F.me(v::lineclr), alph = F.me(v::alph);
    if (variant == 0) gs::draw_sprite_ext(F, spr::spr_ehrenstein_v0, 0, x, y, 1, 1, 0, lineclr, alph);
    const Val length = 200;
    Val gap = 0, bend = 0;
    if (variant == 2) {
        gs::draw_sprite_ext(F, spr::spr_ehrenstein_v2, 0, x, y, 1, 1, ang, lineclr, alph);
        gap = 20;
        bend = Val(3.5) * F.g(v::diffmultiplier);
    }
    if (variant == 3) {
        gs::draw_sprite_ext(F, spr::spr_ehrenstein_v3, 0, x, y, 1, 1, ang, lineclr, alph);
        gap = 50;
        bend = Val(-4) * F.g(v::diffmultiplier);
    }
    // Variant 1 has no pattern of its own: the "Orbison" layer lies behind.
    F.script(krl_Script_shadermode, 0);
    gs::draw_set_alpha(F, 1);
    const Val grey = F.g(v::darkmode) ? Val(kGreyDark) : Val(kGreyLight);
    const bool faker = static_cast<bool>(F.me(v::faker));
    const bool won = static_cast<bool>(F.g(v::won));
    const bool revealed = faker || won || F.me(v::accusedstate) == 1 || static_cast<bool>(F.me(v::i_cantbefaker));
    const Val lineColour = revealed ? grey : Val(kAccent);
    if (variant == 2 || variant == 3) {
        const Val top = -(length * Val(0.5) + Val(20)), bottom = length * Val(0.5) + Val(20);
        if (!faker || won)
            for (const Val& side : {-gap, gap})
                F.script(krl_Script_draw_line_rotated, x, y, side, top, side, bottom, kLineWidth, lineColour, lineColour,
                         ang);
        if (faker) {
            gs::draw_set_colour(F, kAccent);
            // Positive bends bow the two curves towards each other.
            F.script(krl_Script_draw_bezier_rotated, x, y, -gap, top, -gap + bend, -125, -gap + bend, -125, -gap, bottom,
                     kLineWidth, kAccent, ang, kCurveSegments);
            F.script(krl_Script_draw_bezier_rotated, x, y, gap, top, gap - bend, -125, gap - bend, -125, gap, bottom,
                     kLineWidth, kAccent, ang, kCurveSegments);
        }
    }
    if (variant == 0 || variant == 1) {
        const Val r = F.me(v::cuberadius);
        if (!faker || won)
            for (int32_t i = 0; i < 4; ++i)
                F.script(krl_Script_draw_line_rotated, x, y, 0, -r, r, 0, kLineWidth, lineColour, lineColour,
                         ang + Val(90 * i), 1);
        if (faker) {
            gs::draw_set_colour(F, kAccent);
            // A negative c moves both control points inside: the edges bow in.
            const Val c = Val(-5) * F.g(v::diffmultiplier);
            for (int32_t i = 0; i < 4; ++i) {
                gs::draw_set_alpha(F, 1);
                F.script(krl_Script_draw_bezier_rotated, x, y, 0, -r, 0, -r - c, c, -r, r, 0, kLineWidth, kAccent,
                         ang + Val(90 * i), kCurveSegments);
            }
        }
        gs::draw_set_colour(F, faker ? Val(kAccent) : lineColour);
        for (int32_t i = 0; i < 4; ++i) {
            const Val a = ang + Val(90 * i) - Val(90);
            F.call(bi::draw_circle, x + F.call(bi::lengthdir_x, r, a), y + F.call(bi::lengthdir_y, r, a),
                   Val(kLineWidth) / Val(2) - Val(0.25), gs::b(false));
        }
    }
    F.script(krl_Script_shadermode, 1);
}
