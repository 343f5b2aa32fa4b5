// Curves (code/library_a.def): points of a cubic Bezier curve, the curve
// drawn as thick segments (plain, or in a rotated frame with round caps), and
// rings, bands, discs and pie slices built from triangles.
#include "game/identity/identity.h"

namespace {

// The largest count a script counter reaches by adding 1 (beyond it the
// counter stops growing).
constexpr gs::Real kLargestCount = 9007199254740992.0;
// The primitive builder keeps this many vertices; later ones are dropped.
constexpr int32_t kPrimitiveVertices = 1001;

// The vertex at distance r from (cx, cy) in direction a (degrees).
void VertexAt(gs::Frame& F, const gs::Val& cx, const gs::Val& cy, const gs::Val& r, const gs::Val& a) {
    F.call(bi::draw_vertex, cx + F.call(bi::lengthdir_x, r, a), cy + F.call(bi::lengthdir_y, r, a));
}

}  // namespace

// (t, x0, y0, x1, y1, x2, y2, x3, y3) -> the point [x, y] of the cubic Bezier
// curve through the four control points at t (t is not clamped).
GS_SCRIPT(bezier_curve_point_find) {
    const gs::Val t = F.arg(0);
    const gs::Val x0 = F.arg(1), y0 = F.arg(2), x1 = F.arg(3), y1 = F.arg(4);
    const gs::Val x2 = F.arg(5), y2 = F.arg(6), x3 = F.arg(7), y3 = F.arg(8);
    const gs::Val t2 = t * t;
    const gs::Val t3 = t2 * t;
    const gs::Val m = 1 - t;
    const gs::Val m2 = m * m;
    const gs::Val m3 = m2 * m;
    gs::Val x = m3 * x0;
    gs::Val y = m3 * y0;
    x += ((3 * m2) * t) * x1;
    y += ((3 * m2) * t) * y1;
    x += ((3 * m) * t2) * x2;
    y += ((3 * m) * t2) * y2;
    x += t3 * x3;
    y += t3 * y3;
    return F.ret(F.call(bi::new_array, x, y));
}

// (x, y, c1dx, c1dy, c2dx, c2dy, ex, ey, width, steps) -> the list of the
// curve's points at t = 1/steps .. 1. The curve starts at (x, y) and ends at
// (x + ex, y + ey); its first control point lies (c1dx, c1dy) from the start,
// its second (c2dx, c2dy) from the end. With a width above 0 each step is
// drawn as a segment from the previous point 2% past the next one, so the
// joints leave no gaps.
GS_SCRIPT(draw_bezier) {
    const gs::Val x = F.arg(0), y = F.arg(1), c1dx = F.arg(2), c1dy = F.arg(3), c2dx = F.arg(4);
    const gs::Val c2dy = F.arg(5), ex = F.arg(6), ey = F.arg(7), width = F.arg(8), steps = F.arg(9);
    const gs::Val p0x = x, p0y = y;
    const gs::Val p1x = x + c1dx, p1y = y + c1dy;
    const gs::Val p3x = x + ex, p3y = y + ey;
    const gs::Val p2x = p3x + c2dx, p2y = p3y + c2dy;

    gs::Val prev = F.call(bi::new_array, x, y);
    // Mended: a step count that is negative, fractional, infinite or too
    // large to count to never met the loop's end test, and the loop ran for
    // ever. The loop now ends at the first count that is not below steps
    // (the same passes for a whole count of 0 or more), and a count beyond
    // counting (or no number) draws nothing.
    const gs::Real count = steps.num();
    const bool countable = count <= kLargestCount && count >= -kLargestCount;
    gs::Val list = F.call(bi::array_create, countable ? steps : gs::Val(0));
    for (gs::Val i = 0; countable && i < count; ++i) {
        const gs::Val t = (i + 1) / steps;
        const gs::Val p = F.script(krl_Script_bezier_curve_point_find, t, p0x, p0y, p1x, p1y, p2x, p2y, p3x, p3y);
        const gs::Val dx = (p[0] - prev[0]) * 1.02;
        const gs::Val dy = (p[1] - prev[1]) * 1.02;
        if (width > 0) F.call(bi::draw_line_width, prev[0], prev[1], prev[0] + dx, prev[1] + dy, width);
        prev = p;
        list.at(i) = p;
    }
    return F.ret(list);
}

