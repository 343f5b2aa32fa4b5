/*
 * Drives single engine steps with scripted keyboard, mouse-button, pointer and wheel input, and
 * checks which object events run and in what order. Each test starts a one-object room from a list
 * of Ev(type, number) events, sets input through the IO_ calls, clears g_Log, runs DoAStep and
 * compares the log. Log entries read "type.number", then a colon and the instance (obj_a#100001);
 * Events trims them where the instance does not matter. Input is always set before g_Log.clear()
 * and DoAStep, so each check sees exactly one step's events.
 */
#include "engine/assets/sprite.h"
#include "tests/runner/step_fixture.h"

namespace runner_input_events_test {

using namespace step_test;

namespace {

constexpr int32_t kObjA = 0;

// Every test uses a room holding one object with the given events, and its first instance is found
// by the id 100001.
gamepack::GameDescription OneRoom(std::vector<gamepack::ObjectEventDesc> events) {
    return OneObjectOneRoom(std::move(events));
}

// Gives an instance a 10x10 box at (left, top).
void Box(CInstance* inst, int left, int top) {
    // A one-frame sprite 0 whose box the test sets by hand.
    if (!Sprite_Exists(0)) Sprite_Add(CSprite{10, 10, 0, 0, 1});
    inst->spriteIndex = 0;
    inst->bboxLeft = left;
    inst->bboxTop = top;
    // Bounds are inclusive, so left + 9 spans ten pixels: Box(inst, 100, 100) covers 100..109,
    // which holds the pointer (105, 104) in the click test.
    inst->bboxRight = left + 9;
    inst->bboxBottom = top + 9;
    inst->flags &= ~InstanceFlag::BBoxDirty;
}

std::vector<std::string> Events(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    // find returns npos when there is no colon, and substr(0, npos) keeps the whole entry;
    // "6.10:obj_a#100002" becomes "6.10".
    for (const std::string& s : log) out.push_back(s.substr(0, s.find(':')));
    return out;
}

}  // namespace

TEST_F(StepTest, KeyPressRunsOnceAndKeyboardWhileHeld) {
    std::vector<gamepack::ObjectEventDesc> events;
    // Nine events: numbers 0, 1 and 65 ('A') for each of the three keyboard event types.
    for (int type : {EventType::Keyboard, EventType::KeyPress, EventType::KeyRelease})
        for (int number : {0, 1, 65}) events.push_back(Ev(type, number));
    Start(OneRoom(events));
    struct StepCase {
        const char* what;
        void (*input)();
        std::vector<std::string> expected;
    };
    // The steps build on each other, since A stays held from press to release. With nothing held
    // only the 0 entries run. Pressing A runs the 5 and 9 entries for 65 and 1, plus 10.0. Holding
    // keeps 5.65 and 5.1 while 9 falls back to 0. Releasing runs 10.65 and 10.1 while 5 and 9 fall
    // back to 0.
    const StepCase steps[] = {
        {"nothing", [] {}, {"5.0", "9.0", "10.0"}},
        {"press A", [] { IO_KeyPress('A'); }, {"5.65", "9.65", "5.1", "9.1", "10.0"}},
        {"hold A", [] {}, {"5.65", "5.1", "9.0", "10.0"}},
        {"release A", [] { IO_KeyRelease('A'); }, {"10.65", "5.0", "9.0", "10.1"}},
    };
    for (const StepCase& s : steps) {
        s.input();
        g_Log.clear();
        DoAStep();
        EXPECT_EQ(Events(g_Log), s.expected) << s.what;
    }
}

TEST_F(StepTest, KeyCodesBelowEightRaiseNoKeyEventOfTheirOwn) {
    std::vector<gamepack::ObjectEventDesc> events;
    for (int number = 2; number < 8; ++number) {
        events.push_back(Ev(EventType::Keyboard, number));
        events.push_back(Ev(EventType::KeyPress, number));
    }
    events.push_back(Ev(EventType::KeyPress, 8));
    Start(OneRoom(events));
    // Keys 2 through 7 are pressed together with 8, yet none of them logs an entry of its own;
    // only the KeyPress event for 8 appears.
    for (int key = 2; key <= 8; ++key) IO_KeyPress(key);
    g_Log.clear();
    DoAStep();
    EXPECT_EQ(Events(g_Log), std::vector<std::string>{"9.8"});
}

TEST_F(StepTest, MouseClickReachesTheInstanceUnderTheMouseAndTheGlobalEvents) {
    std::vector<gamepack::ObjectEventDesc> events;
    // In the checks below, numbers 12, 13, 50, 53 and 56 run for both instances wherever they are;
    // 0, 3, 4 and 7 run only for the instance under the pointer.
    for (int number : {0, 3, 4, 7, 12, 13, 50, 53, 56}) events.push_back(Ev(EventType::Mouse, number));
    Start(OneRoom(events));
    CInstance* under = Instance_FindById(100001);
    Box(under, 100, 100);
    CInstance* away = Spawn(kObjA, 0, 0, 100002);
    Box(away, 300, 300);
    // (105, 104) lies inside under's box 100..109 and far from away's box 300..309.
    IO_SetPointer(105, 104);
    IO_MouseDown(1);
    g_Log.clear();
    DoAStep();
    // Down step: the entries are grouped by event number, and within a number by instance id.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"6.0:obj_a#100001", "6.50:obj_a#100001", "6.50:obj_a#100002",
                                               "6.4:obj_a#100001", "6.12:obj_a#100001", "6.12:obj_a#100002",
                                               "6.53:obj_a#100001", "6.53:obj_a#100002"}));
    IO_MouseUp(1);
    g_Log.clear();
    DoAStep();
    // Up step: 3 and 7 run only for 100001, while 13 and 56 run for both instances.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"6.3:obj_a#100001", "6.7:obj_a#100001", "6.13:obj_a#100001",
                                               "6.13:obj_a#100002", "6.56:obj_a#100001", "6.56:obj_a#100002"}));
}

