/*
 * Tests gesture recognition by feeding it input and reading back what it queued. The fixture
 * writes held state and position for touch devices into the IO step state, runs Gesture_ProcessAt
 * at a time in milliseconds, and copies each queued GestureEvent's kind, data map and instance
 * ids. SetUp and TearDown empty the gesture list and the touch tracker and switch the header's
 * format2 flag on and then off again; the last test case shows nothing is tracked while that flag
 * is off. Other tests build gestures and objects by hand to check hit testing, event dispatch and
 * the setting builtins with their unit conversions.
 */
#include "engine/builtins/gesture.h"

#include <gtest/gtest.h>

#include "engine/assets/sprite.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/instance/event.h"
#include "engine/instance/event_data.h"
#include "engine/instance/instance.h"
#include "engine/instance/object.h"
#include "engine/builtins/gestures/gesture_builtins.h"
#include "engine/platform/io_input.h"
#include "engine/platform/touch.h"
#include "engine/foundation/game_header.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/code.h"
#include "engine/script/current_event.h"
#include "tests/compiled_code_source.h"
#include "tests/engine_fixture.h"

namespace builtins_gesture_test {

namespace {

// A copy of one queued event's kind, data map id and instance ids, so a test can inspect it after
// the queue has moved on.
struct Seen {
    int32_t kind;
    int32_t map;
    std::vector<int32_t> instances;
};

class GestureTest : public EngineTest {
protected:
    // Several tests call SetUp again inside a loop to reset gesture and touch state between cases.
    // That works because SetUp only clears state and sets flags.
    void SetUp() override {
        EngineTest::SetUp();
        Gesture_Clear();
        TouchTracker_Clear();
        Header_StateForLoad().format2 = true;
    }
    // Gestures and touches are cleared before the base teardown runs. format2 is put back to false
    // last, so it never leaks into later tests.
    void TearDown() override {
        Gesture_Clear();
        TouchTracker_Clear();
        EngineTest::TearDown();
        Header_StateForLoad().format2 = false;
    }

