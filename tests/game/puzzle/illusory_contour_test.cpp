// The illusory-contour puzzle (the one middle that differs from the
// background grey: faker_table_test.cpp): a pick of it wins, a wrong pick
// is a miss; the mouths swing under distraction 4 and the disc surfaces are
// repainted when needed; each figure stamps its discs with the mouth facing
// its centre; the level tile animates its preview.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/levels/levels_support.h"
#include "tests/game/puzzle/puzzle_support.h"

namespace game_illusory_contour_test {

using harness::GameHarness;
using puzzle_test::Num;
using puzzle_test::TestFrame;
using ::testing::IsEmpty;

namespace {

using puzzle_test::All;
using puzzle_test::Get;
using puzzle_test::Set;

constexpr double kPi = 3.141592653589793;

int32_t Controller(GameHarness& h) { return All(h, obj::o_contourcontrol)[0]; }
std::vector<int32_t> Figures(GameHarness& h) { return All(h, obj::o_contourobject); }

void Enter(GameHarness& h, const puzzle_test::Start& s) {
    h.Step(1);
    puzzle_test::SetStartGlobals(h, s);
    h.Goto(rm::IllusoryContour);
    h.Step(1);
}

int32_t Faker(GameHarness& h) {
    const double rand = Get(Controller(h), v::rand);
    for (int32_t id : Figures(h))
        if (Get(id, v::iid) == rand) return id;
    return -1;
}

// Waits until the feedback mark of the last pick is gone: no pick counts
// while it shows.
void Settle(GameHarness& h) {
    for (int n = 0; n < 600 && h.Count(obj::o_validation) > 0; ++n) h.Step(1);
}

void Pick(GameHarness& h, int32_t id) {
    h.MouseTo(static_cast<int>(std::lround(Get(id, bv::x))), static_cast<int>(std::lround(Get(id, bv::y))));
    h.Step(1);
    h.Click(harness::mb::Left);
}

// A stamped disc: the centre of the 128 x 128 surface drawn with its
// top-left corner at (x, y), turned by rot degrees about that corner.
struct Disc {
    double cx, cy, rot;
};
Disc Stamped(const harness::BuiltinCall& c) {
    const double rot = c.Num(5), r = rot * kPi / 180;
    return {c.Num(1) + 64 * std::cos(r) + 64 * std::sin(r), c.Num(2) - 64 * std::sin(r) + 64 * std::cos(r), rot};
}

}  // namespace

// A pick of the faker wins; a wrong pick is a miss and the figure fades to
// 0.025 (never below). With the multiplier 0 no middle differs and even the
// chosen figure's pick is a miss.
TEST(IllusoryContour, PicksAreJudgedByTheMiddle) {
    for (double multiplier : {1.25, 0.0}) {
        SCOPED_TRACE(multiplier);
        GameHarness h({.seed = 12});
        ASSERT_TRUE(h.Started());
        Enter(h, {.points = 20, .diffmultiplier = multiplier});
        const int32_t faker = Faker(h);
        ASSERT_NE(faker, -1);
        int32_t wrong = faker;
        if (multiplier != 0)
            for (int32_t id : Figures(h))
                if (id != faker && Get(id, v::i_cantbefaker) == 0) wrong = id;
        for (int32_t id : Figures(h))
            EXPECT_EQ(Get(id, v::innercolor) != Get(Controller(h), v::basecolor), multiplier != 0 && id == faker);
        Pick(h, wrong);
        ASSERT_THAT(h.Errors(), IsEmpty());
        EXPECT_EQ(Num(h.Global(v::won)), 0);
        EXPECT_EQ(Get(wrong, v::accusedstate), 1);
        h.Step(25);
        EXPECT_NEAR(Get(wrong, v::alph), 0.025, 1e-9);
        if (multiplier == 0) continue;
        Settle(h);
        Pick(h, faker);
        EXPECT_EQ(Num(h.Global(v::won)), 1);
        EXPECT_EQ(Get(faker, v::accusedstate), -1);
        h.Step(25);
        for (int32_t id : Figures(h)) EXPECT_NEAR(Get(id, v::alph), 0.025, 1e-9);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// Distraction 4 swings both filled sweeps between 225 and 315 at 1.5 a
// step, first growing, clamped and turned at the bounds; the discs are then
// repainted every frame. Without it they are painted once per room, and a
// lost surface is made anew with both discs repainted.
TEST(IllusoryContour, MouthsSwingAndTheDiscSurfacesAreRepainted) {
    const auto paints = [](GameHarness& h, gs::GameVar surface) {
        int n = 0;
        for (const auto& c : h.Calls().Named("surface_set_target")) n += c.Num(0) == Num(h.Global(surface));
        return n;
    };
    {
        GameHarness h({.seed = 3});
        ASSERT_TRUE(h.Started());
        Enter(h, {.flags = {0, 0, 1, 0, 0}});
        const int32_t c = Controller(h);
        EXPECT_EQ(Get(c, v::triopenedmouth), 301.5);
        EXPECT_EQ(Get(c, v::squareopenedmouth), 271.5);
        h.Step(9);
        EXPECT_EQ(Get(c, v::triopenedmouth), 315);  // 300 + 10 x 1.5: at the bound, not past it
        EXPECT_EQ(Get(c, v::triopendir), 1.5);
        h.Step(1);
        EXPECT_EQ(Get(c, v::triopenedmouth), 315);  // stepped past: set back, turned
        EXPECT_EQ(Get(c, v::triopendir), -1.5);
        h.Step(1);
        EXPECT_EQ(Get(c, v::triopenedmouth), 313.5);
        bool low = false;
        for (int step = 0; step < 120; ++step) {
            h.Calls().Clear();
            h.Step(1);
            for (auto sweep : {v::triopenedmouth, v::squareopenedmouth}) {
                ASSERT_GE(Get(c, sweep), 225);
                ASSERT_LE(Get(c, sweep), 315);
            }
            low = low || Get(c, v::squareopenedmouth) == 225;
            ASSERT_EQ(paints(h, v::square_pie_surface), 1);
            ASSERT_EQ(paints(h, v::tri_pie_surface), 1);
        }
        EXPECT_TRUE(low);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
    GameHarness h({.seed = 3});
    ASSERT_TRUE(h.Started());
    Enter(h, {});
    const int32_t c = Controller(h);
    EXPECT_EQ(Get(c, v::forceredraw), 0);
    ASSERT_TRUE(Num(h.Call("surface_exists", {h.Global(v::square_pie_surface)})));
    h.Calls().Clear();
    h.Step(3);
    EXPECT_EQ(Get(c, v::triopenedmouth), 300);
    EXPECT_EQ(Get(c, v::squareopenedmouth), 270);
    EXPECT_EQ(paints(h, v::square_pie_surface) + paints(h, v::tri_pie_surface), 0);
    // A new room repaints from its own controller.
    h.Goto(rm::IllusoryContour);
    h.Calls().Clear();
    h.Step(1);
    EXPECT_EQ(paints(h, v::square_pie_surface), 1);
    EXPECT_EQ(paints(h, v::tri_pie_surface), 1);
    // A lost surface is made anew and both discs are repainted.
    const double old = Num(h.Global(v::tri_pie_surface));
    h.Call("surface_free", {old});
    h.Calls().Clear();
    h.Step(1);
    EXPECT_TRUE(Num(h.Call("surface_exists", {h.Global(v::tri_pie_surface)})));
    EXPECT_EQ(paints(h, v::square_pie_surface), 1);
    EXPECT_EQ(paints(h, v::tri_pie_surface), 1);
    EXPECT_EQ(h.Calls().Count("surface_create"), 1);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The shapes the flags choose, and their drawing: squares of four discs
// with flag 1, triangles of three discs over an outline otherwise, twelve
// strokes with flag 3, each figure's own shape with flag 5. Every disc
// centre lies 80 from its figure with the mouth facing the figure's centre;
// without flag 1 every other figure is turned once (45 degrees for squares,
// 60 for the others). Only the faker draws a square's fill or a ring's disc.
TEST(IllusoryContour, FiguresStampTheirDiscsFacingTheirCentre) {
    struct Case {
        std::vector<int> flags;
        int shape;  // -1: each figure's randshape
    };
    for (const Case& c : {Case{{0, 0, 0, 0, 0}, 1}, Case{{1, 0, 0, 0, 0}, 2}, Case{{0, 1, 0, 0, 0}, 0},
                          Case{{0, 0, 0, 1, 0}, -1}}) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags[0] << c.flags[1] << c.flags[2] << c.flags[3]);
        GameHarness h({.seed = 5});
        ASSERT_TRUE(h.Started());
        Enter(h, {.points = 25, .flags = c.flags});
        h.Calls().Clear();
        h.Step(1);
        const int32_t faker = Faker(h);
        const double squareSweep = Get(Controller(h), v::squareopenedmouth);
        const double triSweep = Get(Controller(h), v::triopenedmouth);
        const bool plain = c.flags == std::vector<int>{0, 0, 0, 0, 0};
        std::vector<bool> seen(3, false);
        for (int32_t id : Figures(h)) {
            const double x = Get(id, bv::x), y = Get(id, bv::y);
            const int shape = c.shape >= 0 ? c.shape : static_cast<int>(Get(id, v::randshape));
            seen[static_cast<size_t>(shape)] = true;
            SCOPED_TRACE(testing::Message() << "figure " << Get(id, v::iid) << ", shape " << shape);
            const bool even = static_cast<int>(Get(id, v::iid)) % 2 == 0;
            const double turn = !even || plain ? 0 : shape == 1 ? kPi / 4 : kPi / 3;
            EXPECT_NEAR(Get(id, bv::image_angle), turn, 1e-6);
            int discs = 0;
            for (const auto& call : h.Calls().Named("draw_surface_ext")) {
                const Disc d = Stamped(call);
                const double dx = d.cx - x, dy = y - d.cy;
                if (std::hypot(dx, dy) > 100) continue;
                ++discs;
                EXPECT_NEAR(std::hypot(dx, dy), 80, 1e-3);
                const double sweep = shape == 1 ? squareSweep : triSweep;
                // The filled sweep is centred on the disc's direction: the
                // mouth points back at the centre.
                const double off = std::remainder(d.rot + sweep / 2 - std::atan2(dy, dx) * 180 / kPi, 360);
                EXPECT_NEAR(off, 0, 1e-3);
                EXPECT_EQ(call.Num(0), Num(h.Global(shape == 1 ? v::square_pie_surface : v::tri_pie_surface)));
            }
            EXPECT_EQ(discs, shape == 1 ? 4 : shape == 2 ? 3 : 0);
            int strokes = 0, outline = 0;
            for (const auto& call : h.Calls().Named("draw_line_width_color")) {
                if (std::hypot((call.Num(0) + call.Num(2)) / 2 - x, (call.Num(1) + call.Num(3)) / 2 - y) > 90) continue;
                strokes += call.Num(4) == 5;
                outline += call.Num(4) == 3;
            }
            EXPECT_EQ(strokes, shape == 0 ? 12 : 0);
            EXPECT_EQ(outline, shape == 2 ? 3 : 0);
            int triangles = 0;
            for (const auto& call : h.Calls().Named("draw_triangle_color"))
                if (std::hypot((call.Num(0) + call.Num(2) + call.Num(4)) / 3 - x,
                               (call.Num(1) + call.Num(3) + call.Num(5)) / 3 - y) < 1e-3) {
                    ++triangles;
                    EXPECT_EQ(call.Num(6), Get(id, v::innercolor));
                }
            EXPECT_EQ(triangles, shape == 2 ? 1 : 0) << "every triangle figure draws its middle";
            int fills = 0;
            for (const auto& call : h.Calls().Named("draw_sprite_ext"))
                fills += call.Num(0) == spr::spr_whitesquare && call.Num(2) == x && call.Num(3) == y;
            for (const auto& call : h.Calls().Named("draw_circle_color"))
                fills += call.Num(0) == x && call.Num(1) == y && std::fabs(call.Num(2) - 26.4) < 1e-9;
            EXPECT_EQ(fills, id == faker && shape != 2 ? 1 : 0);
        }
        if (c.shape < 0) {
            EXPECT_EQ(seen, std::vector<bool>(3, true)) << "fifteen draws give every shape";
        }
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// The tile: a triangle preview about (x + 10, y + 20), its outline pointing
// down under the inverted clip, its light grey middle pointing up, three
// black pies with the mouths facing the middle; the sweep swings between
// 225 and 315 and the preview turns 0.002 a step.
TEST(IllusoryContour, TheTileAnimatesItsPreview) {
    GameHarness h({.seed = 1});
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    levels_test::Beat(h, 60);
    h.Goto(rm::LevelSelect);
    const std::vector<int32_t> tiles = All(h, obj::o_contourselect);
    ASSERT_EQ(tiles.size(), 1u);
    const int32_t tile = tiles[0];
    h.Calls().Clear();
    h.Step(1);
    EXPECT_EQ(Get(tile, v::openedmouth), 301.5);
    EXPECT_NEAR(Get(tile, v::rot), 0.002, 1e-12);
    const double x = Get(tile, bv::x), y = Get(tile, bv::y), rot = Get(tile, v::rot);
    const double cx = x + 10, cy = y + 20;
    const auto near = [&](const std::string& name) {
        std::vector<harness::BuiltinCall> out;
        for (const auto& call : h.Calls().Named(name))
            if (std::hypot(call.Num(0) - cx, call.Num(1) - cy) < 60) out.push_back(call);
        return out;
    };
    const auto triangles = near("draw_triangle_color");
    ASSERT_EQ(triangles.size(), 1u);
    EXPECT_NEAR(triangles[0].Num(0), cx + 40 * std::cos(kPi / 2 + rot), 1e-3);
    EXPECT_NEAR(triangles[0].Num(1), cy - 40 * std::sin(kPi / 2 + rot), 1e-3) << "the middle points up";
    EXPECT_EQ(triangles[0].Num(6), 15066597);
    const auto lines = near("draw_line_width_color");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NEAR(lines[0].Num(1), cy + 40 * std::cos(rot), 1e-3) << "the outline's first corner points down";
    EXPECT_EQ(lines[0].Num(5), 0);
    // Each pie is a black fan about a point one pixel right of and below
    // its corner, its rim starting half a sweep before the corner's angle.
    const auto vertices = near("draw_vertex");
    for (int i = 0; i < 3; ++i) {
        const double theta = i / 3.0 * 2 * kPi + kPi / 2 + rot;
        const double px = cx + 40 * std::cos(theta) + 1, py = cy - 40 * std::sin(theta) + 1;
        bool centre = false, rim = false;
        const double start = (theta * 180 / kPi - 180 * 301.5 / 360) * kPi / 180;
        for (const auto& vtx : vertices) {
            centre = centre || (std::fabs(vtx.Num(0) - px) < 1e-3 && std::fabs(vtx.Num(1) - py) < 1e-3);
            rim = rim || (std::fabs(vtx.Num(0) - (px + 15 * std::cos(start))) < 1e-3 &&
                          std::fabs(vtx.Num(1) - (py - 15 * std::sin(start))) < 1e-3);
        }
        EXPECT_TRUE(centre) << i;
        EXPECT_TRUE(rim) << i;
    }
    // The sweep turns at its bounds.
    Set(tile, v::openedmouth, 314);
    h.Step(1);
    EXPECT_EQ(Get(tile, v::openedmouth), 315);
    EXPECT_EQ(Get(tile, v::opendir), -1.5);
    Set(tile, v::openedmouth, 226);
    h.Step(1);
    EXPECT_EQ(Get(tile, v::openedmouth), 225);
    EXPECT_EQ(Get(tile, v::opendir), 1.5);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_illusory_contour_test
