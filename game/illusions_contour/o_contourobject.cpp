// o_contourobject: one illusory-contour figure. Notched discs whose mouths
// line up into the corners of a shape that is not drawn: a square of four
// discs, a triangle of three in front of an outlined triangle, or (with
// distraction 3) a ring of twelve strokes around an empty disc. In every
// real figure the seen shape's middle is the background grey; the faker's
// is filled with the grey its controller gave it, and a pick claims the
// faker exactly when that grey differs from the controller's.
#include <array>

#include "game/identity/identity.h"
#include "game/library/hit_box.h"
#include "game/library/game_constants.h"

using gs::Val;

namespace {

// The disc surfaces are 128 x 128; their centre is this far from a corner.
constexpr int32_t kSurfaceHalf = 64;

}  // namespace

GS_EVENT(o_contourobject, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_contourobject, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::dist) = 80;
    gk::SetHitBox(F, hitbox::o_contourobject);
    F.me(v::number_x) = 100;
    F.me(v::number_y) = 100;
    F.me(v::innercolor) = k::c_white;
    F.me(v::alph) = 1;
    F.me(v::initedshape) = 0;
    F.me(v::randshape) = F.script(krl_Script_schoose, 0, 1, 2);
    // image_angle holds radians in this object.
    if (F.script(krl_Script_difficulty, 4)) F.me(bv::image_angle) = F.script(krl_Script_sirandom, 360);
    F.me(bv::image_blend) = F.script(krl_Script_cl_main);
}

GS_EVENT(o_contourobject, Step, 0) {
    F.call(bi::event_inherited);
    if (F.script(krl_Script_difficulty, 4))
        F.me(bv::image_angle) += F.script(krl_Script_even, F.me(v::nid)) ? Val(-0.01) : Val(0.01);
    if (F.g(v::won) || F.me(v::accusedstate) == 1 || F.me(v::i_cantbefaker)) {
        F.me(v::alph) -= Val(0.05);
        if (F.me(v::alph) < 0.025) F.me(v::alph) = 0.025;
    }
}

// Picked: the figure is the faker when its middle is not the background grey.
GS_EVENT(o_contourobject, User, 0) {
    const Val differs = gs::b(F.me(v::innercolor) != F.on(obj::o_contourcontrol).get(v::basecolor));
    F.script(krl_Script_scr_validate, F.me(bv::x) + F.me(v::i_drawxoff), F.me(bv::y) + F.me(v::i_drawyoff), differs);
}

