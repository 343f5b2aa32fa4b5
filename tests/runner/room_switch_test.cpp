/*
 * Tests the runner's room lifecycle: game start and end, room switches with persistent instances
 * and rooms, the game_end builtin, debug output, and how the object and room chunks are written
 * and read back. Most tests build the same two-room game with TwoRooms, start it through the step
 * fixture's Start, and check the order of entries in g_Log: an event entry is its type and number
 * before the object name and instance id, and creation code entries are tagged "pcc", "icc" and
 * "rcc". Matching filters that log by a substring, and ActiveList names the current room's active
 * instances in order.
 */
#include <cstring>

#include "engine/runner/debug_output_builtins.h"
#include "tests/leak_check.h"
#include "tests/runner/step_fixture.h"

namespace runner_room_switch_test {

using namespace step_test;

namespace {

// Indexes into g.objects as TwoRooms fills it, so the order of objects there must match these
// values.
constexpr int32_t kObjA = 0;
constexpr int32_t kObjKeeper = 1;  // persistent

gamepack::ObjectDesc Obj(const char* name, std::vector<gamepack::ObjectEventDesc> events, bool persistent = false) {
    gamepack::ObjectDesc o;
    o.name = name;
    o.persistent = persistent;
    o.events = std::move(events);
    return o;
}

// Every object gets the same lifecycle events, so the log shows each one firing for each instance.
const std::vector<gamepack::ObjectEventDesc> kLifeEvents = {
    Ev(EventType::Create, 0), Ev(EventType::PreCreate, 0), Ev(EventType::Other, OtherEvent::GameStart),
    Ev(EventType::Other, OtherEvent::RoomStart), Ev(EventType::Other, OtherEvent::RoomEnd),
    Ev(EventType::Other, OtherEvent::GameEnd)};

// Codes left at -1 are written as -1; the layout test reads that value back for a placed instance
// without pre-creation code.
gamepack::RoomInstanceDesc Place(int32_t object, int32_t id, int32_t creation = -1, int32_t pre = -1) {
    gamepack::RoomInstanceDesc p;
    p.object = object;
    p.id = id;
    p.creationCode = creation;
    p.preCreationCode = pre;
    return p;
}

// Two objects (A, persistent Keeper) and two rooms.
gamepack::GameDescription TwoRooms() {
    gamepack::GameDescription g = BaseGame();
    g.objects = {Obj("obj_a", kLifeEvents), Obj("keeper", kLifeEvents, true)};
    gamepack::RoomDesc r0;
    r0.name = "room0";
    r0.creationCode = kRoomCode;
    // Only instance 100001 has both pre-creation and creation code; the keeper has neither, so
    // only its events appear in the log.
    r0.instances = {Place(kObjA, 100001, kInstanceCode, kPreCode), Place(kObjKeeper, 100002)};
    gamepack::RoomDesc r1;
    r1.name = "room1";
    r1.creationCode = kRoomCode;
    // Room 1 places a new A under 100003; the keeper reaches room 1 only by being carried over.
    r1.instances = {Place(kObjA, 100003, kInstanceCode)};
    g.rooms = {r0, r1};
    return g;
}

}  // namespace

TEST_F(StepTest, GameStartRunsCreationEventsThenGameStartCreationCodeAndRoomStart) {
    Start(TwoRooms());
    // Each instance runs its own events and codes in placement order; game start then runs for all
    // of them, followed by the room creation code and room start for all.
    const std::vector<std::string> expected = {
        "14.0:obj_a#100001", "pcc:obj_a#100001", "0.0:obj_a#100001", "icc:obj_a#100001",
        "14.0:keeper#100002", "0.0:keeper#100002",
        "7.2:obj_a#100001",  "7.2:keeper#100002",
        "rcc:room0:-2",
        "7.4:obj_a#100001",  "7.4:keeper#100002",
    };
    EXPECT_EQ(g_Log, expected);
    EXPECT_EQ(Room_CurrentIndex, 0);
    // No room change is pending once start-up has finished.
    EXPECT_EQ(g_RunState.newRoom, ROOM_NONE);
    EXPECT_TRUE(g_RunState.roomStarted);
    // The created flag is set on both; the room creation code restored the event record.
    EXPECT_TRUE(Instance_FindById(100001)->flags & InstanceFlag::Created);
    EXPECT_NE(CurrentEvent.eventType, kEventTypeRoomCreation);
}

TEST_F(StepTest, SwitchEndsTheRoomAndCarriesThePersistentInstance) {
    Start(TwoRooms());
    // A changed x shows afterwards that the same keeper arrived, not a new one.
    Instance_FindById(100002)->x = 42.0f;
    g_Log.clear();
    Room_Switch(1);
    const std::vector<std::string> expected = {
        "7.5:obj_a#100001", "7.5:keeper#100002",       // room end on the old room
        "14.0:obj_a#100003", "0.0:obj_a#100003", "icc:obj_a#100003",  // the new room's placed instance
        "rcc:room1:-2",
        "7.4:obj_a#100003", "7.4:keeper#100002",  // room start; the carried keeper was filed after the placed one
    };
    EXPECT_EQ(g_Log, expected);
    EXPECT_EQ(Room_CurrentIndex, 1);
    // Room 0 is not persistent, so its A is destroyed on leaving.
    EXPECT_EQ(Instance_FindById(100001), nullptr);
    CInstance* keeper = Instance_FindById(100002);
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(keeper->x, 42.0f);
    EXPECT_EQ(keeper->ownerRoom, Room_Current());
    EXPECT_EQ(Run_CarriedCount(), 0);
    // Placed instances come first in the active list and the carried keeper after them, which
    // matches the room start order in the log.
    EXPECT_EQ(ActiveList(), (std::vector<std::string>{"obj_a#100003", "keeper#100002"}));
    // The non-persistent room's state is gone.
    EXPECT_EQ(Run_LiveRoom(0), nullptr);
}

TEST_F(StepTest, PersistentRoomRevisitRunsOnlyRoomStartAndKeepsItsInstances) {
    gamepack::GameDescription g = TwoRooms();
    // A persistent room 0 keeps its instances while room 1 is current.
    g.rooms[0].persistent = true;
    Start(g);
    CInstance* a = Instance_FindById(100001);
    a->x = 7.0f;
    Room_Switch(1);
    EXPECT_EQ(Instance_FindById(100001), nullptr) << "a kept room's instances leave the id map";
    ASSERT_NE(Run_LiveRoom(0), nullptr);
    g_Log.clear();
    Room_Switch(0);
    // A revisit runs no creation event, no creation code and no room creation code; only room
    // start runs.
    EXPECT_EQ(Matching("0.0:"), std::vector<std::string>{});
    EXPECT_EQ(Matching("14.0:"), std::vector<std::string>{});
    EXPECT_EQ(Matching("rcc"), std::vector<std::string>{});
    EXPECT_EQ(Matching("7.4:"), (std::vector<std::string>{"7.4:obj_a#100001", "7.4:keeper#100002"}));
    ASSERT_EQ(Instance_FindById(100001), a);
    EXPECT_EQ(a->x, 7.0f);
    // The instance is back in its object's list: sweeps reach it.
    EXPECT_EQ(Object_Lookup(kObjA)->firstInstance, a);
}

TEST_F(StepTest, CarriedInstanceUpdatesThePlacedInstanceWithItsId) {
    gamepack::GameDescription g = TwoRooms();
    // Room 1 places the keeper under the same id.
    g.rooms[1].instances.push_back(Place(kObjKeeper, 100002, kInstanceCode));
    Start(g);
    Instance_FindById(100002)->y = 9.0f;
    g_Log.clear();
    Room_Switch(1);
    int keepers = 0;
    // Exactly one instance with that id may be active, and it must be the carried one, since y
    // keeps the value set before the switch.
    for (CInstance* i = Room_Current()->activeFirst; i; i = i->next) keepers += i->id == 100002;
    EXPECT_EQ(keepers, 1);
    EXPECT_EQ(Instance_FindById(100002)->y, 9.0f);
    // No creation event nor creation code for it; it still gets Room Start.
    EXPECT_EQ(Matching("keeper#100002"), (std::vector<std::string>{"7.5:keeper#100002", "7.4:keeper#100002"}));
    // The carried-over flag is cleared once the instance is filed into the new room.
    EXPECT_FALSE(Instance_FindById(100002)->flags & InstanceFlag::CarriedOver);
}

TEST_F(StepTest, FirstRoomCreationCodeAskingForAnotherRoomSwitchesAtOnce) {
    gamepack::GameDescription g = TwoRooms();
    g.rooms[0].creationCode = kHook;
    // The hook, run as room 0's creation code, asks for room 1 before room 0 has started.
    g_Hook = [](CInstance*) { g_RunState.newRoom = 1; };
    Start(g);
    EXPECT_EQ(Room_CurrentIndex, 1);
    EXPECT_EQ(g_RunState.newRoom, ROOM_NONE);
    // Room Start of the first room is held back by the pending change; room 1 starts normally.
    EXPECT_EQ(Matching("7.4:"), (std::vector<std::string>{"7.4:obj_a#100003", "7.4:keeper#100002"}));
    EXPECT_EQ(Matching("7.5:"), (std::vector<std::string>{"7.5:obj_a#100001", "7.5:keeper#100002"}));
}

TEST_F(StepTest, GameStartSetsTheGameClockToTheHeaderSpeedOnlyWithTheGameClockFlag) {
    struct Case {
        int32_t majorVersion;
        double expected;  // the clock's rate after the game start
    };
    // With major version 2 the restart sets the clock rate to the header speed of 30; with version
    // 1 it stays at 0.
    const Case cases[] = {{2, 30.0}, {1, 0.0}};
    for (const Case& c : cases) {
        gamepack::GameDescription g = TwoRooms();
        g.header.majorVersion = c.majorVersion;
        g.header.gameSpeed = 30.0f;
        GameClock_SetFrameRate(0.0);
        Start(g);
        // Cleared after Start so that only the value set by Run_GameStart is measured.
        GameClock_SetFrameRate(0.0);  // as if a script had changed it
        Run_GameEnd();
        Run_GameStart();
        EXPECT_EQ(GameClock_Get().m_FixedFrameRate, c.expected) << "major version " << c.majorVersion;
        GameClock_SetFrameRate(0.0);
        // Each case needs a fresh fixture, because Start was already called in this one.
        TearDown();
        SetUp();
    }
}

TEST_F(StepTest, MissingRoomResourceGivesAnEmptyRoom) {
    Start(TwoRooms());
    // Room index 7 has no resource, yet the switch still makes room 7 current and carries the
    // keeper into it.
    Room_Switch(7);
    EXPECT_EQ(Room_CurrentIndex, 7);
    ASSERT_NE(Room_Current(), nullptr);
    EXPECT_EQ(ActiveList(), std::vector<std::string>{"keeper#100002"});
    EXPECT_EQ(Room_Current()->speed, 30);
}

TEST_F(StepTest, GameEndRunsRoomEndThenGameEndAndFreesEveryRoom) {
    gamepack::GameDescription g = TwoRooms();
    g.rooms[0].persistent = true;
    Start(g);
    Room_Switch(1);
    g_Log.clear();
    Run_GameEnd();
    // Room end runs for every instance first, and game end after it.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"7.5:obj_a#100003", "7.5:keeper#100002", "7.3:obj_a#100003",
                                               "7.3:keeper#100002"}));
    EXPECT_EQ(Room_Current(), nullptr);
    EXPECT_EQ(Run_LiveRoom(0), nullptr);
    EXPECT_EQ(Run_LiveRoom(1), nullptr);
    // The carried copies of the persistent instance do not outlive the game.
    Run_GameStart();
    EXPECT_EQ(Run_CarriedCount(), 0);
}

