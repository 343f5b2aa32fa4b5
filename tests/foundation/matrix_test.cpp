/*
 * Tests the 4x4 float matrix helpers, which store sixteen elements row by row and treat points as
 * row vectors multiplied on the left, so the translation sits in m[12..14]. Products, transposes,
 * rotations in degrees about the x, y, z or an arbitrary axis, look-at views and orthographic and
 * perspective projections are checked against hand-worked elements. The projections and a
 * zero-axis rotation are checked to fall back to the identity.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/foundation/matrix4.h"

namespace foundation_matrix_test {

namespace {

Matrix4 Identity() {
    Matrix4 m;
    Matrix_SetIdentity(m);
    return m;
}

// Element i holds start + i, so the entry at row r, column c holds start + 4r + c.
Matrix4 Sequence(float start) {
    Matrix4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = start + static_cast<float>(i);
    return m;
}

void ExpectNear(const Matrix4& a, const Matrix4& b, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

// Row vector (x, y, z, 1) times m.
void Transform(const Matrix4& m, const float in[3], float out[3]) {
    // The implicit fourth coordinate of 1 adds row 3, the translation, and the fourth output
    // column is not computed.
    for (int c = 0; c < 3; ++c) out[c] = in[0] * m.m[c] + in[1] * m.m[4 + c] + in[2] * m.m[8 + c] + m.m[12 + c];
}

TEST(Matrix, MultiplyIsRowMajorAndComposesLeftToRight) {
    const Matrix4 a = Sequence(1.0f);
    const Matrix4 b = Sequence(17.0f);
    Matrix4 out;
    Matrix_Multiply(out, a, b);
    // Row 0 of a (1 2 3 4) with column 1 of b (18 22 26 30).
    EXPECT_FLOAT_EQ(out.m[1], 1 * 18 + 2 * 22 + 3 * 26 + 4 * 30);
    // Row 3 of a (13..16) with column 0 of b (17 21 25 29).
    EXPECT_FLOAT_EQ(out.m[12], 13 * 17 + 14 * 21 + 15 * 25 + 16 * 29);

    Matrix4 left, right;
    Matrix_Multiply(left, Identity(), a);
    Matrix_Multiply(right, a, Identity());
    ExpectNear(left, a, 0);
    ExpectNear(right, a, 0);

    // The output may alias an input.
    Matrix4 alias = a;
    // With the output aliasing a, the result must match the product computed into a separate
    // matrix, so no element of a may be overwritten before it has been read.
    Matrix_Multiply(alias, alias, b);
    ExpectNear(alias, out, 0);
}

TEST(Matrix, TransposeSwapsRowsAndColumns) {
    Matrix4 t;
    Matrix_Transpose(t, Sequence(0.0f));
    // In Sequence(0), m[4] = 4 sits at row 1, column 0; after transposing it appears at row 0,
    // column 1, which is m[1].
    EXPECT_EQ(t.m[1], 4.0f);
    EXPECT_EQ(t.m[4], 1.0f);
    EXPECT_EQ(t.m[14], 11.0f);
    Matrix4 self = Sequence(0.0f);
    Matrix_Transpose(self, self);
    ExpectNear(self, t, 0);
}

TEST(Matrix, AxisRotationsAndTheirInverses) {
    Matrix4 z;
    // At 90 degrees cos is 0 and sin is 1; this builder puts -sin at m[1] and +sin at m[4].
    Matrix_BuildRotationZ(z, 90.0f);
    EXPECT_NEAR(z.m[0], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(z.m[1], -1.0f);
    EXPECT_FLOAT_EQ(z.m[4], 1.0f);
    EXPECT_NEAR(z.m[5], 0.0f, 1e-6f);

    Matrix4 x, y;
    Matrix_BuildRotationX(x, 30.0f);
    Matrix_BuildRotationY(y, 30.0f);
    // At 30 degrees sin is 0.5. X puts -sin at m[6] and sin at m[9]; Y puts sin at m[2] and -sin
    // at m[8].
    EXPECT_NEAR(x.m[6], -0.5f, 1e-6f);
    EXPECT_NEAR(x.m[9], 0.5f, 1e-6f);
    EXPECT_NEAR(y.m[2], 0.5f, 1e-6f);
    EXPECT_NEAR(y.m[8], -0.5f, 1e-6f);

    // A rotation by -a undoes a rotation by a, and a rotation's transpose is
    // its inverse.
    using Builder = void (*)(Matrix4&, float);
    for (Builder build : {Builder{Matrix_BuildRotationX}, Builder{Matrix_BuildRotationY}, Builder{Matrix_BuildRotationZ}}) {
        Matrix4 r, back, product, t;
        build(r, 37.0f);
        build(back, -37.0f);
        Matrix_Multiply(product, r, back);
        ExpectNear(product, Identity());
        Matrix_Transpose(t, r);
        Matrix_Multiply(product, r, t);
        ExpectNear(product, Identity());
    }
}

TEST(Matrix, RotationAboutAnAxis) {
    // Rotation about z: m[1] = sin, m[4] = -sin (opposite of the z builder).
    float axis[3] = {0.0f, 0.0f, 5.0f};
    Matrix4 r;
    Matrix_BuildRotationAxis(r, axis, 90.0f);
    EXPECT_FLOAT_EQ(axis[2], 1.0f);  // normalised in place
    EXPECT_NEAR(r.m[1], 1.0f, 1e-6f);
    EXPECT_NEAR(r.m[4], -1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(r.m[10], 1.0f);
    EXPECT_FLOAT_EQ(r.m[15], 1.0f);
    EXPECT_EQ(r.m[3], 0.0f);
    EXPECT_EQ(r.m[12], 0.0f);

    // A point on the axis stays; rotating by a then -a is the identity.
    float diagonal[3] = {1.0f, 1.0f, 1.0f};
    Matrix4 fwd, back, product;
    Matrix_BuildRotationAxis(fwd, diagonal, 120.0f);
    const float p[3] = {2.0f, 2.0f, 2.0f};
    float q[3];
    Transform(fwd, p, q);
    for (float v : q) EXPECT_NEAR(v, 2.0f, 1e-5f);
    // 120 degrees about (1,1,1) cycles the coordinate axes.
    const float ex[3] = {1.0f, 0.0f, 0.0f};
    Transform(fwd, ex, q);
    EXPECT_NEAR(q[0], 0.0f, 1e-5f);
    // The image of the x axis must be the y or the z unit vector, and the sum of absolute values
    // checks this without fixing the sign or direction.
    EXPECT_NEAR(std::fabs(q[1]) + std::fabs(q[2]), 1.0f, 1e-5f);
    Matrix_BuildRotationAxis(back, diagonal, -120.0f);
    Matrix_Multiply(product, fwd, back);
    ExpectNear(product, Identity());

    float zero[3] = {0.0f, 0.0f, 0.0f};
    // A zero-length axis cannot be normalised, and the result is exactly the identity.
    Matrix_BuildRotationAxis(r, zero, 45.0f);
    ExpectNear(r, Identity(), 0);
}

TEST(Matrix, LookAt) {
    const float eye[3] = {0.0f, 0.0f, -10.0f}, target[3] = {0.0f, 0.0f, 0.0f}, up[3] = {0.0f, 1.0f, 0.0f};
    Matrix4 view;
    // Looking from z = -10 toward the origin with y up needs no rotation, only a translation of
    // +10 along z in m[14].
    Matrix_BuildLookAt(view, eye, target, up);
    Matrix4 expected = Identity();
    expected.m[14] = 10.0f;
    ExpectNear(view, expected);

    // From the side: the eye maps to the origin and the target lies ahead
    // on +z at the distance between them.
    const float eye2[3] = {5.0f, 3.0f, 0.0f}, target2[3] = {0.0f, 3.0f, 0.0f}, up2[3] = {0.0f, 2.0f, 0.0f};
    Matrix_BuildLookAt(view, eye2, target2, up2);
    float q[3];
    Transform(view, eye2, q);
    for (float v : q) EXPECT_NEAR(v, 0.0f, 1e-5f);
    Transform(view, target2, q);
    EXPECT_NEAR(q[0], 0.0f, 1e-5f);
    EXPECT_NEAR(q[1], 0.0f, 1e-5f);
    EXPECT_NEAR(q[2], 5.0f, 1e-5f);
}

TEST(Matrix, Projections) {
    Matrix4 m;
    // Width 640, height 480, near 1, far 101: the depth scale is 1/(101-1) = 0.01 and the offset
    // is -0.01, so z = 1 maps to 0 and z = 101 maps to 1.
    Matrix_BuildOrtho(m, 640.0f, 480.0f, 1.0f, 101.0f);
    EXPECT_FLOAT_EQ(m.m[0], 2.0f / 640.0f);
    EXPECT_FLOAT_EQ(m.m[5], 2.0f / 480.0f);
    EXPECT_FLOAT_EQ(m.m[10], 1.0f / 100.0f);
    EXPECT_FLOAT_EQ(m.m[14], 1.0f / -100.0f);
    EXPECT_FLOAT_EQ(m.m[15], 1.0f);
    EXPECT_EQ(m.m[11], 0.0f);

    // Width 4, height 2, near 1, far 3 give m[0] = 2*1/4 = 0.5, m[5] = 2*1/2 = 1, m[10] = 3/(3-1)
    // = 1.5 and m[14] = -1*1.5; m[11] = 1 copies z into w.
    Matrix_BuildPerspective(m, 4.0f, 2.0f, 1.0f, 3.0f);
    EXPECT_FLOAT_EQ(m.m[0], 0.5f);
    EXPECT_FLOAT_EQ(m.m[5], 1.0f);
    EXPECT_FLOAT_EQ(m.m[10], 1.5f);
    EXPECT_FLOAT_EQ(m.m[11], 1.0f);
    EXPECT_FLOAT_EQ(m.m[14], -1.5f);
    EXPECT_EQ(m.m[15], 0.0f);

    const float halfPi = 1.5707963f;
    // A vertical field of view of pi/2 gives a y scale of 1/tan(pi/4) = 1, and an aspect of 2
    // halves that for m[0].
    Matrix_BuildPerspectiveFov(m, halfPi, 2.0f, 1.0f, 3.0f);
    EXPECT_NEAR(m.m[5], 1.0f, 1e-6f);
    EXPECT_NEAR(m.m[0], 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(m.m[10], 1.5f);
    EXPECT_FLOAT_EQ(m.m[14], -1.5f);

    // Degenerate arguments give the identity rather than infinities.
    struct Degenerate {
        float a, b, n, f;
    };
    // Zero width, zero height, or equal near and far planes would each divide by zero.
    for (const Degenerate& d : {Degenerate{0, 480, 0, 1}, Degenerate{640, 0, 0, 1}, Degenerate{640, 480, 2, 2}}) {
        Matrix_BuildOrtho(m, d.a, d.b, d.n, d.f);
        ExpectNear(m, Identity(), 0);
        Matrix_BuildPerspective(m, d.a, d.b, d.n, d.f);
        ExpectNear(m, Identity(), 0);
        Matrix_BuildPerspectiveFov(m, d.a, d.b, d.n, d.f);
        ExpectNear(m, Identity(), 0);
    }
}

}  // namespace

}  // namespace foundation_matrix_test
