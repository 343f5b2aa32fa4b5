// The miscellaneous registrar's order, the alarm and game-speed builtins,
// extension options from the options file, and the room commands at the
// ends of the room order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/timing.h"
#include "engine/instance/instance.h"
#include "engine/room/room.h"
#include "engine/room/room_setup.h"
#include "engine/runner/command_line.h"
#include "engine/runner/builtins/game_functions.h"
#include "engine/runner/lifecycle.h"
#include "engine/runner/builtins/misc_functions.h"
#include "engine/runner/options.h"
#include "engine/services/run_state.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "tests/builtin_by_name.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"

namespace runner_misc_functions_test {

namespace {

using test_support::CallBuiltin;
using test_support::Str;

ScriptValue R(double d) { return ScriptValue::Real(d); }

// Fixture that sends the main console into a capture buffer so tests can check error text;
// teardown also resets the frame rate to zero and frees any loaded options file, since the
// builtins under test change both globals.
class MiscFunctionsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The previous console is kept so TearDown can put it back; otherwise later tests would
        // write through a pointer to this destroyed capture object.
        saved_ = MainConsole;
        MainConsole = &console_;
    }
    void TearDown() override {
        MainConsole = saved_;
        GameClock_SetFrameRate(0.0);
        Options_FreeFile();
        EngineTest::TearDown();
    }
    static BuiltinFunction Find(const char* name) {
        int32_t id = -1;
        if (!Function_Find(name, &id)) return nullptr;
        BuiltinEntry* e = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t n = 0;
        Function_GetEntry(id, &e, &fn, &n);
        return fn;
    }
    // Calls a builtin and returns its real result, or -12345 when the result is not a real, so a
    // wrong result type fails the comparison; the result is freed in both cases.
    double Num(const char* name, std::vector<ScriptValue> args) {
        ScriptValue r = CallBuiltin(name, std::move(args));
        const double v = r.is(ValueKind::Real) ? r.real : -12345.0;
        ScriptValue_Free(&r);
        return v;
    }
    // Same as Num for text results, with "<not text>" standing for any non-string result.
    std::string Text(const char* name, std::vector<ScriptValue> args) {
        ScriptValue r = CallBuiltin(name, std::move(args));
        std::string v = r.is(ValueKind::String) ? ScriptValue_Text(&r) : "<not text>";
        ScriptValue_Free(&r);
        return v;
    }

    tagIConsole* saved_ = nullptr;
    test_support::CaptureConsole console_;
};

TEST_F(MiscFunctionsTest, RegistrarListsItsFamiliesInOrder) {
    // Started for the store client and without the second format: no
    // external calls and no GIF recording.
    const bool steam = g_StartupOptions.steam;
    // The flag is restored right after registration so later tests see the value they started
    // with.
    g_StartupOptions.steam = true;
    Header_StateForLoad().format2 = false;
    InitMiscFunctions();
    g_StartupOptions.steam = steam;
    std::vector<std::string> got;
    // Records every registered entry as "name/argument count" in registry index order, so the
    // slices below compare order as well as names.
    for (int32_t i = 0; i < Function_Count(); ++i) {
        BuiltinEntry* e = nullptr;
        int32_t n = 0;
        Function_GetEntry(i, &e, nullptr, &n);
        got.push_back(std::string(e->name) + "/" + std::to_string(n));
    }
    const std::vector<std::string> head = {
        "event_inherited/0", "event_perform/2", "event_user/1", "event_perform_object/3", "window_handle/0",
        "window_device/0", "show_debug_message/1", "show_debug_overlay/1", "debug_event/1",
        "debug_get_callstack/0", "set_program_priority/1", "set_application_title/1", "alarm_set/2",
        "alarm_get/1", "variable_global_exists/1", "variable_global_get/1", "variable_global_set/2",
        "variable_instance_exists/2", "variable_instance_get/2", "variable_instance_set/3",
        "variable_instance_get_names/1", "variable_instance_names_count/1", "clipboard_has_text/0",
        "clipboard_set_text/1", "clipboard_get_text/0", "date_current_datetime/0"};
    // The head plus the three trailing entries must all be present, or the slices below would run
    // past the vector.
    ASSERT_GE(got.size(), head.size() + 3);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + head.size()), head);
    // The entry just before the three trailing ones closes the date family.
    EXPECT_EQ(got[got.size() - 4], "date_get_timezone/0");
    EXPECT_EQ(std::vector<std::string>(got.end() - 3, got.end()),
              (std::vector<std::string>{"game_set_speed/2", "game_get_speed/2", "extension_get_string/2"}));
    // The date family is whole: 49 names from date_current_datetime.
    EXPECT_EQ(got.size() - head.size() + 1 - 3, 49u);
}

