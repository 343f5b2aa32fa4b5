// What the remote debugger learns of a running game from the areas it reads: the
// structure upload of a small game (objects with their events, rooms with
// their creation code, timelines, code-locals and the string table), the
// render state and surfaces of a break-state snapshot, surface and texture
// page pixels, watch expressions and a conditional breakpoint, each asked
// for by a loopback debugger.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/surface.h"
#include "engine/gfx/texture_page.h"
#include "engine/foundation/game_header.h"
#include "engine/debugger/debugger.h"
#include "engine/debugger/server/debugger_commands.h"
#include "engine/debugger/server/debugger_records.h"
#include "engine/debugger/server/debugger_wire.h"
#include "engine/net/network.h"
#include "engine/net/profiler.h"
#include "engine/runner/debug_side_file.h"
#include "engine/runner/main_loop.h"
#include "engine/services/run_state.h"
#include "engine/runner/startup.h"
#include "engine/runner/test_hooks.h"
#include "engine/vm/vm.h"
#include "tests/gfx_support/recording_device.h"
#include "tests/debugger/debug_client.h"
#include "tests/hang_guard.h"
#include "tests/runner/step_fixture.h"
#include "tests/vm/bytecode_assembler.h"

namespace debugger_debugger_host_test {

using namespace step_test;
using namespace debug_client;

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

// Two objects (obj_b a persistent, invisible child of obj_a), a room with
// creation code and three placed instances (two with creation code), an
// empty second room, a timeline of two moments and one code-locals group.
gamepack::GameDescription SmallGame() {
    gamepack::GameDescription g = BaseGame();
    g.header.roomOrder = {0, 1};
    gamepack::ObjectDesc a;
    a.name = "obj_a";
    a.solid = true;
    a.depth = 5;
    a.events = {Ev(0, 0, kLog), Ev(3, 2, kHook)};
    gamepack::ObjectDesc b;
    b.name = "obj_b";
    b.visible = false;
    b.persistent = true;
    b.parent = 0;
    b.mask = 3;
    b.events = {Ev(8, 0, kHook2)};
    g.objects = {a, b};
    gamepack::RoomDesc r0;
    r0.name = "room0";
    r0.creationCode = kRoomCode;
    gamepack::RoomInstanceDesc p1;
    p1.object = 0;
    p1.id = 100001;
    p1.creationCode = kInstanceCode;
    gamepack::RoomInstanceDesc p2;
    p2.object = 1;
    p2.id = 100002;
    gamepack::RoomInstanceDesc p3;
    p3.object = 0;
    p3.id = 100003;
    p3.creationCode = kHook2;
    r0.instances = {p1, p2, p3};
    gamepack::RoomDesc r1;
    r1.name = "room1";
    g.rooms = {r0, r1};
    gamepack::TimelineDesc t;
    t.name = "tl_one";
    t.moments = {{3, {}, kLog}, {10, {}, kHook}};
    g.timelines = {t};
    g.codeLocals = {{"log_event", {"first", "second"}}};
    return g;
}

// A side file whose instance-code name list holds one name.
void LoadSideFile() {
    const std::string name = "inst_code_one";
    std::string data = Words({1, 0});  // count 1, the name's offset (patched)
    const uint32_t nameOffset = 8 + 8 + static_cast<uint32_t>(data.size());
    std::memcpy(&data[4], &nameOffset, 4);
    data += name + std::string(1, '\0');
    std::string file = std::string("DBUG") + Words({static_cast<uint32_t>(8 + data.size())}) + "INST" +
                       Words({static_cast<uint32_t>(data.size())}) + data;
    auto* image = static_cast<uint8_t*>(MM_ALLOC(file.size()));
    std::memcpy(image, file.data(), file.size());
    DebugSideFile_Read(image, static_cast<uint32_t>(file.size()));
}

struct EventEntry {
    uint32_t number, codeIndex;
    std::string codeName;
    bool operator==(const EventEntry& o) const {
        return number == o.number && codeIndex == o.codeIndex && codeName == o.codeName;
    }
};

struct ObjectEntry {
    uint32_t index, flags, sprite, mask, depth, parent;
    std::map<int, std::vector<EventEntry>> events;  // by event type, non-empty lists only
};

int g_ProbeCalls = 0;
double g_ProbeValue = 0;
void F_DbgProbe(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ++g_ProbeCalls;
    result.setReal(g_ProbeValue);
}

class DebuggerHostTest : public StepTest {
protected:
    void TearDown() override {
        if (client_) client_->Close();
        client_.reset();
        DebugSideFile_Release();
        StepTest::TearDown();
    }
    // Starts the game, then a debugger server and a logged-in client.
    void Connect(const gamepack::GameDescription& g) {
        Start(g);
        Debug_SetPort(0);
        DebugServer_Create(true);
        ASSERT_TRUE(DbgServer());
        client_ = std::make_unique<DebugClient>(Debug_ListeningPort(), true);
        ASSERT_TRUE(client_->LogIn());
        const int64_t start = Timing_Time();
        while (!Debug_IsConnected() && Timing_Time() - start < test_support::HangGuardMicroseconds()) Debug_Tick();
        ASSERT_TRUE(Debug_IsConnected());
    }
    void Pause() {
        ASSERT_TRUE(client_->Send(Request(3, "")));
        const int64_t start = Timing_Time();
        while (!Debugger_IsPaused() && Timing_Time() - start < test_support::HangGuardMicroseconds()) Debug_Tick();
        ASSERT_TRUE(Debugger_IsPaused());
    }
    std::unique_ptr<DebugClient> client_;
};

// ---------------------------------------------------------------------------

// A debugger's status request with flag bit 0 (profile) against a game whose
// header disables debugging, or allows it: the profiler is set up by the
// main loop's start only when allowed, and the request turns it on only
// then; either way the game's frames keep running their steps.
class ProfileFlagTest : public DebuggerHostTest {
protected:
    void TearDown() override {
        TestHooks_ClearOverrides();
        g_Profiler.Free();
        DebuggerHostTest::TearDown();
    }
    void Run(uint8_t debuggingDisabled) {
        gamepack::GameDescription g = SmallGame();
        g.header.debugOutputDisabled = debuggingDisabled;
        Connect(g);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Header_State().header.debugOutputDisabled, debuggingDisabled);
        Run_Start();
        TestHookOverrides hooks;
        hooks.noPacing = true;
        TestHooks_SetOverrides(hooks);
        int32_t steps = 0;
        g_Hook = [&steps](CInstance*) { ++steps; };

