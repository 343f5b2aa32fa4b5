// The tutorial room: its stage follows from the points won in it (a circle
// among squares with one candidate, a rounded square among nine candidates,
// then the colour stage), a right pick moves the next start of the room on
// a stage, the plain squares fade after the win, the hints show only before
// the first point, and the tutorial's tile drifts without a jump.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/game/levels/levels_support.h"
#include "tests/game/puzzle/puzzle_support.h"

namespace game_tutorial_test {

using harness::GameHarness;
using puzzle_test::Num;
using puzzle_test::TestFrame;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

std::vector<int32_t> All(GameHarness& h, int32_t object) {
    std::vector<int32_t> out;
    for (int k = 0; k < h.Count(object); ++k)
        out.push_back(h.Find(object, k));
    return out;
}

double Get(int32_t id, gs::GameVar var) {
    TestFrame t;
    return Num(t.F.on(id).get(var));
}
double Get(int32_t id, gs::BuiltinVar var) {
    TestFrame t;
    return Num(t.F.on(id).get(var));
}

// The tutorial entered with `points` won in it (5 a hit), after its
// controllers' first Step.
void EnterTutorial(GameHarness& h, double points, std::vector<int> flags = {0, 0, 0, 0, 0}) {
    h.Step(1);
    puzzle_test::SetStartGlobals(h, {.points = points, .flags = flags});
    h.Goto(rm::Tutorial);
    h.Step(1);
}

// The one square that carries the faker's shape.
int32_t FakerShape(GameHarness& h) {
    int32_t faker = -1;
    for (int32_t id : All(h, obj::o_shape))
        if (Get(id, v::shape) == 1) {
            EXPECT_EQ(faker, -1) << "one faker only";
            faker = id;
        }
    return faker;
}

void ClickAt(GameHarness& h, double x, double y) {
    h.MouseTo(static_cast<int>(x), static_cast<int>(y));
    h.Step(1);
    h.Click(harness::mb::Left);
}

}  // namespace

// What each stage puts in the room and how it draws the faker, by points:
// the stage is points / 5 + 1, not rounded.
TEST(Tutorial, TheStageFollowsFromThePointsWon) {
    const struct {
        double points;
        bool shapes;   // the shapes stage runs (else the colour stage)
        int viable;    // candidates the set-up released
        int circles;   // faker drawn as a circle, per frame
        int rounded;   // faker drawn as a rounded square, per frame
    } cases[] = {
        {0, true, 1, 1, 0},    // stage 1
        {5, true, 9, 0, 1},    // stage 2
        {7.5, true, 9, 0, 0},  // stage 2.5: the faker draws nothing
        {10, false, 9, 0, 0},  // stage 3
        {20, false, 9, 0, 0},  // stage 5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "points " << c.points);
        GameHarness h({.seed = 3});
        ASSERT_TRUE(h.Started());
        EnterTutorial(h, c.points);
        ASSERT_THAT(h.Errors(), IsEmpty());
        EXPECT_THAT(h.Log(), HasSubstr("Viable fakers: " + std::to_string(c.viable) + "\n"));
        EXPECT_EQ(h.Count(obj::o_shapescontroller), c.shapes ? 1 : 0);
        EXPECT_EQ(h.Count(obj::o_shape), c.shapes ? 9 : 0);
        EXPECT_EQ(h.Count(obj::o_tutorialcolorcontroller), c.shapes ? 0 : 1);
        EXPECT_EQ(h.Count(obj::o_colortut), c.shapes ? 0 : 9) << "no colour figure before stage 3";
        h.Calls().Clear();
        h.Step(1);
        EXPECT_EQ(h.Calls().Count("draw_circle"), c.circles);
        EXPECT_EQ(h.Calls().Count("draw_roundrect_ext"), c.rounded);
        EXPECT_EQ(h.Calls().Count("draw_rectangle"), c.shapes ? 8 : 0) << "the plain squares";
        if (!c.shapes) continue;  // the colour stage's faker: faker_table_test.cpp
        const int32_t faker = FakerShape(h);
        ASSERT_NE(faker, -1);
        for (int32_t id : All(h, obj::o_shape)) {
            EXPECT_EQ(Get(id, v::stage), c.points / 5 + 1);
            if (c.viable == 1) {
                EXPECT_EQ(Get(id, v::i_cantbefaker), id == faker ? 0 : 1);
            }
        }
    }
}