TEST_F(StepTest, OnlyTheMiddleButtonHeldRaisesNoNoButtonEvent) {
    Start(OneRoom({Ev(EventType::Mouse, 3), Ev(EventType::Mouse, 52)}));
    Box(Instance_FindById(100001), 0, 0);
    IO_SetPointer(1, 1);
    // Button 3 is held with the pointer inside the box at 0..9, yet event 3 stays silent and only
    // 52 runs.
    IO_MouseDown(3);
    g_Log.clear();
    DoAStep();
    EXPECT_EQ(Events(g_Log), std::vector<std::string>{"6.52"});
}

TEST_F(StepTest, MouseEnterAndLeaveFollowThePointer) {
    Start(OneRoom({Ev(EventType::Mouse, 10), Ev(EventType::Mouse, 11)}));
    CInstance* a = Instance_FindById(100001);
    Box(a, 50, 50);
    struct StepCase {
        int x, y;
        std::vector<std::string> expected;
    };
    // The box covers 50..59. The pointer at (0, 0) is outside from the start, so no leave runs.
    // (55, 55) enters, (56, 56) stays inside, (200, 5) leaves, and (201, 5) stays outside.
    const StepCase steps[] = {
        {0, 0, {}},           // made elsewhere: no Mouse Leave
        {55, 55, {"6.10"}},   // enters
        {56, 56, {}},         // stays
        {200, 5, {"6.11"}},   // leaves
        {201, 5, {}},
    };
    for (const StepCase& s : steps) {
        IO_SetPointer(s.x, s.y);
        g_Log.clear();
        DoAStep();
        EXPECT_EQ(Events(g_Log), s.expected) << s.x << "," << s.y;
    }
    // An instance made under the mouse receives Mouse Enter on its first tested step.
    CInstance* b = Spawn(kObjA, 0, 0, 100002);
    // b's box, 195..204 by 0..9, holds the pointer still at (201, 5) while a stays outside, so
    // only b's enter runs.
    Box(b, 195, 0);
    g_Log.clear();
    DoAStep();
    EXPECT_EQ(g_Log, std::vector<std::string>{"6.10:obj_a#100002"});
}

TEST_F(StepTest, WheelMarksRunOnlyTheGlobalWheelEvents) {
    Start(OneRoom({Ev(EventType::Mouse, 60), Ev(EventType::Mouse, 61)}));
    {
        // Copying the live state, changing one field and writing it back leaves the rest of the
        // input as it was.
        InputLiveState live = IO_LiveState();
        live.wheelUp = 1;
        IO_SetLiveState(live);
    }
    g_Log.clear();
    DoAStep();
    EXPECT_EQ(Events(g_Log), std::vector<std::string>{"6.60"});
    {
        InputLiveState live = IO_LiveState();
        live.wheelDown = 1;
        IO_SetLiveState(live);
    }
    g_Log.clear();
    DoAStep();
    // Only 61 runs, so the wheel-up mark set before the previous step does not carry over.
    EXPECT_EQ(Events(g_Log), std::vector<std::string>{"6.61"});
}

}  // namespace runner_input_events_test