    // Reads the whole step state, changes only this device's button-0 flag and position, and
    // writes it back. Other devices keep their values, which is how the pinch and rotate tests
    // keep device 1 held while Step moves device 0.
    static void SetDevice(int device, bool held, int x, int y) {
        {
            InputStepState step = IO_StepState();
            step.buttonHeld[device][0] = held ? 1 : 0;
            step.deviceX[device] = x;
            step.deviceY[device] = y;
            IO_SetStepState(step);
        }
    }
    // One step at time t (milliseconds) with device 0; the events it queued.
    std::vector<Seen> Step(int64_t ms, bool held, int x = 100, int y = 100) {
        SetDevice(0, held, x, y);
        return Run(ms);
    }
    // Gesture_ProcessAt takes microseconds, so Step(16, ...) processes at 16000. The queue is then
    // walked from head through next, and the result reflects whatever is queued after that call.
    static std::vector<Seen> Run(int64_t ms) {
        Gesture_ProcessAt(ms * 1000);
        std::vector<Seen> seen;
        for (GestureEvent* e = Gesture_EventQueue().head; e; e = e->next) {
            seen.push_back({e->kind, e->map, std::vector<int32_t>(e->instances, e->instances + e->instanceCount)});
        }
        return seen;
    }
    // Returns NaN when either the map id or the key is missing, so tests can check that a key is
    // absent, as the double-tap map's missing tapcount shows. The temporary string key is freed
    // before the result is returned.
    static double Value(int32_t map, const char* key) {
        CDS_Map* m = DsMap_Table().Get(map);
        if (m == nullptr) return NAN;
        ScriptValue k = ScriptValue::Undefined();
        ScriptValue_MakeString(&k, key);
        MapEntry* entry = m->Find(&k);
        ScriptValue_Free(&k);
        return entry ? entry->value.real : NAN;
    }
    static std::vector<int32_t> Kinds(const std::vector<Seen>& seen) {
        std::vector<int32_t> kinds;
        for (const Seen& s : seen) kinds.push_back(s.kind);
        return kinds;
    }
};

using KindList = std::vector<int32_t>;

// Kinds 0 to 12 are valid: the local number equals the kind, and the global number adds 64 (12
// gives 76). Kind 13 or -1 gives -1 whether local or global.
TEST_F(GestureTest, EventNumbersMapKindsToLocalAndGlobalNumbers) {
    struct Case {
        int32_t kind;
        bool global;
        int32_t number;
    } cases[] = {{0, false, 0}, {12, false, 12}, {0, true, 64}, {12, true, 76},
                 {13, false, -1}, {-1, true, -1}, {13, true, -1}};
    for (const Case& c : cases) EXPECT_EQ(Gesture_EventNumber(c.kind, c.global), c.number) << c.kind;
}

// Press at 0 and release at 16 give a tap with tapcount 1. The press at 50 follows the release by
// 34 ms at the same spot, inside the default double-tap time of 0.1 s. That tap therefore counts 2
// and also queues a double tap whose map has no tapcount. The third tap counts 3 with no second
// double tap.
TEST_F(GestureTest, TapCountModeCountsTapsAndAddsOneDoubleTap) {
    EXPECT_TRUE(Step(0, true).empty());
    std::vector<Seen> first = Step(16, false);
    ASSERT_EQ(Kinds(first), KindList({ev_gesture_tap}));
    EXPECT_EQ(Value(first[0].map, "tapcount"), 1.0);
    EXPECT_EQ(Value(first[0].map, "touch"), 0.0);
    EXPECT_EQ(Value(first[0].map, "rawposX"), 100.0);
    EXPECT_EQ(Value(first[0].map, "rawstartposY"), 100.0);

    EXPECT_TRUE(Step(50, true).empty());
    std::vector<Seen> second = Step(66, false);
    ASSERT_EQ(Kinds(second), KindList({ev_gesture_tap, ev_gesture_double_tap}));
    EXPECT_EQ(Value(second[0].map, "tapcount"), 2.0);
    EXPECT_TRUE(std::isnan(Value(second[1].map, "tapcount")));

    EXPECT_TRUE(Step(100, true).empty());
    std::vector<Seen> third = Step(116, false);
    ASSERT_EQ(Kinds(third), KindList({ev_gesture_tap}));
    EXPECT_EQ(Value(third[0].map, "tapcount"), 3.0);

    // The tap retires once the double-tap time passes without a press.
    EXPECT_TRUE(Step(300, false).empty());
    // A count of zero means the tap gesture itself was removed from the list, not just that no
    // events were queued.
    EXPECT_EQ(Gesture_List().count, 0);
}

// With tap counting off, a single tap is held back until the double-tap time has passed. A step at
// 100 is 84 ms after the release at 16 and queues nothing. A step at 120 is 104 ms after it, past
// the 100 ms default, and queues the tap. A quick second tap then yields only the double tap, and
// nothing follows at 1400.
TEST_F(GestureTest, WithoutTapCountModeASingleTapWaitsAndADoubleTapIsAlone) {
    GestureSettings settings = Gesture_Settings();
    settings.tapCountMode = false;
    Gesture_SetSettings(settings);
    Step(0, true);
    EXPECT_TRUE(Step(16, false).empty());
    EXPECT_TRUE(Step(100, false).empty());
    std::vector<Seen> late = Step(120, false);  // 104 ms after the release
    ASSERT_EQ(Kinds(late), KindList({ev_gesture_tap}));
    EXPECT_EQ(Value(late[0].map, "tapcount"), 1.0);

    Step(1000, true);
    EXPECT_TRUE(Step(1016, false).empty());
    EXPECT_TRUE(Step(1050, true).empty());
    EXPECT_EQ(Kinds(Step(1066, false)), KindList({ev_gesture_double_tap}));
    EXPECT_TRUE(Step(1400, false).empty());
}

// The second press lands 300 px from the first, beyond the double-tap distance. It closes the old
// tap without queuing anything, which the loop checks directly on the queue, and its release
// becomes a fresh tap.
TEST_F(GestureTest, SecondPressFarAwayEndsTheTapWithoutADoubleTap) {
    Step(0, true);
    Step(16, false);
    EXPECT_TRUE(Step(50, true, 400, 100).empty());  // 3 inches away
    for (GestureEvent* e = Gesture_EventQueue().head; e; e = e->next) ADD_FAILURE() << e->kind;
    EXPECT_EQ(Kinds(Step(66, false, 400, 100)), KindList({ev_gesture_tap}));  // a new tap there
}

// A finger that stays still becomes a drag only once the default drag time of 0.16 s has passed:
// nothing at 100 ms, drag_start at 170 ms. The start reports the press position with a zero
// difference.
TEST_F(GestureTest, HoldingStillStartsADragAtThePressPosition) {
    Step(0, true, 40, 60);
    EXPECT_TRUE(Step(100, true, 40, 60).empty());
    std::vector<Seen> start = Step(170, true, 40, 60);
    ASSERT_EQ(Kinds(start), KindList({ev_gesture_drag_start}));
    EXPECT_EQ(Value(start[0].map, "rawposX"), 40.0);
    EXPECT_EQ(Value(start[0].map, "rawposY"), 60.0);
    EXPECT_EQ(Value(start[0].map, "rawdiffX"), 0.0);
    EXPECT_EQ(Value(start[0].map, "posX"), 40.0);

    // A dragging event needs movement. rawdiff is the change since the previous step, (45 - 40, 58
    // - 60) = (5, -2), while rawstartpos keeps the press point.
    EXPECT_TRUE(Step(186, true, 40, 60).empty());  // no movement, no dragging event
    std::vector<Seen> moved = Step(202, true, 45, 58);
    ASSERT_EQ(Kinds(moved), KindList({ev_gesture_dragging}));
    EXPECT_EQ(Value(moved[0].map, "rawdiffX"), 5.0);
    EXPECT_EQ(Value(moved[0].map, "rawdiffY"), -2.0);
    EXPECT_EQ(Value(moved[0].map, "rawstartposX"), 40.0);

    EXPECT_TRUE(Step(218, true, 45, 58).empty());
    std::vector<Seen> end = Step(234, false, 45, 58);  // released after a still step: no flick
    ASSERT_EQ(Kinds(end), KindList({ev_gesture_drag_end}));
    EXPECT_EQ(Value(end[0].map, "isflick"), 0.0);
}

// A 30 px move in the first 16 ms starts the drag at once, without waiting for the drag time.
// Moving 40 px in the last 16 ms before release adds a flick after drag_end and sets isflick to 1;
// moving 2 px does neither. SetUp is called per case so each run starts from empty gesture and
// touch state.
TEST_F(GestureTest, FastMovementDragsAndAFastReleaseFlicks) {
    struct Case {
        int lastMove;  // pixels moved in the last held step (16 ms)
        bool flick;
    } cases[] = {{40, true}, {2, false}};
    for (const Case& c : cases) {
        SetUp();
        Step(0, true, 100, 100);
        ASSERT_EQ(Kinds(Step(16, true, 130, 100)), KindList({ev_gesture_drag_start})) << c.lastMove;
        ASSERT_EQ(Kinds(Step(32, true, 130 + c.lastMove, 100)), KindList({ev_gesture_dragging}));
        std::vector<Seen> end = Step(48, false, 130 + c.lastMove, 100);
        if (c.flick) {
            ASSERT_EQ(Kinds(end), KindList({ev_gesture_drag_end, ev_gesture_flick}));
        } else {
            ASSERT_EQ(Kinds(end), KindList({ev_gesture_drag_end}));
        }
        EXPECT_EQ(Value(end[0].map, "isflick"), c.flick ? 1.0 : 0.0) << c.lastMove;
    }
}

// With format2 off, processing creates no gestures and leaves the touch tracker empty even though
// a device is held.
TEST_F(GestureTest, ClearFlagDoesNothing) {
    Header_StateForLoad().format2 = false;
    SetDevice(0, true, 10, 10);
    Gesture_Process();
    EXPECT_EQ(Gesture_List().count, 0);
    EXPECT_EQ(TouchTracker_Count(), 0);
}

// The tap's data map still exists right after the step that queued it and is gone after the next
// step. Gesture_Clear then empties both the gesture list and the event queue while a press is
// still in progress.
TEST_F(GestureTest, QueuedEventMapsAreFreedAtTheNextStep) {
    Step(0, true);
    std::vector<Seen> tap = Step(16, false);
    ASSERT_EQ(tap.size(), 1u);
    ASSERT_NE(DsMap_Table().Get(tap[0].map), nullptr);
    Step(32, false);
    EXPECT_EQ(DsMap_Table().Get(tap[0].map), nullptr);
    Step(48, true);
    Gesture_Clear();
    EXPECT_EQ(Gesture_List().count, 0);
    EXPECT_EQ(Gesture_EventQueue().count, 0);
}

// Fingers start at x = 100 and x = 300, and each moves 20 px towards the other. That appends a
// pinch as the last gesture; pinch_start follows a step later.
TEST_F(GestureTest, TwoFingersMovingTogetherPinchIn) {
    SetDevice(1, true, 300, 100);
    Step(0, true, 100, 100);
    SetDevice(1, true, 280, 100);
    Step(16, true, 120, 100);  // each finger 20 px towards the other: pinch begins
    ASSERT_EQ(Gesture_List().tail->kind, GESTURE_PINCH);
    SetDevice(1, true, 270, 100);
    std::vector<Seen> start = Step(32, true, 130, 100);
    const Seen* pinchStart = nullptr;
    for (const Seen& s : start)
        if (s.kind == ev_gesture_pinch_start) pinchStart = &s;
    ASSERT_NE(pinchStart, nullptr);
    // The midpoint of 130 and 270 is 200, and the start scale is 1.
    EXPECT_EQ(Value(pinchStart->map, "rawmidpointX"), 200.0);
    EXPECT_EQ(Value(pinchStart->map, "touch2"), 1.0);
    EXPECT_EQ(Value(pinchStart->map, "relativescale"), 1.0);

    SetDevice(1, true, 250, 100);
    std::vector<Seen> in = Step(48, true, 150, 100);
    const Seen* pinchIn = nullptr;
    for (const Seen& s : in)
        if (s.kind == ev_gesture_pinch_in) pinchIn = &s;
    ASSERT_NE(pinchIn, nullptr);
    // The distance falls from 140 (270 - 130) to 100 (250 - 150). Both scales are 100 / 140
    // because only one step has passed since the start.
    EXPECT_NEAR(Value(pinchIn->map, "relativescale"), 100.0 / 140.0, 1e-5);
    EXPECT_NEAR(Value(pinchIn->map, "absolutescale"), 100.0 / 140.0, 1e-5);
    EXPECT_EQ(Value(pinchIn->map, "rawposX1"), 150.0);

    SetDevice(1, false, 250, 100);
    // Lifting device 1 ends the pinch in that same step, even though device 0 is still held.
    std::vector<Seen> end = Step(64, true, 150, 100);  // ends in the step the finger lifts
    bool ended = false;
    for (const Seen& s : end) ended |= s.kind == ev_gesture_pinch_end;
    EXPECT_TRUE(ended);
    SetDevice(1, false, 0, 0);
}

// Each case moves the fingers from (100,100) and (300,100) for one step and checks whether any
// pinch exists. Opposite motion along the joining line, or one finger still and the other moving
// along it, starts a pinch. Parallel motion, sideways motion and 5 px moves do not. SetUp and
// TearDown wrap each case.
TEST_F(GestureTest, PinchBeginsOnlyForFingersMovingTowardsOrAwayFromEachOther) {
    struct Case {
        const char* what;
        int p1x, p1y, q1x, q1y;  // positions after the first step; both start at (100,100) and (300,100)
        bool pinch;
    } cases[] = {
        {"towards each other", 120, 100, 280, 100, true},
        {"away from each other", 80, 100, 320, 100, true},
        {"same direction", 120, 100, 320, 100, false},
        {"one still, other towards", 100, 100, 280, 100, true},
        {"one still, other sideways", 100, 100, 300, 120, false},
        {"too little movement", 105, 100, 295, 100, false},
    };
    for (const Case& c : cases) {
        SetUp();
        SetDevice(1, true, 300, 100);
        Step(0, true, 100, 100);
        SetDevice(1, true, c.q1x, c.q1y);
        Step(16, true, c.p1x, c.p1y);
        bool pinch = false;
        for (CGesture* g = Gesture_List().head; g; g = g->next) pinch |= g->kind == GESTURE_PINCH;
        EXPECT_EQ(pinch, c.pinch) << c.what;
        SetDevice(1, false, 0, 0);
        TearDown();
    }
}

// Finger 2 circles finger 1 at radius 100, 3 degrees per 16 ms step, so the distance stays near
// 100 and no pinch may appear. The loop stops at the first rotate, within 14 steps (42 degrees).
// begunAt * 16 >= 160 requires at least ten steps of history before the rotate begins.
TEST_F(GestureTest, TurningFingersBeginARotateAfterTheRotateTime) {
    SetDevice(1, true, 200, 300);
    Step(0, true, 200, 200);
    bool rotate = false;
    int begunAt = -1;
    for (int i = 1; i <= 14 && !rotate; ++i) {
        const double a = i * 3.0 * M_PI / 180.0;  // 3 degrees a step around the first finger
        SetDevice(1, true, 200 + static_cast<int>(std::lround(100 * std::sin(a))),
                  200 + static_cast<int>(std::lround(100 * std::cos(a))));
        Step(i * 16, true, 200, 200);
        for (CGesture* g = Gesture_List().head; g; g = g->next) {
            EXPECT_NE(g->kind, GESTURE_PINCH);
            if (g->kind == GESTURE_ROTATE) rotate = true;
        }
        if (rotate) begunAt = i;
    }
    EXPECT_TRUE(rotate);
    EXPECT_GE(begunAt * 16, 160);  // the history must reach back past the rotate time
    SetDevice(1, false, 0, 0);
}

// Builds a rotate directly from the first and last tracked touches and drives both the tracker and
// the gesture by hand at 0 and 16000 microseconds. Finger 2 crosses the vertical below finger 1 by
// one pixel each side. Going 101 to 99 gives about -1.146 degrees, but 99 to 101 gives about
// -358.854, so the difference is not wrapped into a symmetric range.
TEST_F(GestureTest, TurningThroughAngleZeroGivesAsymmetricDifferences) {
    // Finger 1 at (100, 100); finger 2 below it, slightly left or right.
    struct Case {
        int fromX, toX;
        double expectedDegrees;  // relativeangle of the rotating event
    } cases[] = {
        {101, 99, -2.0 * std::atan(1.0 / 100.0) * 57.2957763671875},                   // downwards: small negative
        {99, 101, (2.0 * std::atan(1.0 / 100.0) - 2.0 * M_PI) * 57.2957763671875},     // upwards: close to -360
    };
    for (const Case& c : cases) {
        SetUp();
        SetDevice(0, true, 100, 100);
        SetDevice(1, true, c.fromX, 200);
        TouchTracker_UpdateAll(0);
        auto* rotate = new CGestureRotate(0, TouchTracker_First()->touchId, TouchTracker_Last()->touchId);
        Gesture_Append(rotate);
        rotate->Update(0);
        // State 1 after the first update is the precondition for the next update to queue a
        // rotating event.
        ASSERT_EQ(rotate->state, 1);
        SetDevice(1, true, c.toX, 200);
        TouchTracker_UpdateAll(16000);
        rotate->Update(16000);
        ASSERT_NE(Gesture_EventQueue().tail, nullptr);
        ASSERT_EQ(Gesture_EventQueue().tail->kind, ev_gesture_rotating);
        EXPECT_NEAR(Value(Gesture_EventQueue().tail->map, "relativeangle"), c.expectedDegrees, 1e-2) << c.fromX;
        EXPECT_NEAR(Value(Gesture_EventQueue().tail->map, "absoluteangle"), c.expectedDegrees, 1e-2);
        SetDevice(1, false, 0, 0);
    }
}

// Object 0 handles drag_start and dragging, the latter inserted straight into its event table, and
// nothing handles taps. Four instances of it share sprite 0 with 10 px boxes. Only "under" covers
// (5,5) and is live: "away" starts at x = 50, "gone" is deleted, and "young" carries a creation
// stamp after the current one.
TEST_F(GestureTest, HitTestListsLiveInstancesUnderThePointOnce) {
    Object_InitTable();
    Object_SetCount(2);
    auto* object = new CObject();
    object->index = 0;
    auto* event = new CEvent();
    object->AddEvent(EV_GESTURE, ev_gesture_drag_start, event);
    object->events.Insert(Event_Key(EV_GESTURE, ev_gesture_dragging), event);
    Object_Set(0, object);
    Object_BuildEventLists();

    auto make = [&](int32_t id, int left) {
        auto* inst = new CInstance(id, 0, true, 0, 0);
        // A one-frame sprite 0 whose box the test sets by hand.
        if (!Sprite_Exists(0)) Sprite_Add(CSprite{10, 10, 0, 0, 1});
        inst->spriteIndex = 0;
        inst->bboxLeft = left;
        inst->bboxTop = 0;
        inst->bboxRight = left + 10;
        inst->bboxBottom = 10;
        inst->flags &= ~InstanceFlag::BBoxDirty;
        return inst;
    };
    CInstance* under = make(100001, 0);
    CInstance* away = make(100002, 50);
    CInstance* gone = make(100003, 0);
    gone->flags |= InstanceFlag::Deleted;
    CInstance* young = make(100004, 0);
    young->creationStamp = InstanceCreationStamp + 5;

    int32_t* list = nullptr;
    int32_t count = 0;
    // The list starts null. A hit appends 100001 and sets count to 1.
    Gesture_HitTest(ev_gesture_drag_start, &list, &count, false, 5, 5);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0], 100001);
    // Passing true keeps the existing list. An instance already in it is not added again, so count
    // stays 1.
    Gesture_HitTest(ev_gesture_dragging, &list, &count, true, 5, 5);  // already listed: not again
    EXPECT_EQ(count, 1);
    Gesture_HitTest(ev_gesture_tap, &list, &count, false, 5, 5);  // nobody handles taps
    EXPECT_EQ(count, 0);
    // When no object handles the event, count drops to 0 and the list pointer comes back null.
    EXPECT_EQ(list, nullptr);
    (void)away;
    for (CInstance* i : {under, away, gone, young}) delete i;
    Object_FreeAll();
}

