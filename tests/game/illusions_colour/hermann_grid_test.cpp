// The Hermann-grid puzzle: the controller lays 28 dots on the crossings and
// makes only the faker's dot faintly visible, a pick is judged by the dot's
// opacity, covers fade over dots out of play, the travelling objects start
// on the grid lines, and the drift moves the grid with its dots.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/puzzle/puzzle_support.h"

namespace game_hermann_grid_test {

using harness::GameHarness;
using puzzle_test::Num;
using puzzle_test::Start;
using puzzle_test::TestFrame;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using puzzle_test::All;

void Enter(GameHarness& h, const Start& s) {
    h.Step(1);
    puzzle_test::SetStartGlobals(h, s);
    h.Goto(rm::HermannGrid);
    h.Step(1);
}

template <typename V>
double Var(int32_t id, V var) {
    TestFrame t;
    return Num(t.F.on(id).get(var));
}

int32_t Controller(GameHarness& h) {
    return h.Find(obj::o_hermanncontroller, 0);
}

int32_t Faker(GameHarness& h) {
    const double rand = Var(Controller(h), v::rand);
    for (int32_t id : All(h, obj::o_scintdot))
        if (Var(id, v::iid) == rand) return id;
    return -4;
}

void Pick(GameHarness& h, int32_t id) {
    h.MouseTo(static_cast<int>(Var(id, bv::x)), static_cast<int>(Var(id, bv::y)));
    h.Step(1);
    h.Click(harness::mb::Left);
}

}  // namespace

// By score, flags and multiplier: the 28 dots on the crossings, numbered
// row by row, the eligible count, the faker's target opacity and its fade
// in (0.02 a step, 0.36 once, then the target), every other dot
// invisible, covers over the dots out of play and the short hit box of the
// last dot of each row.
TEST(HermannGrid, SetUpShowsOnlyTheFakersDotFaintly) {
    const struct {
        double points;
        std::vector<int> flags;
        double diffmultiplier;
        int viable;
    } cases[] = {
        {0, {0, 0, 0, 0, 0}, 1, 4},
        {25, {0, 0, 0, 0, 0}, 2, 28},
        {12.5, {0, 0, 0, 0, 0}, 1, 16},
        {0, {0, 0, 0, 0, 1}, 1, 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "points " << c.points << ", multiplier " << c.diffmultiplier);
        GameHarness h({.seed = 12});
        ASSERT_TRUE(h.Started());
        Enter(h, {.points = c.points, .flags = c.flags, .diffmultiplier = c.diffmultiplier});
        ASSERT_THAT(h.Errors(), IsEmpty());
        EXPECT_THAT(h.Log(), HasSubstr("Viable fakers: " + std::to_string(c.viable) + "\n"));
        const std::vector<int32_t> dots = All(h, obj::o_scintdot);
        ASSERT_EQ(dots.size(), 28u);
        const int32_t faker = Faker(h);
        ASSERT_NE(faker, -4);
        const double target = 0.35 * c.diffmultiplier;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 7; ++j) {
                const int32_t id = dots[static_cast<size_t>(7 * i + j)];
                EXPECT_EQ(Var(id, bv::x), 76 + 180 * j);
                EXPECT_EQ(Var(id, bv::y), 96 + 180 * i);
                EXPECT_EQ(Var(id, v::iid), 7 * i + j);
                EXPECT_EQ(Var(id, v::i_right), j == 6 ? 40 : 80);
                EXPECT_NEAR(Var(id, v::alphmax), id == faker ? target : 0, 1e-9);
                EXPECT_NEAR(Var(id, v::alph), id == faker ? 0.02 : 0, 1e-9);
            }
        int covered = 0;
        for (int step = 2; step <= 20; ++step) {
            h.Step(1);
            const double want = step <= 17 ? 0.02 * step : step == 18 ? 0.36 : 0.35;
            if (c.diffmultiplier == 1) {
                EXPECT_NEAR(Var(faker, v::alph), want, 1e-9) << step;
            }
        }
        for (int32_t id : dots) {
            if (id != faker) {
                EXPECT_EQ(Var(id, v::alph), 0);
            }
            EXPECT_NEAR(Var(id, v::vanish), Var(id, v::i_cantbefaker) != 0 ? 1 : 0, 1e-9);
            covered += Var(id, v::vanish) > 0.999;
        }
        EXPECT_EQ(covered, 28 - c.viable);
        EXPECT_NEAR(Var(faker, v::alph), target > 0.4 ? 0.4 : target, 1e-9);
    }
}

