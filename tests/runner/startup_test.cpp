// Whole passes of start-up and shut-down inside the test process: a game file
// written to a temp folder, a private virtual X server for the window, a
// small compiled-code descriptor of the test's own functions.
#include "engine/runner/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data/ds_handle_table.h"
#include "engine/foundation/console.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/language.h"
#include "engine/foundation/memory_manager.h"
#include "engine/instance/instance.h"
#include "engine/instance/object.h"
#include "engine/instance/timeline.h"
#include "engine/instance/variable_access.h"
#include "engine/js/js_object.h"
#include "engine/js/js_realm.h"
#include "engine/js/js_runtime.h"
#include "engine/net/async_request.h"
#include "engine/net/profiler.h"
#include "engine/platform/io_input.h"
#include "engine/platform/window.h"
#include "engine/room/room.h"
#include "engine/runner/code_load.h"
#include "engine/runner/command_line.h"
#include "engine/runner/game_file.h"
#include "engine/runner/process_entry.h"
#include "engine/runner/room_switch.h"
#include "engine/services/run_state.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/code.h"
#include "engine/script/constants.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script.h"
#include "engine/script/variable_names.h"
#include "engine/spine/spine_error_hook.h"
#include "tests/engine_fixture.h"
#include "tests/platform/xvfb_server.h"
#include "tests/skip_outside_ci.h"
#include "tools/gamepack/game_writer.h"

namespace runner_startup_test {

namespace {

// These count runs of the two code entries. They are reset only in SetUp, so across two passes
// they equal the pass number.
int g_GlobalScriptRuns = 0;
int g_RoomCodeRuns = 0;
void GlobalScript(DVObjectBase*, DVObjectBase*) { ++g_GlobalScriptRuns; }
void RoomCode(DVObjectBase*, DVObjectBase*) { ++g_RoomCodeRuns; }

// Indices 0 and 1 are kGlobalScript and kRoomCode. The list ends with an empty entry, which
// functionCount below does not count.
const CompiledFunction kFunctions[] = {
    CompiledFunction_Code("krl_GlobalScript_0", GlobalScript),
    CompiledFunction_Code("krl_Room_room_first_Create", RoomCode),
    CompiledFunction{},
};
constexpr int32_t kGlobalScript = 0;
constexpr int32_t kRoomCode = 1;

// Both reference lists end with a null pointer. "faker" is the variable name the first pass test
// later finds through findSlot.
struct Descriptor {
    CompiledNameRef vars[2] = {{"level_score", 0}, {"faker", 1}};
    CompiledNameRef builtins[1] = {{"show_debug_message", -1}};
    CompiledNameRef* varList[3] = {&vars[0], &vars[1], nullptr};
    CompiledNameRef* builtinList[2] = {&builtins[0], nullptr};
    CompiledCodeDescriptor d{};
    Descriptor() {
        d.globalVariableCount = 2;
        d.instanceVariableCount = 2;
        d.functionCount = 2;
        d.variableRefs = varList;
        d.builtinRefs = builtinList;
        d.functions = kFunctions;
        d.stackTraceHead = &g_StackTraceHead;
    }
};

// The exit hooks record a status instead of ending the test process. The passes expect none to be
// recorded.
std::vector<int> g_Exits;
void RecordExit(int status) { g_Exits.push_back(status); }
std::vector<std::string> g_Errors;
void CaptureError(const char* message) { g_Errors.emplace_back(message); }

// Replaces the device set-up through Runner_SetGraphicsInit and always reports failure.
bool FailingGraphics(unsigned long, int32_t, int32_t, uint32_t) { return false; }

// The game has one room, room_first, which is the only entry in the room order. Its creation code
// is index 1, and the global init runs code index 0.
gamepack::GameDescription OneRoomGame() {
    gamepack::GameDescription g;
    g.header.windowWidth = 160;
    g.header.windowHeight = 120;
    g.header.roomOrder = {0};
    g.globalInit = {kGlobalScript};
    gamepack::RoomDesc room;
    room.name = "room_first";
    room.creationCode = kRoomCode;
    g.rooms.push_back(room);
    return g;
}

class StartupPassTest : public EngineTest {
protected:
    static void SetUpTestSuite() { xvfb_ = new XvfbServer(); }
    static void TearDownTestSuite() {
        delete xvfb_;
        xvfb_ = nullptr;
    }

