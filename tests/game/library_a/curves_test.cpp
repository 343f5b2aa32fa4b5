// The curve scripts: Bezier points, the curve as segments (plain and in a
// rotated frame) and the ring, band, disc and pie of draw_circle_curve, seen
// through the builtin calls they make.
#include <gmock/gmock.h>

#include <cmath>

#include "tests/game/library_a/library_a_support.h"

namespace game_curves_test {

using harness::GameHarness;
using library_a_test::CallArgs;
using library_a_test::Caller;
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr double kPi = 3.14159265358979323846;

double Num(const gs::Val& v) { return v.num().value(); }

// The point the script finds for t on the curve (0,0) (10,40) (50,-20) (80,10).
gs::Val PointAt(Caller& c, double t) {
    return c.F.script(krl_Script_bezier_curve_point_find, t, 0, 0, 10, 40, 50, -20, 80, 10);
}

}  // namespace

TEST(LibraryCurves, BezierPointsAtTheEndsAndTheMiddle) {
    GameHarness h(library_a_test::OneInstance(obj::o_decologo));
    ASSERT_TRUE(h.Started());
    Caller c(library_a_test::Instance(h.FixtureId(1)));
    const gs::Val start = c.F.script(krl_Script_bezier_curve_point_find, 0, 1.1, 2.3, 10, 40, 50, -20, 80.7, 10.9);
    EXPECT_EQ(Num(start[0]), 1.1);
    EXPECT_EQ(Num(start[1]), 2.3);
    const gs::Val end = c.F.script(krl_Script_bezier_curve_point_find, 1, 1.1, 2.3, 10, 40, 50, -20, 80.7, 10.9);
    EXPECT_EQ(Num(end[0]), 80.7);
    EXPECT_EQ(Num(end[1]), 10.9);
    const gs::Val mid = PointAt(c, 0.5);
    EXPECT_DOUBLE_EQ(Num(mid[0]), (0 + 3 * 10 + 3 * 50 + 80) / 8.0);
    EXPECT_DOUBLE_EQ(Num(mid[1]), (0 + 3 * 40 + 3 * -20 + 10) / 8.0);
    // Not clamped: t = 2 lies beyond the end.
    const gs::Val beyond = PointAt(c, 2);
    EXPECT_DOUBLE_EQ(Num(beyond[0]), -1 * 0 + 3 * 1 * 2 * 10 - 3 * 1 * 4 * 50 + 8 * 80);
}

TEST(LibraryCurves, DrawBezierSegmentsAndPointList) {
    GameHarness h(library_a_test::OneInstance(obj::o_decologo));
    ASSERT_TRUE(h.Started());
    Caller c(library_a_test::Instance(h.FixtureId(1)));

    // Start (100, 200), end (180, 210); handles (10, 40) from the start and
    // (-30, -30) from the end: the control points of PointAt shifted.
    const auto draw = [&](double width, double steps) {
        h.Calls().Clear();
        return c.F.script(krl_Script_draw_bezier, 100, 200, 10, 40, -30, -30, 80, 10, width, steps);
    };

    // Four steps: the points at t = 1/4 .. 1, each segment from the previous
    // point 2% past the next.
    const gs::Val list = draw(3, 4);
    ASSERT_EQ(Num(h.Call("array_length_1d", {list})), 4);
    const auto segments = CallArgs(h, "draw_line_width");
    ASSERT_EQ(segments.size(), 4u);
    double px = 100, py = 200;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const gs::Val expected = PointAt(c, (i + 1) / 4.0);
        const double ex = Num(expected[0]) + 100, ey = Num(expected[1]) + 200;
        EXPECT_DOUBLE_EQ(Num(list[i][0]), ex);
        EXPECT_DOUBLE_EQ(Num(list[i][1]), ey);
        EXPECT_THAT(segments[i], ElementsAre(px, py, DoubleNear(px + (ex - px) * 1.02, 1e-9),
                                             DoubleNear(py + (ey - py) * 1.02, 1e-9), 3));
        px = ex;
        py = ey;
    }

    // One step: a single segment to 2% past the end, and the end point.
    const gs::Val one = draw(2, 1);
    EXPECT_THAT(CallArgs(h, "draw_line_width"), ElementsAre(ElementsAre(100, 200, DoubleNear(100 + 80 * 1.02, 1e-9),
                                                                        DoubleNear(200 + 10 * 1.02, 1e-9), 2)));
    EXPECT_EQ(Num(one[0][0]), 180);
    EXPECT_EQ(Num(one[0][1]), 210);

    // No width: nothing drawn, the whole list; no steps: an empty list.
    EXPECT_EQ(Num(h.Call("array_length_1d", {draw(0, 5)})), 5);
    EXPECT_EQ(h.Calls().Count("draw_line_width"), 0);
    EXPECT_EQ(Num(h.Call("array_length_1d", {draw(-1, 5)})), 5);
    EXPECT_EQ(h.Calls().Count("draw_line_width"), 0);
    EXPECT_EQ(Num(h.Call("array_length_1d", {draw(3, 0)})), 0);
    EXPECT_EQ(h.Calls().Count("draw_line_width"), 0);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Step counts the loop used to count past for ever: each call now ends.
