// The diagnostic builtins: console text of every value kind, long texts
// split into pieces, the debugger queue, the overlay bit and the named
// debug actions.
#include "engine/runner/debug_output_builtins.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data/ds_builtins.h"
#include "engine/data/ds_handle_table.h"
#include "engine/foundation/console.h"
#include "engine/net/debug_output.h"
#include "engine/room/room.h"
#include "engine/runner/command_line.h"
#include "engine/runner/gen8.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/gc.h"
#include "engine/script/ref_array.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"
#include "engine/instance/timeline.h"
#include "engine/vm/vm.h"
#include "tests/engine_fixture.h"
#include "engine/vm/vm.h"

namespace runner_debug_output_builtins_test {

namespace {

// Records every Output call of the main console as one piece.
struct PieceConsole : tagIConsole {
    // Each call to Output adds one entry, so a test can see how many console writes a builtin made
    // and how long each one was.
    std::vector<std::string> pieces;
    // The text is formatted twice: once into a null buffer just to measure it, then for real. The
    // second pass needs the va_copy taken before the first, because the first vsnprintf uses up
    // ap. The size()+1 limit lets vsnprintf put its closing null on the string's own terminator,
    // so none of the n bytes is cut off.
    int Output(const char* format, ...) override {
        va_list ap;
        va_start(ap, format);
        va_list again;
        va_copy(again, ap);
        const int n = std::vsnprintf(nullptr, 0, format, ap);
        va_end(ap);
        std::string text(static_cast<size_t>(n), '\0');
        std::vsnprintf(text.data(), text.size() + 1, format, again);
        va_end(again);
        pieces.push_back(text);
        return n;
    }
    // Joins all pieces, for checks that care about the whole text and not about where it was
    // split.
    std::string All() const {
        std::string all;
        for (const std::string& p : pieces) all += p;
        return all;
    }
};

// Gets every message that Error_SetCaptureHook passes on while a test runs. SetUp clears it, so
// each test starts with no errors.
std::vector<std::string> g_errors;
void CaptureError(const char* message) { g_errors.emplace_back(message); }

class DebugOutputBuiltinsTest : public EngineTest {
protected:
    // The console, header and startup options are saved before anything changes them, so TearDown
    // can put them back. The baseline is an older-format game with debug output enabled. The
    // registry is emptied and then holds only what DebugOutput_RegisterBuiltins adds.
    void SetUp() override {
        EngineTest::SetUp();
        savedConsole_ = MainConsole;
        MainConsole = &console_;
        savedHeader_ = Header_State();
        savedOptions_ = g_StartupOptions;
        Header_StateForLoad().format2 = false;
        Header_StateForLoad().header.debugOutputDisabled = 0;
        VM_SetIgnoreBadRefs(false);
        g_errors.clear();
        Error_SetCaptureHook(CaptureError);
        Function_FreeAll();
        DebugOutput_RegisterBuiltins();
    }
    // The capture hook is removed first. Everything SetUp replaced is then restored in the reverse
    // order.
    void TearDown() override {
        Error_SetCaptureHook(nullptr);
        EngineTest::TearDown();
        VM_SetIgnoreBadRefs(false);
        g_StartupOptions = savedOptions_;
        Header_StateForLoad() = savedHeader_;
        MainConsole = savedConsole_;
    }

    // Calls a builtin through the registry with one argument.
    static void Call(const char* name, const ScriptValue& argument) {
        // The ASSERT returns from this helper only, not from the test. Callers still go on after
        // an unknown name has been reported.
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(name, &id)) << name;
        // The argument is copied because the registry takes non-const pointers to its arguments.
        ScriptValue arg = argument;
        ScriptValue* args[1] = {&arg};
        ScriptValue result;
        result.setUndefined();
        // Called with no self or other and exactly one argument. Every builtin tested here must
        // leave the result undefined.
        Function_CallByIndex(nullptr, nullptr, &result, 1, id, args);
        EXPECT_EQ(result.kind(), ValueKind::Undefined) << name;
        ScriptValue_Free(&result);
    }
    // Wraps a C string in a script string for a single call and frees it afterwards.
    static void CallText(const char* name, const char* text) {
        ScriptValue v;
        v.setUndefined();
        ScriptValue_MakeString(&v, text);
        Call(name, v);
        ScriptValue_Free(&v);
    }

    // Becomes MainConsole for the length of each test.
    PieceConsole console_;

private:
    tagIConsole* savedConsole_ = nullptr;
    HeaderState savedHeader_;
    StartupOptions savedOptions_{};
};

// A text of n bytes whose pieces can be told apart.
std::string Pattern(size_t n) {
    // The letter changes every 7 bytes and comes back to 'a' after 182 bytes. For example, bytes 0
    // to 6 are 'a', bytes 7 to 13 are 'b', and byte 1023 is 'q' (1023 / 7 = 146, and 146 % 26 =
    // 16). A piece that starts at the wrong offset shows up as a mismatch.
    std::string s(n, ' ');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i / 7) % 26);
    return s;
}

