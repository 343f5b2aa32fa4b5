// The anomalous-motion puzzle: the set-up turns every circle by its place
// in the grid and arms only the faker's timer, the faker alone runs between
// its frames, a pick is judged by the running timers, the flashlight and
// the bobbing follow their flags.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/puzzle/puzzle_support.h"

namespace game_anomalous_motion_test {

using harness::GameHarness;
using puzzle_test::Num;
using puzzle_test::Start;
using puzzle_test::TestFrame;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

void Enter(GameHarness& h, const Start& s) {
    h.Step(1);
    puzzle_test::SetStartGlobals(h, s);
    h.Goto(rm::AnomalousMotion);
    h.Step(1);
}

std::vector<int32_t> Circles(GameHarness& h) {
    std::vector<int32_t> out;
    const int n = h.Count(obj::o_anomalouscircle);
    for (int k = 0; k < n; ++k)
        out.push_back(h.Find(obj::o_anomalouscircle, k));
    return out;
}

template <typename V>
double Var(int32_t id, V var) {
    TestFrame t;
    return Num(t.F.on(id).get(var));
}
double Alarm(int32_t id, int n) {
    TestFrame t;
    return Num(t.F.on(id).get(bv::alarm, n));
}

int32_t Controller(GameHarness& h) {
    return h.Find(obj::o_anomalouscontrol, 0);
}

int32_t Faker(GameHarness& h) {
    const double rand = Var(Controller(h), v::rand);
    for (int32_t id : Circles(h))
        if (Var(id, v::iid) == rand) return id;
    return -4;
}

void Pick(GameHarness& h, int32_t id) {
    h.MouseTo(static_cast<int>(Var(id, bv::x)), static_cast<int>(Var(id, bv::y)));
    h.Step(1);
    h.Click(harness::mb::Left);
}

}  // namespace

// By score and flags: the eligible count, every circle's turn by its grid
// place, the faker's first rest (and no timer elsewhere), the start frame,
// and the flashlight on its layer, shown only with distraction 5.
TEST(AnomalousMotion, SetUpTurnsTheGridAndArmsOnlyTheFaker) {
    const struct {
        double points;
        std::vector<int> flags;
        int viable;
        bool flashlight;
    } cases[] = {
        {0, {0, 0, 0, 0, 0}, 1, false},
        {25, {0, 0, 0, 0, 0}, 15, false},
        {12.5, {0, 0, 0, 0, 0}, 8, false},
        {0, {0, 0, 0, 1, 0}, 15, true},
        {0, {0, 0, 0, 0, 1}, 15, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "points " << c.points << ", flash " << c.flashlight);
        GameHarness h({.seed = 6});
        ASSERT_TRUE(h.Started());
        Enter(h, {.points = c.points, .flags = c.flags});
        ASSERT_THAT(h.Errors(), IsEmpty());
        EXPECT_THAT(h.Log(), HasSubstr("Viable fakers: " + std::to_string(c.viable) + "\n"));
        const std::vector<int32_t> circles = Circles(h);
        ASSERT_EQ(circles.size(), 55u);
        const int32_t faker = Faker(h);
        ASSERT_NE(faker, -4);
        EXPECT_EQ(Var(faker, v::i_cantbefaker), 0);
        for (size_t k = 0; k < circles.size(); ++k) {
            const int32_t id = circles[k];
            const double row = std::floor(k / 11.0), col = static_cast<double>(k % 11);
            EXPECT_NEAR(Var(id, bv::image_angle), (col + row) / 10 * 360, 1e-9) << k;
            EXPECT_EQ(Var(id, bv::image_index), 3);
            EXPECT_EQ(Var(id, bv::image_speed), 0);
            EXPECT_EQ(Alarm(id, 1), -1);
            if (id == faker) {
                EXPECT_GE(Alarm(id, 0), 60);
                EXPECT_LE(Alarm(id, 0), 180);
            } else {
                EXPECT_EQ(Alarm(id, 0), -1) << k;
            }
        }
        EXPECT_NEAR(Var(circles[13], bv::image_angle), 108, 1e-9);
        EXPECT_NEAR(Var(circles[10], bv::image_angle), 360, 1e-9);
        ASSERT_EQ(h.Count(obj::o_flashlight), 1);
        const double light = Var(Controller(h), v::originalflashlight);
        EXPECT_EQ(Var(static_cast<int32_t>(light), bv::visible), c.flashlight ? 1 : 0);
        EXPECT_EQ(Num(h.Call("layer_get_visible", {lay::L_Flashlight})), c.flashlight ? 1 : 0);
    }
}

