/*
 * Tests the hex text that the ds_*_write calls produce and that ds_*_read parses back. The helpers
 * build expected text: each byte as two uppercase hex digits, least significant byte first.
 * Strings are written as a length word followed by their bytes, and reals as their 64-bit pattern.
 * Each container writes a header of numeric words, then one record per value: a kind word followed
 * by that kind's payload. Other tests cover reading with version 301, legacy records, unsupported
 * kinds, and text with bad hex pairs.
 */
#include <cstdio>
#include <cstring>

#include "engine/data/ds_storage/value_stream.h"
#include "tests/data/ds_test_support.h"

namespace data_value_stream_test {

namespace {

// Emits the lowest byte first, so HexI32(1) is "01000000".
std::string HexI32(int32_t v) {
    char b[9];
    uint32_t u = static_cast<uint32_t>(v);
    std::snprintf(b, sizeof b, "%02X%02X%02X%02X", u & 255, (u >> 8) & 255, (u >> 16) & 255, u >> 24);
    return b;
}

std::string HexI64(int64_t v) {
    uint64_t u = static_cast<uint64_t>(v);
    // Low 32 bits first, then high, matching the byte order of HexI32.
    return HexI32(static_cast<int32_t>(u & 0xFFFFFFFFu)) + HexI32(static_cast<int32_t>(u >> 32));
}

std::string HexReal(double d) {
    int64_t bits;
    // memcpy takes the double's bit pattern without a cast that would change the value.
    std::memcpy(&bits, &d, sizeof bits);
    return HexI64(bits);
}

std::string HexText(const char* s) {
    // Length word first; the loop then appends one hex pair per byte, excluding the terminator.
    std::string out = HexI32(static_cast<int32_t>(std::strlen(s)));
    for (const char* p = s; *p; ++p) {
        char b[3];
        std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(*p));
        out += b;
    }
    return out;
}

class ValueStreamTest : public DsTest {};

TEST_F(ValueStreamTest, ContainerStringsMatchTheirLayouts) {
    Val list = Call("ds_list_create", {});
    EXPECT_EQ(Text("ds_list_write", {list}), "2E01000000000000");
    Call("ds_list_add", {list, R(1)});
    EXPECT_EQ(Text("ds_list_write", {list}), "2E0100000100000000000000000000000000F03F");

    Val stack = Call("ds_stack_create", {});
    Call("ds_stack_push", {stack, R(1), S("a")});
    EXPECT_EQ(Text("ds_stack_write", {stack}), "660000000200000000000000000000000000F03F010000000100000061");

    Val grid = Call("ds_grid_create", {R(1), R(1)});
    Call("ds_grid_set", {grid, R(0), R(0), R(1)});
    EXPECT_EQ(Text("ds_grid_write", {grid}), "5A020000010000000100000000000000000000000000F03F");

    // A queue writes every storage slot, dequeued ones included.
    Val queue = Call("ds_queue_create", {});
    Call("ds_queue_enqueue", {queue, R(1), R(2), R(3)});
    Call("ds_queue_dequeue", {queue});
    // Header words, then all 16 storage slots as real records: 1, 2, 3 from the enqueues and zeros
    // after, since dequeuing does not clear slot 0.
    std::string q = HexI32(202) + HexI32(3) + HexI32(1) + HexI32(16);
    for (int i = 0; i < 16; ++i) q += HexI32(0) + HexReal(i < 3 ? i + 1 : 0);
    EXPECT_EQ(Text("ds_queue_write", {queue}), q);

    // Priority queue: count, every priority, then every value.
    Val pq = Call("ds_priority_create", {});
    Call("ds_priority_add", {pq, S("x"), R(5)});
    Call("ds_priority_add", {pq, S("y"), R(2)});
    // Count 2, then the two priorities 5 and 2 as real records, then "x" and "y" as string
    // records, in insertion order.
    EXPECT_EQ(Text("ds_priority_write", {pq}), HexI32(502) + HexI32(2) + HexI32(0) + HexReal(5) + HexI32(0) +
                                                   HexReal(2) + HexI32(1) + HexText("x") + HexI32(1) + HexText("y"));

    Val map = Call("ds_map_create", {});
    Call("ds_map_add", {map, S("k"), R(2)});
    // One key record followed by its value record.
    EXPECT_EQ(Text("ds_map_write", {map}), HexI32(402) + HexI32(1) + HexI32(1) + HexText("k") + HexI32(0) + HexReal(2));
}

TEST_F(ValueStreamTest, EveryValueKindHasItsRecord) {
    Val arr;
    // Writing (0,1) first fills (0,0) with real 0, as the expected record shows.
    ScriptValue* e = ScriptValue_ElementForWrite(&arr.v, ArrayIndex_Pack(0, 1));
    e->setReal(4);
    ScriptValue_SetString(ScriptValue_ElementForWrite(&arr.v, ArrayIndex_Pack(1, 0)), "z");
    Val ptr;
    ptr.v.setPointer(reinterpret_cast<void*>(0x1234));
    Val flag;
    flag.v.setBool(true);

    struct Case {
        const char* name;
        Val value;
        std::string record;
    } cases[] = {
        {"real", R(-2.5), HexI32(0) + HexReal(-2.5)},
        {"string", S("ab"), HexI32(1) + HexText("ab")},
        {"array", arr,
         HexI32(2) + HexI32(2) + HexI32(2) + HexI32(0) + HexReal(0) + HexI32(0) + HexReal(4) + HexI32(1) + HexI32(1) +
             HexText("z")},
        {"pointer", ptr, HexI32(3) + HexI64(0x1234)},
        {"undefined", U(), HexI32(5)},
        {"int32", I32(-7), HexI32(7) + HexI32(-7)},
        {"int64", I64(int64_t{1} << 40), HexI32(10) + HexI64(int64_t{1} << 40)},
        {"bool", flag, HexI32(13) + HexReal(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Val list = Call("ds_list_create", {});
        Call("ds_list_add", {list, c.value});
        std::string text = Text("ds_list_write", {list});
        // List header word and count 1 come before the single value record.
        EXPECT_EQ(text, HexI32(302) + HexI32(1) + c.record);

        // Reading the text back gives the same kind and the same text again.
        Val copy = Call("ds_list_create", {});
        Call("ds_list_read", {copy, S(text.c_str())});
        Val back = Call("ds_list_find_value", {copy, R(0)});
        // Same kind after reading, and writing again must reproduce the text exactly.
        EXPECT_EQ(back.kind(), c.value.kind());
        EXPECT_EQ(Text("ds_list_write", {copy}), text);
    }
}

TEST_F(ValueStreamTest, RoundTripKeepsValues) {
    Val list = Call("ds_list_create", {});
    Call("ds_list_add", {list, S(""), S("tab\there"), R(1e300), I64(-5), I32(123456)});
    Val copy = Call("ds_list_create", {});
    Call("ds_list_read", {copy, S(Text("ds_list_write", {list}).c_str())});
    ASSERT_EQ(Num("ds_list_size", {copy}), 5);
    Val empty = Call("ds_list_find_value", {copy, R(0)});
    // An empty string must read back as a String, not as Undefined.
    EXPECT_EQ(empty.kind(), ValueKind::String);
    EXPECT_EQ(empty.text(), "");
    EXPECT_EQ(Call("ds_list_find_value", {copy, R(1)}).text(), "tab\there");
    EXPECT_EQ(Call("ds_list_find_value", {copy, R(2)}).real(), 1e300);
    EXPECT_EQ(Call("ds_list_find_value", {copy, R(3)}).v.i64, -5);
    EXPECT_EQ(Call("ds_list_find_value", {copy, R(4)}).v.i32, 123456);
}

TEST_F(ValueStreamTest, UnsupportedKindsAreLoggedBothWays) {
    Val null;
    // Kind 12 has no record of its own; only the kind word is written.
    null.v.kindWord = static_cast<uint32_t>(ValueKind::Null);
    Val list = Call("ds_list_create", {});
    Call("ds_list_add", {list, null});
    std::string text;
    {
        ConsoleCapture out;
        text = Text("ds_list_write", {list});
        EXPECT_NE(out.Take().find("Attempting to WriteValue for unsupported type 12\n"), std::string::npos);
    }
    EXPECT_EQ(text, HexI32(302) + HexI32(1) + HexI32(12));
    ConsoleCapture out;
    Call("ds_list_read", {list, S(text.c_str())});
    EXPECT_NE(out.Take().find("Attempting to ReadValue for unsupported type 12\n"), std::string::npos);
    // On reading, the unsupported kind is logged and the element becomes Undefined.
    EXPECT_TRUE(Call("ds_list_find_value", {list, R(0)}).undefined());
}

TEST_F(ValueStreamTest, HexLayerAcceptsEitherCaseAndStopsAtTheFirstBadPair) {
    std::string text = HexI32(302) + HexI32(1) + HexI32(0) + HexReal(0.75);
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Lower-case digits parse the same; a trailing lone digit, a bad pair "zz" or a final half
    // pair ends the input without adding data.
    for (const std::string& variant : {lower, text + "F", text + "zz00", text + "0"}) {
        SCOPED_TRACE(variant);
        Val list = Call("ds_list_create", {});
        Call("ds_list_read", {list, S(variant.c_str())});
        EXPECT_EQ(Text("ds_list_write", {list}), text);
        Call("ds_list_destroy", {list});
    }
}

TEST_F(ValueStreamTest, FirstVersionKindsConsumeNoPayload) {
    // Version 301: an Int32 record is its kind alone, so the real that
    // follows is the next element.
    std::string text = HexI32(301) + HexI32(2) + HexI32(7) + HexI32(0) + HexReal(2);
    Val list = Call("ds_list_create", {});
    Call("ds_list_read", {list, S(text.c_str())});
    ASSERT_EQ(Num("ds_list_size", {list}), 2);
    Val first = Call("ds_list_find_value", {list, R(0)});
    EXPECT_EQ(first.kind(), ValueKind::Int32);
    // The payload-less Int32 reads as 0.
    EXPECT_EQ(first.v.i32, 0);
    EXPECT_EQ(Num("ds_list_find_value", {list, R(1)}), 2);
}

TEST_F(ValueStreamTest, FirstVersionNeverTrustsKindCodesThatCarryMarks) {
    // A kind code with a mark bit or an object kind must not become a value
    // that owns a container or points at nothing.
    Val victim = Call("ds_list_create", {});
    // A kind word made of the List and Map marks, followed by the Object kind.
    std::string text = HexI32(301) + HexI32(2) + HexI32(static_cast<int32_t>(KindMark::List | KindMark::Map)) +
                       HexI32(static_cast<int32_t>(ValueKind::Object));
    Val list = Call("ds_list_create", {});
    Call("ds_list_read", {list, S(text.c_str())});
    EXPECT_TRUE(Call("ds_list_find_value", {list, R(0)}).undefined());
    EXPECT_TRUE(Call("ds_list_find_value", {list, R(1)}).undefined());
    Call("ds_list_destroy", {list});
    // The earlier list still exists after the read list is destroyed, so no element became its
    // owner.
    EXPECT_EQ(Num("ds_exists", {victim, R(2)}), 1);
}

TEST_F(ValueStreamTest, LegacyRecordsCarryKindRealAndText) {
    // Each legacy record holds a kind, a real and a text; kind 1 takes the text and kind 0 the
    // real, dropping "ignored".
    std::string text = HexI32(302) + HexI32(2) + HexI32(1) + HexReal(9) + HexText("hi") + HexI32(0) + HexReal(5) +
                       HexText("ignored");
    Val list = Call("ds_list_create", {});
    // The third argument selects the legacy record layout.
    Call("ds_list_read", {list, S(text.c_str()), R(1)});
    EXPECT_EQ(Call("ds_list_find_value", {list, R(0)}).text(), "hi");
    EXPECT_EQ(Num("ds_list_find_value", {list, R(1)}), 5);
}

TEST_F(ValueStreamTest, ArrayThatHoldsItselfIsWrittenOnce) {
    Val arr;
    ScriptValue_ElementForWrite(&arr.v, ArrayIndex_Pack(0, 0))->setReal(1);
    // Element 1 shares the array's own block.
    RefArray* block = arr.v.arr;
    ScriptValue* slot = ScriptValue_ElementForWrite(&arr.v, ArrayIndex_Pack(0, 1));
    // Adding element 1 kept the same block, so the copy below makes the array contain itself.
    ASSERT_EQ(arr.v.arr, block);
    ScriptValue_Copy(slot, &arr.v);
    Val list = Call("ds_list_create", {});
    Call("ds_list_add", {list, arr});
    // The inner self-reference is written as an array record with zero rows rather than recursing.
    EXPECT_EQ(Text("ds_list_write", {list}), HexI32(302) + HexI32(1) + HexI32(2) + HexI32(1) + HexI32(2) + HexI32(0) +
                                                 HexReal(1) + HexI32(2) + HexI32(0));
    // Break the cycle so the block can be freed.
    DsValue_Release(slot);
}

}  // namespace

}  // namespace data_value_stream_test
