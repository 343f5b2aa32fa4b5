/*
 * Computes the point, vector and angle builtins: distances, directions, lengthdir components, 2D
 * and 3D dot products, angle differences and the math epsilon. Directions are in degrees, with 0
 * along +x and 90 toward smaller y, so y grows downward. Most builtins check the argument count
 * and return with the result unset when too few are given. They read arguments through ArgumentAs
 * in float or double and write one real. Math_PointDirection and the lengthdir helpers are also
 * exported for other callers.
 */
#include "engine/builtins/geometry_builtins.h"

#include <cmath>

#include "engine/script/argument_getters.h"

namespace {

// Single-precision pi, so every degree conversion carries float rounding.
constexpr float kPiF = 3.1415927f;

// Snaps results that lie just beyond a whole number (away from zero) back
// onto it, so that e.g. lengthdir_x(10, 90) is exactly 0.
float SnapLengthDir(float r) {
    const float whole = std::trunc(r);
    // Example: 10 * cos(90°) in float is about -4.4e-7. Trunc gives -0 and the gap is below 1e-4,
    // so the result is 0. A value like 2.99995 is not snapped, because trunc moves it to 2 and the
    // gap is nearly 1.
    return std::fabs(r - whole) < 1e-4f ? whole : r;
}

float Length2(float x, float y) { return std::sqrt(y * y + x * x); }
float Length3(float x, float y, float z) { return std::sqrt(z * z + (y * y + x * x)); }

// The signed difference a - b of two angles, in [-180, 180).
float AngleDifference(float a, float b) { return std::fmod(std::fmod(a - b, 360.0f) + 540.0f, 360.0f) - 180.0f; }

// Argument i read in the precision a builtin computes in.
template <typename T>
T ArgumentAs(ScriptValue* args, int i);
template <>
float ArgumentAs<float>(ScriptValue* args, int i) {
    return DVGF(args, i);
}
template <>
double ArgumentAs<double>(ScriptValue* args, int i) {
    return DVGR(args, i);
}

// Two points or vectors given as arguments (x1, y1, x2, y2) or
// (x1, y1, z1, x2, y2, z2); z is 0 for the two-dimensional form. The
// arguments are read in order, so a refused argument reports first.
template <typename T>
struct PointPair {
    T x1, y1, z1, x2, y2, z2;
};

template <typename T>
PointPair<T> ReadPoints2d(ScriptValue* args) {
    return {ArgumentAs<T>(args, 0), ArgumentAs<T>(args, 1), T{0}, ArgumentAs<T>(args, 2), ArgumentAs<T>(args, 3), T{0}};
}

template <typename T>
PointPair<T> ReadPoints3d(ScriptValue* args) {
    return {ArgumentAs<T>(args, 0), ArgumentAs<T>(args, 1), ArgumentAs<T>(args, 2),
            ArgumentAs<T>(args, 3), ArgumentAs<T>(args, 4), ArgumentAs<T>(args, 5)};
}

template <typename T>
T Dot2(const PointPair<T>& p) {
    return p.y1 * p.y2 + p.x1 * p.x2;
}

template <typename T>
T Dot3(const PointPair<T>& p) {
    return p.z1 * p.z2 + Dot2(p);
}

// The builtins of two single-precision arguments.
void SetFromTwoFloats(ScriptValue& result, int argc, ScriptValue* args, float (*compute)(float, float)) {
    // Fewer than two arguments leave the result untouched.
    if (argc < 2) return;
    const float a = DVGF(args, 0);
    const float b = DVGF(args, 1);
    result.setReal(compute(a, b));
}

}  // namespace

float Math_PointDirection(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    // atan2 gives h in (-180, 180] with y up. Taking 360 - h for positive h and -h otherwise maps
    // it into [0, 360) for a y-down screen. Example: from (0,0) to (1,1), h is 45, giving 315; to
    // (1,-1), h is -45, giving 45.
    if (dx != 0.0f) {
        const float h = std::atan2(dy, dx) * 180.0f / kPiF;
        return h > 0.0f ? 360.0f - h : -h;
    }
    // Vertical cases skip atan2. Down the screen is 270, up is 90, and coincident points give 0.
    if (dy > 0.0f) return 270.0f;
    if (dy < 0.0f) return 90.0f;
    return 0.0f;
}

float Math_LengthDirX(float length, float direction) {
    return SnapLengthDir(length * std::cos(direction * kPiF / 180.0f));
}

float Math_LengthDirY(float length, float direction) {
    // Negated for a y-down screen, so lengthdir_y(10, 90) is -10.
    return SnapLengthDir(-(length * std::sin(direction * kPiF / 180.0f)));
}

void F_PointDistance(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 4) return;
    const auto p = ReadPoints2d<float>(args);
    result.setReal(Length2(p.x2 - p.x1, p.y2 - p.y1));
}

void F_PointDistance3d(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 6) return;
    const auto p = ReadPoints3d<float>(args);
    result.setReal(Length3(p.x2 - p.x1, p.y2 - p.y1, p.z2 - p.z1));
}

void F_PointDirection(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 4) return;
    const auto p = ReadPoints2d<float>(args);
    result.setReal(Math_PointDirection(p.x1, p.y1, p.x2, p.y2));
}

void F_LengthdirX(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SetFromTwoFloats(result, argc, args, Math_LengthDirX);
}

void F_LengthdirY(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SetFromTwoFloats(result, argc, args, Math_LengthDirY);
}

void F_DotProduct(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 4) return;
    // The plain dot products read doubles, while the distances and normalised products work in
    // float.
    result.setReal(Dot2(ReadPoints2d<double>(args)));
}

void F_DotProduct3d(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 6) return;
    result.setReal(Dot3(ReadPoints3d<double>(args)));
}

void F_DotProductNormalised(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 4) return;
    const auto p = ReadPoints2d<float>(args);
    // Dividing by both lengths gives the cosine of the angle between the vectors. Example: (1,0)
    // with (0,2) gives 0, and (3,4) with (3,4) gives 25/25 = 1.
    result.setReal(Dot2(p) / (Length2(p.x1, p.y1) * Length2(p.x2, p.y2)));
}

void F_DotProduct3dNormalised(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 6) return;
    const auto p = ReadPoints3d<float>(args);
    result.setReal(Dot3(p) / (Length3(p.x1, p.y1, p.z1) * Length3(p.x2, p.y2, p.z2)));
}

void F_AngleDifference(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Example: for (10, 350), fmod(-340, 360) is -340, plus 540 is 200, fmod leaves 200, and minus
    // 180 gives 20.
    SetFromTwoFloats(result, argc, args, AngleDifference);
}

void F_MathSetEpsilon(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    const double e = DVGR(args, 0);
    // Values below 0, values of 1 or above, and NaN, which fails both comparisons, are ignored. A
    // value of 0 is stored as 1e-11.
    if (!(e >= 0.0 && e < 1.0)) return;
    g_MathEpsilon = e == 0.0 ? 1e-11 : e;
}

void F_MathGetEpsilon(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(g_MathEpsilon); }
