// Alarms and room changes: an alarm that falls due while a room change is
// pending is held for the next step, and a persistent instance's alarm
// keeps running from room to room.
#include "tests/runner/step_fixture.h"

namespace runner_alarm_room_change_test {

using namespace step_test;

namespace {

gamepack::ObjectDesc Obj(const char* name, std::vector<gamepack::ObjectEventDesc> events, bool persistent = false) {
    gamepack::ObjectDesc o;
    o.name = name;
    o.persistent = persistent;
    o.events = std::move(events);
    return o;
}

gamepack::RoomInstanceDesc Place(int32_t object, int32_t id) {
    gamepack::RoomInstanceDesc p;
    p.object = object;
    p.id = id;
    return p;
}

// room0 holds the given objects' instances (100001, 100002, ...); room1 is empty.
gamepack::GameDescription Rooms(std::vector<gamepack::ObjectDesc> objects) {
    gamepack::GameDescription g = BaseGame();
    gamepack::RoomDesc r0;
    r0.name = "room0";
    for (size_t i = 0; i < objects.size(); ++i)
        r0.instances.push_back(Place(static_cast<int32_t>(i), 100001 + static_cast<int32_t>(i)));
    gamepack::RoomDesc r1;
    r1.name = "room1";
    g.objects = std::move(objects);
    g.rooms = {r0, r1};
    return g;
}

// One frame as the main loop runs it: the step, then the room change.
void Frame() {
    DoAStep();
    if (g_RunState.newRoom >= 0) Room_Switch(g_RunState.newRoom);
    g_RunState.newRoom = ROOM_NONE;
}

}  // namespace

TEST_F(StepTest, AlarmFallingDueDuringARoomChangeIsHeldForTheNextStep) {
    // obj_a's alarm asks for room1; obj_b's alarm falls due in the same sweep,
    // when the filter holds it back.
    Start(Rooms({Obj("obj_a", {Ev(EventType::Alarm, 0, kHook)}), Obj("obj_b", {Ev(EventType::Alarm, 0)})}));
    g_Hook = [](CInstance*) { g_RunState.newRoom = 1; };
    CInstance* b = Instance_FindById(100002);
    Instance_FindById(100001)->alarms[0] = 1;
    b->alarms[0] = 1;
    DoAStep();
    EXPECT_EQ(g_Log, std::vector<std::string>{"2.0:obj_a#100001"});
    EXPECT_EQ(b->alarms[0], 1) << "held, not spent";
    // Had the change not taken b away, the alarm fires in the next step.
    g_RunState.newRoom = ROOM_NONE;
    g_Log.clear();
    DoAStep();
    EXPECT_EQ(g_Log, std::vector<std::string>{"2.0:obj_b#100002"});
    EXPECT_EQ(b->alarms[0], 0);
    DoAStep();
    EXPECT_EQ(b->alarms[0], -1);
}

TEST_F(StepTest, PersistentSelfRearmingAlarmThatChangesRoomsKeepsRunning) {
    Start(Rooms({Obj("keeper", {Ev(EventType::Alarm, 0, kHook)}, true), Obj("obj_b", {Ev(EventType::Alarm, 0)})}));
    g_Hook = [](CInstance* self) {
        self->alarms[0] = 2;
        g_RunState.newRoom = Room_CurrentIndex == 0 ? 1 : 0;
    };
    Instance_FindById(100001)->alarms[0] = 1;
    Instance_FindById(100002)->alarms[0] = 1;  // falls due with the keeper's first change
    std::vector<int32_t> rooms;
    for (int i = 0; i < 8; ++i) {
        Frame();
        rooms.push_back(Room_CurrentIndex);
    }
    // It fires every second step, in whichever room it is carried to.
    EXPECT_EQ(rooms, (std::vector<int32_t>{1, 1, 0, 0, 1, 1, 0, 0}));
    EXPECT_EQ(Matching("keeper"), std::vector<std::string>(4, "2.0:keeper#100001"));
    CInstance* keeper = Instance_FindById(100001);
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(keeper->alarms[0], 1);
}

}  // namespace runner_alarm_room_change_test
