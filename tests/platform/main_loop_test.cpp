#include "engine/runner/main_loop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/foundation/timing.h"
#include "engine/debugger/debugger.h"
#include "engine/net/profiler.h"
#include "engine/platform/dialog_box.h"
#include "engine/platform/io_input.h"
#include "engine/platform/window.h"
#include "engine/runner/command_line.h"
#include "engine/foundation/game_header.h"
#include "engine/runner/input_record.h"
#include "engine/runner/process_entry.h"
#include "engine/gfx/graphics.h"
#include "engine/runner/save_state.h"
#include "engine/platform/evdev_joystick.h"
#include "engine/platform/gamepad.h"
#include "engine/room/room.h"
#include "engine/runner/game_step.h"
#include "engine/runner/room_switch.h"
#include "engine/services/run_state.h"
#include "engine/services/timing_bars.h"
#include "engine/runner/test_hooks.h"
#include "tests/engine_fixture.h"

namespace platform_main_loop_test {

namespace {

// A clock that only moves when the frame sleeps, plus a fixed cost per frame.
int64_t g_FakeNow = 0;
std::vector<int64_t> g_Sleeps;
int64_t FakeNow() { return g_FakeNow; }
void FakeSleep(int64_t us) {
    g_Sleeps.push_back(us);
    if (us > 0) g_FakeNow += us;
}

class MainLoopTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        unsetenv("RUNNER_TEST_NO_PACING");
        unsetenv("RUNNER_TEST_MAX_FRAMES");
        unsetenv("RUNNER_TEST_SEED");
        TestHooks_Load();
        Timing_Init();
        g_FakeNow = 5'000'000;
        g_Sleeps.clear();
        MainLoop_SetClock(FakeNow, FakeSleep);
        MainLoop_ResetTiming();
        // The reset left a fresh run state (its captions included): only start it.
        g_RunState.running = true;
        Header_StateForLoad().format2 = false;
        MainLoop_SetPacing(true);
        {
            WindowMetrics m = Window_Metrics();
            m.displayResetCountdown = 0;
            Window_SetMetrics(m);
        }
        CommandLine_Parse(nullptr);
        IO_Init();
    }
    void TearDown() override {
        MainLoop_SetClock(nullptr, nullptr);
        unsetenv("RUNNER_TEST_NO_PACING");
        unsetenv("RUNNER_TEST_MAX_FRAMES");
        TestHooks_Load();
        IO_End();
        Room_SetCurrentSpeed(60);
        g_RunState.running = false;
        EngineTest::TearDown();
    }
};

TEST(FrameWait, ComputedFromRateAndElapsedTime) {
    struct Case {
        int rate;
        int64_t elapsed;
        bool noFixedRate;
        int64_t wait;
    } cases[] = {
        {60, 0, false, 16666},      {30, 0, false, 33333},       {30, 10000, false, 23333},
        {60, 20000, false, 0},      {1, 0, false, 1000000},      {1, -5'000'000, false, 1000000},
        {60, 0, true, 0},           {1000, 999, false, 1},       {50, 20000, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run_ComputeWait(c.rate, c.elapsed, c.noFixedRate), c.wait)
            << c.rate << " " << c.elapsed << " " << c.noFixedRate;
    }
}

TEST_F(MainLoopTest, FramesWaitOneRoomSpeedPeriodEach) {
    Room_SetCurrentSpeed(50);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Run_Frame(), 50);
        g_FakeNow += 3000;  // work done between frames counts against the wait
    }
    ASSERT_EQ(g_Sleeps.size(), 5u);
    EXPECT_EQ(g_Sleeps[0], 20000);
    for (size_t i = 1; i < g_Sleeps.size(); ++i) EXPECT_EQ(g_Sleeps[i], 17000);
}

