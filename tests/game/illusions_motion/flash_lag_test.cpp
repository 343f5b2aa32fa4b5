// The flash-lag puzzle (only the faker's flash displaced:
// faker_table_test.cpp): the distraction flags set the figures' pace and
// flash window, the ticks and flash squares are drawn where the figures'
// angles put them, and after a wrong pick or a win the figures stop where
// their flash shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/puzzle/puzzle_support.h"

namespace game_flash_lag_test {

using harness::GameHarness;
using puzzle_test::Num;
using puzzle_test::Start;
using puzzle_test::TestFrame;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

constexpr double kPi = 3.14159265358979323846;

void Enter(GameHarness& h, const Start& s) {
    h.Step(1);
    puzzle_test::SetStartGlobals(h, s);
    h.Goto(rm::FlashLag);
    h.Step(1);
}

std::vector<int32_t> Figures(GameHarness& h) {
    std::vector<int32_t> out;
    const int n = h.Count(obj::o_flashlag);
    for (int k = 0; k < n; ++k)
        out.push_back(h.Find(obj::o_flashlag, k));
    return out;
}

double Var(int32_t id, gs::GameVar var) {
    TestFrame t;
    return Num(t.F.on(id).get(var));
}
double Var(int32_t id, gs::BuiltinVar var) {
    TestFrame t;
    return Num(t.F.on(id).get(var));
}

double Rand(GameHarness&) {
    TestFrame t;
    return Num(t.F.on(obj::o_flashcontrol).get(v::rand));
}

int32_t Faker(GameHarness& h) {
    for (int32_t id : Figures(h))
        if (Var(id, v::iid) == Rand(h)) return id;
    return -4;
}

void Pick(GameHarness& h, int32_t id) {
    h.MouseTo(static_cast<int>(Var(id, bv::x)), static_cast<int>(Var(id, bv::y)));
    h.Step(1);
    h.Click(harness::mb::Left);
}

double Wrap360(double a) {
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360 : a;
}

}  // namespace

// Per flag row and score: the eligible count, the pace of the first step,
// the flash window and the number's place. (Which flash is displaced, and by
// how much: faker_table_test.cpp.)
TEST(FlashLag, SetUpPacesTheFiguresByTheFlags) {
    const struct {
        double points;
        std::vector<int> flags;
        double diffmultiplier;
        int viable;
        double angle, flashdeg, flashrange, number_y;
    } cases[] = {
        {0, {0, 0, 0, 0, 0}, 1.25, 1, 1, 30, 3, 70},   {25, {0, 0, 0, 0, 0}, 2, 8, 1, 30, 3, 70},
        {12.5, {0, 0, 0, 0, 0}, 1.25, 5, 1, 30, 3, 70}, {0, {0, 0, 1, 0, 0}, 1.25, 8, 2, 60, 6, 70},
        {0, {0, 0, 0, 1, 0}, 1.25, 8, 5, 30, 15, 100}, {0, {0, 0, 1, 1, 0}, 0.5, 8, 10, 60, 30, 100},
        {0, {1, 0, 0, 0, 0}, 1.25, 8, 1, 30, 3, 70},
    };
    for (const auto& c : cases)
        for (int64_t seed : {3, 8}) {
            SCOPED_TRACE(testing::Message() << "points " << c.points << ", flags " << c.flags[0] << c.flags[1]
                                            << c.flags[2] << c.flags[3] << c.flags[4] << ", seed " << seed);
            GameHarness h({.seed = seed});
            ASSERT_TRUE(h.Started());
            Enter(h, {.points = c.points, .flags = c.flags, .diffmultiplier = c.diffmultiplier});
            ASSERT_THAT(h.Errors(), IsEmpty());
            EXPECT_THAT(h.Log(), HasSubstr("Viable fakers: " + std::to_string(c.viable) + "\n"));
            const std::vector<int32_t> figures = Figures(h);
            ASSERT_EQ(figures.size(), 8u);
            for (int32_t id : figures) {
                EXPECT_EQ(Var(id, bv::image_angle), c.angle);
                EXPECT_EQ(Var(id, v::flashdeg), c.flashdeg);
                EXPECT_EQ(Var(id, v::flashrange), c.flashrange);
                EXPECT_EQ(Var(id, v::number_y), c.number_y);
                EXPECT_EQ(Var(id, v::moving), 1);
                EXPECT_EQ(Var(id, v::display), Var(id, v::i_cantbefaker) == 0 ? 1 : 0) << "only in play";
                const double startoff = Var(id, v::startoff);
                EXPECT_TRUE(startoff >= -15 && startoff <= 15) << startoff;
            }
        }
}