TEST_F(StepTest, GameEndBuiltinRunsTheEndListOnceAndKeepsTheExitCode) {
    Start(TwoRooms());
    g_Log.clear();
    ScriptValue three = ScriptValue::Real(3);
    // The first call runs the end list, which logs one entry, marks the game as ending and stores
    // exit code 3.
    Game_End(1, &three);
    EXPECT_EQ(g_Log, std::vector<std::string>{"kren"});
    EXPECT_EQ(g_RunState.newRoom, ROOM_GAME_END);
    EXPECT_EQ(g_RunState.exitCode, 3);
    // Through the registered builtin: the list does not run again.
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("game_end", &id));
    ScriptValue result;
    result.setUndefined();
    ScriptValue five = ScriptValue::Real(5);
    ScriptValue* args[1] = {&five};
    // A second call through the registered builtin only replaces the exit code with 5.
    Function_CallByIndex(nullptr, nullptr, &result, 1, id, args);
    EXPECT_EQ(g_Log, std::vector<std::string>{"kren"});
    EXPECT_EQ(g_RunState.exitCode, 5);
}

TEST_F(StepTest, GameEndWhileTheEndListRunsOnlyRecordsTheExitCode) {
    gamepack::GameDescription g = TwoRooms();
    // The end list starts with the hook, which calls Game_End again with 7 while the list is
    // running.
    g.gameEnd = {kHook, kGameEndCode};
    g_Hook = [](CInstance*) {
        ScriptValue seven = ScriptValue::Real(7);
        Game_End(1, &seven);
    };
    Start(g);
    g_Log.clear();
    Game_End(0, nullptr);
    EXPECT_EQ(Matching("kren"), std::vector<std::string>{"kren"});
    EXPECT_EQ(g_RunState.exitCode, 7);
    EXPECT_EQ(g_RunState.newRoom, ROOM_GAME_END);
}