    void SetUp() override {
        EngineTest::SetUp();
        // The skip is keyed on DISPLAY, not on the suite's server.
        if (std::getenv("DISPLAY") == nullptr) SKIP_OUTSIDE_CI() << "no virtual X server";
        const char* base = std::getenv("RUNNER_TEST_TMP");
        // RUNNER_TEST_TMP, when set, chooses where the temp folder goes. mkdtemp needs a writable
        // NUL-terminated buffer, hence the vector.
        std::string pattern = std::string(base ? base : "/tmp") + "/startup_test.XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        dir_ = buf.data();
        // The game file is read from the bundle folder "assets/" of the
        // working directory.
        ASSERT_EQ(std::system(("mkdir -p '" + dir_ + "/assets'").c_str()), 0);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd_ = cwd;
        // The runner resolves "game.unx" under assets/ of the working directory, so the test moves
        // into the temp folder. TearDown moves back.
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        g_GlobalScriptRuns = 0;
        g_RoomCodeRuns = 0;
        // This is the baseline that ExpectEverythingReleased compares live script objects against.
        liveObjects_ = ObjectTable_View().live;
        g_Exits.clear();
        g_Errors.clear();
        Error_SetExitHook(RecordExit);
        GameFile_SetExitHook(RecordExit);
        // The passes open a real window: its dialogs (the error box among
        // them) are answered at once instead of waiting for a click.
        setenv("RUNNER_TEST_DIALOG_ANSWER", "0", 1);
    }

    void TearDown() override {
        // A failed ASSERT can leave a pass started. Ending it here keeps the next test from
        // inheriting its state.
        if (passOpen_) EndPass();
        unsetenv("RUNNER_TEST_DIALOG_ANSWER");
        Runner_SetGraphicsInit(nullptr);
        // "-debugoutput" holds across parses: later tests start without it.
        g_StartupOptions.debugOutput = false;
        Console_SetDebugOutput(false);
        Error_SetExitHook(nullptr);
        Error_SetCaptureHook(nullptr);
        GameFile_SetExitHook(nullptr);
        if (!savedCwd_.empty()) {
            EXPECT_EQ(chdir(savedCwd_.c_str()), 0);
        }
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
        EngineTest::TearDown();
    }

    // Returns the bare name the command line uses, since the runner finds it under assets/.
    std::string WriteGame(const gamepack::GameDescription& game) {
        const std::string path = dir_ + "/assets/game.unx";
        std::vector<uint8_t> bytes = gamepack::WriteGame(game);
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f == nullptr) return path;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return "game.unx";
    }

    // The restart loop's steps up to the main loop.
    void StartPass(const std::string& commandLine) {
        // Steps run in this order: memory manager, command line, runner init, compiled-code
        // descriptor, then start.
        MemoryManager::Init();
        CommandLine_Parse(commandLine.c_str());
        ASSERT_TRUE(Runner_Init());
        GameFile_SetDescriptor(desc_.d);
        // Marked open before Runner_Start, so even a start that fails part-way is ended in
        // TearDown.
        passOpen_ = true;
        Runner_Start();
    }

    // The restart loop's steps after the main loop.
    void EndPass() {
        // Runs the shut-down steps in this order. The window is destroyed before the run state is
        // released.
        passOpen_ = false;
        Run_GameEnd();
        Runner_EndServices();
        Runner_Finalise();
        Window_Destroy();
        Run_ReleaseState();
    }