TEST_F(MainLoopTest, RoomSpeedZeroBecomesOneAndIsWrittenBack) {
    Room_SetCurrentSpeed(0);
    EXPECT_EQ(Run_Frame(), 1);
    int32_t speed = -1;
    ASSERT_TRUE(Room_GetCurrentSpeed(&speed));
    EXPECT_EQ(speed, 1);
    EXPECT_EQ(g_Sleeps.at(0), 1000000);
}

TEST_F(MainLoopTest, GameClockWithoutRateDoesNotWait) {
    Header_StateForLoad().format2 = true;
    GameClock_SetFrameRate(0);
    EXPECT_EQ(Run_Frame(), 60);
    EXPECT_EQ(g_Sleeps.at(0), 0);
    GameClock_SetFrameRate(25);
    EXPECT_EQ(Run_Frame(), 25);
    // Mended: a rate beyond the int range (room_speed sets one past 2^32) was
    // converted with undefined behaviour; it is the largest, without a wait.
    GameClock_SetFrameRate(4294967297.0);
    EXPECT_EQ(Run_Frame(), INT32_MAX);
    EXPECT_EQ(g_Sleeps.at(2), 0);
    GameClock_SetFrameRate(0);
}

TEST_F(MainLoopTest, PacingOffOrNoPacingHookSkipsTheWait) {
    MainLoop_SetPacing(false);
    Run_Frame();
    MainLoop_SetPacing(true);
    setenv("RUNNER_TEST_NO_PACING", "1", 1);
    TestHooks_Load();
    Run_Frame();
    EXPECT_TRUE(g_Sleeps.empty());
}

TEST_F(MainLoopTest, MeasuredFrameRateCountsFramesOfTheLastWholeSecond) {
    Room_SetCurrentSpeed(10);
    for (int i = 0; i < 25; ++i) Run_Frame();
    EXPECT_EQ(g_FrameTiming.measuredFps, 10);
}

TEST_F(MainLoopTest, DebuggerPauseHoldsTheStepAndPacingFollowsTheDebugger) {
    // Paused by the debugger: frames still run but neither the step nor the
    // room change happens.
    Debug_SetPaused(true);
    g_RunState.newRoom = ROOM_GAME_END;
    for (int i = 0; i < 3; ++i) Run_Frame();
    EXPECT_TRUE(g_RunState.running);
    EXPECT_EQ(g_RunState.newRoom, ROOM_GAME_END);
    EXPECT_EQ(g_Sleeps.size(), 3u);
    // Pacing switched off by the debugger: no wait.
    Debug_SetFramePacing(false);
    g_Sleeps.clear();
    Run_Frame();
    EXPECT_TRUE(g_Sleeps.empty());
    Debug_SetFramePacing(true);
    // Resumed: the next frame carries out the room change.
    Debug_SetPaused(false);
    Run_Frame();
    EXPECT_FALSE(g_RunState.running);
}

TEST_F(MainLoopTest, RoomChangeCodes) {
    struct Case {
        int32_t code;
        bool stillRunning;
    } cases[] = {{ROOM_GAME_END, false}, {ROOM_ABORT, false}, {ROOM_GAME_RESTART, true}, {3, true}};
    for (const Case& c : cases) {
        g_RunState.running = true;
        g_RunState.newRoom = c.code;
        Run_Frame();
        EXPECT_EQ(g_RunState.running, c.stillRunning) << c.code;
        if (c.stillRunning) {
            EXPECT_EQ(g_RunState.newRoom, ROOM_NONE) << c.code;
        }
    }
}

// The record under the root with the marker's key, or null.
const ProfileRecord* MarkerRecord(uint32_t marker) {
    const uint32_t key = ProfileKind::Marker << 28 | marker;
    for (const ProfileRecord& r : g_Profiler.Records())
        if (r.key == key) return &r;
    return nullptr;
}

