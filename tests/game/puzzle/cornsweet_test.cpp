// The Cornsweet puzzle (the one block that differs from the background and
// the rings by their flag: faker_table_test.cpp): candidates follow the
// points; a pick is judged by the colour; the blocks draw a checkerboard of
// overlays and the faker's disc at the base difficulty, squares with
// Cornsweet edges and the controller's bars otherwise; the drift and the
// tint pulse; the level tile.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/levels/levels_support.h"
#include "tests/game/puzzle/light_colour_support.h"

namespace game_cornsweet_test {

using harness::GameHarness;
using light_colour_test::All;
using light_colour_test::ClickAt;
using light_colour_test::Enter;
using light_colour_test::Get;
using light_colour_test::Set;
using light_colour_test::Where;
using puzzle_test::Num;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

constexpr double kBackground = 11776947;  // the room's grey 179

std::vector<int32_t> Blocks(GameHarness& h) { return All(h, obj::o_cornsweet); }
int32_t Controller(GameHarness& h) { return All(h, obj::o_corncontroller)[0]; }
int32_t Chosen(GameHarness& h) { return light_colour_test::Chosen(h, obj::o_corncontroller, obj::o_cornsweet); }

double Value(GameHarness& h, double colour) { return Num(h.Call("colour_get_value", {colour})); }
double Grey(GameHarness& h, double value) { return Num(h.Call("make_color_hsv", {0, 0, value})); }

bool Dark(double iid) {
    for (int k : {1, 3, 5, 6, 8, 10, 13, 15, 17})
        if (iid == k) return true;
    return false;
}

}  // namespace

// Candidates at the base difficulty: round(1 + 17 x points / 25).
TEST(Cornsweet, CandidatesFollowThePoints) {
    for (const auto& [points, viable] : {std::pair{0.0, 1}, std::pair{12.5, 10}}) {
        GameHarness h({.seed = 3});
        ASSERT_TRUE(h.Started());
        Enter(h, rm::Cornsweet, {.points = points});
        EXPECT_THAT(h.Log(), HasSubstr("Viable fakers: " + std::to_string(viable) + "\n"));
        EXPECT_NEAR(Get(Controller(h), v::illusionsstart), 1 + 17 * points / 25, 1e-9);
    }
}

// A pick is judged by the colour: the faker's wins and every block's
// overlays fade in 20 steps; a wrong pick fades only that block; with the
// multiplier 0 the faker has the background colour and its pick is a miss.
// A click on the border two blocks share is judged once.
TEST(Cornsweet, PicksAreJudgedByTheColourAndFadeTheOverlays) {
    {
        SCOPED_TRACE("the faker");
        GameHarness h({.seed = 5});
        ASSERT_TRUE(h.Started());
        Enter(h, rm::Cornsweet, {.points = 10});
        const int32_t faker = Chosen(h);
        ASSERT_NE(faker, -1);
        ClickAt(h, Get(faker, bv::x), Get(faker, bv::y));
        ASSERT_THAT(h.Errors(), IsEmpty());
        EXPECT_EQ(Num(h.Global(v::won)), 1);
        EXPECT_EQ(Num(h.Global(v::points)), 15);
        EXPECT_EQ(Get(faker, v::accusedstate), -1);
        h.Step(20);
        for (int32_t id : Blocks(h)) EXPECT_EQ(Get(id, bv::image_alpha), 0) << "faded, never below 0";
    }
    {
        SCOPED_TRACE("a wrong block");
        GameHarness h({.seed = 6});
        ASSERT_TRUE(h.Started());
        Enter(h, rm::Cornsweet, {.points = 25});
        const int32_t faker = Chosen(h);
        const int32_t wrong = Blocks(h)[Get(faker, v::iid) == 0 ? 1 : 0];
        ClickAt(h, Get(wrong, bv::x), Get(wrong, bv::y));
        EXPECT_EQ(Num(h.Global(v::won)), 0);
        EXPECT_EQ(Num(h.Global(v::points)), 24);
        EXPECT_EQ(Get(wrong, v::accusedstate), 1);
        h.Step(9);
        EXPECT_NEAR(Get(wrong, bv::image_alpha), 0.5, 1e-6);
        h.Step(11);
        EXPECT_EQ(Get(wrong, bv::image_alpha), 0);
        EXPECT_EQ(Get(faker, bv::image_alpha), 1);
    }
    {
        SCOPED_TRACE("multiplier 0");
        GameHarness h({.seed = 5});
        ASSERT_TRUE(h.Started());
        Enter(h, rm::Cornsweet, {.points = 10, .diffmultiplier = 0});
        const int32_t faker = Chosen(h);
        EXPECT_EQ(Get(faker, v::clr), kBackground);
        ClickAt(h, Get(faker, bv::x), Get(faker, bv::y));
        EXPECT_EQ(Num(h.Global(v::won)), 0);
        EXPECT_EQ(Get(faker, v::accusedstate), 1);
    }
    {
        SCOPED_TRACE("a shared border");
        GameHarness h({.seed = 8});
        ASSERT_TRUE(h.Started());
        Enter(h, rm::Cornsweet, {.points = 25});
        const std::vector<int32_t> blocks = Blocks(h);
        const double border = Get(blocks[0], bv::x) + 96;
        ASSERT_EQ(border, Get(blocks[1], bv::x) - 96) << "edge to edge";
        ClickAt(h, border, Get(blocks[0], bv::y));
        ASSERT_THAT(h.Errors(), IsEmpty());
        EXPECT_EQ(h.Count(obj::o_validation), 1) << "one judgement";
        int judged = 0;
        for (int32_t id : blocks) judged += Get(id, v::accusedstate) != 0;
        EXPECT_EQ(judged, 1);
    }
}

