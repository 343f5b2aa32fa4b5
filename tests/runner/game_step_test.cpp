/*
 * Tests one game step as run by the step fixture. Each test builds a game description, most often
 * OneRoom, starts it and adjusts instances, alarms, views or timelines directly. It then calls
 * DoAStep and compares g_Log, where handlers write entries of the form "type.number:object#id":
 * Begin Step shows as 3.1, Step as 3.0, End Step as 3.2 and Alarm 0 as 2.0. Hooks set through
 * g_Hook let a handler change state in the middle of a sweep. Cases in a loop call TearDown then
 * SetUp so each one starts from a fresh game.
 */
#include "engine/instance/event.h"
#include "engine/runner/process_entry.h"
#include "engine/runner/startup.h"
#include "engine/instance/timeline.h"
#include "engine/instance/instance_commands.h"
#include "engine/assets/sprite.h"
#include "engine/instance/collision_options.h"
#include "tests/runner/step_fixture.h"

namespace runner_game_step_test {

using namespace step_test;

namespace {

// Indices into g.objects as OneRoom orders them: A first, then B.
constexpr int32_t kObjA = 0;
constexpr int32_t kObjB = 1;

// One room (640x480) holding one instance of object A at (x, y), and object B.
gamepack::GameDescription OneRoom(std::vector<gamepack::ObjectEventDesc> eventsA,
                                  std::vector<gamepack::ObjectEventDesc> eventsB = {}, int32_t x = 10,
                                  int32_t y = 10) {
    gamepack::GameDescription g = BaseGame();
    g.header.roomOrder = {0};
    gamepack::ObjectDesc a;
    a.name = "obj_a";
    a.events = std::move(eventsA);
    gamepack::ObjectDesc b;
    b.name = "obj_b";
    b.events = std::move(eventsB);
    g.objects = {a, b};
    gamepack::RoomDesc r;
    r.name = "room0";
    gamepack::RoomInstanceDesc p;
    p.object = kObjA;
    // A fixed id lets First find this instance again after every step.
    p.id = 100001;
    p.x = x;
    p.y = y;
    r.instances = {p};
    g.rooms = {r};
    return g;
}

// Looks the instance up again each time, so it returns null once the instance is removed.
CInstance* First() { return Instance_FindById(100001); }

std::vector<int> g_Exits;
// Used as the exit hook, so an exit is recorded instead of ending the test process.
void RecordExit(int status) { g_Exits.push_back(status); }

}  // namespace

// The handlers are listed out of order, so the log order comes from the sweeps: Begin Step,
// alarms, Step, Outside Room, Intersect Boundary, then End Step. At x = -5 the instance is outside
// the 640-wide room, so both boundary events fire; alarm 1 fires in this step.
TEST_F(StepTest, SweepsRunInTheirFixedOrder) {
    Start(OneRoom({Ev(EventType::Step, 2), Ev(EventType::Step, 0), Ev(EventType::Other, OtherEvent::IntersectBoundary),
                   Ev(EventType::Alarm, 0), Ev(EventType::Step, 1), Ev(EventType::Other, OtherEvent::OutsideRoom)},
                  {}, -5, 10));
    First()->alarms[0] = 1;
    g_Log.clear();
    const int64_t frames = g_RunState.frameCounter;
    DoAStep();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"3.1:obj_a#100001", "2.0:obj_a#100001", "3.0:obj_a#100001",
                                               "7.0:obj_a#100001", "7.1:obj_a#100001", "3.2:obj_a#100001"}));
    EXPECT_EQ(g_RunState.frameCounter, frames + 1);
}

TEST_F(StepTest, InstanceMadeDuringStepWaitsForTheNextSweep) {
    Start(OneRoom({Ev(EventType::Step, 0, kHook), Ev(EventType::Step, 2)}));
    // The id check stops a second spawn when the hook runs again on the next step.
    g_Hook = [](CInstance* self) {
        if (self->id == 100001 && !Instance_FindById(100500)) Spawn(kObjA, 0, 0, 100500);
    };
    g_Log.clear();
    DoAStep();
    // The new instance misses this step's Step sweep but is already in End Step; from the next
    // step on it takes part in both.
    EXPECT_EQ(Matching("#100500"), std::vector<std::string>{"3.2:obj_a#100500"});
    g_Log.clear();
    DoAStep();
    EXPECT_EQ(Matching("#100500"), (std::vector<std::string>{"3.0:obj_a#100500", "3.2:obj_a#100500"}));
}