// Over many steps only the faker changes its frame: from frame 3 to an end
// frame (1 or N - 2 = 6), then between frame 4 and an end frame, half a
// frame per step at multiplier 1.25, resting on whole frames between runs.
// A pick on a still circle is a miss and fades it to half in 10 steps; the
// faker's pick wins while it rests too.
TEST(AnomalousMotion, OnlyTheFakerRunsAndItsTimerJudgesThePick) {
    GameHarness h({.seed = 17});
    ASSERT_TRUE(h.Started());
    Enter(h, {.points = 25});
    const std::vector<int32_t> circles = Circles(h);
    const int32_t faker = Faker(h);
    ASSERT_NE(faker, -4);
    // Each rest is cut short once its length was seen.
    std::vector<double> rests = {3};
    for (int step = 0; step < 120; ++step) {
        h.Step(1);
        const double speed = Var(faker, bv::image_speed);
        const double index = Var(faker, bv::image_index);
        if (speed == 0) {
            ASSERT_EQ(index, std::floor(index)) << "rests on a whole frame";
            if (index != rests.back() || step == 0) {
                if (index != rests.back()) rests.push_back(index);
                const double rest = Num(TestFrame().F.on(faker).get(bv::alarm, 0));
                EXPECT_TRUE(rest >= 59 && rest <= 180) << rest;
                TestFrame().F.on(faker).set(bv::alarm, 0, 1);
            }
        } else {
            ASSERT_EQ(std::abs(speed), 0.5);
            ASSERT_LE(Num(TestFrame().F.on(faker).get(bv::alarm, 0)), 0) << "the rest's alarm rang";
        }
    }
    ASSERT_GE(rests.size(), 4u);
    EXPECT_TRUE(rests[1] == 1 || rests[1] == 6) << rests[1];
    for (size_t k = 2; k < rests.size(); ++k) {
        if (k % 2 == 0) {
            EXPECT_EQ(rests[k], 4) << k;
        } else {
            EXPECT_TRUE(rests[k] == 1 || rests[k] == 6) << k << ": " << rests[k];
        }
    }
    for (int32_t id : circles)
        if (id != faker) {
            EXPECT_EQ(Var(id, bv::image_index), 3);
        }

    int32_t wrong = -4;
    for (int32_t id : circles)
        if (id != faker && Var(id, v::i_cantbefaker) == 0) wrong = id;
    ASSERT_NE(wrong, -4);
    Pick(h, wrong);
    EXPECT_EQ(Var(wrong, v::accusedstate), 1);
    EXPECT_EQ(Num(h.Global(v::won)), 0);
    EXPECT_NEAR(Var(wrong, bv::image_alpha), 0.95, 1e-6) << "fading from the pick's step";
    h.Step(8);
    EXPECT_NEAR(Var(wrong, bv::image_alpha), 0.55, 1e-6);
    h.Step(1);
    EXPECT_NEAR(Var(wrong, bv::image_alpha), 0.5, 1e-6);
    h.Step(40);
    while (Var(faker, bv::image_speed) != 0) h.Step(1);
    Pick(h, faker);
    EXPECT_EQ(Num(h.Global(v::won)), 1);
    EXPECT_EQ(Var(faker, v::accusedstate), -1);
    h.Step(12);
    EXPECT_EQ(Var(faker, bv::image_alpha), 1) << "the found faker keeps its opacity";
    for (int32_t id : circles)
        if (id != faker) {
            EXPECT_NEAR(Var(id, bv::image_alpha), 0.5, 1e-6);
        }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Distraction 4 bobs the grid: every circle moves by 0.7 x sin of the
// controller's phase, which grows by 0.01 a step and wraps at a full turn;
// distraction 3 blends every circle over to its second look in 10 steps,
// and both looks are drawn with the blend's alphas.
TEST(AnomalousMotion, TheGridBobsAndBlendsWithItsFlags) {
    GameHarness h({.seed = 2});
    ASSERT_TRUE(h.Started());
    Enter(h, {.points = 25, .flags = {0, 0, 1, 0, 0}});
    const std::vector<int32_t> circles = Circles(h);
    const int32_t controller = Controller(h);
    EXPECT_NEAR(Var(circles[0], bv::y) - 128, 0.7 * std::sin(1.5707963267948966 + 0.01), 1e-5);
    const struct {
        double phase, after;
    } phases[] = {{1.5707963267948966, 1.5807963267948966}, {4.7, 4.71}, {6.28, 6.29 - 6.28318530717959}};
    for (const auto& p : phases) {
        SCOPED_TRACE(p.phase);
        TestFrame().F.on(controller).set(v::levelsinus, p.phase);
        const double y0 = Var(circles[0], bv::y), yLast = Var(circles.back(), bv::y);
        h.Step(1);
        EXPECT_NEAR(Var(controller, v::levelsinus), p.after, 1e-9);
        EXPECT_NEAR(Var(circles[0], bv::y) - y0, 0.7 * std::sin(p.after), 1e-4);
        EXPECT_NEAR(Var(circles.back(), bv::y) - yLast, 0.7 * std::sin(p.after), 1e-4) << "the grid moves as one";
    }

    h.SetGlobal(v::distractions, puzzle_test::Array({0, 1, 0, 0, 0}));
    h.Step(5);
    EXPECT_NEAR(Var(circles[0], v::sprite), 0.5, 1e-9);
    h.Step(4);
    h.Calls().Clear();
    h.Step(1);
    EXPECT_NEAR(Var(circles[0], v::sprite), 1, 1e-9);
    int first = 0, second = 0;
    for (const auto& call : h.Calls().Named("draw_sprite_ext")) {
        if (call.Num(0) == static_cast<double>(spr::spr_anomalouscircle)) {
            ++first;
            EXPECT_NEAR(call.Num(8), 0, 1e-9);
        }
        if (call.Num(0) == static_cast<double>(spr::spr_anomalouscircle_alt)) {
            ++second;
            EXPECT_NEAR(call.Num(8), 1, 1e-9);
        }
    }
    EXPECT_EQ(first, 55);
    EXPECT_EQ(second, 55);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Turned by odd multiples of 36 degrees the pictures fall between texels:
// both looks of every circle are drawn with texture filtering on, and each
// circle puts the filter back as it found it (off) once drawn.
TEST(AnomalousMotion, TheCirclesAreDrawnFilteredAndTheFilterPutBack) {
    GameHarness h({.seed = 2});
    ASSERT_TRUE(h.Started());
    Enter(h, {.points = 25, .flags = {0, 0, 0, 0, 0}});
    h.Calls().Clear();
    h.Step(1);
    bool filtered = false;
    int drawn = 0, restored = 0;
    for (const auto& call : h.Calls().All()) {
        if (call.name == "gpu_set_texfilter") {
            if (!call.Num(0) && filtered) ++restored;
            filtered = call.Num(0) != 0;
        }
        if (call.name == "draw_sprite_ext" && (call.Num(0) == static_cast<double>(spr::spr_anomalouscircle) ||
                                               call.Num(0) == static_cast<double>(spr::spr_anomalouscircle_alt))) {
            ++drawn;
            EXPECT_TRUE(filtered) << "look " << call.Num(0) << " drawn unfiltered";
        }
    }
    EXPECT_EQ(drawn, 2 * 55);
    EXPECT_EQ(restored, 55);
    EXPECT_FALSE(filtered) << "the filter is left on after the circles";
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The bob of distraction 4 carries the grid up to 70 pixels either way;
// through a whole turn of its phase every circle (100 pixels across, its
// number label 40 pixels right of and below its middle) stays inside the
// 720-pixel window.
TEST(AnomalousMotion, EveryRowStaysInsideTheWindowAsTheGridBobs) {
    GameHarness h({.seed = 2});
    ASSERT_TRUE(h.Started());
    Enter(h, {.points = 25, .flags = {0, 0, 1, 0, 0}});
    const std::vector<int32_t> circles = Circles(h);
    ASSERT_EQ(circles.size(), 55u);
    double top = 1e9, bottom = -1e9;
    for (int step = 0; step < 640; ++step) {
        for (int32_t id : circles) {
            top = std::min(top, Var(id, bv::y) - 50);
            bottom = std::max(bottom, Var(id, bv::y) + 50);
        }
        h.Step(1);
    }
    EXPECT_GE(top, 0);
    EXPECT_LE(bottom, 720);
    EXPECT_LT(top, 20) << "the grid did not bob up";
    EXPECT_GT(bottom, 700) << "the grid did not bob down";
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// A room without the "L_Flashlight" layer gets no flashlight, and the
// controller showing and hiding it with distraction 5 raises no error.
TEST(AnomalousMotion, ARoomWithoutTheFlashlightLayerRunsWithoutOne) {
    gamepack::RoomDesc room = harness::NewFixtureRoom();
    harness::PlaceInstance(room, obj::o_anomalouscontrol, 0, 0, 1);
    for (int k = 0; k < 3; ++k) harness::PlaceInstance(room, obj::o_anomalouscircle, 200 + 150 * k, 300, 2 + k);
    for (int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        GameHarness h({.seed = 5, .room = harness::FixtureRoom{rm::AnomalousMotion, room}});
        ASSERT_TRUE(h.Started());
        Enter(h, {.points = 25, .flags = {0, 0, 0, flag, 0}});
        h.Step(3);
        EXPECT_THAT(h.Errors(), IsEmpty());
        EXPECT_EQ(h.Count(obj::o_flashlight), 0);
        EXPECT_EQ(Var(Controller(h), v::originalflashlight), -4);
        EXPECT_EQ(Circles(h).size(), 3u);
    }
}

}  // namespace game_anomalous_motion_test
