// Shape helpers (code/library_a.def): a two-colour thick line in a rotated
// frame, a progress pie, a rotated rectangle's outline and the matching hit
// test, a sprite repeated over a grid, a right triangle, and a rectangle on
// whole pixels. Angles are degrees, counter-clockwise on the screen.
#include "game/identity/identity.h"

namespace {

// The largest count a script counter reaches by adding 1.
constexpr gs::Real kShapesLargestCount = 9007199254740992.0;
// The pie's rim vertices the primitive builder keeps (it keeps 1001 vertices,
// the centre first).
constexpr int32_t kLastRimVertex = 1000;

gs::Val Ldx(gs::Frame& F, const gs::Val& length, const gs::Val& angle) {
    return F.call(bi::lengthdir_x, length, angle);
}
gs::Val Ldy(gs::Frame& F, const gs::Val& length, const gs::Val& angle) {
    return F.call(bi::lengthdir_y, length, angle);
}

}  // namespace

// (x, y, p1, q1, p2, q2, width, colour1, colour2, angle [, alpha]) ->
// [X1, Y1, X2, Y2]: the line between the points (p along the angle, q
// across it) about (x, y), from colour1 to colour2; the alpha, when given,
// is set first and stays set.
GS_SCRIPT(draw_line_rotated) {
    if (F.argc() >= 11) gs::draw_set_alpha(F, F.arg(10));
    const gs::Val x = F.arg(0), y = F.arg(1), p1 = F.arg(2), q1 = F.arg(3), p2 = F.arg(4), q2 = F.arg(5);
    const gs::Val width = F.arg(6), colour1 = F.arg(7), colour2 = F.arg(8), a = F.arg(9);
    gs::Val points;
    points.at(0) = x + Ldx(F, p1, a) + Ldx(F, q1, a - 90);
    points.at(1) = y + Ldy(F, p1, a) + Ldy(F, q1, a - 90);
    points.at(2) = x + Ldx(F, p2, a) + Ldx(F, q2, a - 90);
    points.at(3) = y + Ldy(F, p2, a) + Ldy(F, q2, a - 90);
    F.call(bi::draw_line_width_color, points[0], points[1], points[2], points[3], width, colour1, colour2);
    return F.ret(points);
}

// (x, y, value, maximum, colour, radius, alpha [, start]): a filled sector of
// whole 6-degree sections, value / maximum of a full turn (not clamped),
// from start (default 90, straight up) counter-clockwise. Sets the draw
// colour and alpha when it draws; draws nothing for a value of 0 or less, an
// alpha of 0, or one section or less.
GS_SCRIPT(draw_pie) {
    const gs::Val x = F.arg(0), y = F.arg(1), value = F.arg(2), maximum = F.arg(3);
    const gs::Val colour = F.arg(4), radius = F.arg(5), alpha = F.arg(6);
    if (!(value > 0) || alpha == 0) return;
    const gs::Val n = value / maximum * 60;
    if (!(n > 1)) return;
    gs::draw_set_colour(F, colour);
    gs::draw_set_alpha(F, alpha);
    F.call(bi::draw_primitive_begin, k::pr_trianglefan);
    F.call(bi::draw_vertex, x, y);
    const gs::Val start = F.argc() >= 8 ? F.arg(7) : gs::Val(90);
    // Mended: a maximum of 0 made the section count infinite and the loop
    // endless. The loop stops once the primitive is full: what it would add
    // later is dropped.
    for (gs::Val i = 0; i <= n && i <= kLastRimVertex; ++i) {
        const gs::Val angle = i * 6 + start;
        F.call(bi::draw_vertex, x + Ldx(F, radius, angle), y + Ldy(F, radius, angle));
    }
    F.call(bi::draw_primitive_end);
}

