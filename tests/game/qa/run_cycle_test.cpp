// The automated tester's run cycle: a test run walks the puzzle rooms of its
// list and wins each one, the title-screen run plays random puzzles behind
// the title, and the end of a run leads where its kind says.
#include <gmock/gmock.h>

#include <vector>

#include "engine/platform/window.h"
#include "tests/game/qa/qa_support.h"

namespace game_run_cycle_test {

using gs::Val;
using harness::GameHarness;
using qa_test::Alarm;
using qa_test::First;
using qa_test::Num;
using qa_test::StartTester;
using qa_test::StepUntil;
using qa_test::T;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace vk = harness::vk;

namespace {

const std::vector<int32_t> kToTest = {8, 9, 14, 6, 5, 11, 13, 7, 12, 16, 17, 19, 18, 10, 20, 21, 22, 23};

}  // namespace

// With one won room per stage and one stage per puzzle, a test run plays
// every puzzle of its list once, in the list's order, wins each (by brute
// force at the base difficulty; by direct picks with all five distractions
// on) and then ends in the level select with the win cleared.
TEST(TesterRunCycle, PlaysEveryPuzzleOfTheListInOrderAndEndsInTheLevelSelect) {
    struct Case {
        const char* name;
        double stage;  // kept for every room
        double bruteforce;
    } const cases[] = {
        {"base difficulty, brute force", 0, 1},
        {"all five distractions, direct picks", 26, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness h;
        qa_test::Boot(h);
        const int32_t tester = StartTester(h, {{v::bruteforce, c.bruteforce}, {v::randomtogglediffs, 0}});
        qa_test::Set(tester, v::amountofrounds, 1);
        qa_test::Set(tester, v::amountofstages, c.stage + 1);
        qa_test::Set(tester, v::stage, c.stage);
        std::vector<int32_t> rooms;
        int wins = 0;
        bool wasWon = false;
        for (int i = 0; i < 4000 && h.Count(obj::o_autoQA) > 0 && h.Running(); ++i) {
            h.Step(1);
            if (h.Count(obj::o_autoQA) == 0) break;
            if (rooms.empty() || rooms.back() != h.Room()) {
                rooms.push_back(h.Room());
                const Val flags = h.Global(v::distractions);
                for (int f = 0; f < 5; ++f) EXPECT_EQ(Num(flags[f]), c.stage > 0 ? 1 : 0) << h.Room();
            }
            // The win moved the run on to the next puzzle at stage 0; the
            // next room step's Room End reads the stage again.
            if (T(h, v::stage) == 0) qa_test::Set(tester, v::stage, c.stage);
            const bool won = Num(h.Global(v::won)) > 0.5;
            if (won && !wasWon) ++wins;
            wasWon = won;
        }
        EXPECT_THAT(rooms, ElementsAreArray(kToTest));
        EXPECT_EQ(h.Count(obj::o_autoQA), 0);
        h.Step(1);
        EXPECT_EQ(h.Room(), rm::LevelSelect);
        EXPECT_EQ(Num(h.Global(v::won)), 0);
        EXPECT_GE(wins, 17) << "the last win is cleared in the step that ends the run";
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// The default timing of a test run: the first room step one step after
// creation, the first guess three steps after it, the next room step one
// step after the winning pick; the room is the list's first one again until
// five rooms are won.
TEST(TesterRunCycle, ARoomStepStartsThePuzzleWhoseWinLeadsToTheNextRoomStep) {
    GameHarness h;
    qa_test::Boot(h);
    StartTester(h, {});
    EXPECT_EQ(Num(h.Call("instance_exists", {obj::o_autoQA})), 1);
    h.Step(1);
    EXPECT_EQ(h.Room(), rm::ColorContrast);
    EXPECT_EQ(T(h, v::totalroomstested), 1);
    EXPECT_EQ(T(h, v::lateinit), 1);
    const int32_t tester = First(h, obj::o_autoQA);
    // Set to 3 and 2 by the room step (alarm 0), which runs before this
    // step's count of alarms 1 and 2.
    EXPECT_EQ(Alarm(tester, 1), 2);
    EXPECT_EQ(Alarm(tester, 2), 1) << "the mid-room flip, halfway to the first guess";
    ASSERT_TRUE(StepUntil(h, 200, [&] { return Num(h.Global(v::won)) > 0.5; }));
    EXPECT_EQ(T(h, v::currentround), 1);
    EXPECT_EQ(Alarm(tester, 0), 1);
    h.Step(1);  // the room step
    EXPECT_EQ(T(h, v::totalroomstested), 2);
    EXPECT_EQ(T(h, v::guess), 0);
    EXPECT_EQ(h.Room(), rm::ColorContrast);
    EXPECT_EQ(Num(h.Global(v::won)), 0) << "Room End clears the win";
    // Four more won rooms end stage 0 of the first puzzle.
    ASSERT_TRUE(StepUntil(h, 2000, [&] { return T(h, v::stage) == 1; }));
    EXPECT_EQ(T(h, v::currentround), 0);
    EXPECT_EQ(T(h, v::current), 0);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// How a run ends, by its kind: the winning pick of the last stage of the
// list's last puzzle ends a test run in the level select; a replay stopped
// by Escape ends in its room as a win (a win's points only when no room
// step was armed), tinted green, with a new record button.
TEST(TesterRunCycle, TheEndOfARunLeadsWhereItsKindSays) {
    struct Case {
        const char* name;
        bool replay;
        bool armed;  // the replay is stopped between its win and its next room step
    } const cases[] = {
        {"last puzzle of a test run", false, false},
        {"replay stopped before its win", true, false},
        {"replay stopped after its win", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness h;
        qa_test::Boot(h);
        if (!c.replay) {
            const int32_t tester = StartTester(h, {});
            h.Step(1);
            qa_test::Set(tester, v::current, 17);
            qa_test::Set(tester, v::stage, 31);
            qa_test::Set(tester, v::currentround, 4);
            ASSERT_TRUE(StepUntil(h, 300, [&] { return h.Count(obj::o_autoQA) == 0; }));
            EXPECT_EQ(Num(h.Global(v::won)), 0);
            h.Step(1);
            EXPECT_EQ(h.Room(), rm::LevelSelect);
            EXPECT_EQ(h.Count(obj::o_gifrecord), 0);
        } else {
            h.Goto(rm::Ponzo);
            h.Step(2);
            h.SetGlobal(v::points, 10);
            const int32_t tester = StartTester(h, {{v::recordonce, 1}});
            h.Step(1);
            EXPECT_EQ(h.Room(), rm::Ponzo) << "a replay restarts its own room";
            double expected = 15;
            if (c.armed) {
                qa_test::Set(tester, v::timeaftercorrectguess, 50);
                ASSERT_TRUE(StepUntil(h, 300, [&] { return Num(h.Global(v::won)) > 0.5; }));
                EXPECT_GT(Alarm(tester, 0), 0);
                expected = Num(h.Global(v::points));
            }
            h.Press(vk::Escape);
            h.Step(1);
            h.Release(vk::Escape);
            EXPECT_EQ(h.Count(obj::o_autoQA), 0);
            EXPECT_EQ(Num(h.Global(v::points)), expected);
            EXPECT_EQ(h.Room(), rm::Ponzo);
            EXPECT_EQ(Num(h.Global(v::won)), 1);
            EXPECT_EQ(h.Count(obj::o_gifrecord), 1);
            EXPECT_EQ(Num(qa_test::Get(First(h, obj::o_KESTRAVO), bv::image_blend)), 32768);
        }
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// The title-screen run: its first puzzle is the list's entry 11 or 12, each
// room shows its puzzle for 720 steps, then the faker is picked at once
// (with its "Rand: " line) and the next, different puzzle comes in the same
// step; widgets and numbers stay hidden and one distraction among entries 1
// to 3 is on in every room.
TEST(TesterRunCycle, TheTitleScreenPlaysRandomPuzzlesBehindTheTitle) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    h.Step(5);
    h.Tap(vk::Escape);  // skips the warning: the transition starts the title screen
    ASSERT_TRUE(StepUntil(h, 40, [&] { return h.Count(obj::o_autoQA) == 1; }));
    EXPECT_EQ(T(h, v::titlescreen), 1);
    ASSERT_TRUE(StepUntil(h, 5, [&] { return h.Room() != rm::Startup; }));
    EXPECT_TRUE(h.Room() == rm::FlashLag || h.Room() == rm::Cornsweet) << h.Room();
    EXPECT_EQ(Num(h.Global(v::ui)), 0);
    EXPECT_EQ(Num(h.Global(v::temphideids)), 1);
    std::vector<int32_t> rooms = {h.Room()};
    for (int r = 0; r < 3; ++r) {
        const Val flags = h.Global(v::distractions);
        int on = 0;
        for (int i = 0; i < 5; ++i) on += Num(flags[i]) > 0.5 ? 1 : 0;
        EXPECT_EQ(on, 1);
        EXPECT_EQ(Num(flags[0]) + Num(flags[4]), 0);
        const int32_t ctl = First(h, obj::o_controllerparent);
        int steps = 0;
        while (steps < 800 && h.Room() == rooms.back()) {
            h.Step(1);
            ++steps;
        }
        EXPECT_GE(steps, 719);
        EXPECT_LE(steps, 722);
        (void)ctl;
        rooms.push_back(h.Room());
        EXPECT_NE(rooms[rooms.size() - 1], rooms[rooms.size() - 2]) << "never the same puzzle twice in a row";
    }
    EXPECT_THAT(h.Log(), HasSubstr("Rand: "));
    EXPECT_EQ(h.Count(obj::o_autoQA), 1);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// A title-screen run in a window narrower or lower than 100 pixels takes its
// settings but stays in its start room, trying again every step, and starts
// as soon as the window is large enough.
TEST(TesterRunCycle, TheTitleScreenWaitsForAWindowOfAtLeast100By100) {
    for (bool narrow : {true, false}) {
        SCOPED_TRACE(narrow ? "narrow" : "low");
        GameHarness h;
        qa_test::Boot(h);
        const int32_t tester = StartTester(h, {{v::titlescreen, 1}});
        WindowMetrics metrics = Window_Metrics();
        (narrow ? metrics.client.width : metrics.client.height) = 99;
        Window_SetMetrics(metrics);
        h.Step(5);
        EXPECT_EQ(h.Room(), rm::LevelSelect);
        EXPECT_EQ(T(h, v::lateinit), 1);
        EXPECT_EQ(T(h, v::timebetweentransitions), 720);
        EXPECT_EQ(T(h, v::totalroomstested), 0);
        EXPECT_EQ(Alarm(tester, 0), 1) << "tried again in the next step";
        (narrow ? metrics.client.width : metrics.client.height) = narrow ? 1280 : 720;
        Window_SetMetrics(metrics);
        h.Step(1);
        EXPECT_EQ(T(h, v::totalroomstested), 1);
        EXPECT_TRUE(h.Room() == rm::FlashLag || h.Room() == rm::Cornsweet) << h.Room();
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

}  // namespace game_run_cycle_test
