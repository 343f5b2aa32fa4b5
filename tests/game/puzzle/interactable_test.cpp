// The interactable protocol on a real figure: the hit test with its wrap
// copies, the pointer outside the room, a press and release that must meet
// on one instance, the copies drawn near the room's edges, and the notice
// for a figure made where no puzzle controller runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/game/puzzle/puzzle_support.h"

namespace game_interactable_test {

using harness::GameHarness;
using puzzle_test::Num;
using puzzle_test::TestFrame;
using ::testing::HasSubstr;

namespace {

// A checker room holding its controller and one square, at 0 points (the
// square is the faker and the only candidate).
harness::HarnessOptions OneSquare(int x, int y) {
    gamepack::RoomDesc room = puzzle_test::CheckerFixtureRoom();
    harness::PlaceInstance(room, obj::o_checkercontrol, 0, 0, 1);
    harness::PlaceInstance(room, obj::o_checkergridsquare, x, y, 2);
    return {.seed = 2, .room = harness::FixtureRoom{rm::CheckerShadow, room}};
}

}  // namespace

// The pointer against the box (-70..70, -35..35) and its copies shifted by
// the room size (1280 x 720).
TEST(Interactable, HitTestWithWrapCopies) {
    const struct {
        const char* name;
        int x, y;
        double horwrap, wrapped;
        int mx, my;
        double over, xoff, yoff;
    } cases[] = {
        {"over the square itself", 640, 360, 0, 1, 700, 390, 1, 0, 0},
        {"beside it", 640, 360, 0, 1, 720, 360, 0, 0, 0},
        {"the right copy of a square at the left edge", 40, 360, 0, 1, 1270, 360, 1, 1280, 0},
        {"no horizontal copy with horwrap -1", 40, 360, -1, 1, 1270, 360, 0, 0, 0},
        {"the lower copy of a square at the top", 640, 20, -1, 1, 640, 710, 1, 0, 720},
        {"no copy when not wrapped", 40, 360, 0, 0, 1270, 360, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness h(OneSquare(c.x, c.y));
        ASSERT_TRUE(h.Started());
        puzzle_test::EnterCheckerRoom(h, {});
        TestFrame t;
        const int32_t square = h.FixtureId(2);
        t.F.on(square).set(v::i_horwrap, c.horwrap);
        t.F.on(square).set(v::i_wrapped, c.wrapped);
        h.MouseTo(c.mx, c.my);
        h.Step(1);
        EXPECT_EQ(Num(t.F.on(square).get(v::i_mouseover)), c.over);
        EXPECT_EQ(Num(t.F.on(square).get(v::i_drawxoff)), c.xoff);
        EXPECT_EQ(Num(t.F.on(square).get(v::i_drawyoff)), c.yoff);
    }
}

// A pointer that leaves the room keeps the hover and the hold as they were;
// a press on the square and a release elsewhere picks nothing; a release
// over it after a press on it picks it.
TEST(Interactable, PressAndReleaseMustMeetOnTheFigure) {
    GameHarness h(OneSquare(640, 360));
    ASSERT_TRUE(h.Started());
    puzzle_test::EnterCheckerRoom(h, {});
    TestFrame t;
    const int32_t square = h.FixtureId(2);
    h.MouseTo(640, 360);
    h.Step(1);
    ASSERT_EQ(Num(t.F.on(square).get(v::i_mouseover)), 1);
    h.MouseDown(harness::mb::Left);
    h.Step(1);
    EXPECT_EQ(Num(t.F.on(square).get(v::i_held)), 1);
    h.MouseTo(1400, 360);  // outside the room: nothing changes
    h.Step(1);
    EXPECT_EQ(Num(t.F.on(square).get(v::i_mouseover)), 1);
    EXPECT_EQ(Num(t.F.on(square).get(v::i_held)), 1);
    h.MouseTo(200, 100);  // back in the room, off the square
    h.Step(1);
    h.MouseUp(harness::mb::Left);
    h.Step(2);
    EXPECT_EQ(Num(t.F.on(square).get(v::i_held)), 0) << "any release ends the hold";
    EXPECT_EQ(Num(h.Global(v::won)), 0) << "a release elsewhere picks nothing";
    h.MouseTo(600, 350);
    h.Step(1);
    h.Click(harness::mb::Left);
    EXPECT_EQ(Num(h.Global(v::won)), 1);
    EXPECT_THAT(h.Errors(), ::testing::IsEmpty());
}

// The square's copies: drawn once inside the room, three times across with
// horwrap 1, never across with -1; near the top both vertical neighbours
// show with vertwrap.
TEST(Interactable, WrapCopiesAreDrawnNearTheEdges) {
    const struct {
        const char* name;
        int x, y;
        double horwrap, vertwrap;
        int drawn;
    } cases[] = {
        {"inside", 640, 360, 0, 0, 1},
        {"always across", 640, 360, 1, 0, 3},
        {"at the left edge", 40, 360, 0, 0, 2},
        {"at the left edge, never across", 40, 360, -1, 0, 1},
        {"always up and down", 640, 360, -1, 1, 3},
        {"at the top edge", 640, 20, -1, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness h(OneSquare(c.x, c.y));
        ASSERT_TRUE(h.Started());
        puzzle_test::EnterCheckerRoom(h, {});
        TestFrame t;
        const int32_t square = h.FixtureId(2);
        t.F.on(square).set(v::i_horwrap, c.horwrap);
        t.F.on(square).set(v::i_vertwrap, c.vertwrap);
        h.Calls().Clear();
        h.Step(1);
        EXPECT_EQ(h.Calls().Count("draw_rectangle"), c.drawn);
        EXPECT_EQ(Num(t.F.on(square).get(bv::x)), c.x) << "not carried while it overlaps the room";
    }
}

// A figure made in a room with no puzzle controller says so, except in the
// rooms that hold interactables without a puzzle.
TEST(Interactable, AFigureWithoutAControllerIsReported) {
    const struct {
        int32_t room;
        bool reported;
    } cases[] = {{rm::Startup, true}, {rm::LevelSelect, false}, {rm::KeyMap, false}, {rm::EndScreen, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(rm::kName[c.room]);
        GameHarness h;
        ASSERT_TRUE(h.Started());
        h.Step(2);
        puzzle_test::SetStartGlobals(h, {});
        if (c.room != rm::Startup) {
            h.Goto(c.room);
            h.Step(1);
        }
        const std::string before = h.Log();
        h.Call("instance_create_depth", {100, 100, 0, obj::o_checkergridsquare});
        const std::string added = h.Log().substr(before.size());
        EXPECT_EQ(added.find("Instance created in a room without a controller!") != std::string::npos, c.reported);
    }
}

// A draggable instance is activated on the press step itself, before any
// release, and its press plays the press sound; a plain figure's press on
// the candidate numbered 0 plays none.
TEST(Interactable, ADraggableFigureActsOnThePress) {
    for (double dragable : {1.0, 0.0}) {
        SCOPED_TRACE(dragable);
        GameHarness h(OneSquare(640, 360));
        ASSERT_TRUE(h.Started());
        puzzle_test::EnterCheckerRoom(h, {});
        TestFrame t;
        const int32_t square = h.FixtureId(2);
        ASSERT_EQ(Num(t.F.on(square).get(v::nid)), 0);
        t.F.on(square).set(v::i_dragable, dragable);
        h.MouseTo(640, 360);
        h.Step(1);
        h.Calls().Clear();
        h.MouseDown(harness::mb::Left);
        h.Step(1);
        EXPECT_EQ(Num(h.Global(v::won)), dragable) << "won on the press step only when draggable";
        int presses = 0;
        for (const auto& call : h.Calls().Named("audio_play_sound_on")) presses += static_cast<int>(call.Num(1)) == snd::snd_press;
        EXPECT_EQ(presses, dragable == 1 ? 1 : 0);
        h.MouseUp(harness::mb::Left);
        h.Step(1);
        EXPECT_EQ(Num(h.Global(v::won)), 1);
    }
}

}  // namespace game_interactable_test
