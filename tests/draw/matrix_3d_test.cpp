// World transforms and their stack, the matrix, frustum and matrix-stack
// builtins, lights, camera set-ups, and which builtins the 3D registrar
// registers for each game format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/draw/d3d/d3d_setup.h"
#include "engine/draw/draw_builtins.h"
#include "engine/draw/d3d/matrix_builtins.h"
#include "engine/draw/d3d/primitive_3d.h"
#include "engine/draw/d3d_model.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/matrix4.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/world_transform.h"
#include "engine/script/ref_array.h"
#include "tests/builtin_by_name.h"
#include "tests/draw/draw_fixture.h"

namespace draw_matrix_3d_test {

namespace {

using test_support::CallBuiltin;
using test_support::CallBuiltinBorrowed;
using V = ScriptValue;

// Messages of Error_Runtime, which the capture hook keeps from ending the test.
std::string g_RuntimeErrors;

// Copies the reals in row 0 of an array result. A non-array value, a null array or an array with
// no rows gives an empty vector, so the size checks in the tests catch a refused call instead of
// reading a missing row.
std::vector<double> Reals(const ScriptValue& v) {
    std::vector<double> out;
    if (!v.is(ValueKind::Array) || v.arr == nullptr || v.arr->rowCount < 1) return out;
    for (int32_t i = 0; i < v.arr->rows[0].length; ++i) out.push_back(v.arr->rows[0].values[i].real);
    return out;
}

// Builds a script real array from the doubles, starting from Undefined. The caller owns the result
// and frees it with ScriptValue_Free.
ScriptValue MatrixValue(const std::vector<double>& m) {
    ScriptValue v = ScriptValue::Undefined();
    RealArray_Make(v, m.data(), static_cast<int32_t>(m.size()));
    return v;
}

// Reads matrix 2, which the d3d_transform builtins change in the tests below. CameraSetUps reads
// matrices 0 and 1 as the view and projection.
Matrix4 World() {
    Matrix4 w;
    Graphics_GetMatrix(2, w);
    return w;
}

// Compares all 16 elements one by one; callers pass eps 0 when they need exact equality.
void ExpectMatrixNear(const Matrix4& a, const Matrix4& b, float eps = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], eps) << "m" << i;
}

class Matrix3DTest : public draw_test::DrawTest {
protected:
    // Registers the builtin families, then runs the registrar with format2 still false. The world
    // is reset to identity so every test starts there. The capture hook appends each Error_Runtime
    // message to g_RuntimeErrors, which is cleared first, so a test can check the exact text.
    void SetUp() override {
        DrawTest::SetUp();
        TransformBuiltins_Register();
        MatrixBuiltins_Register();
        MatrixStackBuiltins_Register();
        Primitive3DBuiltins_Register();
        ModelBuiltins_Register();
        Init3DFunctions();  // format 1: the d3d family and its lights
        Transform_SetIdentity();
        g_RuntimeErrors.clear();
        Error_SetCaptureHook([](const char* m) { g_RuntimeErrors += m; });
    }
    void TearDown() override {
        // The hook is removed before the base teardown. format2 is reset because LightsReadBack
        // and Registered set it.
        Error_SetCaptureHook(nullptr);
        Header_StateForLoad().format2 = false;
        DrawTest::TearDown();
    }
    // Wraps every argument as a Real and calls the builtin by name. Real reads only the real field
    // of the result; Array copies the reals out and then frees the result.
    static ScriptValue Call(const char* name, std::vector<double> args) {
        std::vector<ScriptValue> values;
        for (double a : args) values.push_back(V::Real(a));
        return CallBuiltin(name, values);
    }
    static double Real(const char* name, std::vector<double> args = {}) { return Call(name, std::move(args)).real; }
    static std::vector<double> Array(const char* name, std::vector<double> args = {}) {
        ScriptValue r = Call(name, std::move(args));
        std::vector<double> out = Reals(r);
        ScriptValue_Free(&r);
        return out;
    }
};

