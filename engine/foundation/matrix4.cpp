/*
 * Builds and combines 4x4 float matrices stored row-major in a 16-element array, with m[12..14]
 * holding the translation, the layout that BuildLookAt and BuildOrtho fill. Rotations take degrees
 * and convert them with kDegToRad. The projection builders fall back to the identity on a zero
 * extent or on equal near and far planes. Matrix_Invert works in place and reports a matrix it
 * cannot invert.
 */
#include "engine/foundation/matrix4.h"

#include <cmath>

namespace {

constexpr float kDegToRad = 0.017453292f;

void Zero(Matrix4& out) {
    for (float& v : out.m) v = 0.0f;
}

// Scales v to unit length; a zero vector is left as it is.
void Normalise(float v[3]) {
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len == 0.0f) return;
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
}

void Cross(float out[3], const float a[3], const float b[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A rotation in the plane of axes p and q (row-major, p towards q).
void BuildPlaneRotation(Matrix4& out, int p, int q, float degrees) {
    const float a = degrees * kDegToRad;
    const float c = std::cos(a), s = std::sin(a);
    Matrix_SetIdentity(out);
    // p * 5 is the diagonal slot p * 4 + p; e.g. the Z rotation (p 0, q 1) sets m[0] = c, m[1] =
    // -s, m[4] = s and m[5] = c.
    out.m[p * 5] = c;
    out.m[p * 4 + q] = -s;
    out.m[q * 4 + p] = s;
    out.m[q * 5] = c;
}

// A projection with a zero extent or an empty depth range is the identity.
bool IdentityWhenDegenerate(Matrix4& out, float extentA, float extentB, float znear, float zfar) {
    // Equal near and far planes would divide by zero in zfar - znear, and a zero extent would
    // divide by zero in the scales.
    if (extentA != 0.0f && extentB != 0.0f && znear != zfar) return false;
    Matrix_SetIdentity(out);
    return true;
}

// The perspective projection with the given x and y scales.
void BuildPerspectiveScaled(Matrix4& out, float xScale, float yScale, float znear, float zfar) {
    Zero(out);
    out.m[0] = xScale;
    out.m[5] = yScale;
    // m[11] = 1 copies view z into w for the perspective divide; with near 1 and far 101, depth 1
    // maps to 0 and depth 101 maps to 1.
    out.m[10] = zfar / (zfar - znear);
    out.m[11] = 1.0f;
    out.m[14] = -znear * zfar / (zfar - znear);
}

}  // namespace

void Matrix_SetIdentity(Matrix4& out) {
    Zero(out);
    out.m[0] = out.m[5] = out.m[10] = out.m[15] = 1.0f;
}

void Matrix_Multiply(Matrix4& out, const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            // out = a * b: element (row, col) is the sum of a's row times b's column.
            for (int k = 0; k < 4; ++k) sum += a.m[row * 4 + k] * b.m[k * 4 + col];
            r.m[row * 4 + col] = sum;
        }
    }
    // r is copied out only at the end, so out may be the same matrix as a or b.
    out = r;
}

void Matrix_Transpose(Matrix4& out, const Matrix4& in) {
    Matrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) r.m[row * 4 + col] = in.m[col * 4 + row];
    out = r;
}

void Matrix_BuildRotationX(Matrix4& out, float degrees) { BuildPlaneRotation(out, 1, 2, degrees); }

// The planes follow the cyclic order (1,2), (2,0), (0,1), so Y turns z towards x rather than x
// towards z.
void Matrix_BuildRotationY(Matrix4& out, float degrees) { BuildPlaneRotation(out, 2, 0, degrees); }

void Matrix_BuildRotationZ(Matrix4& out, float degrees) { BuildPlaneRotation(out, 0, 1, degrees); }

