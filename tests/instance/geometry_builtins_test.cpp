// The geometry tests on their edge cases: corners not reordered, triangle
// edges inside or outside, touching shapes.
#include <gtest/gtest.h>

#include "engine/instance/instance_builtins.h"

namespace instance_geometry_builtins_test {

namespace {

TEST(GeometryTest, PointInTriangleCountsTwoEdgesAndRefusesDegenerateTriangles) {
    struct Case {
        float px, py;
        bool inside;
    };
    // Triangle A(0,0) B(10,0) C(0,10).
    const Case cases[] = {
        {0, 0, true},    {10, 0, false}, {0, 10, false},  // at A in, at B and C out (u + v = 1)
        {5, 0, true},    {0, 5, true},                     // edges A-B and A-C
        {5, 5, false},                                     // edge B-C
        {2, 2, true},    {-1, 1, false}, {6, 6, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Geometry_PointInTriangle(c.px, c.py, 0, 0, 10, 0, 0, 10), c.inside) << c.px << "," << c.py;
    }
    EXPECT_FALSE(Geometry_PointInTriangle(1, 1, 0, 0, 5, 5, 10, 10)) << "no area";
}

TEST(GeometryTest, RectangleRelations) {
    struct Case {
        float s[4];
        float d[4];
        int32_t want;
    };
    const Case rects[] = {
        {{0, 0, 10, 10}, {10, 10, 20, 20}, 2},   // touching corner
        {{2, 2, 4, 4}, {0, 0, 10, 10}, 1},
        {{4, 4, 2, 2}, {10, 10, 0, 0}, 1},       // corners reversed
        {{0, 0, 10, 10}, {11, 0, 20, 10}, 0},
        {{-5, -5, 30, 30}, {0, 0, 10, 10}, 2},
    };
    for (const Case& c : rects) {
        EXPECT_EQ(Geometry_RectangleInRectangle(c.s[0], c.s[1], c.s[2], c.s[3], c.d[0], c.d[1], c.d[2], c.d[3]),
                  c.want);
    }
    // Triangle A(0,0) B(10,0) C(0,10).
    EXPECT_EQ(Geometry_RectangleInTriangle(1, 1, 2, 2, 0, 0, 10, 0, 0, 10), 1);
    EXPECT_EQ(Geometry_RectangleInTriangle(-1, -1, 2, 2, 0, 0, 10, 0, 0, 10), 2);
    EXPECT_EQ(Geometry_RectangleInTriangle(-5, -5, 20, 20, 0, 0, 10, 0, 0, 10), 2) << "triangle inside";
    EXPECT_EQ(Geometry_RectangleInTriangle(5, 5, 10, 10, 0, 0, 10, 0, 0, 10), 0) << "touching the outside edge only";
    EXPECT_EQ(Geometry_RectangleInTriangle(20, 20, 30, 30, 0, 0, 10, 0, 0, 10), 0);
    // Circle at (0,0) radius 5.
    EXPECT_EQ(Geometry_RectangleInCircle(-3, -4, 3, 4, 0, 0, 5), 1) << "corners exactly on the circle";
    EXPECT_EQ(Geometry_RectangleInCircle(-50, -50, 50, 50, 0, 0, 5), 2) << "circle inside";
    EXPECT_EQ(Geometry_RectangleInCircle(4, 4, 10, 10, 0, 0, 5), 0);
    EXPECT_EQ(Geometry_RectangleInCircle(3, 0, 10, 10, 0, 0, 5), 2);
}

}  // namespace

}  // namespace instance_geometry_builtins_test
