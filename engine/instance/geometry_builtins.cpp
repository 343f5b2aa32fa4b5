// Point-in-shape and rectangle-against-shape tests for scripts, all in
// single precision.
#include <algorithm>
#include <cmath>

#include "engine/instance/instance_builtins.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"

// Solves for weights u along the edge (x1,y1)→(x3,y3) and v along (x1,y1)→(x2,y2) so that the
// point equals the first vertex plus u and v times those edges. Both edges through the first
// vertex count as inside and the opposite edge does not. For the triangle (0,0),(4,0),(0,4), the
// point (1,1) gives u = v = 0.25, so it is inside. The point (2,2) gives u + v = 1, so it is
// outside.
bool Geometry_PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3) {
    const float acx = x3 - x1, acy = y3 - y1;
    const float abx = x2 - x1, aby = y2 - y1;
    const float apx = px - x1, apy = py - y1;
    const float cc = acx * acx + acy * acy;
    const float cb = acx * abx + acy * aby;
    const float cp = acx * apx + acy * apy;
    const float bb = abx * abx + aby * aby;
    const float bp = abx * apx + aby * apy;
    const float inv = 1.0f / (cc * bb - cb * cb);
    const float u = (bb * cp - cb * bp) * inv;
    const float v = (cc * bp - cb * cp) * inv;
    // A triangle without area gives no finite weights: every comparison
    // with NaN fails, so nothing is inside.
    return u >= 0.0f && v >= 0.0f && u + v < 1.0f;
}

// Each rectangle's corners may come in either order, because min and max sort them first. Answers
// 1 when the first rectangle lies wholly within the second, 2 when they only overlap, and 0 when
// they are apart. Shared edges count on both tests: (0,0)-(2,2) against (2,0)-(5,5) touches at x =
// 2 and answers 2.
int32_t Geometry_RectangleInRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2,
                                      float dy2) {
    const float sl = std::min(sx1, sx2), sr = std::max(sx1, sx2), st = std::min(sy1, sy2), sb = std::max(sy1, sy2);
    const float dl = std::min(dx1, dx2), dr = std::max(dx1, dx2), dt = std::min(dy1, dy2), db = std::max(dy1, dy2);
    if (sl >= dl && sr <= dr && st >= dt && sb <= db) return 1;
    if (sr >= dl && dr >= sl && sb >= dt && db >= st) return 2;
    return 0;
}

// Answers 1 when all four corners are inside the triangle, in the sense of
// Geometry_PointInTriangle. Answers 2 when some of them are. With no corner inside, the triangle
// may still cut into the rectangle, so the shapes are projected onto separating axes.
int32_t Geometry_RectangleInTriangle(float sx1, float sy1, float sx2, float sy2, float x1, float y1, float x2,
                                     float y2, float x3, float y3) {
    const float cx[4] = {sx1, sx2, sx2, sx1};
    const float cy[4] = {sy1, sy1, sy2, sy2};
    int32_t inside = 0;
    for (int k = 0; k < 4; ++k) inside += Geometry_PointInTriangle(cx[k], cy[k], x1, y1, x2, y2, x3, y3);
    if (inside == 4) return 1;
    if (inside > 0) return 2;
    const float tx[3] = {x1, x2, x3};
    const float ty[3] = {y1, y2, y3};
    // The rectangle's own two axes, then one perpendicular to each triangle edge.
    const float axes[5][2] = {{0.0f, 1.0f},
                              {1.0f, 0.0f},
                              {-(y2 - y1), x2 - x1},
                              {-(y3 - y2), x3 - x2},
                              {-(y1 - y3), x1 - x3}};
    for (const auto& axis : axes) {
        float rmin = cx[0] * axis[0] + cy[0] * axis[1], rmax = rmin;
        for (int k = 1; k < 4; ++k) {
            const float d = cx[k] * axis[0] + cy[k] * axis[1];
            rmin = std::min(rmin, d);
            rmax = std::max(rmax, d);
        }
        float tmin = tx[0] * axis[0] + ty[0] * axis[1], tmax = tmin;
        for (int k = 1; k < 3; ++k) {
            const float d = tx[k] * axis[0] + ty[k] * axis[1];
            tmin = std::min(tmin, d);
            tmax = std::max(tmax, d);
        }
        // Projections that only touch count as apart, so shapes meeting at an edge or corner
        // answer 0.
        if (rmin >= tmax || tmin >= rmax) return 0;
    }
    return 2;
}