// One frame's drawing. At the base difficulty: the overlay tile on every
// block, dark on a checkerboard of positions, at 0.1 of the block's alpha,
// the faker's disc of radius 80 and no bars. Otherwise: the squares, one
// light (91) and one dark (92) edge half on each of the seven borders of a
// row, the outer ones included, in the tints of the resting phase 0.5 at
// alpha 0.05, and the controller's four bars past both sides of the room.
TEST(Cornsweet, BlocksDrawOverlaysOrEdgesAndTheControllerItsBars) {
    {
        SCOPED_TRACE("base difficulty");
        GameHarness h({.seed = 2});
        ASSERT_TRUE(h.Started());
        Enter(h, rm::Cornsweet, {.points = 25});
        const int32_t faker = Chosen(h);
        Set(Blocks(h)[4], bv::image_alpha, 0.5);
        h.Calls().Clear();
        h.Step(1);
        const auto overlays = Where(h, "draw_sprite_ext", 0, spr::spr_cornsweet_overlay);
        ASSERT_EQ(overlays.size(), 18u);
        for (int32_t id : Blocks(h)) {
            const double iid = Get(id, v::iid);
            SCOPED_TRACE(iid);
            int found = 0;
            for (const auto& call : overlays)
                if (call.Num(2) == Get(id, bv::x) && call.Num(3) == Get(id, bv::y)) {
                    ++found;
                    EXPECT_EQ(call.Num(7), Dark(iid) ? 0 : 16777215);
                    EXPECT_NEAR(call.Num(8), iid == 4 ? 0.05 : 0.1, 1e-6);
                    EXPECT_EQ(call.Num(4), 1);
                }
            EXPECT_EQ(found, 1);
        }
        const auto discs = h.Calls().Named("draw_circle");
        ASSERT_EQ(discs.size(), 1u);
        EXPECT_EQ(discs[0].Num(0), Get(faker, bv::x));
        EXPECT_EQ(discs[0].Num(1), Get(faker, bv::y));
        EXPECT_EQ(discs[0].Num(2), 80);
        EXPECT_EQ(discs[0].Num(3), 0);
        EXPECT_TRUE(Where(h, "draw_rectangle", 0, 32 - (36 + 2 * 1280)).empty()) << "no bars";
        EXPECT_FALSE(Where(h, "draw_set_colour", 0, 8421504).empty()) << "the bars' grey is set all the same";
        EXPECT_TRUE(Where(h, "draw_sprite_ext", 0, spr::spr_cornsweet_left).empty());
    }
    {
        SCOPED_TRACE("a distraction on");
        GameHarness h({.seed = 2});
        ASSERT_TRUE(h.Started());
        Enter(h, rm::Cornsweet, {.points = 25, .flags = {1, 0, 0, 0, 0}});
        h.Calls().Clear();
        h.Step(1);
        ASSERT_THAT(h.Errors(), IsEmpty());
        for (int32_t id : Blocks(h)) {
            const double x = Get(id, bv::x), y = Get(id, bv::y);
            int squares = 0;
            for (const auto& call : Where(h, "draw_rectangle", 0, x - 96))
                squares += call.Num(1) == y - 96 && call.Num(2) == x + 96 && call.Num(3) == y + 96;
            EXPECT_EQ(squares, 1);
        }
        const double tint = 128 + 128 * std::sin(0.5);
        const double c1 = Grey(h, tint), c2 = Grey(h, 256 - tint);
        EXPECT_EQ(Value(h, c1), 189);
        EXPECT_EQ(Value(h, c2), 67);
        const auto light = Where(h, "draw_sprite_ext", 0, spr::spr_cornsweet_left);
        const auto dark = Where(h, "draw_sprite_ext", 0, spr::spr_cornsweet_right);
        EXPECT_EQ(light.size(), 21u);
        EXPECT_EQ(dark.size(), 21u);
        for (double y : {136.0, 360.0, 584.0})
            for (int k = 0; k <= 6; ++k) {
                const double bx = 32 + 192 * k;
                SCOPED_TRACE(testing::Message() << "border " << bx << ", " << y);
                for (const auto* halves : {&light, &dark}) {
                    int n = 0;
                    for (const auto& call : *halves)
                        if (call.Num(2) == bx && call.Num(3) == y) {
                            ++n;
                            EXPECT_EQ(call.Num(7), halves == &light ? c1 : c2);
                            EXPECT_NEAR(call.Num(8), 0.05, 1e-9);
                        }
                    EXPECT_EQ(n, 1);
                }
            }
        const auto bars = Where(h, "draw_rectangle", 0, 32 - (36 + 2 * 1280));
        ASSERT_EQ(bars.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(bars[i].Num(1), 8 + 224 * i);
            EXPECT_EQ(bars[i].Num(2), 1184 + 36 + 2 * 1280);
            EXPECT_EQ(bars[i].Num(3), 40 + 224 * i);
        }
        EXPECT_TRUE(h.Calls().Named("draw_circle").empty());
        EXPECT_TRUE(Where(h, "draw_sprite_ext", 0, spr::spr_cornsweet_overlay).empty());
    }
}

