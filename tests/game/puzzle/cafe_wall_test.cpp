// The cafe-wall puzzle (the one tilted row, the alternating patterns and the
// shared tilt and image variant: faker_table_test.cpp): picks and the
// reveal; the pulse and the slide; the masks beside the room; the level
// tile.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/levels/levels_support.h"
#include "tests/game/puzzle/puzzle_support.h"

namespace game_cafe_wall_test {

using harness::BuiltinCall;
using harness::GameHarness;
using puzzle_test::Num;
using puzzle_test::TestFrame;
using ::testing::IsEmpty;

namespace {

using puzzle_test::All;
using puzzle_test::Get;
using puzzle_test::Set;

int32_t Controller(GameHarness& h) { return All(h, obj::o_cafewallcontroller)[0]; }
std::vector<int32_t> Rows(GameHarness& h) { return All(h, obj::o_cafewall); }

void Enter(GameHarness& h, const puzzle_test::Start& s) {
    h.Step(1);
    puzzle_test::SetStartGlobals(h, s);
    h.Goto(rm::CafeWall);
    h.Step(1);
}

int32_t Chosen(GameHarness& h) {
    const double rand = Get(Controller(h), v::rand);
    for (int32_t id : Rows(h))
        if (Get(id, v::iid) == rand) return id;
    return -1;
}

void Pick(GameHarness& h, int32_t id) {
    h.MouseTo(640, static_cast<int>(std::lround(Get(id, bv::y))));
    h.Step(1);
    h.Click(harness::mb::Left);
}

}  // namespace

// The right pick wins: the faker dims to 0.2, then regains 0.05 a frame to
// exactly 1, shrinks 0.1 a frame to exactly 1 and moves to depth 50; the
// true rows and the decorative rows fade their proof image in to 1. A
// wrong pick shows the proof on that row at once; with the multiplier 0
// the chosen row is no faker.
TEST(CafeWall, PicksAndTheReveal) {
    {
        GameHarness h({.seed = 4});
        ASSERT_TRUE(h.Started());
        Enter(h, {.points = 25});
        const int32_t faker = Chosen(h);
        ASSERT_NE(faker, -1);
        const int32_t wrong = Rows(h)[Get(faker, v::iid) == 0 ? 1 : 0];
        const int32_t other = Rows(h)[Get(faker, v::iid) == 2 ? 3 : 2];
        Pick(h, wrong);
        ASSERT_THAT(h.Errors(), IsEmpty());
        EXPECT_EQ(Num(h.Global(v::won)), 0);
        EXPECT_EQ(Get(wrong, v::accusedstate), 1);
        EXPECT_GT(Get(wrong, v::proofalph), 0);
        EXPECT_EQ(Get(other, v::proofalph), 0);
        h.Calls().Clear();
        h.Step(1);
        int proofs = 0;
        for (const BuiltinCall& c : h.Calls().Named("draw_sprite_ext")) proofs += c.Num(0) == spr::spr_cafewallproof;
        EXPECT_EQ(proofs, 1) << "only the wrongly picked row";

        for (int k = 0; k < 300 && h.Count(obj::o_validation) > 0; ++k) h.Step(1);
        Pick(h, faker);
        EXPECT_EQ(Num(h.Global(v::won)), 1);
        EXPECT_EQ(Get(faker, v::accusedstate), -1);
        std::vector<double> alphas, scales;
        for (int k = 0; k < 20; ++k) {
            h.Step(1);
            alphas.push_back(Get(faker, v::actualalph));
            scales.push_back(Get(faker, bv::image_yscale));
        }
        EXPECT_EQ(alphas[15], 1);
        EXPECT_EQ(alphas[19], 1);
        EXPECT_EQ(scales[9], 1);
        EXPECT_EQ(scales[19], 1);
        EXPECT_EQ(Get(faker, bv::depth), 50);
        EXPECT_EQ(Get(other, v::proofalph), 1);
        EXPECT_EQ(Get(faker, v::proofalph), 0);
        for (int32_t deco : All(h, obj::o_decocafewall)) EXPECT_EQ(Get(deco, v::proofalph), 1);
        h.Calls().Clear();
        h.Step(1);
        proofs = 0;
        int overlays = 0;
        for (const BuiltinCall& c : h.Calls().Named("draw_sprite_ext")) {
            proofs += c.Num(0) == spr::spr_cafewallproof;
            overlays += c.Num(0) == spr::spr_cafewalloverlay;
        }
        EXPECT_EQ(proofs, 8 + 2) << "every true row and both decorative rows";
        EXPECT_EQ(overlays, 0) << "the straight overlay goes with the win";
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
    {
        GameHarness h({.seed = 4});
        ASSERT_TRUE(h.Started());
        Enter(h, {.points = 25, .diffmultiplier = 0});
        const int32_t chosen = Chosen(h);
        EXPECT_EQ(Get(chosen, v::fakerrot), 0);
        EXPECT_EQ(Get(chosen, bv::image_yscale), 2);
        Pick(h, chosen);
        EXPECT_EQ(Num(h.Global(v::won)), 0);
        EXPECT_EQ(Get(chosen, v::accusedstate), 1);
    }
}

// The pulse climbs 0.005 a frame below 0.3 and 0.01 above, turning past 1
// and below 0; one swing takes 263 frames, flag 2 or not. With flag 4 the
// even-numbered rows slide a pixel a frame and jump back on the 144th;
// the odd ones stand; turning the flag off puts them back at once.
TEST(CafeWall, ThePulseAndTheSlide) {
    GameHarness h({.seed = 5});
    ASSERT_TRUE(h.Started());
    Enter(h, {.flags = {0, 0, 1, 0, 0}});
    const std::vector<int32_t> wall = Rows(h);
    int32_t even = -1, odd = -1;
    for (int32_t id : wall) {
        if (Get(id, v::nid) == 2) even = id;
        if (Get(id, v::nid) == 3) odd = id;
    }
    ASSERT_NE(even, -1);
    ASSERT_NE(odd, -1);
    EXPECT_EQ(Get(even, v::xscroll), 1);
    h.Step(142);
    EXPECT_EQ(Get(even, v::xscroll), 143);
    EXPECT_EQ(Get(odd, v::xscroll), 0);
    h.Step(1);
    EXPECT_EQ(Get(even, v::xscroll), 0);
    h.Step(1);
    EXPECT_EQ(Get(even, v::xscroll), 1);
    // 145 frames of pulse so far: still climbing, past 0.3.
    EXPECT_LT(Get(even, v::fadealphinc), 0);
    h.Calls().Clear();
    h.Step(1);
    bool drawnAtScroll = false;
    for (const BuiltinCall& c : h.Calls().Named("draw_sprite_ext"))
        drawnAtScroll = drawnAtScroll || (c.Num(0) == spr::spr_cafewallrow && c.Num(2) == Get(even, bv::x) + 2);
    EXPECT_TRUE(drawnAtScroll);
    h.SetGlobal(v::distractions, puzzle_test::Array({0, 0, 0, 0, 0}));
    h.Step(1);
    EXPECT_EQ(Get(even, v::xscroll), 0);
    EXPECT_EQ(Get(even, v::scrollprogress), 0);
    EXPECT_THAT(h.Errors(), IsEmpty());

    // The pulse on its own: turns after frame 131 and 262 of a fresh row.
    const int32_t row = wall[0];
    Set(row, v::fadealph, 0);
    Set(row, v::fadealphinc, 0.005);
    std::vector<int> turns;
    for (int frame = 1; frame <= 263; ++frame) {
        const double before = Get(row, v::fadealphinc);
        h.Step(1);
        if (Get(row, v::fadealphinc) != before) turns.push_back(frame);
    }
    EXPECT_THAT(turns, ::testing::ElementsAre(131, 262));
}

// Draw End masks the sides in black, from a surface height above down to
// the surface's bottom in room units; the tile creeps its even rows 0.25 a
// frame, wrapping past 72, and draws ten quarter-size rows 18 apart.
TEST(CafeWall, TheMasksAndTheTile) {
    GameHarness h({.seed = 1});
    ASSERT_TRUE(h.Started());
    Enter(h, {});
    h.Calls().Clear();
    h.Step(1);
    std::vector<BuiltinCall> masks;
    for (const BuiltinCall& c : h.Calls().Named("draw_rectangle_colour"))
        if (c.Num(4) == 0 && c.Num(8) == 0) masks.push_back(c);
    ASSERT_EQ(masks.size(), 2u);
    EXPECT_LT(masks[0].Num(0), 0);
    EXPECT_EQ(masks[0].Num(2), 0);
    EXPECT_EQ(masks[1].Num(0), 1280);
    EXPECT_EQ(masks[0].Num(1), masks[1].Num(1));
    EXPECT_LT(masks[0].Num(1), 0);

    levels_test::NewGame(h);
    levels_test::Beat(h, 60);
    h.SetGlobal(v::activeset, 1);  // side B
    h.Goto(rm::LevelSelect);
    const std::vector<int32_t> tiles = All(h, obj::o_cafewallselect);
    ASSERT_EQ(tiles.size(), 1u);
    const int32_t tile = tiles[0];
    h.Step(80);
    Set(tile, v::xoff, 71.75);
    h.Step(1);
    EXPECT_EQ(Get(tile, v::xoff), 72);
    h.Calls().Clear();
    h.Step(1);
    EXPECT_EQ(Get(tile, v::xoff), 0.25);
    const double x = Get(tile, bv::x), y = Get(tile, bv::y);
    std::vector<BuiltinCall> rows;
    for (const BuiltinCall& c : h.Calls().Named("draw_sprite_ext"))
        if (c.Num(0) == spr::spr_cafewallrow) rows.push_back(c);
    ASSERT_EQ(rows.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rows[k].Num(2), x + (k % 2 == 0 ? 0.25 : 0));
        EXPECT_EQ(rows[k].Num(3), y - 50 + 18 * k);
        EXPECT_EQ(rows[k].Num(4), 0.25);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_cafe_wall_test