        ASSERT_TRUE(client_->Send(Request(1, Words({0x51, 1}))));  // tag, flags: profile
        const std::string status = client_->Reply();
        DebugReplyReader r(status, 12);
        EXPECT_EQ(r.U32(), 0u);     // not paused
        EXPECT_EQ(r.U32(), 0x51u);  // the tag comes back
        for (int i = 0; i < 3; ++i) Run_Frame();

        const bool profiling = debuggingDisabled == 0;
        EXPECT_EQ(g_Profiler.IsActive(), profiling);
        EXPECT_EQ(CProfiler::enabled, profiling);
        EXPECT_TRUE(g_RunState.running);
        EXPECT_EQ(steps, 9);  // obj_a twice and its child obj_b, three frames
        ASSERT_TRUE(client_->Send(Request(1, Words({0x52, 1}))));
        EXPECT_FALSE(client_->Reply().empty());
        g_Hook = nullptr;
    }
};

TEST_F(ProfileFlagTest, StaysOffInAGameWhoseHeaderDisablesDebugging) { Run(1); }
TEST_F(ProfileFlagTest, TurnsOnInAGameThatAllowsDebugging) { Run(0); }

TEST_F(DebuggerHostTest, StructureUploadDescribesTheGamesObjectsRoomsTimelinesAndNames) {
    LoadSideFile();
    Connect(SmallGame());
    ASSERT_FALSE(Header_State().format2);  // the string table is sent too
    ASSERT_TRUE(client_->Send(Request(2, "")));
    const std::string reply = client_->Reply();
    DebugReplyReader r(reply);
    EXPECT_EQ(r.U32(), kDebugReplyMagic);
    EXPECT_EQ(r.U32(), reply.size());
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.Tag(), "VER_");
    EXPECT_EQ(r.U32(), 9u);
    EXPECT_EQ(r.U32(), 6u);

    ASSERT_EQ(r.Tag(), "CODE");
    const uint32_t codes = r.U32();
    EXPECT_EQ(codes, static_cast<uint32_t>(Code_ListCount()));
    for (uint32_t i = 0; i < codes && r.ok; ++i) {
        r.U32();
        r.Str();
        const uint32_t n = r.U32();
        r.Bytes((n + 3) & ~3u);
    }

    ASSERT_EQ(r.Tag(), "OBJ_");
    std::map<std::string, ObjectEntry> objects;
    const uint32_t objectCount = r.U32();
    for (uint32_t i = 0; i < objectCount && r.ok; ++i) {
        ObjectEntry o{};
        o.index = r.U32();
        o.flags = r.U32();
        o.sprite = r.U32();
        o.mask = r.U32();
        o.depth = r.U32();
        o.parent = r.U32();
        const std::string name = r.Str();
        for (int type = 0; type < 15; ++type) {
            const uint32_t n = r.U32();
            for (uint32_t k = 0; k < n && r.ok; ++k) {
                EventEntry e;
                e.number = r.U32();
                e.codeIndex = r.U32();
                r.U64();  // compiled code has no bytecode to address
                e.codeName = r.Str();
                o.events[type].push_back(e);
            }
        }
        objects[name] = o;
    }
    ASSERT_EQ(objectCount, 2u);
    const ObjectEntry& a = objects["obj_a"];
    EXPECT_EQ(a.index, 0u);
    EXPECT_EQ(a.flags, 3u);  // solid, visible
    EXPECT_EQ(a.sprite, kNone);
    EXPECT_EQ(a.mask, kNone);
    EXPECT_EQ(a.depth, 5u);
    EXPECT_EQ(a.parent, kNone);
    const std::map<int, std::vector<EventEntry>> aEvents = {{0, {{0, kLog, "log_event"}}},
                                                            {3, {{2, kHook, "hook"}}}};
    EXPECT_EQ(a.events, aEvents);
    const ObjectEntry& b = objects["obj_b"];
    EXPECT_EQ(b.index, 1u);
    EXPECT_EQ(b.flags, 4u);  // persistent, invisible
    EXPECT_EQ(b.mask, 3u);
    EXPECT_EQ(b.parent, 0u);
    // Its own Draw handler and those it inherits from obj_a.
    const std::map<int, std::vector<EventEntry>> bEvents = {
        {0, {{0, kLog, "log_event"}}}, {3, {{2, kHook, "hook"}}}, {8, {{0, kHook2, "hook2"}}}};
    EXPECT_EQ(b.events, bEvents);

    ASSERT_EQ(r.Tag(), "SCRT");
    EXPECT_EQ(r.U32(), 0u);

    ASSERT_EQ(r.Tag(), "FUNC");
    const uint32_t builtins = r.U32();
    EXPECT_EQ(builtins, static_cast<uint32_t>(Function_Count()));
    for (uint32_t i = 0; i < builtins && r.ok; ++i) r.Str();
    const uint32_t builtinVariables = r.U32();  // format 1 only
    for (uint32_t i = 0; i < builtinVariables && r.ok; ++i) r.Str();
    for (int list = 0; list < 2; ++list) {
        const uint32_t n = r.U32();
        for (uint32_t i = 0; i < n && r.ok; ++i) {
            r.U32();
            r.Str();
        }
    }
    EXPECT_EQ(r.U32(), 1u);  // one code-locals group
    EXPECT_EQ(r.Str(), "log_event");
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.S32(), 200000);
    EXPECT_EQ(r.Str(), "first");
    EXPECT_EQ(r.S32(), 200001);
    EXPECT_EQ(r.Str(), "second");
    EXPECT_EQ(r.U64(), reinterpret_cast<uint64_t>(GameFile_StringOffsets()));
    const uint32_t strings = r.U32();
    EXPECT_EQ(strings, GameFile_StringCount());
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < strings && r.ok; ++i) texts.push_back(r.Str());
    for (const char* expected : {"obj_a", "room1", "tl_one", "first"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;

    ASSERT_EQ(r.Tag(), "CCOD");
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.Str(), "room0");
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(kRoomCode));
    r.U64();
    EXPECT_EQ(r.U32(), 2u);  // the instances with creation code
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(kInstanceCode));
    r.U64();
    EXPECT_EQ(r.Str(), "inst_code_one");
    EXPECT_EQ(r.U32(), 100001u);
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(kHook2));
    r.U64();
    EXPECT_EQ(r.Str(), "<null>");  // beyond the side file's list
    EXPECT_EQ(r.U32(), 100003u);
    EXPECT_EQ(r.Str(), "room1");
    EXPECT_EQ(r.U32(), kNone);
    EXPECT_EQ(r.U32(), 0u);

    ASSERT_EQ(r.Tag(), "TMLN");
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.Str(), "tl_one");
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(kLog));
    r.U64();
    EXPECT_EQ(r.U32(), 10u);
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(kHook));
    r.U64();
    EXPECT_TRUE(r.AtEnd());
}

