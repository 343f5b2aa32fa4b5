/*
 * Checks the debugger output module: queued output lines and how Debug_WriteOutputQueue serializes
 * and empties them, the echo and pending-error strings, string round trips through a ByteBuffer,
 * and the debug_get_callstack builtin built from the stack trace list. Each test reads the reply
 * back with ByteBuffer's typed reads in the order the writer emits its fields, so the assertions
 * also fix the wire layout.
 */
#include <gtest/gtest.h>

#include "engine/foundation/memory_manager.h"
#include "engine/net/debug_output.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/ref_array.h"
#include "engine/script/stack_trace.h"
#include "tests/engine_fixture.h"
#include "tests/net/byte_buffer.h"

namespace net_debug_output_test {

using net_test::ByteBuffer;

namespace {

class DebugOutputTest : public EngineTest {
protected:
};

TEST_F(DebugOutputTest, QueueIsWrittenInOrderAndEmptied) {
    ByteBuffer empty;
    Debug_WriteOutputQueue(&empty);
    // With nothing queued, the reply is only a 16-bit count of 0, that is, two zero bytes.
    EXPECT_EQ(empty.bytes, (std::vector<uint8_t>{0, 0}));

    Debug_QueueOutput(DebugOutputKind::Game, "Room switch from %s to %s", "r1", "r2");
    Debug_QueueOutput(DebugOutputKind::Script, "%s", "hi");
    ByteBuffer reply;
    Debug_WriteOutputQueue(&reply);
    EXPECT_EQ(reply.Get<uint16_t>(), 2);
    // Layout traced here: a u16 line count (2), then for each line a u16 kind (2 for Game, 1 for
    // Script below) and a u32-prefixed string that includes its terminating zero byte.
    EXPECT_EQ(reply.Get<uint16_t>(), 2);
    EXPECT_EQ(reply.GetString(), std::string("Room switch from r1 to r2") + '\0');
    EXPECT_EQ(reply.Get<uint16_t>(), 1);
    EXPECT_EQ(reply.GetString(), std::string("hi") + '\0');
    EXPECT_EQ(reply.BytesLeft(), 0);
    // Writing the queue consumes it: no bytes remain to read and the queue count drops to 0.
    EXPECT_EQ(Debug_OutputCount(), 0);
}

TEST_F(DebugOutputTest, LongLinesAreCutAndAFullQueueDropsLines) {
    // The kind is passed as a plain int; the 700-character line is stored cut to 511 characters.
    Debug_QueueOutput(1, "%s", std::string(700, 'z').c_str());
    EXPECT_EQ(std::string(Debug_OutputText(0)), std::string(511, 'z'));
    for (int i = 1; i < 4096; ++i) Debug_QueueOutput(1, "%d", i);
    // The 700-character line plus 4095 numbered lines fill the queue to 4096, which is not yet an
    // overflow.
    EXPECT_EQ(Debug_OutputCount(), 4096);
    EXPECT_FALSE(Debug_OutputOverflow());
    // The line after that is dropped and only raises the overflow flag, which writing the queue
    // clears again.
    Debug_QueueOutput(1, "dropped");
    EXPECT_EQ(Debug_OutputCount(), 4096);
    EXPECT_TRUE(Debug_OutputOverflow());
    ByteBuffer reply;
    Debug_WriteOutputQueue(&reply);
    EXPECT_FALSE(Debug_OutputOverflow());
}

TEST_F(DebugOutputTest, EchoAndPendingErrorAreEmptyUntilSet) {
    ByteBuffer reply;
    Debug_WriteEchoText(&reply);
    Debug_WritePendingError(&reply);
    // Unset echo and error texts are each sent as a length-prefixed string holding only the zero
    // byte.
    EXPECT_EQ(reply.GetString(), std::string(1, '\0'));
    EXPECT_EQ(reply.GetString(), std::string(1, '\0'));

    Debug_EchoText("one ");
    Debug_EchoText(std::string(40000, 'x').c_str());  // does not fit: dropped whole
    Debug_EchoText("two");
    static const char kError[] = "boom";
    Debug_SetPendingError(kError);
    ByteBuffer second;
    Debug_WriteEchoText(&second);
    Debug_WritePendingError(&second);
    Debug_WritePendingError(&second);
    // Echo pieces join in order, and the oversized piece leaves nothing between "one " and "two".
    EXPECT_EQ(second.GetString(), std::string("one two") + '\0');
    EXPECT_EQ(second.GetString(), std::string("boom") + '\0');
    EXPECT_EQ(second.GetString(), std::string(1, '\0')) << "the pending error is sent once";
}

TEST_F(DebugOutputTest, StringsRoundTripAndShortRequestsAreRefused) {
    ByteBuffer b;
    // A null string is written so that reading it back gives the text "<null>".
    Debug_WriteString(&b, nullptr);
    Debug_WriteString(&b, "abc");
    char* first = Debug_ReadString(&b);
    char* second = Debug_ReadString(&b);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(first, "<null>");
    EXPECT_STREQ(second, "abc");
    // Debug_ReadString returns memory from the engine allocator, so it is released with MM_FREE.
    MM_FREE(first);
    MM_FREE(second);
    // A count larger than what the request holds.
    ByteBuffer shortRequest;
    shortRequest.Put<uint32_t>(1000);
    shortRequest.Put<uint8_t>('a');
    // The prefix claims 1000 bytes but only one follows, so the read gives null rather than a
    // partial string.
    EXPECT_EQ(Debug_ReadString(&shortRequest), nullptr);
}

// Holds the real stack trace list while a test installs its own, so the list can be put back.
StackTraceRecord* g_SavedHead = nullptr;

// Calls debug_get_callstack directly and turns its array into strings: string elements as they
// are, numbers as "#" plus the integer, e.g. a real 0 becomes "#0"; at most 10 elements, stopping
// at the first index ScriptValue_GetElement rejects.
std::vector<std::string> CallStack() {
    int32_t id = -1;
    EXPECT_TRUE(Function_Find("debug_get_callstack", &id));
    ScriptValue result;
    result.setUndefined();
    Function_CallByIndex(nullptr, nullptr, &result, 0, id, nullptr);
    std::vector<std::string> out;
    for (int32_t i = 0; i < 10; ++i) {
        ScriptValue e;
        e.setUndefined();
        if (!ScriptValue_GetElement(&e, &result, i)) break;
        out.push_back(e.is(ValueKind::String) ? ScriptValue_Text(&e) : "#" + std::to_string(static_cast<int>(e.real)));
        ScriptValue_Free(&e);
    }
    ScriptValue_Free(&result);
    return out;
}

TEST_F(DebugOutputTest, CallStackListsRecordsInnermostFirstThenZero) {
    Function_FreeAll();
    // The function table is emptied and only the call-stack builtin registered, so Function_Find
    // in CallStack locates it.
    Debug_RegisterCallstackBuiltin();
    g_SavedHead = g_StackTraceHead;
    g_StackTraceHead = nullptr;
    // With an empty trace list, the array holds only the trailing 0.
    EXPECT_EQ(CallStack(), std::vector<std::string>{"#0"});
    {
        StackTraceScope outer("gml_Script_outer", -1);
        StackTraceScope inner("gml_Script_inner", 11);
        // The inner scope is listed first; its line value 11 shows as ":12", while -1 adds no line
        // suffix to "gml_Script_outer".
        EXPECT_EQ(CallStack(), (std::vector<std::string>{"gml_Script_inner:12", "gml_Script_outer", "#0"}));
    }
    // Restored only after both scopes have closed, so later tests see the original list.
    g_StackTraceHead = g_SavedHead;
    Function_FreeAll();
}

}  // namespace

}  // namespace net_debug_output_test
