// The Zollner puzzle (the mirrored lines, the one turned line and the common
// tilt: faker_table_test.cpp): candidates follow the points; a pick is
// judged by the line's own angle and cross-fades one line or all; the
// lines' width, hatch scroll and grey; the foreground layer's shift and
// fade; the black bands; the decorative line and the level tile.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/levels/levels_support.h"
#include "tests/game/puzzle/puzzle_support.h"

namespace game_zollner_test {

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

int32_t Controller(GameHarness& h) { return All(h, obj::o_zollnercontroller)[0]; }
std::vector<int32_t> Lines(GameHarness& h) { return All(h, obj::o_zollnerarrow); }

void Enter(GameHarness& h, const puzzle_test::Start& s) {
    h.Step(1);
    puzzle_test::SetStartGlobals(h, s);
    h.Goto(rm::Zollner);
    h.Step(1);
}

int32_t Chosen(GameHarness& h) {
    const double rand = Get(Controller(h), v::rand);
    for (int32_t id : Lines(h))
        if (Get(id, v::iid) == rand) return id;
    return -1;
}

void Pick(GameHarness& h, int32_t id) {
    h.MouseTo(static_cast<int>(std::lround(Get(id, bv::xstart))), 200);
    h.Step(1);
    h.Click(harness::mb::Left);
}

void SetFlags(GameHarness& h, const std::vector<double>& flags) { h.SetGlobal(v::distractions, puzzle_test::Array(flags)); }

double BackgroundAlpha(GameHarness& h) {
    const gs::Val layer = h.Call("layer_get_id", {"ForegroundHard"});
    return Num(h.Call("layer_background_get_alpha", {h.Call("layer_background_get_id", {layer})}));
}

}  // namespace

// Candidates at the base difficulty: round(1 + 8 x points / 25); with a
// distraction on every line is one. The room start draws three values for
// the controller and four for each line, whatever the flags; the layer
// "ForegroundHard" is moved by a whole number from -150 to 150.
TEST(Zollner, CandidatesFollowThePointsAndTheDrawsDoNotDependOnTheFlags) {
    struct Case {
        double points;
        std::vector<int> flags;
        int viable;
    };
    std::vector<double> draws;
    for (const Case& c : {Case{0, {0, 0, 0, 0, 0}, 1}, Case{12.5, {0, 0, 0, 0, 0}, 5},
                          Case{25, {0, 0, 0, 0, 0}, 9}, Case{0, {1, 1, 1, 1, 1}, 9}}) {
        SCOPED_TRACE(c.points);
        GameHarness h({.seed = 4});
        ASSERT_TRUE(h.Started());
        h.Step(1);
        puzzle_test::SetStartGlobals(h, {.points = c.points, .flags = c.flags});
        const double before = Num(h.Global(v::randompointer));
        h.Goto(rm::Zollner);
        draws.push_back(Num(h.Global(v::randompointer)) - before);
        // The lines come first in the room; the controller's three draws
        // follow theirs: the layer's shift, the tilt's size, its sign.
        const gs::Val list = h.Global(v::randomlist);
        const auto u = [&](int k) {
            const double size = Num(h.Call("ds_list_size", {list}));
            return Num(h.Call("ds_list_find_value", {list, std::fmod(before + k, size)}));
        };
        const double layerY = Num(h.Call("layer_get_y", {h.Call("layer_get_id", {"ForegroundHard"})}));
        EXPECT_EQ(layerY, -150 + std::floor(u(37) * 301));
        const double tilt = (3 + u(38) * 2) * (std::floor(u(39) * 2) == 0 ? -1 : 1);
        for (int32_t id : Lines(h)) EXPECT_NEAR(Get(id, v::rotation), tilt, 1e-9);
        h.Step(1);
        EXPECT_THAT(h.Log(), HasSubstr("Viable fakers: " + std::to_string(c.viable) + "\n"));
        for (int32_t id : Lines(h)) {
            const double left = Get(id, v::i_left), right = Get(id, v::i_right), textx = Get(id, v::textx);
            EXPECT_TRUE(left >= -45 - 1e-9 && left <= -35 + 1e-9) << left;
            EXPECT_TRUE(right >= 31 - 1e-9 && right <= 41 + 1e-9) << right;
            EXPECT_EQ(Get(id, v::cursorposx), 30 + textx);
            EXPECT_NEAR(Get(id, v::scroll), 38 / Get(id, v::spd), 1e-9);
        }
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0], 9 * 4 + 3);
    EXPECT_EQ(draws[3], draws[0]) << "the flags change no draw";
}

