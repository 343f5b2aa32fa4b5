// The shape helpers, seen through the builtin calls they make: the rotated
// line, the pie, the rotated rectangle, the rotated hit test, the repeated
// sprite, the triangle and the whole-pixel rectangle.
#include <gmock/gmock.h>

#include <cmath>

#include "tests/game/library_a/library_a_support.h"

namespace game_shapes_test {

using harness::GameHarness;
using library_a_test::CallArgs;
using library_a_test::Caller;
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {
double Num(const gs::Val& v) { return v.num().value(); }
}  // namespace

TEST(LibraryShapes, RotatedLineEndsAndAlpha) {
    GameHarness h(library_a_test::OneInstance(obj::o_decologo));
    ASSERT_TRUE(h.Started());
    Caller c(library_a_test::Instance(h.FixtureId(1)));
    gs::draw_set_alpha(c.F, 0.75);

    // Angle 0: the points as given about (x, y); ten arguments leave the alpha.
    h.Calls().Clear();
    const gs::Val flat = c.F.script(krl_Script_draw_line_rotated, 100, 50, 3, 4, 20, -6, 2, 255, 65280, 0);
    EXPECT_THAT(CallArgs(h, "draw_line_width_color"), ElementsAre(ElementsAre(103, 54, 120, 44, 2, 255, 65280)));
    EXPECT_THAT(library_a_test::Row(h, flat), ElementsAre(103, 54, 120, 44));
    EXPECT_EQ(h.Calls().Count("draw_set_alpha"), 0);
    EXPECT_NEAR(Num(h.Call("draw_get_alpha")), 0.75, 1.0 / 255);

    // Angle 90: (p, q) lands at (x + q, y - p); the eleventh argument is the
    // alpha, set first and left set.
    h.Calls().Clear();
    const gs::Val turned = c.F.script(krl_Script_draw_line_rotated, 100, 50, 3, 4, 20, -6, 2, 0, 0, 90, 0.5);
    EXPECT_THAT(library_a_test::Row(h, turned), ElementsAre(104, 47, 94, 30));
    EXPECT_EQ(h.Calls().Names().front(), "draw_set_alpha");
    EXPECT_NEAR(Num(h.Call("draw_get_alpha")), 0.5, 1.0 / 255);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(LibraryShapes, PieVertexCounts) {
    GameHarness h(library_a_test::OneInstance(obj::o_decologo));
    ASSERT_TRUE(h.Started());
    Caller c(library_a_test::Instance(h.FixtureId(1)));
    struct Case {
        double value, maximum, alpha;
        int rim;  // draw_vertex calls besides the centre; -1: nothing drawn
    } const cases[] = {
        {25, 100, 1, 16},    // a quarter: 15 sections
        {100, 100, 1, 61},   // a closed disc of 60 sections
        {200, 100, 1, 121},  // twice round
        {10, 100, 0.5, 7},   // 6 sections
        {0, 100, 1, -1},     // no value
        {-5, 100, 1, -1},
        {50, 100, 0, -1},     // no alpha
        {1, 60, 1, -1},       // one section or less
        {1.5, 60, 1, 2},      // 1.5 sections: one shows
        {1000, 60, 1, 1001},  // 1000 sections: the primitive keeps 999 of them
        // Mended: a maximum of 0 made the count infinite and the loop endless.
        {5, 0, 1, 1001},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.value << " of " << k.maximum << " alpha " << k.alpha);
        gs::draw_set_colour(c.F, 0);
        gs::draw_set_alpha(c.F, 1);
        h.Calls().Clear();
        c.F.script(krl_Script_draw_pie, 200, 100, k.value, k.maximum, 255, 40, k.alpha);
        if (k.rim < 0) {
            EXPECT_THAT(h.Calls().Names(), IsEmpty());
            EXPECT_EQ(Num(h.Call("draw_get_colour")), 0);
            continue;
        }
        EXPECT_THAT(CallArgs(h, "draw_set_colour"), ElementsAre(ElementsAre(255)));
        EXPECT_THAT(CallArgs(h, "draw_set_alpha"), ElementsAre(ElementsAre(k.alpha)));
        EXPECT_THAT(CallArgs(h, "draw_primitive_begin"), ElementsAre(ElementsAre(k::pr_trianglefan)));
        EXPECT_EQ(h.Calls().Count("draw_vertex"), 1 + k.rim);
        EXPECT_EQ(h.Calls().Count("draw_primitive_end"), 1);
    }

    // The quarter runs from straight up to straight left; a start angle of 0
    // begins on the right.
    h.Calls().Clear();
    c.F.script(krl_Script_draw_pie, 200, 100, 25, 100, 255, 40, 1);
    auto v = CallArgs(h, "draw_vertex");
    EXPECT_THAT(v.front(), ElementsAre(200, 100));
    EXPECT_THAT(v[1], ElementsAre(200, 60));
    EXPECT_THAT(v.back(), ElementsAre(160, 100));
    h.Calls().Clear();
    c.F.script(krl_Script_draw_pie, 200, 100, 25, 100, 255, 40, 1, 0);
    v = CallArgs(h, "draw_vertex");
    EXPECT_THAT(v[1], ElementsAre(240, 100));
    EXPECT_THAT(v.back(), ElementsAre(200, 60));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(LibraryShapes, RotatedRectangleEdges) {
    GameHarness h(library_a_test::OneInstance(obj::o_decologo));
    ASSERT_TRUE(h.Started());
    Caller c(library_a_test::Instance(h.FixtureId(1)));
    h.Calls().Clear();
    c.F.script(krl_Script_draw_rectangle_rotated, 0, 0, 10, 4, 2, 0);
    EXPECT_THAT(CallArgs(h, "draw_line_width"), ElementsAre(ElementsAre(10, 0, 0, 0, 2), ElementsAre(0, 4, 10, 4, 2),
                                                            ElementsAre(0, 0, 0, 4, 2), ElementsAre(10, 4, 10, 0, 2)));

    // Swapped corners: the same four edges, in another order and direction.
    h.Calls().Clear();
    c.F.script(krl_Script_draw_rectangle_rotated, 10, 4, 0, 0, 2, 0);
    std::vector<std::vector<double>> edges;
    for (auto e : CallArgs(h, "draw_line_width")) {
        if (std::make_pair(e[2], e[3]) < std::make_pair(e[0], e[1])) {
            std::swap(e[0], e[2]);
            std::swap(e[1], e[3]);
        }
        edges.push_back(e);
    }
    EXPECT_THAT(edges, ::testing::UnorderedElementsAre(ElementsAre(0, 0, 10, 0, 2), ElementsAre(0, 4, 10, 4, 2),
                                                       ElementsAre(0, 0, 0, 4, 2), ElementsAre(10, 0, 10, 4, 2)));

    // A quarter turn about the centre (5, 2): the long edges stand upright.
    h.Calls().Clear();
    c.F.script(krl_Script_draw_rectangle_rotated, 0, 0, 10, 4, 1, 90, 1);
    for (const auto& e : CallArgs(h, "draw_line_width")) {
        for (size_t i : {0u, 2u}) EXPECT_THAT(e[i], ::testing::AnyOf(DoubleNear(3, 1e-4), DoubleNear(7, 1e-4)));
        for (size_t i : {1u, 3u}) EXPECT_THAT(e[i], ::testing::AnyOf(DoubleNear(-3, 1e-4), DoubleNear(7, 1e-4)));
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(LibraryShapes, PointInRotatedRectangle) {
    GameHarness h(library_a_test::OneInstance(obj::o_decologo));
    ASSERT_TRUE(h.Started());
    Caller c(library_a_test::Instance(h.FixtureId(1)));
    struct Case {
        double px, py;
        double left, right, top, bottom, angle;
        int inside;
    } const cases[] = {
        {80, 100, 10, 20, 5, 5, 0, 0},
        {90, 100, 10, 20, 5, 5, 0, 1},  // on the left edge
        {120, 105, 10, 20, 5, 5, 0, 1},
        {120.000005, 100, 10, 20, 5, 5, 0, 1},  // within the epsilon beyond the edge
        {120.001, 100, 10, 20, 5, 5, 0, 0},
        {100, 94, 10, 20, 5, 5, 0, 0},
        {100, 80, 10, 20, 5, 5, 90, 1},  // the right extent points up the screen
        {100, 121, 10, 20, 5, 5, 90, 0},
        {105, 100, 10, 20, 5, 5, 90, 1},  // the bottom extent points right
        {106, 100, 10, 20, 5, 5, 90, 0},
        {90, 100, -10, -20, -5, -5, 0, 1},  // negative extents count as their size
        {120, 95, -10, 20, 5, -5, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "(" << k.px << ", " << k.py << ") angle " << k.angle);
        EXPECT_EQ(c.F.script(krl_Script_point_in_rotated_rectangle, k.px, k.py, 100, 100, k.left, k.right, k.top,
                             k.bottom, k.angle),
                  k.inside);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(LibraryShapes, SpriteRepeatTrianglesAndWholeRectangles) {
    GameHarness h(library_a_test::OneInstance(obj::o_decologo));
    ASSERT_TRUE(h.Started());
    Caller c(library_a_test::Instance(h.FixtureId(1)));
    const double w = Num(h.Call("sprite_get_width", {spr::spr_whitesquare}));
    const double hh = Num(h.Call("sprite_get_height", {spr::spr_whitesquare}));

    // Columns -2 to 0, rows 0 to 1: six tiles, column by column, frame 0.
    h.Calls().Clear();
    c.F.script(krl_Script_draw_sprite_repeat, 300, 200, spr::spr_whitesquare, -2, 0, 0, 1);
    std::vector<std::vector<double>> tiles;
    for (const auto& a : CallArgs(h, "draw_sprite_ext")) tiles.push_back({a[0], a[1], a[2], a[3]});
    const double s = spr::spr_whitesquare;
    EXPECT_THAT(tiles, ElementsAre(ElementsAre(s, 0, 300 - 2 * w, 200), ElementsAre(s, 0, 300 - 2 * w, 200 + hh),
                                   ElementsAre(s, 0, 300 - w, 200), ElementsAre(s, 0, 300 - w, 200 + hh),
                                   ElementsAre(s, 0, 300, 200), ElementsAre(s, 0, 300, 200 + hh)));

    // Empty ranges draw nothing; so (mended) do ranges the counter cannot run
    // through, which kept the loop going for ever.
    struct Range {
        double c0, c1, r0, r1;
    } const empty[] = {{1, 0, 0, 0},         {0, 0, 2, 1},        {0, INFINITY, 0, 0},
                       {-INFINITY, 0, 0, 0}, {0, 0, 0, INFINITY}, {-1e300, 0, 0, 0}};
    for (const Range& r : empty) {
        SCOPED_TRACE(testing::Message() << r.c0 << ".." << r.c1 << " x " << r.r0 << ".." << r.r1);
        h.Calls().Clear();
        c.F.script(krl_Script_draw_sprite_repeat, 0, 0, spr::spr_whitesquare, r.c0, r.c1, r.r0, r.r1);
        EXPECT_EQ(h.Calls().Count("draw_sprite_ext"), 0);
    }

    // Negative legs: left of and above the corner.
    h.Calls().Clear();
    c.F.script(krl_Script_draw_tri, 50, 60, -20, -30, 0);
    EXPECT_THAT(CallArgs(h, "draw_triangle"), ElementsAre(ElementsAre(50, 60, 30, 60, 50, 30, 0)));

    // Corners rounded to whole numbers, halves to even.
    h.Calls().Clear();
    c.F.script(krl_Script_draw_rectangle_int, 10.5, 3.4, 11.5, 7.6, 0.7);
    EXPECT_THAT(CallArgs(h, "draw_rectangle"), ElementsAre(ElementsAre(10, 3, 12, 8, 0.7)));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_shapes_test