TEST(LibraryCurves, DrawBezierEndsForEveryStepCount) {
    GameHarness h(library_a_test::OneInstance(obj::o_decologo));
    ASSERT_TRUE(h.Started());
    Caller c(library_a_test::Instance(h.FixtureId(1)));
    struct Case {
        double steps;
        int segments;
    } const cases[] = {
        {-2, 0},  {2.5, 3},  // passes while the count is below 2.5
        {0.5, 1}, {std::nan(""), 0}, {INFINITY, 0}, {-INFINITY, 0}, {1e300, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.steps);
        h.Calls().Clear();
        c.F.script(krl_Script_draw_bezier, 0, 0, 10, 0, -10, 0, 50, 0, 1, k.steps);
        EXPECT_EQ(h.Calls().Count("draw_line_width"), k.segments);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(LibraryCurves, DrawBezierWithoutItsStepCount) {
    GameHarness h(library_a_test::OneInstance(obj::o_decologo));
    ASSERT_TRUE(h.Started());
    Caller c(library_a_test::Instance(h.FixtureId(1)));
    h.Calls().Clear();
    c.F.script(krl_Script_draw_bezier, 0, 0, 10, 0, -10, 0, 50, 0, 1);
    ASSERT_FALSE(h.Errors().empty());
    EXPECT_THAT(h.Errors()[0], ::testing::HasSubstr("referencing argument index out of range 9"));
    EXPECT_EQ(h.Calls().Count("draw_line_width"), 0);
}

TEST(LibraryCurves, RotatedBezierPlacesItsFrameAndCapsTheEnds) {
    GameHarness h(library_a_test::OneInstance(obj::o_decologo));
    ASSERT_TRUE(h.Started());
    Caller c(library_a_test::Instance(h.FixtureId(1)));

    // Angle 0 with point 1 at the pivot: the plain curve of the same numbers,
    // plus a cap of half the width at each end, in the colour given.
    h.Calls().Clear();
    c.F.script(krl_Script_draw_bezier_rotated, 100, 200, 0, 0, 10, 40, -30, -30, 80, 10, 4, 255.7, 0, 6);
    const auto rotated = CallArgs(h, "draw_line_width");
    EXPECT_THAT(CallArgs(h, "draw_set_colour"), ElementsAre(ElementsAre(255.7)));
    EXPECT_EQ(Num(h.Call("draw_get_colour")), 255);  // taken as a whole number
    EXPECT_THAT(CallArgs(h, "draw_circle"), ElementsAre(ElementsAre(100, 200, 2, 0), ElementsAre(180, 210, 2, 0)));
    h.Calls().Clear();
    c.F.script(krl_Script_draw_bezier, 100, 200, 10, 40, -30, -30, 80, 10, 4, 6);
    const auto plain = CallArgs(h, "draw_line_width");
    ASSERT_EQ(rotated.size(), 6u);
    ASSERT_EQ(plain.size(), 6u);
    for (size_t i = 0; i < plain.size(); ++i)
        for (size_t j = 0; j < 5; ++j) EXPECT_NEAR(rotated[i][j], plain[i][j], 1e-4) << i << "," << j;

    // Angle 90: along 1 is one pixel up the screen, across 1 one pixel right.
    h.Calls().Clear();
    c.F.script(krl_Script_draw_bezier_rotated, 50, 50, 1, 0, 0, 0, 0, 0, 0, 1, 2, 0, 90, 1);
    EXPECT_THAT(CallArgs(h, "draw_circle"), ElementsAre(ElementsAre(50, 49, 1, 0), ElementsAre(51, 50, 1, 0)));

    // No width: the colour is set, nothing drawn.
    h.Calls().Clear();
    const gs::Val list = c.F.script(krl_Script_draw_bezier_rotated, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 0, 65280, 30, 3);
    EXPECT_EQ(h.Calls().Count("draw_set_colour"), 1);
    EXPECT_EQ(h.Calls().Count("draw_line_width"), 0);
    EXPECT_EQ(h.Calls().Count("draw_circle"), 0);
    EXPECT_EQ(Num(h.Call("array_length_1d", {list})), 3);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

namespace {

struct Vertex {
    double x, y;
};

std::vector<Vertex> Vertices(GameHarness& h) {
    std::vector<Vertex> out;
    for (const auto& a : CallArgs(h, "draw_vertex")) out.push_back({a[0], a[1]});
    return out;
}

// Distance and direction (degrees, counter-clockwise on the screen) of a
// vertex from the pixel centre (cx, cy).
double Dist(const Vertex& v, double cx, double cy) { return std::hypot(v.x - cx, v.y - cy); }
double Dir(const Vertex& v, double cx, double cy) {
    double d = std::atan2(-(v.y - cy), v.x - cx) * 180 / kPi;
    return d < 0 ? d + 360 : d;
}

}  // namespace

TEST(LibraryCurves, CircleCurveRingsPiesAndItsCounter) {
    GameHarness h(library_a_test::OneInstance(obj::o_decologo));
    ASSERT_TRUE(h.Started());
    Caller c(library_a_test::Instance(h.FixtureId(1)));
    const double cx = 100.5, cy = 60.5;

    struct Case {
        double precision, span, width;
        bool ring;
        int kind;      // primitive kind
        int vertices;  // draw_vertex calls
        double counter;
    } const cases[] = {
        {2, 360, 10, true, 5, 1 + 2 * 3 + 2, 4},  // precision below 3 counts as 3
        {-5, 360, 10, false, 6, 1 + 3 + 1, 4},
        {64, 90, 0, false, 6, 1 + 64 + 1, 65},
        {64, 360, 8, true, 5, 1 + 2 * 64 + 2, 65},
        {4.5, 90, 0, false, 6, 1 + 4 + 1, 5},
        // Mended: an infinite precision stopped once the primitive is full.
        {INFINITY, 360, 0, false, 6, 1 + 1001 + 1, 1002},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "precision " << k.precision << " ring " << k.ring);
        h.Calls().Clear();
        c.F.script(krl_Script_draw_circle_curve, 100, 60, 30, k.precision, 0, k.span, k.width, k.ring ? 1 : 0);
        EXPECT_THAT(CallArgs(h, "draw_primitive_begin"), ElementsAre(ElementsAre(k.kind)));
        EXPECT_EQ(h.Calls().Count("draw_primitive_end"), 1);
        EXPECT_EQ(h.Calls().Count("draw_vertex"), k.vertices);
        EXPECT_EQ(c.F.me(v::i), k.counter);
    }

    // A closed band: inner radius 26, outer 34, alternating, all the way round.
    h.Calls().Clear();
    c.F.script(krl_Script_draw_circle_curve, 100, 60, 30, 64, 0, 360, 8, 1);
    const auto band = Vertices(h);
    ASSERT_EQ(band.size(), 131u);
    for (size_t i = 0; i + 2 < band.size(); ++i) EXPECT_NEAR(Dist(band[i], cx, cy), i % 2 == 0 ? 26 : 34, 1e-3) << i;
    EXPECT_NEAR(Dist(band[129], cx, cy), 34, 1e-3);
    EXPECT_NEAR(Dist(band[130], cx, cy), 26, 1e-3);
    EXPECT_NEAR(band[130].x, band[0].x, 1e-3);  // ends where it started
    EXPECT_NEAR(band[130].y, band[0].y, 1e-3);

    // A quarter pie of precision 64: rim vertices every 1.40625 degrees; no
    // width, so the disc's radius is the radius.
    h.Calls().Clear();
    c.F.script(krl_Script_draw_circle_curve, 100, 60, 30, 64, 0, 90, 0, 0);
    const auto pie = Vertices(h);
    ASSERT_EQ(pie.size(), 66u);
    EXPECT_EQ(pie[0].x, cx);
    EXPECT_EQ(pie[0].y, cy);
    for (size_t i = 1; i < pie.size(); ++i) {
        EXPECT_NEAR(Dist(pie[i], cx, cy), 30, 1e-3) << i;
        EXPECT_NEAR(Dir(pie[i], cx, cy), std::min<double>(i - 1, 64) * 1.40625, 1e-3) << i;
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_curves_test