// (x1, y1, x2, y2, width, angle): the outline of the rectangle between the
// corners turned by angle about its centre, as four separate thick lines.
// Further arguments are not read, except that with more than seven the
// corners of every edge are rounded to whole numbers.
GS_SCRIPT(draw_rectangle_rotated) {
    const gs::Val x1 = F.arg(0), y1 = F.arg(1), x2 = F.arg(2), y2 = F.arg(3);
    const gs::Val width = F.arg(4), angle = F.arg(5);
    const bool rounded = F.argc() > 7;
    const gs::Val cx = (x1 + x2) * 0.5, cy = (y1 + y2) * 0.5;
    const gs::Val hw = (x2 - x1) * 0.5, hh = (y2 - y1) * 0.5;
    const auto edge = [&](const gs::Val& along, const gs::Val& across, const gs::Val& r) {
        gs::Val px = cx - Ldx(F, along, r) + Ldx(F, across, r - 90);
        gs::Val py = cy - Ldy(F, along, r) + Ldy(F, across, r - 90);
        gs::Val qx = cx + Ldx(F, along, r) + Ldx(F, across, r - 90);
        gs::Val qy = cy + Ldy(F, along, r) + Ldy(F, across, r - 90);
        if (rounded) {
            px = F.call(bi::round, px);
            py = F.call(bi::round, py);
            qx = F.call(bi::round, qx);
            qy = F.call(bi::round, qy);
        }
        F.call(bi::draw_line_width, px, py, qx, qy, width);
    };
    gs::Val r = angle;
    for (int32_t k = 0; k < 2; ++k) {
        r = r + 180;
        edge(hw, hh, r);
    }
    r = r + 90;
    for (int32_t k = 0; k < 2; ++k) {
        r = r + 180;
        edge(hh, hw, r);
    }
}

// (px, py, ox, oy, left, right, top, bottom, angle) -> 1 when the point lies
// in the box that reaches left against and right along the angle's
// direction, top against and bottom along the direction 90 degrees
// clockwise of it, from the origin (edges count, within the epsilon), else 0.
GS_SCRIPT(point_in_rotated_rectangle) {
    const gs::Val px = F.arg(0), py = F.arg(1), ox = F.arg(2), oy = F.arg(3);
    const gs::Val left = gs::abs(F, F.arg(4)), right = gs::abs(F, F.arg(5));
    const gs::Val top = gs::abs(F, F.arg(6)), bottom = gs::abs(F, F.arg(7));
    const gs::Val width = left + right, height = top + bottom;
    const gs::Val theta = gs::degtorad(F, F.arg(8));
    const gs::Val dx = px - ox, dy = py - oy;
    const gs::Val c = gs::cos(F, theta);
    const gs::Val s = F.call(bi::sin, theta);
    const gs::Val rx = c * dx - s * dy;
    const gs::Val ry = s * dx + c * dy;
    if (!(rx >= -left)) return F.ret(0);
    if (!(rx <= width - left)) return F.ret(0);
    if (!(ry >= -top)) return F.ret(0);
    if (!(ry <= height - top)) return F.ret(0);
    return F.ret(1);
}

// (x, y, sprite, first column, last column, first row, last row): frame 0 of
// the sprite at (x + w * i, y + h * j) for every column i and row j of the
// ranges (w, h the sprite's unscaled size), column by column, with the
// calling instance's scales, angle, blend and alpha.
GS_SCRIPT(draw_sprite_repeat) {
    const gs::Val x = F.arg(0), y = F.arg(1), sprite = F.arg(2);
    const gs::Val c0 = F.arg(3), c1 = F.arg(4), r0 = F.arg(5), r1 = F.arg(6);
    const gs::Val w = F.call(bi::sprite_get_width, sprite);
    const gs::Val h = F.call(bi::sprite_get_height, sprite);
    // Mended: a range bound that is infinite, too large for the counter to
    // grow by 1, or no number kept the loop running for ever; such a range
    // draws nothing.
    const gs::Real last[] = {c1.num(), r1.num()};
    for (const gs::Real bound : {c0.num(), last[0], r0.num(), last[1]}) {
        if (!(bound <= kShapesLargestCount && bound >= -kShapesLargestCount)) return;
    }
    for (gs::Val i = c0; i <= last[0]; ++i) {
        for (gs::Val j = r0; j <= last[1]; ++j) {
            gs::draw_sprite_ext(F, sprite, 0, x + w * i, y + h * j, F.me(bv::image_xscale), F.me(bv::image_yscale),
                                F.me(bv::image_angle), F.me(bv::image_blend), F.me(bv::image_alpha));
        }
    }
}

// (x, y, horizontal leg, vertical leg, outline): the right triangle with its
// right angle at (x, y) and signed legs.
GS_SCRIPT(draw_tri) {
    const gs::Val x = F.arg(0), y = F.arg(1), h = F.arg(2), v = F.arg(3), outline = F.arg(4);
    F.call(bi::draw_triangle, x, y, x + h, y, x, y + v, outline);
}

// (x1, y1, x2, y2, outline): the rectangle with its corners rounded to whole
// numbers (halves to even).
GS_SCRIPT(draw_rectangle_int) {
    const gs::Val x1 = F.call(bi::round, F.arg(0)), y1 = F.call(bi::round, F.arg(1));
    const gs::Val x2 = F.call(bi::round, F.arg(2)), y2 = F.call(bi::round, F.arg(3));
    gs::draw_rectangle(F, x1, y1, x2, y2, F.arg(4));
}
