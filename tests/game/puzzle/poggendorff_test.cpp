// The Poggendorff puzzle (the one displaced line and the band layouts of the
// modes: faker_table_test.cpp): the faker drawn as two halves about its
// knot (as a line and as a cut ring); picks, the fading bands after the
// win; the slide, the rocking and the knot under a side band; the level
// tile.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/levels/levels_support.h"
#include "tests/game/puzzle/puzzle_support.h"

namespace game_poggendorff_test {

using harness::BuiltinCall;
using harness::GameHarness;
using puzzle_test::Num;
using puzzle_test::TestFrame;
using ::testing::IsEmpty;

namespace {

using puzzle_test::All;
using puzzle_test::Get;
using puzzle_test::Set;

int32_t Controller(GameHarness& h) { return All(h, obj::o_poggencontrol)[0]; }
std::vector<int32_t> Lines(GameHarness& h) { return All(h, obj::o_poggenline); }

void Enter(GameHarness& h, const puzzle_test::Start& s) {
    h.Step(1);
    puzzle_test::SetStartGlobals(h, s);
    h.Goto(rm::Poggendorff);
    h.Step(1);
}

int32_t Chosen(GameHarness& h) {
    const double rand = Get(Controller(h), v::rand);
    for (int32_t id : Lines(h))
        if (Get(id, v::iid) == rand) return id;
    return -1;
}

// Picks a line by its focus: the pointer on its hit box's middle.
void Pick(GameHarness& h, int32_t id) {
    h.MouseTo(static_cast<int>(std::lround(Get(id, bv::x))), static_cast<int>(std::lround(Get(id, bv::y))));
    h.Step(1);
    h.Click(harness::mb::Left);
}

// Until the feedback mark of a pick is gone (it holds the next pick back).
void WaitForTheMark(GameHarness& h) {
    for (int k = 0; k < 300 && h.Count(obj::o_validation) > 0; ++k) h.Step(1);
}

// The grey bands of one frame, as [x1, y1, x2, y2]: the ones reaching a
// room's size past the room's edges (the heads-up display draws grey too).
std::vector<std::vector<double>> Bands(GameHarness& h) {
    std::vector<std::vector<double>> out;
    for (const BuiltinCall& c : h.Calls().Named("draw_rectangle_colour"))
        if (c.Num(4) == 8421504 && (c.Num(1) == -720 || c.Num(0) == -1280))
            out.push_back({c.Num(0), c.Num(1), c.Num(2), c.Num(3)});
    return out;
}

}  // namespace

// The bands of each layout (room 1280 wide), reaching a room's height
// above and below; the horizontal bars fade in and out with flag 4 in
// circle mode, 0.125 a step.
TEST(Poggendorff, TheBandsOfEachLayout) {
    struct Case {
        std::vector<int> flags;
        std::vector<std::vector<double>> bands;  // x1, x2 of each band, in drawing order
    };
    const std::vector<Case> cases = {
        {{0, 0, 0, 0, 0}, {{512, 768}}},
        {{0, 1, 0, 0, 0}, {{256, 512}, {768, 1024}}},
        {{0, 0, 0, 1, 0}, {{204.8, 256}, {1024, 1075.2}, {614.4, 665.6}}},
        {{0, 1, 0, 1, 0}, {{192, 256}, {1024, 1088}, {608, 672}}},
    };
    GameHarness h({.seed = 3});
    ASSERT_TRUE(h.Started());
    h.Step(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags[1] << c.flags[3]);
        puzzle_test::SetStartGlobals(h, {.flags = c.flags});
        h.Goto(rm::Poggendorff);
        h.Step(1);
        h.Calls().Clear();
        h.Step(1);
        const auto bands = Bands(h);
        ASSERT_EQ(bands.size(), c.bands.size());
        for (size_t k = 0; k < bands.size(); ++k) {
            EXPECT_NEAR(bands[k][0], c.bands[k][0], 1e-3);
            EXPECT_NEAR(bands[k][2], c.bands[k][1], 1e-3);
            EXPECT_EQ(bands[k][1], -720);
            EXPECT_EQ(bands[k][3], 1440);
        }
    }
    // Circle mode: flag 4 turned on mid-puzzle fades three bars in.
    puzzle_test::SetStartGlobals(h, {.flags = {0, 0, 0, 1, 0}});
    h.Goto(rm::Poggendorff);
    h.Step(1);
    const int32_t ctrl = Controller(h);
    EXPECT_EQ(Get(ctrl, v::circlehoralph), 0);
    h.SetGlobal(v::distractions, puzzle_test::Array({0, 0, 1, 1, 0}));
    h.Step(4);
    EXPECT_EQ(Get(ctrl, v::circlehoralph), 0.5);
    h.Step(4);
    h.Calls().Clear();
    h.Step(1);
    EXPECT_EQ(Get(ctrl, v::circlehoralph), 1);
    const auto bands = Bands(h);
    ASSERT_EQ(bands.size(), 6u);
    for (size_t k = 0; k < 3; ++k) {
        const double d = k == 0 ? 0 : k == 1 ? -200 : 200;
        EXPECT_EQ(bands[3 + k][0], -1280);
        EXPECT_EQ(bands[3 + k][2], 2560);
        EXPECT_NEAR(bands[3 + k][1], 360 - 25.6 + d, 1e-3);
    }
    // Flag 4 without circle mode draws no bars and keeps them at 0.
    puzzle_test::SetStartGlobals(h, {.flags = {0, 0, 0, 0, 0}});
    h.Goto(rm::Poggendorff);
    h.Step(1);
    h.Step(1);
    h.SetGlobal(v::distractions, puzzle_test::Array({0, 0, 1, 0, 0}));
    h.Calls().Clear();
    h.Step(2);
    EXPECT_EQ(Get(Controller(h), v::circlehoralph), 0);
    EXPECT_EQ(Bands(h).size(), 2u) << "one band a frame";
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The faker's drawing: as a line, two halves from the knot, the forward one
// moved by +diff, the backward one by -diff; with flag 3 the knot lies
// 0.2 x room width along the line against the tilt's sign. A true line is
// one line 450 each way. As a ring, the image cut at S x wperc - S x knot,
// its parts pulled diff / 2 apart.
TEST(Poggendorff, TheFakerIsDrawnAsTwoHalvesAboutItsKnot) {
    for (int flag3 : {0, 1}) {
        SCOPED_TRACE(flag3);
        GameHarness h({.seed = 6});
        ASSERT_TRUE(h.Started());
        Enter(h, {.points = 25, .flags = {0, flag3, 0, 0, 0}});
        const int32_t ctrl = Controller(h), faker = Chosen(h);
        ASSERT_NE(faker, -1);
        const double flip = Get(ctrl, v::flip), diff = Get(faker, v::diff);
        h.Calls().Clear();
        h.Step(1);
        const double knot = Get(faker, v::knotOffset);
        EXPECT_EQ(knot, flag3 ? 1280 * 0.2 * -flip : 0);
        const double x = Get(faker, bv::x), y = Get(faker, bv::y), rot = Get(faker, v::linerot) * M_PI / 180;
        const double c = std::cos(rot), s = std::sin(rot);
        // Lines 5 wide: the faker's two halves start at its knot, one from
        // y + diff and one from y - diff, and end 450 ahead and behind.
        std::vector<BuiltinCall> halves;
        int lines = 0;
        for (const BuiltinCall& call : h.Calls().Named("draw_line_width_color")) {
            if (call.Num(4) != 5) continue;
            ++lines;
            if (std::fabs(call.Num(0) - (x + knot * c)) < 1e-3) halves.push_back(call);
        }
        EXPECT_EQ(lines, 10) << "eight whole lines and two halves";
        ASSERT_EQ(halves.size(), 2u);
        EXPECT_NEAR(halves[0].Num(1), y + diff - knot * s, 1e-3);
        EXPECT_NEAR(halves[0].Num(2), x + 450 * c, 1e-3);
        EXPECT_NEAR(halves[0].Num(3), y + diff - 450 * s, 1e-3);
        EXPECT_NEAR(halves[1].Num(1), y - diff - knot * s, 1e-3);
        EXPECT_NEAR(halves[1].Num(2), x - 450 * c, 1e-3);
        EXPECT_NEAR(halves[1].Num(3), y - diff + 450 * s, 1e-3);
        EXPECT_NEAR(halves[0].Num(1) - halves[1].Num(1), 2 * diff, 1e-3);
        EXPECT_NE(diff, 0);
    }
    {
        SCOPED_TRACE("ring");
        GameHarness h({.seed = 6});
        ASSERT_TRUE(h.Started());
        Enter(h, {.points = 25, .flags = {0, 1, 0, 1, 0}});
        const int32_t faker = Chosen(h);
        ASSERT_NE(faker, -1);
        Set(faker, v::diff, 10);
        h.Calls().Clear();
        h.Step(1);
        EXPECT_EQ(Get(faker, v::knotOffset), 0) << "no knot in circle mode";
        const auto parts = h.Calls().Named("draw_surface_part");
        ASSERT_EQ(parts.size(), 2u);
        const double x = Get(faker, bv::x), y = Get(faker, bv::y);
        EXPECT_EQ(parts[0].Num(3), 128);
        EXPECT_EQ(parts[0].Num(5), x - 128 - 5);
        EXPECT_EQ(parts[1].Num(1), 128);
        EXPECT_EQ(parts[1].Num(3), 256);
        EXPECT_EQ(parts[1].Num(5), x - 128 + 5 + 128);
        EXPECT_EQ(parts[1].Num(6), y - 128);
        EXPECT_EQ(h.Calls().Count("draw_surface"), 8) << "the other rings whole";
    }
}

// Picks: the displaced line wins and the bands fade to 0.1 in 18 steps,
// the lines' labels move aside; a wrong pick brings the line one step
// forward and fades it back in over 20 steps; with the multiplier 0 the
// chosen line is no faker and its pick is a miss.
TEST(Poggendorff, PicksAreJudgedByTheDisplacement) {
    {
        GameHarness h({.seed = 8});
        ASSERT_TRUE(h.Started());
        Enter(h, {.points = 25});
        const int32_t ctrl = Controller(h), faker = Chosen(h);
        const int32_t wrong = Lines(h)[Get(faker, v::iid) == 0 ? 1 : 0];
        const double depth = Get(wrong, bv::depth);
        Pick(h, wrong);
        ASSERT_THAT(h.Errors(), IsEmpty());
        EXPECT_EQ(Num(h.Global(v::won)), 0);
        EXPECT_EQ(Get(wrong, v::accusedstate), 1);
        EXPECT_EQ(Get(wrong, bv::depth), depth - 1);
        EXPECT_LE(Get(wrong, v::alph), 0.1 + 1e-9) << "faded out by the pick";
        h.Step(20);
        EXPECT_EQ(Get(wrong, v::alph), 1);
        WaitForTheMark(h);
        Pick(h, faker);
        EXPECT_EQ(Num(h.Global(v::won)), 1);
        EXPECT_EQ(Get(faker, v::accusedstate), -1);
        h.Step(15);
        EXPECT_GT(Get(ctrl, v::rectalph), 0.1 + 1e-9);
        EXPECT_LT(Get(ctrl, v::rectalph), 0.25 + 1e-9);
        h.Step(10);
        EXPECT_NEAR(Get(ctrl, v::rectalph), 0.1, 1e-9);
        EXPECT_EQ(Get(faker, v::number_x), 90);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
    {
        GameHarness h({.seed = 8});
        ASSERT_TRUE(h.Started());
        Enter(h, {.points = 25, .diffmultiplier = 0});
        const int32_t chosen = Chosen(h);
        EXPECT_EQ(Get(chosen, v::diff), 0);
        Pick(h, chosen);
        EXPECT_EQ(Num(h.Global(v::won)), 0);
        EXPECT_EQ(Get(chosen, v::accusedstate), 1);
    }
}

// The moving distractions: flag 2 slides wperc by 0.15 x sin of a phase
// growing 0.01 a step; flag 4 rocks hit box and line together by 2.5 x sin
// (0.015 a step) and stops at the win. In circle mode the rings link their
// focus round from the last to the first.
TEST(Poggendorff, SlidingRockingAndTheRingsFocusWrap) {
    {
        GameHarness h({.seed = 2});
        ASSERT_TRUE(h.Started());
        Enter(h, {.flags = {1, 0, 1, 0, 0}});
        const int32_t line = Lines(h)[4];
        const double base = Get(line, v::baserot), shift = Get(line, v::shiftrot);
        h.Step(99);
        const double phase = Get(line, v::float_ysin);
        EXPECT_NEAR(phase, 1.0, 1e-9);
        EXPECT_NEAR(Get(line, v::wperc), 0.5 + 0.15 * std::sin(1.0), 1e-6);
        const double s = Get(line, v::shift_ysin);
        EXPECT_NEAR(s, 1.5, 1e-9);
        EXPECT_NEAR(Get(line, v::i_rotation), base + std::sin(s) * 2.5, 1e-4);
        EXPECT_NEAR(Get(line, v::linerot), base + shift + std::sin(s) * 2.5, 1e-4);
        h.SetGlobal(v::won, 1);
        const double held = Get(line, v::linerot);
        h.Step(5);
        EXPECT_EQ(Get(line, v::linerot), held);
    }
    {
        GameHarness h({.seed = 2});
        ASSERT_TRUE(h.Started());
        Enter(h, {.flags = {0, 0, 0, 1, 0}});
        const std::vector<int32_t> rings = Lines(h);
        EXPECT_EQ(Get(rings[8], v::downoverwrite), rings[0]);
        EXPECT_EQ(Get(rings[0], v::upoverwrite), rings[8]);
        EXPECT_EQ(Get(rings[3], v::downoverwrite), rings[4]);
        EXPECT_THAT(h.Log(), ::testing::Not(::testing::HasSubstr("negative values")));
    }
}

// The tile: five seeded angles from 5 to 10; every frame the tile image,
// five black lines 3 wide through (x - 10, y - 30 + 15 i) reaching 80 x
// wperc ahead, then the grey band over their middles.
TEST(Poggendorff, TheTileDrawsFiveLinesBehindABand) {
    GameHarness h({.seed = 1});
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    levels_test::Beat(h, 60);
    h.SetGlobal(v::activeset, 1);  // side B
    h.Goto(rm::LevelSelect);
    const std::vector<int32_t> tiles = All(h, obj::o_poggenselect);
    ASSERT_EQ(tiles.size(), 1u);
    const int32_t tile = tiles[0];
    h.Step(156);
    h.Calls().Clear();
    h.Step(1);
    EXPECT_NEAR(Get(tile, v::wperc), 0.5 + 0.15 * std::sin(1.57), 1e-6);
    const double x = Get(tile, bv::x), y = Get(tile, bv::y), w = Get(tile, v::wperc);
    std::vector<BuiltinCall> lines;
    for (const BuiltinCall& c : h.Calls().Named("draw_line_width_color"))
        if (c.Num(4) == 3 && c.Num(5) == 0) lines.push_back(c);
    ASSERT_EQ(lines.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const double dx = lines[i].Num(2) - lines[i].Num(0), dy = lines[i].Num(3) - lines[i].Num(1);
        EXPECT_NEAR(std::hypot(dx, dy), 80, 1e-3);
        const double angle = std::atan2(-dy, dx) * 180 / M_PI;
        EXPECT_TRUE(angle >= 5 - 1e-4 && angle <= 10 + 1e-4) << angle;
        // The centre (x - 10, y - 30 + 15 i) lies 80 x (1 - wperc) along from the start.
        const double a = angle * M_PI / 180;
        EXPECT_NEAR(lines[i].Num(0) + 80 * (1 - w) * std::cos(a), x - 10, 1e-3);
        EXPECT_NEAR(lines[i].Num(1) - 80 * (1 - w) * std::sin(a), y - 30 + 15 * i, 1e-3);
    }
    bool band = false;
    for (const BuiltinCall& c : h.Calls().Named("draw_rectangle"))
        band = band || (c.Num(0) == x - 25 && c.Num(1) == y - 70 && c.Num(2) == x + 5 && c.Num(3) == y + 70);
    EXPECT_TRUE(band);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_poggendorff_test
