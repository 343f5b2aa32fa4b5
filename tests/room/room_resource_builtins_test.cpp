// The room resource builtins on rooms of a game file from the writer: the
// stored rooms they change, and rooms made at run time that the room switch
// then starts with their placed instances.
#include "engine/room/room_resource_builtins.h"

#include <algorithm>
#include <set>

#include "engine/assets/background.h"
#include "engine/builtins/resource_registrar.h"
#include "engine/room/camera_manager.h"
#include "engine/room/layer.h"
#include "tests/builtin_by_name.h"
#include "tests/registered_builtins.h"
#include "tests/runner/step_fixture.h"

namespace room_room_resource_builtins_test {

using namespace step_test;
using test_support::CallBuiltin;
using test_support::CallNum;
using test_support::CallText;
using test_support::NameCount;
using test_support::Str;

namespace {

// Every builtin argument in these tests is a real ScriptValue made here, apart from the strings
// made with Str.
ScriptValue R(double d) { return ScriptValue::Real(d); }

// Calls the builtin and copies the first row of an array result into doubles. A result that is not
// an array, or an array with no rows, gives an empty vector. The result is freed before the
// return, so only the copied numbers remain.
std::vector<double> Reals(const char* name, std::vector<ScriptValue> args) {
    ScriptValue r = CallBuiltin(name, std::move(args));
    std::vector<double> out;
    if (r.is(ValueKind::Array) && r.arr->rowCount > 0)
        for (int32_t i = 0; i < r.arr->rows[0].length; ++i) out.push_back(r.arr->rows[0].values[i].real);
    ScriptValue_Free(&r);
    return out;
}

// Text of the last reported error, or "" when nothing was recorded or the record has no text.
// Tests call Error_ResetState first, so an older message cannot match.
std::string ReportText() {
    return Error_State().lastText != nullptr && Error_State().lastText->text != nullptr ? Error_State().lastText->text
                                                                                      : "";
}

// What the registrar makes alone; the registry is emptied again after.
std::vector<NameCount> Registered(void (*registrar)()) {
    std::vector<NameCount> out = test_support::RegisteredAlone(registrar);
    Function_FreeAll();
    return out;
}

// Object index of obj_a, the game's only object. It is passed as the object of room_instance_add
// and as the object a first-format view follows.
constexpr int32_t kObjA = 0;

// Room 0 holds one obj_a (create event logged) at (10, 10).
gamepack::GameDescription Game(int32_t majorVersion = 1) {
    gamepack::GameDescription g = OneObjectOneRoom({Ev(EventType::Create, 0)});
    // Major version 1 registers the first-format view builtin (room_set_view); version 2 registers
    // the viewport and camera builtins instead.
    g.header.majorVersion = majorVersion;
    // The caption lets the duplicate and assign tests check that the source's caption is what gets
    // copied.
    g.rooms[0].caption = "first";
    g.rooms[0].instances[0].x = 10;
    g.rooms[0].instances[0].y = 10;
    return g;
}

class RoomResourceTest : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        // Replaced by an empty hook, so an error that would end the program returns to the test
        // instead.
        Error_SetExitHook([](int) {});
    }
    void TearDown() override {
        Error_SetExitHook(nullptr);
        StepTest::TearDown();
    }
    // Goes to a room as a script's room_goto and the end of the frame do.
    static void GoTo(int32_t room) {
        CallBuiltin("room_goto", {R(room)});
        // room_goto only records the target in g_RunState.newRoom. The switch itself happens in
        // Room_Switch, called here as the end of the frame would call it.
        ASSERT_EQ(g_RunState.newRoom, room);
        Room_Switch(g_RunState.newRoom);
        ASSERT_EQ(Room_CurrentIndex, room);
    }
};

