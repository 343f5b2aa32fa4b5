// The Munker puzzle (the one bar whose grey differs: faker_table_test.cpp):
// candidates follow the points; the stripe layer's image, spacing, tiling
// and creep by the flags, and its fade after the win; a bar's segments on
// every other stripe, its backing panel and its closing up; picks judged by
// the grey; the level tile's slide.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/levels/levels_support.h"
#include "tests/game/puzzle/light_colour_support.h"

namespace game_munker_test {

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

std::vector<int32_t> Bars(GameHarness& h) { return All(h, obj::o_munkerline); }
int32_t Controller(GameHarness& h) { return All(h, obj::o_munkercontroller)[0]; }
int32_t Chosen(GameHarness& h) { return light_colour_test::Chosen(h, obj::o_munkercontroller, obj::o_munkerline); }

}  // namespace

// Candidates follow the points at the base difficulty.
TEST(Munker, CandidatesFollowThePoints) {
    for (const auto& [points, viable] : {std::pair{0.0, 1}, std::pair{12.5, 5}}) {
        GameHarness h({.seed = 3});
        ASSERT_TRUE(h.Started());
        Enter(h, rm::Munker, {.points = points});
        EXPECT_THAT(h.Log(), HasSubstr("Viable fakers: " + std::to_string(viable) + "\n"));
    }
}