    static XvfbServer* xvfb_;
    Descriptor desc_;
    std::string dir_;
    std::string savedCwd_;
    int32_t liveObjects_ = 0;
    bool passOpen_ = false;
};

XvfbServer* StartupPassTest::xvfb_ = nullptr;

// After a pass every table is empty again, so that the next pass starts clean.
// Script objects are counted against the number alive before the pass (the
// collector's clean-up may also release objects other tests left behind).
void ExpectEverythingReleased(int32_t liveObjectsBefore) {
    struct Check {
        const char* what;
        int64_t count;
    };
    const Check checks[] = {
        {"builtins", Function_Count()},
        {"constants", Code_Constant_Count()},
        {"built-in variables", Variable_BuiltinCount()},
        {"global variable names", Code_Variable_GlobalListCount()},
        {"rooms", Room_Count()},
        {"instance ids", Instance_IdMapCount()},
        {"objects", Object_Count()},
        {"scripts", Script_Count()},
        {"timelines", TimeLine_Count()},
        {"code objects", Code_TableCount()},
        {"languages", Language_Table().languageCount},
        {"async records", AsyncRequest_Count()},
        {"ds maps", DsMap_CountUsed()},
        {"script objects made by the pass", std::max(0, ObjectTable_View().live - liveObjectsBefore)},
        {"game image bytes", GameFile_Size()},
    };
    for (const Check& c : checks) EXPECT_EQ(c.count, 0) << c.what;
    EXPECT_EQ(GC_GetGlobalObject(), nullptr);
    EXPECT_EQ(GameFile_Image(), nullptr);
    EXPECT_EQ(g_StartupPaths.gameFile, nullptr);
    EXPECT_EQ(Runner_ErrorForm(), nullptr);
    EXPECT_EQ(Room_Current(), nullptr);
    EXPECT_FALSE(g_RunState.running);
    EXPECT_EQ(g_Profiler.DumpFileName(), nullptr);
}

TEST_F(StartupPassTest, PassStartsTheGameAndShutDownEmptiesEveryTableTwice) {
    const std::string game = WriteGame(OneRoomGame());
    // A second pass in the same process must start from the tables the first left empty.
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        StartPass("-game " + game);
        EXPECT_TRUE(g_RunState.running);
        EXPECT_FALSE(g_RunState.paused);
        EXPECT_EQ(g_GlobalScriptRuns, pass);
        EXPECT_EQ(g_RoomCodeRuns, pass);
        EXPECT_EQ(Room_CurrentIndex, 0);
        EXPECT_TRUE(Runner_ErrorFormReady());
        EXPECT_TRUE(Window_Exists());
        // The audio system's status event waits for the first asynchronous sweep.
        EXPECT_EQ(AsyncRequest_Count(), 1);
        // The builtin families registered while the header was read.
        for (const char* name : {"game_end", "show_debug_message", "krl_release_mode", "ds_map_create"}) {
            int32_t id = -1;
            EXPECT_TRUE(Function_Find(name, &id) && id >= 0) << name;
        }
        // Script objects find their properties through the variable names.
        const ObjectServices& services = Object_GetServices();
        ASSERT_NE(services.findSlot, nullptr);
        EXPECT_GE(services.findSlot("faker"), 0);
        EXPECT_EQ(services.findSlot("no_such_property"), -1);
        // An unknown name is added on request, and a later plain lookup returns the same slot.
        const int32_t added = services.findOrAddSlot("no_such_property");
        EXPECT_GE(added, 0);
        EXPECT_EQ(services.findSlot("no_such_property"), added);

        EndPass();
        ExpectEverythingReleased(liveObjects_);
        EXPECT_TRUE(g_Exits.empty());
    }
}