// A pick on an invisible dot is a miss and covers it; the faker's faint
// dot wins and then brightens to full. With multiplier 0 even the faker
// stays invisible and its pick is a miss.
TEST(HermannGrid, ThePickIsJudgedByTheDotsOpacity) {
    for (double multiplier : {1.0, 0.0}) {
        SCOPED_TRACE(multiplier);
        GameHarness h({.seed = 31});
        ASSERT_TRUE(h.Started());
        Enter(h, {.points = 25, .diffmultiplier = multiplier});
        const int32_t faker = Faker(h);
        ASSERT_NE(faker, -4);
        const std::vector<int32_t> dots = All(h, obj::o_scintdot);
        const int32_t wrong = dots[0] == faker ? dots[1] : dots[0];
        h.Step(30);
        Pick(h, wrong);
        EXPECT_EQ(Var(wrong, v::accusedstate), 1);
        h.Step(40);
        EXPECT_EQ(Var(wrong, v::vanish), 1);
        Pick(h, faker);
        if (multiplier == 0) {
            EXPECT_EQ(Num(h.Global(v::won)), 0);
            EXPECT_EQ(Var(faker, v::accusedstate), 1);
            EXPECT_EQ(Var(faker, v::alph), 0);
            continue;
        }
        EXPECT_EQ(Num(h.Global(v::won)), 1);
        EXPECT_EQ(Var(faker, v::accusedstate), -1);
        h.Step(20);
        EXPECT_EQ(Var(faker, v::alph), 1);
        for (int32_t id : dots)
            if (id != faker) {
                EXPECT_EQ(Var(id, v::alph), 0);
            }
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// create_moving_object, called by the controller: the object starts near or
// far outside an edge on a track through the dots (shifted by the offsets),
// moved along by its head start, with its fade that much closer (one step
// at the least); it fades out over 10 steps and is gone.
TEST(HermannGrid, TravellingObjectsStartOnTheGridLines) {
    GameHarness h({.seed = 40});
    ASSERT_TRUE(h.Started());
    Enter(h, {.points = 25});
    const int32_t controller = Controller(h);
    const struct {
        int32_t object;
        std::vector<double> args;  // after the object
        double alarm;
    } calls[] = {
        {obj::o_HermannDistraction, {300, 600, 8}, 480},
        {obj::o_HermannDistraction, {300, 600, 8, 220}, 260},
        {obj::o_HermannShadow, {400, 700, 5, 600}, 1},
        {obj::o_HermannShadow, {400, 700, 3, 0, 33, -12}, 500},
        {obj::o_HermannDistraction, {300, 600, 6, 20, 33, -12}, 460},
    };
    for (const auto& c : calls)
        for (int repeat = 0; repeat < 6; ++repeat) {
            SCOPED_TRACE(testing::Message() << c.object << " with " << c.args.size() << " arguments");
            h.Call("instance_destroy", {obj::o_HermannDistraction});
            h.Call("instance_destroy", {obj::o_HermannShadow});
            TestFrame t;
            for (auto _ : t.F.with(controller)) {
                const auto& a = c.args;
                if (a.size() == 3) t.F.script(krl_Script_create_moving_object, c.object, a[0], a[1], a[2]);
                if (a.size() == 4) t.F.script(krl_Script_create_moving_object, c.object, a[0], a[1], a[2], a[3]);
                if (a.size() == 6)
                    t.F.script(krl_Script_create_moving_object, c.object, a[0], a[1], a[2], a[3], a[4], a[5]);
            }
            const std::vector<int32_t> made = All(h, c.object);
            ASSERT_EQ(made.size(), 1u);
            const int32_t id = made[0];
            const double near = c.args[0], far = c.args[1], speed = c.args[2];
            const double head = c.args.size() > 3 ? c.args[3] : 0;
            const double xoff = c.args.size() > 4 ? c.args[4] : 0, yoff = c.args.size() > 5 ? c.args[5] : 0;
            const double x = Var(id, bv::x), y = Var(id, bv::y), dir = Var(id, bv::direction);
            EXPECT_NEAR(Var(id, bv::speed), speed, 1e-6);
            EXPECT_EQ(Num(TestFrame().F.on(id).get(bv::alarm, 0)), c.alarm);
            const double along = speed * head;
            if (dir == 0 || dir == 180) {
                EXPECT_EQ(std::fmod(y - yoff - 96, 180), 0) << y;
                EXPECT_TRUE(y - yoff >= 96 && y - yoff <= 636) << y;
                EXPECT_NEAR(x, dir == 0 ? -near + along : 1280 + far - along, 1e-3);
            } else {
                ASSERT_TRUE(dir == 270 || dir == 90) << dir;
                EXPECT_EQ(std::fmod(x - xoff - 76, 180), 0) << x;
                EXPECT_TRUE(x - xoff >= 76 && x - xoff <= 1156) << x;
                EXPECT_NEAR(y, dir == 270 ? -near + along : 720 + far - along, 1e-3);
            }
        }
    // The last one fades: it is gone 10 steps after its alarm first rings
    // (brought near here).
    const int32_t last = All(h, obj::o_HermannDistraction)[0];
    TestFrame().F.on(last).set(bv::alarm, 0, 2);
    h.Step(2 + 8);
    EXPECT_EQ(Num(h.Call("instance_exists", {last})), 1);
    EXPECT_NEAR(Var(last, bv::image_alpha), 0.1, 1e-6);
    h.Step(1);
    EXPECT_EQ(Num(h.Call("instance_exists", {last})), 0);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The flags: 20 travelling discs and 10 shadows at the start, the grid
// picture by flags 5 and 6, and with flag 3 the "Bg" layer and every dot
// drifting by the controller's delta (one axis only), the dots wrapping.
TEST(HermannGrid, DistractionsFillAndDriftTheGrid) {
    GameHarness h({.seed = 9});
    ASSERT_TRUE(h.Started());
    Enter(h, {.points = 25, .flags = {1, 1, 1, 0, 0}});
    ASSERT_THAT(h.Errors(), IsEmpty());
    EXPECT_GE(All(h, obj::o_HermannDistraction).size(), 20u);
    EXPECT_GE(All(h, obj::o_HermannShadow).size(), 10u);
    const int32_t controller = Controller(h);
    const double xdelta = Var(controller, v::xdelta), ydelta = Var(controller, v::ydelta);
    EXPECT_TRUE((std::abs(xdelta) == 0.75 && ydelta == 0) || (xdelta == 0 && std::abs(ydelta) == 0.5))
        << xdelta << ", " << ydelta;
    const std::vector<int32_t> dots = All(h, obj::o_scintdot);
    for (int32_t id : dots) {
        EXPECT_EQ(Var(id, v::i_wrapped), 1);
        EXPECT_EQ(Var(id, v::i_right), 80);
        EXPECT_EQ(Var(id, v::i_horwrap), xdelta != 0 ? 1 : -1);
    }
    const double layerX = Num(h.Call("layer_get_x", {lay::Bg})), layerY = Num(h.Call("layer_get_y", {lay::Bg}));
    const double dotX = Var(dots[8], bv::x), dotY = Var(dots[8], bv::y);
    h.Step(10);
    EXPECT_NEAR(Num(h.Call("layer_get_x", {lay::Bg})) - layerX, 10 * xdelta, 1e-6);
    EXPECT_NEAR(Num(h.Call("layer_get_y", {lay::Bg})) - layerY, 10 * ydelta, 1e-6);
    EXPECT_NEAR(Var(dots[8], bv::x) - dotX, 10 * xdelta, 1e-3);
    EXPECT_NEAR(Var(dots[8], bv::y) - dotY, 10 * ydelta, 1e-3);

    const struct {
        std::vector<int> flags;
        int32_t picture, dot;
        double frame;
    } looks[] = {{{0, 0, 0, 0, 0}, spr::spr_hermanngrid, spr::spr_scintdot, 0},
                 {{0, 0, 0, 1, 0}, spr::spr_hermanngrid_d5, spr::spr_scintdot_alt, 0},
                 {{0, 0, 0, 0, 1}, spr::spr_hermanngrid_d6, spr::spr_scintdot, 1},
                 {{0, 0, 0, 1, 1}, spr::spr_hermanngrid_d5, spr::spr_scintdot_alt, 0}};
    for (const auto& l : looks) {
        h.SetGlobal(v::distractions, puzzle_test::Array(std::vector<double>(l.flags.begin(), l.flags.end())));
        h.Step(1);
        const gs::Val element = h.Call("layer_background_get_id", {lay::Bg});
        EXPECT_EQ(Num(h.Call("layer_background_get_sprite", {element})), l.picture);
        EXPECT_EQ(Var(dots[3], bv::sprite_index), l.dot);
        EXPECT_EQ(Var(dots[3], bv::image_index), l.frame);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_hermann_grid_test