void Matrix_BuildRotationAxis(Matrix4& out, float axis[3], float degrees) {
    // The axis is normalised in place, so the caller's array changes; a zero axis stays zero and
    // gives the identity.
    Normalise(axis);
    const float x = axis[0], y = axis[1], z = axis[2];
    if (x == 0.0f && y == 0.0f && z == 0.0f) {
        Matrix_SetIdentity(out);
        return;
    }
    const float a = degrees * kDegToRad;
    const float c = std::cos(a), s = std::sin(a), t = 1.0f - c;
    Zero(out);
    // With t = 1 - cos, 0 degrees gives c 1, s 0 and t 0, which leaves the identity.
    out.m[0] = t * x * x + c;
    out.m[1] = t * x * y + z * s;
    out.m[2] = t * x * z - y * s;
    out.m[4] = t * x * y - z * s;
    out.m[5] = t * y * y + c;
    out.m[6] = t * y * z + x * s;
    out.m[8] = t * x * z + y * s;
    out.m[9] = t * y * z - x * s;
    out.m[10] = t * z * z + c;
    out.m[15] = 1.0f;
}

void Matrix_BuildLookAt(Matrix4& out, const float eye[3], const float target[3], const float up[3]) {
    // z points from the eye to the target; x is up cross z and y is z cross x, so y is
    // perpendicular to the view even when up is not.
    float zaxis[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    Normalise(zaxis);
    float upUnit[3] = {up[0], up[1], up[2]};
    Normalise(upUnit);
    float xaxis[3];
    Cross(xaxis, upUnit, zaxis);
    Normalise(xaxis);
    float yaxis[3];
    Cross(yaxis, zaxis, xaxis);
    Normalise(yaxis);

    // Each axis fills a column, so the upper 3x3 undoes the camera's orientation, and the bottom
    // row sends the eye to the origin.
    out.m[0] = xaxis[0];
    out.m[4] = xaxis[1];
    out.m[8] = xaxis[2];
    out.m[1] = yaxis[0];
    out.m[5] = yaxis[1];
    out.m[9] = yaxis[2];
    out.m[2] = zaxis[0];
    out.m[6] = zaxis[1];
    out.m[10] = zaxis[2];
    out.m[3] = out.m[7] = out.m[11] = 0.0f;
    out.m[12] = -Dot(xaxis, eye);
    out.m[13] = -Dot(yaxis, eye);
    out.m[14] = -Dot(zaxis, eye);
    out.m[15] = 1.0f;
}

void Matrix_BuildPerspectiveFov(Matrix4& out, float fov, float aspect, float znear, float zfar) {
    if (IdentityWhenDegenerate(out, fov, aspect, znear, zfar)) return;
    // fov goes straight into tan, so it is in radians, unlike the rotations; e.g. fov pi/2 gives s
    // 1, and aspect 2 then gives an x scale of 0.5.
    const float s = 1.0f / std::tan(fov / 2.0f);
    BuildPerspectiveScaled(out, s / aspect, s, znear, zfar);
}

void Matrix_BuildPerspective(Matrix4& out, float width, float height, float znear, float zfar) {
    if (IdentityWhenDegenerate(out, width, height, znear, zfar)) return;
    // width and height are the view's extent at the near plane; e.g. width 2 and near 1 give an x
    // scale of 1.
    BuildPerspectiveScaled(out, 2.0f * znear / width, 2.0f * znear / height, znear, zfar);
}

void Matrix_BuildOrtho(Matrix4& out, float width, float height, float znear, float zfar) {
    if (IdentityWhenDegenerate(out, width, height, znear, zfar)) return;
    Zero(out);
    out.m[0] = 2.0f / width;
    out.m[5] = 2.0f / height;
    // Depth near maps to 0 and far to 1; e.g. near 0 and far 100 send depth 50 to 0.5.
    out.m[10] = 1.0f / (zfar - znear);
    out.m[14] = znear / (znear - zfar);
    out.m[15] = 1.0f;
}

bool Matrix_Invert(Matrix4& m) {
    const float* a = m.m;
    float inv[16];
    // inv is filled entry by entry with the transposed cofactors of a.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // The determinant is expanded along the first row, using the cofactors already held in inv[0],
    // inv[4], inv[8] and inv[12].
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Only an exactly zero determinant is turned away, and m is then left unchanged; a nearly
    // singular matrix is still inverted.
    if (det == 0.0f) return false;
    for (int i = 0; i < 16; ++i) m.m[i] = inv[i] / det;
    return true;
}