// With the object model the collector owns every script object, instances
// among them, and runs its release thread; shut-down must stop the thread and
// release each object exactly once.
TEST_F(StartupPassTest, ObjectModelPassReleasesEveryObjectOnce) {
    gamepack::GameDescription g = OneRoomGame();
    // Bit 15 of the header's info flags is the object-model bit. Instance 100001 is placed in the
    // room so the collector owns an instance.
    g.header.infoFlags = 1u << 15;
    gamepack::ObjectDesc thing;
    thing.name = "o_thing";
    g.objects = {thing};
    gamepack::RoomInstanceDesc placed;
    placed.object = 0;
    placed.id = 100001;
    g.rooms[0].instances = {placed};
    const std::string game = WriteGame(g);
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        StartPass("-game " + game);
        EXPECT_TRUE(g_RunState.running);
        EXPECT_TRUE(GC_IsEnabled());
        EXPECT_NE(Instance_FindById(100001), nullptr);
        EndPass();
        EXPECT_FALSE(GC_ThreadRunning());
        ExpectEverythingReleased(liveObjects_);
    }
}

// The object runtime's built-ins exist only for a game whose header sets the
// object-model bit; a free name the global object lacks is found in "kr",
// the global object's outer scope. The pass's end forgets the runtime.
TEST_F(StartupPassTest, ObjectRuntimeIsBuiltOnlyWithTheHeaderBit) {
    // The same game is run without the bit and with it.
    for (const uint32_t flags : {0u, 1u << 15}) {
        const bool on = flags != 0;
        SCOPED_TRACE(on ? "object model on" : "object model off");
        gamepack::GameDescription g = OneRoomGame();
        g.header.infoFlags = flags;
        StartPass("-game " + WriteGame(g));
        DVObjectBase* global = GC_GetGlobalObject();
        ASSERT_NE(global, nullptr);
        EXPECT_EQ(JS_Intrinsic(JSIntrinsic::ObjectPrototype) != nullptr, on);
        EXPECT_EQ(global->HasProperty("Object"), on);
        EXPECT_EQ(global->HasProperty("TypeError"), on);
        if (on) {
            ASSERT_NE(JS_Intrinsic(JSIntrinsic::KrObject), nullptr);
            EXPECT_EQ(global->outerScope, JS_Intrinsic(JSIntrinsic::KrObject));
            EXPECT_EQ(global->prototype, JS_Intrinsic(JSIntrinsic::ObjectPrototype));
            // Names that are also built-in variables have property slots too.
            EXPECT_TRUE(global->HasProperty("undefined"));
            for (const char* name : {"fps", "room"}) {
                ScriptValue accessor;
                JS_Object_GetOwnProperty(JS_Intrinsic(JSIntrinsic::KrObject), &accessor, name);
                EXPECT_TRUE(accessor.is(ValueKind::Object) && accessor.obj->objectKind == ObjectKind::Accessor)
                    << name;
            }
            // A constructor's prototype slot and its "length" are two cells.
            ScriptValue object;
            ASSERT_TRUE(JS_GetProperty(global, &object, "Object"));
            ASSERT_TRUE(object.is(ValueKind::Object));
            // Slot 0 of the Object constructor holds its prototype, and "length" is a separate
            // property.
            const ScriptValue* prototypeSlot = object.obj->FindSlot(0);
            ASSERT_NE(prototypeSlot, nullptr);
            EXPECT_EQ(prototypeSlot->obj, JS_Intrinsic(JSIntrinsic::ObjectPrototype));
            ScriptValue length;
            ASSERT_TRUE(JS_GetProperty(object.obj, &length, "length"));
            EXPECT_TRUE(length.is(ValueKind::Real));
            EXPECT_EQ(length.real, 1.0);
            int32_t builtin = -1;
            ASSERT_TRUE(Function_Find("game_end", &builtin));
            const int32_t slot = Object_GetServices().findSlot("game_end");
            ASSERT_GE(slot, 0);
            ScriptValue found;
            // Looking up "game_end" as a variable in slot kUserVariableBase + slot gives a script
            // reference. Its native pointer must be the registered builtin's function.
            EXPECT_TRUE(Variable_GetScoped(kUserVariableBase + slot, kNoArrayIndex, &found));
            ASSERT_TRUE(found.is(ValueKind::Object));
            BuiltinFunction function = nullptr;
            Function_GetEntry(builtin, nullptr, &function, nullptr);
            EXPECT_EQ(reinterpret_cast<void*>(static_cast<CScriptRef*>(found.obj)->native),
                      reinterpret_cast<void*>(function));
        } else {
            EXPECT_EQ(global->outerScope, nullptr);
        }
        EndPass();
        EXPECT_EQ(JS_Intrinsic(JSIntrinsic::ObjectPrototype), nullptr);
        EXPECT_EQ(JS_Intrinsic(JSIntrinsic::KrObject), nullptr);
        ExpectEverythingReleased(liveObjects_);
    }
}

