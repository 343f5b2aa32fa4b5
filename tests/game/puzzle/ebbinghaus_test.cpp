// The Ebbinghaus puzzle (the one disc that differs from the base radius and
// the surrounds on their line: faker_table_test.cpp): candidates follow the
// points; a pick of the faker wins (guide lines, the glide to the win
// places), a wrong pick is a miss; the drawing of the disc, the circles and
// the ring; the figures of the level select are only shown; the tile turns
// its four miniatures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/levels/levels_support.h"
#include "tests/game/puzzle/puzzle_support.h"

namespace game_ebbinghaus_test {

using harness::GameHarness;
using puzzle_test::Num;
using puzzle_test::TestFrame;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using puzzle_test::All;
using puzzle_test::Get;
using puzzle_test::Set;

int32_t Controller(GameHarness& h) { return All(h, obj::o_ebbinghauscontroller)[0]; }
std::vector<int32_t> Figures(GameHarness& h) { return All(h, obj::o_ebbinghaus); }

void Enter(GameHarness& h, const puzzle_test::Start& s) {
    h.Step(1);
    puzzle_test::SetStartGlobals(h, s);
    h.Goto(rm::Ebbinghaus);
    h.Step(1);
}

int32_t Faker(GameHarness& h) {
    const double rand = Get(Controller(h), v::rand);
    for (int32_t id : Figures(h))
        if (Get(id, v::iid) == rand) return id;
    return -1;
}

void Pick(GameHarness& h, int32_t id) {
    h.MouseTo(static_cast<int>(std::lround(Get(id, bv::x))), static_cast<int>(std::lround(Get(id, bv::y))));
    h.Step(1);
    h.Click(harness::mb::Left);
}

// The circles drawn around (cx, cy) within `reach`, by radius.
std::vector<harness::BuiltinCall> CirclesNear(GameHarness& h, double cx, double cy, double reach) {
    std::vector<harness::BuiltinCall> out;
    for (const auto& call : h.Calls().Named("draw_circle_color"))
        if (std::hypot(call.Num(0) - cx, call.Num(1) - cy) <= reach) out.push_back(call);
    return out;
}

}  // namespace

