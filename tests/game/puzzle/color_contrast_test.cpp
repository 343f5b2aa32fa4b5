// The colour-contrast puzzle (which figure is the faker, and its greys:
// faker_table_test.cpp): candidates follow the points, the set-up
// distractions shift and turn the figures, a pick of the faker wins and
// reveals it (the background takes its grey, the other surrounds shrink), a
// wrong pick shrinks only the figure picked, a flicker fades a surround in
// ten rounded steps, and the level-select tile animates its miniatures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/game/levels/levels_support.h"
#include "tests/game/puzzle/puzzle_support.h"

namespace game_color_contrast_test {

using harness::GameHarness;
using puzzle_test::Num;
using puzzle_test::TestFrame;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using puzzle_test::All;
using puzzle_test::Get;
using puzzle_test::Set;

double Value(GameHarness& h, double colour) { return Num(h.Call("colour_get_value", {colour})); }
double Grey(GameHarness& h, double value) { return Num(h.Call("make_colour_hsv", {0, 0, value})); }

// A vertical move seen through the wrap across the room's top and bottom
// edges (720 pixels): the same when it differs by whole room heights.
bool SameMove(double a, double b) {
    const double r = std::fmod(std::fabs(a - b), 720);
    return r < 1e-3 || 720 - r < 1e-3;
}

int32_t Controller(GameHarness& h) { return All(h, obj::o_colorcontroller)[0]; }

void EnterColourRoom(GameHarness& h, const puzzle_test::Start& s) {
    h.Step(1);
    puzzle_test::SetStartGlobals(h, s);
    h.Goto(rm::ColorContrast);
    h.Step(1);
}

int32_t Faker(GameHarness& h) {
    const double rand = Get(Controller(h), v::rand);
    for (int32_t id : All(h, obj::o_colorparent))
        if (Get(id, v::iid) == rand) return id;
    return -1;
}

void Pick(GameHarness& h, int32_t id) {
    h.MouseTo(static_cast<int>(Get(id, bv::x)), static_cast<int>(Get(id, bv::y)));
    h.Step(1);
    h.Click(harness::mb::Left);
}

}  // namespace