// Each run of log_gesture appends "event number:instance id:data map id", recording order, target
// and map for the dispatch test.
std::vector<std::string> g_Ran;

void LogGestureEvent(DVObjectBase* self, DVObjectBase*) {
    g_Ran.push_back(std::to_string(CurrentEvent.eventNumber) + ":" + std::to_string(Instance_FromObject(self)->id) + ":" +
                    std::to_string(Event_DataMap()));
}

// Binds log_gesture to LogGestureEvent. The expected g_Ran strings show that the events' CCode(0,
// 0) runs it once UseCompiledFunctions installs this table.
const CompiledFunction kGestureFunctions[] = {CompiledFunction_Code("log_gesture", LogGestureEvent)};

// Object 0 handles tap both as local event 0 and as global event 64 (0 + GESTURE_GLOBAL_OFFSET),
// and instances 100001 and 100002 exist.
TEST_F(GestureTest, DispatchRunsLocalThenGlobalEventsWithTheirMap) {
    UseCompiledFunctions(kGestureFunctions);
    Object_InitTable();
    Object_SetCount(1);
    auto* object = new CObject();
    object->index = 0;
    for (int32_t number : {int32_t{ev_gesture_tap}, int32_t{ev_gesture_tap + GESTURE_GLOBAL_OFFSET}}) {
        auto* event = new CEvent();
        event->code = new CCode(0, 0);
        object->AddEvent(EV_GESTURE, number, event);
    }
    Object_Set(0, object);
    Object_BuildEventLists();
    auto* a = new CInstance(100001, 0, true, 0, 0);
    auto* b = new CInstance(100002, 0, true, 0, 0);
    Instance_AddToIdMap(a);
    Instance_AddToIdMap(b);

    // Of the holder's three ids, only 100002 names a live instance. The -4 and 100077 entries must
    // be skipped without stopping the rest.
    CGestureTap holder(0, 0);
    holder.instances = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * 3));
    holder.instances[0] = 100002;
    holder.instances[1] = -4;      // ignored
    holder.instances[2] = 100077;  // no such instance
    holder.instanceCount = 3;
    Gesture_QueueEvent(&holder, ev_gesture_tap, 7);
    Gesture_QueueEvent(&holder, ev_gesture_double_tap, -1);  // nobody handles it
    g_Ran.clear();
    Event_SetDataMap(-1);
    Gesture_DispatchEvents();
    // The local tap runs only for listed instances that exist. The global tap then runs for every
    // live instance. Map 7 is current during each run, and the data map is back to -1 afterwards.
    // The double tap with map -1 has no handler and runs nothing.
    EXPECT_EQ(g_Ran, (std::vector<std::string>{"0:100002:7", "64:100001:7", "64:100002:7"}));
    EXPECT_EQ(Event_DataMap(), -1);

    // An instance made after the events were taken does not get them.
    g_Ran.clear();
    // Dispatching again replays the same queue. b now looks newer than the queued events, so it
    // gets neither the local nor the global run.
    b->creationStamp = InstanceCreationStamp + 1;
    Gesture_DispatchEvents();
    EXPECT_EQ(g_Ran, (std::vector<std::string>{"64:100001:7"}));

    // Map 7 was never created. Setting -1 keeps Gesture_Clear from freeing a map id that does not
    // exist.
    Gesture_EventQueue().head->map = -1;  // not a real map: nothing to free
    Gesture_Clear();
    Instance_RemoveFromIdMap(a);
    Instance_RemoveFromIdMap(b);
    delete a;
    delete b;
    Object_FreeAll();
}