// Candidates at the base difficulty: round(1 + 14 x points / 25); with a
// distraction on every figure is one.
TEST(Ebbinghaus, CandidatesGrowWithThePoints) {
    struct Case {
        double points;
        std::vector<int> flags;
        int viable;
    };
    for (const Case& c : {Case{0, {0, 0, 0, 0, 0}, 1}, Case{12.5, {0, 0, 0, 0, 0}, 8},
                          Case{25, {0, 0, 0, 0, 0}, 15}, Case{0, {0, 0, 1, 0, 0}, 15}}) {
        SCOPED_TRACE(c.points);
        GameHarness h({.seed = 4});
        ASSERT_TRUE(h.Started());
        Enter(h, {.points = c.points, .flags = c.flags});
        EXPECT_THAT(h.Log(), HasSubstr("Viable fakers: " + std::to_string(c.viable) + "\n"));
        int candidates = 0;
        for (int32_t id : Figures(h)) candidates += Get(id, v::i_cantbefaker) == 0;
        EXPECT_EQ(candidates, c.viable);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// The faker's pick wins: it is judged the faker, moves 50 nearer, every
// path ends, it draws its guide lines along its disc across the room, the
// surrounds fade to a tenth and the figures glide to their win places (the
// first five down and right, the last five up and left, the middle row back
// to its start x).
TEST(Ebbinghaus, PickingTheFakerWinsAndTheFiguresGlide) {
    GameHarness h({.seed = 5});
    ASSERT_TRUE(h.Started());
    Enter(h, {.points = 20, .flags = {0, 0, 1, 0, 0}});
    const int32_t faker = Faker(h);
    ASSERT_NE(faker, -1);
    const double depth = Get(faker, bv::depth);
    for (int32_t id : Figures(h)) EXPECT_NE(Get(id, bv::path_speed), 0) << "the figures follow their path";
    Pick(h, faker);
    ASSERT_THAT(h.Errors(), IsEmpty());
    EXPECT_EQ(Num(h.Global(v::won)), 1);
    EXPECT_EQ(Num(h.Global(v::points)), 25);
    EXPECT_EQ(Get(faker, v::accusedstate), -1);
    EXPECT_EQ(Get(faker, bv::depth), depth - 50);
    for (int32_t id : Figures(h)) EXPECT_EQ(Num(h.Call("variable_instance_get", {id, "path_index"})), -1);

    h.Calls().Clear();
    h.Step(1);
    const double px = std::round(Get(faker, bv::x)), py = std::round(Get(faker, bv::y)), r = Get(faker, v::r);
    const auto lines = h.Calls().Named("draw_line");
    ASSERT_EQ(lines.size(), 4u);
    const double want[4][4] = {
        {px - r, 0, px - r, 720}, {px + r + 1, 0, px + r + 1, 720}, {0, py - r, 1280, py - r}, {0, py + r + 1, 1280, py + r + 1}};
    for (int k = 0; k < 4; ++k)
        for (int a = 0; a < 4; ++a) EXPECT_NEAR(lines[static_cast<size_t>(k)].Num(static_cast<size_t>(a)), want[k][a], 0.5);

    h.Step(40);
    for (int32_t id : Figures(h)) {
        const double i = Get(id, v::iid);
        SCOPED_TRACE(i);
        const double dx = i < 5 ? 32 : i > 9 ? -32 : 0;
        EXPECT_NEAR(Get(id, bv::x), Get(id, bv::xstart) + dx, 1e-3);
        if (i < 5 || i > 9) {
            EXPECT_NEAR(Get(id, bv::y), Get(id, bv::ystart) + (i < 5 ? 120 : -120), 1e-3);
        }
        EXPECT_NEAR(Get(id, v::outeralph), 0.1, 1e-9);
    }
}

// A wrong pick is a miss: the figure is ruled out, points drop, the puzzle
// goes on, and the figure's surround fades to a tenth. With the multiplier
// 0 no disc differs, and even the chosen figure's pick is a miss.
TEST(Ebbinghaus, AWrongPickIsAMiss) {
    for (double multiplier : {1.25, 0.0}) {
        SCOPED_TRACE(multiplier);
        GameHarness h({.seed = 12});
        ASSERT_TRUE(h.Started());
        Enter(h, {.points = 20, .diffmultiplier = multiplier});
        const int32_t faker = Faker(h);
        int32_t wrong = faker;
        if (multiplier != 0)
            for (int32_t id : Figures(h))
                if (id != faker && Get(id, v::i_cantbefaker) == 0) wrong = id;
        ASSERT_NE(wrong, -1);
        for (int32_t id : Figures(h)) EXPECT_EQ(Get(id, v::r) != 30, multiplier != 0 && id == faker);
        Pick(h, wrong);
        ASSERT_THAT(h.Errors(), IsEmpty());
        EXPECT_EQ(Num(h.Global(v::won)), 0);
        EXPECT_EQ(Num(h.Global(v::points)), 19);
        EXPECT_EQ(Get(wrong, v::accusedstate), 1);
        h.Step(12);
        EXPECT_NEAR(Get(wrong, v::outeralph), 0.1, 1e-9);
    }
}

// The room's pre-creation codes: seven figures have the large surround, and
// under distraction 2 they turn one way (-0.01 a step) and the others the
// other; a figure made at run time has the small kind.
TEST(Ebbinghaus, SevenFiguresHaveTheLargeSurroundAndTurnTheOtherWay) {
    GameHarness h({.seed = 3});
    ASSERT_TRUE(h.Started());
    Enter(h, {.flags = {1, 0, 0, 0, 0}});
    h.Step(9);
    int large = 0;
    for (int32_t id : Figures(h)) {
        const bool big = Get(id, v::outcirclemode) == 1;
        large += big;
        EXPECT_NEAR(Get(id, v::angoff), big ? -0.1 : 0.1, 1e-9);
    }
    EXPECT_EQ(large, 7);
    const double made = Num(h.Call("instance_create_depth", {640, 360, 0, obj::o_ebbinghaus}));
    EXPECT_EQ(Get(static_cast<int32_t>(made), v::outcirclemode), 0);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The circle-count distraction: circles stay within 6..11 on the line
// between the two surrounds; a change drops the surround's alpha to 0.4,
// from where it fades back in 0.05 a step; a ruled-out figure is left alone.
TEST(Ebbinghaus, TheCircleCountChangesWithinItsRange) {
    GameHarness h({.seed = 9});
    ASSERT_TRUE(h.Started());
    Enter(h, {.points = 20, .flags = {0, 0, 0, 1, 0}});
    const std::vector<int32_t> figures = Figures(h);
    const int32_t ruled = figures[7];
    Set(ruled, v::accusedstate, 1);
    const double ruledCircles = Get(ruled, v::circles);
    std::vector<double> before;
    for (int32_t id : figures) before.push_back(Get(id, v::circles));
    int changes = 0;
    for (int step = 0; step < 250; ++step) {
        h.Step(1);
        for (size_t k = 0; k < figures.size(); ++k) {
            const int32_t id = figures[k];
            const double circles = Get(id, v::circles);
            ASSERT_TRUE(circles >= 6 && circles <= 11) << circles;
            ASSERT_NEAR(Get(id, v::outerr) + 6.25 * circles, 72.5, 1e-9);
            ASSERT_NEAR(Get(id, v::dist) + 8 * circles, 128, 1e-9);
            if (circles != before[k]) {
                ++changes;
                EXPECT_NEAR(std::fabs(circles - before[k]), 1, 1e-9);
                // Dropped to 0.4 by the controller, then the figure's own
                // Step of the same frame fades it in by 0.05.
                EXPECT_NEAR(Get(id, v::outeralph), 0.45, 1e-9);
            }
            before[k] = circles;
        }
    }
    EXPECT_GT(changes, 10);
    EXPECT_EQ(Get(ruled, v::circles), ruledCircles);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The drawing of one figure: the disc in the palette's main colour, then
// its outer circles in mid grey every 6.32 / circles radians from angoff;
// with distraction 3 three outlines of the ring instead (10 pixels further
// in for a large surround), pulsing with distraction 2. A circle count that
// is not whole ends the drawing too.
TEST(Ebbinghaus, TheFigureDrawsItsDiscAndItsSurround) {
    struct Case {
        std::vector<int> flags;
        bool large;
    };
    for (const Case& c : {Case{{0, 0, 0, 0, 0}, false}, Case{{0, 0, 0, 0, 0}, true}, Case{{0, 1, 0, 0, 0}, false},
                          Case{{0, 1, 0, 0, 0}, true}, Case{{1, 1, 0, 0, 0}, true}}) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags[0] << c.flags[1] << ", large " << c.large);
        GameHarness h({.seed = 2});
        ASSERT_TRUE(h.Started());
        Enter(h, {.flags = c.flags, .darkmode = 1});
        int32_t fig = -1;
        for (int32_t id : Figures(h))
            if ((Get(id, v::outcirclemode) == 1) == c.large) fig = id;
        ASSERT_NE(fig, -1);
        h.Calls().Clear();
        h.Step(1);
        const double px = std::round(Get(fig, bv::x)), py = std::round(Get(fig, bv::y));
        const double angoff = Get(fig, v::angoff), dist = c.large ? 80 : 48;
        const auto drawn = CirclesNear(h, px, py, 120);
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn[0].Num(0), px);
        EXPECT_EQ(drawn[0].Num(2), 30);
        EXPECT_EQ(drawn[0].Num(3), 16777215) << "white disc in dark mode";
        EXPECT_EQ(drawn[0].Num(5), 0) << "filled";
        if (!c.flags[1]) {
            const int n = c.large ? 6 : 10;
            ASSERT_EQ(drawn.size(), static_cast<size_t>(1 + n));
            for (int k = 0; k < n; ++k) {
                const auto& ring = drawn[static_cast<size_t>(1 + k)];
                const double ang = k / static_cast<double>(n) * 6.32 + angoff;
                EXPECT_NEAR(ring.Num(0), px + std::cos(ang) * dist, 1e-3);
                EXPECT_NEAR(ring.Num(1), py - std::sin(ang) * dist, 1e-3);
                EXPECT_EQ(ring.Num(2), c.large ? 35 : 10);
                EXPECT_EQ(ring.Num(3), 8421504);
            }
        } else {
            double d = c.flags[0] ? dist + 5 + std::sin(angoff) * 5 : dist;
            if (c.large) d -= 10;
            ASSERT_EQ(drawn.size(), 4u);
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(drawn[static_cast<size_t>(1 + k)].Num(2), d + 0.5 * k, 1e-6);
                EXPECT_EQ(drawn[static_cast<size_t>(1 + k)].Num(5), 1) << "outline";
            }
        }
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
    // Mended: 6.5 circles drew for ever; now seven are drawn.
    GameHarness h({.seed = 2});
    ASSERT_TRUE(h.Started());
    Enter(h, {});
    const int32_t fig = Figures(h)[0];
    Set(fig, v::circles, 6.5);
    h.Calls().Clear();
    h.Step(1);
    EXPECT_EQ(CirclesNear(h, std::round(Get(fig, bv::x)), std::round(Get(fig, bv::y)), 120).size(), 8u);
}

// In the level select the figures are only shown: a white disc, no motion
// on their path even with distraction 4, and a pick does nothing; a won
// flag leaves them in place.
TEST(Ebbinghaus, LevelSelectFiguresAreOnlyShown) {
    GameHarness h({.seed = 1});
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    h.SetGlobal(v::distractions, puzzle_test::Array({0, 0, 1, 0, 0}));
    h.Goto(rm::LevelSelect);
    h.Step(1);
    const std::vector<int32_t> figures = Figures(h);
    ASSERT_EQ(figures.size(), 3u);
    {
        // They belong to the settings panel, which shows them when it opens.
        TestFrame shown;
        for (int32_t id : figures)
            for (auto _ : shown.F.with(id)) shown.F.me(bv::visible) = 1;
    }
    std::vector<double> xs;
    for (int32_t id : figures) xs.push_back(Get(id, bv::x));
    h.Calls().Clear();
    h.Step(5);
    for (size_t k = 0; k < figures.size(); ++k) {
        EXPECT_EQ(Get(figures[k], bv::x), xs[k]);
        EXPECT_EQ(Get(figures[k], bv::path_speed), 0);
        const auto drawn = CirclesNear(h, std::round(xs[k]), std::round(Get(figures[k], bv::y)), 1);
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn[0].Num(3), 16777215);
    }
    TestFrame t;
    for (auto _ : t.F.with(figures[0])) t.F.call(bi::event_user, 0);
    EXPECT_EQ(Get(figures[0], v::accusedstate), 0);
    EXPECT_EQ(h.Count(obj::o_validation), 0);
    // Mended: with the puzzle won (as a wrong test set-up or a late flag
    // leaves it) they have a place to glide to, their own, and nothing stops.
    h.SetGlobal(v::won, 1);
    h.Step(3);
    for (size_t k = 0; k < figures.size(); ++k) EXPECT_EQ(Get(figures[k], bv::x), xs[k]);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The tile: the background image 3, then four miniatures 35 pixels from its
// centre turning with xx (0.4 a step) and yy (0.5 a step), then the parent's
// drawing on top; the angles wrap by 360, keeping their fraction.
TEST(Ebbinghaus, TheTileTurnsItsMiniatures) {
    GameHarness h({.seed = 1});
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    levels_test::Beat(h, 6);
    h.Goto(rm::LevelSelect);
    const std::vector<int32_t> tiles = All(h, obj::o_ebbingselect);
    ASSERT_EQ(tiles.size(), 1u);
    const int32_t tile = tiles[0];
    h.Step(1);
    EXPECT_NEAR(Get(tile, v::xx), 0.4, 1e-9);
    EXPECT_NEAR(Get(tile, v::yy), 0.5, 1e-9);
    h.Step(9);
    h.Calls().Clear();
    h.Step(1);
    const double x = Get(tile, bv::x), y = Get(tile, bv::y), xx = Get(tile, v::xx), yy = Get(tile, v::yy);
    EXPECT_NEAR(xx, 4.4, 1e-9);
    const auto& all = h.Calls().All();
    size_t first = all.size();
    for (size_t k = 0; k < all.size(); ++k)
        if (all[k].name == "draw_sprite_ext" && all[k].Num(0) == Get(tile, bv::sprite_index) && all[k].Num(1) == 3 &&
            all[k].Num(2) == x && all[k].Num(3) == y) {
            first = k;
            break;
        }
    ASSERT_LT(first, all.size());
    const double want[4][4] = {
        {0, x + 35, y + 35, yy}, {1, x + 35, y - 35, 180 - yy}, {1, x - 35, y + 35, 90 - xx}, {0, x - 35, y - 35, xx + 270}};
    size_t k = first + 1;
    for (const auto& w : want) {
        while (k < all.size() && !(all[k].name == "draw_sprite_ext" && all[k].Num(0) == spr::spr_ebbingminiature)) ++k;
        ASSERT_LT(k, all.size());
        EXPECT_EQ(all[k].Num(1), w[0]);
        EXPECT_NEAR(all[k].Num(2), w[1], 1e-6);
        EXPECT_NEAR(all[k].Num(3), w[2], 1e-6);
        EXPECT_NEAR(all[k].Num(6), w[3], 1e-4);
        EXPECT_EQ(all[k].Num(7), 16777215);
        ++k;
    }
    // The wrap keeps the fraction.
    Set(tile, v::xx, 359.8);
    Set(tile, v::yy, 359.9);
    h.Step(1);
    EXPECT_NEAR(Get(tile, v::xx), 0.2, 1e-9);
    EXPECT_NEAR(Get(tile, v::yy), 0.4, 1e-9);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_ebbinghaus_test
