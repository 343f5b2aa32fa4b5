// Running events: the nesting limit, inherited and user events, the filter
// while a room change is pending, and the event builtins.
#include <string>
#include <vector>

#include "engine/instance/event_builtins.h"
#include "engine/instance/event_dispatch.h"
#include "engine/runner/game_step.h"
#include "tests/instance/instance_fixture.h"

namespace instance_event_dispatch_test {

namespace {

using namespace inst_test;

// A function-local static shared by every test in this file; SetUp clears it so each test sees
// only the error messages its own calls report.
std::vector<std::string>& Reports() {
    static std::vector<std::string> r;
    return r;
}

class DispatchTest : public InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        Reports().clear();
        // A null message is stored as an empty string, because building a std::string from a null
        // pointer is undefined.
        Error_SetCaptureHook([](const char* m) { Reports().push_back(m ? m : ""); });
    }
    // The new-room code is unbound here because several tests bind it to a local `newRoom` that
    // goes out of scope when the test ends, and a later dispatch would then read that dead
    // variable.
    void TearDown() override {
        Error_SetCaptureHook(nullptr);
        Event_BindNewRoomCode(nullptr);
        InstanceTest::TearDown();
    }
};

TEST_F(DispatchTest, ThirtyThreeNestedEventsFailWithTheRecursionMessage) {
    AddObject(0, -1, {{EventType::Step, 0, kActionCode}});
    Prepare();
    CInstance* a = Make(0);
    // The Step handler performs Step again on the same instance, so each run nests one level
    // deeper until the dispatcher refuses. The log then holds 32 entries, and exactly one report
    // is captured.
    g_Action = [](CInstance* self, CInstance* other) { Event_Perform(self, other, EventType::Step, 0); };
    PerformEvent(a, a, 0, EventType::Step, 0);
    EXPECT_EQ(g_Log.size(), 32u) << "depths 0 to 31 run";
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0],
              "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
    EXPECT_EQ(Event_Depth(), 0) << "the counter is balanced on both paths";
    EXPECT_EQ(CurrentEvent.eventType, 0) << "the record is restored";
}

TEST_F(DispatchTest, InheritedClimbsOneLevelPerCall) {
    // 0 grandparent, 1 parent, 2 child: each handler calls event_inherited.
    for (int32_t i = 0; i < 3; ++i) AddObject(i, i - 1, {{EventType::Step, 0, kActionCode}});
    // Object 3 has no parent, so it shows that event_inherited stops at the top of the chain
    // instead of running anything more.
    AddObject(3, -1, {{EventType::Step, 0, kActionCode}});
    Prepare();
    g_Action = [](CInstance* self, CInstance* other) { Event_Inherited(self, other); };
    CInstance* child = Make(2);
    Event_PerformInstance(child, child, EventType::Step, 0);
    // Log entries read as event type.number : object : instance id. The child's single call climbs
    // 2, 1, 0, and every entry keeps instance id 100001 because the inherited handlers run on the
    // same instance.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"3.0:2:100001", "3.0:1:100001", "3.0:0:100001"}));
    g_Log.clear();
    CInstance* lone = Make(3);
    Event_PerformInstance(lone, lone, EventType::Step, 0);
    EXPECT_EQ(g_Log, std::vector<std::string>{"3.0:3:100002"}) << "no parent: nothing more";
}

TEST_F(DispatchTest, UserEventsAndTheBuiltins) {
    AddObject(0, -1, {{EventType::Other, 13}, {EventType::Alarm, 2}});
    AddObject(1, -1, {{EventType::Draw, 64}});
    Prepare();
    CInstance* a = Make(0);
    // As the first log entry shows, user event 3 runs the Other handler numbered 13.
    Event_User(a, a, 3);
    ScriptValue result;
    ScriptValue args[3];
    args[0].setReal(2);
    F_EventUser(result, a, a, 1, args);  // User Defined 2: no handler
    args[0].setReal(EventType::Alarm);
    args[1].setReal(2);
    F_EventPerform(result, a, a, 2, args);
    args[0].setReal(1);
    args[1].setReal(EventType::Draw);
    args[2].setReal(64);
    // The arguments are object, type and number. Object 1's Draw 64 handler runs on instance `a`,
    // whose own object is 0, and the log records object 1.
    F_EventPerformObject(result, a, a, 3, args);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"7.13:0:100001", "2.2:0:100001", "8.64:1:100001"}));
}

