/*
 * Checks the geometry builtins through the script call path, pinning exact results. The distance,
 * direction and lengthdir builtins are shown to give single-precision values, while the dot
 * products stay in double. Further tests cover lengthdir's snapping to whole numbers, normalising
 * a zero vector without any error report, and equality between the direct float functions and the
 * builtins. The set and get epsilon builtins are checked last. The fixture resets the shared
 * g_MathEpsilon before and after each test, so a test that changes it cannot leak into the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/builtins/geometry_builtins.h"
#include "tests/builtin_call_support.h"
#include "tests/engine_fixture.h"
#include "tests/script/value_test_support.h"

namespace script_geometry_test {

namespace {

using calltest::CallReal;
using valuetest::Real;

class GeometryTest : public EngineTest {
protected:
    void SetUp() override { EngineTest::SetUp(); g_MathEpsilon = kDefaultMathEpsilon; }
    void TearDown() override { g_MathEpsilon = kDefaultMathEpsilon; EngineTest::TearDown(); }
};

// Wraps each double as a Real value, in the same order, to form the argument list a builtin call
// takes.
std::vector<ScriptValue> Reals(const std::vector<double>& xs) {
    std::vector<ScriptValue> v;
    for (double x : xs) v.push_back(Real(x));
    return v;
}

// Screen-style angles apply: y grows downward, so (0,0)-(0,-1) gives 90 and lengthdir_y(10, 90)
// gives -10. The rows show angle_difference results in [-180, 180), with points 180 apart giving
// -180 in either order, and 720 treated as 0.
TEST_F(GeometryTest, BuiltinsGiveTheirSinglePrecisionResults) {
    struct Case {
        const char* label;
        BuiltinFunction fn;
        std::vector<double> args;
        double expected;
    };
    const Case cases[] = {
        {"point_distance (0,0)-(3,4)", F_PointDistance, {0, 0, 3, 4}, 5.0},
        {"point_distance (1,1)-(1,1)", F_PointDistance, {1, 1, 1, 1}, 0.0},
        {"point_distance_3d", F_PointDistance3d, {1, 2, 3, 3, 5, 9}, 7.0},
        {"point_distance in single precision", F_PointDistance, {0, 0, 1, 1}, static_cast<double>(std::sqrt(2.0f))},
        {"point_direction right", F_PointDirection, {0, 0, 1, 0}, 0.0},
        {"point_direction up", F_PointDirection, {0, 0, 0, -1}, 90.0},
        {"point_direction left", F_PointDirection, {0, 0, -1, 0}, 180.0},
        {"point_direction down", F_PointDirection, {0, 0, 0, 1}, 270.0},
        {"point_direction same point", F_PointDirection, {0, 0, 0, 0}, 0.0},
        {"point_direction up-left", F_PointDirection, {0, 0, -1, -1}, 135.0},
        {"point_direction down-right", F_PointDirection, {2, 2, 3, 3}, 315.0},
        {"lengthdir_x(10, 90)", F_LengthdirX, {10, 90}, 0.0},
        {"lengthdir_y(10, 90)", F_LengthdirY, {10, 90}, -10.0},
        {"lengthdir_y(10, 30)", F_LengthdirY, {10, 30}, -5.0},
        {"lengthdir_x(10, 60) just below 5", F_LengthdirX, {10, 60}, 4.999999523162842},
        {"lengthdir_x(10, 0)", F_LengthdirX, {10, 0}, 10.0},
        {"lengthdir_x(10, 180)", F_LengthdirX, {10, 180}, -10.0},
        {"dot_product", F_DotProduct, {1, 2, 3, 4}, 11.0},
        {"dot_product in double precision", F_DotProduct, {0.1, 0, 3, 0}, 0.1 * 3},
        {"dot_product_3d", F_DotProduct3d, {1, 2, 3, 4, 5, 6}, 32.0},
        {"dot_product_normalised parallel", F_DotProductNormalised, {2, 0, 5, 0}, 1.0},
        {"dot_product_normalised opposite", F_DotProductNormalised, {0, 3, 0, -1}, -1.0},
        {"dot_product_normalised right angle", F_DotProductNormalised, {1, 0, 0, 7}, 0.0},
        {"dot_product_3d_normalised", F_DotProduct3dNormalised, {0, 0, 2, 0, 0, 9}, 1.0},
        {"angle_difference(10, 350)", F_AngleDifference, {10, 350}, 20.0},
        {"angle_difference(350, 10)", F_AngleDifference, {350, 10}, -20.0},
        {"angle_difference(180, 0)", F_AngleDifference, {180, 0}, -180.0},
        {"angle_difference(0, 180)", F_AngleDifference, {0, 180}, -180.0},
        {"angle_difference(720, 45)", F_AngleDifference, {720, 45}, -45.0},
        {"angle_difference(-30, 30)", F_AngleDifference, {-30, 30}, -60.0},
    };
    // Exact equality is intended, since float rounding is part of the expected value, e.g.
    // lengthdir_x(10, 60) is 4.999999523162842 rather than 5. The label names the failing row.
    for (const Case& c : cases) EXPECT_EQ(CallReal(c.fn, Reals(c.args)), c.expected) << c.label;
}

TEST_F(GeometryTest, LengthdirSnapsOnlyJustBeyondAWholeNumber) {
    // 3.00005 lies just beyond 3 (away from zero) and snaps; 2.99995 stays.
    EXPECT_EQ(Math_LengthDirX(3.00005f, 0.0f), 3.0f);
    EXPECT_EQ(Math_LengthDirX(2.99995f, 0.0f), 2.99995f);
    // Snapping is symmetric, so a negative length just beyond -3 also snaps.
    EXPECT_EQ(Math_LengthDirX(-3.00005f, 0.0f), -3.0f);
    // At 270 degrees lengthdir_y yields a positive length, so the same snapping applies to the Y
    // form.
    EXPECT_EQ(Math_LengthDirY(3.00005f, 270.0f), 3.0f);
}

// Normalising a zero-length vector gives a non-finite result. ErrorCapture collects any messages
// reported meanwhile, and none are expected.
TEST_F(GeometryTest, ZeroVectorsDivideByZeroWithoutError) {
    valuetest::ErrorCapture capture;
    EXPECT_FALSE(std::isfinite(CallReal(F_DotProductNormalised, Reals({0, 0, 1, 1}))));
    EXPECT_FALSE(std::isfinite(CallReal(F_DotProduct3dNormalised, Reals({0, 0, 0, 1, 1, 1}))));
    EXPECT_TRUE(capture.messages().empty());
}

// The float results, widened to double, must match the builtins exactly, which ties each builtin
// to the float computation.
TEST_F(GeometryTest, DirectFormsMatchTheBuiltins) {
    const float points[][4] = {{0, 0, 1, 0}, {0, 0, -1, -1}, {5, 5, 2, 9}, {1, 1, 1, 4}, {-3, 2, 7, -8}};
    for (const auto& p : points) {
        EXPECT_EQ(static_cast<double>(Math_PointDirection(p[0], p[1], p[2], p[3])),
                  CallReal(F_PointDirection, Reals({p[0], p[1], p[2], p[3]})));
    }
    for (float dir : {0.0f, 30.0f, 60.0f, 90.0f, 123.0f, 270.0f}) {
        EXPECT_EQ(static_cast<double>(Math_LengthDirX(10, dir)), CallReal(F_LengthdirX, Reals({10, dir})));
        EXPECT_EQ(static_cast<double>(Math_LengthDirY(10, dir)), CallReal(F_LengthdirY, Reals({10, dir})));
    }
}

// The rows run in order against shared state. Setting 0, 1, a negative value or NaN makes the
// getter report 1e-11. Setting 1.5 after 0.25 leaves 0.25 in place.
TEST_F(GeometryTest, EpsilonAcceptsValuesFromZeroUpToOne) {
    const struct {
        double set;
        double expected;
    } cases[] = {
        {0.001, 0.001}, {0.0, 1e-11}, {1.0, 1e-11}, {-0.5, 1e-11}, {std::nan(""), 1e-11}, {0.25, 0.25}, {1.5, 0.25},
    };
    for (const auto& c : cases) {
        ScriptValue r = calltest::Call(F_MathSetEpsilon, {Real(c.set)});
        // The setter returns undefined on every row.
        EXPECT_TRUE(r.is(ValueKind::Undefined));
        EXPECT_EQ(CallReal(F_MathGetEpsilon, {}), c.expected) << c.set;
    }
}

}  // namespace

}  // namespace script_geometry_test