// Setting newRoom in Begin Step ends the step at once: no Step or End Step runs, the alarm stays
// at 1 and no frame is counted.
TEST_F(StepTest, RoomChangeInBeginStepEndsTheStepAtOnce) {
    Start(OneRoom({Ev(EventType::Step, 1, kHook), Ev(EventType::Step, 0), Ev(EventType::Step, 2), Ev(EventType::Alarm, 0)}));
    g_Hook = [](CInstance*) { g_RunState.newRoom = 0; };
    First()->alarms[0] = 1;
    const int64_t frames = g_RunState.frameCounter;
    g_Log.clear();
    DoAStep();
    EXPECT_EQ(g_Log, std::vector<std::string>{"3.1:obj_a#100001"});
    EXPECT_EQ(First()->alarms[0], 1);
    EXPECT_EQ(g_RunState.frameCounter, frames);
}

// An alarm drops by one each step and fires on the step it goes from 1 to 0. A start of 3 gives 2,
// 1, 0 (firing at step 2), then -1, which stays. A start of 0 just becomes -1 without firing.
TEST_F(StepTest, AlarmsCountDownAndFireOnce) {
    struct Case {
        int32_t start;
        std::vector<int32_t> after;  // alarm value after each step
        int firesAtStep;             // -1: never
    };
    const Case cases[] = {
        {3, {2, 1, 0, -1, -1}, 2},
        {1, {0, -1, -1}, 0},
        {0, {-1, -1, -1}, -1},
        {-1, {-1, -1}, -1},
    };
    for (const Case& c : cases) {
        Start(OneRoom({Ev(EventType::Alarm, 0)}));
        First()->alarms[0] = c.start;
        g_Log.clear();
        int fired = -1;
        for (size_t i = 0; i < c.after.size(); ++i) {
            const size_t before = g_Log.size();
            DoAStep();
            if (g_Log.size() > before) {
                EXPECT_EQ(fired, -1) << "alarm " << c.start << " fired twice";
                fired = static_cast<int>(i);
            }
            EXPECT_EQ(First()->alarms[0], c.after[i]) << "alarm " << c.start << " step " << i;
        }
        EXPECT_EQ(fired, c.firesAtStep) << "alarm " << c.start;
        TearDown();
        SetUp();
    }
}

// With 4 frames: 4.0 + 0.5 = 4.5 wraps to 0.5, and 0.0 - 0.5 wraps to 3.5, both firing Animation
// End. 3 + 9 = 12 loses only one 4, giving 8, so the wrap happens once and is not a modulo.
// Without a sprite there are no frames, so 5 + 1 = 6 stays as it is.
TEST_F(StepTest, AnimationWrapsOnceAndRunsAnimationEnd) {
    struct Case {
        float index, speed, number;
        float expected;
        bool fires;
    };
    const Case cases[] = {
        {4.0f, 0.5f, 4.0f, 0.5f, true},  {0.0f, -0.5f, 4.0f, 3.5f, true}, {1.0f, 1.0f, 4.0f, 2.0f, false},
        {3.0f, 9.0f, 4.0f, 8.0f, true},  {5.0f, 1.0f, 0.0f, 6.0f, false},
    };
    for (const Case& c : cases) {
        Start(OneRoom({Ev(EventType::Other, OtherEvent::AnimationEnd)}));
        CInstance* a = First();
        a->imageIndex = c.index;
        a->imageSpeed = c.speed;
        // The frame count comes from the sprite (none: no frames).
        a->spriteIndex = c.number > 0 ? Sprite_Add(CSprite{1, 1, 0, 0, static_cast<int32_t>(c.number)}) : -1;
        g_Log.clear();
        DoAStep();
        EXPECT_FLOAT_EQ(a->imageIndex, c.expected) << c.index << " + " << c.speed;
        EXPECT_EQ(g_Log.size(), c.fires ? 1u : 0u) << c.index << " + " << c.speed;
        TearDown();
        SetUp();
    }
}

