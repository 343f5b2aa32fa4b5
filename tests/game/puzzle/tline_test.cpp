// The T-line puzzle (the one stem that differs from its bar and the figures'
// orientation: faker_table_test.cpp): candidates follow the points; a pick
// is judged by the figure's own two lengths; a wrong pick fades the bar;
// the proof squares after the win; the drawing, the distractions, the clamp
// at the room's edges and the level tile's glyphs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/levels/levels_support.h"
#include "tests/game/puzzle/puzzle_support.h"

namespace game_tline_test {

using harness::BuiltinCall;
using harness::GameHarness;
using puzzle_test::Num;
using puzzle_test::TestFrame;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using puzzle_test::All;
using puzzle_test::Get;
using puzzle_test::Set;

int32_t Controller(GameHarness& h) { return All(h, obj::o_tcontroller)[0]; }
std::vector<int32_t> Figures(GameHarness& h) { return All(h, obj::o_tline); }

void Enter(GameHarness& h, const puzzle_test::Start& s) {
    h.Step(1);
    puzzle_test::SetStartGlobals(h, s);
    h.Goto(rm::TLine);
    h.Step(1);
}

int32_t Chosen(GameHarness& h) {
    const double rand = Get(Controller(h), v::rand);
    for (int32_t id : Figures(h))
        if (Get(id, v::iid) == rand) return id;
    return -1;
}

// A click on the middle of the figure's upright stem.
void Pick(GameHarness& h, int32_t id) {
    h.MouseTo(static_cast<int>(std::lround(Get(id, bv::x))), static_cast<int>(std::lround(Get(id, bv::y) + 75)));
    h.Step(1);
    h.Click(harness::mb::Left);
}

// The index of the first call of that name whose first four arguments are
// these (within 1e-3), from `from` on; the calls' size when there is none.
size_t FindLine(const std::vector<BuiltinCall>& all, const std::string& name, const double (&a)[4], size_t from = 0) {
    for (size_t k = from; k < all.size(); ++k) {
        if (all[k].name != name) continue;
        bool same = true;
        for (size_t i = 0; i < 4; ++i) same = same && std::fabs(all[k].Num(i) - a[i]) <= 1e-3;
        if (same) return k;
    }
    return all.size();
}

// The last draw_set_alpha / draw_set_colour before call k.
double LastBefore(const std::vector<BuiltinCall>& all, size_t k, const std::string& name) {
    for (size_t j = k; j-- > 0;)
        if (all[j].name == name) return all[j].Num(0);
    return -1;
}

}  // namespace

