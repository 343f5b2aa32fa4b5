/*
 * Implements the script's d3d_transform_*, matrix_*, frustum_* and matrix_stack_* functions.
 * Script matrices travel as one-row arrays of 16 reals: ScriptMatrix_Read turns such an array into
 * a Matrix4 and ScriptMatrix_Make turns one back through RealArray_Make. Two pieces of file-local
 * state are shared: six frustum planes, filled by Frustum_Build from the current view and
 * projection and read by Frustum_TestSphere, and a matrix stack whose top is
 * g_Stack[g_StackCount]. Frustum_Build must run after the camera is set and before spheres are
 * tested; MatrixBuiltins_Reset returns planes, stack and transform stack to their start state.
 */
#include "engine/draw/d3d/matrix_builtins.h"

#include <cmath>

#include "engine/foundation/matrix4.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/world_transform.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/ref_array.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"

namespace {

constexpr float kMatrixBuiltinsDegToRad = 0.017453292f;

// Six planes of (a, b, c, d), stored row by row as Frustum_Planes exposes them.
float g_Planes[6][4];
// Level 0 is the base; g_StackCount is the index of the current top, not a count of entries above
// it.
Matrix4 g_Stack[kMatrixStackLevels];
int32_t g_StackCount = 0;

void ResetPlanes() {
    for (auto& p : g_Planes) {
        // Until Frustum_Build runs, the test becomes -99999(x + y + z) + radius ≥ 0: the origin
        // with radius 0 passes, while (1, 0, 0) with radius 1 fails.
        p[0] = p[1] = p[2] = -99999.0f;
        p[3] = 0.0f;
    }
}

void ResetStack() {
    g_StackCount = 0;
    // Only the base is reset; higher levels keep old matrices until a push overwrites them.
    Matrix_SetIdentity(g_Stack[0]);
}

// A static instance sets the planes and the stack during static initialisation.
struct StateInit {
    StateInit() {
        ResetPlanes();
        ResetStack();
    }
} g_StateInit;

const RefArrayRow* FirstRow(const ScriptValue* v) {
    // Null for anything that is not an array with at least one row; only the first row is ever
    // read.
    if (v == nullptr || !v->is(ValueKind::Array) || v->arr == nullptr || v->arr->rowCount < 1) return nullptr;
    return &v->arr->rows[0];
}

bool IsArray(const ScriptValue* v) { return v != nullptr && v->is(ValueKind::Array); }

// --- d3d_transform_* ---

BUILTIN_FUNCTION(F_TransformSetIdentity) { Transform_SetIdentity(); }
BUILTIN_FUNCTION(F_TransformSetTranslation) { Transform_SetTranslation(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2)); }
BUILTIN_FUNCTION(F_TransformSetScaling) { Transform_SetScaling(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2)); }
BUILTIN_FUNCTION(F_TransformSetRotationX) { Transform_SetRotationX(DVGF(args, 0)); }
BUILTIN_FUNCTION(F_TransformSetRotationY) { Transform_SetRotationY(DVGF(args, 0)); }
BUILTIN_FUNCTION(F_TransformSetRotationZ) { Transform_SetRotationZ(DVGF(args, 0)); }
BUILTIN_FUNCTION(F_TransformSetRotationAxis) {
    Transform_SetRotationAxis(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3));
}
BUILTIN_FUNCTION(F_TransformAddTranslation) { Transform_AddTranslation(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2)); }
BUILTIN_FUNCTION(F_TransformAddScaling) { Transform_AddScaling(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2)); }
BUILTIN_FUNCTION(F_TransformAddRotationX) { Transform_AddRotationX(DVGF(args, 0)); }
BUILTIN_FUNCTION(F_TransformAddRotationY) { Transform_AddRotationY(DVGF(args, 0)); }
BUILTIN_FUNCTION(F_TransformAddRotationZ) { Transform_AddRotationZ(DVGF(args, 0)); }
BUILTIN_FUNCTION(F_TransformAddRotationAxis) {
    Transform_AddRotationAxis(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3));
}
BUILTIN_FUNCTION(F_TransformStackClear) { TransformStack_Clear(); }
// The transform-stack calls return their success as 1 or 0.
BUILTIN_FUNCTION(F_TransformStackEmpty) { result.setReal(TransformStack_IsEmpty() ? 1.0 : 0.0); }
BUILTIN_FUNCTION(F_TransformStackPush) { result.setReal(TransformStack_Push() ? 1.0 : 0.0); }
BUILTIN_FUNCTION(F_TransformStackPop) { result.setReal(TransformStack_Pop() ? 1.0 : 0.0); }
BUILTIN_FUNCTION(F_TransformStackTop) { result.setReal(TransformStack_Top() ? 1.0 : 0.0); }
BUILTIN_FUNCTION(F_TransformStackDiscard) { result.setReal(TransformStack_Discard() ? 1.0 : 0.0); }
BUILTIN_FUNCTION(F_TransformVertex) {
    float x = DVGF(args, 0), y = DVGF(args, 1), z = DVGF(args, 2);
    // Transform_Vertex changes x, y and z in place; the three results come back as an array.
    Transform_Vertex(x, y, z);
    const double v[3] = {x, y, z};
    RealArray_Make(result, v, 3);
}