// ---------------------------------------------------------------------------

TEST_F(DebuggerHostTest, BreakStateCarriesRenderStateAndSurfacesAndPixelsAreSent) {
    Connect(OneObjectOneRoom({}));
    RecordingDevice_Start();
    Draw_SetColour(0x123456);
    Draw_SetAlpha(0.5f);
    RenderStateCache::SetState(12, 0);
    RenderStateCache::SetState(14, 7);
    const int32_t surface = Surface_Create(8, 4, -1);
    ASSERT_GE(surface, 0);
    const uint8_t texels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const int32_t page = TexturePage_Create(2, 2, texels, 16);
    ASSERT_GE(page, 0);
    Pause();

    struct Case {
        int32_t flags;
        bool renderState, surfaces;
    };
    for (const Case& k : std::vector<Case>{{0, false, false}, {2, true, false}, {4, false, true}, {6, true, true}}) {
        SCOPED_TRACE(k.flags);
        const std::string reply = client_->Exchange(11, Words({static_cast<uint32_t>(k.flags)}));
        DebugReplyReader r(reply, 12);
        EXPECT_EQ(r.U32(), 1u);  // paused
        r.U32();
        r.U64();
        EXPECT_EQ(r.U64(), 0xFFFFFFFFFFFFFFFFull);  // no break frame
        EXPECT_EQ(r.U32(), 0u);                     // no globals asked for
        r.Str();                                    // the console echo
        for (int i = 0; i < 6; ++i) r.U32();        // data-structure counts
        EXPECT_EQ(r.U32(), 0u);                     // no instance list asked for
        if (k.renderState) {
            EXPECT_EQ(r.U32(), 38u);
            std::vector<int32_t> states;
            for (int i = 1; i <= 35; ++i) states.push_back(r.S32());
            EXPECT_EQ(states[12 - 1], 0);
            EXPECT_EQ(states[14 - 1], 7);
            EXPECT_EQ(r.U32(), Draw_GetColour());
            EXPECT_EQ(Draw_GetColour() & 0xFFFFFFu, 0x123456u);
            EXPECT_EQ(r.U32(), 127u);  // the draw alpha byte
            EXPECT_EQ(r.U32(), 0u);    // not in 3D mode
        } else {
            EXPECT_EQ(r.U32(), 0u);
        }
        if (k.surfaces) {
            EXPECT_EQ(r.S32(), TexturePage_Count());
            EXPECT_EQ(r.S32(), Surface_ApplicationId());
            EXPECT_EQ(r.U32(), 1u);
            EXPECT_EQ(r.U32(), static_cast<uint32_t>(surface));
        } else {
            EXPECT_EQ(r.U32(), 0u);
        }
        EXPECT_EQ(r.Str(), "");  // no pending error
        EXPECT_TRUE(r.AtEnd());
    }

    // Pixels: a surface (its render target), a texture page, and ids that
    // name nothing.
    const std::string pixels = client_->Exchange(
        18, Words({4, static_cast<uint32_t>(surface), 0, static_cast<uint32_t>(page), 1, 999, 0, 999, 1}));
    DebugReplyReader r(pixels, 12);
    EXPECT_EQ(r.U32(), 4u);
    EXPECT_EQ(r.S32(), Surface_GetTexture(surface));
    EXPECT_EQ(r.S32(), surface);
    EXPECT_EQ(r.U32(), 8u);
    EXPECT_EQ(r.U32(), 4u);
    EXPECT_EQ(r.U32(), 128u);
    r.Bytes(128);
    EXPECT_EQ(r.S32(), page);
    EXPECT_EQ(r.S32(), -1);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 16u);
    EXPECT_EQ(r.Bytes(16), std::string(reinterpret_cast<const char*>(texels), 16));
    EXPECT_EQ(r.S32(), -1);
    EXPECT_EQ(r.S32(), -1);
    EXPECT_TRUE(r.AtEnd());

    Surface_Free(surface, true);
    TexturePage_Free(page);
    RecordingDevice_Stop();
}