TEST_F(StartupPassTest, GameEndCodeOutlivesTheReleaseOfTheRunState) {
    StartPass("-game " + WriteGame(OneRoomGame()));
    // The exit code set during the pass must survive EndPass.
    g_RunState.exitCode = 7;
    EndPass();
    EXPECT_EQ(g_RunState.exitCode, 7);
    EXPECT_FALSE(g_RunState.running);
    g_RunState.exitCode = 0;
}

TEST_F(StartupPassTest, GameWithoutRoomsStillPrepares) {
    gamepack::GameDescription g = OneRoomGame();
    // With no rooms the global script still runs once, and no room becomes current.
    g.header.roomOrder.clear();
    g.rooms.clear();
    StartPass("-game " + WriteGame(g));
    EXPECT_TRUE(g_RunState.running);
    EXPECT_EQ(g_GlobalScriptRuns, 1);
    EXPECT_EQ(Room_Current(), nullptr);
    EndPass();
    ExpectEverythingReleased(liveObjects_);
}

TEST_F(StartupPassTest, FailedLoadOrPrepareStepLeavesTheGameStopped) {
    struct Case {
        const char* name;
        void (*spoil)(gamepack::GameDescription& g);
        const char* message;      // on the main console
        const char* lastStepLine;  // the last prepare line logged, or null
    };
    // Each case spoils the game in its own way. The first adds a chunk with an unknown id. The
    // second gives a script code index 40, past the two compiled functions.
    const Case cases[] = {
        {"unknown chunk", [](gamepack::GameDescription& g) { g.extra.push_back({"ABCD", {1, 2, 3, 4}}); },
         "Failed to load the game\n", nullptr},
        {"script without code",
         [](gamepack::GameDescription& g) { g.scripts = {{true, "scr_missing", 40}}; },
         "ShowMessage: Failed to compile the scripts.\n", "Script_Prepare() \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_GlobalScriptRuns = 0;
        gamepack::GameDescription g = OneRoomGame();
        c.spoil(g);
        Error_SetCaptureHook(CaptureError);
        ::testing::internal::CaptureStdout();
        // With -debugoutput the step lines are expected in the captured stdout, where the checks
        // below look for them.
        StartPass("-game " + WriteGame(g) + " -debugoutput log.txt");
        std::fflush(stdout);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.message), std::string::npos);
        EXPECT_FALSE(g_RunState.running);
        EXPECT_EQ(g_RunState.exitCode, 1);  // the process ends non-zero
        EXPECT_EQ(g_RoomCodeRuns, 0);
        // Neither Run_Start nor TimeLine_Prepare may appear, so a failure stops the steps after
        // it. For the script case, "Script_Prepare() " is the last step logged.
        EXPECT_EQ(out.find("Run_Start\n"), std::string::npos);
        EXPECT_EQ(out.find("TimeLine_Prepare() \n"), std::string::npos);
        if (c.lastStepLine != nullptr) {
            EXPECT_NE(out.find(c.lastStepLine), std::string::npos);
        }
        EndPass();
        Error_SetCaptureHook(nullptr);
        ExpectEverythingReleased(liveObjects_);
    }
}