// Indices 0 to 11 keep what is stored; 12 and -1 lie outside the slots and read back as -1.
TEST_F(MiscFunctionsTest, AlarmsKeepToTheirTwelveSlots) {
    CInstance self(100001, -1, false, 0, 0);
    struct Case {
        double index, value, read;
    };
    for (const Case& c : {Case{0, 7, 7}, Case{11, 3, 3}, Case{12, 5, -1}, Case{-1, 5, -1}}) {
        ScriptValue args[2] = {R(c.index), R(c.value)};
        ScriptValue result = ScriptValue::Undefined();
        // One argument array serves both calls: alarm_get is given a count of 1, so only the index
        // in the first element is passed, and the same result value is reused for the read.
        F_AlarmSet(result, &self, &self, 2, args);
        F_AlarmGet(result, &self, &self, 1, args);
        EXPECT_EQ(result.real, c.read) << c.index;
    }
}

// Type 0 is frames per second and type 1 microseconds per frame: 60 fps reads as 1,000,000 / 60 ≈
// 16666.666 µs, and 20000 µs reads as 1,000,000 / 20000 = 50 fps.
TEST_F(MiscFunctionsTest, GameSpeedInBothUnits) {
    InitMiscFunctions();
    Num("game_set_speed", {R(60), R(0)});
    EXPECT_NEAR(Num("game_get_speed", {R(1)}), 16666.666, 0.001);
    EXPECT_EQ(Num("game_get_speed", {R(0)}), 60);
    Num("game_set_speed", {R(20000), R(1)});
    EXPECT_EQ(Num("game_get_speed", {R(0)}), 50);
    // Another type changes nothing; backwards is refused.
    Num("game_set_speed", {R(10), R(7)});
    EXPECT_EQ(Num("game_get_speed", {R(0)}), 50);
    Num("game_set_speed", {R(-1), R(0)});
    EXPECT_EQ(Num("game_get_speed", {R(0)}), 50);
    EXPECT_TRUE(console_.Has("ERROR!!! :: game_set_speed() - game time can't run backwards\n"));
    // Unlike the value 10 with type 7 above, a zero with type 7 does change the speed, which then
    // reads as 0 in both units.
    Num("game_set_speed", {R(0), R(7)});
    EXPECT_EQ(Num("game_get_speed", {R(0)}), 0);
    EXPECT_EQ(Num("game_get_speed", {R(1)}), 0);
}

TEST_F(MiscFunctionsTest, ExtensionOptionsFromTheOptionsFile) {
    InitMiscFunctions();
    // Before any options file is loaded, every lookup fails with this error and an empty string.
    EXPECT_EQ(Text("extension_get_string", {Str("Ext"), Str("key")}), "");
    EXPECT_TRUE(console_.Has(
        "ERROR!!! :: extension_get_string() - Extension not found, extension name not listed with options\n"));

    // The options file beside the game file, in a save area under a temporary HOME.
    char dir[] = "/tmp/extopt_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // HOME is saved because the save directory is worked out from it again after setenv and
    // LoadSave_ResetSaveDirectory.
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", dir, 1);
    LoadSave_SetProjectName("extoptionstest");
    LoadSave_ResetSaveDirectory();
    const std::string text = "[Ext]\nkey=value\n";
    ASSERT_TRUE(LoadSave_WriteSaveFile("options.ini", text.data(), static_cast<int32_t>(text.size())));
    Options_LoadFile("assets/game.unx");
    ASSERT_NE(Options_GetFile(), nullptr);
    // Cleared so that the empty-console check below sees only the two lookups that follow.
    console_.text.clear();
    EXPECT_EQ(Text("extension_get_string", {Str("Ext"), Str("key")}), "value");
    EXPECT_EQ(Text("extension_get_string", {Str("Ext"), Str("missing")}), "<none>");
    EXPECT_EQ(console_.text, "");
    console_.text.clear();
    EXPECT_EQ(Text("extension_get_string", {Str("Ext")}), "");
    EXPECT_TRUE(console_.Has("ERROR!!! :: extension_get_string() - should be passed two parameters\n"));
    // HOME and the save directory are put back before the temporary directory is removed.
    setenv("HOME", oldHome.c_str(), 1);
    LoadSave_ResetSaveDirectory();
    ASSERT_EQ(std::system((std::string("rm -rf '") + dir + "'").c_str()), 0);
}