// The drift (flag 5): once the controller has numbered the blocks, every
// block wraps round the room and links its focus along its row; the middle
// row moves left half a pixel a step, the others right. The pulse (flag 3)
// moves the tint's phase 0.05 a step; without it the phase rests at 0.5.
TEST(Cornsweet, TheRowsDriftAndTheTintPulses) {
    GameHarness h({.seed = 4});
    ASSERT_TRUE(h.Started());
    Enter(h, rm::Cornsweet, {.points = 25, .flags = {0, 1, 0, 1, 0}});
    ASSERT_THAT(h.Errors(), IsEmpty());
    const std::vector<int32_t> blocks = Blocks(h);
    std::vector<double> before;
    for (int32_t id : blocks) {
        EXPECT_EQ(Get(id, v::wrapping), 1);
        EXPECT_EQ(Get(id, v::i_horwrap), 1);
        EXPECT_EQ(Get(id, v::wraphorizontal), 1);
        EXPECT_EQ(Get(id, v::i_wraphoroff), 0);
        before.push_back(Get(id, bv::x));
    }
    EXPECT_EQ(Get(blocks[0], v::leftoverwrite), blocks[5]);
    EXPECT_EQ(Get(blocks[11], v::rightoverwrite), blocks[6]);
    EXPECT_EQ(Get(blocks[7], v::leftoverwrite), blocks[6]);
    EXPECT_EQ(Get(All(h, obj::o_focus)[0], v::animated), 0);
    EXPECT_NEAR(Get(Controller(h), v::colorsin), 0.55, 1e-9);
    h.Step(10);
    for (size_t k = 0; k < blocks.size(); ++k) {
        const double nid = Get(blocks[k], v::nid);
        EXPECT_NEAR(Get(blocks[k], bv::x) - before[k], nid >= 6 && nid <= 11 ? -5 : 5, 1e-4) << nid;
    }
    EXPECT_NEAR(Get(Controller(h), v::colorsin), 1.05, 1e-9);

}