// Against the 640x480 room, Intersect Boundary fires on every step the box is not wholly inside,
// whether crossing or fully out. Outside Room fires only on the step the box leaves, and again
// after it has come back inside.
TEST_F(StepTest, OutsideRoomRunsOnceAndBoundaryWhileCrossing) {
    Start(OneRoom({Ev(EventType::Other, OtherEvent::OutsideRoom), Ev(EventType::Other, OtherEvent::IntersectBoundary)}));
    CInstance* a = First();
    a->spriteIndex = 0;  // a shape: its box
    auto box = [&](int l, int r) {
        a->bboxLeft = l;
        a->bboxRight = r;
        a->bboxTop = 10;
        a->bboxBottom = 20;
    };
    struct StepCase {
        int left, right;
        int outside, boundary;  // events expected in this step
    };
    const StepCase steps[] = {
        {10, 20, 0, 0},     // inside
        {-5, 5, 0, 1},      // crossing the left edge
        {-30, -20, 1, 1},   // left the room
        {-30, -20, 0, 1},   // still outside: no second Outside Room
        {10, 20, 0, 0},     // back inside
        {-30, -20, 1, 1},   // leaves again
    };
    for (const StepCase& s : steps) {
        box(s.left, s.right);
        g_Log.clear();
        DoAStep();
        EXPECT_EQ(Matching("7.0:").size(), static_cast<size_t>(s.outside)) << s.left;
        EXPECT_EQ(Matching("7.1:").size(), static_cast<size_t>(s.boundary)) << s.left;
    }
}

TEST_F(StepTest, ViewEventsFollowTheViewAndItsRotation) {
    // View 1 shows (100, 100)-(200, 200); rotated by 45 degrees it becomes a
    // diamond whose bounds reach about 29 pixels further on every side.
    struct Case {
        const char* what;
        float angle;
        bool shape;
        int left, top, right, bottom;  // the box, or the point (left, top)
        int outside, boundary;         // Outside View 1 and Intersect View 1 Boundary
    };
    const Case cases[] = {
        {"box inside", 0.0f, true, 120, 120, 140, 140, 0, 0},
        {"box across the right edge", 0.0f, true, 190, 120, 210, 140, 0, 1},
        {"box beyond the right edge", 0.0f, true, 210, 120, 230, 140, 1, 0},
        {"point inside", 0.0f, false, 150, 150, 150, 150, 0, 0},
        {"point outside", 0.0f, false, 90, 150, 90, 150, 1, 0},
        {"view corner cut off by the turn", 45.0f, true, 100, 100, 105, 105, 1, 0},
        {"box across a diamond edge, inside the unturned view", 45.0f, true, 110, 110, 120, 120, 0, 1},
        {"box left of the unturned view, across the diamond", 45.0f, true, 85, 140, 95, 160, 0, 1},
        {"box inside the diamond", 45.0f, true, 140, 140, 160, 160, 0, 0},
        {"box beyond the diamond's bounds", 45.0f, true, 60, 60, 70, 70, 1, 0},
        {"point left of the unturned view, inside the diamond", 45.0f, false, 90, 150, 90, 150, 0, 0},
        {"point in the cut-off corner", 45.0f, false, 102, 102, 102, 102, 1, 0},
        {"corner of the unturned view", 0.0f, true, 100, 100, 105, 105, 0, 0},
        {"the same corner, view turned the other way", -45.0f, true, 100, 100, 105, 105, 1, 0},
    };
    for (const Case& c : cases) {
        // OutsideView0 + 1 and BoundaryView0 + 1 select view 1; the log shows them as 7.41 and
        // 7.51.
        Start(OneRoom({Ev(EventType::Other, OtherEvent::OutsideView0 + 1),
                       Ev(EventType::Other, OtherEvent::BoundaryView0 + 1)}));
        CRoom* room = Room_Current();
        room->viewsEnabled = true;
        room->views[1] = RoomView{true, 100.0f, 100.0f, 100.0f, 100.0f, c.angle};
        CInstance* a = First();
        if (c.shape) {
            a->spriteIndex = 0;
            a->bboxLeft = c.left;
            a->bboxTop = c.top;
            a->bboxRight = c.right;
            a->bboxBottom = c.bottom;
        } else {
            a->x = static_cast<float>(c.left);
            a->y = static_cast<float>(c.top);
        }
        // Unlike Outside Room, both view events repeat on each step the condition holds.
        for (int step = 0; step < 2; ++step) {  // both run on every step the condition lasts
            g_Log.clear();
            DoAStep();
            EXPECT_EQ(Matching("7.41:").size(), static_cast<size_t>(c.outside)) << c.what;
            EXPECT_EQ(Matching("7.51:").size(), static_cast<size_t>(c.boundary)) << c.what;
        }
        // With views disabled, neither event runs even though the instance has not moved.
        room->viewsEnabled = false;
        g_Log.clear();
        DoAStep();
        EXPECT_TRUE(g_Log.empty()) << c.what << ": views disabled";
        TearDown();
        SetUp();
    }
}