// The stripe layer by the fine-stripe (4) and sideways (5) flags: image,
// stripe height, horizontal tiling, the sideways offset held at 0 when it
// cannot scroll. The vertical creep is applied, then wrapped by a stripe
// pair; the sideways creep wraps by the image's width. Won, the stripes
// fade 0.04 a step to exactly 0.1 in 23 steps.
TEST(Munker, TheStripeLayerFollowsTheFlagsAndFadesAfterTheWin) {
    const struct {
        std::vector<int> flags;
        int32_t sprite;
        double spacing, htiled;
    } cases[] = {
        {{0, 0, 0, 0, 0}, spr::spr_munkerstripes, 18, 0},
        {{0, 0, 0, 1, 0}, spr::spr_munkerstripes_tiled, 18, 1},
        {{0, 0, 1, 0, 0}, spr::spr_munkerstripes_fine, 10, 0},
        {{0, 0, 1, 1, 0}, spr::spr_munkerstripes_fine_tiled, 10, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 4/5: " << c.flags[2] << c.flags[3]);
        GameHarness h({.seed = 2});
        ASSERT_TRUE(h.Started());
        Enter(h, rm::Munker, {.points = 25, .flags = c.flags});
        const int32_t ctrl = Controller(h);
        const double flay = Get(ctrl, v::flay), fback = Get(ctrl, v::fback);
        EXPECT_EQ(flay, Num(h.Call("layer_get_id", {"Lines"})));
        EXPECT_EQ(Num(h.Call("layer_background_get_sprite", {fback})), c.sprite);
        EXPECT_EQ(Num(h.Call("layer_background_get_htiled", {fback})), c.htiled);
        EXPECT_EQ(Get(ctrl, v::spacing), c.spacing);
        if (!c.htiled) {
            h.Call("layer_x", {flay, 17});
            h.Step(1);
            EXPECT_EQ(Num(h.Call("layer_get_x", {flay})), 0);
        } else {
            // Sideways: the image is 64 wide; past either end the offset
            // comes back by one width after it was applied.
            for (double dir : {1.0, -1.0}) {
                Set(ctrl, v::bghordir, dir);
                Set(ctrl, v::bghorpos, 63.8 * dir);
                h.Step(1);
                EXPECT_NEAR(Num(h.Call("layer_get_x", {flay})), 64.3 * dir, 1e-4);
                EXPECT_NEAR(Get(ctrl, v::bghorpos), 0.3 * dir, 1e-9);
            }
        }
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
    {
        SCOPED_TRACE("vertical creep");
        GameHarness h({.seed = 2});
        ASSERT_TRUE(h.Started());
        Enter(h, rm::Munker, {.points = 25, .flags = {1, 0, 1, 0, 0}});
        const int32_t ctrl = Controller(h);
        Set(ctrl, v::bgpos, 25);
        Set(ctrl, v::bgdir, 1);
        h.Step(1);
        EXPECT_NEAR(Num(h.Call("layer_get_y", {Get(ctrl, v::flay)})), 25.1, 1e-4);
        EXPECT_NEAR(Get(ctrl, v::bgpos), 5.1, 1e-9);
        Set(ctrl, v::bgpos, -19.95);
        Set(ctrl, v::bgdir, -1);
        h.Step(1);
        EXPECT_NEAR(Get(ctrl, v::bgpos), -0.05, 1e-9);
    }
    {
        SCOPED_TRACE("the win fade");
        GameHarness h({.seed = 2});
        ASSERT_TRUE(h.Started());
        Enter(h, rm::Munker, {.points = 25});
        const double fback = Get(Controller(h), v::fback);
        EXPECT_EQ(Num(h.Call("layer_background_get_alpha", {fback})), 1);
        h.SetGlobal(v::won, 1);
        h.Step(22);
        EXPECT_NEAR(Num(h.Call("layer_background_get_alpha", {fback})), 0.12, 1e-6);
        h.Step(1);
        EXPECT_NEAR(Num(h.Call("layer_background_get_alpha", {fback})), 0.1, 1e-7);
        h.Step(5);
        EXPECT_NEAR(Num(h.Call("layer_background_get_alpha", {fback})), 0.1, 1e-7);
    }
}

// A bar's drawing: opaque segments 80 wide and one stripe high on every
// other stripe, from y at an odd position and one stripe higher (and one
// more) at an even one; the grey-230 panel behind even bars only with the
// panel flag. A wrong pick closes the bar's segments in 20 steps.
TEST(Munker, BarsDrawSegmentsOnEveryOtherStripe) {
    for (const bool fine : {false, true}) {
        SCOPED_TRACE(fine ? "fine stripes" : "wide stripes");
        GameHarness h({.seed = 9});
        ASSERT_TRUE(h.Started());
        Enter(h, rm::Munker, {.points = 25, .flags = {0, 1, fine ? 1 : 0, 0, 0}});
        const double sp = fine ? 10 : 18;
        h.Calls().Clear();
        h.Step(1);
        ASSERT_THAT(h.Errors(), IsEmpty());
        for (int32_t id : Bars(h)) {
            const double x = Get(id, bv::x), iid = Get(id, v::iid);
            const bool even = std::fmod(iid, 2) == 0;
            SCOPED_TRACE(iid);
            std::vector<harness::BuiltinCall> segments;
            for (const auto& call : Where(h, "draw_rectangle", 0, x))
                if (call.Num(2) == x + 80) segments.push_back(call);
            ASSERT_EQ(segments.size(), static_cast<size_t>(std::floor(350 / sp)) + (even ? 2 : 1));
            for (size_t k = 0; k < segments.size(); ++k) {
                const double top = (even ? -sp : 0) + k * sp * 2;
                EXPECT_EQ(segments[k].Num(1), top);
                EXPECT_EQ(segments[k].Num(3), top + sp - 1);
            }
            const auto panels = Where(h, "draw_rectangle", 0, x - 30);
            ASSERT_EQ(panels.size(), even ? 1u : 0u);
            if (even) {
                EXPECT_EQ(panels[0].Num(1), -sp);
                EXPECT_EQ(panels[0].Num(2), x + 110);
                EXPECT_EQ(panels[0].Num(3), 719);
            }
        }
        const auto blend = h.Calls().Named("gpu_set_blendenable");
        ASSERT_FALSE(blend.empty());
        EXPECT_EQ(blend.back().Num(0), 1) << "blending is on again after the bars";
    }

    GameHarness h({.seed = 9});
    ASSERT_TRUE(h.Started());
    Enter(h, rm::Munker, {.points = 25, .flags = {0, 1, 0, 0, 0}});
    const int32_t chosen = Chosen(h);
    const int32_t wrong = Bars(h)[Get(chosen, v::iid) == 0 ? 2 : 0];
    EXPECT_EQ(Get(wrong, v::alph), 1);
    ClickAt(h, Get(wrong, bv::x) + 40, 300);
    EXPECT_EQ(Get(wrong, v::accusedstate), 1);
    h.Step(30);
    EXPECT_EQ(Get(wrong, v::lostoffset), 2);
    EXPECT_EQ(Get(wrong, v::alph), 0);
    EXPECT_EQ(Get(chosen, v::lostoffset), 1);
    EXPECT_EQ(Get(chosen, v::alph), 1);
    h.Calls().Clear();
    h.Step(1);
    std::vector<harness::BuiltinCall> segments;
    for (const auto& call : Where(h, "draw_rectangle", 0, Get(wrong, bv::x)))
        if (call.Num(2) == Get(wrong, bv::x) + 80) segments.push_back(call);
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(segments[0].Num(3) - segments[0].Num(1), 35) << "segments touch";
}

// Picks: the chosen bar wins, marked at the bar's middle; with the
// multiplier 0 every bar has the faker's grey and any pick wins.
TEST(Munker, PicksAreJudgedByTheGrey) {
    for (double multiplier : {1.25, 0.0}) {
        SCOPED_TRACE(multiplier);
        GameHarness h({.seed = 13});
        ASSERT_TRUE(h.Started());
        Enter(h, rm::Munker, {.points = 25, .diffmultiplier = multiplier});
        const int32_t chosen = Chosen(h);
        const int32_t pick = multiplier == 0 ? Bars(h)[Get(chosen, v::iid) == 0 ? 1 : 0] : chosen;
        h.Calls().Clear();
        ClickAt(h, Get(pick, bv::x) + 40, 500);
        ASSERT_THAT(h.Errors(), IsEmpty());
        EXPECT_EQ(Num(h.Global(v::won)), 1);
        EXPECT_EQ(Get(pick, v::accusedstate), -1);
        const auto marks = Where(h, "instance_create_depth", 3, obj::o_validation);
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(marks[0].Num(0), Get(pick, bv::x) + 50);
        EXPECT_EQ(marks[0].Num(1), 360);
    }
}

// The tile: the picture repeated 3 x 11 times about (x + xx, y), sliding a
// quarter pixel a step and jumping back by one picture's width.
TEST(Munker, TheTileSlidesItsPicture) {
    GameHarness h({.seed = 1});
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    h.SetGlobal(v::activeset, 1);
    h.SetGlobal(v::set_unlock_all, 1);
    h.Goto(rm::LevelSelect);
    h.Calls().Clear();
    h.Step(1);
    const std::vector<int32_t> tiles = All(h, obj::o_munkerselect);
    ASSERT_EQ(tiles.size(), 1u);
    const int32_t tile = tiles[0];
    const double xw = Get(tile, v::xw);
    EXPECT_EQ(xw, 48);
    EXPECT_EQ(Get(tile, v::xx), -0.25);
    const auto copies = Where(h, "draw_sprite_ext", 0, spr::spr_munkertile);
    ASSERT_EQ(copies.size(), 33u);
    double left = 1e9, top = 1e9;
    for (const auto& call : copies) {
        left = std::min(left, call.Num(2));
        top = std::min(top, call.Num(3));
    }
    EXPECT_NEAR(left, Get(tile, bv::x) - 0.25 - 48, 1e-9);
    EXPECT_NEAR(top, Get(tile, bv::y) + Get(tile, v::yy) - 5 * 36, 1e-9);
    Set(tile, v::xx, -47.9);
    h.Step(1);
    EXPECT_NEAR(Get(tile, v::xx), -0.15, 1e-9);
    Set(tile, v::xx, -47.75);
    h.Step(1);
    EXPECT_EQ(Get(tile, v::xx), -48) << "exactly -xw stays";
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_munker_test