// Without the drift and the pulse the blocks stand still and the tint's
// phase rests at 0.5.
TEST(Cornsweet, WithoutTheirFlagsTheRowsAndTheTintRest) {
    GameHarness h({.seed = 4});
    ASSERT_TRUE(h.Started());
    Enter(h, rm::Cornsweet, {.points = 25, .flags = {1, 0, 0, 0, 1}});
    const double x = Get(Blocks(h)[0], bv::x);
    h.Step(10);
    EXPECT_EQ(Get(Controller(h), v::colorsin), 0.5);
    EXPECT_EQ(Get(Blocks(h)[0], bv::x), x);
    EXPECT_EQ(Get(Blocks(h)[0], v::wrapping), 0);
}

// A Cornsweet room without moving rings starts with the ring flag on and
// the puzzle works.
TEST(Cornsweet, ARoomWithoutRingsStillStarts) {
    gamepack::RoomDesc room = harness::NewFixtureRoom();
    gamepack::RoomLayerDesc background;
    background.name = lay::Background;
    background.id = 1000002;
    background.type = 1;
    background.depth = 1000;
    background.bgColour = 0xFF808080;
    room.layers.push_back(background);
    harness::PlaceInstance(room, obj::o_corncontroller, 0, 0, 1);
    harness::PlaceInstance(room, obj::o_cornsweet, 128, 136, 2);
    harness::PlaceInstance(room, obj::o_cornsweet, 320, 136, 3);
    GameHarness h({.seed = 3, .room = harness::FixtureRoom{rm::Cornsweet, room}});
    ASSERT_TRUE(h.Started());
    Enter(h, rm::Cornsweet, {.points = 25, .flags = {0, 0, 1, 0, 0}});
    EXPECT_THAT(h.Errors(), IsEmpty());
    EXPECT_EQ(Get(Controller(h), v::inited), 1);
    const int32_t faker = Chosen(h);
    ASSERT_NE(faker, -1);
    EXPECT_NE(Get(faker, v::clr), kBackground);
}

// The tile: its backdrop, the light grey square, then four tilted edges of
// both halves at x - 45 ... x + 45, scaled 0.3 by 1 and turned 10 degrees,
// in the tints of the phase, which moves 0.05 a step from 0.5.
TEST(Cornsweet, TheTileSwapsItsEdgeTints) {
    GameHarness h({.seed = 1});
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    h.SetGlobal(v::activeset, 1);
    h.SetGlobal(v::set_unlock_all, 1);
    h.Goto(rm::LevelSelect);
    h.Calls().Clear();
    h.Step(1);
    const std::vector<int32_t> tiles = All(h, obj::o_cornsweetselect);
    ASSERT_EQ(tiles.size(), 1u);
    const int32_t tile = tiles[0];
    EXPECT_NEAR(Get(tile, v::colorsin), 0.55, 1e-9) << "the first Step comes before the first Draw";
    const double x = Get(tile, bv::x), y = Get(tile, bv::y);
    int backdrops = 0;
    for (const auto& call : Where(h, "draw_sprite_ext", 2, x))
        if (call.Num(3) == y && call.Num(1) == 3) {
            ++backdrops;
            EXPECT_EQ(call.Num(7), -1);
            EXPECT_EQ(call.Num(8), 1);
        }
    EXPECT_EQ(backdrops, 1);
    const auto square = Where(h, "draw_rectangle", 0, x - 100);
    ASSERT_EQ(square.size(), 1u);
    EXPECT_EQ(square[0].Num(3), y + 100);
    const double tint = 128 + 128 * std::sin(0.55);
    const auto light = Where(h, "draw_sprite_ext", 0, spr::spr_cornsweet_left);
    const auto dark = Where(h, "draw_sprite_ext", 0, spr::spr_cornsweet_right);
    ASSERT_EQ(light.size(), 4u);
    ASSERT_EQ(dark.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        for (const auto& call : {light[k], dark[k]}) {
            EXPECT_EQ(call.Num(2), x - 45 + 30 * k);
            EXPECT_EQ(call.Num(3), y);
            EXPECT_NEAR(call.Num(4), 0.3, 1e-9);
            EXPECT_EQ(call.Num(5), 1);
            EXPECT_EQ(call.Num(6), 10);
            EXPECT_NEAR(call.Num(8), 0.25, 1e-9);
        }
        EXPECT_EQ(light[k].Num(7), Grey(h, tint));
        EXPECT_EQ(dark[k].Num(7), Grey(h, 256 - tint));
    }
    h.Step(10);
    EXPECT_NEAR(Get(tile, v::colorsin), 1.05, 1e-9);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_cornsweet_test