// The ticks: while the bar is within the window of a multiple of 30 every
// figure draws its tick on that multiple (plus its turn), the faker's 5
// degrees behind; outside the window no tick is drawn.
TEST(FlashLag, TicksStandOnTheFlashAnglesAndTheFakersLags) {
    GameHarness h({.seed = 21});
    ASSERT_TRUE(h.Started());
    Enter(h, {.points = 25});
    const std::vector<int32_t> figures = Figures(h);
    const struct {
        int steps;      // before the frame that is looked at
        double angle;   // the bars' angle in that frame
        int ticks;
    } frames[] = {{0, 2, 8}, {0, 3, 8}, {0, 4, 0}, {21, 26, 0}, {0, 27, 8}, {2, 30, 8}, {2, 33, 8}, {0, 34, 0}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.angle);
        h.Step(f.steps);
        h.Calls().Clear();
        h.Step(1);
        int ticks = 0;
        for (int32_t id : figures) {
            ASSERT_EQ(Var(id, bv::image_angle), f.angle);
            const double x = Var(id, bv::x), y = Var(id, bv::y);
            for (const auto& call : h.Calls().Named("draw_line_width_color")) {
                const double dx = call.Num(0) - x, dy = call.Num(1) - y;
                if (std::abs(std::hypot(dx, dy) - 90) > 0.01) continue;
                ++ticks;
                EXPECT_EQ(call.Num(4), 5);
                EXPECT_NEAR(std::hypot(call.Num(2) - x, call.Num(3) - y), 150, 0.01);
                const double drawn = Wrap360(std::atan2(-dy, dx) * 180 / kPi);
                const double want =
                    Wrap360(std::round(f.angle / 30) * 30 + Var(id, v::offset) + Var(id, v::startoff));
                EXPECT_NEAR(std::min(std::abs(drawn - want), 360 - std::abs(drawn - want)), 0, 0.01)
                    << "figure " << Var(id, v::iid);
            }
        }
        EXPECT_EQ(ticks, f.ticks);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Only figures in play flash: at the base difficulty the figures left out
// of play draw no tick, at any score.
TEST(FlashLag, OnlyFiguresInPlayFlash) {
    for (const auto& [points, viable] : {std::pair{0.0, 1}, std::pair{12.5, 5}, std::pair{25.0, 8}}) {
        SCOPED_TRACE(points);
        GameHarness h({.seed = 21});
        ASSERT_TRUE(h.Started());
        Enter(h, {.points = points});
        h.Calls().Clear();
        h.Step(1);
        std::vector<int32_t> ticking;
        for (int32_t id : Figures(h)) {
            ASSERT_EQ(Var(id, bv::image_angle), 2) << "within the flash window";
            const double x = Var(id, bv::x), y = Var(id, bv::y);
            for (const auto& call : h.Calls().Named("draw_line_width_color"))
                if (std::abs(std::hypot(call.Num(0) - x, call.Num(1) - y) - 90) <= 0.01) ticking.push_back(id);
        }
        EXPECT_EQ(static_cast<int>(ticking.size()), viable);
        for (int32_t id : ticking) EXPECT_EQ(Var(id, v::i_cantbefaker), 0) << "a figure out of play flashed";
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// A wrong pick stops that figure where its tick shows and fades it to half;
// the others run on. The faker's pick wins, and every figure runs on at
// double pace to its next flash angle and stops there.
TEST(FlashLag, FiguresStopOnTheirFlashAfterAWrongPickAndAfterTheWin) {
    GameHarness h({.seed = 13});
    ASSERT_TRUE(h.Started());
    Enter(h, {.points = 25});
    const std::vector<int32_t> figures = Figures(h);
    const int32_t faker = Faker(h);
    ASSERT_NE(faker, -4);
    const int32_t wrong = figures[0] == faker ? figures[1] : figures[0];
    Pick(h, wrong);
    EXPECT_EQ(Var(wrong, v::accusedstate), 1);
    EXPECT_EQ(Num(h.Global(v::won)), 0);
    h.Step(40);
    EXPECT_EQ(Var(wrong, v::moving), 0);
    EXPECT_EQ(std::fmod(Var(wrong, bv::image_angle), 30.0), 0);
    EXPECT_EQ(Var(wrong, bv::image_alpha), 0.5);
    const double stoppedAt = Var(wrong, bv::image_angle);
    for (int32_t id : figures)
        if (id != wrong) {
            EXPECT_EQ(Var(id, v::moving), 1);
        }

    Pick(h, faker);
    ASSERT_EQ(Num(h.Global(v::won)), 1);
    const double before = Var(figures[2] == faker ? figures[3] : figures[2], bv::image_angle);
    h.Step(1);
    const double after = Var(figures[2] == faker ? figures[3] : figures[2], bv::image_angle);
    EXPECT_TRUE(after - before == 2 || std::fmod(after, 30.0) == 0) << before << " -> " << after;
    h.Step(20);
    for (int32_t id : figures) {
        EXPECT_EQ(Var(id, v::moving), 0);
        EXPECT_EQ(std::fmod(Var(id, bv::image_angle), 30.0), 0);
        EXPECT_EQ(Var(id, bv::image_alpha), id == wrong ? 0.5 : 1);
    }
    EXPECT_EQ(Var(wrong, bv::image_angle), stoppedAt);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The sliding form: the square crosses the figure five pixels a step and,
// while it passes the middle, the flash square shows below it, the faker's
// 25 pixels to the right; a wrong pick stops a figure at the middle.
TEST(FlashLag, SlidingSquaresFlashBelowTheMiddle) {
    GameHarness h({.seed = 4});
    ASSERT_TRUE(h.Started());
    Enter(h, {.points = 25, .flags = {0, 0, 0, 1, 0}});
    const std::vector<int32_t> figures = Figures(h);
    ASSERT_EQ(Var(figures[0], bv::image_angle), 5);
    h.Step(34);  // to 175
    int shown = 0;
    for (double angle : {180.0, 185.0, 190.0}) {
        h.Calls().Clear();
        h.Step(1);
        for (int32_t id : figures) {
            ASSERT_EQ(Var(id, bv::image_angle), angle);
            const double x = Var(id, bv::x), y = Var(id, bv::y);
            for (const auto& call : h.Calls().Named("draw_rectangle")) {
                if (call.Num(1) != y + 32 || std::abs((call.Num(0) + call.Num(2)) / 2 - x) > 30) continue;
                ++shown;
                EXPECT_EQ(call.Num(3), y + 48);
                EXPECT_EQ((call.Num(0) + call.Num(2)) / 2, x - Var(id, v::offset) * 5) << Var(id, v::iid);
            }
        }
    }
    EXPECT_EQ(shown, 24) << "every figure, in all three frames";
    h.Step(34);  // 360 wraps to 0: nothing is drawn at the ends
    h.Calls().Clear();
    h.Step(1);
    ASSERT_EQ(Var(figures[0], bv::image_angle), 5);
    for (int32_t id : figures)
        for (const auto& call : h.Calls().Named("draw_rectangle"))
            EXPECT_FALSE(call.Num(1) == Var(id, bv::y) - 8 || call.Num(1) == Var(id, bv::y) + 32);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_flash_lag_test