// Forward, a step runs the moments from position up to but not including position + speed: 0 with
// speed 1 runs 0, and 10 with speed 5 runs 10. If previous is behind position, the range
// [previous, position) runs first, giving 10 and 15 in the third case. Backward, from 20 with
// speed -10, it runs 20 then 15, descending, and ends at 10. The position before the step becomes
// the new previous.
TEST_F(StepTest, TimelineMomentsRunByPositionAndSpeed) {
    struct Case {
        float position, previous, speed;
        std::vector<int> expectedTimes;
        float positionAfter;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, {0}, 1.0f},
        {10.0f, 10.0f, 5.0f, {10}, 15.0f},
        {20.0f, 10.0f, 0.0f, {10, 15}, 20.0f},  // moved by a script: 10 up to but not including 20
        {20.0f, 20.0f, -10.0f, {20, 15}, 10.0f},
    };
    for (const Case& c : cases) {
        Start(OneRoom({}));
        TimeLine_InitTable(1);
        CTimeLine* t = TimeLine_SetSlot(0, "tl_test");
        for (int time : {0, 10, 15, 20, 30}) {
            // Each moment's action is an event whose code logs "100000.time", the form used in the
            // expected strings.
            CEvent* e = new CEvent();
            e->code = new CCode(kLog, 0);
            t->AppendMoment(time, reinterpret_cast<TimeLineAction>(e));
        }
        CInstance* a = First();
        a->flags |= InstanceFlag::TimelineRunning;
        InstancePathTimeline* p = a->PathTimeline();
        p->timelineIndex = 0;
        p->timelinePosition = c.position;
        p->timelinePositionPrevious = c.previous;
        p->timelineSpeed = c.speed;
        g_Log.clear();
        DoAStep();
        std::vector<std::string> expected;
        for (int time : c.expectedTimes) expected.push_back("100000." + std::to_string(time) + ":obj_a#100001");
        EXPECT_EQ(g_Log, expected) << c.position << " speed " << c.speed;
        EXPECT_FLOAT_EQ(p->timelinePosition, c.positionAfter);
        EXPECT_FLOAT_EQ(p->timelinePositionPrevious, c.position);
        // Empties the timeline table before the next case builds it again.
        TimeLine_FreeAll();
        TearDown();
        SetUp();
    }
}

// Speed 3 from position 0 would cover moments 0, 1 and 2; the room change asked for at moment 0
// stops the other two.
TEST_F(StepTest, TimelineMomentsStopOnceARoomChangeIsPending) {
    Start(OneRoom({}));
    TimeLine_InitTable(1);
    CTimeLine* t = TimeLine_SetSlot(0, "tl_test");
    // The first moment asks for a room change; the later ones of the same
    // step must not run any more.
    for (int time : {0, 1, 2}) {
        CEvent* e = new CEvent();
        e->code = new CCode(time == 0 ? kHook : kLog, 0);
        t->AppendMoment(time, reinterpret_cast<TimeLineAction>(e));
    }
    g_Hook = [](CInstance*) { g_RunState.newRoom = 0; };
    CInstance* a = First();
    a->flags |= InstanceFlag::TimelineRunning;
    InstancePathTimeline* p = a->PathTimeline();
    p->timelineIndex = 0;
    p->timelineSpeed = 3.0f;
    g_Log.clear();
    HandleTimelines();
    EXPECT_EQ(g_Log, std::vector<std::string>{"100000.0:obj_a#100001"});

    // Called directly, a moment runs nothing while the change is pending,
    // and runs again once it is gone.
    g_Log.clear();
    TimeLine_PerformMoment(a, a, 0, 1);
    EXPECT_TRUE(g_Log.empty());
    g_RunState.newRoom = ROOM_NONE;
    TimeLine_PerformMoment(a, a, 0, 1);
    EXPECT_EQ(g_Log, std::vector<std::string>{"100000.1:obj_a#100001"});
    TimeLine_FreeAll();
}