TEST(RoomResourceRegistrationTest, NamesAndArgumentCountsFollowTheFormat) {
    // The vector is compared with ==, so both the names and the order of registration are checked.
    // format2 chooses between room_set_view and the viewport/camera builtins.
    auto expected = [](bool version2) {
        std::vector<NameCount> v = {{"room_exists", 1},
                                    {"room_name", 1},
                                    {"room_get_name", 1},
                                    {"room_set_width", 2},
                                    {"room_set_height", 2},
                                    {"room_set_caption", 2},
                                    {"room_set_persistent", 2},
                                    {"room_set_code", 2},
                                    {"room_set_background_color", 3},
                                    {"room_set_background_colour", 3},
                                    {"room_set_background", 12}};
        if (version2) {
            v.push_back({"room_set_viewport", 7});
            v.push_back({"room_get_viewport", 2});
        } else {
            v.push_back({"room_set_view", 16});
        }
        v.push_back({"room_set_view_enabled", 2});
        if (version2) {
            v.push_back({"room_get_camera", 2});
            v.push_back({"room_set_camera", 3});
        }
        for (NameCount n : std::vector<NameCount>{{"room_add", 0},
                                                  {"room_duplicate", 1},
                                                  {"room_assign", 2},
                                                  {"room_instance_add", 4},
                                                  {"room_instance_clear", 1},
                                                  {"room_tile_add", 9},
                                                  {"room_tile_add_ext", 12},
                                                  {"room_tile_clear", 1}})
            v.push_back(n);
        return v;
    };
    for (bool version2 : {false, true}) {
        Header_StateForLoad().format2 = version2;
        EXPECT_EQ(Registered(InitRoomResourceFunctions), expected(version2)) << version2;
    }
    // Reset, so later tests see the first format again.
    Header_StateForLoad().format2 = false;
}

// Every resource builtin of a loaded game is registered once, whichever
// family owns it.
TEST_F(RoomResourceTest, EachResourceBuiltinIsRegisteredOnce) {
    // For each major version, first collect the names that InitResourceFunctions registers on its
    // own. Then start a fresh game and count every name in the full registry. Each resource name
    // must appear exactly once, whichever registrar added it.
    for (int32_t major : {1, 2}) {
        Start(Game(major));
        std::vector<std::string> resourceNames;
        for (const NameCount& n : Registered(InitResourceFunctions)) resourceNames.push_back(n.name);
        // Registered emptied the registry that Start filled, so the fixture is rebuilt before the
        // full registration is counted.
        TearDown();
        SetUp();
        Start(Game(major));
        std::multiset<std::string> all;
        for (const NameCount& n : test_support::RegistryEntries()) all.insert(n.name);
        // Makes sure the collected list is not empty. Without it, an empty list would pass the
        // loop below trivially.
        ASSERT_NE(std::find(resourceNames.begin(), resourceNames.end(), "asset_get_type"), resourceNames.end());
        for (const std::string& name : resourceNames) {
            EXPECT_EQ(all.count(name), 1u) << name << " (major version " << major << ")";
        }
        TearDown();
        SetUp();
    }
}

TEST_F(RoomResourceTest, ARoomMadeAtRunTimeIsGoneToWithItsInstances) {
    for (int32_t major : {1, 2}) {
        SCOPED_TRACE(major);
        Start(Game(major));
        const double room = CallNum("room_add", {});
        // The game file has room 0 only, so the first added room is index 1, and its name is built
        // from that index.
        ASSERT_EQ(room, 1.0);
        EXPECT_EQ(CallText("room_get_name", {R(room)}), "__newroom1");
        CallBuiltin("room_set_width", {R(room), R(320)});
        CallBuiltin("room_set_height", {R(room), R(200)});
        CallBuiltin("room_set_caption", {R(room), Str("made")});
        // Each added record gets the next instance id, so the second id is the first plus one. A
        // room that does not exist (7) gives -1 and gets no record.
        const double first = CallNum("room_instance_add", {R(room), R(10.7), R(20.2), R(kObjA)});
        const double second = CallNum("room_instance_add", {R(room), R(-3.9), R(4), R(kObjA)});
        EXPECT_EQ(second, first + 1);
        EXPECT_EQ(CallNum("room_instance_add", {R(7), R(0), R(0), R(kObjA)}), -1.0);
        CallBuiltin("room_instance_clear", {R(room)});
        ASSERT_NE(Room_Get(1)->InstanceRecords(), nullptr);
        EXPECT_EQ(Room_Get(1)->InstanceRecords()->size(), 2u) << "room_instance_clear keeps the placed instances";

        // The log is emptied so that Matching sees only the events raised by the switch.
        g_Log.clear();
        GoTo(static_cast<int32_t>(room));
        const std::string a = "obj_a#" + std::to_string(int(first));
        const std::string b = "obj_a#" + std::to_string(int(second));
        EXPECT_EQ(ActiveList(), (std::vector<std::string>{a, b}));
        // The two log lines matching "0.0:" are the placed instances' logged events, in the order
        // their records were added.
        EXPECT_EQ(Matching("0.0:"), (std::vector<std::string>{"0.0:" + a, "0.0:" + b}));
        const CInstance* placed = Instance_FindById(static_cast<int32_t>(first));
        ASSERT_NE(placed, nullptr);
        // Coordinates are truncated towards zero: 10.7 becomes 10, 20.2 becomes 20, and -3.9
        // becomes -3, not -4.
        EXPECT_EQ(placed->x, 10.0f);
        EXPECT_EQ(placed->y, 20.0f);
        EXPECT_EQ(Instance_FindById(static_cast<int32_t>(second))->x, -3.0f);
        EXPECT_EQ(Room_Current()->width, 320);
        EXPECT_EQ(Room_Current()->height, 200);
        EXPECT_STREQ(Room_Current()->caption, "made");
        // Only the second format places instances on a layer. The layer id must name a layer of
        // the new room.
        if (major == 2) {
            EXPECT_TRUE(placed->flags & InstanceFlag::OnLayer) << "drawn through a layer at its depth";
            EXPECT_NE(Layer_Find(Room_Current(), placed->layerId), nullptr);
        }
        // A frame of the new room runs.
        DoAStep();
        EXPECT_EQ(Room_CurrentIndex, 1);

        // Back to the first room, which the game file made.
        GoTo(0);
        // Only the file's own instance (id 100001) is active after the return. The run-time room's
        // two instances did not come along.
        EXPECT_EQ(ActiveList(), std::vector<std::string>{"obj_a#100001"});
        TearDown();
        SetUp();
    }
}

