// The interpreter's side of the debugger and the profiler: breakpoints
// patched into a script's bytecode stop before their instruction and then
// run it (operand and all), conditions decide whether a stop happens, a
// requested step stops by its mode, and script and builtin calls open and
// close profiler sections in pairs.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/foundation/game_header.h"
#include "engine/net/profiler.h"
#include "engine/vm/vm.h"
#include "engine/vm/vm_debug.h"
#include "engine/vm/vm_run.h"
#include "tests/vm/vm_fixture.h"

namespace vm_debugger_test {
using namespace ::vm_test;
namespace {

using namespace vmasm;

// A debugger that is attached, counts its stops and looks at the stack when
// it holds the game.
struct FakeDebugger {
    int stops = 0;
    int pauses = 0;
    int32_t stackAtPause = -1;
    double condition = 1;
    bool suspended = false;
    VMStepRequest step;
};
FakeDebugger* g_Fake = nullptr;

// A profiler section as the call tree holds it: kind, id, times closed and
// depth under the root.
struct Section {
    uint32_t kind, id;
    uint64_t calls;
    int depth;
    bool operator==(const Section&) const = default;
};

// The profiler's call tree in depth-first order.
std::vector<Section> Sections() {
    std::vector<Section> out;
    const std::vector<ProfileRecord>& records = g_Profiler.Records();
    auto walk = [&](auto&& self, int32_t first, int depth) -> void {
        for (int32_t c = first; c != -1; c = records[static_cast<size_t>(c)].nextSibling) {
            const ProfileRecord& r = records[static_cast<size_t>(c)];
            out.push_back({r.key >> 28, r.key & 0x0FFFFFFFu, r.calls, depth});
            self(self, r.firstChild, depth + 1);
        }
    };
    if (!records.empty()) walk(walk, records[0].firstChild, 1);
    return out;
}

VMDebugger Hooks() {
    VMDebugger d;
    d.isAttached = [] { return true; };
    d.notifyBreak = [] { ++g_Fake->stops; };
    d.pauseLoop = [] {
        ++g_Fake->pauses;
        g_Fake->stackAtPause = VM_Available(*VM_CurrentRun());
    };
    d.evalCondition = [](const uint8_t*, int32_t) { return g_Fake->condition; };
    d.breakpointsSuspended = [] { return g_Fake->suspended; };
    d.stepRequest = [] { return &g_Fake->step; };
    return d;
}

class VMDebuggerTest : public VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        g_Fake = &fake_;
        saved_ = VM_GetDebugger();
        VM_SetDebugger(Hooks());
    }
    void TearDown() override {
        VM_ClearBreakpoints();
        VM_SetDebugger(saved_);
        g_Profiler.Free();
        g_Fake = nullptr;
        Header_StateForLoad().format2 = false;
        VMTest::TearDown();
    }
    static VMBuffer* ScriptCode(int32_t index) { return Script_Get(index)->GetCode()->bytecode; }

    FakeDebugger fake_;
    VMDebugger saved_;
};

// (1 + 2) * 10, with the offset of the "push 2" (an instruction with an operand).
Program Sum(int32_t* pushTwo) {
    Program p{"sum", Assembler()};
    Assembler& a = p.code;
    a.PushD(1);
    *pushTwo = a.Here();
    a.PushD(2);
    a.Binary(kAdd, D, D);
    a.PushD(10);
    a.Binary(kMul, D, D);
    a.Conv(D, V);
    a.Ret(V);
    return p;
}

TEST_F(VMDebuggerTest, ABreakpointStopsBeforeItsInstructionWhichThenRuns) {
    int32_t pushTwo = 0;
    std::vector<Program> programs;
    programs.push_back(Sum(&pushTwo));
    Load(programs);
    VMBuffer* code = ScriptCode(0);
    uint32_t original;
    std::memcpy(&original, code->bytes + pushTwo, 4);
    const int32_t slot = VM_SetBreakpoint(code, pushTwo, nullptr, 0);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(VM_FindBreakpoint(code, pushTwo), slot);
    uint32_t patched;
    std::memcpy(&patched, code->bytes + pushTwo, 4);
    EXPECT_EQ(patched, kVMBreakpointWord);

    EXPECT_DOUBLE_EQ(RunScript(0, {}).real, 30);
    EXPECT_TRUE(Errors().empty()) << Errors();
    EXPECT_EQ(fake_.stops, 1);
    EXPECT_EQ(fake_.pauses, 1);
    EXPECT_EQ(fake_.stackAtPause, 1);  // the 1 pushed before it; the 2 not yet
    // The breakpoint is back in place for the next run, which stops again.
    std::memcpy(&patched, code->bytes + pushTwo, 4);
    EXPECT_EQ(patched, kVMBreakpointWord);
    EXPECT_DOUBLE_EQ(RunScript(0, {}).real, 30);
    EXPECT_EQ(fake_.stops, 2);
    // Cleared, the instruction is the code's own again.
    VM_ClearBreakpoint(slot);
    std::memcpy(&patched, code->bytes + pushTwo, 4);
    EXPECT_EQ(patched, original);
    EXPECT_DOUBLE_EQ(RunScript(0, {}).real, 30);
    EXPECT_EQ(fake_.stops, 2);
}