// --- matrix_* ---

BUILTIN_FUNCTION(F_MatrixGet) {
    const int32_t type = DVGI32(args, 0);
    // Types 0..2 are accepted; 0 and 1 are the slots the camera set-ups write.
    if (type < 0 || type > 2) {
        Error_Report("Illegal matrix type", true);
        return;
    }
    Matrix4 m;
    Graphics_GetMatrix(type, m);
    ScriptMatrix_Make(result, m);
}

BUILTIN_FUNCTION(F_MatrixSet) {
    const int32_t type = DVGI32(args, 0);
    if (type < 0 || type > 2) {
        Error_Report("Illegal matrix type", true);
        return;
    }
    Matrix4 m;
    // An exact 16-element row is required; a missing argument fails the same way.
    if (argc < 2 || !ScriptMatrix_Read(&args[1], m, true)) {
        Error_Report("Illegal matrix", true);
        return;
    }
    Graphics_SetMatrix(type, m);
    // Only slot 2 invalidates the visible bounds here.
    if (type == 2) Graphics_InvalidateVisibleBounds();
}

BUILTIN_FUNCTION(F_MatrixBuildIdentity) {
    Matrix4 m;
    Matrix_SetIdentity(m);
    ScriptMatrix_Make(result, m);
}

BUILTIN_FUNCTION(F_MatrixBuild) {
    if (argc != 9) {
        Error_Report("Illegal argument count or type", true);
        return;
    }
    const float x = DVGF(args, 0), y = DVGF(args, 1), z = DVGF(args, 2);
    const float ax = DVGF(args, 3) * kMatrixBuiltinsDegToRad, ay = DVGF(args, 4) * kMatrixBuiltinsDegToRad, az = DVGF(args, 5) * kMatrixBuiltinsDegToRad;
    const float sx = DVGF(args, 6), sy = DVGF(args, 7), sz = DVGF(args, 8);
    const float cX = std::cos(ax), sX = std::sin(ax), cY = std::cos(ay), sY = std::sin(ay);
    const float cZ = std::cos(az), sZ = std::sin(az);
    Matrix4 m;
    // Angles arrive in degrees. Scale multiplies entries by their place within each group of four
    // (sx, sy, sz), and 12..14 take the translation. With all angles 0 the sines vanish and the
    // cosines are 1, so scale (2, 3, 4) and position (5, 6, 7) give the diagonal 2, 3, 4 with 5,
    // 6, 7 in entries 12..14.
    m.m[0] = sx * (cY * cZ + sX * sY * sZ);
    m.m[1] = sy * (sX * sY * cZ - cY * sZ);
    m.m[2] = sz * cX * sY;
    m.m[3] = 0.0f;
    m.m[4] = sx * cX * sZ;
    m.m[5] = sy * cX * cZ;
    m.m[6] = -sz * sX;
    m.m[7] = 0.0f;
    m.m[8] = sx * (cY * sX * sZ - sY * cZ);
    m.m[9] = sy * (sY * sZ + cY * sX * cZ);
    m.m[10] = sz * cX * cY;
    m.m[11] = 0.0f;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    m.m[15] = 1.0f;
    ScriptMatrix_Make(result, m);
}

BUILTIN_FUNCTION(F_MatrixBuildLookAt) {
    const float from[3] = {DVGF(args, 0), DVGF(args, 1), DVGF(args, 2)};
    const float to[3] = {DVGF(args, 3), DVGF(args, 4), DVGF(args, 5)};
    const float up[3] = {DVGF(args, 6), DVGF(args, 7), DVGF(args, 8)};
    Matrix4 m;
    Matrix_BuildLookAt(m, from, to, up);
    ScriptMatrix_Make(result, m);
}

BUILTIN_FUNCTION(F_MatrixBuildOrtho) {
    Matrix4 m;
    Matrix_BuildOrtho(m, DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3));
    ScriptMatrix_Make(result, m);
}

