// The Ponzo puzzle (the bars on their rings and the one bar whose size
// differs: faker_table_test.cpp): candidates follow the points; a pick is
// judged by the size, a wrong one fades the bar, the right one fades the
// tunnel and gathers the bars on the middle ring; the distractions turn the
// picture, stream the tunnel and let the rings breathe; the tunnel's and
// the bars' drawing; the level tile's corridor.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/levels/levels_support.h"
#include "tests/game/puzzle/puzzle_support.h"

namespace game_ponzo_test {

using harness::BuiltinCall;
using harness::GameHarness;
using puzzle_test::Num;
using puzzle_test::TestFrame;
using ::testing::IsEmpty;

namespace {

using puzzle_test::All;
using puzzle_test::Get;
using puzzle_test::Set;

constexpr double kPi = 3.14159265358979323846;

int32_t Controller(GameHarness& h) { return All(h, obj::o_ponzocontroller)[0]; }
std::vector<int32_t> Bars(GameHarness& h) { return All(h, obj::o_ponzotarget); }

void Enter(GameHarness& h, const puzzle_test::Start& s) {
    puzzle_test::SetStartGlobals(h, s);
    h.Goto(rm::Ponzo);
    h.Step(2);
}

int32_t Chosen(GameHarness& h) {
    const double rand = Get(Controller(h), v::rand);
    for (int32_t id : Bars(h))
        if (Get(id, v::iid) == rand) return id;
    return -1;
}

// Picks are refused while the last pick's mark is shown.
void AwaitNoMark(GameHarness& h) {
    for (int k = 0; k < 600 && h.Count(obj::o_validation) > 0; ++k) h.Step(1);
    ASSERT_EQ(h.Count(obj::o_validation), 0);
}

void Pick(GameHarness& h, int32_t id) {
    h.MouseTo(static_cast<int>(std::lround(Get(id, bv::x))), static_cast<int>(std::lround(Get(id, bv::y))));
    h.Step(1);
    h.Click(harness::mb::Left);
}

// Where a bar at position j with ring radius off stands.
void ExpectOnRing(GameHarness& h, int32_t bar, double off) {
    const int32_t ctrl = Controller(h);
    const double dir = (36 * Get(bar, v::iid) + Get(ctrl, v::startrot)) * kPi / 180;
    EXPECT_NEAR(Get(bar, bv::x), Get(ctrl, bv::xstart) + off * 25 * std::cos(dir), 2e-3);
    EXPECT_NEAR(Get(bar, bv::y), Get(ctrl, bv::ystart) - off * 25 * std::sin(dir), 2e-3);
}

}  // namespace

// Candidates at the base difficulty: round(1 + 9 x points / 25); a bar
// that is no candidate stays at alpha 0.2.
TEST(Ponzo, CandidatesGrowWithThePoints) {
    GameHarness h({.seed = 4});
    ASSERT_TRUE(h.Started());
    h.Step(1);
    for (const auto& [points, viable] : std::vector<std::pair<double, int>>{{0, 1}, {12.5, 6}, {25, 10}}) {
        SCOPED_TRACE(points);
        Enter(h, {.points = points});
        int candidates = 0;
        for (int32_t id : Bars(h)) {
            const bool candidate = Get(id, v::i_cantbefaker) == 0;
            candidates += candidate;
            EXPECT_NEAR(Get(id, bv::image_alpha), candidate ? 1 : 0.2, 1e-6);
        }
        EXPECT_EQ(candidates, viable);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// A wrong pick is a miss and the bar fades by 0.1 a step to its first
// alpha below 0.2; with the multiplier 0 even the chosen bar is a miss. The
// chosen bar's pick wins: the tunnel fades by 0.05 a step, the bars gather
// on the ring of radius 9.5 x 25 in 17 steps and turn 6 degrees a step to
// their place's angle within a quarter turn, and the band along that ring
// fades in to 0.3.
TEST(Ponzo, APickIsJudgedBySizeAndTheRevealGathersTheBars) {
    {
        SCOPED_TRACE("multiplier 0");
        GameHarness h({.seed = 6});
        ASSERT_TRUE(h.Started());
        h.Step(1);
        Enter(h, {.points = 25, .diffmultiplier = 0});
        const int32_t chosen = Chosen(h);
        ASSERT_NE(chosen, -1);
        Pick(h, chosen);
        EXPECT_EQ(Num(h.Global(v::won)), 0);
        EXPECT_EQ(Get(chosen, v::accusedstate), 1);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
    GameHarness h({.seed = 12});
    ASSERT_TRUE(h.Started());
    h.Step(1);
    Enter(h, {.points = 25});
    const int32_t ctrl = Controller(h), chosen = Chosen(h);
    ASSERT_NE(chosen, -1);
    const std::vector<int32_t> bars = Bars(h);
    const int32_t wrong = bars[Get(chosen, v::iid) == 0 ? 1 : 0];
    h.Calls().Clear();
    Pick(h, wrong);
    ASSERT_THAT(h.Errors(), IsEmpty());
    EXPECT_EQ(Num(h.Global(v::won)), 0);
    EXPECT_EQ(Num(h.Global(v::points)), 24);
    std::vector<BuiltinCall> marks;
    for (const auto& call : h.Calls().Named("instance_create_depth"))
        if (call.Num(3) == static_cast<double>(obj::o_validation)) marks.push_back(call);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_NEAR(marks[0].Num(0), Get(wrong, bv::x), 1e-3);
    EXPECT_NEAR(marks[0].Num(1), Get(wrong, bv::y), 1e-3);
    h.Step(12);
    EXPECT_NEAR(Get(wrong, bv::image_alpha), 0.1, 1e-3);
    EXPECT_EQ(Get(chosen, bv::image_alpha), 1);

    AwaitNoMark(h);
    Pick(h, chosen);
    ASSERT_THAT(h.Errors(), IsEmpty());
    EXPECT_EQ(Num(h.Global(v::won)), 1);
    EXPECT_EQ(Get(chosen, v::accusedstate), -1);
    const double a0 = Get(ctrl, bv::image_alpha);
    h.Calls().Clear();
    h.Step(1);
    const double a1 = Get(ctrl, bv::image_alpha);
    EXPECT_NEAR(a0 - a1, 0.05, 1e-6);
    // The band: drawn at (1 - a) x 0.3 as a strip of 64 sections.
    const auto& all = h.Calls().All();
    size_t k = 0;
    while (k < all.size() && !(all[k].name == "draw_primitive_begin" && all[k].Num(0) == 5)) ++k;
    ASSERT_LT(k, all.size());
    size_t alphaAt = k;
    while (alphaAt > 0 && all[alphaAt].name != "draw_set_alpha") --alphaAt;
    EXPECT_NEAR(all[alphaAt].Num(0), (1 - a1) * 0.3, 1e-6);
    int vertices = 0;
    for (size_t j = k + 1; j < all.size() && all[j].name != "draw_primitive_end"; ++j) vertices += all[j].name == "draw_vertex";
    EXPECT_EQ(vertices, 1 + 2 * 64 + 2);
    const double cx = Get(ctrl, bv::xstart) + 0.5, cy = Get(ctrl, bv::y) + 0.5;
    const double firstAt = (Get(ctrl, v::startrot) + 18) * kPi / 180;
    size_t first = k;
    while (all[first].name != "draw_vertex") ++first;
    EXPECT_NEAR(all[first].Num(0), cx + (237.5 - 26.5) * std::cos(firstAt), 0.01);
    EXPECT_NEAR(all[first].Num(1), cy - (237.5 - 26.5) * std::sin(firstAt), 0.01);

    h.Step(16);
    for (int32_t id : bars) {
        SCOPED_TRACE(Get(id, v::iid));
        EXPECT_EQ(Get(id, v::off), 9.5);
        ExpectOnRing(h, id, 9.5);
        const double t = std::fmod(36 * Get(id, v::iid) + Get(ctrl, v::startrot), 90);
        EXPECT_NEAR(Get(id, bv::image_angle), t, 1e-4);
    }
    EXPECT_NEAR(Get(ctrl, bv::image_alpha), a1 - 16 * 0.05, 1e-5);
    h.Step(10);
    EXPECT_NEAR(Get(ctrl, bv::image_alpha), 0, 1e-5) << "it stops at 0";
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The distractions: streaming moves the rings 0.02 a step and wraps after
// 50 steps, with the entering ring drawn from 0.36 on; turning wraps the
// start turn into (0, 360] and the picture's turn into (0, 180] and gives
// every bar the picture's turn; breathing swings the rings in turn while
// the start turn advances 0.1 a step, so turning back at 0.1 holds the
// bars in place.
TEST(Ponzo, TheDistractionsTurnStreamAndBreathe) {
    GameHarness h({.seed = 3});
    ASSERT_TRUE(h.Started());
    h.Step(1);
    Enter(h, {.points = 25, .flags = {0, 1, 1, 0, 0}});
    const int32_t ctrl = Controller(h);
    const std::vector<int32_t> bars = Bars(h);
    // Streaming, and the entering ring: 12 more line pieces a frame.
    Set(ctrl, v::offset, 0);
    h.Step(50);
    EXPECT_NEAR(Get(ctrl, v::offset), 0, 1e-9);
    Set(ctrl, v::offset, 0.3);
    h.Calls().Clear();
    h.Step(1);
    EXPECT_NEAR(Get(ctrl, v::offset), 0.32, 1e-12);
    const int without = h.Calls().Count("draw_line_width");
    Set(ctrl, v::offset, 0.34);
    h.Calls().Clear();
    h.Step(1);
    EXPECT_EQ(h.Calls().Count("draw_line_width"), without + 12);
    // Turning: the wraps.
    Set(ctrl, v::rotdir, -0.1);
    Set(ctrl, v::startrot, 0.05);
    Set(ctrl, bv::image_angle, 0.05);
    h.Step(1);
    EXPECT_NEAR(Get(ctrl, v::startrot), 359.95, 1e-9);
    EXPECT_NEAR(Get(ctrl, bv::image_angle), 179.95, 1e-4);
    for (int32_t id : bars) {
        EXPECT_EQ(Get(id, bv::image_angle), Get(ctrl, bv::image_angle));
        ExpectOnRing(h, id, Get(id, v::off));
    }
    Set(ctrl, v::startrot, 359.95);
    Set(ctrl, v::rotdir, 0.1);
    h.Step(1);
    EXPECT_NEAR(Get(ctrl, v::startrot), 0.05, 1e-9);

    // Breathing with turning back: the start turn holds.
    puzzle_test::SetStartGlobals(h, {.points = 25, .flags = {0, 1, 0, 1, 0}});
    Set(ctrl, v::rotdir, -0.1);
    Set(ctrl, v::startrot, 40);
    const double phase = Get(ctrl, v::blocksinus);
    h.Step(30);
    EXPECT_NEAR(Get(ctrl, v::startrot), 40, 1e-9);
    EXPECT_NEAR(Get(ctrl, v::blocksinus), phase + 0.3, 1e-9);
    const double swing = 2 * std::sin(phase + 0.3);
    for (int32_t id : bars) {
        const bool even = std::fmod(Get(id, v::iid), 2) == 0;
        EXPECT_NEAR(Get(id, v::off), even ? 12 - swing : 7 + swing, 1e-6);
        ExpectOnRing(h, id, Get(id, v::off));
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The tunnel without distractions, centred at x = -50: on each side the
// corner line and its stub, three strokes each (widths 4, 3, 2 and 3.5,
// 2.5, 1.5 at alphas 0.25, 0.5 and 1), the stubs fading into the
// background colour; then thirty rings of three outlines, the first 50 x 30
// about the centre; the bars as their sprite scaled by their size.
TEST(Ponzo, TheTunnelAndTheBarsAreDrawn) {
    GameHarness h({.seed = 2});
    ASSERT_TRUE(h.Started());
    h.Step(1);
    Enter(h, {.points = 25});
    const int32_t ctrl = Controller(h);
    const double x = Get(ctrl, bv::x), y = Get(ctrl, bv::y);
    ASSERT_EQ(x, -50);
    h.Calls().Clear();
    h.Step(1);
    ASSERT_THAT(h.Errors(), IsEmpty());
    const auto& all = h.Calls().All();
    size_t k = 0;
    while (k < all.size() && !(all[k].name == "draw_line_width_color" && all[k].Num(0) == x - 50 &&
                               all[k].Num(1) == y - 30 && all[k].Num(4) == 4))
        ++k;
    ASSERT_LT(k, all.size());
    std::vector<BuiltinCall> strokes;
    std::vector<double> alphas;
    size_t j = k;
    for (; j < all.size() && strokes.size() < 24; ++j) {
        if (all[j].name == "draw_line_width_color") strokes.push_back(all[j]);
        if (all[j].name == "draw_set_alpha") alphas.push_back(all[j].Num(0));
    }
    ASSERT_EQ(strokes.size(), 24u);
    const double W = 50 + 30 * (80 + 30 * 2), H = 30 + 30 * (40 + 30 * 1);
    struct Group {
        double x1, y1, x2, y2, width;
        bool stub;
    };
    const Group groups[4] = {{-50, -30, -W, -H, 2, false},
                             {-50, -30, -10, -10, 1.5, true},
                             {-50, 30, -W, H, 2, false},
                             {-50, 30, -10, 10, 1.5, true}};
    for (size_t s = 0; s < 24; ++s) {
        SCOPED_TRACE(s);
        const Group& g = groups[(s / 3) % 4];
        const double sign = s < 12 ? 1 : -1;  // the second side is turned half round
        EXPECT_NEAR(strokes[s].Num(0), x + sign * g.x1, 1e-3);
        EXPECT_NEAR(strokes[s].Num(1), y + sign * g.y1, 1e-3);
        EXPECT_NEAR(strokes[s].Num(2), x + sign * g.x2, 1e-2);
        EXPECT_NEAR(strokes[s].Num(3), y + sign * g.y2, 1e-2);
        EXPECT_EQ(strokes[s].Num(4), g.width + 2 - static_cast<double>(s % 3));
        EXPECT_EQ(strokes[s].Num(5), 0);
        EXPECT_EQ(strokes[s].Num(6), g.stub ? 16777215 : 0);
    }
    ASSERT_GE(alphas.size(), 23u);
    // Each stroke sets its alpha before it draws: the first one's 0.25
    // came before the first stroke.
    const double cycle[3] = {0.25, 0.5, 1};
    for (size_t s = 0; s < 23; ++s) EXPECT_EQ(alphas[s], cycle[(s + 1) % 3]) << s;
    // The first ring: draw alpha 0.5, four lines of width 4 round 50 x 30.
    while (j < all.size() && all[j].name != "draw_set_alpha") ++j;
    ASSERT_LT(j, all.size());
    EXPECT_EQ(all[j].Num(0), 0.5);
    std::vector<BuiltinCall> ring;
    for (++j; j < all.size() && ring.size() < 4; ++j)
        if (all[j].name == "draw_line_width") ring.push_back(all[j]);
    ASSERT_EQ(ring.size(), 4u);
    for (const BuiltinCall& line : ring) {
        EXPECT_EQ(line.Num(4), 4);
        for (size_t c = 0; c < 4; c += 2) {
            const double px = line.Num(c) - x, py = line.Num(c + 1) - y;
            EXPECT_NEAR(std::fabs(px), 50, 1e-3);
            EXPECT_NEAR(std::fabs(py), 30, 1e-3);
        }
    }
    // The bars.
    int drawn = 0;
    for (const auto& call : h.Calls().Named("draw_sprite_ext")) {
        if (call.Num(0) != static_cast<double>(spr::spr_ponzobar)) continue;
        ++drawn;
        for (int32_t id : Bars(h))
            if (Get(id, bv::x) == call.Num(2) && Get(id, bv::y) == call.Num(3)) {
                EXPECT_EQ(call.Num(4), Get(id, v::base));
                EXPECT_EQ(call.Num(5), Get(id, v::base));
                EXPECT_EQ(call.Num(7), 0);
            }
    }
    EXPECT_EQ(drawn, 10);
}

// The tile: its phase advances 0.015 a frame and wraps by taking 1 off; it
// draws ten black frames of three outlines at phases i + offset (half-size
// 18 + 10 t by 12 + 7 t about (x, y + 10)), the fading frame at phase
// offset - 1 with alpha image_alpha x offset, then the four corner lines.
TEST(Ponzo, TheTileStreamsItsFrames) {
    GameHarness h({.seed = 1});
    ASSERT_TRUE(h.Started());
    h.Step(1);
    levels_test::NewGame(h);
    h.Goto(rm::LevelSelect);
    h.Step(1);
    const int32_t tile = static_cast<int32_t>(Num(h.Call("instance_create_depth", {400, 300, 0, obj::o_ponzoselect})));
    h.Step(80);
    Set(tile, v::offset, 0.4);
    h.Calls().Clear();
    h.Step(1);
    ASSERT_THAT(h.Errors(), IsEmpty());
    const double x = Get(tile, bv::x), cy = Get(tile, bv::y) + 10, offset = Get(tile, v::offset);
    EXPECT_NEAR(offset, 0.415, 1e-12);
    std::vector<BuiltinCall> frames;
    std::vector<size_t> at;
    const auto& all = h.Calls().All();
    for (size_t k = 0; k < all.size(); ++k) {
        const BuiltinCall& c = all[k];
        if (c.name != "draw_rectangle" || std::fabs((c.Num(0) + c.Num(2)) / 2 - x) > 1e-6 ||
            std::fabs((c.Num(1) + c.Num(3)) / 2 - cy) > 1e-6)
            continue;
        frames.push_back(c);
        at.push_back(k);
    }
    ASSERT_EQ(frames.size(), 33u);
    size_t fadeAlpha = at[30];
    while (fadeAlpha > at[29] && all[fadeAlpha].name != "draw_set_alpha") --fadeAlpha;
    ASSERT_EQ(all[fadeAlpha].name, "draw_set_alpha");
    for (size_t f = 0; f < 33; ++f) {
        SCOPED_TRACE(f);
        const double t = f < 30 ? static_cast<double>(f / 3) + offset : offset - 1;
        const double grow = 0.5 * static_cast<double>(f % 3);
        EXPECT_NEAR(frames[f].Num(2) - x, 18 + 10 * t + grow, 1e-9);
        EXPECT_NEAR(frames[f].Num(3) - cy, 12 + 7 * t + grow, 1e-9);
        EXPECT_EQ(frames[f].Num(4), 1);
    }
    EXPECT_NEAR(all[fadeAlpha].Num(0), offset, 1e-9);
    const double lines[4][4] = {{x - 18, cy - 12, x - 60, cy - 42},
                                {x - 18, cy + 12, x - 47.5, cy + 33.25},
                                {x + 18, cy + 12, x + 47.5, cy + 33.25},
                                {x + 18, cy - 12, x + 60, cy - 42}};
    std::vector<BuiltinCall> corners;
    for (const auto& c : h.Calls().Named("draw_line_width"))
        if (c.Num(4) == 2 && std::fabs(std::fabs(c.Num(0) - x) - 18) < 1e-9) corners.push_back(c);
    ASSERT_EQ(corners.size(), 4u);
    for (size_t l = 0; l < 4; ++l)
        for (size_t a = 0; a < 4; ++a) EXPECT_NEAR(corners[l].Num(a), lines[l][a], 1e-9) << l << "," << a;
    Set(tile, v::offset, 0.99);
    h.Step(1);
    EXPECT_NEAR(Get(tile, v::offset), 0.005, 1e-12);
}

}  // namespace game_ponzo_test