// A file whose first pass fails (here a string table that lists more strings
// than it holds) stops the start-up before any window opens, and the process
// ends non-zero.
TEST_F(StartupPassTest, FailedFirstPassStopsBeforeTheWindow) {
    gamepack::GameDescription g = OneRoomGame();
    // The chunk's only content is a four-byte count with no strings after it.
    g.extra.push_back({"STRG", {0xFF, 0xFF, 0xFF, 0x7F}});
    ::testing::internal::CaptureStdout();
    StartPass("-game " + WriteGame(g) + " -debugoutput log.txt");
    std::fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Corrupt game file: STRG chunk lists more strings than it holds\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Failed to load the game\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Create Window\n"), std::string::npos);
    EXPECT_FALSE(Window_Exists());
    EXPECT_EQ(out.find("LoadGameData()\n"), std::string::npos);
    EXPECT_FALSE(g_RunState.running);
    EXPECT_EQ(g_RunState.exitCode, 1);
    EXPECT_EQ(g_GlobalScriptRuns, 0);
    EndPass();
    EXPECT_EQ(g_RunState.exitCode, 1) << "kept through the shut-down";
    g_RunState.exitCode = 0;
    ExpectEverythingReleased(liveObjects_);
}

// Errors the skeletal-animation loader counted are reported once, together,
// as a non-fatal error: the game still starts.
TEST_F(StartupPassTest, SkeletonErrorsAreReportedOnceWithoutStoppingTheGame) {
    // Two errors are counted before the pass. Start-up must report them once, naming the count and
    // the last message, and then reset the count to 0.
    Spine_ResetErrors();
    Spine_ErrorHook("first atlas is broken");
    Spine_ErrorHook("second atlas is broken");
    ::testing::internal::CaptureStdout();
    StartPass("-game " + WriteGame(OneRoomGame()));
    std::fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string expected =
        "ERROR!!! :: Spine Errors Detected: 2 errors found - last error:\nsecond atlas is broken\n see console output "
        "for further errors\n";
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    // Searching again after the first match finds nothing, so the report appears only once.
    EXPECT_EQ(out.find(expected, out.find(expected) + 1), std::string::npos);
    EXPECT_TRUE(g_RunState.running);
    EXPECT_TRUE(g_Exits.empty());
    EXPECT_EQ(Spine_ErrorCount(), 0);
    EndPass();
}

TEST_F(StartupPassTest, GraphicsDeviceFailureSkipsThePreparation) {
    // When the device fails, the global script does not run and no rooms are loaded.
    Runner_SetGraphicsInit(FailingGraphics);
    StartPass("-game " + WriteGame(OneRoomGame()));
    EXPECT_FALSE(g_RunState.running);
    EXPECT_EQ(g_GlobalScriptRuns, 0);
    EXPECT_EQ(Room_Count(), 0);
    EndPass();
    ExpectEverythingReleased(liveObjects_);
}

TEST_F(StartupPassTest, ProfilerStartsOnlyWhenTheHeaderAllowsDebugOutput) {
    // The header's debugOutputDisabled byte decides whether -profiledump gives the profiler a dump
    // file name.
    for (uint8_t disabled : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(disabled);
        gamepack::GameDescription g = OneRoomGame();
        g.header.debugOutputDisabled = disabled;
        const std::string dump = dir_ + "/profile.txt";
        StartPass("-game " + WriteGame(g) + " -profiledump " + dump + " 5");
        if (disabled == 0) {
            ASSERT_NE(g_Profiler.DumpFileName(), nullptr);
            EXPECT_EQ(std::string(g_Profiler.DumpFileName()), dump);
        } else {
            EXPECT_EQ(g_Profiler.DumpFileName(), nullptr);
        }
        EndPass();
        ExpectEverythingReleased(liveObjects_);
    }
}