// The number of candidates at the base difficulty is round(5 + 10 x
// points / 25) (all ten figures at most); a figure's Create draws yinc,
// offx and offy, and before them one phase for each of distractions 2, 3
// and 4 that is on; the controller draws one sign.
TEST(TLine, CandidatesFollowThePointsAndTheFiguresDrawTheirValues) {
    struct Case {
        double points;
        std::vector<int> flags;
        double start;
        int viable;
    };
    double draws[2] = {0, 0};
    for (const Case& c : {Case{0, {0, 0, 0, 0, 0}, 5, 5}, Case{12.5, {0, 0, 0, 0, 0}, 10, 10},
                          Case{25, {0, 0, 0, 0, 0}, 15, 10}, Case{0, {1, 1, 1, 0, 0}, 5, 10}}) {
        SCOPED_TRACE(c.points);
        GameHarness h({.seed = 4});
        ASSERT_TRUE(h.Started());
        h.Step(1);
        puzzle_test::SetStartGlobals(h, {.points = c.points, .flags = c.flags});
        const double before = Num(h.Global(v::randompointer));
        h.Goto(rm::TLine);
        draws[c.flags[0]] = Num(h.Global(v::randompointer)) - before;
        {
            // The controller, placed first, draws the sign; then the first
            // figure its phases, yinc, offx and offy.
            const gs::Val list = h.Global(v::randomlist);
            const auto u = [&](int k) {
                const double size = Num(h.Call("ds_list_size", {list}));
                return Num(h.Call("ds_list_find_value", {list, std::fmod(before + k, size)}));
            };
            EXPECT_EQ(Get(Controller(h), v::fakelength), (std::floor(u(1) * 2) == 0 ? -1 : 1) * 20 * 1.25);
            const int32_t first = Figures(h)[0];
            int k = 2;
            if (c.flags[0]) {
                EXPECT_NEAR(Get(first, v::ysin), u(k++) * 6, 1e-9);
                EXPECT_NEAR(Get(first, v::sliding_ysin), u(k++) * 6, 1e-9);
                EXPECT_NEAR(Get(first, v::dancing_ysin), u(k++) * 6, 1e-9);
            }
            EXPECT_NEAR(Get(first, v::yinc), 0.015 + u(k++) * 0.005, 1e-12);
            EXPECT_NEAR(Get(first, v::offx), -20 + u(k++) * 40, 1e-9);
            EXPECT_NEAR(Get(first, v::offy), -20 + u(k++) * 40, 1e-9);
        }
        h.Step(1);
        EXPECT_THAT(h.Log(), HasSubstr("Viable fakers: " + std::to_string(c.viable) + "\n"));
        EXPECT_NEAR(Get(Controller(h), v::illusionsstart), c.start, 1e-9);
        for (int32_t id : Figures(h)) {
            const double yinc = Get(id, v::yinc), offx = Get(id, v::offx);
            EXPECT_TRUE(yinc >= 0.015 && yinc < 0.02) << yinc;
            EXPECT_TRUE(offx >= -20 && offx < 20) << offx;
            EXPECT_EQ(Get(id, v::ysin) != 0, c.flags[0] == 1);
            EXPECT_EQ(Get(id, v::dancing_ysin) != 0, c.flags[2] == 1);
        }
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
    EXPECT_EQ(draws[1] - draws[0], 30) << "three phases more for each of the ten figures";
}

// The figure whose stem and bar differ wins, judged 7.5 above the middle of
// its stem; from the pick on every figure's proof square fades in 0.05 a
// step and stays at 1. With the multiplier 0 the chosen figure's stem
// equals its bar and its pick is a miss.
TEST(TLine, PickingTheFakerWinsAndTheProofSquaresFadeIn) {
    for (double multiplier : {1.25, 0.0}) {
        SCOPED_TRACE(multiplier);
        GameHarness h({.seed = 5});
        ASSERT_TRUE(h.Started());
        Enter(h, {.points = 20, .diffmultiplier = multiplier});
        const int32_t chosen = Chosen(h);
        ASSERT_NE(chosen, -1);
        ASSERT_EQ(Get(chosen, v::side), 0);
        h.Calls().Clear();
        Pick(h, chosen);
        ASSERT_THAT(h.Errors(), IsEmpty());
        std::vector<BuiltinCall> marks;
        for (const auto& call : h.Calls().Named("instance_create_depth"))
            if (call.Num(3) == obj::o_validation) marks.push_back(call);
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_NEAR(marks[0].Num(0), Get(chosen, bv::x), 1e-3);
        EXPECT_NEAR(marks[0].Num(1), Get(chosen, bv::y) - 15 + (Get(chosen, v::length) + 15) * 0.5, 1e-3);
        if (multiplier == 0) {
            EXPECT_EQ(Num(h.Global(v::won)), 0);
            EXPECT_EQ(Get(chosen, v::accusedstate), 1);
            continue;
        }
        EXPECT_EQ(Num(h.Global(v::won)), 1);
        EXPECT_EQ(Get(chosen, v::accusedstate), -1);
        const int32_t other = Figures(h)[Get(chosen, v::iid) == 0 ? 1 : 0];
        h.Step(1);  // the pick came in that figure's step or after it
        const double p = Get(other, v::proofalph);
        EXPECT_GT(p, 0);
        h.Step(1);
        EXPECT_NEAR(Get(other, v::proofalph), p + 0.05, 1e-9);
        h.Step(20);
        EXPECT_EQ(Get(other, v::proofalph), 1);
        EXPECT_EQ(Get(chosen, v::proofalph), 1);
    }
}

// One figure's drawing, upright and on its side, at its line width rounded:
// the stem at alpha 1, the bar at the figure's alpha; a wrong pick fades
// only the bar, 0.05 a step, down to 0 (within the comparison's tolerance:
// the alpha is kept in single precision); after the win the proof
// square of side 154 round the bar's span; a figure that is no candidate
// draws in grey 0x808080, the others in the palette's main colour.
TEST(TLine, TheFigureDrawsItsStemBarAndProofSquare) {
    GameHarness h({.seed = 2});
    ASSERT_TRUE(h.Started());
    Enter(h, {.points = 10});
    const int32_t chosen = Chosen(h);
    int32_t wrong = -1, grey = -1;
    for (int32_t id : Figures(h)) {
        if (id == chosen) continue;
        if (Get(id, v::i_cantbefaker) == 0 && wrong == -1) wrong = id;
        if (Get(id, v::i_cantbefaker) == 1) grey = id;
    }
    ASSERT_NE(wrong, -1);
    ASSERT_NE(grey, -1);
    Pick(h, wrong);
    ASSERT_EQ(Num(h.Global(v::won)), 0);
    EXPECT_EQ(Get(wrong, v::accusedstate), 1);
    std::vector<double> alphas;
    for (int k = 0; k < 25; ++k) {
        alphas.push_back(Get(wrong, bv::image_alpha));
        h.Step(1);
    }
    EXPECT_NEAR(alphas[2], alphas[1] - 0.05, 1e-6);
    const double last = Get(wrong, bv::image_alpha);
    EXPECT_NEAR(last, 0, 1e-5);
    h.Step(1);
    EXPECT_EQ(Get(wrong, bv::image_alpha), last) << "and stays there";
    EXPECT_EQ(Get(chosen, bv::image_alpha), 1);

    // Upright (the picked figure, its bar gone) and on its side, width 7.4
    // drawn as 7.
    Set(wrong, v::wdt, 7.4);
    Set(wrong, v::xoff, 10);
    Set(grey, v::side, 1);
    Set(grey, v::yoff, 40);
    Set(grey, v::xoff, -5);
    h.SetGlobal(v::won, 1);
    Set(wrong, v::proofalph, 0.5);
    h.Calls().Clear();
    h.Step(1);
    const auto& all = h.Calls().All();
    {
        SCOPED_TRACE("upright");
        const double X = Get(wrong, bv::x), Y = Get(wrong, bv::y), L = Get(wrong, v::length);
        const double yoff = Get(wrong, v::yoff), pa = Get(wrong, v::proofalph);
        const size_t stem = FindLine(all, "draw_line_width", {X, Y, X, Y + L});
        ASSERT_LT(stem, all.size());
        EXPECT_EQ(all[stem].Num(4), 7);
        EXPECT_EQ(LastBefore(all, stem, "draw_set_alpha"), 1);
        EXPECT_EQ(LastBefore(all, stem, "draw_set_colour"), 0) << "cl_main in the light palette";
        const size_t bar = FindLine(all, "draw_line_width", {X + 10 - 75, Y + yoff, X + 10 + 75, Y + yoff}, stem);
        ASSERT_LT(bar, all.size());
        EXPECT_NEAR(LastBefore(all, bar, "draw_set_alpha"), 0, 1e-5);
        const size_t square = FindLine(all, "draw_rectangle", {X + 10 - 77, Y - 2, X + 10 + 77, Y + 152}, bar);
        ASSERT_LT(square, all.size());
        EXPECT_EQ(all[square].Num(4), 1) << "an outline";
        EXPECT_NEAR(LastBefore(all, square, "draw_set_alpha"), pa, 1e-9);
    }
    {
        SCOPED_TRACE("on its side, grey");
        const double X = Get(grey, bv::x), Y = Get(grey, bv::y), L = Get(grey, v::length);
        const size_t stem = FindLine(all, "draw_line_width", {X - L / 2, Y + 75, X + L / 2, Y + 75});
        ASSERT_LT(stem, all.size());
        EXPECT_EQ(all[stem].Num(4), 6);
        EXPECT_EQ(LastBefore(all, stem, "draw_set_colour"), 8421504);
        const size_t bar = FindLine(all, "draw_line_width", {X + 40 - L / 2, Y - 5, X + 40 - L / 2, Y + 145}, stem);
        ASSERT_LT(bar, all.size());
        EXPECT_EQ(LastBefore(all, bar, "draw_set_alpha"), 1);
        EXPECT_LT(FindLine(all, "draw_rectangle", {X - 5 - 77, Y - 2, X - 5 + 77, Y + 152}, bar), all.size());
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The distractions: 2 slides the bar along the whole stem (yoff = L/2 +
// sin(phase) x L/2), 3 breathes the width (6 + 4 sin), 4 sways the bar by
// up to 30 (sin x 150 x 0.2); each phase steps by yinc and wraps by 6.27.
// The number label stays 52 right of and 95 below the placed position.
TEST(TLine, TheDistractionsAnimateTheBarAndTheWidth) {
    GameHarness h({.seed = 3});
    ASSERT_TRUE(h.Started());
    Enter(h, {.flags = {1, 1, 1, 0, 0}});
    const int32_t id = Figures(h)[3];
    const double L = Get(id, v::length), yinc = Get(id, v::yinc);
    Set(id, v::ysin, 6.26);
    Set(id, v::sliding_ysin, 1);
    Set(id, v::dancing_ysin, 4);
    h.Step(1);
    const double ysin = 6.26 + yinc - 6.27;
    EXPECT_NEAR(Get(id, v::ysin), ysin, 1e-9) << "wrapped by 6.27";
    EXPECT_NEAR(Get(id, v::yoff), L * 0.5 + std::sin(ysin) * L * 0.5, 1e-4);
    EXPECT_NEAR(Get(id, v::wdt), 6 + std::sin(1 + yinc) * 4, 1e-4);
    EXPECT_NEAR(Get(id, v::xoff), std::sin(4 + yinc) * 150 * 0.5 * 0.4, 1e-4);
    for (int32_t f : Figures(h)) {
        EXPECT_NEAR(Get(f, bv::x) + Get(f, v::number_x), Get(f, bv::xstart) + 52, 1e-3);
        EXPECT_NEAR(Get(f, bv::y) + Get(f, v::number_y), Get(f, bv::ystart) + 95, 1e-3);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// A figure placed, or displaced, closer than 75 to an edge stands exactly 75
// from it.
TEST(TLine, FiguresNearTheEdgesAreKept75Inside) {
    gamepack::RoomDesc room = harness::NewFixtureRoom();
    harness::PlaceInstance(room, obj::o_tcontroller, 0, 0, 1);
    harness::PlaceInstance(room, obj::o_tline, 5, 5, 2);
    harness::PlaceInstance(room, obj::o_tline, 1275, 715, 3);
    harness::PlaceInstance(room, obj::o_tline, 640, 360, 4);
    GameHarness h({.seed = 6, .room = harness::FixtureRoom{rm::TLine, room}});
    ASSERT_TRUE(h.Started());
    h.Step(1);
    puzzle_test::SetStartGlobals(h, {.points = 25, .diffmultiplier = 0});
    h.Goto(rm::TLine);
    const int32_t a = h.FixtureId(2), b = h.FixtureId(3), c = h.FixtureId(4);
    EXPECT_EQ(Get(a, bv::x), 75);
    EXPECT_EQ(Get(a, bv::y), 75);
    EXPECT_EQ(Get(b, bv::x), 1205);
    EXPECT_EQ(Get(b, bv::y), 645);
    EXPECT_NEAR(Get(c, bv::x), 640 + Get(c, v::offx), 1e-3);
    EXPECT_NEAR(Get(c, bv::y), 360 + Get(c, v::offy), 1e-3);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The tile: its frame 3 unclipped, then the clip shader, then four glyphs of
// the glyph animation on the corners of a 64-pixel square, in black at
// scale 0.6; every frame index grows 0.2 a step, the diagonals 9 apart.
TEST(TLine, TheTileCyclesItsGlyphs) {
    GameHarness h({.seed = 1});
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    levels_test::Beat(h, 15);
    h.Goto(rm::LevelSelect);
    const std::vector<int32_t> tiles = All(h, obj::o_tillusionselect);
    ASSERT_EQ(tiles.size(), 1u);
    const int32_t tile = tiles[0];
    h.Step(4);
    h.Calls().Clear();
    h.Step(1);
    EXPECT_NEAR(Get(tile, v::anim1), 1, 1e-9);
    EXPECT_NEAR(Get(tile, v::anim2), 10, 1e-9);
    EXPECT_NEAR(Get(tile, v::anim3), 10, 1e-9);
    EXPECT_NEAR(Get(tile, v::anim4), 1, 1e-9);
    const double x = Get(tile, bv::x), y = Get(tile, bv::y);
    const auto& all = h.Calls().All();
    size_t k = 0;
    while (k < all.size() && !(all[k].name == "draw_sprite_ext" && all[k].Num(0) == Get(tile, bv::sprite_index) &&
                               all[k].Num(1) == 3 && all[k].Num(2) == x && all[k].Num(3) == y))
        ++k;
    ASSERT_LT(k, all.size());
    EXPECT_EQ(all[k].Num(7), 16777215);
    const double want[4][3] = {{1, x - 32, y - 32}, {10, x + 32, y - 32}, {10, x - 32, y + 32}, {1, x + 32, y + 32}};
    size_t first = all.size();
    for (const auto& w : want) {
        while (k < all.size() && !(all[k].name == "draw_sprite_ext" && all[k].Num(0) == spr::spr_tglyph)) ++k;
        ASSERT_LT(k, all.size());
        first = std::min(first, k);
        EXPECT_NEAR(all[k].Num(1), w[0], 1e-9);
        EXPECT_NEAR(all[k].Num(2), w[1], 1e-9);
        EXPECT_NEAR(all[k].Num(3), w[2], 1e-9);
        EXPECT_EQ(all[k].Num(4), 0.6);
        EXPECT_EQ(all[k].Num(5), 0.6);
        EXPECT_EQ(all[k].Num(7), 0) << "black";
        EXPECT_EQ(all[k].Num(8), 1);
        ++k;
    }
    h.Step(40);
    EXPECT_NEAR(Get(tile, v::anim1), 9, 1e-9) << "the frame the other diagonal started at";
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_tline_test