// room_goto_next past the last room and room_goto_previous before the first
// abort the game with their messages; the neighbours answer -1 at the ends.
TEST_F(MiscFunctionsTest, RoomCommandsAtTheEndsOfTheRoomOrder) {
    InitGameFunctions();
    // Three empty rooms fill slots 0 to 2; the order 2, 0, 1 makes room 2 the first and room 1 the
    // last.
    RoomArray_SetLength(3);
    for (int32_t i = 0; i < 3; ++i) {
        CRoom* room = new CRoom();
        room->InitEmpty();
        Room_SetSlot(i, room);
    }
    const int32_t order[] = {2, 0, 1};
    GameHeader h;
    // The order is handed over as the raw bytes of the 32-bit array, with a count of three
    // entries.
    h.roomOrder = reinterpret_cast<const uint8_t*>(order);
    h.roomOrderCount = 3;
    Room_LoadOrder(h);
    // A hook that does nothing, so that the aborting builtins below return to the test instead of
    // ending the process.
    Error_SetExitHook([](int) {});

    struct Case {
        int32_t current;
        const char* builtin;
        int32_t code;
        const char* message;
    };
    const Case cases[] = {
        {1, "room_goto_next", ROOM_ABORT, "Moving to next room after the last room."},
        {2, "room_goto_previous", ROOM_ABORT, "Moving to previous room before the first room."},
        {0, "room_goto_next", 1, nullptr},
        {0, "room_goto_previous", 2, nullptr},
    };
    for (const Case& c : cases) {
        // The error state is reset for each case so that one case's abort does not carry into the
        // next.
        Error_ResetState();
        console_.text.clear();
        Room_CurrentIndex = c.current;
        g_RunState.newRoom = -1;
        CallBuiltin(c.builtin, {});
        EXPECT_EQ(g_RunState.newRoom, c.code) << c.builtin << " from " << c.current;
        if (c.message) {
            EXPECT_TRUE(console_.Has(c.message)) << console_.text;
        }
    }
    // Room 1 is last and room 2 first, so both answer -1; after room 2 in the order comes room 0.
    EXPECT_EQ(Num("room_next", {R(1)}), -1);
    EXPECT_EQ(Num("room_previous", {R(2)}), -1);
    EXPECT_EQ(Num("room_next", {R(2)}), 0);
    Error_ResetState();
    g_RunState.newRoom = -1;
    // 7 is outside the three slots, so the request aborts with the message checked below.
    CallBuiltin("room_goto", {R(7)});
    EXPECT_EQ(g_RunState.newRoom, ROOM_ABORT);
    EXPECT_TRUE(console_.Has("Unexisting room number: 7"));
    // The second request of a step wins.
    Error_ResetState();
    CallBuiltin("room_goto", {R(0)});
    CallBuiltin("room_goto", {R(2)});
    EXPECT_EQ(g_RunState.newRoom, 2);
    // The hook, the current room and the pending room are reset so later tests start from no room
    // and no request.
    Error_SetExitHook(nullptr);
    Room_CurrentIndex = -1;
    g_RunState.newRoom = -1;
}

}  // namespace

}  // namespace runner_misc_functions_test