TEST_F(StepTest, ShowDebugMessagePrintsTextAndSplitsLongTexts) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // The expected output equals the text plus one newline, so texts longer than 1024 characters
    // must come out whole, with nothing added where they are split.
    const std::string long2500(2500, 'x');
    const Case cases[] = {
        {"hello", "hello\n"},
        {std::string(1024, 'y'), std::string(1024, 'y') + "\n"},
        {long2500, long2500 + "\n"},
    };
    for (const Case& c : cases) {
        ScriptValue v;
        ScriptValue_MakeString(&v, c.text.c_str());
        ::testing::internal::CaptureStdout();
        Debug_ShowMessage(&v);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.expected);
        ScriptValue_Free(&v);
    }
    ScriptValue three = ScriptValue::Real(3);
    ::testing::internal::CaptureStdout();
    // A real argument is printed as its number.
    Debug_ShowMessage(&three);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "3\n");
}

TEST_F(StepTest, DamagedObjectAndRoomChunksFailTheLoad) {
    // Each case points one offset of a good file past its end.
    struct Case {
        const char* chunk;
        uint32_t wordIndex;  // word of the chunk data to overwrite
    };
    // Word 0 is replaced by a count far larger than the file can hold, and word 1, the first
    // entry's offset, by a value two bytes before the end of the file.
    const Case cases[] = {{"OBJT", 1}, {"ROOM", 1}, {"OBJT", 0}, {"ROOM", 0}};
    for (const Case& c : cases) {
        std::vector<uint8_t> file = gamepack::WriteGame(TwoRooms());
        // Chunks start after the 8-byte FORM header; each chunk has a 4-byte id and a 4-byte size,
        // followed by its data.
        size_t at = 8;
        while (at + 8 <= file.size() && std::string(file.begin() + at, file.begin() + at + 4) != c.chunk) {
            at += 8 + GameFile_U32(file.data() + at + 4);
        }
        // Fails the case if the chunk was not found before the end of the file.
        ASSERT_LT(at + 8, file.size()) << c.chunk;
        uint8_t* word = file.data() + at + 8 + 4 * c.wordIndex;
        const uint32_t bad = c.wordIndex == 0 ? 0x40000000u : static_cast<uint32_t>(file.size() - 2);
        // Writes the bad value little-endian, the byte order that GameFile_U32 reads.
        for (int i = 0; i < 4; ++i) word[i] = static_cast<uint8_t>(bad >> (8 * i));
        GameFile_SetDescriptor(desc_.d);
        Code_Load(file.data(), static_cast<uint32_t>(file.size()));
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(LoadGameData()) << c.chunk << " word " << c.wordIndex;
        ::testing::internal::GetCapturedStdout();
        // Clears the runner and registers the builtins again so the next case loads into a fresh
        // state.
        ResetRunner();
        Run_RegisterGameBuiltins();
    }
}

