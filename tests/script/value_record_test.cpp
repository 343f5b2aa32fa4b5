/*
 * Round-trips values through ScriptValue_Serialise and ScriptValue_Deserialise using MemoryBuffer,
 * checking the byte layout of each record and what the reader keeps or drops. Each record starts
 * with a 32-bit kind word followed by that kind's typed items. Flags are not stored, and an
 * owned-pointer flag on the target does not survive a read. Container marks in a kind word are
 * dropped. Arrays round-trip nested, empty and self-holding. Row counts and lengths from damaged
 * data, and nesting deep enough to exhaust the stack, are cut short rather than followed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/script/ibuffer.h"
#include "engine/foundation/memory_manager.h"
#include "engine/script/argument_getters.h"
#include "engine/script/ref_array.h"
#include "tests/script/value_record_buffer.h"
#include "tests/script/value_test_support.h"

namespace script_value_record_test {

using namespace valuetest;

namespace {

TEST(ValueRecord, ScalarsRoundTripWithTheirLayout) {
    MemoryBuffer buffer;
    ScriptValue in[] = {Real(2.5), Bool(true), I32(-7), I64(-5000000000LL), Str("hi"), Undef(),
                        OfKind(ValueKind::Null), Ptr(reinterpret_cast<void*>(0xABCDEF))};
    for (const ScriptValue& v : in) ScriptValue_Serialise(&v, &buffer);
    // kind + f64, kind + f64, kind + s32, kind + u64, kind + "hi\0", kind, kind, kind + u64
    EXPECT_EQ(buffer.bytes.size(), 12u + 12 + 8 + 12 + 7 + 4 + 4 + 12);
    int32_t firstKind;
    std::memcpy(&firstKind, buffer.bytes.data(), 4);
    // The kind word of the first record, a Real, is 0.
    EXPECT_EQ(firstKind, 0);

    for (const ScriptValue& expected : in) {
        ScriptValue out = Undef();
        // The target's flags are set before the read so the check below can show the reader leaves
        // them as they were.
        out.flags = ValueFlag::Writable;
        ScriptValue_Deserialise(&out, &buffer);
        EXPECT_EQ(out.kind(), expected.kind());
        EXPECT_EQ(out.flags, ValueFlag::Writable) << "flags are not part of the record";
        // Payloads are compared by kind: texts by content, Int32 by its 32-bit field, Undefined
        // and Null not at all since they carry no items, and every other kind by its whole 64-bit
        // field.
        if (expected.is(ValueKind::String)) {
            EXPECT_STREQ(ScriptValue_Text(&out), "hi");
        } else if (expected.is(ValueKind::Int32)) {
            EXPECT_EQ(out.i32, expected.i32);
        } else if (!expected.is(ValueKind::Undefined) && !expected.is(ValueKind::Null)) {
            EXPECT_EQ(out.i64, expected.i64);
        }
        ScriptValue_Clear(&out);
    }
    // No bytes are left, so every record read exactly the items it wrote.
    EXPECT_EQ(buffer.BytesLeft(), 0);
    // Only the string at index 4 holds storage of its own.
    ScriptValue_Clear(&in[4]);
}

TEST(ValueRecord, StoredPointersAreNeverOwned) {
    // A target that last held an owned pointer keeps its other flags, but a
    // pointer read back from a record must not be deleted on release.
    MemoryBuffer buffer;
    ScriptValue stored = Ptr(reinterpret_cast<void*>(0xABCDEF));
    ScriptValue_Serialise(&stored, &buffer);
    ScriptValue out = Undef();
    // The target starts out with OwnedPointer set; after the read only Writable may remain.
    out.flags = ValueFlag::OwnedPointer | ValueFlag::Writable;
    ScriptValue_Deserialise(&out, &buffer);
    ASSERT_TRUE(out.is(ValueKind::Pointer));
    EXPECT_EQ(out.ptr, reinterpret_cast<void*>(0xABCDEF));
    EXPECT_EQ(out.flags, ValueFlag::Writable);
    ScriptValue_Clear(&out);  // would delete 0xABCDEF if the flag survived
}

TEST(ValueRecord, MarkedKindWordsReadAsTheirKind) {
    // A container mark in a stored kind word is dropped; the record's items
    // are still read, so the next record stays in step.
    MemoryBuffer buffer;
    // A kind word with a List mark is written by hand, followed by its f64 payload.
    buffer.Put(static_cast<int32_t>(KindMark::List | static_cast<uint32_t>(ValueKind::Real)));
    buffer.Put(2.5);
    ScriptValue seven = I32(7);
    ScriptValue_Serialise(&seven, &buffer);
    ScriptValue first = Undef();
    ScriptValue_Deserialise(&first, &buffer);
    // The kind word comes back as a bare Real, with the mark gone.
    EXPECT_EQ(first.kindWord, static_cast<uint32_t>(ValueKind::Real));
    EXPECT_EQ(first.real, 2.5);
    ScriptValue second = Undef();
    ScriptValue_Deserialise(&second, &buffer);
    // The Int32 record after it reads correctly, which shows the marked record's payload was
    // consumed.
    ASSERT_TRUE(second.is(ValueKind::Int32));
    EXPECT_EQ(second.i32, 7);
    EXPECT_EQ(buffer.BytesLeft(), 0);
}

TEST(ValueRecord, NestedArraysAndEmptyArrays) {
    ScriptValue inner = Undef();
    ScriptValue s = Str("deep");
    // Only cell (1,1) is set, so inner has an empty row 0; in the text read back, row 1 shows 0
    // for the cell before "deep".
    ScriptValue_SetElement(&inner, &s, ArrayIndex_Pack(1, 1));
    ScriptValue outer = Undef();
    ScriptValue n = Real(4);
    // Plain indexes 0 and 1 address row 0, columns 0 and 1, as the expected text's single row
    // shows.
    ScriptValue_SetElement(&outer, &n, 0);
    ScriptValue_SetElement(&outer, &inner, 1);

    MemoryBuffer buffer;
    ScriptValue_Serialise(&outer, &buffer);
    // An Array kind with no block is written as a row count of 0.
    ScriptValue empty = OfKind(ValueKind::Array);  // no block: a row count of 0
    ScriptValue_Serialise(&empty, &buffer);

    ScriptValue back = Undef();
    ScriptValue_Deserialise(&back, &buffer);
    EXPECT_EQ(TextOf(&back), "{ { 4,{ {  }, { 0,deep },  } },  }");
    // The array read back owns its block, and that block has a single reference.
    EXPECT_EQ(back.arr->owner, &back);
    EXPECT_EQ(back.arr->refCount, 1);

    ScriptValue none = Undef();
    ScriptValue_Deserialise(&none, &buffer);
    ASSERT_TRUE(none.is(ValueKind::Array));
    // A row count of 0 still comes back with an allocated block, not a null one.
    ASSERT_NE(none.arr, nullptr);
    EXPECT_EQ(none.arr->refCount, 1);
    EXPECT_EQ(none.arr->rowCount, 0);

    // The originals are cleared along with the copies read back.
    for (ScriptValue* v : {&back, &none, &outer, &inner, &s}) ScriptValue_Clear(v);
}

TEST(ValueRecord, ArrayHoldingItselfIsWrittenOnce) {
    ScriptValue self = Undef();
    ScriptValue one = Real(1);
    ScriptValue_SetElement(&self, &one, 0);
    // The array is stored into its own cell 1, which makes a cycle.
    ScriptValue_SetElement(&self, &self, 1);
    MemoryBuffer buffer;
    ScriptValue_Serialise(&self, &buffer);
    ScriptValue back = Undef();
    ScriptValue_Deserialise(&back, &buffer);
    // The inner occurrence of the block is not written a second time: it comes back as an empty
    // array.
    EXPECT_EQ(TextOf(&back), "{ { 1,{  } },  }");
    ScriptValue_Clear(&back);
    // The cell that holds the block is cleared first, breaking the cycle, so that clearing self
    // can release the block.
    ScriptValue_Clear(ScriptValue_ElementForWrite(&self, 1));
    ScriptValue_Clear(&self);
}

// Each damaged record still yields an Array value. Huge or negative row counts, and counts that
// run past the data, give 0 rows. A huge row length keeps the one row but gives it a length of 0.
TEST(ValueRecord, CountsFromDamagedDataAreNotTrusted) {
    const int32_t kArray = static_cast<int32_t>(ValueKind::Array);
    const struct {
        const char* name;
        std::vector<int32_t> words;
        int32_t rows;
    } cases[] = {
        {"huge row count", {kArray, 0x7FFFFFFF}, 0},
        {"negative row count", {kArray, -5}, 0},
        {"huge row length", {kArray, 1, 0x40000000}, 1},
        {"row count past the data", {kArray, 3, 0}, 0},
    };
    for (const auto& c : cases) {
        MemoryBuffer buffer;
        for (int32_t w : c.words) buffer.Put(w);
        ScriptValue v = Undef();
        ScriptValue_Deserialise(&v, &buffer);
        ASSERT_TRUE(v.is(ValueKind::Array)) << c.name;
        EXPECT_EQ(v.arr->rowCount, c.rows) << c.name;
        if (c.rows) {
            EXPECT_EQ(v.arr->rows[0].length, 0) << c.name;
        }
        ScriptValue_Clear(&v);
    }
    // Nesting deeper than any real record stops instead of exhausting the stack.
    MemoryBuffer deep;
    // Each level is a kind word, a row count of 1 and a row length of 1, so every row holds the
    // next level, 100000 levels deep.
    for (int i = 0; i < 100000; ++i) {
        deep.Put(kArray);
        deep.Put(int32_t{1});
        deep.Put(int32_t{1});
    }
    ScriptValue v = Undef();
    ScriptValue_Deserialise(&v, &deep);
    // The outermost value is still an Array after the reader stops.
    EXPECT_TRUE(v.is(ValueKind::Array));
    ScriptValue_Clear(&v);
}

}  // namespace

}  // namespace script_value_record_test