// Candidates by score at the base difficulty: round(3 + 12 x points / 25).
// A figure that can never be the faker draws its inner square only.
TEST(ColourContrast, CandidatesGrowWithThePoints) {
    for (const auto& [points, viable] : {std::pair{0.0, 3}, {12.5, 9}, {25.0, 15}}) {
        SCOPED_TRACE(points);
        GameHarness h({.seed = 4});
        ASSERT_TRUE(h.Started());
        EnterColourRoom(h, {.points = points});
        EXPECT_THAT(h.Log(), HasSubstr("Viable fakers: " + std::to_string(viable) + "\n"));
        h.Calls().Clear();
        h.Step(1);
        int surrounds = 0, inners = 0;
        for (const auto& call : h.Calls().Named("draw_sprite_ext")) {
            if (call.Num(0) != spr::spr_colorfigure) continue;
            (call.Num(1) == 0 ? surrounds : inners) += 1;
        }
        EXPECT_EQ(surrounds, viable);
        EXPECT_EQ(inners, 15);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// Difficulty 3 shifts the figures by one drawn amount, the sign turning at
// figures 1, 3, 6, 8, 11 and 13, and they drift 0.3 a step; difficulty 2
// gives every figure one whole angle, and they spin 0.75 a step.
TEST(ColourContrast, SetUpDistractionsShiftAndTurnTheFigures) {
    const double pattern[15] = {1, -1, -1, 1, 1, 1, -1, -1, 1, 1, 1, -1, -1, 1, 1};
    const double sinks[15] = {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0};
    GameHarness h({.seed = 6});
    ASSERT_TRUE(h.Started());
    EnterColourRoom(h, {.flags = {1, 1, 0, 0, 0}});
    ASSERT_THAT(h.Errors(), IsEmpty());
    const std::vector<int32_t> figures = All(h, obj::o_colorparent);
    ASSERT_EQ(figures.size(), 15u);
    double off = 0;
    const double angle = Get(figures[0], bv::image_angle);
    for (size_t i = 0; i < figures.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(Get(figures[i], v::nid), static_cast<double>(i));
        const double placed = 145 + 215 * static_cast<double>(i / 5);
        const double shift = Get(figures[i], bv::y) - placed - (sinks[i] ? 0.3 : -0.3);
        if (i == 0) off = shift > 0 ? shift - 720 : shift;
        EXPECT_TRUE(SameMove(shift, pattern[i] * off)) << shift << " vs " << pattern[i] * off;
        EXPECT_EQ(Get(figures[i], bv::image_angle), angle);
        EXPECT_EQ(Get(figures[i], v::i_vertwrap), 1);
    }
    EXPECT_TRUE(off <= 0 && off >= -360) << off;
    EXPECT_NEAR(std::fmod(angle - 0.75, 1), 0, 1e-6) << "a whole angle, then one spin";
    // 60 more steps: nid 6 sinks 18 pixels, nid 5 rises 18.
    const double y5 = Get(figures[5], bv::y), y6 = Get(figures[6], bv::y);
    h.Step(60);
    EXPECT_TRUE(SameMove(Get(figures[5], bv::y) - y5, -18)) << Get(figures[5], bv::y) - y5;
    EXPECT_TRUE(SameMove(Get(figures[6], bv::y) - y6, 18)) << Get(figures[6], bv::y) - y6;
}

// A pick of the faker wins and reveals it: the background takes its grey
// (each channel coming to rest within 3 of it), it moves in front, and the
// other surrounds shrink to 0.4 in 24 steps while its own stays whole.
TEST(ColourContrast, PickingTheFakerWinsAndRevealsIt) {
    GameHarness h({.seed = 5});
    ASSERT_TRUE(h.Started());
    EnterColourRoom(h, {.points = 20});
    const int32_t ctrl = Controller(h), faker = Faker(h);
    ASSERT_NE(faker, -1);
    const double depth = Get(faker, bv::depth);
    Pick(h, faker);
    ASSERT_THAT(h.Errors(), IsEmpty());
    EXPECT_EQ(Num(h.Global(v::won)), 1);
    EXPECT_EQ(Num(h.Global(v::points)), 25);
    EXPECT_EQ(Get(ctrl, v::backalph), 0);
    EXPECT_EQ(Get(faker, bv::depth), depth - 1);
    EXPECT_EQ(Get(faker, v::accusedstate), -1);
    h.Step(60);
    for (int32_t id : All(h, obj::o_colorparent))
        EXPECT_NEAR(Get(id, v::borderscale), id == faker ? 1 : 0.4, 1e-6);
    const double fake = Value(h, Get(ctrl, v::fakecolor));
    const double blend = Num(h.Call("layer_background_get_blend",
                                    {h.Call("layer_background_get_id", {h.Call("layer_get_id", {"Backgrounds_1"})})}));
    EXPECT_NEAR(Value(h, blend), fake, 3) << "the background took the faker's grey";
}

// A wrong pick shrinks the figure picked, and no other candidate; the
// reveal waits. (Figures that can never be the faker show no surround.)
TEST(ColourContrast, AWrongPickShrinksOnlyThatFigure) {
    GameHarness h({.seed = 12});
    ASSERT_TRUE(h.Started());
    EnterColourRoom(h, {.points = 20});
    const int32_t ctrl = Controller(h), faker = Faker(h);
    int32_t wrong = -1;
    for (int32_t id : All(h, obj::o_colorparent))
        if (id != faker && Get(id, v::i_cantbefaker) == 0) wrong = id;
    ASSERT_NE(wrong, -1);
    Pick(h, wrong);
    h.Step(40);
    ASSERT_THAT(h.Errors(), IsEmpty());
    EXPECT_EQ(Num(h.Global(v::won)), 0);
    EXPECT_EQ(Get(ctrl, v::backalph), 1);
    for (int32_t id : All(h, obj::o_colorparent))
        EXPECT_NEAR(Get(id, v::borderscale), id == wrong || Get(id, v::i_cantbefaker) ? 0.4 : 1, 1e-6);
}

// A flicker runs ten steps, a quarter of the remaining way each, every
// channel rounded half to even; then the target is the grey reached.
TEST(ColourContrast, AFlickerFadesTheSurroundInTenRoundedSteps) {
    GameHarness h({.seed = 3});
    ASSERT_TRUE(h.Started());
    EnterColourRoom(h, {});
    const int32_t fig = All(h, obj::o_colorparent)[0];
    Set(fig, v::outercolor, Grey(h, 200));
    Set(fig, v::targetcolor, Grey(h, 40));
    Set(fig, v::blendamount, 10);
    {
        TestFrame t;
        t.F.on(fig).set(bv::alarm, 0, 1);
    }
    std::vector<double> seen;
    for (int k = 0; k < 12; ++k) {
        h.Step(1);
        seen.push_back(Value(h, Get(fig, v::outercolor)));
    }
    EXPECT_THAT(seen, ::testing::ElementsAre(160, 130, 108, 91, 78, 68, 61, 56, 52, 49, 49, 49));
    EXPECT_EQ(Get(fig, v::targetcolor), Get(fig, v::outercolor));
    EXPECT_EQ(Get(fig, v::blendamount), 0);
}

// In the colour stage of the tutorial the faker's grey is 60 x multiplier
// away, and a pick of the faker wins there too.
TEST(ColourContrast, TheTutorialsColourStageWinsOnTheFaker) {
    for (int64_t seed : {2, 9}) {
        SCOPED_TRACE(seed);
        GameHarness h({.seed = seed});
        ASSERT_TRUE(h.Started());
        h.Step(1);
        puzzle_test::SetStartGlobals(h, {.points = 10});
        h.Goto(rm::Tutorial);
        h.Step(1);
        const int32_t ctrl = All(h, obj::o_tutorialcolorcontroller)[0];
        EXPECT_EQ(std::fabs(Value(h, Get(ctrl, v::fakecolor)) - 128), 75);
        int32_t faker = -1;
        for (int32_t id : All(h, obj::o_colortut))
            if (Get(id, v::iid) == Get(ctrl, v::rand)) faker = id;
        ASSERT_NE(faker, -1);
        Pick(h, faker);
        EXPECT_EQ(Num(h.Global(v::won)), 1);
        EXPECT_EQ(Num(h.Global(v::points)), 15);
        EXPECT_EQ(Get(ctrl, v::backalph), 0);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// The level-select tile: 25 drawn miniatures with surrounds from 20 to 120
// around centres of grey 128, in five rows 25 apart, the even columns 12
// lower; one surround takes a new lightness every third step.
TEST(ColourContrast, TheTileAnimatesItsMiniatures) {
    GameHarness h({.seed = 1});
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    levels_test::Beat(h, 3);
    h.Goto(rm::LevelSelect);
    const std::vector<int32_t> tiles = All(h, obj::o_colorillusionselect);
    ASSERT_EQ(tiles.size(), 1u);
    const int32_t tile = tiles[0];
    // Right after creation: 26 surrounds from 20 to 120, centres grey 128.
    auto Surrounds = [&] {
        TestFrame t;
        const gs::Val outer = t.F.on(tile).get(v::outercolor);
        std::vector<double> out;
        for (int i = 0; i < Num(h.Call("array_length_1d", {outer})); ++i) out.push_back(Num(outer[i]));
        return out;
    };
    std::vector<double> before = Surrounds();
    ASSERT_EQ(before.size(), 26u);
    for (double c : before) {
        EXPECT_TRUE(Value(h, c) >= 20 && Value(h, c) <= 120) << Value(h, c);
        EXPECT_EQ(Num(h.Call("colour_get_saturation", {c})), 0);
    }
    EXPECT_EQ(Get(tile, v::centercolor), 8421504);
    h.Calls().Clear();
    h.Step(1);
    std::vector<harness::BuiltinCall> minis;
    for (const auto& call : h.Calls().Named("draw_sprite_ext"))
        if (call.Num(0) == spr::spr_colorminiature) minis.push_back(call);
    ASSERT_EQ(minis.size(), 50u);
    const double x = Get(tile, bv::x), y = Get(tile, bv::y);
    const double x0 = -(Get(tile, bv::sprite_width) / 4) - 19;
    const std::vector<double> drawn = Surrounds();
    for (int i = 0; i < 25; ++i) {
        SCOPED_TRACE(i);
        const int row = i / 5, column = i % 5;
        const auto& surround = minis[2 * i];
        const auto& centre = minis[2 * i + 1];
        EXPECT_EQ(surround.Num(1), 0);
        EXPECT_EQ(centre.Num(1), 1);
        EXPECT_NEAR(surround.Num(2), x + x0 + 25 * column, 1e-6);
        EXPECT_NEAR(surround.Num(3), y + 25 * row + (column % 2 == 0 ? -48 : -60), 1e-6);
        EXPECT_EQ(surround.Num(7), drawn[static_cast<size_t>(i)]);
        EXPECT_EQ(centre.Num(7), 8421504);
    }
    // One surround takes a new lightness (keeping saturation 0) in the step
    // after creation and then every third step.
    before = Surrounds();
    std::vector<int> changedAt;
    for (int k = 1; k <= 30; ++k) {
        h.Step(1);
        const std::vector<double> now = Surrounds();
        int differing = 0;
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] != before[i]) {
                ++differing;
                EXPECT_EQ(Num(h.Call("colour_get_saturation", {now[i]})), 0);
            }
        EXPECT_LE(differing, 1);
        if (differing) changedAt.push_back(k);
        before = now;
    }
    // A change may land on the same lightness or the undrawn entry; most do not.
    EXPECT_GE(changedAt.size(), 7u);
    for (int k : changedAt) EXPECT_EQ(k % 3, 0) << "changes every third step";
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_color_contrast_test
