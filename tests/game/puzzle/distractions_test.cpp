// The distractions laid over a puzzle and the timed difficulty switcher:
// the blocker orb follows the pointer or the focus highlight and fades in
// late and out to a trace; the flashlight wanders along its path and darkens
// all but its window; the jail bars drift on a layer of their own and wrap by
// whole tiles; the rings glide along their path and slow and fade after the
// win; the switcher flips one flag of the room's difficulties at seeded
// times, never the last one on, and stops after the win. None of them takes
// a pick; all of them end with their room.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/controller/controller_support.h"
#include "tests/game/puzzle/puzzle_support.h"

namespace game_distractions_test {

using gs::Val;
using harness::BuiltinCall;
using harness::GameHarness;
using puzzle_test::Num;
using puzzle_test::Start;
using puzzle_test::TestFrame;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using puzzle_test::Get;
using puzzle_test::Set;

double AlarmOf(int32_t id) { return ctltest::Alarm(libtest::Instance(Val(id)), 0); }
void SetAlarmOf(int32_t id, double steps) { ctltest::SetAlarm(libtest::Instance(Val(id)), 0, steps); }

// The value of the seeded list that the next draw reads.
double NextSeeded(GameHarness& h) {
    const double p = Num(h.Global(v::randompointer)) + 1;
    return Num(h.Call("ds_list_find_value", {h.Global(v::randomlist), p}));
}

// The checker-shadow puzzle running, nothing won.
void EnterPuzzle(GameHarness& h, const Start& s = {}) {
    ASSERT_TRUE(h.Started());
    puzzle_test::EnterCheckerRoom(h, s);
    ASSERT_EQ(h.Room(), rm::CheckerShadow);
}

// One filled disc as drawn, with the colour and alpha set before it.
struct Disc {
    double x, y, r, colour, alpha;
};
std::vector<Disc> Discs(const harness::CallLog& calls) {
    std::vector<Disc> out;
    double colour = -1, alpha = -1;
    for (const BuiltinCall& c : calls.All()) {
        if (c.name == "draw_set_colour") colour = c.Num(0);
        if (c.name == "draw_set_alpha") alpha = c.Num(0);
        if (c.name == "draw_circle" && (c.Num(2) == 100 || c.Num(2) == 95))
            out.push_back({c.Num(0), c.Num(1), c.Num(2), colour, alpha});
    }
    return out;
}

// ---------------------------------------------------------------------------
// Blocker orb

// The orb is not drawn for its first 10 steps, appears at 0.05 after the
// 11th, is opaque from the 30th; after a win it fades to 0.1 in 18 steps and
// stays; a win taken back fades it in again at the same rate.
TEST(BlockerOrb, FadesInLateAndNeverVanishesAfterTheWin) {
    GameHarness h;
    EnterPuzzle(h);
    const int32_t orb = h.Create(obj::o_blockerorb, -1000);
    EXPECT_EQ(Get(orb, v::alph), -0.5);
    struct Phase {
        int steps;
        double won;
        double alph;  // after the steps
        bool drawn;   // in the last of them
    };
    const Phase phases[] = {
        {10, 0, 0, false}, {1, 0, 0.05, true}, {18, 0, 0.95, true}, {1, 0, 1, true}, {5, 0, 1, true},
        {17, 1, 0.15, true}, {1, 1, 0.1, true}, {20, 1, 0.1, true}, {3, 0, 0.25, true},
    };
    for (const Phase& p : phases) {
        h.SetGlobal(v::won, p.won);
        for (int s = 0; s < p.steps; ++s) {
            h.Calls().Clear();
            h.Step(1);
            if (!p.drawn) {
                EXPECT_THAT(Discs(h.Calls()), IsEmpty()) << "step " << s;
            }
        }
        SCOPED_TRACE(testing::Message() << "after " << p.steps << " steps to " << p.alph);
        EXPECT_NEAR(Get(orb, v::alph), p.alph, 1e-9);
        const std::vector<Disc> discs = Discs(h.Calls());
        if (!p.drawn) continue;
        ASSERT_EQ(discs.size(), 2u);
        EXPECT_NEAR(discs[0].alpha, p.alph, 1e-6);
        EXPECT_NEAR(discs[1].alpha, p.alph, 1e-6);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The disc sits 5 pixels right of and below the point it follows: the
// pointer, or under focus navigation the focus highlight. A white disc of
// 100 under a black one of 95 leaves a 5-pixel rim.
TEST(BlockerOrb, SitsBesideThePointerOrTheFocusHighlight) {
    GameHarness h;
    EnterPuzzle(h);
    const int32_t orb = h.Create(obj::o_blockerorb, -1000);
    Set(orb, v::alph, 1);
    ASSERT_EQ(h.Count(obj::o_focus), 1) << "the focus manager lives through the rooms";
    const int32_t focus = h.Find(obj::o_focus);

    struct Case {
        const char* name;
        double inputmethod;
        int mouseX, mouseY;  // -1: the pointer stays
        double focusX, focusY;
        double wantX, wantY;  // the followed point
    };
    const Case cases[] = {
        {"pointer", 0, 300, 200, 900, 500, 300, 200},
        {"pointer again", 2, 640, 100, 900, 500, 640, 100},
        {"focus", 1, -1, -1, 900, 500, 900, 500},
        {"focus moved", 1, -1, -1, 120.5, 33, 120.5, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.SetGlobal(v::inputmethod, c.inputmethod);
        if (c.mouseX >= 0) h.MouseTo(c.mouseX, c.mouseY);
        // Where the highlight was drawn last frame, as the orb reads it.
        Set(focus, v::drawx, c.focusX);
        Set(focus, v::drawy, c.focusY);
        h.Calls().Clear();
        h.Step(1);
        EXPECT_EQ(Get(orb, bv::x), c.wantX);
        EXPECT_EQ(Get(orb, bv::y), c.wantY);
        const std::vector<Disc> discs = Discs(h.Calls());
        ASSERT_EQ(discs.size(), 2u);
        EXPECT_EQ(discs[0].x, c.wantX + 5);
        EXPECT_EQ(discs[0].y, c.wantY + 5);
        EXPECT_EQ(discs[0].r, 100);
        EXPECT_EQ(discs[0].colour, 16777215);
        EXPECT_EQ(discs[1].x, c.wantX + 5);
        EXPECT_EQ(discs[1].y, c.wantY + 5);
        EXPECT_EQ(discs[1].r, 95);
        EXPECT_EQ(discs[1].colour, 0);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Under focus navigation with no focus manager (a room without the game
// controller, which makes one wherever it runs) the orb stays where it was:
// never moved, at the room origin, its disc drawn at (5, 5).
TEST(BlockerOrb, StaysPutWithNothingToFollow) {
    GameHarness h(harness::WithoutController());
    ASSERT_TRUE(h.Started());
    h.Step(1);
    puzzle_test::SetStartGlobals(h, {.inputmethod = 1});
    h.SetGlobal(v::shaderssupported, 0);
    ASSERT_EQ(h.Count(obj::o_focus), 0);
    const int32_t orb = h.Create(obj::o_blockerorb, -1000);
    h.MouseTo(700, 400);
    h.Calls().Clear();
    h.Step(30);
    EXPECT_EQ(Get(orb, bv::x), 0);
    EXPECT_EQ(Get(orb, bv::y), 0);
    const std::vector<Disc> discs = Discs(h.Calls());
    ASSERT_FALSE(discs.empty());
    EXPECT_EQ(discs.back().x, 5);
    EXPECT_EQ(discs.back().y, 5);
    // Back on the pointer it follows the pointer at once.
    h.SetGlobal(v::inputmethod, 0);
    h.Step(1);
    EXPECT_EQ(Get(orb, bv::x), 700);
    EXPECT_EQ(Get(orb, bv::y), 400);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// ---------------------------------------------------------------------------
// The Ultimate Shuffle puts its stage's distraction over the puzzle; none
// of them takes the pick: a click on the faker through the orb, the bars,
// the flashlight's dark or a ring still wins. They end with the room.
TEST(Distractions, ThePuzzleUnderneathStillTakesThePick) {
    struct Case {
        double stage;
        int32_t object;
        int count;
    };
    const Case cases[] = {
        {1, obj::o_movingring, 2}, {2, obj::o_blockerorb, 1}, {3, obj::o_flashlight, 1},
        {4, obj::o_jailbars, 1},   {5, obj::o_difftoggler, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage);
        GameHarness h({.seed = 3});
        ASSERT_TRUE(h.Started());
        h.Step(1);
        puzzle_test::SetStartGlobals(h, {});
        h.SetGlobal(v::shufflemode, 1);
        h.SetGlobal(v::shuffletype, 24);
        h.SetGlobal(v::level, c.stage);
        h.Goto(rm::CheckerShadow);
        h.Step(40);
        ASSERT_EQ(h.Count(c.object), c.count);
        // The faker, and the pointer moved onto it (the orb follows it there).
        TestFrame t;
        const double rand = Num(t.F.on(obj::o_checkercontrol).get(v::rand));
        int32_t faker = -1;
        for (int32_t id : puzzle_test::Squares(h))
            if (Get(id, v::iid) == rand) faker = id;
        ASSERT_GE(faker, 0);
        h.MouseTo(static_cast<int>(Get(faker, bv::x)), static_cast<int>(Get(faker, bv::y)));
        h.Step(1);
        h.Click(harness::mb::Left);
        EXPECT_EQ(Num(h.Global(v::won)), 1);
        EXPECT_EQ(h.Count(c.object), c.count) << "the win keeps the distraction";
        h.Goto(rm::LevelSelect);
        EXPECT_EQ(h.Count(c.object), 0) << "it ends with its room";
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// ---------------------------------------------------------------------------
// Flashlight

// Made as the controller makes it: at (800, 400) on its layer, it starts at
// the seeded point of the flashlight path and moves along it at 2 pixels a
// step.
TEST(Flashlight, WandersAlongItsPathFromASeededPoint) {
    GameHarness h;
    EnterPuzzle(h);
    const double u = NextSeeded(h);
    const Val layer = h.Call("layer_create", {-1000, "TEMP_LAYER_FLASHLIGHT"});
    const int32_t f = static_cast<int32_t>(Num(h.Call("instance_create_layer", {800, 400, layer, obj::o_flashlight})));
    EXPECT_NEAR(Get(f, bv::path_position), u, 1e-6);
    EXPECT_EQ(Get(f, bv::path_speed), 2);
    EXPECT_EQ(Get(f, bv::image_alpha), 0.5);
    h.Step(1);
    double x = Get(f, bv::x), y = Get(f, bv::y);
    for (int s = 0; s < 5; ++s) {
        h.Step(1);
        const double nx = Get(f, bv::x), ny = Get(f, bv::y);
        const double d = std::hypot(nx - x, ny - y);
        EXPECT_GT(d, 1.0) << "step " << s;
        EXPECT_LE(d, 2.0 + 1e-3) << "step " << s;
        x = nx, y = ny;
    }
    EXPECT_GT(x, 100);
    EXPECT_LT(x, 1180) << "the path crosses the play area";
}

// The overlay's alpha: 0.5 alone; 0.35 with a second flashlight while the
// puzzle is unsolved; after the win it lightens by 0.1 a step to 0.2.
TEST(Flashlight, OverlayAlphaDependsOnCompanyAndTheWin) {
    struct Phase {
        int steps;
        double won;
        int flashlights;  // present during the phase
        double alpha;     // of the first one after it
    };
    const Phase phases[] = {
        {30, 0, 1, 0.5}, {1, 0, 2, 0.45}, {1, 0, 2, 0.4}, {1, 0, 2, 0.35}, {20, 0, 2, 0.35},
        {1, 1, 2, 0.25}, {1, 1, 2, 0.2},  {10, 1, 2, 0.2},
    };
    {
        GameHarness h;
        EnterPuzzle(h);
        const int32_t first = h.Create(obj::o_flashlight);
        for (const Phase& p : phases) {
            while (h.Count(obj::o_flashlight) < p.flashlights) h.Create(obj::o_flashlight);
            h.SetGlobal(v::won, p.won);
            h.Step(p.steps);
            EXPECT_NEAR(Get(first, bv::image_alpha), p.alpha, 1e-6) << p.steps << " steps to " << p.alpha;
        }
    }
    // A win leaves a lone flashlight's overlay at the floor too.
    GameHarness h2;
    EnterPuzzle(h2);
    const int32_t lone = h2.Create(obj::o_flashlight);
    h2.SetGlobal(v::won, 1);
    h2.Step(10);
    EXPECT_NEAR(Get(lone, bv::image_alpha), 0.2, 1e-6);
}

// The draw: a black rectangle from minus one to plus two surface sizes at
// the overlay's alpha, through the clip shader with the 1024-pixel mask
// centred on the rounded position.
TEST(Flashlight, DrawsOneDarkRectangleThroughTheMaskCentredOnItself) {
    GameHarness h;
    EnterPuzzle(h);
    h.SetGlobal(v::shaderssupported, 1);
    h.Step(1);
    const int32_t f = h.Create(obj::o_flashlight);
    for (int s = 0; s < 40; ++s) {
        h.Calls().Clear();
        h.Step(1);
        const double cx = Get(f, v::clip_x), cy = Get(f, v::clip_y);
        ASSERT_EQ(cx, std::round(cx));
        ASSERT_EQ(cy, std::round(cy));
        ASSERT_LE(std::fabs(cx - Get(f, bv::x)), 0.5 + 1e-3);
        std::vector<BuiltinCall> uniforms, rects;
        double alpha = -1, colour = -1, rectAlpha = -1, rectColour = -1;
        for (const BuiltinCall& c : h.Calls().All()) {
            if (c.name == "draw_set_alpha") alpha = c.Num(0);
            if (c.name == "draw_set_colour") colour = c.Num(0);
            if (c.name == "shader_set_uniform_f" && c.args.size() == 5 && c.Num(3) == 1024) uniforms.push_back(c);
            if (c.name == "draw_rectangle" && c.Num(0) < 0) {
                rects.push_back(c);
                rectAlpha = alpha;
                rectColour = colour;
            }
        }
        ASSERT_EQ(rects.size(), 1u);
        const Val surface = libtest::GlobalBuiltin(bv::application_surface);
        const double w = Num(h.Call("surface_get_width", {surface}));
        const double hgt = Num(h.Call("surface_get_height", {surface}));
        ASSERT_GT(w, 0);
        EXPECT_EQ(libtest::Args(rects[0]), (std::vector<double>{-w, -hgt, 2 * w, 2 * hgt, 0}));
        EXPECT_EQ(rectColour, 0);
        EXPECT_NEAR(rectAlpha, 0.5, 1e-6);
        ASSERT_EQ(uniforms.size(), 1u);
        EXPECT_EQ(libtest::Args(uniforms[0]),
                  (std::vector<double>{uniforms[0].Num(0), cx - 512, cy - 512, 1024, 1024}));
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// ---------------------------------------------------------------------------
// Jail bars

struct Bars {
    int32_t id;
    double layer, bg;
};
Bars MakeBars(GameHarness& h) {
    const int32_t id = h.Create(obj::o_jailbars);
    return {id, Get(id, v::newlayer), Get(id, v::bg)};
}

// Its own layer above the puzzle, with the bars tiled both ways, tinted dark
// grey and opaque; the direction is one seeded draw, the same on a replay.
TEST(JailBars, MakeATiledDarkLayerAboveThePuzzle) {
    GameHarness h;
    EnterPuzzle(h);
    for (int k = 0; k < 6; ++k) {
        const double pointer = Num(h.Global(v::randompointer));
        const double u = NextSeeded(h);
        const Bars b = MakeBars(h);
        SCOPED_TRACE(testing::Message() << "draw " << u);
        EXPECT_EQ(Get(b.id, v::xdir), u < 0.5 ? -0.2 : 0.2);
        EXPECT_EQ(Get(b.id, v::w), 80);
        EXPECT_EQ(Get(b.id, v::xx), 0);
        EXPECT_EQ(AlarmOf(b.id), 2);
        EXPECT_EQ(Num(h.Call("layer_get_depth", {b.layer})), -1000);
        EXPECT_EQ(libtest::Text(h.Call("layer_get_name", {b.layer})), "TEMP_LAYER_JAILBARS");
        EXPECT_EQ(Num(h.Call("layer_background_get_sprite", {b.bg})), spr::spr_jailbars);
        EXPECT_EQ(Num(h.Call("layer_background_get_htiled", {b.bg})), 1);
        EXPECT_EQ(Num(h.Call("layer_background_get_vtiled", {b.bg})), 1);
        EXPECT_EQ(Num(h.Call("layer_background_get_blend", {b.bg})), 2236962);
        EXPECT_EQ(Num(h.Call("layer_background_get_alpha", {b.bg})), 1);
        // The replay: the same position draws the same direction.
        const double dir = Get(b.id, v::xdir);
        h.SetGlobal(v::randompointer, pointer);
        EXPECT_EQ(Get(MakeBars(h).id, v::xdir), dir);
    }
}

// The layer moves by the drift once every 2 steps from the second step on,
// and after a whole tile's worth of moves (10 * w steps) it shows exactly as
// at the start.
TEST(JailBars, DriftByAFifthOfAPixelEveryOtherStepAndWrapByWholeTiles) {
    GameHarness h;
    EnterPuzzle(h);
    const Bars b = MakeBars(h);
    const double dir = Get(b.id, v::xdir);
    h.Step(1);
    EXPECT_EQ(Num(h.Call("layer_get_x", {b.layer})), 0) << "no move on the first step";
    h.Step(1);
    EXPECT_NEAR(Num(h.Call("layer_get_x", {b.layer})), dir, 1e-6);
    h.Step(2);
    EXPECT_NEAR(Num(h.Call("layer_get_x", {b.layer})), 2 * dir, 1e-6);
    h.Step(1);
    EXPECT_NEAR(Num(h.Call("layer_get_x", {b.layer})), 2 * dir, 1e-6) << "odd steps do not move";
    h.Step(800 - 5);
    EXPECT_NEAR(Get(b.id, v::xx), 0, 1e-6) << "a whole tile, taken off again";
    EXPECT_NEAR(std::fmod(std::fabs(Num(h.Call("layer_get_x", {b.layer}))), 80), 0, 1e-3);
    h.Step(2);
    EXPECT_NEAR(Get(b.id, v::xx), dir, 1e-6);
}

// The wrap at either edge: reaching w (or -w) within the epsilon takes the
// tile off; the layer itself is set before the wrap.
TEST(JailBars, WrapAtEitherEdge) {
    struct Case {
        double xx, xdir;
        double layerX, xxAfter;
    };
    const Case cases[] = {
        {79.8, 0.2, 80, 0},  {-79.8, -0.2, -80, 0}, {79.6, 0.2, 79.8, 79.8},
        {-79.6, -0.2, -79.8, -79.8}, {79.9, 0.2, 80.1, 0.1}, {0, -0.2, -0.2, -0.2},
    };
    GameHarness h;
    EnterPuzzle(h);
    const Bars b = MakeBars(h);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xx << " by " << c.xdir);
        Set(b.id, v::xx, c.xx);
        Set(b.id, v::xdir, c.xdir);
        SetAlarmOf(b.id, 1);
        h.Step(1);
        EXPECT_NEAR(Num(h.Call("layer_get_x", {b.layer})), c.layerX, 1e-4);
        EXPECT_NEAR(Get(b.id, v::xx), c.xxAfter, 1e-9);
        EXPECT_EQ(AlarmOf(b.id), 2);
    }
}

// After the win the bars fade by 0.05 a step to 0.2 and stay there, also
// when the win is taken back; they keep drifting.
TEST(JailBars, FadeToAFloorAfterTheWin) {
    GameHarness h;
    EnterPuzzle(h);
    const Bars b = MakeBars(h);
    h.Step(10);
    EXPECT_EQ(Num(h.Call("layer_background_get_alpha", {b.bg})), 1);
    h.SetGlobal(v::won, 1);
    h.Step(15);
    EXPECT_NEAR(Num(h.Call("layer_background_get_alpha", {b.bg})), 0.25, 1e-6);
    h.Step(1);
    EXPECT_NEAR(Num(h.Call("layer_background_get_alpha", {b.bg})), 0.2, 1e-6);
    const double x = Get(b.id, v::xx);
    h.Step(10);
    EXPECT_NEAR(Num(h.Call("layer_background_get_alpha", {b.bg})), 0.2, 1e-6);
    EXPECT_NE(Get(b.id, v::xx), x) << "still drifting";
    h.SetGlobal(v::won, 0);
    h.Step(10);
    EXPECT_NEAR(Num(h.Call("layer_background_get_alpha", {b.bg})), 0.2, 1e-6) << "nothing raises them";
}

// ---------------------------------------------------------------------------
// Moving rings

// The controller's two rings on their layer, each from its own seeded point
// of the rings' path (the same on a replay), at 1.5 pixels a step, opaque,
// not animating, drawn at whole pixels.
TEST(MovingRings, TwoRingsFromTheirOwnSeededPoints) {
    std::vector<double> first;
    for (int run = 0; run < 2; ++run) {
        GameHarness h({.seed = 11});
        ASSERT_TRUE(h.Started());
        h.Step(1);
        puzzle_test::SetStartGlobals(h, {});
        h.SetGlobal(v::shufflemode, 1);
        h.SetGlobal(v::shuffletype, 24);
        h.SetGlobal(v::level, 1);
        h.Goto(rm::CheckerShadow);
        ASSERT_EQ(h.Count(obj::o_movingring), 2);
        std::vector<double> positions;
        for (int k = 0; k < 2; ++k) {
            const int32_t r = h.Find(obj::o_movingring, k);
            positions.push_back(Get(r, bv::path_position));
            EXPECT_EQ(Get(r, bv::path_speed), 1.5);
            EXPECT_EQ(Get(r, bv::image_alpha), 1);
            EXPECT_EQ(Get(r, bv::image_speed), 0);
            EXPECT_EQ(Get(r, bv::depth), -1000);
        }
        EXPECT_NE(positions[0], positions[1]);
        if (run == 0) first = positions;
        else EXPECT_EQ(positions, first) << "a replay starts them at the same points";

        const int32_t r = h.Find(obj::o_movingring);
        h.Calls().Clear();
        h.Step(1);
        const double x = Get(r, bv::x), y = Get(r, bv::y);
        std::vector<BuiltinCall> sprites = h.Calls().Named("draw_sprite");
        bool drawn = false;
        for (const BuiltinCall& c : sprites)
            if (c.Num(0) == static_cast<double>(spr::spr_movingring) && c.Num(2) == std::round(x) && c.Num(3) == std::round(y)) drawn = true;
        EXPECT_TRUE(drawn) << "at (" << x << ", " << y << ")";
        h.Step(1);
        const double d = std::hypot(Get(r, bv::x) - x, Get(r, bv::y) - y);
        EXPECT_GT(d, 0.5);
        EXPECT_LE(d, 1.5 + 1e-3);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// After the win each ring loses 0.1 a step for 8 steps, stops at 0.2 (the
// eighth result is a hair off 0.2, equal within the epsilon) and crawls on
// at 0.1 pixels a step.
TEST(MovingRings, FadeAndSlowAfterTheWinAndStopAtTheFloor) {
    GameHarness h;
    EnterPuzzle(h);
    const int32_t r = h.Create(obj::o_movingring, -1000);
    h.Step(3);
    h.SetGlobal(v::won, 1);
    for (int s = 1; s <= 12; ++s) {
        h.Step(1);
        const double want = s <= 8 ? 1 - 0.1 * s : 0.2;
        EXPECT_NEAR(Get(r, bv::image_alpha), want, 1e-6) << "step " << s;
        EXPECT_NEAR(Get(r, bv::path_speed), 0.1, 1e-6) << "step " << s;
    }
    // A ring that starts the win faint is left alone.
    const int32_t faint = h.Create(obj::o_movingring, -1000);
    Set(faint, bv::image_alpha, 0.2);
    h.Step(2);
    EXPECT_NEAR(Get(faint, bv::image_alpha), 0.2, 1e-6);
    EXPECT_EQ(Get(faint, bv::path_speed), 1.5);
}

// ---------------------------------------------------------------------------
// Timed difficulty switcher

void SetFlags(GameHarness& h, const std::vector<double>& flags) {
    h.SetGlobal(v::distractions, puzzle_test::Array(flags));
}
std::vector<double> Flags(GameHarness& h) {
    std::vector<double> out;
    const Val a = h.Global(v::distractions);
    for (int i = 0; i < 5; ++i) out.push_back(Num(a[i]));
    return out;
}
void SetDifficulties(GameHarness& h, int32_t room, double d) {
    Val table = h.Global(v::difficulties);
    table.at(room) = d;
    h.SetGlobal(v::difficulties, table);
}
int Switches(const std::string& log) {
    int n = 0;
    for (size_t at = log.find("Switching distraction "); at != std::string::npos;
         at = log.find("Switching distraction ", at + 1))
        ++n;
    return n;
}

// The first switch comes 120 to 180 steps after creation, as drawn from the
// seeded sequence.
TEST(DiffToggler, FirstSwitchComesAtASeededTime) {
    GameHarness h;
    EnterPuzzle(h);
    SetDifficulties(h, rm::CheckerShadow, 5);
    SetFlags(h, {1, 0, 0, 0, 0});
    const double u = NextSeeded(h);
    const int32_t t = h.Create(obj::o_difftoggler);
    const double wait = std::round(120 + u * 60);
    EXPECT_EQ(AlarmOf(t), wait);
    const int before = Switches(h.Log());
    h.Step(static_cast<int>(wait) - 1);
    EXPECT_EQ(Switches(h.Log()), before);
    h.Step(1);
    EXPECT_EQ(Switches(h.Log()), before + 1);
    EXPECT_GE(AlarmOf(t), 180);
    EXPECT_LE(AlarmOf(t), 300);
}

// One switch: flag n = floor(srandom(d - 1)) flips, logged, unless it was
// the only flag on; the next switch 180 to 300 steps on.
TEST(DiffToggler, FlipsOneFlagOfTheRoomsDifficultiesButNeverTheLastOne) {
    struct Case {
        double d;
        std::vector<double> flags;
    };
    const Case cases[] = {
        {5, {0, 0, 0, 0, 1}}, {5, {1, 1, 1, 1, 0}}, {5, {0, 1, 0, 0, 0}}, {2, {1, 0, 0, 0, 0}},
        {2, {0, 0, 1, 0, 0}}, {6, {0, 0, 0, 0, 1}}, {3, {1, 1, 0, 0, 0}}, {4, {0, 0, 1, 0, 0}},
    };
    GameHarness h;
    EnterPuzzle(h);
    const int32_t t = h.Create(obj::o_difftoggler);
    for (const Case& c : cases) {
        for (int draw = 0; draw < 8; ++draw) {
            SetDifficulties(h, rm::CheckerShadow, c.d);
            SetFlags(h, c.flags);
            const double u = NextSeeded(h);
            const int n = static_cast<int>(std::floor(u * (c.d - 1)));
            SCOPED_TRACE(testing::Message() << "d " << c.d << " flags " << testing::PrintToString(c.flags)
                                            << " n " << n);
            ASSERT_GE(n, 0);
            ASSERT_LE(n, c.d - 2) << "only the flags of the room's difficulties";
            std::vector<double> want = c.flags;
            want[n] = want[n] > 0.5 ? 0 : 1;
            bool anyOn = false;
            for (double f : want) anyOn = anyOn || f > 0.5;
            if (!anyOn) want = c.flags;
            const std::string line = "Switching distraction " + std::to_string(n) + "\n";
            const int lines = Switches(h.Log());
            SetAlarmOf(t, 1);
            h.Step(1);
            EXPECT_EQ(Flags(h), want);
            EXPECT_EQ(Switches(h.Log()), lines + 1);
            EXPECT_THAT(h.Log().substr(h.Log().rfind("Switching")), ::testing::StartsWith(line));
            EXPECT_GE(AlarmOf(t), 180);
            EXPECT_LE(AlarmOf(t), 300);
        }
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// After the win the alarm does nothing and is not armed again: the flags
// keep their values for good. A room with fewer than two difficulties has
// no flag to switch: nothing flips and nothing is logged, and the switcher
// waits on.
TEST(DiffToggler, StopsAfterTheWinAndSkipsRoomsWithoutHarderVariants) {
    GameHarness h;
    EnterPuzzle(h);
    const int32_t t = h.Create(obj::o_difftoggler);
    for (const double d : {1.0, 0.0, -3.0}) {
        SCOPED_TRACE(d);
        SetDifficulties(h, rm::CheckerShadow, d);
        SetFlags(h, {0, 1, 0, 0, 0});
        const int lines = Switches(h.Log());
        SetAlarmOf(t, 1);
        h.Step(1);
        EXPECT_EQ(Flags(h), (std::vector<double>{0, 1, 0, 0, 0}));
        EXPECT_EQ(Switches(h.Log()), lines);
        EXPECT_GE(AlarmOf(t), 180);
    }
    SetDifficulties(h, rm::CheckerShadow, 5);
    h.SetGlobal(v::won, 1);
    const int lines = Switches(h.Log());
    SetAlarmOf(t, 1);
    h.Step(2);
    EXPECT_LE(AlarmOf(t), 0) << "not armed again";
    h.SetGlobal(v::won, 0);
    h.Step(400);
    EXPECT_EQ(Switches(h.Log()), lines);
    EXPECT_EQ(Flags(h), (std::vector<double>{0, 1, 0, 0, 0}));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The controller's debug key 6 brings the next switch forward to the next
// step of the switcher already there, without making a second one.
TEST(DiffToggler, DebugKeySixSwitchesOnTheNextStep) {
    GameHarness h;
    EnterPuzzle(h, {.flags = {1, 0, 0, 0, 0}, .debug = 1});
    SetDifficulties(h, rm::CheckerShadow, 5);
    const int32_t t = h.Create(obj::o_difftoggler);
    ASSERT_GE(AlarmOf(t), 100);
    const int lines = Switches(h.Log());
    h.Press('6');
    h.Step(1);
    h.Release('6');
    h.Step(1);
    EXPECT_EQ(Switches(h.Log()), lines + 1);
    EXPECT_EQ(h.Count(obj::o_difftoggler), 1);
}

}  // namespace

}  // namespace game_distractions_test
