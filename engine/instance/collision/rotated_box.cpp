/*
 * Builds the four corners of an instance's rotated mask box and runs separating-axis tests of that
 * box against another box, a point, a segment and an ellipse. RotatedBox_Build must fill a box
 * before any test uses it. The tests share three helpers: EdgeAxis gives the unit normals of the
 * first two edges, Project gives a box's extent along a normal, and Overlaps is the strict
 * interval test. A rectangle's opposite edges are parallel, so two normals per box are enough.
 */
#include "engine/instance/collision/rotated_box.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/sprite.h"
#include "engine/instance/instance.h"

namespace {

struct Axis {
    double x, y;
};

struct Interval {
    float lo, hi;
};

// The unit normal of the edge from corner i to corner i + 1; false for an
// edge of no length.
bool EdgeAxis(const RotatedBox& p, int i, Axis* axis) {
    const double ex = p.x[i + 1] - p.x[i];
    const double ey = p.y[i + 1] - p.y[i];
    const double len = std::sqrt(ex * ex + ey * ey);
    // Turning the edge (ex, ey) a quarter turn gives (-ey, ex), and dividing by len makes it unit
    // length; for example, edge (3, 4) gives the axis (-0.8, 0.6).
    if (len == 0.0) return false;
    *axis = {-ey / len, ex / len};
    return true;
}

// Takes the min and max of the four corners' dot products with the axis, narrowed to float at the
// end so that every test compares in single precision.
Interval Project(const RotatedBox& p, const Axis& a) {
    double lo = p.x[0] * a.x + p.y[0] * a.y, hi = lo;
    for (int i = 1; i < 4; ++i) {
        const double d = p.x[i] * a.x + p.y[i] * a.y;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    return {static_cast<float>(lo), static_cast<float>(hi)};
}

// Strict on both ends: intervals [0, 2] and [2, 5] share only the value 2, so they count as apart.
bool Overlaps(const Interval& a, const Interval& b) { return a.lo < b.hi && b.lo < a.hi; }

}  // namespace

bool RotatedBox_Build(const CInstance* inst, RotatedBox* out) {
    const CSprite* s = Sprite_Data(inst->MaskSprite());
    if (!s) return false;
    const double ox = s->xOrigin, oy = s->yOrigin;
    const double xs = inst->imageXScale, ys = inst->imageYScale;
    // The +1 on the larger bound makes the box cover its last pixel column: bboxLeft 0, bboxRight
    // 15, origin 8 and scale 1 give l = -8 and r = 8.
    const double l = (std::min(s->bboxLeft, s->bboxRight) - ox) * xs;
    const double r = (std::max(s->bboxLeft, s->bboxRight) - ox + 1) * xs;
    const double t = (std::min(s->bboxTop, s->bboxBottom) - oy) * ys;
    const double b = (std::max(s->bboxTop, s->bboxBottom) - oy + 1) * ys;
    // Converts degrees to radians and negates the result, so the corners turn in the opposite
    // sense to the stored angle.
    const double a = -static_cast<double>(inst->imageAngle) * 3.1415927 / 180.0;
    const double c = std::cos(a), sn = std::sin(a);
    const double px[4] = {l, r, r, l};
    const double py[4] = {t, t, b, b};
    const double tx = static_cast<double>(inst->x) - 0.5, ty = static_cast<double>(inst->y) - 0.5;
    for (int i = 0; i < 4; ++i) {
        // Rotates each corner about the origin point, then adds the translation.
        out->x[i] = px[i] * c - py[i] * sn + tx;
        out->y[i] = px[i] * sn + py[i] * c + ty;
    }
    return true;
}

bool RotatedBox_Overlap(const RotatedBox& p, const RotatedBox& q) {
    // Only the edge normals of the two boxes are tried, and a zero-length edge is skipped, so a
    // box collapsed to a line or a point is tested on fewer axes; a gap on any one axis proves
    // separation.
    for (const RotatedBox* owner : {&p, &q}) {
        for (int i = 0; i < 2; ++i) {
            Axis a;
            if (!EdgeAxis(*owner, i, &a)) continue;
            if (!Overlaps(Project(p, a), Project(q, a))) return false;
        }
    }
    return true;
}

bool RotatedBox_ContainsPoint(const RotatedBox& p, double px, double py) {
    for (int i = 0; i < 2; ++i) {
        Axis a;
        // Here a zero-length edge means no point is inside, and the comparison is strict, so a
        // point lying on an edge counts as outside.
        if (!EdgeAxis(p, i, &a)) return false;
        const Interval box = Project(p, a);
        const float d = static_cast<float>(px * a.x + py * a.y);
        if (!(box.lo < d && d < box.hi)) return false;
    }
    return true;
}

bool RotatedBox_TouchesSegment(const RotatedBox& p, double x1, double y1, double x2, double y2) {
    Axis axes[3];
    int count = 0;
    for (int i = 0; i < 2; ++i) {
        if (EdgeAxis(p, i, &axes[count])) ++count;
    }
    // A segment of no length has no normal: its two box axes decide.
    const double dx = x2 - x1, dy = y2 - y1;
    const double len = std::sqrt(dx * dx + dy * dy);
    // The segment's own normal is the third axis; along it both ends project to the same value, so
    // d1 equals d2.
    if (len != 0.0) axes[count++] = {-dy / len, dx / len};
    for (int i = 0; i < count; ++i) {
        const Axis& a = axes[i];
        const float d1 = static_cast<float>(x1 * a.x + y1 * a.y);
        const float d2 = static_cast<float>(x2 * a.x + y2 * a.y);
        if (!Overlaps(Project(p, a), {std::min(d1, d2), std::max(d1, d2)})) return false;
    }
    return true;
}

bool RotatedBox_TouchesEllipse(const RotatedBox& p, double cx, double cy, double rx, double ry) {
    // An ellipse of no width or height has no circle to scale to.
    if (rx == 0.0 || ry == 0.0) return false;
    // Stretching x by ry/rx turns the ellipse into a circle of radius |ry|: rx 4 and ry 2 give k
    // 0.5, so a centre at (10, 3) becomes (5, 3) with radius 2. Only the scaled box's edge normals
    // are tested.
    const double k = std::fabs(ry / rx);
    const double r = std::fabs(ry);
    RotatedBox scaled = p;
    for (double& v : scaled.x) v *= k;
    const double scx = cx * k;
    for (int i = 0; i < 2; ++i) {
        Axis a;
        if (!EdgeAxis(scaled, i, &a)) continue;
        const double c = scx * a.x + cy * a.y;
        if (!Overlaps(Project(scaled, a), {static_cast<float>(c - r), static_cast<float>(c + r)})) return false;
    }
    return true;
}