// ---------------------------------------------------------------------------
// Watch expressions and a breakpoint condition, in the IDE's unlinked form.

using namespace vmasm;

std::string CodeBytes(const Assembler& a) {
    const std::vector<uint32_t> words = a.Finish();
    return std::string(reinterpret_cast<const char*>(words.data()), words.size() * 4);
}

// One watch without its id: name, code, variable groups, function groups
// (name, offsets), strings, break patches.
std::string Watch(const Assembler& a, const std::vector<std::pair<std::string, uint32_t>>& functions = {},
                  const std::vector<std::string>& strings = {}, const std::vector<uint32_t>& patches = {}) {
    const std::string code = CodeBytes(a);
    std::string w = Text("expr") + Words({static_cast<uint32_t>(code.size())}) + code + Words({0});
    w += Words({static_cast<uint32_t>(functions.size())});
    for (const auto& [name, offset] : functions) w += Text(name) + Words({1, offset});
    w += Words({static_cast<uint32_t>(strings.size())});
    for (const std::string& s : strings) w += Text(s);
    w += Words({static_cast<uint32_t>(patches.size())});
    for (uint32_t p : patches) w += Words({p});
    return w;
}

Assembler Constant(double d) {
    Assembler a;
    a.PushD(d);
    a.Conv(D, V);
    a.Ret(V);
    return a;
}