namespace {

// The data of the first chunk with that id in a written file.
const uint8_t* ChunkData(const std::vector<uint8_t>& file, const char* id) {
    // The same chunk walk as the damage test; returns a pointer past the chunk header, or nullptr
    // if no chunk has that id.
    size_t at = 8;
    while (at + 8 <= file.size()) {
        if (std::memcmp(file.data() + at, id, 4) == 0) return file.data() + at + 8;
        at += 8 + GameFile_U32(file.data() + at + 4);
    }
    return nullptr;
}

uint32_t U32(const std::vector<uint8_t>& file, uint32_t offset) { return GameFile_U32(file.data() + offset); }
// Reads a NUL-terminated string at a file offset.
std::string Text(const std::vector<uint8_t>& file, uint32_t offset) {
    return reinterpret_cast<const char*>(file.data() + offset);
}

}  // namespace

// The written chunks follow the byte layouts the readers expect.
TEST_F(StepTest, ObjectAndRoomChunksFollowTheirByteLayouts) {
    gamepack::GameDescription g = TwoRooms();
    g.objects[1].parent = 0;
    g.objects[1].depth = -7;
    g.objects[1].shapePoints = {{1.0f, 2.0f}, {3.0f, 4.0f}};
    g.objects[1].events = {Ev(EventType::Step, 2, kHook)};
    g.rooms[1].speed = 45;
    g.rooms[1].persistent = true;
    const std::vector<uint8_t> file = gamepack::WriteGame(g);

    const uint8_t* objt = ChunkData(file, "OBJT");
    ASSERT_NE(objt, nullptr);
    // The chunk opens with its entry count, followed by one 4-byte offset per entry, so objt + 8
    // holds the second object's offset.
    EXPECT_EQ(GameFile_U32(objt), 2u);
    const uint32_t keeper = GameFile_U32(objt + 8);
    EXPECT_EQ(Text(file, U32(file, keeper)), "keeper");
    EXPECT_EQ(static_cast<int32_t>(U32(file, keeper + 16)), -7);  // depth
    EXPECT_EQ(U32(file, keeper + 20), 1u);                          // persistent
    EXPECT_EQ(U32(file, keeper + 24), 0u);                          // parent
    EXPECT_EQ(U32(file, keeper + 64), 2u);                          // shape points
    // Two shape points of 8 bytes each take up 16 bytes after offset 80.
    const uint32_t events = keeper + 80 + 16;                        // after the points (format 9 and later)
    EXPECT_EQ(U32(file, events), 4u);                                // types 0..3
    EXPECT_EQ(U32(file, events + 4), 0u);
    // The fourth list, event type 3, holds the keeper's single Step event, since its events were
    // replaced by that one.
    const uint32_t stepList = U32(file, events + 16);
    EXPECT_EQ(U32(file, stepList), 1u);
    const uint32_t entry = U32(file, stepList + 4);
    EXPECT_EQ(U32(file, entry), 2u);      // event number
    EXPECT_EQ(U32(file, entry + 4), 1u);  // one action
    // The action record keeps its code index 32 bytes in.
    EXPECT_EQ(U32(file, U32(file, entry + 8) + 32), static_cast<uint32_t>(kHook));

    const uint8_t* room = ChunkData(file, "ROOM");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(GameFile_U32(room), 2u);
    // As with objects, room + 8 holds the second room's offset.
    const uint32_t r1 = GameFile_U32(room + 8);
    EXPECT_EQ(Text(file, U32(file, r1)), "room1");
    EXPECT_EQ(U32(file, r1 + 16), 45u);
    EXPECT_EQ(U32(file, r1 + 20), 1u);
    EXPECT_EQ(U32(file, r1 + 32), static_cast<uint32_t>(kRoomCode));
    const uint32_t list = U32(file, r1 + 48);
    EXPECT_EQ(U32(file, list), 1u);
    const uint32_t placed = U32(file, list + 4);
    EXPECT_EQ(U32(file, placed + 8), static_cast<uint32_t>(kObjA));
    EXPECT_EQ(U32(file, placed + 12), 100003u);
    EXPECT_EQ(U32(file, placed + 16), static_cast<uint32_t>(kInstanceCode));
    // Room 1's placed A was given no pre-creation code.
    EXPECT_EQ(static_cast<int32_t>(U32(file, placed + 44)), -1);

    // And the readers take them back.
    Start(g);
    const CObject* k = Object_Lookup(kObjKeeper);
    ASSERT_NE(k, nullptr);
    EXPECT_STREQ(k->name, "keeper");
    EXPECT_EQ(k->depth, -7);
    EXPECT_EQ(k->parent, Object_Lookup(kObjA));
    EXPECT_TRUE(k->flags & ObjectFlag::Persistent);
    EXPECT_EQ(k->FindEvent(EventType::Step, 2)->owner, kObjKeeper);
    // The keeper defines no Create event of its own, so the lookup returns its parent's.
    EXPECT_EQ(k->FindEvent(EventType::Create, 0)->owner, kObjA) << "inherited from the parent";
    EXPECT_EQ(Room_Get(1)->speed, 45);
    EXPECT_TRUE(Room_Get(1)->persistent);
    EXPECT_EQ(Room_Find("room1"), 1);
    // Room names are matched with case.
    EXPECT_EQ(Room_Find("Room1"), -1);
    // An index with no room gives this placeholder name.
    EXPECT_STREQ(Room_GetName(5), "<undefined>");
}