BUILTIN_FUNCTION(F_MatrixBuildPerspective) {
    const float w = DVGF(args, 0), h = DVGF(args, 1);
    // Only exact zeros are refused; tiny or negative sizes pass through.
    if (w == 0.0f || h == 0.0f) {
        Error_Report("matrix_build_projection_perspective() - can't have width or height of zero", true);
        return;
    }
    Matrix4 m;
    Matrix_BuildPerspective(m, w, h, DVGF(args, 2), DVGF(args, 3));
    ScriptMatrix_Make(result, m);
}

BUILTIN_FUNCTION(F_MatrixBuildPerspectiveFov) {
    const float fov = DVGF(args, 0), aspect = DVGF(args, 1);
    if (fov == 0.0f || aspect == 0.0f) {
        Error_Report("matrix_build_projection_perspective_fov() - can't have fov or aspect of zero", true);
        return;
    }
    Matrix4 m;
    // The field of view is given in degrees and converted here; the check above uses the degree
    // value.
    Matrix_BuildPerspectiveFov(m, fov * kMatrixBuiltinsDegToRad, aspect, DVGF(args, 2), DVGF(args, 3));
    ScriptMatrix_Make(result, m);
}

BUILTIN_FUNCTION(F_MatrixMultiply) {
    if (argc != 2) {
        // This function reports through Error_Runtime with formatted messages, unlike the matrix_*
        // neighbours that use Error_Report.
        Error_Runtime("Illegal argument count expected 2 got %d", argc);
        return;
    }
    if (!IsArray(&args[0]) || !IsArray(&args[1])) {
        Error_Runtime("Illegal argument type expected array");
        return;
    }
    Matrix4 a, b;
    // Both must hold exactly 16 elements; the product is Matrix_Multiply(a, b) in argument order.
    if (!ScriptMatrix_Read(&args[0], a, true) || !ScriptMatrix_Read(&args[1], b, true)) {
        Error_Runtime("Illegal matrix expected array with 16 elements");
        return;
    }
    Matrix4 out;
    Matrix_Multiply(out, a, b);
    ScriptMatrix_Make(result, out);
}

BUILTIN_FUNCTION(F_MatrixTransformVertex) {
    if (argc < 4 || !IsArray(&args[0])) {
        Error_Report("Illegal argument type", true);
        return;
    }
    // A row shorter than a matrix is refused rather than read past its end.
    Matrix4 m;
    if (!ScriptMatrix_Read(&args[0], m, false)) {
        Error_Report("Illegal argument type", true);
        return;
    }
    const float x = DVGF(args, 1), y = DVGF(args, 2), z = DVGF(args, 3);
    // Entries 12..14 act as translation: a matrix from matrix_build(5, 6, 7, 0, 0, 0, 1, 1, 1)
    // maps (1, 2, 3) to (6, 8, 10). Rows longer than 16 pass because the read is not exact; only
    // the first 16 values are used.
    const double v[3] = {m.m[0] * x + m.m[4] * y + m.m[8] * z + m.m[12], m.m[1] * x + m.m[5] * y + m.m[9] * z + m.m[13],
                         m.m[2] * x + m.m[6] * y + m.m[10] * z + m.m[14]};
    RealArray_Make(result, v, 3);
}

BUILTIN_FUNCTION(F_FrustumBuild) {
    // Returns 0; the planes stay until the next build or reset.
    Frustum_Build();
    result.setReal(0.0);
}

BUILTIN_FUNCTION(F_FrustumTestSphere) {
    result.setReal(Frustum_TestSphere(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3)) ? 1.0 : 0.0);
}

// --- matrix_stack_* ---

BUILTIN_FUNCTION(F_MatrixStackPush) {
    // Full when the top is the last level, since a push writes index g_StackCount + 1.
    if (g_StackCount >= kMatrixStackLevels - 1) {
        Error_Report("matrix_stack_push() - stack is full", true);
        return;
    }
    if (argc == 0) {
        // With no argument the top is duplicated.
        g_Stack[g_StackCount + 1] = g_Stack[g_StackCount];
        ++g_StackCount;
        return;
    }
    // The argument is checked before the stack grows, so a refused push
    // leaves it as it was.
    if (!IsArray(&args[0])) {
        Error_Report("matrix_stack_push() - argument must be matrix", false);
        return;
    }
    Matrix4 m;
    if (!ScriptMatrix_Read(&args[0], m, true)) {
        Error_Report("matrix_stack_multiply() - matrix not valid", true);
        return;
    }
    Matrix4 out;
    // The new top is the argument times the old top, in that operand order, so each push
    // concatenates onto everything beneath it.
    Matrix_Multiply(out, m, g_Stack[g_StackCount]);
    ++g_StackCount;
    g_Stack[g_StackCount] = out;
}