// Stage 1: only the faker reacts to the pointer; the other squares give no
// hover and take no pick. The faker's pick wins, and the room's next start
// shows stage 2, whose pick leads on to the colour stage.
TEST(Tutorial, ARightPickLeadsTheNextStartToTheNextStage) {
    GameHarness h({.seed = 8});
    ASSERT_TRUE(h.Started());
    EnterTutorial(h, 0);
    const int32_t faker = FakerShape(h);
    ASSERT_NE(faker, -1);
    for (int32_t id : All(h, obj::o_shape)) {
        if (id == faker) continue;
        ClickAt(h, Get(id, bv::x) + 100, Get(id, bv::y) + 100);
        EXPECT_EQ(Num(h.Global(v::cursorhover)), 0) << "no hover";
        EXPECT_EQ(Get(id, v::accusedstate), 0);
        break;
    }
    h.Step(2);
    EXPECT_EQ(h.Count(obj::o_validation), 0) << "no pick judged";
    EXPECT_EQ(Num(h.Global(v::points)), 0);

    ClickAt(h, Get(faker, bv::x) + 100, Get(faker, bv::y) + 100);
    EXPECT_THAT(h.Errors(), IsEmpty());
    EXPECT_EQ(Num(h.Global(v::won)), 1);
    EXPECT_EQ(Num(h.Global(v::points)), 5);
    EXPECT_EQ(Get(faker, v::accusedstate), -1);

    // The room starts again, as the transition would start it.
    h.SetGlobal(v::won, 0);
    h.Goto(rm::Tutorial);
    h.Step(1);
    EXPECT_THAT(h.Log(), HasSubstr("Viable fakers: 9\n"));
    const int32_t second = FakerShape(h);
    ASSERT_NE(second, -1);
    EXPECT_EQ(Get(second, v::stage), 2);
    ClickAt(h, Get(second, bv::x) + 100, Get(second, bv::y) + 100);
    EXPECT_EQ(Num(h.Global(v::points)), 10);

    h.SetGlobal(v::won, 0);
    h.Goto(rm::Tutorial);
    h.Step(1);
    EXPECT_EQ(h.Count(obj::o_shape), 0);
    EXPECT_EQ(h.Count(obj::o_colortut), 9);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// After the win the plain squares fade from 1 to 0.5 in 10 steps and stay;
// the faker keeps full strength.
TEST(Tutorial, AfterTheWinThePlainSquaresFadeToHalf) {
    GameHarness h({.seed = 5});
    ASSERT_TRUE(h.Started());
    EnterTutorial(h, 5);
    const int32_t faker = FakerShape(h);
    ASSERT_NE(faker, -1);
    ClickAt(h, Get(faker, bv::x) + 100, Get(faker, bv::y) + 100);
    ASSERT_EQ(Num(h.Global(v::won)), 1);
    h.Step(30);
    for (int32_t id : All(h, obj::o_shape)) EXPECT_NEAR(Get(id, bv::image_alpha), id == faker ? 1 : 0.5, 1e-6);
    // A plain square drawn at its own alpha; the drawing alpha back at 1.
    h.Calls().Clear();
    h.Step(1);
    const auto alphas = h.Calls().Named("draw_set_alpha");
    ASSERT_FALSE(alphas.empty());
    int halves = 0;
    for (const auto& call : alphas) halves += std::fabs(call.Num(0) - 0.5) < 1e-6;
    EXPECT_EQ(halves, 8);
    EXPECT_EQ(alphas.back().Num(0), 1);
}

// The colour figures' surround grows with the stage: bare inner squares in
// stage 3, then 0.7, 0.8 and full; a stage that matches no row keeps it full.
TEST(Tutorial, TheColourFiguresSurroundGrowsWithTheStage) {
    const struct {
        double points, borderscale;
    } cases[] = {{10, 0}, {15, 0.7}, {20, 0.8}, {25, 1}, {35, 1}, {12.5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "points " << c.points);
        GameHarness h({.seed = 2});
        ASSERT_TRUE(h.Started());
        EnterTutorial(h, c.points);
        ASSERT_EQ(h.Count(obj::o_colortut), 9);
        for (int32_t id : All(h, obj::o_colortut)) {
            EXPECT_NEAR(Get(id, v::borderscale), c.borderscale, 1e-9);
            EXPECT_EQ(Get(id, bv::image_speed), 0);
        }
    }
}

// The hints show only before the first point. In the key-map menu the key
// and button hints stand still; the mouse hint animates everywhere.
TEST(Tutorial, HintsShowBeforeTheFirstPointAndStandStillInTheKeyMap) {
    const int32_t hints[] = {obj::o_tutorialmousehint, obj::o_tutorialkeyhint, obj::o_tutorialbuttonhint};
    for (double points : {0.0, 5.0, 10.0}) {
        SCOPED_TRACE(testing::Message() << "points " << points);
        GameHarness h({.seed = 1});
        ASSERT_TRUE(h.Started());
        EnterTutorial(h, points);
        for (int32_t object : hints) {
            ASSERT_EQ(h.Count(object), 1);
            const int32_t id = All(h, object)[0];
            EXPECT_EQ(Get(id, bv::visible), points == 0 ? 1 : 0);
            EXPECT_NEAR(Get(id, bv::image_speed), 0.2, 1e-6);
        }
    }
    GameHarness h({.seed = 1});
    ASSERT_TRUE(h.Started());
    h.Step(1);
    puzzle_test::SetStartGlobals(h, {});
    h.Goto(rm::KeyMap);
    h.Step(1);
    for (int32_t object : hints) {
        const int32_t id = static_cast<int32_t>(Num(h.Call("instance_create_depth", {200, 200, 0, object})));
        EXPECT_NEAR(Get(id, bv::image_speed), object == obj::o_tutorialmousehint ? 0.2 : 0, 1e-6);
        EXPECT_EQ(Get(id, bv::visible), 1);
    }
    h.Step(10);
    for (int32_t object : hints)
        EXPECT_EQ(std::floor(Get(All(h, object)[0], bv::image_index)), object == obj::o_tutorialmousehint ? 2 : 0);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The tutorial's tile: its pattern drifts 0.1 right and 0.065 up a step and
// wraps by one period (60 x 40) without a jump, first after about 600 and
// 615 steps; it draws 4 x 5 copies of the pattern under its picture.
TEST(Tutorial, TheTilesPatternDriftsAndWrapsWithoutAJump) {
    GameHarness h({.seed = 1});
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    h.Goto(rm::LevelSelect);
    const std::vector<int32_t> tiles = All(h, obj::o_tutorialselect);
    ASSERT_EQ(tiles.size(), 1u);
    const int32_t tile = tiles[0];
    EXPECT_EQ(Get(tile, v::xw), 60);
    EXPECT_EQ(Get(tile, v::xh), 40);
    h.Calls().Clear();
    h.Step(1);
    int patterns = 0, pictures = 0;
    for (const auto& call : h.Calls().Named("draw_sprite_ext")) {
        patterns += call.Num(0) == spr::spr_tutorialpattern;
        pictures += call.Num(0) == spr::spr_tutorialpicture;
    }
    for (const auto& call : h.Calls().Named("draw_sprite")) pictures += call.Num(0) == spr::spr_tutorialpicture;
    EXPECT_EQ(patterns, 20);
    EXPECT_EQ(pictures, 1);

    double xx = Get(tile, v::xx), yy = Get(tile, v::yy);
    int xWrap = 0, yWrap = 0;
    for (int step = 2; step <= 640; ++step) {
        h.Step(1);
        const double nx = Get(tile, v::xx), ny = Get(tile, v::yy);
        // Continuous modulo the period: each step moves by exactly one drift.
        EXPECT_NEAR(std::remainder(nx - xx - 0.1, 60), 0, 1e-6) << "step " << step;
        EXPECT_NEAR(std::remainder(ny - yy + 0.065, 40), 0, 1e-6) << "step " << step;
        if (nx < xx && xWrap == 0) xWrap = step;
        if (ny > yy && yWrap == 0) yWrap = step;
        EXPECT_TRUE(nx > 0 && nx <= 60 + 1e-6) << nx;
        EXPECT_TRUE(ny >= -40 - 1e-6 && ny <= 0) << ny;
        xx = nx;
        yy = ny;
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(xWrap, 601);
    EXPECT_EQ(yWrap, 616);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_tutorial_test