TEST_F(StepTest, ChangedObjectIsFiledUnderItsNewObjectAfterTheSweep) {
    Start(OneRoom({Ev(EventType::Step, 1, kHook), Ev(EventType::Step, 0)}, {Ev(EventType::Step, 0)}));
    // Only instances of A switch to B. Adding the instance twice leaves one entry, so the change
    // is applied once.
    g_Hook = [](CInstance* self) {
        if (self->objectIndex != kObjA) return;
        self->objectIndex = kObjB;
        self->object = Object_Lookup(kObjB);
        InstanceLists_ObjectChanged().AddUnique(self);
        InstanceLists_ObjectChanged().AddUnique(self);
        EXPECT_EQ(InstanceLists_ObjectChanged().Count(), 1);
    };
    g_Log.clear();
    DoAStep();
    // The change is applied after the Begin Step sweep, so the Step sweep already finds the
    // instance as B and runs B's handler. Afterwards the pending list is empty and the instance is
    // filed under B only.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"3.1:obj_a#100001", "3.0:obj_b#100001"}));
    EXPECT_EQ(InstanceLists_ObjectChanged().Count(), 0);
    EXPECT_EQ(Object_Lookup(kObjA)->firstInstance, nullptr);
    EXPECT_EQ(Object_Lookup(kObjB)->firstInstance, First());
}

TEST_F(StepTest, DeactivationAndDestructionApplyAfterTheSweep) {
    Start(OneRoom({Ev(EventType::Step, 1, kHook), Ev(EventType::Step, 0)}));
    CInstance* b = Spawn(kObjA, 0, 0, 100002);
    CInstance* c = Spawn(kObjA, 0, 0, 100003);
    // In Begin Step, 100002 is deactivated and 100003 marked deleted; neither takes part in this
    // step's Step sweep.
    g_Hook = [&](CInstance* self) {
        if (self->id == 100002) {
            self->flags |= InstanceFlag::Deactivated;
            InstanceLists_ActivationChanged().AddUnique(self);
        }
        if (self->id == 100003) Instance_MarkDeleted(self);
    };
    g_Log.clear();
    DoAStep();
    EXPECT_EQ(Matching("3.0:"), std::vector<std::string>{"3.0:obj_a#100001"});
    EXPECT_EQ(ActiveList(), std::vector<std::string>{"obj_a#100001"});
    // The deactivated instance is moved to the room's deactivated list.
    EXPECT_EQ(Room_Current()->deactivatedFirst, b);
    EXPECT_EQ(Instance_FindById(100003), nullptr) << "dead instances are removed at the end of the step";
    (void)c;
    // Reactivation files it again by depth and it takes part once more.
    g_Hook = nullptr;
    // Clearing the flag alone does nothing until the activation list is applied; the instance then
    // goes back by depth, after the equal-depth 100001.
    b->flags &= ~InstanceFlag::Deactivated;
    InstanceLists_ActivationChanged().AddUnique(b);
    UpdateActiveLists();
    EXPECT_EQ(ActiveList(), (std::vector<std::string>{"obj_a#100001", "obj_a#100002"}));
    g_Log.clear();
    DoAStep();
    EXPECT_EQ(Matching("3.0:").size(), 2u);
}