BUILTIN_FUNCTION(F_MatrixStackPop) {
    // Popping the empty stack puts the identity back in the base.
    if (g_StackCount <= 0) {
        ResetStack();
        return;
    }
    // The matrix above stays in the array but is no longer reachable; the next push overwrites it.
    --g_StackCount;
}

BUILTIN_FUNCTION(F_MatrixStackSet) {
    if (argc != 1 || !IsArray(&args[0])) {
        Error_Report("matrix_stack_set() - expects matrix", false);
        return;
    }
    Matrix4 m;
    if (!ScriptMatrix_Read(&args[0], m, true)) {
        Error_Report("matrix_stack_set() - Illegal matrix", true);
        return;
    }
    // Replaces the top in place without changing the depth.
    g_Stack[g_StackCount] = m;
}

BUILTIN_FUNCTION(F_MatrixStackClear) { ResetStack(); }
// Returns a copy of the top as a 16-element array.
BUILTIN_FUNCTION(F_MatrixStackTop) { ScriptMatrix_Make(result, g_Stack[g_StackCount]); }
// Empty means only the base is left, even though the base still holds a matrix.
BUILTIN_FUNCTION(F_MatrixStackIsEmpty) { result.setReal(g_StackCount == 0 ? 1.0 : 0.0); }

}  // namespace

bool ScriptMatrix_Read(const ScriptValue* value, Matrix4& out, bool exact) {
    const RefArrayRow* row = FirstRow(value);
    // With exact false, rows of 16 or more are accepted and the rest ignored; with exact true only
    // 16 passes.
    if (row == nullptr || row->length < 16 || (exact && row->length != 16)) return false;
    for (int i = 0; i < 16; ++i) {
        const ScriptValue& e = row->values[i];
        // Reals are read directly; other kinds are converted through ScriptValue_ToReal, then
        // narrowed to float.
        out.m[i] = static_cast<float>(e.is(ValueKind::Real) ? e.real : ScriptValue_ToReal(&e));
    }
    return true;
}

void RealArray_Make(ScriptValue& result, const double* values, int32_t count) {
    // The old contents of result are cleared before the new array is attached.
    ScriptValue_Clear(&result);
    RefArray* block = RefArray_Create(&result);
    // One zeroed row is allocated even for count 0, leaving a one-row array of length 0.
    block->rows = static_cast<RefArrayRow*>(MM_ALLOC_CLEAR(sizeof(RefArrayRow)));
    block->rowCount = 1;
    if (count > 0) {
        block->rows[0].values = static_cast<ScriptValue*>(MM_ALLOC_CLEAR(sizeof(ScriptValue) * count));
        for (int32_t i = 0; i < count; ++i) block->rows[0].values[i].setReal(values[i]);
        block->rows[0].length = count;
    }
    // arr, flags and kind are set after the block is complete, marking result as an array.
    result.arr = block;
    result.flags = 0;
    result.kindWord = static_cast<uint32_t>(ValueKind::Array);
}

void ScriptMatrix_Make(ScriptValue& result, const Matrix4& m) {
    double v[16];
    // Floats widen to doubles without loss.
    for (int i = 0; i < 16; ++i) v[i] = m.m[i];
    RealArray_Make(result, v, 16);
}

void Frustum_Build() {
    Matrix4 view, projection, m;
    Graphics_GetMatrix(0, view);
    Graphics_GetMatrix(1, projection);
    // The combined matrix is view times projection, so the planes are in the space the view matrix
    // takes as input.
    Matrix_Multiply(m, view, projection);
    // col(j, r) is entry j of stored row r; each plane combines column 3 with plus or minus column
    // 0, 1 or 2, and plane 4 uses column 2 alone.
    auto col = [&](int j, int r) { return m.m[r * 4 + j]; };
    for (int r = 0; r < 4; ++r) {
        g_Planes[0][r] = col(3, r) + col(0, r);
        g_Planes[1][r] = col(3, r) - col(0, r);
        g_Planes[2][r] = col(3, r) - col(1, r);
        g_Planes[3][r] = col(3, r) + col(1, r);
        g_Planes[4][r] = col(2, r);
        g_Planes[5][r] = col(3, r) - col(2, r);
    }
    // Dividing by the length of (a, b, c) makes a·x + b·y + c·z + d a true distance, so the
    // sphere's radius can be added to it.
    for (auto& p : g_Planes) {
        const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        for (float& v : p) v /= len;
    }
}