TEST_F(RoomResourceTest, DuplicatedAndAssignedRoomsCarryTheirSourcesRecords) {
    Start(Game());
    // A missing source room gives -1 and adds no slot.
    EXPECT_EQ(CallNum("room_duplicate", {R(5)}), -1.0);
    const double copy = CallNum("room_duplicate", {R(0)});
    EXPECT_EQ(copy, 1.0);
    // The copy is named after its own index, not after its source.
    EXPECT_EQ(CallText("room_name", {R(copy)}), "__newroom1");
    CallBuiltin("room_instance_add", {R(copy), R(1), R(2), R(kObjA)});
    EXPECT_EQ(Room_Get(0)->InstanceRecords()->size(), 1u) << "the copy's records are its own";

    const double target = CallNum("room_add", {});
    // The target receives the copy's caption and both of its records: the one from the file and
    // the one added to the copy. The target keeps its own name.
    CallBuiltin("room_assign", {R(target), R(copy)});
    EXPECT_EQ(CallText("room_name", {R(target)}), "__newroom2") << "the assigned slot keeps its name";
    EXPECT_STREQ(Room_Get(static_cast<int32_t>(target))->caption, "first");
    EXPECT_EQ(Room_Get(static_cast<int32_t>(target))->InstanceRecords()->size(), 2u);

    // The error state is reset before each failing assign, so the message found belongs to that
    // call. Both a missing source (9) and a negative target report the same text.
    Error_ResetState();
    CallBuiltin("room_assign", {R(target), R(9)});
    EXPECT_NE(ReportText().find("Error assigning a room."), std::string::npos);
    Error_ResetState();
    CallBuiltin("room_assign", {R(-1), R(0)});
    EXPECT_NE(ReportText().find("Error assigning a room."), std::string::npos);

    // Entering the assigned room creates one instance per record, two in all.
    GoTo(static_cast<int32_t>(target));
    EXPECT_EQ(ActiveList().size(), 2u);
}

TEST_F(RoomResourceTest, DuplicatedRoomsKeepTheirCamerasThroughARoomEnd) {
    gamepack::GameDescription g = Game(2);
    gamepack::RoomViewDesc view;
    view.visible = true;
    g.rooms[0].views = {view};
    // With flags 1 and one visible view, room 0 gets a camera, which the assertion below requires.
    g.rooms[0].flags = 1;
    Start(g);
    const int32_t original = Room_Get(0)->views[0].camera;
    ASSERT_GE(original, 0);
    const int32_t copy = static_cast<int32_t>(CallNum("room_duplicate", {R(0)}));
    const int32_t camera = static_cast<int32_t>(CallNum("room_get_camera", {R(copy), R(0)}));
    ASSERT_GE(camera, 0);
    // The copy gets a camera of its own, not marked roomMade. It must still exist after the room
    // is visited and left.
    EXPECT_NE(camera, original);
    ASSERT_NE(Camera_Manager().GetCamera(camera), nullptr);
    EXPECT_FALSE(Camera_Manager().GetCamera(camera)->roomMade);
    GoTo(copy);
    GoTo(0);
    EXPECT_NE(Camera_Manager().GetCamera(camera), nullptr);
}