TEST_F(DispatchTest, PendingRoomChangeHoldsEventsBack) {
    AddObject(0, -1,
              {{EventType::Create, 0}, {EventType::Destroy, 0}, {EventType::Alarm, 0}, {EventType::Step, 0},
               {EventType::Other, 0}, {EventType::Draw, 0}, {EventType::CleanUp, 0}, {EventType::PreCreate, 0}});
    Prepare();
    CInstance* plain = Make(0);
    CInstance* kept = Make(0);
    kept->flags |= InstanceFlag::Persistent;
    int32_t newRoom = 3;
    // While the bound room code is not -1, a change is pending. In the table, a plain instance
    // gets only CleanUp, and a persistent one gets everything except Step and Draw.
    Event_BindNewRoomCode(&newRoom);
    const struct {
        int32_t type;
        bool plainRuns, keptRuns;
    } cases[] = {
        {EventType::Create, false, true}, {EventType::Destroy, false, true}, {EventType::Alarm, false, true},
        {EventType::Step, false, false},  {EventType::Other, false, true},   {EventType::Draw, false, false},
        {EventType::CleanUp, true, true}, {EventType::PreCreate, false, true},
    };
    for (const auto& c : cases) {
        g_Log.clear();
        Event_PerformInstance(plain, plain, c.type, 0);
        EXPECT_EQ(g_Log.size(), c.plainRuns ? 1u : 0u) << "plain, type " << c.type;
        g_Log.clear();
        // The persistent instance goes through the object path, so both entry points are checked
        // against the same filter.
        Event_PerformObject(kept, kept, 0, c.type, 0);
        EXPECT_EQ(g_Log.size(), c.keptRuns ? 1u : 0u) << "persistent, type " << c.type;
    }
    // A persistent room lets every instance through as a persistent one.
    room_.persistent = true;
    g_Log.clear();
    Event_PerformInstance(plain, plain, EventType::Alarm, 0);
    EXPECT_EQ(g_Log.size(), 1u);
}

TEST_F(DispatchTest, PerformAllSkipsInactiveAndStopsWhenARoomChangeStarts) {
    AddObject(0, -1, {{EventType::Other, 4, kActionCode}});
    Prepare();
    CInstance* a = Make(0);
    CInstance* dead = Make(0);
    CInstance* b = Make(0);
    CInstance* kept = Make(0);
    dead->flags |= InstanceFlag::Deleted;
    kept->flags |= InstanceFlag::Persistent;
    int32_t newRoom = -1;
    // The code starts at -1, so no change is pending until `a`'s handler sets it. `dead` carries
    // the Deleted flag and gets no event.
    Event_BindNewRoomCode(&newRoom);
    g_Action = [&](CInstance* self, CInstance*) {
        if (self == a) newRoom = 2;  // the first handler starts a room change
    };
    Event_PerformAll(EventType::Other, 4);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"7.4:0:" + std::to_string(a->id), "7.4:0:" + std::to_string(kept->id)}))
        << "b is held back, the persistent instance is not";
    (void)b;
}

// A sweep takes a creation stamp first: what its events make waits.
TEST_F(DispatchTest, InstanceMadeDuringASweepGetsNoEventOfIt) {
    AddObject(0, -1, {{EventType::Step, 0, kActionCode}});
    Prepare();
    Make(0);
    g_Action = [&](CInstance*, CInstance*) {
        // The cap on nextId_ stops the handlers from creating instances without end. The second
        // sweep runs the instance made during the first sweep, but not the one it makes itself, so
        // its log has 2 entries.
        if (nextId_ < 100004) Make(0);
    };
    Sweep_PerformEvent(EventType::Step, 0);
    EXPECT_EQ(g_Log, std::vector<std::string>{"3.0:0:100001"});
    g_Log.clear();
    Sweep_PerformEvent(EventType::Step, 0);
    EXPECT_EQ(g_Log.size(), 2u) << "the next sweep reaches it";
}

}  // namespace

}  // namespace instance_event_dispatch_test