// (x, y, along1, across1, .. along4, across4, width, colour, angle, steps)
// -> the point list of the curve: the four points are given in a frame
// turned by angle about (x, y) (along in direction angle, across in
// direction angle - 90); the curve runs from point 1 to point 4 with point 2
// as its first control point and point 4 plus the offset from point 1 to
// point 3 as its second, drawn in colour with round caps at both ends.
GS_SCRIPT(draw_bezier_rotated) {
    const gs::Val x = F.arg(0), y = F.arg(1);
    gs::Val along[4], across[4];
    for (int32_t k = 0; k < 4; ++k) {
        along[k] = F.arg(2 + 2 * k);
        across[k] = F.arg(3 + 2 * k);
    }
    const gs::Val width = F.arg(10), colour = F.arg(11), angle = F.arg(12), steps = F.arg(13);

    gs::draw_set_colour(F, colour);
    gs::Val px[4], py[4];
    for (int32_t k = 0; k < 4; ++k) {
        px[k] = (x + F.call(bi::lengthdir_x, along[k], angle)) + F.call(bi::lengthdir_x, across[k], angle - 90);
        py[k] = (y + F.call(bi::lengthdir_y, along[k], angle)) + F.call(bi::lengthdir_y, across[k], angle - 90);
    }
    const gs::Val list = F.script(krl_Script_draw_bezier, px[0], py[0], px[1] - px[0], py[1] - py[0], px[2] - px[0],
                                  py[2] - py[0], px[3] - px[0], py[3] - py[0], width, steps);
    if (width > 0) {
        F.call(bi::draw_circle, px[0], py[0], width * 0.5, 0);
        F.call(bi::draw_circle, px[3], py[3], width * 0.5, 0);
    }
    return F.ret(list);
}

// (x, y, radius, precision, start, span, width, ring): with ring true a band
// from radius - width/2 to radius + width/2, otherwise a pie of radius
// radius + width/2, over span degrees from start in max(3, precision)
// sections, centred on the pixel (x, y). The calling instance's variable i
// counts the sections and keeps the count after it.
GS_SCRIPT(draw_circle_curve) {
    const gs::Val x = F.arg(0), y = F.arg(1), radius = F.arg(2), precision = F.arg(3);
    const gs::Val start = F.arg(4), span = F.arg(5), width = F.arg(6), ring = F.arg(7);
    const gs::Val cx = x + 0.5, cy = y + 0.5;
    const gs::Val n = gs::max(F, 3, precision);
    const gs::Val step = span / n;
    const gs::Val half = width / 2;
    const gs::Val outer = radius + half, inner = radius - half;
    const gs::Val end = start + span;

    // Mended: an infinite precision never ended the section loop. The loop
    // stops once the primitive is full: what it would add later is dropped.
    const auto more = [&] { return F.me(v::i) <= n && F.me(v::i) <= kPrimitiveVertices; };
    if (ring) {
        F.call(bi::draw_primitive_begin, k::pr_trianglestrip);
        VertexAt(F, cx, cy, inner, start + 0 * step);
        for (F.me(v::i) = 1; more(); ++F.me(v::i)) {
            VertexAt(F, cx, cy, outer, start + (F.me(v::i) - 1) * step);
            VertexAt(F, cx, cy, inner, start + F.me(v::i) * step);
        }
        VertexAt(F, cx, cy, outer, end);
        VertexAt(F, cx, cy, inner, end);
    } else {
        F.call(bi::draw_primitive_begin, k::pr_trianglefan);
        F.call(bi::draw_vertex, cx, cy);
        for (F.me(v::i) = 1; more(); ++F.me(v::i)) VertexAt(F, cx, cy, outer, start + (F.me(v::i) - 1) * step);
        VertexAt(F, cx, cy, outer, end);
    }
    F.call(bi::draw_primitive_end);
}