TEST_F(Matrix3DTest, TransformsComposeInTheOrderTheyAreAdded) {
    // Cases run one after another without a reset in between, so each case opens with a set_ call
    // that replaces the world. Worked example for "turn then move": a 90-degree z turn takes
    // (1,0,0) to (0,-1,0), and the added translation then gives (100,-1,0).
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::vector<double>>> calls;
        std::vector<double> point, expected;
    } cases[] = {
        {"translation", {{"d3d_transform_set_translation", {1, 2, 3}}}, {0, 0, 0}, {1, 2, 3}},
        {"scale then move",
         {{"d3d_transform_set_scaling", {2, 2, 2}}, {"d3d_transform_add_translation", {1, 0, 0}}},
         {1, 1, 1},
         {3, 2, 2}},
        {"turn then move",
         {{"d3d_transform_set_rotation_z", {90}}, {"d3d_transform_add_translation", {100, 0, 0}}},
         {1, 0, 0},
         {100, -1, 0}},
        {"add scaling", {{"d3d_transform_set_identity", {}}, {"d3d_transform_add_scaling", {1, 3, 1}}}, {1, 1, 1},
         {1, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each add_ call applies after what is already in the world. In "scale then move", (1,1,1)
        // scales to (2,2,2) and then moves to (3,2,2).
        for (const auto& [name, args] : c.calls) Call(name, args);
        const std::vector<double> got = Array("d3d_transform_vertex", c.point);
        ASSERT_EQ(got.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[static_cast<size_t>(i)], c.expected[static_cast<size_t>(i)], 1e-4);
    }
    // The axis form equals the z rotation, whatever the axis length.
    for (double len : {1.0, 5.0}) {
        Call("d3d_transform_set_rotation_z", {37});
        const Matrix4 z = World();
        // An axis of (0,0,5) gives the same matrix as (0,0,1), so the axis is used by direction
        // only.
        Call("d3d_transform_set_rotation_axis", {0, 0, len, 37});
        ExpectMatrixNear(World(), z);
        Call("d3d_transform_set_identity", {});
        Call("d3d_transform_add_rotation_z", {37});
        Call("d3d_transform_set_identity", {});
        // Starting from identity, adding the axis rotation must give the z rotation matrix
        // captured above.
        Call("d3d_transform_add_rotation_axis", {0, 0, len, 37});
        ExpectMatrixNear(World(), z);
    }
    // A zero axis leaves the world matrix alone.
    Call("d3d_transform_set_translation", {4, 5, 6});
    const Matrix4 before = World();
    Call("d3d_transform_set_rotation_axis", {0, 0, 0, 30});
    // eps 0 demands the matrix is left exactly as it was.
    ExpectMatrixNear(World(), before, 0.0f);
}

// The stack takes 51 pushes and refuses the 52nd with 0. Push i saves a world translated by i
// along x, so the levels hold 0 to 50.
TEST_F(Matrix3DTest, TransformStackHoldsFiftyOneLevels) {
    EXPECT_EQ(Real("d3d_transform_stack_empty"), 1.0);
    for (int i = 0; i < 51; ++i) {
        Call("d3d_transform_set_translation", {static_cast<double>(i), 0, 0});
        ASSERT_EQ(Real("d3d_transform_stack_push"), 1.0) << i;
    }
    EXPECT_EQ(Real("d3d_transform_stack_push"), 0.0);
    // The world is reset first so that the copy made by top is visible. Calling top twice shows it
    // does not pop: both calls succeed and the world reads 50.
    Call("d3d_transform_set_identity", {});
    EXPECT_EQ(Real("d3d_transform_stack_top"), 1.0);
    EXPECT_EQ(Real("d3d_transform_stack_top"), 1.0);
    EXPECT_FLOAT_EQ(World().m[12], 50.0f);
    EXPECT_EQ(Real("d3d_transform_stack_empty"), 0.0);
    // Pops come back in reverse order, 50 down to 0. Once the stack is empty, pop, top and discard
    // each return 0.
    for (int i = 50; i >= 0; --i) {
        ASSERT_EQ(Real("d3d_transform_stack_pop"), 1.0);
        EXPECT_FLOAT_EQ(World().m[12], static_cast<float>(i));
    }
    EXPECT_EQ(Real("d3d_transform_stack_pop"), 0.0);
    EXPECT_EQ(Real("d3d_transform_stack_top"), 0.0);
    EXPECT_EQ(Real("d3d_transform_stack_discard"), 0.0);
    // Discard drops a level without touching the world matrix.
    Call("d3d_transform_set_translation", {7, 0, 0});
    Real("d3d_transform_stack_push");
    Call("d3d_transform_set_translation", {9, 0, 0});
    // Discard removes the level that holds 7 but keeps the current world at 9, and it leaves the
    // stack empty again.
    EXPECT_EQ(Real("d3d_transform_stack_discard"), 1.0);
    EXPECT_FLOAT_EQ(World().m[12], 9.0f);
    EXPECT_EQ(Real("d3d_transform_stack_empty"), 1.0);
    // Clear on a full stack: the next push works, the world stays.
    for (int i = 0; i < 51; ++i) Real("d3d_transform_stack_push");
    // Clearing a full stack frees room, so the next push succeeds again, and the world keeps its
    // translation of 9.
    Call("d3d_transform_stack_clear", {});
    EXPECT_FLOAT_EQ(World().m[12], 9.0f);
    EXPECT_EQ(Real("d3d_transform_stack_push"), 1.0);
}

TEST_F(Matrix3DTest, MatrixBuilders) {
    // The arguments are position x,y,z, rotation x,y,z and scale x,y,z. Here the only rotation is
    // 90 degrees about z, which puts -1 at m[1] and 1 at m[4].
    std::vector<double> m = Array("matrix_build", {0, 0, 0, 0, 0, 90, 1, 1, 1});
    ASSERT_EQ(m.size(), 16u);
    const double rz[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[static_cast<size_t>(i)], rz[i], 1e-6) << i;
    ScriptValue mv = MatrixValue(m);
    // The point is treated as a row vector: (1,0,0) gives x = m[0] = 0 and y = m[1] = -1.
    ScriptValue r = CallBuiltinBorrowed("matrix_transform_vertex", {mv, V::Real(1), V::Real(0), V::Real(0)});
    const std::vector<double> p = Reals(r);
    ScriptValue_Free(&r);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[0], 0, 1e-6);
    EXPECT_NEAR(p[1], -1, 1e-6);

    m = Array("matrix_build", {10, 20, 30, 0, 0, 0, 2, 3, 4});
    // The translation goes to m[12..14] and the scales to the diagonal.
    EXPECT_EQ(m, (std::vector<double>{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 10, 20, 30, 1}));

    // A point turned about y, then x, then z.
    m = Array("matrix_build", {0, 0, 0, 30, 40, 50, 1, 1, 1});
    Matrix4 rx, ry, rzm, t, expected;
    Matrix_BuildRotationX(rx, 30);
    Matrix_BuildRotationY(ry, 40);
    Matrix_BuildRotationZ(rzm, 50);
    // Multiplying ry, then rx, then rzm matches the y, x, z order of turns in the comment above.
    Matrix_Multiply(t, ry, rx);
    Matrix_Multiply(expected, t, rzm);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[static_cast<size_t>(i)], expected.m[i], 1e-5) << i;

    // Arguments are fov 90, aspect 1, near 1, far 100. tan(45) = 1 gives m[0] = m[5] = 1. Depth
    // gives m[10] = far/(far-near) = 100/99 and m[14] = -near*far/(far-near) = -100/99. m[11] = 1
    // and m[15] = 0 carry depth into w.
    m = Array("matrix_build_projection_perspective_fov", {90, 1, 1, 100});
    EXPECT_NEAR(m[0], 1, 1e-5);
    EXPECT_NEAR(m[5], 1, 1e-5);
    EXPECT_NEAR(m[10], 100.0 / 99.0, 1e-5);
    EXPECT_EQ(m[11], 1.0);
    EXPECT_NEAR(m[14], -100.0 / 99.0, 1e-5);
    EXPECT_EQ(m[15], 0.0);

    // a x identity = a, as f32 values.
    ScriptValue a = MatrixValue({1.1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    ScriptValue id = Call("matrix_build_identity", {});
    ScriptValue prod = CallBuiltinBorrowed("matrix_multiply", {a, id});
    const std::vector<double> pm = Reals(prod);
    ScriptValue_Free(&prod);
    // Elements are stored as f32, so 1.1 comes back as float(1.1) widened to double, not as 1.1.
    EXPECT_EQ(pm[0], static_cast<double>(1.1f));
    EXPECT_EQ(pm[15], 16.0);

    // Ortho with a zero width: the identity, no message; perspective: a message.
    m = Array("matrix_build_projection_ortho", {0, 100, 1, 1000});
    EXPECT_EQ(m, Array("matrix_build_identity"));
    EXPECT_EQ(console_.text.find("ERROR"), std::string::npos);
    Call("matrix_build_projection_perspective", {0, 100, 1, 1000});
    EXPECT_NE(console_.text.find("matrix_build_projection_perspective() - can't have width or height of zero"),
              std::string::npos);
    ScriptValue_Free(&mv);
}

TEST_F(Matrix3DTest, MatrixGetSetAndFrustum) {
    // Before any build every plane is far outside.
    EXPECT_EQ(Real("frustum_test_sphere", {1, 1, 1, 0}), 0.0);
    EXPECT_EQ(Real("frustum_test_sphere", {-1, -1, -1, 0}), 1.0);

    ScriptValue id = Call("matrix_build_identity", {});
    // View is set to identity and projection to a 2x2 ortho with depth 0 to 1, so the volume spans
    // x and y in [-1,1] and z in [0,1]. The sphere at x 5 with radius 1 stays out; the one at x
    // 1.5 with radius 1 reaches x 0.5 and counts as inside. z -0.5 and 2 fall outside the depth
    // range.
    ScriptValue ortho = Call("matrix_build_projection_ortho", {2, 2, 0, 1});
    CallBuiltinBorrowed("matrix_set", {V::Real(0), id});
    CallBuiltinBorrowed("matrix_set", {V::Real(1), ortho});
    EXPECT_EQ(Array("matrix_get", {1}), Reals(Call("matrix_build_projection_ortho", {2, 2, 0, 1})));
    EXPECT_EQ(Real("frustum_build"), 0.0);
    struct Sphere {
        double x, y, z, r, inside;
    } spheres[] = {{0, 0, 0.5, 0, 1}, {5, 0, 0.5, 1, 0}, {1.5, 0, 0.5, 1, 1}, {0, 0, -0.5, 0, 0}, {0, 0, 2, 0, 0}};
    for (const Sphere& s : spheres) EXPECT_EQ(Real("frustum_test_sphere", {s.x, s.y, s.z, s.r}), s.inside) << s.x;

    // A refused matrix_set changes nothing.
    const std::vector<double> before = Array("matrix_get", {0});
    // A three-element array is refused with a console message. Error_ResetState clears it before
    // matrix_get is called with the invalid type 3, and matrix 0 must still equal the copy taken
    // before.
    ScriptValue short_ = MatrixValue({1, 2, 3});
    CallBuiltinBorrowed("matrix_set", {V::Real(0), short_});
    EXPECT_NE(console_.text.find("Illegal matrix"), std::string::npos);
    Error_ResetState();
    Call("matrix_get", {3});
    EXPECT_NE(console_.text.find("Illegal matrix type"), std::string::npos);
    EXPECT_EQ(Array("matrix_get", {0}), before);
    ScriptValue_Free(&short_);
}

TEST_F(Matrix3DTest, ShortMatricesAreRefusedWithoutReadingPastThem) {
    // Fewer than 16 elements: refused, no result, nothing read beyond.
    ScriptValue shortMatrix = MatrixValue({1, 0, 0, 0, 0, 1});
    // The two builtins report a short matrix differently. matrix_transform_vertex writes a console
    // message, while matrix_multiply raises Error_Runtime. Exact equality on g_RuntimeErrors shows
    // matrix_multiply raised only that one message.
    ScriptValue r = CallBuiltinBorrowed("matrix_transform_vertex", {shortMatrix, V::Real(1), V::Real(2), V::Real(3)});
    EXPECT_FALSE(r.is(ValueKind::Array));
    EXPECT_NE(console_.text.find("Illegal argument type"), std::string::npos);
    Error_ResetState();
    r = CallBuiltinBorrowed("matrix_multiply", {shortMatrix, shortMatrix});
    EXPECT_FALSE(r.is(ValueKind::Array));
    EXPECT_EQ(g_RuntimeErrors, "Illegal matrix expected array with 16 elements");
    ScriptValue_Free(&shortMatrix);
}

TEST_F(Matrix3DTest, MatrixStack) {
    EXPECT_EQ(Real("matrix_stack_is_empty"), 1.0);
    ScriptValue m = Call("matrix_build", {1, 2, 3, 0, 0, 30, 1, 1, 1});
    // Each push multiplies the new matrix onto the current top, so two pushes of m leave m times m
    // there and a count of 2.
    CallBuiltinBorrowed("matrix_stack_push", {m});
    CallBuiltinBorrowed("matrix_stack_push", {m});
    Matrix4 mm;
    ASSERT_TRUE(ScriptMatrix_Read(&m, mm, true));
    Matrix4 squared;
    Matrix_Multiply(squared, mm, mm);
    ExpectMatrixNear(MatrixStack_Top(), squared);
    EXPECT_EQ(MatrixStack_Count(), 2);
    EXPECT_EQ(Real("matrix_stack_is_empty"), 0.0);
    ScriptValue n = Call("matrix_build", {9, 9, 9, 0, 0, 0, 1, 1, 1});
    // matrix_stack_set replaces the top with n instead of multiplying it in.
    CallBuiltinBorrowed("matrix_stack_set", {n});
    EXPECT_EQ(Array("matrix_stack_top"), Reals(n));

    // Refused pushes leave the stack as it was.
    const int32_t count = MatrixStack_Count();
    const Matrix4 top = MatrixStack_Top();
    ScriptValue shortMatrix = MatrixValue({1, 2, 3});
    CallBuiltinBorrowed("matrix_stack_push", {V::Real(5)});
    EXPECT_NE(console_.text.find("matrix_stack_push() - argument must be matrix"), std::string::npos);
    // A short array gets through the argument check and is refused on the multiply path, whose
    // message names matrix_stack_multiply. The count and top must stay exactly as they were.
    CallBuiltinBorrowed("matrix_stack_push", {shortMatrix});
    EXPECT_NE(console_.text.find("matrix_stack_multiply() - matrix not valid"), std::string::npos);
    EXPECT_EQ(MatrixStack_Count(), count);
    ExpectMatrixNear(MatrixStack_Top(), top, 0.0f);
    Error_ResetState();

    Call("matrix_stack_clear", {});
    EXPECT_EQ(Real("matrix_stack_is_empty"), 1.0);
    // This stack holds 50 entries, one fewer than the transform stack. Pushing with no argument
    // fills it, and the 51st push reports "stack is full" and leaves the count at 50.
    for (int i = 0; i < 50; ++i) Call("matrix_stack_push", {});
    EXPECT_EQ(MatrixStack_Count(), 50);
    console_.text.clear();
    Call("matrix_stack_push", {});
    EXPECT_NE(console_.text.find("matrix_stack_push() - stack is full"), std::string::npos);
    EXPECT_EQ(MatrixStack_Count(), 50);
    Error_ResetState();
    // 51 pops on 50 entries end at a count of 0 without error, and the top of the empty stack
    // reads as the identity.
    for (int i = 0; i < 51; ++i) Call("matrix_stack_pop", {});
    EXPECT_EQ(MatrixStack_Count(), 0);
    EXPECT_EQ(Array("matrix_stack_top"), Array("matrix_build_identity"));
    ScriptValue_Free(&m);
    ScriptValue_Free(&n);
    ScriptValue_Free(&shortMatrix);
}

TEST_F(Matrix3DTest, LightsReadBack) {
    Header_StateForLoad().format2 = true;
    // SetUp registered only the first-format family. The static flag registers the second-format
    // lights once per process, so repeated runs do not add duplicate entries.
    static bool v2 = false;
    if (!v2) {
        v2 = true;
        Init3DFunctions();
    }
    // 4294967295 is 0xFFFFFFFF, so the ambient light starts as opaque white.
    EXPECT_EQ(Real("draw_light_get_ambient"), 4294967295.0);
    Call("draw_light_define_direction", {0, 0, 0, 10, 0xFFFFFF});
    std::vector<double> l = Array("draw_light_get", {0});
    // The readback is enabled, type (0 for direction), x, y, z, range or 1, colour. The direction
    // (0,0,10) comes back normalised and negated as (-0,-0,-1). Because EXPECT_EQ treats -0 as
    // equal to 0, signbit checks the sign separately.
    EXPECT_EQ(l, (std::vector<double>{0, 0, -0.0, -0.0, -1, 1, 4294967295.0}));
    EXPECT_TRUE(std::signbit(l[2]));
    Call("draw_light_enable", {0, 1});
    EXPECT_EQ(Array("draw_light_get", {0})[0], 1.0);
    Call("draw_light_define_point", {3, 10, 20, 30, 500, 0x0000FF});
    // A point light is type 1 with its position and range, and its colour 0x0000FF gains an alpha
    // of FF, which gives 0xFF0000FF = 4278190335.
    EXPECT_EQ(Array("draw_light_get", {3}), (std::vector<double>{0, 1, 10, 20, 30, 500, 4278190335.0}));
    // Every byte value of a colour reads back unchanged.
    Call("draw_light_define_point", {4, 0, 0, 0, 1, 0x7F0180});
    EXPECT_EQ(static_cast<uint32_t>(Array("draw_light_get", {4})[6]), 0xFF7F0180u);

    const LightTable before = Lights_Table();
    // Indices 8 and -1 fall on either side of 0..7. Every define and enable call must reject them
    // with the same message, and the memcmp confirms the light table is unchanged byte for byte.
    for (double bad : {8.0, -1.0}) {
        console_.text.clear();
        Call("draw_light_define_point", {bad, 1, 2, 3, 4, 5});
        Call("draw_light_define_direction", {bad, 1, 2, 3, 4});
        Call("draw_light_enable", {bad, 1});
        EXPECT_NE(console_.text.find("Light index out of range - must be between 0 and 7 (inclusive)"),
                  std::string::npos);
        Error_ResetState();
    }
    EXPECT_EQ(std::memcmp(&before, &Lights_Table(), sizeof before), 0);
    Call("draw_light_get", {8});
    EXPECT_NE(console_.text.find("draw_light_get() - light index out of range"), std::string::npos);
    // Lighting starts off and reads back as 1 after it is enabled.
    EXPECT_EQ(Real("draw_get_lighting"), 0.0);
    Call("draw_set_lighting", {1});
    EXPECT_EQ(Real("draw_get_lighting"), 1.0);
}

TEST_F(Matrix3DTest, CameraSetUps) {
    D3D_SetProjectionOrtho(0, 0, 640, 480, 0);
    Matrix4 view, proj;
    Graphics_GetMatrix(0, view);
    Graphics_GetMatrix(1, proj);
    EXPECT_NEAR(proj.m[0], 2.0f / 640.0f, 1e-7);
    // The x scale is 2/640 and the y scale is negative, so y is flipped for the default
    // orientation.
    EXPECT_NEAR(proj.m[5], -2.0f / 480.0f, 1e-7);
    // The eye at (320, 240, -16000) looks along +z: (320, 240, 0) lands 16000 ahead.
    const float p[3] = {320, 240, 0};
    EXPECT_NEAR(p[0] * view.m[0] + p[1] * view.m[4] + p[2] * view.m[8] + view.m[12], 0, 1e-2);
    EXPECT_NEAR(p[0] * view.m[2] + p[1] * view.m[6] + p[2] * view.m[10] + view.m[14], 16000, 1e-2);
    // Orientation -1 makes the y scale positive. It is set back to 1 afterwards because the
    // orientation outlives this test.
    Graphics_SetProjectionOrientation(-1);
    D3D_SetProjectionOrtho(0, 0, 640, 480, 0);
    Graphics_GetMatrix(1, proj);
    EXPECT_NEAR(proj.m[5], 2.0f / 480.0f, 1e-7);
    Graphics_SetProjectionOrientation(1);

    D3D_SetProjectionPerspective(0, 0, 640, 480, 0);
    Graphics_GetMatrix(0, view);
    Graphics_GetMatrix(1, proj);
    // With these arguments m[0] is 2 and m[5] is 2 times the 640/480 aspect, about 2.667. The
    // point (320,240,0) lies 640 ahead of the view.
    EXPECT_NEAR(proj.m[0], 2.0f, 1e-6);
    EXPECT_NEAR(proj.m[5], 2.0f * 640.0f / 480.0f, 1e-5);
    EXPECT_NEAR(320 * view.m[2] + 240 * view.m[6] + view.m[14], 640, 1e-2);
}

// The names the registrar adds, in order, for one game format.
std::vector<std::string> Registered(bool version2) {
    // Sets the format flag, keeps only the entries appended after the count taken before the call,
    // skips the gpu_ names, and clears the flag again. Each call appends another full set of
    // entries to the registry.
    Header_StateForLoad().format2 = version2;
    const int32_t before = Function_Count();
    Init3DFunctions();
    std::vector<std::string> names;
    for (int32_t i = before; i < Function_Count(); ++i) {
        BuiltinEntry* e = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(i, &e, &fn, &argc);
        // The gpu_* family registers in between; it is not this test's.
        if (std::string(e->name).rfind("gpu_", 0) != 0) names.emplace_back(e->name);
    }
    Header_StateForLoad().format2 = false;
    return names;
}

TEST_F(Matrix3DTest, RegistrarGivesEachFormatItsOwnFamily) {
    const std::vector<std::string> v2 = Registered(true);
    const std::vector<std::string> expected2 = {
        "matrix_get", "matrix_set", "matrix_build_identity", "matrix_build", "matrix_build_lookat",
        "matrix_build_projection_ortho", "matrix_build_projection_perspective",
        "matrix_build_projection_perspective_fov", "matrix_multiply", "matrix_transform_vertex", "frustum_build",
        "frustum_test_sphere", "draw_texture_flush", "draw_flush", "matrix_stack_push", "matrix_stack_pop",
        "matrix_stack_set", "matrix_stack_clear", "matrix_stack_top", "matrix_stack_is_empty",
        "draw_light_define_ambient", "draw_light_define_direction", "draw_light_define_point", "draw_light_enable",
        "draw_set_lighting", "draw_light_get_ambient", "draw_light_get", "draw_get_lighting"};
    // The second-format list must match in content and in registration order.
    EXPECT_EQ(v2, expected2);
    EXPECT_EQ(Draw_GetColour(), 0xFFFFFFFFu);

    const std::vector<std::string> v1 = Registered(false);
    ASSERT_FALSE(v1.empty());
    EXPECT_EQ(v1.front(), "d3d_start");
    for (const std::string& n : v1) {
        EXPECT_EQ(n.rfind("matrix_stack", 0), std::string::npos) << n;
        EXPECT_EQ(n.rfind("draw_light", 0), std::string::npos) << n;
    }
    // at returns the position of a name in v1, or v1.size() when the name is missing.
    const auto at = [&](const char* n) { return std::find(v1.begin(), v1.end(), n) - v1.begin(); };
    EXPECT_LT(at("d3d_set_zwriteenable"), at("d3d_primitive_begin"));
    EXPECT_LT(at("d3d_draw_floor"), at("d3d_set_projection"));
    EXPECT_LT(at("d3d_transform_vertex"), at("d3d_model_create"));
    EXPECT_LT(at("d3d_model_floor"), at("d3d_light_define_ambient"));
    // matrix_get must be registered immediately after draw_enable_alphablend in the first-format
    // list.
    EXPECT_EQ(v1[static_cast<size_t>(at("draw_enable_alphablend")) + 1], "matrix_get");
    EXPECT_EQ(v1.back(), "draw_flush");
}

}  // namespace

}  // namespace draw_matrix_3d_test
