/*
 * Tests the global builtin variables, reading and writing them by name through
 * Variable_GetBuiltinValue and Variable_SetBuiltinValue with no instance. The fixture starts a
 * clean engine, registers every builtin variable and makes its own CRoom current as room 0, so
 * room-backed globals read that member. It saves the running script's arguments and the header's
 * format2 flag, and TearDown restores them. Tests set engine state directly (g_RunState,
 * CurrentEvent, input step state, frame timing) and put back what they change. Strings are
 * reference counted, so many checks count references to show that a value is shared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/runner/builtin_variable_table.h"
#include "engine/assets/font.h"
#include "engine/assets/resources.h"
#include "engine/assets/background.h"
#include "engine/assets/sprite.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/timing.h"
#include "engine/instance/instance.h"
#include "engine/platform/io_input.h"
#include "engine/room/room.h"
#include "engine/foundation/game_header.h"
#include "engine/runner/game_step.h"
#include "engine/runner/main_loop.h"
#include "engine/services/run_state.h"
#include "engine/builtins/builtin_variable_globals.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/current_event.h"
#include "engine/script/ref_array.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script.h"
#include "tests/script/object_test_support.h"
#include "tests/script/value_test_support.h"
#include "tests/engine_fixture.h"

namespace builtins_builtin_globals_test {

namespace {

using valuetest::Held;
using valuetest::Real;
using valuetest::Str;
using valuetest::TextOf;

class BuiltinGlobalsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        objtest::StartClean(false);
        Error_ResetState();
        Variable_Init();
        BuiltinVariables_RegisterAll();
        Run_InitState();
        // Room index 0 goes with the room made current, so reads of the room number and
        // room-backed values agree.
        Room_SetCurrent(&room);
        Room_CurrentIndex = 0;
        // Saved before any test replaces them with Script_SetCurrentArguments.
        savedArgs = Script_CurrentArguments();
        savedHeader = Header_State().format2;
    }
    void TearDown() override {
        Script_SetCurrentArguments(savedArgs);
        Header_StateForLoad().format2 = savedHeader;
        // Only the list pointers and count are reset here. The instances tests linked into the
        // room are not deleted by this step.
        room.activeFirst = room.activeLast = nullptr;
        room.activeCount = 0;
        Room_SetCurrent(nullptr);
        Room_CurrentIndex = -1;
        EngineTest::TearDown();
        objtest::Finish();
    }

    // An unknown name records a non-fatal failure and returns the negative id unchanged, so the
    // calling test goes on.
    static int32_t Id(const char* name) {
        const int32_t id = Variable_FindBuiltin(name);
        EXPECT_GE(id, 0) << name;
        return id;
    }
    // The value read (caller owns it).
    static ScriptValue Get(const char* name, int32_t index = kNoArrayIndex) {
        // A null instance is passed because these are globals. kNoArrayIndex means the script gave
        // no [index].
        ScriptValue out;
        Variable_GetBuiltinValue(nullptr, Id(name), index, &out);
        return out;
    }
    // Returns .real even when the kind check fails. The value is not freed.
    static double GetReal(const char* name, int32_t index = kNoArrayIndex) {
        ScriptValue v = Get(name, index);
        EXPECT_TRUE(v.is(ValueKind::Real)) << name;
        return v.real;
    }
    static std::string GetText(const char* name) {
        // Held frees the value when it leaves scope; TextOf copies the text into the std::string
        // first.
        Held v(Get(name));
        EXPECT_TRUE(v.value.is(ValueKind::String)) << name;
        return TextOf(&v.value);
    }
    // Returns the setter's answer: false for a read-only variable or a refused value, such as a
    // room speed below one.
    static bool Set(const char* name, ScriptValue value, int32_t index = kNoArrayIndex) {
        return Variable_SetBuiltinValue(nullptr, Id(name), index, &value);
    }
    static std::string LastError() {
        // Gives an empty string when no error text has been recorded.
        return Error_State().lastText && Error_State().lastText->text ? Error_State().lastText->text : "";
    }

    CRoom room;
    CurrentScriptArguments savedArgs{};
    // Holds format2, which RoomSpeedRefusesValuesBelowOne turns on to reach the game clock.
    bool savedHeader = false;
};

// Instance builtins take ids from 0, with "layer" last. The globals start right after it at
// "argument_relative", and each table's order carries over into consecutive ids.
TEST_F(BuiltinGlobalsTest, GlobalsFollowTheInstanceBuiltinsInTableOrder) {
    EXPECT_EQ(Variable_FindBuiltin("x"), 0);
    EXPECT_EQ(Variable_FindBuiltin("layer"), Variable_FirstGlobalBuiltin() - 1);
    EXPECT_EQ(Variable_FindBuiltin("argument_relative"), Variable_FirstGlobalBuiltin());
    // Neighbours in the tables sit next to each other in the ids.
    const std::vector<std::pair<const char*, const char*>> neighbours = {
        {"argument_relative", "argument"}, {"argument", "argument0"},       {"argument15", "argument_count"},
        {"infinity", "room"},              {"room_persistent", "cursor_sprite"},
        {"background_color", "background_colour"}, {"view_camera", "mouse_x"},
        {"current_second", "event_type"},  {"application_surface", "font_texture_page_size"},
        {"font_texture_page_size", "os_type"},
    };
    for (const auto& [a, b] : neighbours) EXPECT_EQ(Variable_FindBuiltin(b), Variable_FindBuiltin(a) + 1) << a;
    // The OS variables' registrar runs after the globals.
    EXPECT_EQ(Variable_FindBuiltin("browser_height"), Variable_BuiltinCount() - 1);
}

// A read-only global has its settable flag clear, and a write to it returns false. The writable
// list only checks the flag.
TEST_F(BuiltinGlobalsTest, ReadOnlyGlobalsRefuseWritesAndWritableOnesAccept) {
    const char* readOnly[] = {"argument_relative", "argument_count", "debug_mode", "NaN", "room_first",
                              "instance_count", "instance_id", "game_id", "working_directory", "view_current",
                              "mouse_x", "fps", "current_time", "event_type", "secure_mode", "background_width"};
    for (const char* name : readOnly) {
        EXPECT_FALSE(Variable_GetBuiltin(Id(name))->settable) << name;
        EXPECT_FALSE(Set(name, Real(1))) << name;
    }
    const char* writable[] = {"argument", "argument7", "room", "transition_steps", "score", "room_caption",
                              "caption_lives", "error_last", "background_alpha", "view_camera", "keyboard_string",
                              "font_texture_page_size"};
    for (const char* name : writable) EXPECT_TRUE(Variable_GetBuiltin(Id(name))->settable) << name;
}

TEST_F(BuiltinGlobalsTest, FixedValues) {
    // NaN is checked by its bits, since NaN compares unequal to itself: it must be the quiet NaN
    // pattern.
    ScriptValue nan = Get("NaN");
    uint64_t bits;
    std::memcpy(&bits, &nan.real, sizeof bits);
    EXPECT_EQ(bits, 0x7FF8000000000000ull);
    EXPECT_TRUE(std::isinf(GetReal("infinity")) && GetReal("infinity") > 0);
    ScriptValue invalid = Get("pointer_invalid");
    EXPECT_TRUE(invalid.is(ValueKind::Pointer));
    EXPECT_EQ(invalid.i64, -1);
    ScriptValue null = Get("pointer_null");
    EXPECT_TRUE(null.is(ValueKind::Pointer));
    EXPECT_EQ(null.i64, 0);
    EXPECT_TRUE(Get("undefined").is(ValueKind::Undefined));
    EXPECT_EQ(GetReal("secure_mode"), 0.0);
    // debug_mode comes from the header: debugOutputDisabled 1 reads 0 and 2 reads 1. The field
    // goes back to 0 after the check.
    Header_StateForLoad().header.debugOutputDisabled = 1;
    EXPECT_EQ(GetReal("debug_mode"), 0.0);
    Header_StateForLoad().header.debugOutputDisabled = 2;
    EXPECT_EQ(GetReal("debug_mode"), 1.0);
    Header_StateForLoad().header.debugOutputDisabled = 0;
}

TEST_F(BuiltinGlobalsTest, ArgumentsOfTheRunningScript) {
    ScriptValue args[2] = {Real(10), Str("two")};
    // A span over the local array: reads and writes below go straight to args.
    Script_SetCurrentArguments({args, 2});
    EXPECT_EQ(GetReal("argument_count"), 2.0);
    EXPECT_EQ(GetReal("argument0"), 10.0);
    EXPECT_EQ(GetText("argument1"), "two");
    EXPECT_TRUE(Get("argument3").is(ValueKind::Undefined)) << "past the count: undefined";
    // Reading through argument[1] adds a reference to the caller's string: the array and the copy
    // make 2.
    Held copy(Get("argument", 1));
    EXPECT_EQ(copy.value.str, args[1].str) << "strings are shared, not copied";
    EXPECT_EQ(args[1].str->refCount, 2);

    // argument with an index past the count, or none at all, is fatal.
    for (int32_t bad : {2, 3, -1, kNoArrayIndex}) {
        // Reset each time so the message found belongs to this call alone.
        Error_ResetState();
        ScriptValue out;
        Variable_GetBuiltinValue(nullptr, Id("argument"), bad, &out);
        EXPECT_NE(LastError().find("illegal access of argument, argument is not provided to script"),
                  std::string::npos)
            << bad;
    }

    // Writes: argument[20] replaces argument 0; argumentN writes one element.
    EXPECT_TRUE(Set("argument", Real(5), 20));
    EXPECT_EQ(args[0].real, 5.0);
    // argumentN with an index turns argument 0 into an array and writes element 3. Reading
    // argument0[3] gets the 9 back.
    EXPECT_TRUE(Set("argument0", Real(9), 3));
    ASSERT_TRUE(args[0].is(ValueKind::Array));
    EXPECT_EQ(GetReal("argument0", 3), 9.0);
    // A write past the arguments given is dropped; nothing outside the array changes.
    EXPECT_TRUE(Set("argument5", Real(1)));
    EXPECT_TRUE(Set("argument", Real(1), 7));
    EXPECT_TRUE(Get("argument5").is(ValueKind::Undefined));
    // Frees what the writes left in args, including the array made above.
    for (ScriptValue& a : args) ScriptValue_Clear(&a);
}

TEST_F(BuiltinGlobalsTest, ArgumentRelativeAndEventRecord) {
    const CurrentEventRecord saved = CurrentEvent;
    // Fields in order: type 2... as read back: type 3, number 2, object 7, action 0; the last
    // field reads as argument_relative. The saved record is put back afterwards.
    CurrentEvent = {3, 2, 7, 0, 1};
    EXPECT_EQ(GetReal("event_type"), 3.0);
    EXPECT_EQ(GetReal("event_number"), 2.0);
    EXPECT_EQ(GetReal("event_object"), 7.0);
    EXPECT_EQ(GetReal("event_action"), 0.0);
    EXPECT_EQ(GetReal("argument_relative"), 1.0);
    CurrentEvent = saved;
}

TEST_F(BuiltinGlobalsTest, ScoreLivesHealthStoreTheirNumbers) {
    struct Case {
        const char* name;
        ScriptValue value;
        double expected;
    };
    // score and lives round to the nearest integer, with halves going to the even one: 2.5 gives
    // 2, 3.5 gives 4, 4.5 gives 4. -7.2 gives -7. health keeps its fraction. cursor_sprite rounds
    // 2.6 up to 3.
    const Case cases[] = {{"score", Real(2.5), 2}, {"score", Real(3.5), 4},   {"score", Real(-7.2), -7},
                          {"lives", Real(4.5), 4}, {"health", Real(12.75), 12.75},
                          {"cursor_sprite", Real(2.6), 3}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Set(c.name, c.value)) << c.name;
        EXPECT_EQ(GetReal(c.name), c.expected) << c.name;
    }
    // The last score write is the one stored in g_RunState.
    EXPECT_EQ(g_RunState.score, -7);
}

TEST_F(BuiltinGlobalsTest, ShowFlagsAndCaptionsShareTheirStrings) {
    g_RunState.scoreDisplayed = false;
    ASSERT_TRUE(Set("show_score", Real(0.4)));
    EXPECT_FALSE(g_RunState.showScore) << "nearest(0.4) is 0";
    EXPECT_TRUE(g_RunState.scoreDisplayed) << "any write of show_score marks the score displayed";
    ASSERT_TRUE(Set("show_lives", Real(0.6)));
    EXPECT_TRUE(g_RunState.showLives);
    // A negative value such as -3 also reads as false.
    ASSERT_TRUE(Set("show_health", Real(-3)));
    EXPECT_FALSE(g_RunState.showHealth);

    Held caption(Str("Points: "));
    RefString* block = caption.value.str;
    // References: Held plus scoreCaption make 2. The scoped read adds a third and gives it back at
    // the brace.
    ASSERT_TRUE(Set("caption_score", caption.value));
    EXPECT_EQ(g_RunState.scoreCaption, block);
    EXPECT_EQ(block->refCount, 2);
    {
        Held read(Get("caption_score"));
        EXPECT_EQ(read.value.str, block);
        EXPECT_EQ(block->refCount, 3);
    }
    // A new caption lets go of the old block.
    Held other(Str("Lives"));
    ASSERT_TRUE(Set("caption_score", other.value));
    EXPECT_EQ(block->refCount, 1);
    EXPECT_EQ(GetText("caption_score"), "Lives");

    Held error(Str("boom"));
    ASSERT_TRUE(Set("error_last", error.value));
    EXPECT_EQ(GetText("error_last"), "boom");
    // error_occurred rounds to a flag: 0.5 gives 1 and 0.49 gives 0.
    ASSERT_TRUE(Set("error_occurred", Real(0.5)));
    EXPECT_EQ(GetReal("error_occurred"), 1.0);
    ASSERT_TRUE(Set("error_occurred", Real(0.49)));
    EXPECT_EQ(GetReal("error_occurred"), 0.0);
}

TEST_F(BuiltinGlobalsTest, TransitionKindFallsBackToZeroWithItsMessage) {
    testing::internal::CaptureStdout();
    // Any kind is stored as 0 with the printed message, and the write still reports success.
    EXPECT_TRUE(Set("transition_kind", Real(3)));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(GetReal("transition_kind"), 0.0);
    EXPECT_NE(printed.find("BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn "
                           "SV_TransitionKind() .\n"),
              std::string::npos)
        << printed;
    // transition_steps accepts a write but reads back 0.
    EXPECT_TRUE(Set("transition_steps", Real(8)));
    EXPECT_EQ(GetReal("transition_steps"), 0.0);
}

TEST_F(BuiltinGlobalsTest, RoomSpeedRefusesValuesBelowOne) {
    // Mended: 2^32 + 1, whose nearest integer's low 32 bits pass the check,
    // was converted with undefined behaviour; it is the fastest speed.
    EXPECT_TRUE(Set("room_speed", Real(4294967297.0)));
    EXPECT_EQ(room.speed, INT32_MAX);
    // A known speed of 60 shows that the refused write below leaves the room untouched.
    room.speed = 60;
    EXPECT_FALSE(Set("room_speed", Real(0.4)));
    EXPECT_EQ(room.speed, 60);
    EXPECT_NE(LastError().find("Trying to set the room speed to a value <= 0."), std::string::npos);
    EXPECT_FALSE(Error_State().aborting) << "the report is not fatal";
    // Without format2 the room's own speed takes the truncated value, so 30.7 gives 30.
    EXPECT_TRUE(Set("room_speed", Real(30.7)));
    EXPECT_EQ(room.speed, 30) << "truncated without the game clock";
    EXPECT_EQ(GetReal("room_speed"), 30.0);

    // The format2 path changes the game clock, so the clock is saved here and restored at the end.
    const CGameClock savedClock = GameClock_Get();
    Header_StateForLoad().format2 = true;
    EXPECT_TRUE(Set("room_speed", Real(50)));
    EXPECT_EQ(GetReal("room_speed"), 50.0);
    EXPECT_EQ(room.speed, 30) << "with the game clock the clock's rate changes";
    GameClock_Restore(savedClock);
}

TEST_F(BuiltinGlobalsTest, RoomPropertiesAndInstances) {
    // Sizes round to the nearest integer with halves to even: 800.5 gives 800 and 601.5 gives 602.
    ASSERT_TRUE(Set("room_width", Real(800.5)));
    ASSERT_TRUE(Set("room_height", Real(601.5)));
    EXPECT_EQ(room.width, 800);
    EXPECT_EQ(room.height, 602);
    ASSERT_TRUE(Set("room_persistent", Real(1)));
    EXPECT_TRUE(room.persistent);

    Held caption(Str("Level one"));
    ASSERT_TRUE(Set("room_caption", caption.value));
    EXPECT_EQ(GetText("room_caption"), "Level one");
    // A real written as a caption clears it, and the caption pointer becomes null.
    ASSERT_TRUE(Set("room_caption", Real(3)));
    EXPECT_EQ(room.caption, nullptr) << "a value without text leaves no caption";

    for (int32_t id : {100001, 100002, 100003}) {
        auto* inst = new CInstance(id, -1, false, 0, 0);
        Instance_AddToIdMap(inst);
        room.InsertByDepth(inst);
    }
    // The second instance in the list is flagged deactivated, yet the count stays 3.
    room.activeFirst->next->flags |= InstanceFlag::Deactivated;  // still counted
    EXPECT_EQ(GetReal("instance_count"), 3.0);
    const std::vector<std::pair<int32_t, double>> ids = {
        {0, 100001}, {1, 100002}, {2, 100003}, {3, -4}, {-1, -4}, {kNoArrayIndex, -4}};
    for (const auto& [index, id] : ids) EXPECT_EQ(GetReal("instance_id", index), id) << index;
}

// instance_id[i] follows every change of the active list (and of the room)
// and reads each position in constant time: a loop over all instances of a
// crowded room takes linear time, not time in the square of the count.
TEST_F(BuiltinGlobalsTest, InstanceIdFollowsTheActiveListInConstantTimePerRead) {
    // Inserts by depth, so a lower depth lands earlier in the list that instance_id indexes.
    auto add = [](CRoom& r, int32_t id, float depth) {
        auto* inst = new CInstance(id, -1, false, 0, 0);
        inst->depth = depth;
        Instance_AddToIdMap(inst);
        r.InsertByDepth(inst);
        return inst;
    };
    // Reads instance_count and then each instance_id in turn, the way a script loop would.
    auto ids = [] {
        std::vector<int32_t> seen;
        const int32_t count = static_cast<int32_t>(GetReal("instance_count"));
        for (int32_t i = 0; i < count; ++i) seen.push_back(static_cast<int32_t>(GetReal("instance_id", i)));
        return seen;
    };
    add(room, 100001, 0);
    CInstance* middle = add(room, 100002, 0);
    add(room, 100003, 0);
    EXPECT_EQ(ids(), (std::vector<int32_t>{100001, 100002, 100003}));
    add(room, 100004, -5);  // files before the others
    EXPECT_EQ(ids(), (std::vector<int32_t>{100004, 100001, 100002, 100003}));
    // Taking the instance out of the id map and deleting it drops it from what the reads see. The
    // remaining ids close up, and position 3 reads -4.
    Instance_RemoveFromIdMap(middle);
    delete middle;
    EXPECT_EQ(ids(), (std::vector<int32_t>{100004, 100001, 100003}));
    EXPECT_EQ(GetReal("instance_id", 3), -4.0);

    CRoom other;
    add(other, 100005, 0);
    // Reads follow Room_SetCurrent. Switching back shows the first room's list unchanged.
    Room_SetCurrent(&other);
    EXPECT_EQ(ids(), (std::vector<int32_t>{100005}));
    other.ClearInstances();
    EXPECT_EQ(GetReal("instance_id", 0), -4.0);
    Room_SetCurrent(&room);
    EXPECT_EQ(ids(), (std::vector<int32_t>{100004, 100001, 100003}));
    room.ClearInstances();

    // A loop over every instance walks the list once, not once per instance.
    constexpr int32_t kCrowd = 40000;
    for (int32_t n = 0; n < kCrowd; ++n) add(room, 200000 + n, 0);
    // Variable_InstanceIdIndexWalked counts list steps. 40000 reads in order cost 40000 steps, one
    // per instance.
    const uint64_t walked = Variable_InstanceIdIndexWalked();
    int64_t sum = 0;
    for (int32_t i = 0; i < kCrowd; ++i) sum += static_cast<int64_t>(GetReal("instance_id", i));
    // Ids run from 200000 to 239999, so the sum is 200000*40000 plus 0+1+...+39999, which is
    // 40000*39999/2.
    EXPECT_EQ(sum, int64_t{200000} * kCrowd + int64_t{kCrowd} * (kCrowd - 1) / 2);
    EXPECT_EQ(Variable_InstanceIdIndexWalked() - walked, static_cast<uint64_t>(kCrowd));
    // A change to the list is seen at the next read.
    add(room, 300000, 0);
    EXPECT_EQ(GetReal("instance_id", kCrowd), 300000.0);
    // After one more add, the next read walks the whole list again: 40001 new steps, for 2*40000+1
    // in all.
    EXPECT_EQ(Variable_InstanceIdIndexWalked() - walked, static_cast<uint64_t>(2 * kCrowd + 1));
    room.ClearInstances();
}

TEST_F(BuiltinGlobalsTest, RoomWritesAskForARoomChange) {
    // A room table of two slots with a stored room at 1, so room 1 exists and room 7 does not.
    Room_SetTableLength(2);
    auto* stored = new CRoom();
    Room_SetSlot(1, stored);
    g_RunState.transitionKind = 5;
    // 1.4 rounds to room 1. The change is only requested through newRoom, and the write resets
    // transitionKind from 5 to 0.
    EXPECT_TRUE(Set("room", Real(1.4)));
    EXPECT_EQ(g_RunState.newRoom, 1);
    EXPECT_EQ(g_RunState.transitionKind, 0);

    // An unknown room still returns true. It reports the error and sets newRoom to ROOM_ABORT.
    EXPECT_TRUE(Set("room", Real(7)));
    EXPECT_NE(LastError().find("Unexisting room number: 7"), std::string::npos) << LastError();
    EXPECT_EQ(g_RunState.newRoom, ROOM_ABORT);
    Room_FreeAll();
}

TEST_F(BuiltinGlobalsTest, BackgroundAndViewSlotsMapOutOfRangeIndicesToSlotZero) {
    // Index 3 writes view 3. A write without an index goes to view 0, and so does the read.
    ASSERT_TRUE(Set("view_xview", Real(11), 3));
    ASSERT_TRUE(Set("view_xview", Real(5)));
    EXPECT_EQ(room.views[3].xview, 11.0f);
    EXPECT_EQ(room.views[0].xview, 5.0f) << "no index: view 0";
    EXPECT_EQ(GetReal("view_xview"), 5.0);
    room.views[0].xport = 40;
    room.views[7].xport = 70;
    // Indices 8 and 9, negative ones and a missing index all fall back to view 0. Index 7 still
    // names its own view.
    for (int32_t index : {8, 9, -1, kNoArrayIndex}) EXPECT_EQ(GetReal("view_xport", index), 40.0) << index;
    EXPECT_EQ(GetReal("view_xport", 7), 70.0);

    struct Case {
        const char* name;
        double written;
        double read;
    };
    // Integer fields round to nearest with halves to even (320.5 gives 320, 241.5 gives 242, 9.6
    // gives 10). view_angle keeps its fraction. visible and enabled round to flags: 0.6 gives 1
    // and 0.2 gives 0.
    const Case viewCases[] = {{"view_wport", 320.5, 320},   {"view_hport", 241.5, 242}, {"view_angle", 12.25, 12.25},
                              {"view_hborder", 9.6, 10},    {"view_object", 3, 3},      {"view_surface_id", -1, -1},
                              {"view_camera", 2, 2},        {"view_visible", 0.6, 1},   {"view_enabled", 0.2, 0}};
    for (const Case& c : viewCases) {
        ASSERT_TRUE(Set(c.name, Real(c.written), 2)) << c.name;
        EXPECT_EQ(GetReal(c.name, 2), c.read) << c.name;
    }

    const Case backgroundCases[] = {
        {"background_visible", 1, 1},   {"background_htiled", 0, 0},      {"background_index", 4.4, 4},
        {"background_blend", 255, 255}, {"background_x", 1.5, 1.5},       {"background_alpha", 0.25, 0.25},
        {"background_color", 65280, 65280},
    };
    for (const Case& c : backgroundCases) {
        ASSERT_TRUE(Set(c.name, Real(c.written), 5)) << c.name;
        EXPECT_EQ(GetReal(c.name, 5), c.read) << c.name;
    }
    // background_index 4.4 is stored in slot 5 as 4.
    EXPECT_EQ(room.backgrounds[5].index, 4);
    // The colour written with index 5 is read back under the other spelling without any index.
    EXPECT_EQ(GetReal("background_colour"), 65280.0) << "one colour under two names";

    // The resource's size, or 0 when the slot's background does not exist.
    Sprite_FreeAll(); Background_Free();
    room.backgrounds[1].index = Background_Add(CBackground{64, 48});
    EXPECT_EQ(GetReal("background_width", 1), 64.0);
    EXPECT_EQ(GetReal("background_height", 1), 48.0);
    // Index 9 names no background, so its width reads 0.
    room.backgrounds[1].index = 9;
    EXPECT_EQ(GetReal("background_width", 1), 0.0);
    Sprite_FreeAll(); Background_Free();
}

TEST_F(BuiltinGlobalsTest, WithoutARoomReadsGiveZeroAndWritesAreHarmless) {
    // With no current room, room-backed reads give 0 and instance_id gives -4. Writes are accepted
    // and change nothing.
    Room_SetCurrent(nullptr);
    EXPECT_EQ(GetReal("room_width"), 0.0);
    EXPECT_EQ(GetReal("view_xview", 2), 0.0);
    EXPECT_EQ(GetReal("instance_count"), 0.0);
    EXPECT_EQ(GetReal("instance_id", 0), -4.0);
    EXPECT_TRUE(Set("background_x", Real(3)));
    EXPECT_TRUE(Set("room_caption", Real(3)));
}

TEST_F(BuiltinGlobalsTest, DirectoryValuesEndWithASeparator) {
    // A '/' is appended unless the text already ends in '/' or '\\'. Empty and null text both give
    // "/".
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"save", "save/"}, {"save/", "save/"}, {"a\\b\\", "a\\b\\"}, {"", "/"}, {nullptr, "/"}};
    for (const auto& [text, expected] : cases) {
        ScriptValue v;
        v.setUndefined();
        ScriptValue_SetDirectory(&v, text);
        EXPECT_EQ(TextOf(&v), expected) << (text ? text : "(null)");
        ScriptValue_Clear(&v);
    }
    // After WorkingDirectory_Init, working_directory reads "assets/". program_directory only has
    // to be non-empty and end in '/'.
    WorkingDirectory_Init();
    EXPECT_EQ(GetText("working_directory"), "assets/");
    const std::string program = GetText("program_directory");
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.back(), '/');
    ScriptValue temp = Get("temp_directory");
    EXPECT_TRUE(temp.is(ValueKind::String));
    ScriptValue_Clear(&temp);
    ScriptValue guid = Get("game_guid");
    EXPECT_TRUE(guid.is(ValueKind::String));
    // game_guid is a string value whose text pointer is null.
    EXPECT_EQ(ScriptValue_Text(&guid), nullptr);
    ScriptValue_Clear(&guid);
}

TEST_F(BuiltinGlobalsTest, KeyboardAndMouseVariables) {
    IO_ResetState();
    {
        InputStepState step = IO_StepState();
        // lastChar holds a code point, and keyboard_lastchar reads it back as UTF-8: U+00E9
        // becomes the two bytes C3 A9.
        step.lastChar = 0xE9;  // é
        IO_SetStepState(step);
    }
    EXPECT_EQ(GetText("keyboard_lastchar"), "\xC3\xA9");
    Held typed(Str("xyz"));
    // Only the first character of the written text is kept.
    ASSERT_TRUE(Set("keyboard_lastchar", typed.value));
    EXPECT_EQ(IO_GetLastChar(), 'x');
    Held empty(Str(""));
    ASSERT_TRUE(Set("keyboard_lastchar", empty.value));
    EXPECT_EQ(IO_GetLastChar(), 'x') << "an empty text changes nothing";

    ASSERT_TRUE(Set("keyboard_string", typed.value));
    EXPECT_EQ(GetText("keyboard_string"), "xyz");
    // A non-string write empties keyboard_string.
    ASSERT_TRUE(Set("keyboard_string", Real(4)));
    EXPECT_EQ(GetText("keyboard_string"), "");

    // keyboard_key truncates or rounds 65.4 to 65.
    ASSERT_TRUE(Set("keyboard_key", Real(65.4)));
    EXPECT_EQ(GetReal("keyboard_key"), 65.0);
    ASSERT_TRUE(Set("keyboard_lastkey", Real(66)));
    EXPECT_EQ(IO_GetLastKey(), 66);
    ASSERT_TRUE(Set("mouse_button", Real(2)));
    EXPECT_EQ(GetReal("mouse_button"), 2.0);
    ASSERT_TRUE(Set("mouse_lastbutton", Real(3)));
    EXPECT_EQ(IO_GetLastMouseButton(), 3);
    {
        InputStepState step = IO_StepState();
        step.mouseX = 120;
        step.mouseY = 45;
        IO_SetStepState(step);
    }
    EXPECT_EQ(GetReal("mouse_x"), 120.0);
    EXPECT_EQ(GetReal("mouse_y"), 45.0);
    IO_ResetState();
}

TEST_F(BuiltinGlobalsTest, ClockAndDate) {
    // Timing_Time divided by 1000 gives the unit current_time is compared in. The read must fall
    // between the two samples and be a whole number.
    const int64_t before = Timing_Time() / 1000;
    const double now = GetReal("current_time");
    const int64_t after = Timing_Time() / 1000;
    EXPECT_GE(now, static_cast<double>(before));
    EXPECT_LE(now, static_cast<double>(after));
    EXPECT_EQ(now, std::floor(now));

    const double year = GetReal("current_year");
    EXPECT_GE(year, 2000.0);
    const double month = GetReal("current_month");
    EXPECT_TRUE(month >= 1 && month <= 12);
    const double weekday = GetReal("current_weekday");
    EXPECT_TRUE(weekday >= 0 && weekday <= 6);
    const double second = GetReal("current_second");
    EXPECT_TRUE(second >= 0 && second <= 60);
}

// fps is the main loop's count of the frames in the last second; fps_real
// the rate of the last step's length, or that count before a step was timed.
TEST_F(BuiltinGlobalsTest, FrameRatesFollowTheMainLoopAndTheStep) {
    // Both timing globals are saved so the cases can overwrite them.
    const int64_t savedFps = g_FrameTiming.measuredFps;
    const int64_t savedDelta = g_StepDelta;
    const struct {
        int64_t measuredFps;
        int64_t stepDelta;
        double fps;
        double fpsReal;
    } cases[] = {
        {60, 0, 60.0, 60.0},
        {30, 20000, 30.0, 50.0},
        {0, 16000, 0.0, static_cast<double>(1000000.0f / 16000.0f)},
        {45, -5, 45.0, 45.0},
    };
    for (const auto& c : cases) {
        g_FrameTiming.measuredFps = c.measuredFps;
        g_StepDelta = c.stepDelta;
        EXPECT_EQ(GetReal("fps"), c.fps) << c.measuredFps << " " << c.stepDelta;
        EXPECT_EQ(GetReal("fps_real"), c.fpsReal) << c.measuredFps << " " << c.stepDelta;
    }
    g_FrameTiming.measuredFps = savedFps;
    g_StepDelta = savedDelta;
}

TEST_F(BuiltinGlobalsTest, FontTexturePageSizeTakesAnInteger) {
    const int32_t saved = Font_TexturePageSize();
    // 2048.9 is truncated to 2048, not rounded. The saved size is restored afterwards.
    ASSERT_TRUE(Set("font_texture_page_size", Real(2048.9)));
    EXPECT_EQ(GetReal("font_texture_page_size"), 2048.0);
    Font_SetTexturePageSize(saved);
}

}  // namespace

}  // namespace builtins_builtin_globals_test