// Picking the turned line wins, marked at its start position, and every
// line cross-fades to its second look in 20 steps; a wrong pick fades only
// the picked line. With the multiplier 0 the chosen line is not turned and
// its pick is a miss.
TEST(Zollner, APickIsJudgedByTheLinesOwnAngle) {
    struct Case {
        double multiplier;
        bool pickChosen;
        bool wins;
    };
    for (const Case& c : {Case{1.25, true, true}, Case{1.25, false, false}, Case{0, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.multiplier << " " << c.pickChosen);
        GameHarness h({.seed = 5});
        ASSERT_TRUE(h.Started());
        Enter(h, {.points = 25, .diffmultiplier = c.multiplier});
        const int32_t chosen = Chosen(h);
        ASSERT_NE(chosen, -1);
        const std::vector<int32_t> lines = Lines(h);
        const int32_t picked = c.pickChosen ? chosen : lines[Get(chosen, v::iid) == 4 ? 5 : 4];
        h.Calls().Clear();
        Pick(h, picked);
        ASSERT_THAT(h.Errors(), IsEmpty());
        std::vector<BuiltinCall> marks;
        for (const auto& call : h.Calls().Named("instance_create_depth"))
            if (call.Num(3) == obj::o_validation) marks.push_back(call);
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(marks[0].Num(0), Get(picked, bv::xstart));
        EXPECT_EQ(marks[0].Num(1), Get(picked, bv::ystart));
        EXPECT_EQ(Num(h.Global(v::won)), c.wins ? 1 : 0);
        EXPECT_EQ(Get(picked, v::accusedstate), c.wins ? -1 : 1);
        h.Step(25);
        for (int32_t id : lines) {
            const bool fades = c.wins || id == picked;
            EXPECT_EQ(Get(id, v::alphvar), fades ? -0.05 : 0);
            EXPECT_EQ(Get(id, bv::image_alpha), fades ? 0 : 1);
        }
    }
}

// A line's step: the width follows distraction 4 and keeps the mirroring;
// with distraction 2 the hatches crawl spd a step (down when unmirrored at
// full width, up otherwise) and jump back once the counter reaches the
// period, the counter going down by the rounded period; switching
// distraction 3 or 4 resets the scroll, but not after the win. A line that
// is no candidate turns from near black to 0x777777 in 20 steps. Its
// drawing: both looks at one place, weighted by image_alpha, turned by the
// common tilt under distraction 3.
TEST(Zollner, TheLinesWidthScrollGreyAndDrawing) {
    GameHarness h({.seed = 3});
    ASSERT_TRUE(h.Started());
    Enter(h, {.points = 0, .flags = {0, 0, 0, 0, 0}});
    const std::vector<int32_t> lines = Lines(h);
    int32_t grey = -1;
    for (int32_t id : lines)
        if (Get(id, v::i_cantbefaker) == 1 && Get(id, bv::image_angle) == 0) grey = id;
    ASSERT_NE(grey, -1);
    EXPECT_NE(Get(grey, bv::image_blend), 7829367);
    h.Step(19);
    EXPECT_EQ(Get(grey, bv::image_blend), 7829367);

    // An unmirrored and a mirrored line, neither of them turned.
    int32_t down = -1, up = -1;
    for (int32_t id : lines) {
        if (Get(id, bv::image_angle) != 0) continue;
        int32_t& slot = Get(id, bv::image_xscale) > 0 ? down : up;
        if (slot == -1) slot = id;
    }
    ASSERT_NE(down, -1);
    ASSERT_NE(up, -1);
    SetFlags(h, {0, 0, 1, 0, 0});
    h.Step(1);
    EXPECT_EQ(Get(down, bv::image_xscale), 0.5);
    EXPECT_EQ(Get(up, bv::image_xscale), -0.5);
    SetFlags(h, {1, 0, 0, 0, 0});
    h.Step(1);
    EXPECT_EQ(Get(down, bv::image_xscale), 1);
    EXPECT_EQ(Get(up, bv::image_xscale), -1);
    EXPECT_EQ(Get(down, v::thinner), 0);
    EXPECT_EQ(Get(down, v::scrollprogress), 1) << "distraction 4 went off: reset, then one scrolling step";
    for (int32_t id : {down, up}) {
        Set(id, v::spd, 0.7);
        Set(id, v::scroll, 38 / 0.7);
        Set(id, v::scrollprogress, 0);
        Set(id, v::xscroll, 0);
        Set(id, v::yscroll, 0);
    }
    h.Step(1);
    EXPECT_NEAR(Get(down, bv::direction), 270, 1e-9);
    EXPECT_NEAR(Get(down, v::yscroll), 0.7, 1e-6);
    EXPECT_NEAR(Get(up, bv::direction), 90, 1e-9);
    EXPECT_NEAR(Get(up, v::yscroll), -0.7, 1e-6);
    std::vector<int> wraps;
    for (int frame = 2; frame <= 120; ++frame) {
        h.Step(1);
        if (Get(down, v::yscroll) == 0) wraps.push_back(frame);
    }
    EXPECT_THAT(wraps, ::testing::ElementsAre(55, 109));
    EXPECT_EQ(Get(down, v::scrollprogress), 120 - 109 + 1);

    SetFlags(h, {1, 1, 0, 0, 0});
    h.Step(1);
    EXPECT_EQ(Get(down, v::swinging), 1);
    EXPECT_EQ(Get(down, v::scrollprogress), 1) << "reset, then one scrolling step";
    EXPECT_NEAR(Get(down, bv::direction), 270 + Get(down, v::rotation), 1e-4);

    // The drawing under distraction 3, half faded.
    Set(down, bv::image_alpha, 0.25);
    Set(down, v::alphvar, 0);
    h.Calls().Clear();
    h.Step(1);
    std::vector<BuiltinCall> looks;
    for (const auto& call : h.Calls().Named("draw_sprite_ext"))
        if (call.Num(0) == spr::spr_zollnerarrow && std::fabs(call.Num(2) - (Get(down, bv::x) + Get(down, v::xscroll))) < 1e-3)
            looks.push_back(call);
    ASSERT_EQ(looks.size(), 2u);
    const double want[2][2] = {{0, 0.25}, {1, 0.75}};
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(looks[k].Num(1), want[k][0]);
        EXPECT_NEAR(looks[k].Num(3), Get(down, bv::y) + Get(down, v::yscroll), 1e-3);
        EXPECT_EQ(looks[k].Num(4), 1);
        EXPECT_NEAR(looks[k].Num(6), Get(down, v::rotation), 1e-9);
        EXPECT_EQ(looks[k].Num(7), Get(down, bv::image_blend));
        EXPECT_NEAR(looks[k].Num(8), want[k][1], 1e-6);
    }

    // After the win the scroll stands and a switch resets nothing.
    h.SetGlobal(v::won, 1);
    const double progress = Get(down, v::scrollprogress);
    SetFlags(h, {1, 0, 0, 0, 0});
    h.Step(2);
    EXPECT_EQ(Get(down, v::scrollprogress), progress);
    EXPECT_EQ(Get(down, v::swinging), 1);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The foreground layer fades in 0.1 a step under distraction 5 and stays at
// exactly 1, and out again to exactly 0; the controller covers the room's
// outside above and below with two black bands.
// The number labels stand 347 pixels below the lines' places, under every
// line: with the lines leaning together (distraction 3), the faker's own
// lean, the hatches crawling up to 38 pixels along them (distraction 2) and
// the thin lines (distraction 4),
// each line's lower end stays above the top of its label (the label's
// middle less half its height, 10 pixels) for a whole crawl period.
TEST(Zollner, TheLinesEndAboveTheirLabels) {
    for (const std::vector<int>& flags : {std::vector<int>{0, 0, 0, 0, 0}, std::vector<int>{1, 1, 0, 0, 0},
                                             std::vector<int>{1, 1, 1, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "flags " << flags[0] << flags[1] << flags[2]);
        GameHarness h({.seed = 4});
        ASSERT_TRUE(h.Started());
        Enter(h, {.points = 25, .flags = flags});
        double lowest = 0, label = 1e9;
        for (int step = 0; step < 90; ++step) {
            h.Step(1);
            for (int32_t id : Lines(h)) {
                const double rotation = flags[1] ? Get(id, v::rotation) : 0;
                const double a = (Get(id, bv::image_angle) + rotation) * 3.14159265358979323846 / 180;
                const double below = Get(id, bv::sprite_height) - Get(id, bv::sprite_yoffset);
                const double end = Get(id, bv::y) + Get(id, v::yscroll) + below * std::cos(a);
                lowest = std::max(lowest, end);
                label = std::min(label, Get(id, v::number_y) - 10);
            }
        }
        EXPECT_LT(lowest, label) << "a line runs into the labels";
        EXPECT_LT(label, 720) << "the labels stay inside the window";
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

TEST(Zollner, TheForegroundFadesAndTheBandsCoverTheOutside) {
    GameHarness h({.seed = 8});
    ASSERT_TRUE(h.Started());
    Enter(h, {.flags = {0, 0, 0, 1, 0}});
    EXPECT_NEAR(BackgroundAlpha(h), 0.1, 1e-6);
    h.Step(4);
    EXPECT_NEAR(BackgroundAlpha(h), 0.5, 1e-6);
    h.Step(8);
    EXPECT_EQ(BackgroundAlpha(h), 1);
    SetFlags(h, {0, 0, 0, 0, 0});
    h.Step(3);
    EXPECT_NEAR(BackgroundAlpha(h), 0.7, 1e-6);
    h.Step(10);
    EXPECT_EQ(BackgroundAlpha(h), 0);

    h.Calls().Clear();
    h.Step(1);
    std::vector<BuiltinCall> bands;  // the bands start left of the room
    for (const auto& call : h.Calls().Named("draw_rectangle_colour"))
        if (call.Num(0) < 0) bands.push_back(call);
    ASSERT_EQ(bands.size(), 2u);
    const double w = -bands[0].Num(0), hgt = -bands[0].Num(1), scale = Num(h.Global(v::scale));
    EXPECT_GT(w, 0);
    EXPECT_NEAR(bands[0].Num(2), w / scale, 1e-6);
    EXPECT_EQ(bands[0].Num(3), 0);
    EXPECT_EQ(bands[1].Num(0), -w);
    EXPECT_EQ(bands[1].Num(1), 720);
    EXPECT_NEAR(bands[1].Num(3), hgt / scale, 1e-6);
    for (const auto& band : bands) {
        for (size_t k = 4; k < 8; ++k) EXPECT_EQ(band.Num(k), 0);
        EXPECT_EQ(band.Num(8), 0) << "filled";
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// A room without "ForegroundHard" plays all the same. A decorative line made
// before the controller takes the common tilt and leans with it under
// distraction 3, one made after keeps 0; both draw half transparent in the
// main colour and never count as figures.
TEST(Zollner, DecorativeLinesAndARoomWithoutTheForeground) {
    gamepack::RoomDesc room = harness::NewFixtureRoom();
    harness::PlaceInstance(room, obj::o_decozollnerarrow, 100, 340, 1);
    harness::PlaceInstance(room, obj::o_zollnerarrow, 400, 340, 2);
    harness::PlaceInstance(room, obj::o_zollnerarrow, 600, 340, 3);
    harness::PlaceInstance(room, obj::o_zollnercontroller, 0, 0, 4);
    harness::PlaceInstance(room, obj::o_decozollnerarrow, 1000, 340, 5);
    GameHarness h({.seed = 9, .room = harness::FixtureRoom{rm::Zollner, room}});
    ASSERT_TRUE(h.Started());
    h.Step(1);
    puzzle_test::SetStartGlobals(h, {.flags = {0, 1, 0, 0, 0}});
    h.Goto(rm::Zollner);
    h.Calls().Clear();
    h.Step(1);
    ASSERT_THAT(h.Errors(), IsEmpty());
    EXPECT_EQ(h.Count(obj::o_zollnerarrow), 2);
    const int32_t before = h.FixtureId(1), after = h.FixtureId(5);
    const double tilt = Get(h.FixtureId(2), v::rotation);
    EXPECT_NE(tilt, 0);
    EXPECT_EQ(Get(before, v::rotation), tilt);
    EXPECT_EQ(Get(after, v::rotation), 0);
    int drawn = 0;
    for (const auto& call : h.Calls().Named("draw_sprite_ext")) {
        if (call.Num(2) != 100 && call.Num(2) != 1000) continue;
        ++drawn;
        EXPECT_NEAR(call.Num(6), call.Num(2) == 100 ? tilt : 0, 1e-9);
        EXPECT_EQ(call.Num(7), 0);
        EXPECT_EQ(call.Num(8), 0.5);
    }
    EXPECT_EQ(drawn, 2);
    h.Step(20);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The tile: its frame 3, then the two lines 30 either side of its centre,
// the left one mirrored and moving down by yy, the right one moving up;
// yy steps 0.5, is drawn at exactly 38 for one frame and then starts at 0.
TEST(Zollner, TheTileCrawlsTwoMirroredLines) {
    GameHarness h({.seed = 1});
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    levels_test::Beat(h, 9);
    h.Goto(rm::LevelSelect);
    const std::vector<int32_t> tiles = All(h, obj::o_zollnerselect);
    ASSERT_EQ(tiles.size(), 1u);
    const int32_t tile = tiles[0];
    Set(tile, v::yy, 37);
    std::vector<double> seen;
    for (int k = 0; k < 3; ++k) {
        h.Calls().Clear();
        h.Step(1);
        const double x = Get(tile, bv::x), y = Get(tile, bv::y), yy = Get(tile, v::yy);
        seen.push_back(yy);
        const auto& all = h.Calls().All();
        size_t at = 0;
        while (at < all.size() && !(all[at].name == "draw_sprite_ext" && all[at].Num(0) == Get(tile, bv::sprite_index) &&
                                    all[at].Num(1) == 3 && all[at].Num(2) == x))
            ++at;
        ASSERT_LT(at, all.size());
        std::vector<BuiltinCall> drawn;
        for (size_t j = at + 1; j < all.size() && drawn.size() < 2; ++j)
            if (all[j].name == "draw_sprite_ext" && all[j].Num(0) == spr::spr_zollnerline) drawn.push_back(all[j]);
        ASSERT_EQ(drawn.size(), 2u);
        const double want[2][4] = {{x - 30, y + yy, -1, 1}, {x + 30, y - yy, 1, 1}};
        for (size_t j = 0; j < 2; ++j) {
            EXPECT_EQ(drawn[j].Num(1), 0);
            EXPECT_NEAR(drawn[j].Num(2), want[j][0], 1e-9);
            EXPECT_NEAR(drawn[j].Num(3), want[j][1], 1e-9);
            EXPECT_EQ(drawn[j].Num(4), want[j][2]);
            EXPECT_EQ(drawn[j].Num(6), 0);
            EXPECT_EQ(drawn[j].Num(7), 16777215);
        }
    }
    EXPECT_THAT(seen, ::testing::ElementsAre(37.5, 38, 0));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_zollner_test
