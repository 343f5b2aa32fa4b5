/*
 * Checks runtime error reporting and the debug-info helpers it relies on. The fixture sends
 * console output to a recording console and replaces every environment callback (names, dialog,
 * end/stop game, input clear, process exit) with recorders in g_obs, so a fatal error can be
 * checked without the process ending. A report is built from the current event, an optional
 * bytecode position and the chain of StackTraceScope records, then printed, shown in a dialog and
 * stored as the last text. Death tests remove the hooks to watch the real exit status. The later
 * tests cover source lines and #line directives, line-text cutting, and the bytecode listing.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/current_event.h"
#include "engine/script/debug_info.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"
#include "engine/script/stack_trace.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/leak_check.h"

namespace script_error_test {

namespace {

// Keeps what the reporter writes.
using RecordingConsole = test_support::CaptureConsole;

// One record per test of what the hooks saw; dialogAnswer is what the dialog hook returns, true
// for Abort and false for Ignore.
struct Observed {
    std::vector<int> exits;
    std::vector<std::string> dialogs;
    std::vector<bool> dialogCanIgnore;
    bool dialogAnswer = true;  // abort
    int gameEnds = 0;
    int gameStops = 0;
    int inputClears = 0;
};
Observed g_obs;

const std::string kHashes(92, '#');
const std::string kDashes(92, '-');

class ErrorTest : public EngineTest {
protected:
    // The recording console replaces MainConsole for the whole test. CurrentEvent is set to event
    // type 8 and object index 5, which the callbacks below turn into "Draw Event" and
    // "obj_player". The stack trace head is cleared so no record from an earlier test appears as a
    // caller.
    void SetUp() override {
        EngineTest::SetUp();
        g_obs = Observed{};
        savedConsole_ = MainConsole;
        MainConsole = &console_;
        Error_SetExitHook([](int status) { g_obs.exits.push_back(status); });
        ErrorEnvironment env;
        // Uses a static buffer, so each returned name is only valid until the next call.
        env.eventName = [](int32_t type, int32_t number) -> const char* {
            static char buf[64];
            if (type == 8) return "Draw Event";
            std::snprintf(buf, sizeof buf, "Event %d/%d", type, number);
            return buf;
        };
        env.objectName = [](int32_t index) -> const char* { return index == 5 ? "obj_player" : "<undefined>"; };
        env.timelineName = [](int32_t index) -> const char* { return index == 2 ? "tl_intro" : "<undefined>"; };
        env.showDialog = [](const char* text, bool canIgnore) {
            g_obs.dialogs.push_back(text);
            g_obs.dialogCanIgnore.push_back(canIgnore);
            return g_obs.dialogAnswer;
        };
        env.endGame = [] { ++g_obs.gameEnds; };
        env.stopGame = [] { ++g_obs.gameStops; };
        env.clearInput = [] { ++g_obs.inputClears; };
        Error_SetEnvironment(env);
        CurrentEvent = CurrentEventRecord{8, 0, 5, 0, 0};
        g_StackTraceHead = nullptr;
    }
    // Hooks are removed before the base teardown so nothing it does reaches the recorders; the
    // console is restored after it.
    void TearDown() override {
        Error_SetExitHook(nullptr);
        Error_SetEnvironment(ErrorEnvironment{});
        EngineTest::TearDown();
        MainConsole = savedConsole_;
        CurrentEvent = CurrentEventRecord{};
        g_StackTraceHead = nullptr;
    }
    // Yields "" both when no last text is recorded and when the record has no text.
    std::string LastText() const {
        return Error_State().lastText != nullptr && Error_State().lastText->text != nullptr
                   ? Error_State().lastText->text
                   : std::string();
    }

    RecordingConsole console_;
    tagIConsole* savedConsole_ = nullptr;
};

// Each StackTraceScope links a record for the call and unlinks it when it leaves scope, so nesting
// these helpers produces a three-level chain.
void ScriptInner() {
    StackTraceScope trace("krl_Script_inner", 3);
    Error_Runtime("value %d is bad", 7);
}

void ScriptOuter() {
    StackTraceScope trace("krl_Script_outer", 12);
    ScriptInner();
}

// The dialog and the stored text hold the report; the console gets the same report with an
// "ERROR!!! :: " prefix and an extra newline. Callers are listed innermost first. Because the exit
// hook returns, Error_Runtime returns too and every scope unwinds normally, which is why the head
// ends up null.
TEST_F(ErrorTest, NestedScriptErrorReportsContextAndEveryCallerInOrder) {
    {
        StackTraceScope event("krl_Object_obj_player_Draw_0", 1);
        event.SetLine(4);
        ScriptOuter();
    }
    const std::string report = kHashes + "\n" +
                               "FATAL ERROR in\naction number 1\nof Draw Event\nfor object obj_player:\n\n\n"
                               "value 7 is bad\n" +
                               kHashes + "\n" + kDashes + "\n" +
                               "called from - krl_Script_inner (line 3)\n"
                               "called from - krl_Script_outer (line 12)\n"
                               "called from - krl_Object_obj_player_Draw_0 (line 4)\n";
    EXPECT_EQ(console_.text, "ERROR!!! :: " + report + "\n");
    ASSERT_EQ(g_obs.dialogs.size(), 1u);
    EXPECT_FALSE(g_obs.dialogCanIgnore[0]) << "a fatal error offers Abort only";
    EXPECT_EQ(LastText(), report);
    EXPECT_EQ(g_obs.exits, std::vector<int>{1});
    EXPECT_TRUE(Error_State().aborting);
    EXPECT_TRUE(Error_State().shown);
    EXPECT_EQ(g_obs.gameStops, 1);
    EXPECT_EQ(g_obs.inputClears, 1);
    EXPECT_EQ(g_StackTraceHead, nullptr) << "every record was unlinked";
}

// Timeline events name the step and the timeline, room creation code has its own heading, and
// other events fall back to the event and object names. A negative line drops the "(line N)" part
// of the caller entry.
TEST_F(ErrorTest, ContextLineFollowsTheRunningEvent) {
    struct Case {
        CurrentEventRecord event;
        int32_t line;
        std::string context;
    } cases[] = {
        {{kEventTypeTimeline, 30, 2, 0, 0}, 5,
         "FATAL ERROR in\naction number 1\nat time step30\nof time line tl_intro:\n\n\nboom"},
        {{kEventTypeRoomCreation, 0, -1, 0, 0}, 5,
         "FATAL FATAL ERROR in Room Creation Code for room <undefined>\n\n\nboom\n"},
        {{3, 0, 99, 0, 0}, -1, "FATAL ERROR in\naction number 1\nof Event 3/0\nfor object <undefined>:\n\n\nboom"},
    };
    for (const Case& c : cases) {
        // Reset each round; without it the abort state left by the previous case would keep this
        // error from being reported at all.
        Error_ResetState();
        console_.text.clear();
        CurrentEvent = c.event;
        StackTraceRecord rec;
        StackTrace_Push(&rec, "krl_Script_s", c.line);
        Error_Runtime("boom");
        StackTrace_Pop(&rec);
        const std::string caller = c.line >= 0 ? "called from - krl_Script_s (line 5)\n" : "called from - krl_Script_s\n";
        EXPECT_EQ(LastText(), kHashes + "\n" + c.context + "\n" + kHashes + "\n" + kDashes + "\n" + caller)
            << c.context;
    }
}

TEST_F(ErrorTest, BytecodePositionAndActionNumberFromTheLineDirective) {
    ErrorEnvironment& env = Error_GetEnvironment();
    env.bytecodeContext = [](ErrorBytecodeContext* out) {
        *out = ErrorBytecodeContext{"gml_Object_o_Step_0", true, "krl_Object_o_Step_12", 5, "x = y / 0;"};
        return true;
    };
    Error_Runtime("div");
    EXPECT_NE(LastText().find("ERROR in\naction number 12\nof Draw Event"), std::string::npos) << LastText();
    EXPECT_NE(LastText().find("div\n at krl_Object_o_Step_12 (line 5) - x = y / 0;\n" + kHashes), std::string::npos)
        << LastText();

    Error_ResetState();
    env.bytecodeContext = [](ErrorBytecodeContext* out) {
        *out = ErrorBytecodeContext{"code_7", false, nullptr, 0, nullptr};
        return true;
    };
    Error_Runtime("div");
    EXPECT_NE(LastText().find("action number 1\n"), std::string::npos);
    EXPECT_NE(LastText().find("div\nat code_7\n" + kHashes), std::string::npos) << LastText();
}

// Mode 0 turns dialogs off; mode 1 turns them on but runs headless. Neither shows a dialog, yet
// both print the report and call the exit hook with 1.
TEST_F(ErrorTest, NoDialogWithNoErrorsOrHeadlessButStillPrintedAndExited) {
    for (int mode = 0; mode < 2; ++mode) {
        Error_ResetState();
        console_.text.clear();
        g_obs.dialogs.clear();
        g_obs.exits.clear();
        ErrorEnvironment& env = Error_GetEnvironment();
        env.dialogsEnabled = mode != 0;
        env.headless = mode != 0 ? true : false;
        Error_Runtime("quiet");
        EXPECT_TRUE(g_obs.dialogs.empty()) << mode;
        EXPECT_EQ(console_.text.rfind("ERROR!!! :: ", 0), 0u) << mode;
        EXPECT_EQ(g_obs.exits, std::vector<int>{1}) << mode;
    }
}

// While aborting, a second error adds no output, dialog or last text, but the exit hook is still
// called.
TEST_F(ErrorTest, SecondErrorWhileAbortingShowsNothingMore) {
    Error_Runtime("first");
    const std::string after = console_.text;
    Error_Runtime("second");
    EXPECT_EQ(console_.text, after);
    EXPECT_EQ(g_obs.dialogs.size(), 1u);
    EXPECT_NE(LastText().find("first"), std::string::npos);
    EXPECT_EQ(g_obs.exits, (std::vector<int>{1, 1})) << "every runtime error still ends the process";
}

// A non-fatal error offers Ignore; choosing it leaves the game running with no exit.
// abortOnAllErrors takes that choice away, and the same call then aborts and stops the game.
TEST_F(ErrorTest, IgnoredNonFatalErrorLetsTheGameContinue) {
    g_obs.dialogAnswer = false;  // "Ignore"
    Error_Show("just a warning", false);
    ASSERT_EQ(g_obs.dialogs.size(), 1u);
    EXPECT_TRUE(g_obs.dialogCanIgnore[0]);
    EXPECT_FALSE(Error_State().aborting);
    EXPECT_TRUE(Error_State().shown);
    EXPECT_EQ(LastText(), "just a warning");
    EXPECT_EQ(g_obs.gameStops, 0);
    EXPECT_TRUE(g_obs.exits.empty());

    Error_GetEnvironment().abortOnAllErrors = true;
    Error_Show("now fatal", false);
    EXPECT_FALSE(g_obs.dialogCanIgnore[1]);
    EXPECT_TRUE(Error_State().aborting);
    EXPECT_EQ(g_obs.gameStops, 1);
}

// The argument points into the last-text record that the call replaces, so the report must be
// built from it before the old text is released.
TEST_F(ErrorTest, ShowingTheLastErrorAgainPrintsItWhole) {
    g_obs.dialogAnswer = false;
    Error_Show("the script went wrong", false);
    console_.text.clear();
    Error_Show(Error_State().lastText->text, false);  // the text it replaces
    EXPECT_NE(console_.text.find("ERROR!!! :: the script went wrong"), std::string::npos);
    EXPECT_EQ(LastText(), "the script went wrong");
}

// A child game's fatal error ends the game through the endGame callback and returns without
// calling the exit hook.
TEST_F(ErrorTest, LaunchedByAnotherGameEndsTheGameAndReturns) {
    Error_GetEnvironment().launchedByGame = true;
    Error_Runtime("in child");
    EXPECT_EQ(g_obs.gameEnds, 1);
    EXPECT_TRUE(g_obs.exits.empty());
}

// Suppression only sets the happened flag; the earlier last text, the console and the dialogs stay
// as they were.
TEST_F(ErrorTest, SuppressedErrorsOnlyRecordThatTheyHappened) {
    Error_Show("earlier", false);
    g_obs.dialogs.clear();
    console_.text.clear();
    Error_SetSuppressed(true);
    Error_Runtime("hidden");
    EXPECT_TRUE(Error_State().happened);
    EXPECT_TRUE(console_.text.empty());
    EXPECT_TRUE(g_obs.dialogs.empty());
    EXPECT_EQ(LastText(), "earlier");
    EXPECT_TRUE(g_obs.exits.empty());
}

// With a capture hook set, only the formatted message reaches the hook: no printing and no exit.
TEST_F(ErrorTest, CaptureHookReceivesTheMessageInsteadOfAReport) {
    static std::vector<std::string> captured;
    captured.clear();
    Error_SetCaptureHook([](const char* m) { captured.push_back(m); });
    Error_Runtime("bad %s", "thing");
    Error_SetCaptureHook(nullptr);
    EXPECT_EQ(captured, std::vector<std::string>{"bad thing"});
    EXPECT_TRUE(console_.text.empty());
    EXPECT_TRUE(g_obs.exits.empty());
}

// A 5000-character message comes out as a run of exactly 1023 'x', cut to that length rather than
// written past it.
TEST_F(ErrorTest, LongMessagesAreCutNotOverflowed) {
    const std::string huge(5000, 'x');
    Error_Runtime("%s", huge.c_str());
    const std::string text = LastText();
    const size_t start = text.find("xxx");
    ASSERT_NE(start, std::string::npos);
    const size_t run = text.find_first_not_of('x', start) - start;
    EXPECT_EQ(run, 1023u);
}

// Each result starts with a CRLF, 43 underscores and another CRLF. Any line end (\n, \r\n or \n\r)
// becomes CRLF; a blank line is dropped from two line ends but kept from three; tabs become
// spaces. The caller frees the returned text with MM_FREE.
TEST_F(ErrorTest, DialogTextUsesCrLfLineEndsAndSpacesForTabs) {
    const std::string head = "\r\n" + std::string(43, '_') + "\r\n";
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\nb", "a\r\nb"},       {"a\r\nb", "a\r\nb"},   {"a\n\rb", "a\r\nb"},
        {"a\n\nb", "a\r\nb"},     {"a\n\n\nb", "a\r\n\r\nb"}, {"a\tb", "a       b"},
        {"", ""},                 {"end\n", "end\r\n"},
    };
    for (const Case& c : cases) {
        char* text = Error_FormatDialogText(c.in);
        EXPECT_EQ(std::string(text), head + c.out) << c.in;
        MM_FREE(text);
    }
}

// When the debugger callback reports a connection, the formatted text goes to debuggerPause, no
// dialog is shown, and the call returns false.
TEST_F(ErrorTest, DebuggerTakesTheReportInsteadOfTheDialog) {
    ErrorEnvironment& env = Error_GetEnvironment();
    env.debuggerConnected = [] { return true; };
    static std::string paused;
    paused.clear();
    env.debuggerPause = [](const char* text) { paused = text; };
    EXPECT_FALSE(Error_ShowDialog("halt", true));
    EXPECT_TRUE(g_obs.dialogs.empty());
    EXPECT_EQ(paused, "\r\n" + std::string(43, '_') + "\r\nhalt");
}

using ErrorDeathTest = ErrorTest;

// The real path: no hooks, the process ends with status 1.
TEST_F(ErrorDeathTest, FatalReportEndsTheProcessWithStatusOne) {
    // The threadsafe style runs the statement in a newly started copy of the test binary, so the
    // parent's state is untouched.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            test_support::SkipLeakCheckAtExit();
            struct StderrConsole : tagIConsole {
                // Forwards console output to stderr, where EXPECT_EXIT looks for the "ERROR!!! ::
                // " pattern.
                int Output(const char* format, ...) override {
                    va_list ap;
                    va_start(ap, format);
                    const int n = std::vfprintf(stderr, format, ap);
                    va_end(ap);
                    return n;
                }
            };
            static StderrConsole err;
            MainConsole = &err;
            Error_SetExitHook(nullptr);
            Error_SetEnvironment(ErrorEnvironment{});
            Error_Runtime("fatal %d", 3);
        },
        ::testing::ExitedWithCode(1), "ERROR!!! :: ");
}

// The interpreter's errors end the process with -1 (status 255).
TEST_F(ErrorDeathTest, InterpreterErrorEndsTheProcessWithMinusOne) {
    // The process status keeps only the low eight bits, so -1 shows up as 255.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            test_support::SkipLeakCheckAtExit();
            Error_SetExitHook(nullptr);
            Error_SetEnvironment(ErrorEnvironment{});
            Error_RaiseFatal("stack underflow", -1);
        },
        ::testing::ExitedWithCode(255), "");
}

// Passes the failure text with status 1 and expects the process to end with that status.
TEST_F(ErrorDeathTest, AllocationFailureHookEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            test_support::SkipLeakCheckAtExit();
            Error_SetExitHook(nullptr);
            Error_AllocationFailed("Memory allocation failed: Attempting to allocate 99 bytes\n", 1);
        },
        ::testing::ExitedWithCode(1), "");
}

}  // namespace

// Source positions of bytecode and the listing, which error reports and the
// interpreter's trace print.
namespace {

// The record size in bytes is passed, so 7 bytes counts as less than one record. Offsets before
// the first record (-4, or 4 when the first record starts at 8) find nothing.
TEST(DebugInfo, FindEntryTakesTheLastRecordAtOrBeforeTheOffset) {
    const DebugRecord records[] = {{0, 0}, {16, 5}, {40, 9}};
    const int32_t size = sizeof records;
    struct Case {
        int32_t offset;
        int expected;  // index into records, -1 for none
    } cases[] = {{0, 0}, {15, 0}, {16, 1}, {20, 1}, {40, 2}, {100, 2}, {-4, -1}};
    for (const Case& c : cases) {
        const DebugRecord* r = DebugInfo_FindEntry(records, size, c.offset);
        EXPECT_EQ(r, c.expected < 0 ? nullptr : &records[c.expected]) << c.offset;
    }
    EXPECT_EQ(DebugInfo_FindEntry(records, 7, 20), nullptr) << "less than one record";
    const DebugRecord late[] = {{8, 0}};
    EXPECT_EQ(DebugInfo_FindEntry(late, sizeof late, 4), nullptr);
}

TEST(DebugInfo, SourceLineAndLineText) {
    struct Case {
        const char* text;
        int32_t position;
        int32_t line;
        const char* lineText;
        const char* directive;
    } cases[] = {
        {"a\nb\nc", 4, 3, "c", nullptr},
        {"a\nb\nc", 0, 1, "a", nullptr},
        {"a\nb\nc", 99, 3, "c", nullptr},  // beyond the text: clamped to its end
        {"\xC3\xA9t\xC3\xA9\nx = 1;\ny", 5, 2, "x = 1;", nullptr},  // positions count code points
        {"// hdr\n#line krl_Object_o_Step_3 10\nfoo();\nbar();", 43, 11, "bar();", "krl_Object_o_Step_3"},
        {"x\n#line scr 1\nfirst\nsecond", 16, 1, "first", "scr"},
        {"x\n#line scr 1\nfirst\nsecond", 20, 2, "second", "scr"},
        {"#line top 50\nfirst", 14, 2, "first", nullptr},  // a directive counts only at a line start after a line end
        {"x\n#line scr 1\nfirst\nsecond", 1, 1, "x", nullptr},
        // Directive numbers at or past the int range clamp instead of wrapping.
        {"x\n#line scr 2147483647\nfirst\nsecond", 31, 2147483647, "second", "scr"},
        {"x\n#line scr 99999999999\nfirst\nsecond", 32, 2147483647, "second", "scr"},
        {"x\n#line scr -99999999999\nfirst", 27, -2147483647 - 1, "first", "scr"},
    };
    for (const Case& c : cases) {
        // The second field of the record is the source position being looked up.
        const DebugRecord record{0, c.position};
        char* name = nullptr;
        EXPECT_EQ(DebugInfo_GetSourceLine(&record, c.text, &name), c.line) << c.text << " @" << c.position;
        EXPECT_STREQ(DebugInfo_GetLineText(&record, c.text), c.lineText) << c.text << " @" << c.position;
        if (c.directive != nullptr) {
            ASSERT_NE(name, nullptr) << c.text;
            EXPECT_STREQ(name, c.directive);
        } else {
            EXPECT_EQ(name, nullptr);
        }
        MM_FREE(name);
    }
    EXPECT_EQ(DebugInfo_GetSourceLine(nullptr, "abc", nullptr), -1);
    const DebugRecord empty{0, 3};
    EXPECT_EQ(DebugInfo_GetSourceLine(&empty, "", nullptr), -1);
    EXPECT_STREQ(DebugInfo_GetLineText(nullptr, "abc"), "<unknown source line>");
}

// A line is cut to at most 255 bytes. A two-byte character that would start at byte 255 is dropped
// whole; one that ends at byte 255 is kept. A line end ends the text earlier.
TEST(DebugInfo, LineTextIsCutAt255BytesOutsideAnyCharacter) {
    const std::string e = "\xC3\xA9";  // a two-byte character
    const struct {
        std::string line;
        std::string text;
    } cases[] = {
        {std::string(600, 'q'), std::string(255, 'q')},
        // The 255th byte starts a character: it goes with the rest of it.
        {std::string(254, 'q') + e + "tail", std::string(254, 'q')},
        // The character ends exactly at the 255th byte.
        {std::string(253, 'q') + e + "tail", std::string(253, 'q') + e},
        {std::string(100, 'q') + "\nnext", std::string(100, 'q')},
    };
    const DebugRecord record{0, 10};
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(DebugInfo_GetLineText(&record, c.line.c_str())), c.text) << c.line.size();
    }
}

// A builtin that does nothing, registered only so the listing can print a name for call.i.
void F_Noop(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

// Splits each word into bytes low byte first, then lists one instruction at a time, each call
// returning the next offset. The first 11 characters of every output line are skipped because they
// hold the address.
std::vector<std::string> ListingLines(const std::vector<uint32_t>& words) {
    RecordingConsole console;
    std::vector<uint8_t> bytes;
    for (uint32_t w : words) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
    int32_t offset = 0;
    while (offset < static_cast<int32_t>(bytes.size())) {
        offset = VM_ListInstruction(nullptr, bytes.data(), static_cast<int32_t>(bytes.size()), offset, &console);
    }
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = console.text.find('\n', start)) != std::string::npos; start = nl + 1) {
        // Drop the address column, which depends on where the bytes live.
        lines.push_back(console.text.substr(start + 11, nl - start - 11));
    }
    return lines;
}

class Listing : public EngineTest {};

// The branch at 0x1c steps back two words (8 bytes), so its target prints as 0x14. An operand with
// no name prints as $unknown$.
TEST_F(Listing, LinesShowOffsetBytesMnemonicAndOperand) {
    Function_Register("draw_text", F_Noop, 3);
    const std::vector<std::string> lines = ListingLines({
        0xC0040000u, 1u,                  // push.b true
        0xC0020000u, 0xFFFFFFF9u,         // push.i -7
        0xD9020003u, 0u,                  // call.i draw_text, 3 arguments
        0x0C020000u,                      // add.i.d
        0xB6FFFFFEu,                      // b back two words
        0xC0050000u, 0u,                  // push.v without a name
        0x16210000u,                      // unknown opcode
    });
    Function_FreeAll();
    const std::vector<std::string> expected = {
        "00000000 : 000004c001000000         push.b    true",
        "00000008 : 000002c0f9ffffff         push.i    -7",
        "00000010 : 030002d900000000         call.i    draw_text",
        "00000018 : 0000020c                 add.i.d   ",
        // The offset field of a branch overlaps the type bits.
        "0000001c : feffffb6                 b.e       0x00000014",
        "00000020 : 000005c000000000         push.v    $unknown$",
        "00000028 : 00002116                 unknown.f.i",
    };
    EXPECT_EQ(lines, expected);
}

// Only 2 of the 8 operand bytes are present; the listing prints what exists and returns 6, the end
// of the buffer.
TEST_F(Listing, TruncatedOperandIsNotReadPastTheEnd) {
    RecordingConsole console;
    const uint8_t bytes[] = {0x00, 0x00, 0x00, 0xC0, 0x01, 0x02};  // push.d needs 8 operand bytes
    EXPECT_EQ(VM_ListInstruction(nullptr, bytes, sizeof bytes, 0, &console), 6);
    EXPECT_NE(console.text.find("0000c00102"), std::string::npos) << console.text;
}

}  // namespace

}  // namespace script_error_test