GS_EVENT(o_contourobject, User, 1) {
    F.script(krl_Script_shadermode, 0);
    gs::draw_set_alpha(F, F.me(v::alph));
    const bool plain = static_cast<bool>(F.script(krl_Script_difficulty, 1));
    Val shape = 2;
    if (F.script(krl_Script_difficulty, 5))
        shape = F.me(v::randshape);
    else if (F.script(krl_Script_difficulty, 3))
        shape = 0;
    else if (plain)
        shape = 1;
    // Every other figure is turned once, at its first drawing, so that
    // neighbours point different ways.
    if (!F.me(v::initedshape)) {
        F.me(v::initedshape) = 1;
        if (F.script(krl_Script_even, F.me(v::iid)) && !plain)
            F.me(bv::image_angle) += shape == 1 ? Val(gk::pi / 4) : Val(gk::pi / 3);
    }
    const Val x = F.me(bv::x), y = F.me(bv::y), dist = F.me(v::dist);
    const Val turn = F.me(bv::image_angle), blend = F.me(bv::image_blend), alph = F.me(v::alph);
    const auto px = [&](const Val& theta, const Val& r) { return x + Val(gs::cos(F, theta)) * r; };
    const auto py = [&](const Val& theta, const Val& r) { return y - F.call(bi::sin, theta) * r; };
    const auto differs = [&] { return F.me(v::innercolor) != F.on(obj::o_contourcontrol).get(v::basecolor); };
    // Stamps a disc at angle theta, turned so that its filled sweep is
    // centred on theta and its mouth faces the figure's centre; the
    // surface's centre, turned about its top-left corner, lands on the point.
    const auto stamp = [&](const Val& surface, const Val& theta, const Val& sweep) {
        const Val cx = px(theta, dist), cy = py(theta, dist);
        const Val rot = F.call(bi::radtodeg, theta) - Val(180) * sweep / Val(360);
        if (!F.call(bi::surface_exists, surface)) return;
        const Val c = F.call(bi::dcos, rot), s = F.call(bi::dsin, rot);
        F.call(bi::draw_surface_ext, surface, cx - Val(kSurfaceHalf) * c - Val(kSurfaceHalf) * s,
               cy + Val(kSurfaceHalf) * s - Val(kSurfaceHalf) * c, 1, 1, rot, blend, alph);
    };
    if (shape == 0) {
        // Twelve strokes from a third of dist out to dist.
        for (int32_t i = 0; i < 12; ++i) {
            const Val theta = Val(i) / Val(12) * Val(2 * gk::pi) + Val(gk::pi / 4) + turn;
            F.me(v::xx1) = px(theta, dist * Val(0.33));
            F.me(v::yy1) = py(theta, dist * Val(0.33));
            F.me(v::xx2) = px(theta, dist);
            F.me(v::yy2) = py(theta, dist);
            F.call(bi::draw_line_width_color, F.me(v::xx1), F.me(v::yy1), F.me(v::xx2), F.me(v::yy2), 5, blend, blend);
        }
        if (differs()) {
            gs::draw_set_alpha(F, 1);
            const Val inner = F.me(v::innercolor);
            F.call(bi::draw_circle_color, x, y, dist * Val(0.33), inner, inner, gs::b(false));
        }
    } else if (shape == 1) {
        // The square between the four discs; the 2 x 2 white square scaled
        // by dist x 0.7 reaches the discs' centres.
        if (differs())
            gs::draw_sprite_ext(F, spr::spr_whitesquare, 0, x, y, dist * Val(0.7), dist * Val(0.7),
                                F.call(bi::radtodeg, turn), F.me(v::innercolor), F.me(bv::image_alpha));
        F.script(krl_Script_shadermode, 1);
        const Val sweep = F.on(obj::o_contourcontrol).get(v::squareopenedmouth);
        for (int32_t i = 0; i < 4; ++i)
            stamp(F.g(v::square_pie_surface), Val(i) / Val(4) * Val(2 * gk::pi) + Val(gk::pi / 4) + turn, sweep);
    } else {
        // The outlined triangle points down; the inner one, up, hides the
        // middle third of each outline side.
        const auto corners = [&](const Val& start) {
            std::array<std::array<Val, 2>, 3> c;
            for (int32_t i = 0; i < 3; ++i) {
                const Val theta = Val(i) / Val(3) * Val(2 * gk::pi) + start + turn;
                c[static_cast<size_t>(i)] = {px(theta, dist), py(theta, dist)};
            }
            return c;
        };
        const auto outline = corners(Val(-gk::pi / 2));
        for (size_t i = 0; i < 3; ++i) {
            const auto& a = outline[i];
            const auto& b = outline[(i + 1) % 3];
            F.call(bi::draw_line_width_color, a[0], a[1], b[0], b[1], 3, blend, blend);
        }
        gs::draw_set_alpha(F, 1);
        F.script(krl_Script_shadermode, 1);
        const auto inner = corners(Val(gk::pi / 2));
        const Val colour = F.me(v::innercolor);
        F.call(bi::draw_triangle_color, inner[0][0], inner[0][1], inner[1][0], inner[1][1], inner[2][0], inner[2][1],
               colour, colour, colour, gs::b(false));
        const Val sweep = F.on(obj::o_contourcontrol).get(v::triopenedmouth);
        for (int32_t i = 0; i < 3; ++i)
            stamp(F.g(v::tri_pie_surface), Val(i) / Val(3) * Val(2 * gk::pi) + Val(gk::pi / 2) + turn, sweep);
    }
    F.script(krl_Script_shadermode, 1);
}
