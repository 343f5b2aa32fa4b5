/*
 * Tests the OS-query builtins: their registration and aliases, fixed answers for this platform,
 * the timer, the pause event raised by focus loss, OS constants that depend on a game-clock flag,
 * read-only OS variables, the info map, and player launching. Host-dependent inputs such as the OS
 * version command, GL strings and machine-id paths are replaced through platform seams, so answers
 * are predictable. Both fixtures swap MainConsole for a capture in SetUp and restore it in
 * TearDown, so tests can compare logged text exactly.
 */
#include "engine/runner/builtin_variable_table.h"
#include "engine/runner/launch_builtins.h"
#include "engine/services/os_builtins.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/timing.h"
#include "engine/platform/os_platform.h"
#include "engine/platform/window.h"
#include "engine/runner/command_line.h"
#include "engine/foundation/game_header.h"
#include "engine/runner/process_entry.h"
#include "engine/runner/runner_flags.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/constants.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/foundation/temp_home_fixture.h"

namespace services_os_queries_test {

namespace {

using test_support::CaptureConsole;

// Looks a builtin up by name and calls it with null second and third arguments. The result starts
// as Real -12345, so a builtin that writes nothing, or a failed lookup that leaves fn null,
// returns that sentinel.
ScriptValue CallBuiltin(const char* name, int argc = 0, ScriptValue* args = nullptr) {
    int32_t id = -1;
    EXPECT_TRUE(Function_Find(name, &id)) << name;
    BuiltinEntry* entry = nullptr;
    BuiltinFunction fn = nullptr;
    int32_t count = 0;
    Function_GetEntry(id, &entry, &fn, &count);
    ScriptValue result = ScriptValue::Real(-12345);
    if (fn) fn(result, nullptr, nullptr, argc, args);
    return result;
}

void WriteText(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Reads a string value by key from a ds_map handle. It returns a marker when the map is missing,
// the key is absent, or the value has no text. The temporary key is freed right after the lookup.
std::string MapString(int32_t handle, const char* key) {
    CDS_Map* map = DsMap_Table().Get(handle);
    if (map == nullptr) return "<no map>";
    ScriptValue k{};
    ScriptValue_SetString(&k, key);
    MapEntry* e = map->Find(&k);
    ScriptValue_Free(&k);
    if (e == nullptr) return "<missing>";
    const char* t = ScriptValue_Text(&e->value);
    return t ? t : "<not a string>";
}

class OsQueriesTest : public EngineTest {
protected:
    // Seams, pause state and the focus-lost metric are reset so a pause or focus loss from an
    // earlier test cannot carry over.
    void SetUp() override {
        EngineTest::SetUp();
        InitOsFunctions();
        Platform_ResetSeams();
        OS_ResetPause();
        {
            WindowMetrics m = Window_Metrics();
            m.focusLost = 0;
            Window_SetMetrics(m);
        }
        saved_ = MainConsole;
        MainConsole = &log_;
    }
    void TearDown() override {
        MainConsole = saved_;
        EngineTest::TearDown();
        Platform_ResetSeams();
        OS_ResetPause();
    }

    CaptureConsole log_;
    tagIConsole* saved_ = nullptr;
};

// An alias must resolve to the same function pointer and report the same argument count as its
// plain name.
TEST_F(OsQueriesTest, RegistersEveryNameWithItsArgumentCountAndAliasesShareOneFunction) {
    struct Case {
        const char* name;
        int32_t argc;
        const char* alias;
    } cases[] = {
        {"get_timer", 0, "Drovan_GetTimer"},
        {"Drovan_GetPlatform", 0, nullptr},
        {"Drovan_GetDevice", 0, nullptr},
        {"Drovan_GetCPUDetails", 0, nullptr},
        {"os_get_config", 0, "Drovan_GetConfig"},
        {"os_get_info", 0, nullptr},
        {"os_get_language", 0, nullptr},
        {"os_get_region", 0, nullptr},
        {"os_request_permission", 1, nullptr},
        {"os_check_permission", 1, nullptr},
        {"os_is_paused", 0, "Drovan_OSPauseEvent"},
        {"window_has_focus", 0, nullptr},
        {"code_is_compiled", 0, nullptr},
        {"os_is_network_connected", 0, nullptr},
        {"os_powersave_enable", 1, nullptr},
        {"os_lock_orientation", 1, nullptr},
        {"dvg_player_run", 4, nullptr},
        {"dvg_player_restarted", 0, nullptr},
        {"dvg_player_launch_args", 0, nullptr},
    };
    for (const Case& c : cases) {
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(c.name, &id)) << c.name;
        EXPECT_EQ(Function_GetArgCount(id), c.argc) << c.name;
        if (c.alias == nullptr) continue;
        int32_t aliasId = -1;
        ASSERT_TRUE(Function_Find(c.alias, &aliasId)) << c.alias;
        EXPECT_EQ(Function_GetArgCount(aliasId), c.argc) << c.alias;
        BuiltinEntry* e = nullptr;
        BuiltinFunction plain = nullptr, alias = nullptr;
        int32_t n = 0;
        Function_GetEntry(id, &e, &plain, &n);
        Function_GetEntry(aliasId, &e, &alias, &n);
        EXPECT_EQ(plain, alias) << c.alias;
    }
}

// Every builtin here gets one Real argument, which the zero-argument ones ignore.
TEST_F(OsQueriesTest, FixedAnswersOfThisPlatform) {
    struct Case {
        const char* name;
        double expected;
    } cases[] = {
        {"Drovan_GetPlatform", 6},     {"Drovan_GetDevice", -1},        {"Drovan_GetCPUDetails", 0},
        {"os_request_permission", 0},  {"os_check_permission", 0},      {"window_has_focus", 1},
        {"code_is_compiled", 1},       {"os_is_network_connected", 1},
    };
    for (const Case& c : cases) {
        ScriptValue arg = ScriptValue::Real(1);
        ScriptValue r = CallBuiltin(c.name, 1, &arg);
        ASSERT_TRUE(r.is(ValueKind::Real)) << c.name;
        EXPECT_EQ(r.real, c.expected) << c.name;
    }
    ScriptValue region = CallBuiltin("os_get_region");
    EXPECT_STREQ(ScriptValue_Text(&region), "us");
    ScriptValue_Free(&region);
    // Orientation locking returns 0 whatever flag it gets, including negative ones.
    for (double flag : {1.0, 0.0, -1.0}) {
        ScriptValue arg = ScriptValue::Real(flag);
        ScriptValue r = CallBuiltin("os_lock_orientation", 1, &arg);
        EXPECT_EQ(r.real, 0.0) << flag;
    }
    // Called with fewer arguments than it reads: no read past them.
    ScriptValue r = CallBuiltin("os_powersave_enable", 0, nullptr);
    // The sentinel shows the builtin returned without writing a result when given no arguments.
    EXPECT_EQ(r.real, -12345.0);
}

// The builtin's value must fall between two clock reads taken around the call.
TEST_F(OsQueriesTest, GetTimerFollowsTheRunnerClock) {
    int64_t before = Timing_Time();
    ScriptValue r = CallBuiltin("get_timer");
    int64_t after = Timing_Time();
    ASSERT_TRUE(r.is(ValueKind::Real));
    EXPECT_GE(r.real, static_cast<double>(before));
    EXPECT_LE(r.real, static_cast<double>(after));
}

// Each poll consumes the focus-lost mark. A loss raises the pause for that step only and logs the
// registration, and the next poll without a loss unregisters and logs once. Two losses in a row
// keep it raised and log each time, and a quiet step after an unregister logs nothing.
TEST_F(OsQueriesTest, PauseLastsExactlyOneStepAfterFocusIsLostToAnotherWindow) {
    struct Step {
        bool focusLost;
        double paused;
        const char* logged;
    } steps[] = {
        {false, 0, ""},
        {true, 1, "Pause event has been registered for this frame\n"},
        {false, 0, "Pause event has been unregistered\n"},
        {false, 0, ""},
        {true, 1, "Pause event has been registered for this frame\n"},
        {true, 1, "Pause event has been registered for this frame\n"},
        {false, 0, "Pause event has been unregistered\n"},
    };
    int i = 0;
    for (const Step& s : steps) {
        log_.text.clear();
        if (s.focusLost) Window_NoteFocusLost();
        OS_PausePoll();
        EXPECT_EQ(CallBuiltin("os_is_paused").real, s.paused) << "step " << i;
        EXPECT_EQ(CallBuiltin("Drovan_OSPauseEvent").real, s.paused) << "step " << i;
        EXPECT_EQ(log_.text, s.logged) << "step " << i;
        EXPECT_EQ(Window_Metrics().focusLost, 0) << "step " << i;
        ++i;
    }
    // A request made directly by the main loop counts the same.
    OS_RequestPause();
    OS_PausePoll();
    EXPECT_EQ(CallBuiltin("os_is_paused").real, 1.0);
}

// The probed constants exist with either flag value. os_psp exists only without the clock flag,
// and the kbv_ constants only with it.
TEST_F(OsQueriesTest, ConstantsDependOnTheGameClockFlag) {
    struct Probe {
        const char* name;
        double value;
    } always[] = {{"os_unknown", -1},          {"os_linux", 6},
                  {"os_amazon", 19},           {"os_llvm_linux", 65542},
                  {"device_emulator", 256},    {"device_tablet", 2},
                  {"browser_ie_mobile", 10},   {"leaderboard_type_time_mins_secs", 1},
                  {"achievement_stat_event", 1015}, {"achievement_filter_friends_alt", 3},
                  {"asset_timeline", 8},       {"ds_type_priority", 6}};
    for (bool clock : {false, true}) {
        // Clearing before each init keeps the two flag settings' constant sets from mixing.
        Code_Constant_Clear();
        InitOsConstants(clock);
        for (const Probe& p : always) {
            ScriptValue v{};
            ASSERT_TRUE(Code_Constant_Find(p.name, &v)) << p.name;
            EXPECT_EQ(ScriptValue_ToReal(&v), p.value) << p.name;
        }
        ScriptValue v{};
        EXPECT_EQ(Code_Constant_Find("os_psp", &v), !clock) << clock;
        EXPECT_EQ(Code_Constant_Find("kbv_type_phone_name", &v), clock) << clock;
        EXPECT_EQ(Code_Constant_Find("kbv_returnkey_emergency", &v), clock) << clock;
        if (clock) {
            // v still holds kbv_returnkey_emergency's value from the Find just above.
            EXPECT_EQ(ScriptValue_ToReal(&v), 11.0);
        }
        EXPECT_EQ(Code_Constant_Find("kbv_autocapitalize_characters", &v), clock) << clock;
    }
    // os_psp keeps its place between os_macosx and os_ios.
    Code_Constant_Clear();
    InitOsConstants(false);
    EXPECT_STREQ(Code_Constant_GetName(3), "os_macosx");
    EXPECT_STREQ(Code_Constant_GetName(4), "os_psp");
    EXPECT_STREQ(Code_Constant_GetName(5), "os_ios");
    Code_Constant_Clear();
}

// os_version is parsed from the seam command's "Release:" output, giving 12.5. Browser size is
// 640×480 when the client size is zero, the client size when windowed, and the display size when
// fullscreen.
TEST_F(OsQueriesTest, OsVariablesAreReadOnlyRealsAndBrowserSizeFollowsTheScreen) {
    Variable_Init();
        BuiltinVariables_RegisterAll();
    {
        PlatformSeams seams = Platform_Seams();
        seams.osVersionCommand = "printf 'Release:\\t12.5\\n'";
        Platform_SetSeams(seams);
    }
    // The window metrics are saved here and restored after the loop so later tests see the
    // original screen.
    int32_t savedCw = Window_Metrics().client.width, savedCh = Window_Metrics().client.height, savedDw = Window_Metrics().display.width, savedDh = Window_Metrics().display.height;
    uint8_t savedFull = Window_Metrics().fullscreen;
    struct Case {
        int32_t clientW, clientH, displayW, displayH;
        bool fullscreen;
        double width, height;
    } screens[] = {
        {0, 0, 0, 0, false, 640, 480},
        {800, 600, 1920, 1080, false, 800, 600},
        {800, 600, 1920, 1080, true, 1920, 1080},
    };
    for (const Case& s : screens) {
        {
            WindowMetrics m = Window_Metrics();
            m.client.width = s.clientW;
            m.client.height = s.clientH;
            m.display.width = s.displayW;
            m.display.height = s.displayH;
            m.fullscreen = s.fullscreen;
            Window_SetMetrics(m);
        }
        struct Var {
            const char* name;
            double value;
        } vars[] = {{"os_type", 6},        {"os_device", -1},          {"os_version", 12.5},
                    {"os_browser", -1},    {"browser_width", s.width}, {"browser_height", s.height}};
        for (const Var& v : vars) {
            int32_t index = Variable_FindBuiltin(v.name);
            ASSERT_GE(index, Variable_FirstGlobalBuiltin()) << v.name;
            const BuiltinVariableEntry* e = Variable_GetBuiltin(index);
            EXPECT_FALSE(e->settable) << v.name;
            ScriptValue out{};
            ASSERT_TRUE(e->getter(nullptr, static_cast<int32_t>(0x80000000), &out)) << v.name;
            ASSERT_TRUE(out.is(ValueKind::Real)) << v.name;
            EXPECT_DOUBLE_EQ(out.real, v.value) << v.name;
        }
    }
    {
        WindowMetrics m = Window_Metrics();
        m.client.width = savedCw;
        m.client.height = savedCh;
        m.display.width = savedDw;
        m.display.height = savedDh;
        m.fullscreen = savedFull;
        Window_SetMetrics(m);
    }
    Variable_Free();
}

// Answers two name codes and returns null for any other. The info map then stores an empty version
// string, as checked below.
const unsigned char* FakeGlString(unsigned int name) {
    switch (name) {
        case 0x1F00: return reinterpret_cast<const unsigned char*>("Test Vendor");
        case 0x1F01: return reinterpret_cast<const unsigned char*>("Test Renderer");
        default: return nullptr;  // no context: the version is missing
    }
}

// The two machine-id paths are tried in order, and the first readable one supplies udid with its
// trailing newline intact. When neither is readable the key is absent.
TEST_F(OsQueriesTest, InfoMapHoldsGlStringsAndUdidOnlyWhenTheMachineIdIsKnown) {
    char dir[] = "/tmp/osq_info_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string idPath = std::string(dir) + "/machine-id";
    WriteText(idPath, "0123abcd\n");
    std::string missing = std::string(dir) + "/none";
    {
        PlatformSeams seams = Platform_Seams();
        seams.glString = FakeGlString;
        Platform_SetSeams(seams);
    }

    struct Case {
        const char* first;
        const char* second;
        const char* udid;
    } cases[] = {
        {idPath.c_str(), missing.c_str(), "0123abcd\n"},
        {missing.c_str(), idPath.c_str(), "0123abcd\n"},
        {missing.c_str(), missing.c_str(), "<missing>"},
    };
    for (const Case& c : cases) {
        {
            PlatformSeams seams = Platform_Seams();
            seams.machineIdPaths[0] = c.first;
            seams.machineIdPaths[1] = c.second;
            Platform_SetSeams(seams);
        }
        ScriptValue r = CallBuiltin("os_get_info");
        ASSERT_TRUE(r.is(ValueKind::Real));
        int32_t h = static_cast<int32_t>(r.real);
        EXPECT_EQ(MapString(h, "gl_vendor_string"), "Test Vendor");
        EXPECT_EQ(MapString(h, "gl_renderer_string"), "Test Renderer");
        EXPECT_EQ(MapString(h, "gl_version_string"), "");
        EXPECT_EQ(MapString(h, "udid"), c.udid);
    }
    // Frees the maps made by each os_get_info call.
    FreeAllDataStructures();
    std::remove(idPath.c_str());
    rmdir(dir);
}

// Clears the registry before registering the OS builtins. TearDown clears any pending next game so
// a launch requested here does not leak.
class OsPlayerTest : public TempHomeFixture {
protected:
    OsPlayerTest() : TempHomeFixture("osq_player", "osqproj") {}
    void SetUp() override {
        TempHomeFixture::SetUp();
        Function_FreeAll();
        InitOsFunctions();
        saved_ = MainConsole;
        MainConsole = &log_;
    }
    void TearDown() override {
        MainConsole = saved_;
        Runner_SetNextGame(nullptr, nullptr);
        Function_FreeAll();
        TempHomeFixture::TearDown();
    }
    CaptureConsole log_;
    tagIConsole* saved_ = nullptr;
};

// dvg_player_run resolves the game in the save area first and then in the bundle. When neither has
// it, the save-area path is still handed over. The running game file is recorded as the game to
// return to.
TEST_F(OsPlayerTest, RunPrefersTheSaveAreaAndFallsBackToTheBundle) {
    WriteFile(prefix_ + "saved.unx", "x");
    WriteFile("assets/bundled.unx", "x");
    char* savedGame = g_StartupPaths.gameFile;
    char first[] = "first.unx";
    g_StartupPaths.gameFile = first;
    bool savedLaunched = g_GameHandOver.launchedByGame;
    // launchedByGame is forced to false for these calls and restored afterwards.
    g_GameHandOver.launchedByGame = false;

    struct Case {
        const char* game;
        bool bundle;
    } cases[] = {{"saved.unx", false}, {"bundled.unx", true}, {"absent.unx", false}};
    for (const Case& c : cases) {
        log_.text.clear();
        ScriptValue args[4] = {ScriptValue::Real(0), ScriptValue::Real(0), ScriptValue::Real(0),
                               ScriptValue::Real(0)};
        ScriptValue_SetString(&args[0], c.game);
        ScriptValue_SetString(&args[1], "launch");
        ScriptValue r = CallBuiltin("dvg_player_run", 4, args);
        EXPECT_EQ(r.real, -12345.0) << "the result stays undefined";
        char expected[1024];
        if (c.bundle)
            LoadSave_BundlePath(expected, sizeof expected, c.game);
        else
            LoadSave_SaveAreaPath(expected, sizeof expected, c.game);
        ASSERT_NE(g_GameHandOver.nextGame, nullptr) << c.game;
        EXPECT_STREQ(g_GameHandOver.nextGame, expected) << c.game;
        ASSERT_NE(g_GameHandOver.returnGame, nullptr);
        EXPECT_STREQ(g_GameHandOver.returnGame, "first.unx");
        EXPECT_EQ(log_.text, "Launching game from dvg_player_run..\n");
        ScriptValue_Free(&args[0]);
        ScriptValue_Free(&args[1]);
    }
    g_StartupPaths.gameFile = savedGame;
    g_GameHandOver.launchedByGame = savedLaunched;
}

// dvg_player_restarted reports the inverse of passMarker. A null launch-argument string comes back
// as an empty string, not a missing value.
TEST_F(OsPlayerTest, RestartedAndLaunchArguments) {
    uint8_t savedMarker = g_RunnerFlags.passMarker;
    g_RunnerFlags.passMarker = 1;
    EXPECT_EQ(CallBuiltin("dvg_player_restarted").real, 0.0);
    g_RunnerFlags.passMarker = 0;
    EXPECT_EQ(CallBuiltin("dvg_player_restarted").real, 1.0);
    g_RunnerFlags.passMarker = savedMarker;

    char* savedArgs = g_StartupPaths.launchArguments;
    char text[] = "level=3";
    for (char* value : {text, static_cast<char*>(nullptr)}) {
        g_StartupPaths.launchArguments = value;
        ScriptValue r = CallBuiltin("dvg_player_launch_args");
        ASSERT_TRUE(r.is(ValueKind::String));
        EXPECT_STREQ(ScriptValue_Text(&r), value ? value : "");
        ScriptValue_Free(&r);
    }
    g_StartupPaths.launchArguments = savedArgs;
}

}  // namespace

}  // namespace services_os_queries_test