TEST_F(MainLoopTest, ProfilerFrameCoversTheWaitAndTimesTheStepSeparately) {
    CProfiler::SetClock(FakeNow);
    g_Profiler.Init(nullptr, 0);
    g_Profiler.SetActive(true);

    Run_Frame();
    ASSERT_EQ(g_Sleeps.size(), 1u);
    const int64_t wait = g_Sleeps[0];
    ASSERT_GT(wait, 0);
    const ProfileRecord* sync = MarkerRecord(ProfileMarker::RoomSpeedSync);
    const ProfileRecord* step = MarkerRecord(ProfileMarker::DoAStep);
    ASSERT_NE(sync, nullptr);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(sync->calls, 1u);
    EXPECT_EQ(sync->total, static_cast<uint64_t>(wait));
    EXPECT_EQ(step->calls, 1u);
    // The wait comes first under the root, the step after it.
    const std::vector<ProfileRecord>& records = g_Profiler.Records();
    ASSERT_GE(records[0].firstChild, 0);
    EXPECT_EQ(&records[static_cast<size_t>(records[0].firstChild)], sync);
    EXPECT_EQ(&records[static_cast<size_t>(sync->nextSibling)], step);
    // The frame was opened before the wait and closed at its end: its time
    // in the stream is the whole wait.
    EXPECT_EQ(g_Profiler.FrameCount(), 1);
    ASSERT_GE(g_Profiler.Stream().size(), 3u);
    EXPECT_EQ(g_Profiler.Stream()[0], wait);

    // A paused frame waits but does not step.
    g_RunState.paused = true;
    Run_Frame();
    g_RunState.paused = false;
    EXPECT_EQ(MarkerRecord(ProfileMarker::RoomSpeedSync)->calls, 2u);
    EXPECT_EQ(MarkerRecord(ProfileMarker::DoAStep)->calls, 1u);
    EXPECT_EQ(g_Profiler.FrameCount(), 2);

    // Inactive: no section is recorded at all.
    g_Profiler.SetActive(false);
    Run_Frame();
    EXPECT_EQ(MarkerRecord(ProfileMarker::RoomSpeedSync)->calls, 2u);
    EXPECT_EQ(g_Profiler.FrameCount(), 2);

    g_Profiler.Free();
    CProfiler::SetClock(nullptr);
}

TEST_F(MainLoopTest, PendingHandOverStopsTheLoop) {
    char next[] = "other.unx";
    g_GameHandOver.nextGame = next;
    Run_Frame();
    g_GameHandOver.nextGame = nullptr;
    EXPECT_FALSE(g_RunState.running);
    EXPECT_EQ(g_RunState.newRoom, ROOM_ABORT);
}

TEST_F(MainLoopTest, PausedFramesDoNotStep) {
    g_RunState.paused = true;
    g_RunState.newRoom = ROOM_GAME_END;
    int64_t frames = g_RunState.frameCounter;
    Run_Frame();
    EXPECT_TRUE(g_RunState.running);
    EXPECT_EQ(g_RunState.frameCounter, frames);
}

TEST_F(MainLoopTest, DisplayResetRunsWhenCountdownReachesOne) {
    {
        WindowMetrics m = Window_Metrics();
        m.displayResetCountdown = 3;
        Window_SetMetrics(m);
    }
    Run_Frame();
    EXPECT_EQ(Window_Metrics().displayResetCountdown, 2);
    Run_Frame();
    EXPECT_EQ(Window_Metrics().displayResetCountdown, 1);
    Run_Frame();
    EXPECT_EQ(Window_Metrics().displayResetCountdown, 0);
}

TEST_F(MainLoopTest, MaxFramesHookEndsTheLoop) {
    setenv("RUNNER_TEST_MAX_FRAMES", "7", 1);
    int64_t before = g_RunState.frameCounter;
    MainLoop_Run();
    EXPECT_FALSE(g_RunState.running);
    EXPECT_EQ(g_RunState.frameCounter - before, 7);
    EXPECT_EQ(g_Sleeps.size(), 7u);
}