Assembler CallOnly() {
    Assembler a;
    a.Call(0, 0);  // the function word is linked by name
    a.Ret(V);
    return a;
}

// The debugger's string 0, pushed by a word the break patch writes.
Assembler DebuggerString() {
    Assembler a;
    a.Raw(0);
    a.Raw(0);
    a.Conv(S, V);
    a.Ret(V);
    return a;
}

TEST_F(DebuggerHostTest, WatchExpressionsAreLinkedAndEvaluated) {
    Connect(OneObjectOneRoom({}));
    Function_Register("dbg_probe", F_DbgProbe, 0);
    g_ProbeValue = 42;
    const std::string request = Words({4}) + Words({7}) + Watch(Constant(2.5)) + Words({8}) +
                                Watch(CallOnly(), {{"dbg_probe", 0}}) + Words({9}) +
                                Watch(DebuggerString(), {}, {"hello"}, {4}) + Words({10}) +
                                Watch(CallOnly(), {{"no_such_function", 0}});
    const std::string reply = client_->Exchange(10, request);
    DebugReplyReader r(reply, 12);
    EXPECT_EQ(r.U32(), 4u);
    EXPECT_EQ(r.U32(), 7u);
    EXPECT_EQ(r.U32(), 0u);  // a real
    EXPECT_EQ(r.F64(), 2.5);
    EXPECT_EQ(r.U32(), 8u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.F64(), 42.0);
    EXPECT_EQ(r.U32(), 9u);
    EXPECT_EQ(r.U32(), 1u);  // a string
    EXPECT_EQ(r.Str(), "hello");
    EXPECT_EQ(r.U32(), 10u);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.Str(), "Unable to evaluate");
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(g_ProbeCalls, 1);
    g_ProbeCalls = 0;
}

