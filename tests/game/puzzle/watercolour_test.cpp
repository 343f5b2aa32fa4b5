// The watercolour puzzle (the background, the alternating fringes and the
// faker flag on the chosen figure only: faker_table_test.cpp): the figure's
// seeded pulses, candidates, hue cycling, fading and ring growth; its
// drawing in stripe and ring mode with the faker's faint wash or tint and
// the overlay bars; picks; the tile.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/levels/levels_support.h"
#include "tests/game/puzzle/light_colour_support.h"

namespace game_watercolour_test {

using harness::GameHarness;
using light_colour_test::All;
using light_colour_test::ClickAt;
using light_colour_test::Enter;
using light_colour_test::Get;
using light_colour_test::Set;
using light_colour_test::Where;
using puzzle_test::Num;
using puzzle_test::TestFrame;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

std::vector<int32_t> Figures(GameHarness& h) { return All(h, obj::o_watercolor); }
int32_t Chosen(GameHarness& h) { return light_colour_test::Chosen(h, obj::o_watercontroller, obj::o_watercolor); }

double Background() {
    TestFrame t;
    return Num(t.F.script(krl_Script_get_bg_color));
}

}  // namespace

// The seeded draws: with the pulse flag (4) each figure draws its two start
// phases, with another flag none.
TEST(Watercolour, ThePulseFlagDrawsTwoStartPhasesPerFigure) {
    double pointer[2];
    for (int pulse = 0; pulse < 2; ++pulse) {
        GameHarness h({.seed = 5});
        ASSERT_TRUE(h.Started());
        Enter(h, rm::Watercolor, {.points = 25, .flags = {0, 0, pulse, 0, !pulse}});
        pointer[pulse] = Num(h.Global(v::randompointer));
        // One step has run since Create: the pulses kept their start offsets.
        for (int32_t id : Figures(h)) {
            const double w = Get(id, v::wdtsin), c = Get(id, v::circlesin);
            if (!pulse) {
                EXPECT_EQ(w, 0);
                EXPECT_EQ(c, 0);
                EXPECT_EQ(Get(id, v::innerwdt), 0.4);
                EXPECT_EQ(Get(id, v::circlesize), 85);
                continue;
            }
            EXPECT_TRUE(w >= 0.0125 && w <= 6.0125 && c >= 0.01 && c <= 6.01) << w << " " << c;
            EXPECT_NEAR(Get(id, v::innerwdt), 0.4 + 0.125 * (std::sin(w) - std::sin(w - 0.0125)), 1e-5)
                << w << " " << Get(id, v::innerwdt);
            EXPECT_NEAR(Get(id, v::circlesize), 77 + 10 * (std::sin(c) - std::sin(c - 0.01)), 1e-5)
                << c << " " << Get(id, v::circlesize);
        }
    }
    EXPECT_EQ(pointer[1] - pointer[0], 30);
}

// Candidates follow the points; the others lose their colour.
TEST(Watercolour, CandidatesFollowThePoints) {
    for (const auto& [points, viable] : {std::pair{0.0, 1}, std::pair{12.5, 8}}) {
        GameHarness h({.seed = 3});
        ASSERT_TRUE(h.Started());
        Enter(h, rm::Watercolor, {.points = points});
        EXPECT_THAT(h.Log(), HasSubstr("Viable fakers: " + std::to_string(viable) + "\n"));
        int coloured = 0;
        for (int32_t id : Figures(h)) {
            coloured += Get(id, v::alph) > 0;
            EXPECT_EQ(Get(id, v::alph), Get(id, v::i_cantbefaker) ? 0 : 1);
        }
        EXPECT_EQ(coloured, viable);
    }
}

