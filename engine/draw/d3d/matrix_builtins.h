// Matrices as scripts see them: arrays of 16 reals m0..m15. The matrix_*
// builtins read, write, build and multiply matrices; frustum_* keep six
// clipping planes from the view and projection; matrix_stack_* are a
// script-side stack of matrices; d3d_transform_* edit the world matrix.
#pragma once

#include <cstdint>

struct Matrix4;
struct ScriptValue;

// Reads the first row of an array as a matrix: the row must hold at least 16
// values, exactly 16 with exact.
bool ScriptMatrix_Read(const ScriptValue* value, Matrix4& out, bool exact);
// A new array of 16 reals into result (the old value is released).
void ScriptMatrix_Make(ScriptValue& result, const Matrix4& m);
// A new one-row array of count reals.
void RealArray_Make(ScriptValue& result, const double* values, int32_t count);

// Frustum planes in the order left, right, top, bottom, near, far.
void Frustum_Build();
bool Frustum_TestSphere(float x, float y, float z, float radius);
const float* Frustum_Planes();

// The matrix stack: count 0..50, the top is slot[count], slot 0 the base.
constexpr int32_t kMatrixStackLevels = 51;
int32_t MatrixStack_Count();
const Matrix4& MatrixStack_Top();
// Count 0 with the identity in the base.
void MatrixStack_Reset();

// Registration in the fixed order of the 3D registrar.
void TransformBuiltins_Register();
void MatrixBuiltins_Register();
void MatrixStackBuiltins_Register();

// Frustum planes back to their start values, the matrix stack to the
// identity base, the world transform stack emptied.
void MatrixBuiltins_Reset();