// The returned array value owns its RefArray, and the caller must free it.
ScriptValue MakeArrayOfOnes(int32_t count) {
    ScriptValue array;
    array.setUndefined();
    array.setKind(ValueKind::Array);
    array.arr = RefArray_Create(&array);
    const ScriptValue one = ScriptValue::Real(1);
    for (int32_t i = 0; i < count; ++i) ScriptValue_SetElement(&array, &one, i);
    return array;
}

TEST_F(DebugOutputBuiltinsTest, ShowDebugMessagePrintsTheTextFormOfEachKind) {
    struct Case {
        const char* name;
        ScriptValue value;
        const char* expected;
    };
    ScriptValue i32, i64, boolean, undefined, markedString, emptyString;
    i32.setInt32(-7);
    i64.setInt64(1234567890123LL);
    boolean.setBool(true);
    undefined.setUndefined();
    ScriptValue_MakeString(&markedString, "in a list");
    markedString.kindWord |= KindMark::List;  // not exactly a string: rendered
    emptyString.setUndefined();
    emptyString.setKind(ValueKind::String);  // a string with no text
    emptyString.str = nullptr;
    // Whole reals print with no decimals. Other reals print with two decimals, so 2.5 gives "2.50"
    // and -0.125 gives "-0.12". True prints as 1. A string value with a null text prints as an
    // empty line. Every message ends with one newline.
    const Case cases[] = {
        {"whole real", ScriptValue::Real(3), "3\n"},
        {"fraction", ScriptValue::Real(2.5), "2.50\n"},
        {"negative", ScriptValue::Real(-0.125), "-0.12\n"},
        {"int32", i32, "-7\n"},
        {"int64", i64, "1234567890123\n"},
        {"bool", boolean, "1\n"},
        {"undefined", undefined, "undefined\n"},
        {"marked string", markedString, "in a list\n"},
        {"string without text", emptyString, "\n"},
    };
    // The console is cleared for each case, so each case is checked only against its own output
    // and must raise no error.
    for (const Case& c : cases) {
        console_.pieces.clear();
        Call("show_debug_message", c.value);
        EXPECT_EQ(console_.All(), c.expected) << c.name;
        EXPECT_TRUE(g_errors.empty()) << c.name;
    }
    ScriptValue_Free(&markedString);
}

TEST_F(DebugOutputBuiltinsTest, LongTextsGoOutIn1023BytePieces) {
    struct Case {
        size_t length;
        std::vector<size_t> pieces;  // bytes of each console write before the line break
    };
    // Up to 1024 bytes go out in one write. A longer text goes out in 1023-byte writes and then
    // the remainder. For example, 2500 = 1023 + 1023 + 454. The newline always travels with the
    // last write, even for an empty text.
    const Case cases[] = {
        {0, {0}},
        {1023, {1023}},
        {1024, {1024}},  // exactly 1024 bytes is one piece
        {1025, {1023, 2}},
        {2046, {1023, 1023}},
        {2047, {1023, 1023, 1}},
        {2500, {1023, 1023, 454}},
    };
    for (const Case& c : cases) {
        const std::string text = Pattern(c.length);
        console_.pieces.clear();
        CallText("show_debug_message", text.c_str());
        ASSERT_EQ(console_.pieces.size(), c.pieces.size()) << c.length;
        size_t at = 0;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            const bool last = i + 1 == c.pieces.size();
            // Each piece must match the next slice of the pattern. Only the last piece has the
            // newline.
            EXPECT_EQ(console_.pieces[i], text.substr(at, c.pieces[i]) + (last ? "\n" : "")) << c.length << " #" << i;
            at += c.pieces[i];
        }
    }
}

TEST_F(DebugOutputBuiltinsTest, RenderedTextsGrowPastTheirFirstBufferAndSplitToo) {
    // The rendered text is "{ { " plus "1" plus 599 copies of ",1" plus " },  }", which is 4 + 1 +
    // 1198 + 6 = 1209 bytes. That gives two writes: 1023 bytes, then the remaining 186 bytes with
    // the newline. Debug_ShowMessage is called directly here, not through the registry.
    ScriptValue array = MakeArrayOfOnes(600);
    std::string expected = "{ { ";
    for (int i = 0; i < 600; ++i) expected += i == 0 ? "1" : ",1";
    expected += " },  }";
    ASSERT_GT(expected.size(), 1024u);
    Debug_ShowMessage(&array);
    ASSERT_EQ(console_.pieces.size(), 2u);
    EXPECT_EQ(console_.pieces[0].size(), 1023u);
    EXPECT_EQ(console_.All(), expected + "\n");
    ScriptValue_Free(&array);
}