TEST_F(StepTest, CollectionKeepsTheInstancesOfAPersistentRoomAwayFromView) {
    gamepack::GameDescription g = TwoRooms();
    g.rooms[0].persistent = true;
    Start(g);
    // With collection on, the instances of a persistent room that is not current must survive a
    // full collection.
    GC_Init(true);
    CInstance* a = Instance_FindById(100001);
    a->x = 3.0f;
    Room_Switch(1);
    GC_CollectAll();
    // A non-negative table index shows that the collection did not release the instance.
    EXPECT_GE(a->tableIndex, 0) << "released while its room waited";
    Room_Switch(0);
    GC_CollectAll();
    ASSERT_EQ(Instance_FindById(100001), a);
    EXPECT_EQ(a->x, 3.0f);
    EXPECT_EQ(a->objectKind, ObjectKind::Instance);
    // Turns collection off again for the tests that follow.
    GC_Init(false);
}

TEST_F(StepTest, HeadlessRunEndsAfterTheFirstRoomCreationCodeWithTheExitCode) {
    gamepack::GameDescription g = TwoRooms();
    g.rooms[0].creationCode = kHook;
    g_Hook = [](CInstance*) {
        ScriptValue four = ScriptValue::Real(4);
        Game_End(1, &four);
    };
    // In a headless run, Start ends the process with the code the hook passed to Game_End.
    Error_GetEnvironment().headless = true;
    EXPECT_EXIT(
        {
            test_support::SkipLeakCheckAtExit();
            Start(g);
        },
        ::testing::ExitedWithCode(4), "");
    // Restores the shared environment flag for the tests that follow.
    Error_GetEnvironment().headless = false;
}

}  // namespace runner_room_switch_test
