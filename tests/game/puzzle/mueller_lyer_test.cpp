// The Mueller-Lyer puzzle (the one shaft that differs, longer among tails and
// shorter among arrowheads: faker_table_test.cpp): candidates follow the
// points; a pick is judged by the line's position against the controller's
// choice, at the middle of its shaft; the win glide and the guide lines;
// the line's drawing and its distractions; the level tile's wave.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/levels/levels_support.h"
#include "tests/game/puzzle/puzzle_support.h"

namespace game_mueller_lyer_test {

using harness::GameHarness;
using puzzle_test::Num;
using puzzle_test::TestFrame;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using puzzle_test::All;
using puzzle_test::Get;
using puzzle_test::Set;

constexpr double kFin = 0.78539816339744828;  // 45 degrees (stored in single precision)

int32_t Controller(GameHarness& h) { return All(h, obj::o_mullerlyercontrol)[0]; }
std::vector<int32_t> Lines(GameHarness& h) { return All(h, obj::o_MLline); }

void Enter(GameHarness& h, const puzzle_test::Start& s) {
    h.Step(1);
    puzzle_test::SetStartGlobals(h, s);
    h.Goto(rm::MullerLyer);
    h.Step(1);
}

int32_t Chosen(GameHarness& h) {
    const double rand = Get(Controller(h), v::rand);
    for (int32_t id : Lines(h))
        if (Get(id, v::iid) == rand) return id;
    return -1;
}

void Pick(GameHarness& h, int32_t id) {
    h.MouseTo(static_cast<int>(std::lround(Get(id, bv::x))), 360);
    h.Step(1);
    h.Click(harness::mb::Left);
}

}  // namespace