// A figure's steps: the hue moves one step a game step (from red to hue 1,
// never to 0); after a wrong pick only that figure's colour fades, 0.05 a
// step; the overlay bars fade in and out 0.125 a step with their flag;
// after the win every colour fades, the pulses stop and the rings widen
// 1.5 a step up to exactly 125.
TEST(Watercolour, FiguresCycleFadeAndWiden) {
    GameHarness h({.seed = 6});
    ASSERT_TRUE(h.Started());
    Enter(h, rm::Watercolor, {.points = 25, .flags = {1, 0, 1, 0, 0}});
    const std::vector<int32_t> figures = Figures(h);
    Set(figures[0], bv::image_blend, 255);
    Set(figures[1], bv::image_blend, 32768);
    h.Step(1);
    EXPECT_EQ(Get(figures[0], bv::image_blend), Num(h.Call("make_color_hsv", {1, 255, 255})));
    EXPECT_EQ(Get(figures[1], bv::image_blend), Num(h.Call("make_color_hsv", {86, 255, 128})));

    const int32_t chosen = Chosen(h);
    const int32_t wrong = figures[Get(chosen, v::iid) == 0 ? 1 : 0];
    ClickAt(h, Get(wrong, bv::x) + 100, Get(wrong, bv::y) + 100);
    ASSERT_EQ(Get(wrong, v::accusedstate), 1);
    h.Step(9);
    EXPECT_NEAR(Get(wrong, v::alph), 0.5, 1e-9);
    EXPECT_EQ(Get(chosen, v::alph), 1);
    h.Step(20);
    EXPECT_EQ(Get(wrong, v::alph), 0);

    // The overlay flag switched on and off again.
    h.SetGlobal(v::distractions, puzzle_test::Array({1, 0, 1, 1, 0}));
    h.Step(3);
    EXPECT_EQ(Get(chosen, v::overlayalph), 0.375);
    h.Step(10);
    EXPECT_EQ(Get(chosen, v::overlayalph), 1);
    h.SetGlobal(v::distractions, puzzle_test::Array({1, 0, 1, 0, 0}));
    h.Step(8);
    EXPECT_EQ(Get(chosen, v::overlayalph), 0);

    // The win, by the chosen figure's pick after the miss mark is gone.
    while (h.Count(obj::o_validation) > 0) h.Step(1);
    const double depth = Get(chosen, bv::depth);
    ClickAt(h, Get(chosen, bv::x) + 100, Get(chosen, bv::y) + 100);
    ASSERT_EQ(Num(h.Global(v::won)), 1);
    EXPECT_EQ(Get(chosen, bv::depth), depth - 10) << "the found figure comes to the front";
    const double inner = Get(chosen, v::innerwdt), size = Get(chosen, v::circlesize);
    h.Step(4);
    EXPECT_EQ(Get(chosen, v::innerwdt), inner) << "the pulse stopped";
    EXPECT_NEAR(Get(chosen, v::circlesize), std::min(125.0, size + 6), 1e-9);
    h.Step(40);
    for (int32_t id : Figures(h)) {
        EXPECT_EQ(Get(id, v::circlesize), 125);
        EXPECT_EQ(Get(id, v::alph), 0);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Stripe mode: five stripes of the main colour, each inside a fringe band
// 4 pixels wider on both sides, at whole pixels from the rounded position,
// vertical on green figures and horizontal on red ones; the faker's wash
// over its whole box at 0.08 x multiplier; with the overlay flag three bars
// of the figure's colour across the stripes.
TEST(Watercolour, StripeModeDrawsFringesTheWashAndTheBars) {
    GameHarness h({.seed = 3});
    ASSERT_TRUE(h.Started());
    Enter(h, rm::Watercolor, {.points = 25, .flags = {0, 0, 0, 1, 0}});
    const int32_t chosen = Chosen(h);
    const std::vector<int32_t> figures = Figures(h);
    for (int32_t id : figures) Set(id, bv::x, Get(id, bv::x) + 0.4);
    h.Calls().Clear();
    h.Step(1);
    ASSERT_THAT(h.Errors(), IsEmpty());
    const double bands[5][4] = {{2, 26, 6, 22}, {42, 66, 46, 62}, {82, 106, 86, 102}, {122, 146, 126, 142},
                                {162, 186, 166, 182}};
    for (int32_t id : figures) {
        const double x = Get(id, bv::x), y = Get(id, bv::y), rx = std::round(x), ry = std::round(y);
        const bool horizontal = Get(id, v::horizontal) == 1;
        SCOPED_TRACE(testing::Message() << "figure " << Get(id, v::iid) << (horizontal ? " horizontal" : " vertical"));
        // The rectangles of this figure, in drawing order, along or across
        // the stripes, as offsets from the rounded position; the wash apart.
        struct Span {
            double from, to;
        };
        std::vector<Span> along, across;
        int washes = 0;
        for (const auto& call : h.Calls().Named("draw_rectangle")) {
            if (call.Num(0) == x && call.Num(1) == y && call.Num(2) == x + 200 && call.Num(3) == y + 200) {
                ++washes;
                continue;
            }
            const bool inside = call.Num(0) >= rx - 1 && call.Num(2) <= rx + 201 && call.Num(1) >= ry - 1 &&
                                call.Num(3) <= ry + 201;
            if (!inside) continue;
            const double span = horizontal ? call.Num(2) - call.Num(0) : call.Num(3) - call.Num(1);
            if (span == 200)
                along.push_back(horizontal ? Span{call.Num(1) - ry, call.Num(3) - ry}
                                           : Span{call.Num(0) - rx, call.Num(2) - rx});
            else
                across.push_back(horizontal ? Span{call.Num(0) - rx, call.Num(2) - rx}
                                            : Span{call.Num(1) - ry, call.Num(3) - ry});
        }
        ASSERT_EQ(along.size(), 10u);
        for (int j = 0; j < 5; ++j) {
            EXPECT_NEAR(along[2 * j].from, bands[j][0], 1e-9);
            EXPECT_NEAR(along[2 * j].to, bands[j][1], 1e-9);
            EXPECT_NEAR(along[2 * j + 1].from, bands[j][2], 1e-9);
            EXPECT_NEAR(along[2 * j + 1].to, bands[j][3], 1e-9);
        }
        ASSERT_EQ(across.size(), 3u) << "the overlay bars";
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(across[k].from, (k + 0.4) * 200 / 3, 1e-9);
            EXPECT_NEAR(across[k].to, (k + 0.6) * 200 / 3, 1e-9);
        }
        EXPECT_EQ(washes, id == chosen ? 1 : 0) << "the wash, unrounded";
    }
    // The wash's opacity: 0.08 x 1.25, set just before it.
    const auto& all = h.Calls().All();
    for (size_t k = 0; k < all.size(); ++k)
        if (all[k].name == "draw_rectangle" && all[k].Num(0) == Get(chosen, bv::x)) {
            ASSERT_GT(k, 0u);
            EXPECT_EQ(all[k - 1].name, "draw_set_alpha");
            EXPECT_NEAR(all[k - 1].Num(0), 0.1, 1e-9);
        }
}

// Ring mode (flag 3): in light mode only the faker has a disc, the
// background mixed with 0.08 x 0.6 x multiplier of its ring colour, of
// radius circlesize - 3 at the box's centre; in dark mode every figure has
// a light grey disc and the faker's is that grey mixed the same way.
TEST(Watercolour, RingModeFillsOnlyTheFakersInside) {
    for (double dark : {0.0, 1.0}) {
        SCOPED_TRACE(dark);
        GameHarness h({.seed = 4});
        ASSERT_TRUE(h.Started());
        Enter(h, rm::Watercolor, {.points = 25, .flags = {0, 1, 0, 0, 0}, .darkmode = dark});
        const int32_t chosen = Chosen(h);
        h.Calls().Clear();
        h.Step(1);
        ASSERT_THAT(h.Errors(), IsEmpty());
        const auto discs = h.Calls().Named("draw_circle");
        ASSERT_EQ(discs.size(), dark ? 15u : 1u);
        for (int32_t id : Figures(h)) {
            const double cx = Get(id, bv::x) + 100, cy = Get(id, bv::y) + 100;
            const auto mine = Where(h, "draw_circle", 0, cx);
            int found = 0;
            for (const auto& call : mine) {
                if (call.Num(1) != cy) continue;
                ++found;
                EXPECT_EQ(call.Num(2), 82);
                EXPECT_EQ(call.Num(3), 0);
            }
            EXPECT_EQ(found, dark || id == chosen ? 1 : 0);
        }
        // The faker's fill colour, set just before its disc.
        const double base = dark ? 14540253 : Background();
        const double want = Num(h.Call("merge_color", {base, Get(chosen, bv::image_blend), 0.1 * 0.6}));
        const auto& all = h.Calls().All();
        bool seen = false;
        for (size_t k = 1; k < all.size(); ++k)
            if (all[k].name == "draw_circle" && all[k].Num(0) == Get(chosen, bv::x) + 100 &&
                all[k].Num(1) == Get(chosen, bv::y) + 100) {
                EXPECT_EQ(all[k - 1].name, "draw_set_colour");
                EXPECT_EQ(all[k - 1].Num(0), want);
                seen = true;
            }
        EXPECT_TRUE(seen);
        EXPECT_NE(want, base) << "a real difference";
        for (int32_t id : Figures(h)) EXPECT_EQ(Get(id, v::horizontal), 0);
    }
}

// The tile: the backdrop, then five black stripes of width innerwdt x 26
// every 26 pixels from the rounded left edge, each in a grey fringe 1.3
// pixels wider on both sides, and three grey bars across; the width
// breathes 0.4 + 0.2 x sin(phase), the phase moving 0.01 a step from 0.
TEST(Watercolour, TheTileBreathesItsStripes) {
    GameHarness h({.seed = 1});
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    h.SetGlobal(v::activeset, 1);
    h.SetGlobal(v::set_unlock_all, 1);
    h.Goto(rm::LevelSelect);
    h.Calls().Clear();
    h.Step(1);
    const std::vector<int32_t> tiles = All(h, obj::o_pinnaselect);
    ASSERT_EQ(tiles.size(), 1u);
    const int32_t tile = tiles[0];
    EXPECT_NEAR(Get(tile, v::wdtsin), 0.01, 1e-12);
    const double inner = Get(tile, v::innerwdt);
    EXPECT_NEAR(inner, 0.4 + 0.2 * std::sin(0.01), 1e-6);
    EXPECT_EQ(Get(tile, bv::image_blend), 8421504);
    const double x = Get(tile, bv::x), y = Get(tile, bv::y);
    const double left = std::round(x - 64), top = std::round(y - 68);
    for (int j = 0; j < 5; ++j) {
        SCOPED_TRACE(j);
        const auto fringe = Where(h, "draw_rectangle", 0, left + (j - 0.05) * 26);
        ASSERT_EQ(fringe.size(), 1u);
        EXPECT_EQ(fringe[0].Num(1), top);
        EXPECT_NEAR(fringe[0].Num(2), left + (j + inner + 0.05) * 26, 1e-4);
        EXPECT_EQ(fringe[0].Num(3), top + 136);
        int stripes = 0;
        for (const auto& call : Where(h, "draw_rectangle", 0, left + j * 26))
            stripes += call.Num(1) == top && std::fabs(call.Num(2) - (left + (j + inner) * 26)) < 1e-4;
        EXPECT_EQ(stripes, 1);
    }
    for (int k = 0; k < 3; ++k) {
        int bars = 0;
        for (const auto& call : Where(h, "draw_rectangle", 1, top + (k + 0.4) * 128 / 3.0))
            bars += call.Num(0) == left && call.Num(2) == left + 128;
        EXPECT_EQ(bars, 1) << k;
    }
    Set(tile, v::wdtsin, 1.5);
    Set(tile, v::innerwdt, 0.4 + 0.2 * std::sin(1.5));
    h.Step(100);
    EXPECT_NEAR(Get(tile, v::innerwdt), 0.4 + 0.2 * std::sin(2.5), 1e-6);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_watercolour_test