TEST_F(DebugOutputBuiltinsTest, TextsReachTheDebuggerOnlyFromNewerGamesWithOutputEnabled) {
    struct Case {
        bool format2;
        uint8_t outputDisabled;
        bool queued;
    };
    // Only the case with format2 set and output enabled queues anything. Debug_ResetOutput empties
    // the queue between cases.
    const Case cases[] = {{true, 0, true}, {true, 1, false}, {false, 0, false}};
    for (const Case& c : cases) {
        Header_StateForLoad().format2 = c.format2;
        Header_StateForLoad().header.debugOutputDisabled = c.outputDisabled;
        Debug_ResetOutput();
        Call("show_debug_message", ScriptValue::Real(3));
        CallText("debug_event", "CheckGLError");
        CallText("debug_event", "no such action");
        if (!c.queued) {
            EXPECT_EQ(Debug_OutputCount(), 0) << c.format2 << c.outputDisabled;
            continue;
        }
        // Each of the three calls queues one Script entry. That includes the number, which is
        // queued as its text "3", and a debug_event text that names no action.
        ASSERT_EQ(Debug_OutputCount(), 3);
        const char* expected[] = {"3", "CheckGLError", "no such action"};
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_STREQ(Debug_OutputText(i), expected[i]);
            EXPECT_EQ(Debug_OutputKindAt(i), DebugOutputKind::Script);
        }
    }
}

