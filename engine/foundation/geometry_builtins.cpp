/*
 * Implements the script geometry builtins over float arguments read with DVGF and double ones read
 * with DVGR. Angles are in degrees and a positive y difference points at 270, so
 * Math_PointDirection negates the atan2 angle and Math_LengthDirY negates the sine. A builtin
 * given too few arguments returns without setting its result. The epsilon builtins write and read
 * g_MathEpsilon.
 */
#include "engine/foundation/geometry_builtins.h"

#include <cmath>

#include "engine/script/argument_getters.h"

namespace {

constexpr float kPiF = 3.1415927f;

// Snaps results that lie just beyond a whole number (away from zero) back
// onto it, so that e.g. lengthdir_x(10, 90) is exactly 0.
float SnapLengthDir(float r) {
    // trunc rounds toward zero, so only values just past a whole number, away from zero, snap
    // back; e.g. -4.4e-7 snaps to -0, while 0.99999 stays as it is because it never reaches 1.
    const float whole = std::trunc(r);
    return std::fabs(r - whole) < 1e-4f ? whole : r;
}

float Length2(float x, float y) { return std::sqrt(y * y + x * x); }
float Length3(float x, float y, float z) { return std::sqrt(z * z + (y * y + x * x)); }

}  // namespace

float Math_PointDirection(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    if (dx != 0.0f) {
        // atan2 gives -180 to 180 degrees; e.g. dx 1 and dy -1 give h -45, which is returned as
        // 45, while dy 1 gives h 45, which is returned as 315.
        const float h = std::atan2(dy, dx) * 180.0f / kPiF;
        return h > 0.0f ? 360.0f - h : -h;
    }
    // With dx zero only the vertical cases remain; two equal points give 0.
    if (dy > 0.0f) return 270.0f;
    if (dy < 0.0f) return 90.0f;
    return 0.0f;
}

float Math_LengthDirX(float length, float direction) {
    return SnapLengthDir(length * std::cos(direction * kPiF / 180.0f));
}

float Math_LengthDirY(float length, float direction) {
    return SnapLengthDir(-(length * std::sin(direction * kPiF / 180.0f)));
}

void F_PointDistance(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 4) return;
    const float x1 = DVGF(args, 0);
    const float y1 = DVGF(args, 1);
    const float x2 = DVGF(args, 2);
    const float y2 = DVGF(args, 3);
    result.setReal(Length2(x2 - x1, y2 - y1));
}

void F_PointDistance3d(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 6) return;
    const float x1 = DVGF(args, 0);
    const float y1 = DVGF(args, 1);
    const float z1 = DVGF(args, 2);
    const float x2 = DVGF(args, 3);
    const float y2 = DVGF(args, 4);
    const float z2 = DVGF(args, 5);
    result.setReal(Length3(x2 - x1, y2 - y1, z2 - z1));
}

void F_PointDirection(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 4) return;
    const float x1 = DVGF(args, 0);
    const float y1 = DVGF(args, 1);
    const float x2 = DVGF(args, 2);
    const float y2 = DVGF(args, 3);
    result.setReal(Math_PointDirection(x1, y1, x2, y2));
}

void F_LengthdirX(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2) return;
    const float length = DVGF(args, 0);
    const float direction = DVGF(args, 1);
    result.setReal(Math_LengthDirX(length, direction));
}

void F_LengthdirY(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2) return;
    const float length = DVGF(args, 0);
    const float direction = DVGF(args, 1);
    result.setReal(Math_LengthDirY(length, direction));
}

void F_DotProduct(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 4) return;
    const double x1 = DVGR(args, 0);
    const double y1 = DVGR(args, 1);
    const double x2 = DVGR(args, 2);
    const double y2 = DVGR(args, 3);
    // Unlike the float builtins above, the plain dot products read and multiply in double.
    result.setReal(y2 * y1 + x2 * x1);
}

void F_DotProduct3d(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 6) return;
    const double x1 = DVGR(args, 0);
    const double y1 = DVGR(args, 1);
    const double z1 = DVGR(args, 2);
    const double x2 = DVGR(args, 3);
    const double y2 = DVGR(args, 4);
    const double z2 = DVGR(args, 5);
    result.setReal(z2 * z1 + (y2 * y1 + x2 * x1));
}

void F_DotProductNormalised(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 4) return;
    const float x1 = DVGF(args, 0);
    const float y1 = DVGF(args, 1);
    const float x2 = DVGF(args, 2);
    const float y2 = DVGF(args, 3);
    // The dot product divided by both lengths is the cosine of the angle between the vectors; e.g.
    // (1,0) and (0,2) give 0 / 2 = 0.
    result.setReal((y1 * y2 + x1 * x2) / (Length2(x1, y1) * Length2(x2, y2)));
}

void F_DotProduct3dNormalised(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 6) return;
    const float x1 = DVGF(args, 0);
    const float y1 = DVGF(args, 1);
    const float z1 = DVGF(args, 2);
    const float x2 = DVGF(args, 3);
    const float y2 = DVGF(args, 4);
    const float z2 = DVGF(args, 5);
    result.setReal((z1 * z2 + (y1 * y2 + x1 * x2)) / (Length3(x1, y1, z1) * Length3(x2, y2, z2)));
}

void F_AngleDifference(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2) return;
    const float a = DVGF(args, 0);
    const float b = DVGF(args, 1);
    // Wraps a - b into [-180, 180). fmod keeps the sign, so 540 is added before the second fmod to
    // make the value positive; e.g. a 10, b 350: fmod gives -340, plus 540 is 200, fmod leaves
    // 200, and minus 180 gives 20.
    result.setReal(std::fmod(std::fmod(a - b, 360.0f) + 540.0f, 360.0f) - 180.0f);
}

void F_MathSetEpsilon(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    const double e = DVGR(args, 0);
    // The negated test also turns away NaN. Values outside [0, 1) leave the epsilon unchanged, and
    // 0 is stored as 1e-11, so this builtin never sets it to zero.
    if (!(e >= 0.0 && e < 1.0)) return;
    g_MathEpsilon = e == 0.0 ? 1e-11 : e;
}

void F_MathGetEpsilon(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(g_MathEpsilon); }