// An assigned room is a stored copy too: its cameras outlive a visit.
TEST_F(RoomResourceTest, AssignedRoomsKeepTheirCamerasThroughARoomEnd) {
    gamepack::GameDescription g = Game(2);
    gamepack::RoomViewDesc view;
    view.visible = true;
    g.rooms[0].views = {view};
    g.rooms[0].flags = 1;
    Start(g);
    const int32_t target = static_cast<int32_t>(CallNum("room_add", {}));
    CallBuiltin("room_assign", {R(target), R(0)});
    const int32_t camera = static_cast<int32_t>(CallNum("room_get_camera", {R(target), R(0)}));
    ASSERT_GE(camera, 0);
    // Assigning gives the target its own camera, not the index of the source's camera.
    EXPECT_NE(camera, Room_Get(0)->views[0].camera);
    ASSERT_NE(Camera_Manager().GetCamera(camera), nullptr);
    EXPECT_FALSE(Camera_Manager().GetCamera(camera)->roomMade);
    GoTo(target);
    GoTo(0);
    EXPECT_NE(Camera_Manager().GetCamera(camera), nullptr);
}

TEST_F(RoomResourceTest, StoredPropertiesChangeAndMissingRoomsAreLeftAlone) {
    Start(Game());
    CRoom* room = Room_Get(0);
    // A real caption is stored as its text, so 12 becomes "12".
    CallBuiltin("room_set_caption", {R(0), R(12)});
    CallBuiltin("room_set_code", {R(0), Str("x = 1;")});
    CallBuiltin("room_set_persistent", {R(0), R(1)});
    // The third argument sets showColour. Both spellings of the builtin write the same two fields.
    CallBuiltin("room_set_background_colour", {R(0), R(0x123456), R(0)});
    CallBuiltin("room_set_view_enabled", {R(0), R(1)});
    EXPECT_STREQ(room->caption, "12");
    EXPECT_STREQ(room->creationCodeText, "x = 1;");
    EXPECT_TRUE(room->persistent);
    EXPECT_EQ(room->colour, 0x123456u);
    EXPECT_FALSE(room->showColour);
    EXPECT_TRUE(room->viewsEnabled);
    CallBuiltin("room_set_background_color", {R(0), R(0xFF), R(1)});
    EXPECT_EQ(room->colour, 0xFFu);
    EXPECT_TRUE(room->showColour);

    EXPECT_EQ(CallNum("room_exists", {R(0)}), 1.0);
    // Three kinds of missing room: -1, 1 (one past the only room) and 4e9 (beyond the int range).
    // Each reads as missing, the setters change nothing, and no slot is added.
    for (double missing : {-1.0, 1.0, 4e9}) {
        EXPECT_EQ(CallNum("room_exists", {R(missing)}), 0.0);
        EXPECT_EQ(CallText("room_get_name", {R(missing)}), "<undefined>");
        CallBuiltin("room_set_width", {R(missing), R(5)});
        CallBuiltin("room_set_caption", {R(missing), Str("no")});
        CallBuiltin("room_tile_clear", {R(missing)});
    }
    EXPECT_EQ(Room_Count(), 1);
}