TEST_F(VMDebuggerTest, BreakpointConditionsAndSuspension) {
    int32_t pushTwo = 0;
    std::vector<Program> programs;
    programs.push_back(Sum(&pushTwo));
    Load(programs);
    Header_StateForLoad().format2 = true;  // conditions are read in the second format
    const uint8_t condition[4] = {1, 2, 3, 4};
    const struct {
        const char* what;
        double condition;
        bool suspended;
        int expectedStops;
    } cases[] = {
        {"a condition above 0.5 stops", 0.75, false, 1},
        {"a condition of 0.5 does not", 0.5, false, 0},
        {"suspended breakpoints are not written", 1, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake_.stops = 0;
        fake_.condition = c.condition;
        fake_.suspended = c.suspended;
        const int32_t slot = VM_SetBreakpoint(ScriptCode(0), pushTwo, condition, 4);
        ASSERT_GE(slot, 0);
        EXPECT_DOUBLE_EQ(RunScript(0, {}).real, 30);
        EXPECT_EQ(fake_.stops, c.expectedStops);
        VM_ClearBreakpoint(slot);
    }
}

TEST_F(VMDebuggerTest, BreakpointsAreSetOnlyOnInstructions) {
    int32_t pushTwo = 0;
    std::vector<Program> programs;
    programs.push_back(Sum(&pushTwo));
    Load(programs);
    VMBuffer* code = ScriptCode(0);
    for (int32_t offset : {pushTwo + 4, pushTwo + 2, -4, code->size, code->size + 400}) {
        EXPECT_EQ(VM_SetBreakpoint(code, offset, nullptr, 0), -1) << offset;
    }
    EXPECT_EQ(VM_SetBreakpoint(nullptr, 0, nullptr, 0), -1);
    // Setting one twice gives the same slot.
    EXPECT_EQ(VM_SetBreakpoint(code, 0, nullptr, 0), VM_SetBreakpoint(code, 0, nullptr, 0));
}

TEST_F(VMDebuggerTest, ABreakWordOfTheCodeItselfStopsWithoutLooping) {
    std::vector<Program> programs;
    Program p{"own_break", Assembler()};
    p.code.PushD(4);
    p.code.Break(0);
    p.code.Conv(D, V);
    p.code.Ret(V);
    programs.push_back(std::move(p));
    Load(programs);
    EXPECT_DOUBLE_EQ(RunScript(0, {}).real, 4);
    EXPECT_EQ(fake_.stops, 1);
    EXPECT_TRUE(Errors().empty()) << Errors();
}

TEST_F(VMDebuggerTest, ARequestedStepStopsByItsMode) {
    int32_t pushTwo = 0;
    std::vector<Program> programs;
    programs.push_back(Sum(&pushTwo));
    Load(programs);
    // Without debug records every instruction is on line -1.
    const struct {
        const char* what;
        int32_t mode;
        int32_t line;
        int32_t depth;
        bool otherText;
        int expectedStops;
    } cases[] = {
        {"mode 0 stops at another line", 0, 5, 9, false, 1},
        {"mode 0 runs on along the same line", 0, -1, 9, false, 0},
        {"mode 1 stops at the same depth", 1, 5, 1, false, 1},
        {"mode 1 runs on in a deeper call", 1, 5, 0, false, 0},
        {"mode 2 runs on in the same source text", 2, 5, 9, false, 0},
        {"mode 2 stops in another source text", 2, 5, 9, true, 1},
    };
    const char* text = Script_Get(0)->GetCode()->debugText;
    static const char kElsewhere[] = "elsewhere";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake_.stops = 0;
        fake_.step = VMStepRequest{c.mode, c.otherText ? kElsewhere : text, c.line, c.depth};
        EXPECT_DOUBLE_EQ(RunScript(0, {}).real, 30);
        EXPECT_EQ(fake_.stops, c.expectedStops);
        // A step that stopped is done.
        EXPECT_EQ(fake_.step.mode, c.expectedStops ? -1 : c.mode);
    }
}

TEST_F(VMDebuggerTest, CallsOpenAndCloseProfilerSamples) {
    std::vector<Program> programs;
    {
        Program p{"leaf", Assembler()};
        p.code.PushD(2);
        p.code.Conv(D, V);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    {
        // leaf() + power(2, 3)
        Program p{"caller", Assembler()};
        p.code.Call(kFunctionIdScriptBase + 0, 0);
        p.code.PushD(3);
        p.code.Conv(D, V);
        p.code.PushD(2);
        p.code.Conv(D, V);
        p.code.CallBuiltin("power", 2);
        p.code.Binary(kAdd, V, V);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    Load(programs);
    int32_t power = -1;
    ASSERT_TRUE(Function_Find("power", &power));
    g_Profiler.Init(nullptr, 0);
    CProfiler::enabled = true;
    EXPECT_DOUBLE_EQ(RunScript(1, {}).real, 10);
    // One section each, closed (counted) before the next opened: both sit
    // right under the root, in call order.
    const std::vector<Section> expected = {
        {1, static_cast<uint32_t>(Script_Get(0)->GetCode()->index), 1, 1}, {0, static_cast<uint32_t>(power), 1, 1}};
    EXPECT_EQ(Sections(), expected);
    // Off, nothing is sampled.
    CProfiler::enabled = false;
    RunScript(1, {});
    EXPECT_EQ(Sections(), expected);
}

}  // namespace
}  // namespace vm_debugger_test