bool Frustum_TestSphere(float x, float y, float z, float radius) {
    for (const auto& p : g_Planes) {
        // Worked case: plane (0, 0, 1, -10) with a sphere at z 5 gives 5 - 10 + r; radius 3 gives
        // -2 and the sphere is outside, radius 6 keeps it.
        if (p[0] * x + p[1] * y + p[2] * z + p[3] + radius < 0.0f) return false;
    }
    return true;
}

// Points at 24 floats, six planes of four, in the order Frustum_Build fills them.
const float* Frustum_Planes() { return &g_Planes[0][0]; }

int32_t MatrixStack_Count() { return g_StackCount; }
// The reference names the current top slot; after a push or pop it still refers to that same slot,
// which may no longer be the top.
const Matrix4& MatrixStack_Top() { return g_Stack[g_StackCount]; }
void MatrixStack_Reset() { ResetStack(); }

// The transform builtins forward to the world-transform functions; the counts are the script
// argument counts.
void TransformBuiltins_Register() {
    Function_Register("d3d_transform_set_identity", F_TransformSetIdentity, 0);
    Function_Register("d3d_transform_set_translation", F_TransformSetTranslation, 3);
    Function_Register("d3d_transform_set_scaling", F_TransformSetScaling, 3);
    Function_Register("d3d_transform_set_rotation_x", F_TransformSetRotationX, 1);
    Function_Register("d3d_transform_set_rotation_y", F_TransformSetRotationY, 1);
    Function_Register("d3d_transform_set_rotation_z", F_TransformSetRotationZ, 1);
    Function_Register("d3d_transform_set_rotation_axis", F_TransformSetRotationAxis, 4);
    Function_Register("d3d_transform_add_translation", F_TransformAddTranslation, 3);
    Function_Register("d3d_transform_add_scaling", F_TransformAddScaling, 3);
    Function_Register("d3d_transform_add_rotation_x", F_TransformAddRotationX, 1);
    Function_Register("d3d_transform_add_rotation_y", F_TransformAddRotationY, 1);
    Function_Register("d3d_transform_add_rotation_z", F_TransformAddRotationZ, 1);
    Function_Register("d3d_transform_add_rotation_axis", F_TransformAddRotationAxis, 4);
    Function_Register("d3d_transform_stack_clear", F_TransformStackClear, 0);
    Function_Register("d3d_transform_stack_empty", F_TransformStackEmpty, 0);
    Function_Register("d3d_transform_stack_push", F_TransformStackPush, 0);
    Function_Register("d3d_transform_stack_pop", F_TransformStackPop, 0);
    Function_Register("d3d_transform_stack_top", F_TransformStackTop, 0);
    Function_Register("d3d_transform_stack_discard", F_TransformStackDiscard, 0);
    Function_Register("d3d_transform_vertex", F_TransformVertex, 3);
}

void MatrixBuiltins_Register() {
    Function_Register("matrix_get", F_MatrixGet, 1);
    Function_Register("matrix_set", F_MatrixSet, 2);
    Function_Register("matrix_build_identity", F_MatrixBuildIdentity, 0);
    Function_Register("matrix_build", F_MatrixBuild, 9);
    Function_Register("matrix_build_lookat", F_MatrixBuildLookAt, 9);
    Function_Register("matrix_build_projection_ortho", F_MatrixBuildOrtho, 4);
    Function_Register("matrix_build_projection_perspective", F_MatrixBuildPerspective, 4);
    Function_Register("matrix_build_projection_perspective_fov", F_MatrixBuildPerspectiveFov, 4);
    Function_Register("matrix_multiply", F_MatrixMultiply, 2);
    Function_Register("matrix_transform_vertex", F_MatrixTransformVertex, 4);
    Function_Register("frustum_build", F_FrustumBuild, 0);
    Function_Register("frustum_test_sphere", F_FrustumTestSphere, 4);
}

void MatrixStackBuiltins_Register() {
    Function_Register("matrix_stack_push", F_MatrixStackPush, 0);
    Function_Register("matrix_stack_pop", F_MatrixStackPop, 0);
    Function_Register("matrix_stack_set", F_MatrixStackSet, 1);
    Function_Register("matrix_stack_clear", F_MatrixStackClear, 0);
    Function_Register("matrix_stack_top", F_MatrixStackTop, 0);
    Function_Register("matrix_stack_is_empty", F_MatrixStackIsEmpty, 0);
}

// Also clears the transform stack that the d3d_transform_* functions use.
void MatrixBuiltins_Reset() {
    ResetPlanes();
    ResetStack();
    TransformStack_Clear();
}