TEST_F(DebugOutputBuiltinsTest, ShowDebugOverlayTouchesOnlyTheFrameRateBit) {
    struct Case {
        uint32_t before;
        ScriptValue flag;
        uint32_t after;
    };
    ScriptValue yes, no;
    yes.setBool(true);
    no.setBool(false);
    // Only the 0x2 bit changes: true sets it and anything else clears it. For example, 0x13 with
    // false gives 0x11, and all ones with false gives 0xFFFFFFFD. A real of 1 counts as true,
    // while 0.5 and undefined count as false.
    const Case cases[] = {
        {0x13, no, 0x11},
        {0x10, yes, 0x12},
        {0x02, yes, 0x02},
        {0xFFFFFFFF, no, 0xFFFFFFFD},
        {0x00, ScriptValue::Real(1), 0x02},
        {0x02, ScriptValue::Real(0.5), 0x00},  // a real is true only above 0.5
        {0x02, ScriptValue::Undefined(), 0x00},
    };
    for (const Case& c : cases) {
        g_StartupOptions.overlayFlags = c.before;
        Call("show_debug_overlay", c.flag);
        EXPECT_EQ(g_StartupOptions.overlayFlags, c.after) << std::hex << c.before;
    }
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(DebugOutputBuiltinsTest, DebugEventMatchesActionNamesOnTheirComparedPrefix) {
    struct Case {
        const char* text;
        bool dumpsMemory;
        bool vmTrace;  // with the flag on before the call when the case name ends "Off"
        bool traceBefore;
        bool ignoreBadRefs;
        bool ignoreBefore;
    };
    // Matching is case-sensitive and compares a fixed prefix. "DumpMe" and "DumpMeNow" dump
    // memory, but "DumpM" does not. "VMTraceOnce" turns tracing on. "VMTraceOf" and
    // "VMBadRefsCras" leave their flag set, while the full "Off" and "Crash" names clear it. The
    // remaining names, and the empty text, print nothing and leave both flags clear.
    const Case cases[] = {
        {"DumpMemory", true, false, false, false, false},
        {"DumpMe", true, false, false, false, false},
        {"DumpMeNow", true, false, false, false, false},
        {"DumpM", false, false, false, false, false},
        {"dumpmemory", false, false, false, false, false},
        {"VMTraceOn", false, true, false, false, false},
        {"VMTraceOnce", false, true, false, false, false},
        {"vmtraceon", false, false, false, false, false},
        {"VMTraceOff", false, false, true, false, false},
        {"VMTraceOf", false, true, true, false, false},
        {"VMBadRefsIgnore", false, false, false, true, false},
        {"VMBadRefsCrash", false, false, false, false, true},
        {"VMBadRefsCras", false, false, false, true, true},
        {"MultithreadGCOff", false, false, false, false, false},
        {"OutputDebugOn", false, false, false, false, false},
        {"BreakOnError", false, false, false, false, false},
        {"", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        console_.pieces.clear();
        // Both flags are set before each call, so the cases that turn something off have something
        // to turn off.
        g_StartupOptions.vmTrace = c.traceBefore;
        VM_SetIgnoreBadRefs(c.ignoreBefore);
        CallText("debug_event", c.text);
        if (c.dumpsMemory) {
            ASSERT_EQ(console_.pieces.size(), 1u) << c.text;
            // A memory dump is a single write whose text starts with this prefix. rfind at
            // position 0 tests only that start.
            EXPECT_EQ(console_.pieces[0].rfind("Total memory used = ", 0), 0u) << c.text;
        } else {
            EXPECT_EQ(console_.All(), "") << c.text;
        }
        EXPECT_EQ(g_StartupOptions.vmTrace, c.vmTrace) << c.text;
        EXPECT_EQ(VM_IgnoreBadRefs(), c.ignoreBadRefs) << c.text;
    }
    // Turns threaded release back on for later tests, whatever the MultithreadGCOff case did to
    // it.
    GC_SetThreadedRelease(true);
}

TEST_F(DebugOutputBuiltinsTest, DebugEventTakesNumbersAsTextAndRefusesOtherKinds) {
    // A number is taken as its text "3". That names no action, so nothing is printed and no error
    // is raised.
    Call("debug_event", ScriptValue::Real(3));
    EXPECT_TRUE(g_errors.empty());
    EXPECT_EQ(console_.All(), "");
    // Undefined is refused with exactly one type error naming the builtin and argument 1.
    Call("debug_event", ScriptValue::Undefined());
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_NE(g_errors[0].find("debug_event argument 1 incorrect type (undefined) expecting a String (DVGS)"),
              std::string::npos)
        << g_errors[0];
}

TEST_F(DebugOutputBuiltinsTest, ResourceCountsListEveryTableInOrder) {
    DataStructures_RegisterBuiltins();
    // Two lists and one map are made through the registry, which gives the expected counts of 2
    // and 1.
    for (const char* name : {"ds_list_create", "ds_list_create", "ds_map_create"}) {
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(name, &id));
        ScriptValue result;
        result.setUndefined();
        Function_CallByIndex(nullptr, nullptr, &result, 0, id, nullptr);
    }
    // Only the filled slots are counted. A room table of length 3 with slots 0 and 2 filled reads
    // "Rooms: 2", and the one named timeline reads "Timelines: 1".
    Room_SetTableLength(3);
    Room_SetSlot(0, new CRoom);
    Room_SetSlot(2, new CRoom);  // slot 1 stays empty
    TimeLine_InitTable(3);
    TimeLine_SetSlot(1, "tl");
    CRoom* savedCurrent = Room_Current();
    Room_SetCurrent(nullptr);

    // The text only has to start with the action's compared prefix, so trailing words are ignored.
    CallText("debug_event", "ResourceCountsPlease");

    EXPECT_EQ(console_.All(),
              "Resource Counts\n"
              "DS Lists: 2\nDS Maps: 1\nDS Queues: 0\nDS Grids: 0\nDS Priority: 0\nDS Stacks: 0\n"
              "MP Grids: 0\nInstances: 0\nSprites: 0\nSurfaces: 0\nPaths: 0\nBuffers: 0\nFonts: 0\n"
              "Rooms: 2\nTimelines: 1\nAudio Emitters: 0\nParticle Systems: 0\nParticle Types: 0\n"
              "Particle Emitters: 0\n");

    // The current room is put back before the room table is freed.
    Room_SetCurrent(savedCurrent);
    TimeLine_FreeAll();
    Room_FreeAll();
    FreeAllDataStructures();
}

TEST_F(DebugOutputBuiltinsTest, TheRegistrarAddsTheThreeBuiltinsOnceEachInOrder) {
    // Registering everything from an empty registry checks that the three builtins get consecutive
    // ids in this order, starting at show_debug_message.
    Function_FreeAll();
    Builtins_RegisterAll();
    const char* names[] = {"show_debug_message", "show_debug_overlay", "debug_event"};
    const BuiltinFunction functions[] = {F_ShowDebugMessage, F_ShowDebugOverlay, F_DebugEvent};
    int32_t first = -1;
    ASSERT_TRUE(Function_Find(names[0], &first));
    for (int32_t i = 0; i < 3; ++i) {
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argumentCount = 0;
        Function_GetEntry(first + i, &entry, &fn, &argumentCount);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->name, names[i]);
        EXPECT_EQ(fn, functions[i]);
        EXPECT_EQ(argumentCount, 1);
        int registered = 0;
        // Scans the whole registry to check that the name was registered exactly once.
        for (int32_t id = 0; id < Function_Count(); ++id) {
            Function_GetEntry(id, &entry, &fn, &argumentCount);
            registered += std::string(entry->name) == names[i];
        }
        EXPECT_EQ(registered, 1) << names[i];
    }
}

}  // namespace

}  // namespace runner_debug_output_builtins_test