TEST_F(DebuggerHostTest, ConditionalBreakpointStopsOnlyWhenItsConditionHolds) {
    Connect(OneObjectOneRoom({}));
    Function_Register("dbg_probe", F_DbgProbe, 0);
    Header_StateForLoad().format2 = true;  // breakpoint lists carry conditions

    // (1 + 2) * 10 with a breakpoint on "push 2".
    Assembler sum;
    sum.PushD(1);
    const int32_t pushTwo = sum.Here();
    sum.PushD(2);
    sum.Binary(kAdd, D, D);
    sum.PushD(10);
    sum.Binary(kMul, D, D);
    sum.Conv(D, V);
    sum.Ret(V);
    const std::vector<uint32_t> words = sum.Finish();
    CCode* code = new CCode(1000, 1);  // an index links it into the code list
    code->name = "gml_Script_sum";
    code->bytecode = new VMBuffer();
    code->bytecode->size = static_cast<int32_t>(words.size() * 4);
    code->bytecode->bytes = static_cast<uint8_t*>(MM_ALLOC(words.size() * 4));
    std::memcpy(code->bytecode->bytes, words.data(), words.size() * 4);
    const uint64_t base = reinterpret_cast<uint64_t>(code->bytecode->bytes);

    const std::string condition = Watch(CallOnly(), {{"dbg_probe", 0}});
    ASSERT_TRUE(client_->Send(Request(
        9, Words({1}) + Word64(base + pushTwo) + Words({1, static_cast<uint32_t>(condition.size())}) + condition)));
    const int64_t start = Timing_Time();
    while (Debug_BreakpointCount() != 1 && Timing_Time() - start < test_support::HangGuardMicroseconds()) Debug_Tick();
    ASSERT_EQ(Debug_BreakpointCount(), 1);
    Debug_Tick();  // the break word back in place after the service

    CInstance* self = Instance_FindById(100001);
    ASSERT_NE(self, nullptr);
    // The client acts on its own thread while the main thread runs the code
    // (and, at a stop, serves the debugger in the pause loop).
    client_->SetServe(false);
    struct Case {
        const char* what;
        double condition;
        bool stops;
    };
    for (const Case& k : std::vector<Case>{{"condition false", 0, false}, {"condition true", 1, true}}) {
        SCOPED_TRACE(k.what);
        g_ProbeValue = k.condition;
        g_ProbeCalls = 0;
        std::atomic<bool> finished{false};
        std::string breakState;
        bool resumedByGuard = false;
        std::thread ide([&] {
            if (k.stops) {
                breakState = client_->Exchange(11, Words({32}));  // with the self instance record
            } else {
                const int64_t t0 = Timing_Time();
                while (!finished && Timing_Time() - t0 < test_support::HangGuardMicroseconds()) Timing_Sleep(1000);
                if (finished) return;
                resumedByGuard = true;
            }
            client_->Send(Request(4, ""));
        });
        ScriptValue result;
        result.setUndefined();
        const bool ran = VM_Run(code, code->bytecode, self, self, &result, nullptr, 0, nullptr);
        finished = true;
        ide.join();
        EXPECT_TRUE(ran);
        EXPECT_DOUBLE_EQ(result.real, 30);
        EXPECT_EQ(g_ProbeCalls, 1);  // the condition ran once
        EXPECT_FALSE(resumedByGuard);
        if (k.stops) {
            DebugReplyReader r(breakState, 12);
            EXPECT_EQ(r.U32(), 1u);  // paused
            r.U32();
            r.U64();
            EXPECT_EQ(r.U64(), base);
            EXPECT_EQ(r.U32(), static_cast<uint32_t>(pushTwo));
            EXPECT_EQ(r.U32(), 100001u);  // self and other by id
            EXPECT_EQ(r.U32(), 100001u);
            EXPECT_EQ(r.U32(), 0u);  // no locals asked for
            EXPECT_EQ(r.U32(), 1u);  // the instance record follows
            EXPECT_EQ(r.U32(), 100001u);
            EXPECT_EQ(r.U32(), 0u);  // object_index
        }
    }
    client_->SetServe(true);
    EXPECT_EQ(client_->Exchange(15, ""), Words({kDebugReplyMagic, 16, 15, kNone}));
    Debug_ClearBreakpoints();
    delete code;
}

}  // namespace

}  // namespace debugger_debugger_host_test