TEST_F(RoomResourceTest, BackgroundSlots) {
    Start(Game());
    // xscale and blend are preset here to show which fields the builtin resets (the scales go back
    // to 1) and which it leaves alone (blend).
    RoomBackground& slot = Room_Get(0)->backgrounds[3];
    slot.xscale = 4.0f;
    slot.blend = 0x00FF00;
    // Arguments are: room, slot, visible, foreground, index, x, y, tileX, tileY, hspeed, vspeed,
    // alpha.
    CallBuiltin("room_set_background", {R(0), R(3), R(1), R(1), R(7), R(1.5), R(2.5), R(0), R(1), R(-1), R(2),
                                        R(0.25)});
    EXPECT_TRUE(slot.visible);
    EXPECT_TRUE(slot.foreground);
    EXPECT_EQ(slot.index, 7);
    EXPECT_EQ(slot.x, 1.5f);
    EXPECT_EQ(slot.y, 2.5f);
    EXPECT_FALSE(slot.tileX);
    EXPECT_TRUE(slot.tileY);
    EXPECT_EQ(slot.hspeed, -1.0f);
    EXPECT_EQ(slot.vspeed, 2.0f);
    EXPECT_EQ(slot.alpha, 0.25f);
    EXPECT_EQ(slot.xscale, 1.0f) << "the scales go back to 1";
    EXPECT_EQ(slot.blend, 0x00FF00u) << "the blend stays";

    CRoom before;
    // A snapshot taken before the writes to slots 8 and -1. Both lie outside the eight slots 0..7,
    // and neither may change any slot.
    before.CopyFrom(Room_Get(0), false);
    for (double bad : {8.0, -1.0}) {
        CallBuiltin("room_set_background", {R(0), R(bad), R(0), R(0), R(1), R(0), R(0), R(1), R(1), R(0), R(0),
                                            R(1)});
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(Room_Get(0)->backgrounds[i].index, before.backgrounds[i].index) << i;
        EXPECT_EQ(Room_Get(0)->backgrounds[i].visible, before.backgrounds[i].visible) << i;
    }
}

TEST_F(RoomResourceTest, ViewsOfTheFirstFormat) {
    Start(Game());
    // Arguments are: room 0, view 2, visible. They are followed by the view rectangle, the port
    // rectangle, the borders, the speeds and the followed object 0.
    std::vector<ScriptValue> args = {R(0), R(2), R(1)};
    for (double v : {1.5, 2.5, 300.5, 200.5, 10.0, 20.0, 300.0, 200.0, 5.0, 6.0, 7.0, 8.0, 0.0}) args.push_back(R(v));
    Room_Get(0)->views[2].angle = 30.0f;
    CallBuiltin("room_set_view", std::move(args));
    const RoomView& v = Room_Get(0)->views[2];
    EXPECT_TRUE(v.visible);
    EXPECT_EQ(v.xview, 1.5f);
    EXPECT_EQ(v.yview, 2.5f);
    EXPECT_EQ(v.wview, 300.5f);
    EXPECT_EQ(v.hview, 200.5f);
    EXPECT_EQ(v.xport, 10);
    EXPECT_EQ(v.yport, 20);
    EXPECT_EQ(v.wport, 300);
    EXPECT_EQ(v.hport, 200);
    EXPECT_EQ(v.hborder, 5);
    EXPECT_EQ(v.vborder, 6);
    EXPECT_EQ(v.hspeed, 7);
    EXPECT_EQ(v.vspeed, 8);
    EXPECT_EQ(v.object, kObjA);
    EXPECT_EQ(v.angle, 30.0f) << "fields the builtin does not name are kept";
    int32_t id = -1;
    // The first format registers neither the viewport builtins nor the camera builtins.
    EXPECT_FALSE(Function_Find("room_get_viewport", &id));
    EXPECT_FALSE(Function_Find("room_set_camera", &id));
}

TEST_F(RoomResourceTest, ViewportsAndCamerasOfTheSecondFormat) {
    Start(Game(2));
    // Arguments are: room, view, visible, x, y, width, height. room_get_viewport returns them as
    // [visible, x, y, width, height].
    CallBuiltin("room_set_viewport", {R(0), R(1), R(1), R(4), R(5), R(64), R(48)});
    EXPECT_EQ(Reals("room_get_viewport", {R(0), R(1)}), (std::vector<double>{1, 4, 5, 64, 48}));
    // An out-of-range view (9 or -1) or a missing room (3) reads as all zeros.
    for (auto [room, view] : {std::pair{0.0, 9.0}, {0.0, -1.0}, {3.0, 0.0}})
        EXPECT_EQ(Reals("room_get_viewport", {R(room), R(view)}), (std::vector<double>{0, 0, 0, 0, 0}))
            << room << " " << view;

    CallBuiltin("room_set_camera", {R(0), R(6), R(42)});
    EXPECT_EQ(CallNum("room_get_camera", {R(0), R(6)}), 42.0);
    // View 8 is past the last view and room 2 does not exist, so both read as -1.
    EXPECT_EQ(CallNum("room_get_camera", {R(0), R(8)}), -1.0);
    EXPECT_EQ(CallNum("room_get_camera", {R(2), R(0)}), -1.0);
    // Out-of-range writes have no expectation; they must simply return.
    CallBuiltin("room_set_camera", {R(0), R(8), R(42)});
    CallBuiltin("room_set_viewport", {R(0), R(-1), R(1), R(4), R(5), R(64), R(48)});
    int32_t id = -1;
    EXPECT_FALSE(Function_Find("room_set_view", &id));
}

