// The Ehrenstein puzzle (the one faker mark and the figures' turn:
// faker_table_test.cpp): the "Orbison" layer shows, scrolls and fades by
// the flags and after the win; picks are judged by the faker mark; the
// flags choose the variant every figure draws and the faker's edges really
// bow; the level tile scrolls its strip under its bowed square.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/levels/levels_support.h"
#include "tests/game/puzzle/puzzle_support.h"

namespace game_ehrenstein_test {

using harness::GameHarness;
using puzzle_test::Num;
using puzzle_test::TestFrame;
using ::testing::IsEmpty;

namespace {

using puzzle_test::All;
using puzzle_test::Get;
using puzzle_test::Set;

int32_t Controller(GameHarness& h) { return All(h, obj::o_ehrencontroller)[0]; }
std::vector<int32_t> Figures(GameHarness& h) { return All(h, obj::o_ehrenstein); }

void Enter(GameHarness& h, const puzzle_test::Start& s) {
    h.Step(1);
    puzzle_test::SetStartGlobals(h, s);
    h.Goto(rm::Ehrenstein);
    h.Step(1);
}

int32_t Chosen(GameHarness& h) {
    const double rand = Get(Controller(h), v::rand);
    for (int32_t id : Figures(h))
        if (Get(id, v::iid) == rand) return id;
    return -1;
}

// Waits until the feedback mark of the last pick is gone: no pick counts
// while it shows.
void Settle(GameHarness& h) {
    for (int n = 0; n < 600 && h.Count(obj::o_validation) > 0; ++n) h.Step(1);
}

void Pick(GameHarness& h, int32_t id) {
    h.MouseTo(static_cast<int>(std::lround(Get(id, bv::x))), static_cast<int>(std::lround(Get(id, bv::y))));
    h.Step(1);
    h.Click(harness::mb::Left);
}

struct Layer {
    bool visible;
    double x, alpha;
};
Layer Orbison(GameHarness& h) {
    const gs::Val bg = h.Call("layer_background_get_id", {lay::Orbison});
    return {Num(h.Call("layer_get_visible", {lay::Orbison})) > 0.5, Num(h.Call("layer_get_x", {lay::Orbison})),
            Num(h.Call("layer_background_get_alpha", {bg}))};
}

}  // namespace

// The faker's pick wins; a wrong pick is a miss and the figure's pattern
// fades 0.05 a step down to -0.1; after the win every pattern fades.
TEST(Ehrenstein, PicksAreJudgedByTheFakerMark) {
    GameHarness h({.seed = 12});
    ASSERT_TRUE(h.Started());
    Enter(h, {.points = 20});
    const int32_t faker = Chosen(h);
    ASSERT_NE(faker, -1);
    int32_t wrong = -1;
    for (int32_t id : Figures(h))
        if (id != faker && Get(id, v::i_cantbefaker) == 0) wrong = id;
    ASSERT_NE(wrong, -1);
    Pick(h, wrong);
    ASSERT_THAT(h.Errors(), IsEmpty());
    EXPECT_EQ(Num(h.Global(v::won)), 0);
    EXPECT_EQ(Get(wrong, v::accusedstate), 1);
    h.Step(1);
    EXPECT_NEAR(Get(wrong, v::alph), 0.9, 1e-9);
    h.Step(30);
    EXPECT_NEAR(Get(wrong, v::alph), -0.1, 1e-9);
    EXPECT_EQ(Get(faker, v::alph), 1);
    Settle(h);
    Pick(h, faker);
    EXPECT_EQ(Num(h.Global(v::won)), 1);
    EXPECT_EQ(Get(faker, v::accusedstate), -1);
    h.Step(30);
    for (int32_t id : Figures(h)) EXPECT_NEAR(Get(id, v::alph), -0.1, 1e-9);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The "Orbison" layer: hidden and still without flags 4 and 5; shown by
// flag 4; shown and scrolling 1 a step (wrapping at 75) by flag 5; fading
// out 0.1 a step when the flags are cleared, hidden on the step it reaches
// 0; after the win its alpha falls 0.05 a step to 0.025.
TEST(Ehrenstein, TheOrbisonLayerFollowsTheFlags) {
    struct Case {
        std::vector<int> flags;
        bool shown, scrolls;
    };
    for (const Case& c : {Case{{0, 0, 0, 0, 0}, false, false}, Case{{0, 0, 1, 0, 0}, true, false},
                          Case{{0, 0, 0, 1, 0}, true, true}}) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags[2] << c.flags[3]);
        GameHarness h({.seed = 4});
        ASSERT_TRUE(h.Started());
        Enter(h, {.flags = c.flags});
        const int32_t ctl = Controller(h);
        const double start = Get(ctl, v::movex);
        EXPECT_EQ(start, std::round(start));
        EXPECT_TRUE(start >= 0 && start <= 75);
        Layer l = Orbison(h);
        EXPECT_EQ(l.visible, c.shown);
        EXPECT_EQ(Get(ctl, v::bgalph), c.shown ? 1 : 0);
        EXPECT_EQ(l.alpha, c.shown ? 1 : 0);
        EXPECT_EQ(l.x, start);
        h.Step(1);
        EXPECT_EQ(Get(ctl, v::movex), c.scrolls ? std::fmod(start + 1, 75) : start);
        EXPECT_EQ(Orbison(h).x, Get(ctl, v::movex));
        if (c.scrolls) {
            Set(ctl, v::movex, 73);
            h.Step(1);
            EXPECT_EQ(Orbison(h).x, 74);
            h.Step(1);
            EXPECT_EQ(Orbison(h).x, 0) << "wraps from 74 to 0";
        }
        if (!c.shown) {
            EXPECT_THAT(h.Errors(), IsEmpty());
            continue;
        }
        // Cleared flags fade the layer out.
        h.SetGlobal(v::distractions, puzzle_test::Array({0, 0, 0, 0, 0}));
        for (int step = 1; step <= 10; ++step) {
            h.Step(1);
            SCOPED_TRACE(step);
            EXPECT_NEAR(Get(ctl, v::bgalph), 1 - 0.1 * step, 1e-9);
            EXPECT_EQ(Orbison(h).visible, step < 10);
        }
        // Back on, then won: the alpha settles at 0.025.
        h.SetGlobal(v::distractions, puzzle_test::Array(std::vector<double>(c.flags.begin(), c.flags.end())));
        h.Step(10);
        EXPECT_NEAR(Orbison(h).alpha, 1, 1e-6);
        h.SetGlobal(v::won, 1);
        h.Step(1);
        EXPECT_NEAR(Orbison(h).alpha, 0.95, 1e-6);
        h.Step(30);
        EXPECT_NEAR(Orbison(h).alpha, 0.025, 1e-6);
        EXPECT_TRUE(Orbison(h).visible);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// What the player sees of the "Orbison" layer: with flag 4 or 5 its rings
// are drawn over the whole room at full alpha; without them nothing of it is
// drawn.
TEST(Ehrenstein, TheRingsAreDrawnWhenTheLayerShows) {
    const struct {
        std::vector<int> flags;
        bool drawn;
    } cases[] = {{{0, 0, 0, 0, 0}, false}, {{0, 0, 1, 0, 0}, true}, {{0, 0, 0, 1, 0}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags[2] << c.flags[3]);
        GameHarness h({.seed = 4, .recordGl = true});
        ASSERT_TRUE(h.Started());
        Enter(h, {.flags = c.flags});
        h.Step(2);
        h.GL().ClearCalls();
        h.Step(1);
        const puzzle_test::DrawnSprite rings = puzzle_test::Drawn(h, spr::spr_orbison);
        if (!c.drawn) {
            // Other sprites may sit at the same place on their own pages;
            // nothing spans the room.
            EXPECT_FALSE(rings.Covers(0, 0, 1280, 720));
            continue;
        }
        EXPECT_TRUE(rings.Covers(0, 0, 1280, 720)) << rings.left << " " << rings.top << " " << rings.right << " "
                                                   << rings.bottom;
        EXPECT_GT(rings.alpha, 0);
        EXPECT_FALSE(rings.texels.empty()) << "the rings' texels under the quads";
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// The figures' number labels keep clear of the progress track at the
// right edge (its circles at full length, five difficulties), in this room
// and in the illusory-contour room, which share the label's offset.
TEST(Ehrenstein, NumberLabelsKeepClearOfTheProgressTrack) {
    for (int32_t room : {rm::Ehrenstein, rm::IllusoryContour}) {
        SCOPED_TRACE(room);
        GameHarness h({.seed = 2});
        ASSERT_TRUE(h.Started());
        h.Step(1);
        puzzle_test::SetStartGlobals(h, {.points = 25});
        gs::Val table = h.Global(v::difficulties);
        table.at(room) = 5;
        h.SetGlobal(v::difficulties, table);
        h.Goto(room);
        h.Step(2);
        h.Calls().Clear();
        h.Step(1);
        std::vector<std::pair<double, double>> track, labels;
        for (const auto& c : h.Calls().Named("draw_circle_color"))
            if (c.Num(0) >= 1200) track.emplace_back(c.Num(0), c.Num(1));
        for (const auto& c : h.Calls().Named("draw_text_ext_transformed_color"))
            if (c.args.size() > 2 && c.args[2].isText && !c.args[2].text.empty() &&
                c.args[2].text.find_first_not_of("0123456789") == std::string::npos)
                labels.emplace_back(c.Num(0), c.Num(1));
        ASSERT_GE(track.size(), 5u);
        ASSERT_GE(labels.size(), 8u);
        for (const auto& [lx, ly] : labels)
            for (const auto& [tx, ty] : track)
                EXPECT_GT(std::max(std::fabs(lx - tx), std::fabs(ly - ty)), 25 + 14)
                    << "label at " << lx << ", " << ly << " under the track circle at " << tx << ", " << ty;
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// The variants the flags choose: the pattern sprite each draws (none for
// variant 1), the straight lines in the accent colour, grey once revealed,
// and the faker's curves: at multiplier 1 a square's edges bow about 2.65
// inwards, variant 2's lines 2.625 towards each other, variant 3's 3 apart.
TEST(Ehrenstein, TheFlagsChooseTheVariantAndTheFakerBows) {
    struct Case {
        std::vector<int> flags;
        int variant;  // -1: each figure's randshape
    };
    for (const Case& c : {Case{{0, 0, 0, 0, 0}, 0}, Case{{0, 1, 0, 0, 0}, 2}, Case{{1, 0, 0, 0, 0}, 3},
                          Case{{0, 0, 1, 0, 0}, 1}, Case{{0, 0, 0, 1, 0}, 1}, Case{{1, 1, 1, 1, 0}, -1}}) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags[0] << c.flags[1] << c.flags[2] << c.flags[3]);
        GameHarness h({.seed = 6});
        ASSERT_TRUE(h.Started());
        Enter(h, {.points = 25, .flags = c.flags, .diffmultiplier = 1});
        const int32_t faker = Chosen(h);
        h.Calls().Clear();
        h.Step(1);
        for (int32_t id : Figures(h)) {
            const double x = Get(id, bv::x), y = Get(id, bv::y), ang = Get(id, v::ang);
            const int variant = c.variant >= 0 ? c.variant : static_cast<int>(Get(id, v::randshape));
            SCOPED_TRACE(testing::Message() << "figure " << Get(id, v::iid) << ", variant " << variant);
            if (c.variant < 0) {
                EXPECT_NE(variant, 1);
            }
            std::vector<double> patterns;
            for (const auto& call : h.Calls().Named("draw_sprite_ext"))
                if (call.Num(2) == x && call.Num(3) == y) {
                    patterns.push_back(call.Num(0));
                    EXPECT_NEAR(call.Num(6), variant == 0 ? 0 : ang, 1e-4);
                    EXPECT_EQ(call.Num(7), 0x404040);
                }
            const std::vector<double> want = variant == 0   ? std::vector<double>{spr::spr_ehrenstein_v0}
                                             : variant == 2 ? std::vector<double>{spr::spr_ehrenstein_v2}
                                             : variant == 3 ? std::vector<double>{spr::spr_ehrenstein_v3}
                                                            : std::vector<double>{};
            EXPECT_EQ(patterns, want);
            // Straight lines of this figure, and the curve pieces near it.
            int straight = 0;
            for (const auto& call : h.Calls().Named("draw_line_width_color"))
                if (std::hypot((call.Num(0) + call.Num(2)) / 2 - x, (call.Num(1) + call.Num(3)) / 2 - y) < 100) {
                    ++straight;
                    EXPECT_EQ(call.Num(5), 255) << "accent until revealed";
                }
            std::vector<double> reach;  // distance of each curve piece's end from the centre line
            for (const auto& call : h.Calls().Named("draw_line_width"))
                if (std::hypot(call.Num(2) - x, call.Num(3) - y) < 150) reach.push_back(std::hypot(call.Num(2) - x, call.Num(3) - y));
            const bool square = variant == 0 || variant == 1;
            if (id != faker) {
                EXPECT_EQ(straight, square ? 4 : 2);
                EXPECT_TRUE(reach.empty());
                continue;
            }
            EXPECT_EQ(straight, 0);
            ASSERT_EQ(reach.size(), square ? 80u : 40u);
            // The middle of the first curve (piece 10 of 20 ends at t = 0.5);
            // a parallel curve's middle lies 3.75 above the figure's centre.
            const double mid = reach[9];
            if (square) {
                EXPECT_NEAR(mid, 110 / std::sqrt(2.0) - 0.75 * 5 / std::sqrt(2.0), 0.2);
            }
            if (variant == 2) {
                EXPECT_NEAR(mid, std::hypot(20 - 2.625, 3.75), 0.2);
            }
            if (variant == 3) {
                EXPECT_NEAR(mid, std::hypot(50 + 3, 3.75), 0.2);
            }
        }
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// The tile: the strip scrolls 0.5 a step with a period of 75, drawn four
// times 64 apart from x + movex - 128; the square's corner dots sit 25 from
// (x + 29, y + 14), top, bottom, left, right.
TEST(Ehrenstein, TheTileScrollsItsStripUnderTheSquare) {
    GameHarness h({.seed = 1});
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    levels_test::Beat(h, 60);
    h.SetGlobal(v::activeset, 1);  // the tile lies on the second side
    h.Goto(rm::LevelSelect);
    const std::vector<int32_t> tiles = All(h, obj::o_ehrensteinselect);
    ASSERT_EQ(tiles.size(), 1u);
    const int32_t tile = tiles[0];
    h.Calls().Clear();
    h.Step(1);
    EXPECT_EQ(Get(tile, v::movex), 1.5);
    const double x = Get(tile, bv::x), y = Get(tile, bv::y);
    std::vector<double> strip;
    for (const auto& call : h.Calls().Named("draw_sprite_ext"))
        if (call.Num(0) == spr::spr_ehrensteintile) strip.push_back(call.Num(2) - x);
    const double w = Num(h.Call("sprite_get_width", {spr::spr_ehrensteintile}));
    EXPECT_EQ(strip, (std::vector<double>{1.5 - 2 * w, 1.5 - w, 1.5, 1.5 + w}));
    std::vector<std::pair<double, double>> dots;
    for (const auto& call : h.Calls().Named("draw_circle"))
        if (std::hypot(call.Num(0) - (x + 29), call.Num(1) - (y + 14)) < 30) {
            dots.emplace_back(call.Num(0) - x, call.Num(1) - y);
            EXPECT_EQ(call.Num(2), 1.5);
        }
    EXPECT_EQ(dots, (std::vector<std::pair<double, double>>{{29, -11}, {29, 39}, {4, 14}, {54, 14}}));
    // 148 steps after its Create the strip jumps back by the scroll's
    // period, 75: the pattern repeats every copy (the sprite's width), so
    // the jump shows as the usual half pixel only when the width divides 75.
    h.Step(145);
    h.Calls().Clear();
    h.Step(1);
    EXPECT_EQ(Get(tile, v::movex), 74.5);
    auto first = [&] {
        for (const auto& call : h.Calls().Named("draw_sprite_ext"))
            if (call.Num(0) == spr::spr_ehrensteintile) return call.Num(2) - x;
        return 1e9;
    };
    const double before = first();
    h.Calls().Clear();
    h.Step(1);
    EXPECT_EQ(Get(tile, v::movex), 0);
    const double after = first();
    EXPECT_EQ(std::fmod(after - before + 10 * w, w), 0.5) << "the strip moved on by half a pixel, width " << w;
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_ehrenstein_test
