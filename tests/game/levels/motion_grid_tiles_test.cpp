// The level-select tiles of the flash-lag, anomalous-motion and Hermann-grid
// puzzles and the Hermann faker sample: what each draws, frame by frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/levels/levels_support.h"

namespace game_motion_grid_tiles_test {

using harness::GameHarness;
using levels_test::Num;
using levels_test::SetVar;
using levels_test::Var;
using ::testing::IsEmpty;
using Val = gs::Val;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The level select of a new game, with one more tile of `object`.
Val EnterWithTile(GameHarness& h, int32_t object) {
    h.Step(2);
    levels_test::NewGame(h);
    h.Goto(rm::LevelSelect);
    h.Step(1);
    return h.Call("instance_create_depth", {400, 300, 0, object});
}

double Wrap360(double a) {
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360 : a;
}

}  // namespace

// The flash-lag tile: the bar at ang, the tick on the multiple of 10 nearest
// it (exact halves to the even multiple of 10), in every frame, and the
// draw alpha back at 1 after the tile.
TEST(MotionGridTiles, FlashLagTileTickJumpsToTheNearestTen) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    const Val tile = EnterWithTile(h, obj::o_flashlagselect);
    const struct {
        double ang, tick;
    } cases[] = {{0, 0}, {5, 0}, {14, 10}, {15, 20}, {25, 20}, {26, 30}, {359, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ang);
        SetVar(h, tile, "ang", c.ang - 1);
        h.Calls().Clear();
        h.Step(1);
        ASSERT_EQ(Num(Var(h, tile, "ang")), c.ang);
        const double cx = Num(Var(h, tile, "x")) + 18, cy = Num(Var(h, tile, "y")) + 10;
        int bars = 0, ticks = 0;
        for (const auto& call : h.Calls().Named("draw_line_width_color")) {
            const double r0 = std::hypot(call.Num(0) - cx, call.Num(1) - cy);
            const double dx = call.Num(2) - cx, dy = call.Num(3) - cy;
            const double drawn = Wrap360(std::atan2(-dy, dx) * 180 / kPi);
            if (r0 < 0.01) {
                ++bars;
                EXPECT_NEAR(std::hypot(dx, dy), 20, 0.01);
                EXPECT_NEAR(std::min(std::abs(drawn - Wrap360(c.ang)), 360 - std::abs(drawn - Wrap360(c.ang))), 0,
                            0.01);
            } else if (std::abs(r0 - 25) < 0.01) {
                ++ticks;
                EXPECT_NEAR(std::hypot(dx, dy), 40, 0.01);
                EXPECT_NEAR(std::min(std::abs(drawn - c.tick), 360 - std::abs(drawn - c.tick)), 0, 0.01);
            }
        }
        EXPECT_EQ(bars, 1);
        EXPECT_EQ(ticks, 1);
        const auto alphas = h.Calls().Named("draw_set_alpha");
        ASSERT_FALSE(alphas.empty());
        bool tickAlpha = false;
        for (const auto& a : alphas) tickAlpha = tickAlpha || a.Num(0) == 0.75;
        EXPECT_TRUE(tickAlpha);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The anomalous-motion tile: 96 quarter-size figures 25 pixels apart from
// the grid's corner, turned 36 degrees more per column and row; the grid
// bobs by 0.35 x sin(sinus) a step.
TEST(MotionGridTiles, AnomalousTileDrawsATurnedBobbingGrid) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    const Val tile = EnterWithTile(h, obj::o_anomalousselect);
    const double xx = Num(Var(h, tile, "xx")), yy0 = Num(Var(h, tile, "yy"));
    EXPECT_EQ(xx, 400 - 64);
    h.Calls().Clear();
    h.Step(1);
    const double yy = Num(Var(h, tile, "yy"));
    EXPECT_NEAR(yy - yy0, 0.35 * std::sin(1.5707963267948966 + 0.01), 1e-6);
    int figures = 0;
    for (const auto& call : h.Calls().Named("draw_sprite_ext")) {
        if (call.Num(0) != static_cast<double>(spr::spr_anomalousminiature)) continue;
        ++figures;
        EXPECT_EQ(call.Num(1), 4);
        EXPECT_EQ(call.Num(4), 0.25);
        const double i = std::round((call.Num(2) - xx) / 25), j = std::round((call.Num(3) - yy) / 25);
        EXPECT_NEAR(call.Num(2), xx + 25 * i, 1e-9);
        EXPECT_NEAR(call.Num(3), yy + 25 * j, 1e-9);
        EXPECT_NEAR(call.Num(6), (i + j) / 10 * 360, 1e-9);
    }
    EXPECT_EQ(figures, 96);
    h.Step(155);
    EXPECT_NEAR(Num(Var(h, tile, "yy")) - yy0, 35, 1);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The Hermann tile scrolls 0.25 a step, wrapping only past the picture's
// width, and tiles the picture three across and two down from x + xx.
TEST(MotionGridTiles, HermannTileScrollsAndWrapsPastItsWidth) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    const Val tile = EnterWithTile(h, obj::o_hermannselect);
    const double xw = Num(Var(h, tile, "xw"));
    EXPECT_EQ(xw, 128);
    const struct {
        double before, after;
    } cases[] = {{0, 0.25}, {127.9, 0.15}, {127.75, 128}, {128, 0.25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        SetVar(h, tile, "xx", c.before);
        h.Calls().Clear();
        h.Step(1);
        EXPECT_NEAR(Num(Var(h, tile, "xx")), c.after, 1e-9);
        const double x = Num(Var(h, tile, "x")) + c.after, y = Num(Var(h, tile, "y"));
        std::vector<std::pair<double, double>> at;
        for (const auto& call : h.Calls().Named("draw_sprite_ext"))
            if (call.Num(0) == static_cast<double>(spr::spr_hermanntile)) at.push_back({call.Num(2) - x, call.Num(3) - y});
        ASSERT_EQ(at.size(), 6u);
        for (const auto& [dx, dy] : at) {
            EXPECT_TRUE(std::abs(dx + 256) < 1e-6 || std::abs(dx + 128) < 1e-6 || std::abs(dx) < 1e-6) << dx;
            EXPECT_TRUE(std::abs(dy) < 1e-6 || std::abs(dy - 90) < 1e-6) << dy;
        }
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The Hermann faker sample in the settings: the dot over the crossing at
// 0.35 x the multiplier, the draw alpha back at 1 afterwards.
TEST(MotionGridTiles, HermannSampleFollowsTheMultiplier) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    EnterWithTile(h, obj::o_leveltemplate);
    const Val sample = gs::Val(h.Find(obj::o_hermannbrighttest, 0));
    SetVar(h, sample, "visible", 1);  // as in the open settings panel
    const double x = Num(Var(h, sample, "x")), y = Num(Var(h, sample, "y"));
    for (double multiplier : {1.0, 2.0, 0.0, 3.0}) {
        SCOPED_TRACE(multiplier);
        h.SetGlobal(v::diffmultiplier, multiplier);
        h.Calls().Clear();
        h.Step(1);
        const auto& calls = h.Calls().All();
        bool seen = false;
        for (size_t k = 0; k + 1 < calls.size(); ++k) {
            if (calls[k].name != "draw_sprite" || calls[k].Num(0) != static_cast<double>(spr::spr_scintdot)) continue;
            seen = true;
            EXPECT_EQ(calls[k].Num(2), x + 92);
            EXPECT_EQ(calls[k].Num(3), y + 93);
            ASSERT_GE(k, 2u);
            EXPECT_EQ(calls[k - 1].name, "draw_set_alpha");
            EXPECT_NEAR(calls[k - 1].Num(0), 0.35 * multiplier, 1e-9);
            EXPECT_EQ(calls[k - 2].name, "draw_sprite");
            EXPECT_EQ(calls[k - 2].Num(0), spr::spr_hermannbrighttest);
            EXPECT_EQ(calls[k + 1].name, "draw_set_alpha");
            EXPECT_EQ(calls[k + 1].Num(0), 1);
        }
        EXPECT_TRUE(seen);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_motion_grid_tiles_test