// Candidates at the base difficulty: round(1 + 8 x points / 25); with a
// distraction on every line is one. A line that is no candidate turns grey
// in 20 steps.
TEST(MuellerLyer, CandidatesGrowWithThePoints) {
    struct Case {
        double points;
        std::vector<int> flags;
        int viable;
    };
    for (const Case& c : {Case{0, {0, 0, 0, 0, 0}, 1}, Case{12.5, {0, 0, 0, 0, 0}, 5},
                          Case{25, {0, 0, 0, 0, 0}, 9}, Case{0, {0, 1, 0, 0, 0}, 9}}) {
        SCOPED_TRACE(c.points);
        GameHarness h({.seed = 4});
        ASSERT_TRUE(h.Started());
        Enter(h, {.points = c.points, .flags = c.flags});
        EXPECT_THAT(h.Log(), HasSubstr("Viable fakers: " + std::to_string(c.viable) + "\n"));
        h.Step(20);
        int candidates = 0;
        for (int32_t id : Lines(h)) {
            const bool candidate = Get(id, v::i_cantbefaker) == 0;
            candidates += candidate;
            EXPECT_EQ(Get(id, bv::image_blend), candidate ? 16777215 : 7829367);
        }
        EXPECT_EQ(candidates, c.viable);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// The chosen line's pick wins, judged at the middle of its shaft; the lines
// glide to their win height, 10 a step, and stop drawing wrap copies as
// they land; the guide lines at 140 and 140 + startlength fade in 0.05 a
// frame and stay at 1 from the 20th frame on. The claim comes from the
// position alone: with the multiplier 0 the chosen line still wins.
TEST(MuellerLyer, PickingTheChosenLineWinsAndTheGuideLinesFadeIn) {
    for (double multiplier : {1.25, 0.0}) {
        SCOPED_TRACE(multiplier);
        GameHarness h({.seed = 5});
        ASSERT_TRUE(h.Started());
        Enter(h, {.points = 20, .flags = {1, 0, 0, 0, 0}, .diffmultiplier = multiplier});
        const int32_t ctrl = Controller(h), chosen = Chosen(h);
        ASSERT_NE(chosen, -1);
        const double before = Get(chosen, bv::y);  // the lines stand still until the win
        h.Calls().Clear();
        Pick(h, chosen);
        ASSERT_THAT(h.Errors(), IsEmpty());
        EXPECT_EQ(Num(h.Global(v::won)), 1);
        EXPECT_EQ(Get(chosen, v::accusedstate), -1);
        std::vector<harness::BuiltinCall> marks;
        for (const auto& call : h.Calls().Named("instance_create_depth"))
            if (call.Num(3) == obj::o_validation) marks.push_back(call);
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_NEAR(marks[0].Num(0), Get(chosen, bv::x), 1e-3);
        EXPECT_NEAR(marks[0].Num(1), std::fmod(before + Get(chosen, v::length) * 0.5, 720), 1e-3)
            << "the middle of the shaft";

        std::vector<double> alphas;
        for (int frame = 0; frame < 22; ++frame) {
            h.Calls().Clear();
            h.Step(1);
            std::vector<harness::BuiltinCall> guides;
            for (const auto& call : h.Calls().Named("draw_line_width_color"))
                if (call.Num(0) == 0 && call.Num(2) == 1280) guides.push_back(call);
            ASSERT_EQ(guides.size(), 2u);
            EXPECT_EQ(guides[0].Num(1), 140);
            EXPECT_EQ(guides[1].Num(1), 140 + Get(ctrl, v::startlength));
            EXPECT_EQ(guides[0].Num(4), 3);
            alphas.push_back(Get(ctrl, v::linealph));
        }
        EXPECT_NEAR(alphas[18], 1, 1e-9);
        EXPECT_NEAR(alphas[10], 0.6, 1e-9) << "0.05 from the frame of the pick on";
        EXPECT_EQ(alphas[19], 1);
        EXPECT_EQ(alphas[21], 1);
        h.Step(40);
        for (int32_t id : Lines(h)) {
            EXPECT_NEAR(Get(id, bv::y), Get(id, v::wontargety), 1e-3);
            EXPECT_EQ(Get(id, v::i_wrapped), 0);
        }
    }
}

// A wrong pick is a miss: the line is ruled out, points drop, and its fins
// fade out in ten steps while its colour stays.
TEST(MuellerLyer, AWrongPickIsAMissAndTheFinsFade) {
    GameHarness h({.seed = 12});
    ASSERT_TRUE(h.Started());
    Enter(h, {.points = 20, .flags = {1, 0, 0, 0, 0}});
    const int32_t chosen = Chosen(h);
    const int32_t wrong = Lines(h)[Get(chosen, v::iid) == 0 ? 1 : 0];
    Pick(h, wrong);
    ASSERT_THAT(h.Errors(), IsEmpty());
    EXPECT_EQ(Num(h.Global(v::won)), 0);
    EXPECT_EQ(Num(h.Global(v::points)), 19);
    EXPECT_EQ(Get(wrong, v::accusedstate), 1);
    h.Step(10);
    EXPECT_LE(Get(wrong, v::arrowalph), 1e-9);
    EXPECT_EQ(Get(wrong, bv::image_blend), 16777215);
    EXPECT_EQ(Get(chosen, v::arrowalph), 1);
}

// One line's drawing: the shaft from its rounded top end down by its
// length, then four fins 25 long at its angle, 3 pixels inside the ends and
// one pixel beside the centre line, at the fins' alpha, the alpha given
// back afterwards.
TEST(MuellerLyer, TheLineDrawsItsShaftAndFins) {
    GameHarness h({.seed = 2});
    ASSERT_TRUE(h.Started());
    Enter(h, {.points = 25});
    const int32_t line = Lines(h)[3];
    Set(line, v::arrowalph, 0.5);
    h.Calls().Clear();
    h.Step(1);
    const double X = std::round(Get(line, bv::x)), Y = std::round(Get(line, bv::y));
    const double len = Get(line, v::length), angle = Get(line, v::angle);
    const double dx = 25 * std::cos(angle), dy = std::sin(angle) * 25;
    EXPECT_NEAR(angle, kFin, 1e-6) << "odd position: arrowheads";
    std::vector<harness::BuiltinCall> drawn;
    std::vector<double> alphaSet;
    bool inside = false;
    for (const auto& call : h.Calls().All()) {
        if (call.name == "draw_line_width_color" && std::fabs(call.Num(0) - X) <= 1.5) {
            drawn.push_back(call);
            inside = true;
        }
        if (inside && call.name == "draw_set_alpha") alphaSet.push_back(call.Num(0));
        if (inside && call.name == "draw_set_alpha" && drawn.size() == 5) inside = false;
    }
    ASSERT_EQ(drawn.size(), 5u);
    const double want[5][4] = {{X, Y, X, Y + len},
                               {X - 1, Y + 3, X - dx - 1, Y + 3 + dy},
                               {X + 1, Y + 3, X + dx + 1, Y + 3 + dy},
                               {X + 1, Y - 3 + len, X + dx + 1, Y - 3 + len - dy},
                               {X - 1, Y - 3 + len, X - dx - 1, Y - 3 + len - dy}};
    for (size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        for (size_t a = 0; a < 4; ++a) EXPECT_NEAR(drawn[k].Num(a), want[k][a], 1e-4);
        EXPECT_EQ(drawn[k].Num(4), 6);
        EXPECT_EQ(drawn[k].Num(5), 16777215);
    }
    ASSERT_EQ(alphaSet.size(), 2u);
    EXPECT_EQ(alphaSet[0], 0.5);
    EXPECT_EQ(alphaSet[1], 1) << "the alpha the drawing found";
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The distractions on one line: flapping swings the fin angle 0.01 a step
// and turns at 0.8; stretching runs the length 400 -> 420 -> 380 -> 420
// about the same middle; scrolling moves even positions down and odd ones
// up by wrap_yinc a step (more near the edges); floating follows 50 x sin.
TEST(MuellerLyer, TheDistractionsMoveTheLine) {
    {
        SCOPED_TRACE("flapping");
        GameHarness h({.seed = 3});
        ASSERT_TRUE(h.Started());
        Enter(h, {.flags = {1, 0, 0, 0, 0}});
        const std::vector<int32_t> lines = Lines(h);
        const int32_t up = lines[1], down = lines[0];
        Set(up, v::angle, kFin);
        Set(up, v::flap_yinc, 0.01);
        Set(down, v::angle, -kFin);
        Set(down, v::flap_yinc, 0.01);
        h.Step(2);
        EXPECT_NEAR(Get(up, v::angle), 0.8, 1e-9) << "reaches the limit on its second step";
        EXPECT_NEAR(Get(up, v::flap_yinc), -0.01, 1e-12);
        h.Step(1);
        EXPECT_NEAR(Get(up, v::angle), 0.79, 1e-9);
        h.Step(156);
        EXPECT_NEAR(Get(down, v::angle), 0.8, 1e-9) << "the tail swings all the way up first";
    }
    {
        SCOPED_TRACE("stretching");
        GameHarness h({.seed = 3});
        ASSERT_TRUE(h.Started());
        Enter(h, {.flags = {0, 0, 0, 1, 0}});
        const int32_t line = Lines(h)[2];
        Set(line, v::length, 400);
        Set(line, v::stretch_ydiff, 0);
        Set(line, v::stretch_yinc, 1);
        const double middle = Get(line, bv::y) + 200;
        std::vector<double> turns;
        double previous = 400, direction = 1;
        for (int k = 0; k < 110; ++k) {
            h.Step(1);
            const double len = Get(line, v::length);
            if ((len - previous) * direction < 0) {
                turns.push_back(previous);
                direction = -direction;
            }
            previous = len;
            ASSERT_NEAR(Get(line, bv::y) + len / 2, middle, 1e-3);
        }
        EXPECT_THAT(turns, ::testing::ElementsAre(420, 380, 420));
    }
    {
        SCOPED_TRACE("scrolling");
        GameHarness h({.seed = 3});
        ASSERT_TRUE(h.Started());
        Enter(h, {.flags = {0, 0, 1, 0, 0}});
        const std::vector<int32_t> lines = Lines(h);
        for (int32_t id : {lines[4], lines[5]}) {
            Set(id, bv::y, 200);
            Set(id, v::length, 300);
        }
        h.Step(1);
        for (int32_t id : {lines[4], lines[5]}) {
            EXPECT_EQ(Get(id, v::i_wrapped), 1);
            const double dir = id == lines[4] ? 1 : -1;
            EXPECT_NEAR(Get(id, bv::y), 200 + dir * Get(id, v::wrap_yinc), 1e-4);
            EXPECT_EQ(Get(id, v::number_x), 17);
        }
        // Near the top edge an upward line moves 7/6 as fast, past it 8/6.
        Set(lines[5], bv::y, 20);
        h.Step(1);
        EXPECT_NEAR(Get(lines[5], bv::y), 20 - Get(lines[5], v::wrap_yinc) * 7 / 6, 1e-4);
    }
    {
        SCOPED_TRACE("floating");
        GameHarness h({.seed = 3});
        ASSERT_TRUE(h.Started());
        Enter(h, {.flags = {0, 1, 0, 0, 0}});
        const int32_t line = Lines(h)[6];
        const double phase = Get(line, v::float_ysin), y = Get(line, bv::y);
        h.Step(30);
        EXPECT_NEAR(Get(line, bv::y) - y, 50 * (std::sin(phase + 0.3) - std::sin(phase)), 1e-2);
    }
}

// The tile: the background image 3, then five figures of the tile sprite's
// images 0, 1, 0, 1, 0 at x - 21 ... x + 51, each one radian further along
// the wave, at scale 0.7; the phase advances 0.02 and goes back to 0 once
// past 6.25.
TEST(MuellerLyer, TheTileBobsItsFiguresInAWave) {
    GameHarness h({.seed = 1});
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    levels_test::Beat(h, 1);
    h.Goto(rm::LevelSelect);
    const std::vector<int32_t> tiles = All(h, obj::o_mullerselect);
    ASSERT_EQ(tiles.size(), 1u);
    const int32_t tile = tiles[0];
    h.Calls().Clear();
    h.Step(1);
    const double yy = Get(tile, v::yy);
    EXPECT_NEAR(yy, 0.02, 1e-9);
    const double x = Get(tile, bv::x), y = Get(tile, bv::y);
    const auto& all = h.Calls().All();
    size_t k = 0;
    while (k < all.size() && !(all[k].name == "draw_sprite_ext" && all[k].Num(0) == Get(tile, bv::sprite_index) &&
                               all[k].Num(1) == 3 && all[k].Num(2) == x))
        ++k;
    ASSERT_LT(k, all.size());
    EXPECT_EQ(all[k].Num(7), -1);
    for (int f = 0; f < 5; ++f) {
        SCOPED_TRACE(f);
        while (k < all.size() && !(all[k].name == "draw_sprite_ext" && all[k].Num(0) == spr::spr_mullertile)) ++k;
        ASSERT_LT(k, all.size());
        EXPECT_EQ(all[k].Num(1), f % 2);
        EXPECT_NEAR(all[k].Num(2), x + 15 + (f - 2) * 18, 1e-9);
        EXPECT_NEAR(all[k].Num(3), y + 15 * std::sin(yy + f), 1e-4);
        EXPECT_EQ(all[k].Num(4), 0.7);
        EXPECT_EQ(all[k].Num(5), 0.7);
        ++k;
    }
    Set(tile, v::yy, 6.24);
    h.Step(1);
    EXPECT_EQ(Get(tile, v::yy), 0);
    h.Step(1);
    EXPECT_NEAR(Get(tile, v::yy), 0.02, 1e-9);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_mueller_lyer_test