// The reporter's environment comes from the command line of each pass.
TEST(StartupServicesTest, ErrorEnvironmentFollowsTheCommandLine) {
    struct Case {
        const char* commandLine;
        bool dialogs;
        bool headless;
    };
    const Case cases[] = {
        {"-game game.unx", true, false},
        {"-noerrors -game game.unx", false, false},
        {"-headless -game game.unx", true, true},
    };
    const int32_t liveObjects = ObjectTable_View().live;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        // These two options hold across parses; each case starts without them.
        g_StartupOptions.headless = false;
        g_StartupOptions.noErrors = false;
        MemoryManager::Init();
        CommandLine_Parse(c.commandLine);
        ASSERT_TRUE(Runner_Init());
        const ErrorEnvironment& env = Error_GetEnvironment();
        EXPECT_EQ(env.dialogsEnabled, c.dialogs);
        EXPECT_EQ(env.headless, c.headless);
        EXPECT_EQ(env.clearInput, &IO_Clear);
        EXPECT_NE(env.stopGame, nullptr);
        EXPECT_EQ(MemoryManager::FatalErrorHook, &Error_AllocationFailed);
        EXPECT_EQ(Function_GetLookups().findScript, &Script_Find);
        // stopGame asks the main loop to stop the game.
        g_RunState.newRoom = ROOM_NONE;
        env.stopGame();
        EXPECT_EQ(g_RunState.newRoom, ROOM_ABORT);
        Runner_Finalise();
        Run_ReleaseState();
        ExpectEverythingReleased(liveObjects);
    }
    CommandLine_Parse(nullptr);
    // The options and the reporter's environment are put back, with dialogs on and headless off,
    // for the tests that follow.
    g_StartupOptions.headless = false;
    g_StartupOptions.noErrors = false;
    Error_GetEnvironment().headless = false;
    Error_GetEnvironment().dialogsEnabled = true;
}

// The built-in constants follow the runner's Steam flag ("-steam") and the
// header's major version as they stand when the pass starts.
TEST(StartupServicesTest, BuiltinConstantsFollowSteamFlagAndHeaderVersion) {
    struct Case {
        const char* commandLine;
        bool format2;
        bool nativeCalls;  // dll_cdecl is defined
        bool version2;     // tf_linear is defined
    };
    const Case cases[] = {
        {"-game game.unx", false, true, false},
        {"-steam -game game.unx", false, false, false},
        {"-steam -game game.unx", true, false, true},
        {"-game game.unx", true, true, true},
    };
    // Holds the header's version flag so it can be restored after the cases change it.
    const bool savedClock = Header_State().format2;
    const int32_t liveObjects = ObjectTable_View().live;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.commandLine) + (c.format2 ? " version 2" : " version 1"));
        // "-steam" holds across parses; each case starts without it.
        g_StartupOptions.steam = false;
        // Set before Runner_Init because the constants follow the header as it stands when the
        // pass starts.
        Header_StateForLoad().format2 = c.format2;
        MemoryManager::Init();
        CommandLine_Parse(c.commandLine);
        ASSERT_TRUE(Runner_Init());
        // dll_cdecl is absent under -steam, and tf_linear exists only with version 2.
        EXPECT_EQ(Code_Constant_Lookup("dll_cdecl") != nullptr, c.nativeCalls);
        EXPECT_EQ(Code_Constant_Lookup("tf_linear") != nullptr, c.version2);
        Runner_Finalise();
        Run_ReleaseState();
        ExpectEverythingReleased(liveObjects);
    }
    CommandLine_Parse(nullptr);
    g_StartupOptions.steam = false;
    Header_StateForLoad().format2 = savedClock;
}

}  // namespace

}  // namespace runner_startup_test
