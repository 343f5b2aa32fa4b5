// 4x4 single-precision matrices in the row-vector convention: a point is the
// row (x, y, z, 1) multiplied on the left, the translation sits in the last
// row, and products compose left to right. m[r * 4 + c] is row r, column c.
// Rotation angles are in degrees. Results go into the caller's matrix; the
// output may be one of the inputs.
#pragma once

struct Matrix4 {
    float m[16];

    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }
};

void Matrix_SetIdentity(Matrix4& out);
// out = a x b
void Matrix_Multiply(Matrix4& out, const Matrix4& a, const Matrix4& b);
void Matrix_Transpose(Matrix4& out, const Matrix4& in);
// Inverts m in place; false (m untouched) when it is singular.
bool Matrix_Invert(Matrix4& m);
void Matrix_BuildRotationX(Matrix4& out, float degrees);
void Matrix_BuildRotationY(Matrix4& out, float degrees);
void Matrix_BuildRotationZ(Matrix4& out, float degrees);
// Rotation about axis (x, y, z); the axis is normalised in place. A zero
// axis gives the identity.
void Matrix_BuildRotationAxis(Matrix4& out, float axis[3], float degrees);
void Matrix_BuildLookAt(Matrix4& out, const float eye[3], const float target[3], const float up[3]);
// Projections; each gives the identity when its first or second argument is
// 0 or near equals far. fov is in radians.
void Matrix_BuildPerspectiveFov(Matrix4& out, float fov, float aspect, float znear, float zfar);
void Matrix_BuildPerspective(Matrix4& out, float width, float height, float znear, float zfar);
void Matrix_BuildOrtho(Matrix4& out, float width, float height, float znear, float zfar);