// The registry is emptied before and after, so only the gesture builtins are present. Each case
// reads the getter's default, calls the setter, and reads the getter again. Tap count reads 1 by
// default, and the mode is switched off by setting 0.
TEST_F(GestureTest, SettingBuiltinsConvertUnits) {
    Function_FreeAll();
    Gesture_RegisterBuiltins();
    // Looks a builtin up by name, fetches its function pointer and calls it with no self or other.
    // The real part of the result is returned, and -1 is preset in case nothing is written.
    auto call = [](const char* name, std::vector<ScriptValue> args) {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(id, &entry, &fn, &argc);
        ScriptValue result = ScriptValue::Real(-1);
        fn(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        return result.real;
    };
    struct Case {
        const char* setter;
        const char* getter;
        double in, out;
        double defaultValue;
    } cases[] = {
        {"gesture_drag_time", "gesture_get_drag_time", 0.2500009, 0.25, 0.16},
        {"gesture_double_tap_time", "gesture_get_double_tap_time", 0.3, 0.3, 0.1},
        {"gesture_rotate_time", "gesture_get_rotate_time", 1.5, 1.5, 0.16},
        {"gesture_drag_distance", "gesture_get_drag_distance", 0.25, 0.25, 0.1f},
        {"gesture_flick_speed", "gesture_get_flick_speed", 3.5, 3.5, 2.0},
        {"gesture_double_tap_distance", "gesture_get_double_tap_distance", 0.5, 0.5, 0.1f},
        {"gesture_pinch_distance", "gesture_get_pinch_distance", 0.75, 0.75, 0.1f},
        {"gesture_pinch_angle_towards", "gesture_get_pinch_angle_towards", 30, 30, 45},
        {"gesture_pinch_angle_away", "gesture_get_pinch_angle_away", 60, 60, 45},
        {"gesture_rotate_angle", "gesture_get_rotate_angle", 10, 10, 5},
        {"gesture_tap_count", "gesture_get_tap_count", 0, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(call(c.getter, {}), c.defaultValue, 1e-6) << c.getter;
        call(c.setter, {ScriptValue::Real(c.in)});
        EXPECT_NEAR(call(c.getter, {}), c.out, 1e-6) << c.getter;
    }
    // 0.2500009 seconds is stored as 250000 microseconds. The fraction below a microsecond is
    // dropped, so the getter reads back exactly 0.25.
    EXPECT_EQ(Gesture_Settings().dragTime, 250000);  // truncated to whole microseconds
    Function_FreeAll();
}

}  // namespace

}  // namespace builtins_gesture_test