TEST_F(StepTest, DepthChangesReSortTheActiveListAfterEqualDepths) {
    Start(OneRoom({}));
    First()->depth = 0;
    CInstance* five1 = Spawn(kObjB, 0, 0, 100002);
    CInstance* five2 = Spawn(kObjB, 0, 0, 100003);
    CInstance* ten = Spawn(kObjB, 0, 0, 100004);
    // Changing depth does not move an instance, so each one is unlinked and inserted again to
    // place it at its new depth.
    for (auto [inst, d] : {std::pair{five1, 5.0f}, {five2, 5.0f}, {ten, 10.0f}}) {
        Room_Current()->UnlinkActive(inst);
        inst->depth = d;
        Room_Current()->InsertByDepth(inst);
    }
    // The first instance moves to depth 5: it goes after both fives.
    First()->depth = 5;
    InstanceLists_DepthChanged().AddUnique(First());
    // A deactivated entry keeps its place.
    ten->flags |= InstanceFlag::Deactivated;
    // -50 would sort first, but the deactivated instance keeps its place and its pending entry is
    // dropped.
    ten->depth = -50;
    InstanceLists_DepthChanged().AddUnique(ten);
    UpdateActiveLists();
    // Depths 5, 5, 5, 10 in rising order: the instance that moved to 5 goes after the two already
    // there.
    EXPECT_EQ(ActiveList(), (std::vector<std::string>{"obj_b#100002", "obj_b#100003", "obj_a#100001", "obj_b#100004"}));
    EXPECT_EQ(InstanceLists_DepthChanged().Count(), 0);
}

TEST_F(StepTest, DeletedInstanceLeavesThePendingLists) {
    Start(OneRoom({}));
    CInstance* b = Spawn(kObjA, 0, 0, 100002);
    InstanceLists_ObjectChanged().AddUnique(b);
    InstanceLists_DepthChanged().AddUnique(b);
    InstanceLists_ActivationChanged().AddUnique(b);
    Instance_MarkDeleted(b);
    Room_Current()->RemoveDeadInstances();
    EXPECT_EQ(InstanceLists_ObjectChanged().Count(), 0);
    EXPECT_EQ(InstanceLists_DepthChanged().Count(), 0);
    EXPECT_EQ(InstanceLists_ActivationChanged().Count(), 0);
    EXPECT_EQ(ActiveList(), std::vector<std::string>{"obj_a#100001"});
    UpdateActiveLists();  // nothing dangling to apply
}

// While a room change is pending, an ordinary instance runs neither Step nor Create. Once marked
// persistent it runs Create and Other 10, but still not Step.
TEST_F(StepTest, PendingRoomChangeHoldsBackEventsOfOrdinaryInstances) {
    Start(OneRoom({Ev(EventType::Step, 0), Ev(EventType::Create, 0), Ev(EventType::Other, 10)}));
    CInstance* a = First();
    g_RunState.newRoom = 0;
    g_Log.clear();
    Event_PerformInstance(a, a, EventType::Step, 0);
    Event_PerformInstance(a, a, EventType::Create, 0);
    EXPECT_TRUE(g_Log.empty());
    a->flags |= InstanceFlag::Persistent;
    Event_PerformInstance(a, a, EventType::Step, 0);
    Event_PerformInstance(a, a, EventType::Create, 0);
    Event_PerformInstance(a, a, EventType::Other, 10);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"0.0:obj_a#100001", "7.10:obj_a#100001"}));
    // Clears the pending change so it does not carry into later tests.
    g_RunState.newRoom = ROOM_NONE;
}

TEST_F(StepTest, EventsInheritFromTheParentAndRecordTheOwner) {
    gamepack::GameDescription g = OneRoom({Ev(EventType::Step, 0), Ev(EventType::Create, 0)},
                                          {Ev(EventType::Create, 0, kInstanceCode)});
    // B has no Step handler of its own, so its Step is A's, logged with B as self; its own Create
    // logs "icc".
    g.objects[1].parent = kObjA;  // B inherits A's Step, keeps its own Create
    Start(g);
    CInstance* b = Spawn(kObjB, 0, 0, 100002);
    g_Log.clear();
    int32_t owner = -2;
    g_Hook = nullptr;
    Event_PerformInstance(b, b, EventType::Step, 0);
    Event_PerformInstance(b, b, EventType::Create, 0);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"3.0:obj_b#100002", "icc:obj_b#100002"}));
    // The handler found through the parent names the parent as its owner.
    owner = Object_Lookup(kObjB)->FindEvent(EventType::Step, 0)->owner;
    EXPECT_EQ(owner, kObjA);
    // Sweeps reach the child through the event lists.
    g_Log.clear();
    DoAStep();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"3.0:obj_a#100001", "3.0:obj_b#100002"}));
}