TEST_F(MainLoopTest, RealClockPacesAShortRun) {
    MainLoop_SetClock(nullptr, nullptr);
    MainLoop_ResetTiming();
    Room_SetCurrentSpeed(100);
    setenv("RUNNER_TEST_MAX_FRAMES", "6", 1);
    const int64_t start = Timing_Time();
    MainLoop_Run();
    const int64_t end = Timing_Time();
    // Six frames of 10 ms each; the first may start at once after the reset.
    // A busy machine only makes the run longer.
    EXPECT_GE(end - start, 50000);
    // The frames read the real clock (the test's stands at 5 s) and each
    // waited at most its own period.
    EXPECT_GE(g_FrameTiming.lastFrameTime, start);
    EXPECT_LE(g_FrameTiming.lastFrameTime, end);
    EXPECT_GE(g_FrameTiming.lastWait, 0);
    EXPECT_LE(g_FrameTiming.lastWait, 10000);
    EXPECT_TRUE(g_Sleeps.empty());
}

int g_DialogUpdatesLeft = 0;
int g_DialogUpdates = 0;
bool DialogActive() { return g_DialogUpdatesLeft > 0; }
void DialogUpdate() {
    ++g_DialogUpdates;
    --g_DialogUpdatesLeft;
}

TEST_F(MainLoopTest, ModalPumpRunsUntilTheDialogCloses) {
    static const DialogHooks hooks = {DialogActive, nullptr, DialogUpdate};
    Window_SetDialogHooks(&hooks);
    g_DialogUpdatesLeft = 3;
    g_DialogUpdates = 0;
    Window_PumpModal();
    EXPECT_EQ(g_DialogUpdates, 3);

    // Not running and no splash: returns at once.
    g_RunState.running = false;
    g_DialogUpdatesLeft = 3;
    g_DialogUpdates = 0;
    Window_PumpModal();
    EXPECT_EQ(g_DialogUpdates, 0);
    Window_SetDialogHooks(nullptr);
}

TEST(TestHooks, ReadOnlyWellFormedValues) {
    struct Case {
        const char* frames;
        int64_t maxFrames;
        const char* seed;
        bool hasSeed;
        int64_t seedValue;
    } cases[] = {
        {nullptr, 0, nullptr, false, 0}, {"12", 12, "42", true, 42},    {"0", 0, "-7", true, -7},
        {"-3", 0, "", false, 0},         {"5x", 0, "9 ", false, 0},     {"abc", 0, "123456789012", true, 123456789012},
    };
    for (const Case& c : cases) {
        if (c.frames) {
            setenv("RUNNER_TEST_MAX_FRAMES", c.frames, 1);
        } else {
            unsetenv("RUNNER_TEST_MAX_FRAMES");
        }
        if (c.seed) {
            setenv("RUNNER_TEST_SEED", c.seed, 1);
        } else {
            unsetenv("RUNNER_TEST_SEED");
        }
        TestHooks_Load();
        int64_t seed = -999;
        EXPECT_EQ(TestHooks_MaxFrames(), c.maxFrames) << (c.frames ? c.frames : "unset");
        EXPECT_EQ(TestHooks_Seed(&seed), c.hasSeed) << (c.seed ? c.seed : "unset");
        if (c.hasSeed) {
            EXPECT_EQ(seed, c.seedValue);
        }
    }
    unsetenv("RUNNER_TEST_MAX_FRAMES");
    unsetenv("RUNNER_TEST_SEED");
    TestHooks_Load();
    EXPECT_FALSE(TestHooks_NoPacing());
}