TEST_F(RoomResourceTest, LegacyTilesOfTheStoredRoom) {
    Start(Game());
    const int32_t background = Background_Add(CBackground());
    struct Case {
        double alpha;
        uint32_t colour;
    };
    // The alpha goes into the top byte over white. For example, 0.5 gives 0x7F, since 127.5 is
    // truncated. It is clamped at both ends: 2.0 gives 0xFF, while -1 and 0 give 0x00.
    const Case cases[] = {{0.5, 0x7FFFFFFFu}, {1.0, 0xFFFFFFFFu}, {2.0, 0xFFFFFFFFu}, {-1.0, 0x00FFFFFFu},
                          {0.0, 0x00FFFFFFu}};
    for (const Case& c : cases) {
        // Arguments are: room, background, left, top, width, height, x, y, depth, xscale, yscale,
        // alpha.
        const double id = CallNum("room_tile_add_ext", {R(0), R(background), R(1), R(2), R(16), R(8), R(30), R(40),
                                                    R(1000), R(2), R(0.5), R(c.alpha)});
        ASSERT_GE(id, 0);
        const RoomTileRecord& t = Room_Get(0)->TileRecords()->back();
        EXPECT_EQ(t.id, id);
        EXPECT_EQ(t.colour, c.colour) << c.alpha;
        EXPECT_EQ(t.xscale, 2.0f);
        EXPECT_EQ(t.yscale, 0.5f);
        EXPECT_EQ(t.depth, 1000);
        EXPECT_EQ(t.x, 30);
        EXPECT_EQ(t.y, 40);
    }
    // The plain form stores an opaque white tile with scale 1.
    const double plain = CallNum("room_tile_add", {R(0), R(background), R(0), R(0), R(16), R(16), R(0), R(0), R(5)});
    EXPECT_EQ(Room_Get(0)->TileRecords()->back().id, plain);
    EXPECT_EQ(Room_Get(0)->TileRecords()->back().colour, 0xFFFFFFFFu);
    EXPECT_EQ(Room_Get(0)->TileRecords()->back().xscale, 1.0f);
    const size_t count = Room_Get(0)->TileRecords()->size();

    Error_ResetState();
    // A background index past the last one added reports "Background does not exist." and returns
    // -1. A negative index also returns -1.
    EXPECT_EQ(CallNum("room_tile_add", {R(0), R(background + 1), R(0), R(0), R(16), R(16), R(0), R(0), R(5)}), -1.0);
    EXPECT_NE(ReportText().find("Background does not exist."), std::string::npos);
    EXPECT_EQ(CallNum("room_tile_add_ext", {R(0), R(-1), R(0), R(0), R(1), R(1), R(0), R(0), R(0), R(1), R(1), R(1)}),
              -1.0);
    Error_ResetState();
    // A missing room returns -1 with no report, and no tile is added to room 0.
    EXPECT_EQ(CallNum("room_tile_add", {R(4), R(background), R(0), R(0), R(16), R(16), R(0), R(0), R(5)}), -1.0);
    EXPECT_EQ(ReportText(), "") << "a missing room is no error";
    EXPECT_EQ(Room_Get(0)->TileRecords()->size(), count);

    // The next visit of the room starts with the tiles.
    const double room = CallNum("room_duplicate", {R(0)});
    GoTo(static_cast<int32_t>(room));
    EXPECT_EQ(Room_Current()->tileCount, static_cast<int32_t>(count));

    // Clearing empties the stored room's tile records.
    CallBuiltin("room_tile_clear", {R(0)});
    EXPECT_TRUE(Room_Get(0)->TileRecords()->empty());
}

}  // namespace

}  // namespace room_room_resource_builtins_test