// Each hooked call runs the same event again, so the nesting ends only at kPerformEventMaxDepth.
// At that point exactly one error is reported, and the depth is back at 0 after unwinding.
TEST_F(StepTest, NestedEventsStopAtTheDepthLimit) {
    Start(OneRoom({Ev(EventType::Other, 10, kHook)}));
    std::vector<std::string> errors;
    // Static because the capture hook is a captureless lambda, which can reach only statics.
    static std::vector<std::string>* s_Errors = nullptr;
    s_Errors = &errors;
    Error_SetCaptureHook([](const char* m) { s_Errors->push_back(m); });
    int calls = 0;
    g_Hook = [&](CInstance* self) {
        ++calls;
        PerformEvent(self, self, self->objectIndex, EventType::Other, 10);
    };
    CInstance* a = First();
    PerformEvent(a, a, kObjA, EventType::Other, 10);
    // Removed before errors goes out of scope, since s_Errors points at it.
    Error_SetCaptureHook(nullptr);
    EXPECT_EQ(calls, kPerformEventMaxDepth);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("PerformEvent recursion depth failure"), std::string::npos);
    EXPECT_EQ(Event_Depth(), 0);
}

// Runner_Init copies launchedByGame from the hand-over into the error environment, so a runtime
// error runs the game-end code ("kren") and sets newRoom to ROOM_GAME_END instead of exiting. The
// handler then carries on after Error_Runtime returns. Dialogs are off and the exit hook records,
// so nothing blocks or ends the test.
TEST_F(StepTest, RuntimeErrorInAGameLaunchedByAnotherGameEndsItThroughItsGameEndCode) {
    // The runner wires the error reporter's environment from the hand-over.
    g_GameHandOver.launchedByGame = true;
    ASSERT_TRUE(Runner_Init());
    g_GameHandOver.launchedByGame = false;
    Error_GetEnvironment().dialogsEnabled = false;
    g_Exits.clear();
    Error_SetExitHook(RecordExit);
    Start(OneRoom({Ev(EventType::Step, 0, kHook)}));
    g_Hook = [](CInstance*) {
        Error_Runtime("boom");
        g_Log.push_back("after the error");
    };
    g_Log.clear();
    DoAStep();
    // Restores the error environment so later tests exit and show dialogs as usual.
    Error_SetExitHook(nullptr);
    Error_GetEnvironment().launchedByGame = false;
    Error_GetEnvironment().dialogsEnabled = true;
    EXPECT_TRUE(g_Exits.empty()) << "the process goes on";
    EXPECT_EQ(g_Log, (std::vector<std::string>{"3.0:obj_a#100001", "kren", "after the error"}));
    EXPECT_EQ(g_RunState.newRoom, ROOM_GAME_END);
    // The step ended after the Step sweep: no End Step, no frame counted.
    EXPECT_EQ(g_RunState.frameCounter, 0);
}

// The collision sweep runs after Step and before End Step, on the instances
// that overlap, in whichever mode the game started in.
TEST_F(StepTest, CollisionSweepRunsBetweenStepAndEndStep) {
    Start(OneObjectOneRoom({Ev(EventType::Step, 0), Ev(EventType::Collision, kObjA), Ev(EventType::Step, 2)}));
    // An 8x8 sprite with box 0..7 on each axis: the first instance at (10, 10) covers 10..17 and
    // the second at (4, 4) covers 4..11, so they overlap at 10..11.
    CSprite s{8, 8, 0, 0, 1, false};
    s.bboxRight = 7;
    s.bboxBottom = 7;
    const int32_t sprite = Sprite_Add(std::move(s));
    First()->SetSpriteIndex(sprite);
    CInstance* second = Spawn(kObjA, 4, 4);
    second->SetSpriteIndex(sprite);
    g_Log.clear();
    DoAStep();
    std::vector<int32_t> types;
    // std::stoi reads only the leading event type of each "type.number:..." entry.
    for (const std::string& e : g_Log) types.push_back(std::stoi(e));
    // Table mode meets the self-paired object's pair from both instances'
    // sides; indexed mode finds it once.
    const size_t collisions = Collision_IndexOption() ? 2 : 4;
    std::vector<int32_t> want = {EventType::Step, EventType::Step};
    want.insert(want.end(), collisions, EventType::Collision);
    want.insert(want.end(), {EventType::Step, EventType::Step});
    EXPECT_EQ(types, want);
}

}  // namespace runner_game_step_test