// The screenshot hook names a file only for a listed frame, and only when
// both its variables are set and the whole list is well formed.
TEST(TestHooks, ScreenshotFramesNeedAFolderAndAWellFormedList) {
    struct Case {
        const char* folder;
        const char* frames;
        int64_t frame;
        const char* path;  // null: no picture of that frame
    } cases[] = {
        {"/tmp/s", "3,10,7", 7, "/tmp/s/frame_7.png"},
        {"/tmp/s", "3,10,7", 10, "/tmp/s/frame_10.png"},
        {"/tmp/s", "3,10,7", 4, nullptr},
        {"/tmp/s", "5", 5, "/tmp/s/frame_5.png"},
        {nullptr, "5", 5, nullptr},
        {"", "5", 5, nullptr},
        {"/tmp/s", nullptr, 5, nullptr},
        {"/tmp/s", "", 5, nullptr},
        {"/tmp/s", "5,,6", 5, nullptr},
        {"/tmp/s", "5,x", 5, nullptr},
        {"/tmp/s", "0,5", 5, nullptr},
        {"/tmp/s", "5,-6", 5, nullptr},
        {"/tmp/s", "5,", 5, nullptr},
    };
    for (const Case& c : cases) {
        if (c.folder) {
            setenv("RUNNER_TEST_SCREENSHOTS", c.folder, 1);
        } else {
            unsetenv("RUNNER_TEST_SCREENSHOTS");
        }
        if (c.frames) {
            setenv("RUNNER_TEST_SCREENSHOT_FRAMES", c.frames, 1);
        } else {
            unsetenv("RUNNER_TEST_SCREENSHOT_FRAMES");
        }
        TestHooks_Load();
        std::string path;
        const std::string label = std::string(c.folder ? c.folder : "unset") + " " + (c.frames ? c.frames : "unset");
        EXPECT_EQ(TestHooks_ScreenshotPath(c.frame, &path), c.path != nullptr) << label << " frame " << c.frame;
        if (c.path) {
            EXPECT_EQ(path, c.path) << label;
        }
    }
    unsetenv("RUNNER_TEST_SCREENSHOTS");
    unsetenv("RUNNER_TEST_SCREENSHOT_FRAMES");
    TestHooks_Load();
}

// In-process settings win over the variables, survive a reload of the
// variables and, once cleared, leave the variables in force again.
TEST(TestHooks, InProcessOverridesWinOverTheVariablesUntilCleared) {
    setenv("RUNNER_TEST_MAX_FRAMES", "30", 1);
    setenv("RUNNER_TEST_SEED", "5", 1);
    setenv("RUNNER_TEST_DIALOG_ANSWER", "0", 1);
    unsetenv("RUNNER_TEST_NO_PACING");
    TestHooks_Load();

    TestHookOverrides o;
    o.noPacing = true;
    o.maxFrames = 0;  // no limit, whatever the variable says
    o.seed = -11;
    o.dialogAnswer = 3;
    TestHooks_SetOverrides(o);
    TestHooks_Load();  // the main loop reloads the variables when it starts
    int64_t seed = 0;
    int32_t answer = -1;
    EXPECT_TRUE(TestHooks_NoPacing());
    EXPECT_EQ(TestHooks_MaxFrames(), 0);
    EXPECT_TRUE(TestHooks_Seed(&seed));
    EXPECT_EQ(seed, -11);
    EXPECT_TRUE(DialogBox_TestAnswer(&answer));
    EXPECT_EQ(answer, 3);

    // An empty field leaves its variable in force.
    TestHooks_SetOverrides(TestHookOverrides{.maxFrames = 8});
    EXPECT_FALSE(TestHooks_NoPacing());
    EXPECT_EQ(TestHooks_MaxFrames(), 8);
    EXPECT_TRUE(TestHooks_Seed(&seed));
    EXPECT_EQ(seed, 5);
    EXPECT_TRUE(DialogBox_TestAnswer(&answer));
    EXPECT_EQ(answer, 0);

    Lifecycle_ResetAll();
    EXPECT_EQ(TestHooks_MaxFrames(), 30);
    unsetenv("RUNNER_TEST_MAX_FRAMES");
    unsetenv("RUNNER_TEST_SEED");
    unsetenv("RUNNER_TEST_DIALOG_ANSWER");
    TestHooks_Load();
    EXPECT_FALSE(TestHooks_Seed(&seed));
    EXPECT_FALSE(DialogBox_TestAnswer(&answer));
}

}  // namespace

}  // namespace platform_main_loop_test