// Clamps the centre into the rectangle, taking sx1 and sy1 as the low bounds, to find the
// rectangle's nearest point. Squared distances are then compared with r², so no square root is
// taken. For (0,0)-(2,2) with a circle at (1,1) of radius 2, every corner is √2 away and the
// answer is 1.
int32_t Geometry_RectangleInCircle(float sx1, float sy1, float sx2, float sy2, float cx, float cy, float r) {
    const float nx = std::min(sx2, std::max(sx1, cx)), ny = std::min(sy2, std::max(sy1, cy));
    const float r2 = r * r;
    auto dist2 = [&](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy); };
    if (r2 < dist2(nx, ny)) return 0;
    const bool all = r2 >= dist2(sx1, sy1) && r2 >= dist2(sx2, sy1) && r2 >= dist2(sx2, sy2) && r2 >= dist2(sx1, sy2);
    return all ? 1 : 2;
}

namespace {

// Corners are used as given, with x1 and y1 as the low bounds. Points on an edge count as inside,
// and the answer is 1.0 or 0.0.
void F_PointInRectangle(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* a) {
    const float px = DVGF(a, 0), py = DVGF(a, 1), x1 = DVGF(a, 2), y1 = DVGF(a, 3), x2 = DVGF(a, 4), y2 = DVGF(a, 5);
    result.setReal(x1 <= px && px <= x2 && y1 <= py && py <= y2 ? 1.0 : 0.0);
}

void F_PointInTriangle(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* a) {
    float v[8];
    for (int k = 0; k < 8; ++k) v[k] = DVGF(a, k);
    result.setReal(Geometry_PointInTriangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]) ? 1.0 : 0.0);
}

void F_PointInCircle(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* a) {
    const float px = DVGF(a, 0), py = DVGF(a, 1), cx = DVGF(a, 2), cy = DVGF(a, 3), r = DVGF(a, 4);
    // Unlike the rectangle-circle test, this compares the radius with the real distance. A point
    // exactly on the circle is inside.
    result.setReal(r >= std::sqrt((py - cy) * (py - cy) + (px - cx) * (px - cx)) ? 1.0 : 0.0);
}

void F_RectangleInRectangle(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* a) {
    float v[8];
    for (int k = 0; k < 8; ++k) v[k] = DVGF(a, k);
    // Passes the helper's 0, 1 or 2 on to the script as a real.
    result.setReal(Geometry_RectangleInRectangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
}

void F_RectangleInTriangle(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* a) {
    float v[10];
    for (int k = 0; k < 10; ++k) v[k] = DVGF(a, k);
    result.setReal(Geometry_RectangleInTriangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]));
}

void F_RectangleInCircle(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* a) {
    float v[7];
    for (int k = 0; k < 7; ++k) v[k] = DVGF(a, k);
    result.setReal(Geometry_RectangleInCircle(v[0], v[1], v[2], v[3], v[4], v[5], v[6]));
}

}  // namespace

// Each count matches the number of arguments its function reads with DVGF.
void GeometryBuiltins_Register() {
    Function_Register("point_in_rectangle", F_PointInRectangle, 6);
    Function_Register("point_in_triangle", F_PointInTriangle, 8);
    Function_Register("point_in_circle", F_PointInCircle, 5);
    Function_Register("rectangle_in_rectangle", F_RectangleInRectangle, 8);
    Function_Register("rectangle_in_triangle", F_RectangleInTriangle, 10);
    Function_Register("rectangle_in_circle", F_RectangleInCircle, 7);
}
