/*
 * Tests the reference-counted text and array blocks behind ScriptValue, the temporary text area,
 * and how failed indexing is reported. Copies of a string share one RefString and raise its
 * refCount, and the last release frees it. A RefArray records an owner value: a write through the
 * owner changes the shared block in place, while a write through any other holder first gives that
 * holder a copy. Row and column are packed into one index by ArrayIndex_Pack. Failed reads fill
 * g_ArrayIndexError or send a message that ErrorCapture collects.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/script/ref_array.h"
#include "engine/script/script_value.h"
#include "engine/script/temp_string.h"
#include "tests/script/value_test_support.h"

namespace script_ref_array_test {

using namespace valuetest;

namespace {

// Short form of the packed index that the element calls take, so a case reads as P(row, column).
int32_t P(int32_t row, int32_t column) { return ArrayIndex_Pack(row, column); }

TEST(RefString, SharedByCountAndFreedByTheLastRelease) {
    ScriptValue a = Str("hello");
    RefString* block = a.str;
    ScriptValue b;
    // The copy shares the block and raises its count to 2 without duplicating the text.
    ScriptValue_Copy(&b, &a);
    EXPECT_EQ(b.str, block);  // no text copied
    EXPECT_EQ(block->refCount, 2);
    EXPECT_EQ(block->length, 5);
    // Free also nulls the pointer, so a freed value cannot reach the block again.
    ScriptValue_Free(&a);
    EXPECT_EQ(a.str, nullptr);
    EXPECT_EQ(block->refCount, 1);
    EXPECT_STREQ(ScriptValue_Text(&b), "hello");
    ScriptValue_Free(&b);

    // A shared block (like the last error text) outlives the script's value.
    ScriptValue owner = Str("last error");
    ScriptValue script = Undef();
    // SetRefString adds a reference to an existing block instead of copying its text, so clearing
    // the script value only lowers the count back to 1.
    ScriptValue_SetRefString(&script, owner.str);
    EXPECT_EQ(owner.str->refCount, 2);
    ScriptValue_Clear(&script);
    EXPECT_STREQ(ScriptValue_Text(&owner), "last error");
    EXPECT_EQ(owner.str->refCount, 1);
    // Setting a value to its own block keeps it alive.
    ScriptValue_SetRefString(&owner, owner.str);
    EXPECT_EQ(owner.str->refCount, 1);
    // The source text lives in the block being replaced, and the test checks it still arrives
    // intact.
    ScriptValue_SetString(&owner, ScriptValue_Text(&owner));
    EXPECT_STREQ(ScriptValue_Text(&owner), "last error");
    ScriptValue_Clear(&owner);
}

// String_Concat treats one null argument as empty but returns null when both are null, and two
// empty strings give a non-null "". String_BoundedLength stops at the first NUL or at the bound: 3
// for "abc\0def" with bound 7, and 4 for "abcdef" with bound 4.
TEST(RefString, TextHelpers) {
    char* c = String_Concat(nullptr, "a");
    EXPECT_STREQ(c, "a");
    MM_FREE(c);
    c = String_Concat("", "");
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c, "");
    MM_FREE(c);
    EXPECT_EQ(String_Concat(nullptr, nullptr), nullptr);
    EXPECT_EQ(String_BoundedLength("abc\0def", 7), 3);
    EXPECT_EQ(String_BoundedLength("abcdef", 4), 4);
    ScriptValue n;
    // A null text still gets a block, with null text and length 0.
    ScriptValue_MakeString(&n, nullptr);
    EXPECT_EQ(n.str->text, nullptr);
    EXPECT_EQ(n.str->length, 0);
    ScriptValue_Clear(&n);
}

// The 64 copies raise the count to 65. Thread t frees copies t, t + 4, t + 8 and so on, so each
// copy is freed once and the count must end at exactly 1. Twenty rounds vary the timing.
TEST(RefString, ConcurrentReleasesFreeExactlyOnce) {
    // Copies are made on one thread; releases race on several, under the lock.
    for (int round = 0; round < 20; ++round) {
        ScriptValue a = Str("shared");
        constexpr int kCopies = 64;
        ScriptValue copies[kCopies];
        for (ScriptValue& c : copies) ScriptValue_Copy(&c, &a);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                for (int i = t; i < kCopies; i += 4) ScriptValue_Free(&copies[i]);
            });
        for (auto& t : threads) t.join();
        EXPECT_EQ(a.str->refCount, 1);
        ScriptValue_Free(&a);
    }
}

TEST(TempString, TextsStayValidUntilTheAreaIsEmptied) {
    TempString_Reset();
    const char* first = TempString_Copy("first");
    std::vector<std::pair<const char*, std::string>> made;
    // 2000 texts of 40 to 89 characters make the area grow many times. The checks below show that
    // growth never moves texts handed out earlier.
    for (int i = 0; i < 2000; ++i) {
        std::string t(static_cast<size_t>(40 + i % 50), static_cast<char>('a' + i % 26));
        made.emplace_back(TempString_Copy(t.c_str()), t);
    }
    char* big = TempString_Alloc(100000);  // larger than any growth step so far
    std::memset(big, 'z', 100000);
    EXPECT_STREQ(first, "first");
    for (const auto& [text, expected] : made) ASSERT_EQ(std::string(text), expected);
    // A null source gives an empty text, not null.
    EXPECT_STREQ(TempString_Copy(nullptr), "");
    // After Reset the earlier pointers are no longer used, since the area has been emptied.
    TempString_Reset();
    // The area is usable again after emptying, for small and large texts.
    EXPECT_STREQ(TempString_Copy("again"), "again");
    char* large = TempString_Alloc(300000);
    std::memset(large, 'y', 300000);
    EXPECT_STREQ(TempString_Copy("after"), "after");
    TempString_Reset();
}

TEST(RefArray, WriteToUndefinedGrowsRowsAsSpecified) {
    ScriptValue v = Undef();
    // Writing P(2, 5) into an undefined value makes it an array of 3 rows. Rows 0 and 1 stay
    // empty, row 2 gets length 6 with columns 0 to 4 set to real 0, and the returned pointer is
    // column 5.
    ScriptValue* e = ScriptValue_ElementForWrite(&v, P(2, 5));
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(v.is(ValueKind::Array));
    RefArray* block = v.arr;
    EXPECT_EQ(block->owner, &v);
    EXPECT_EQ(block->refCount, 1);
    ASSERT_EQ(block->rowCount, 3);
    EXPECT_EQ(block->rows[0].length, 0);
    EXPECT_EQ(block->rows[1].length, 0);
    ASSERT_EQ(block->rows[2].length, 6);
    for (int c = 0; c < 5; ++c) {
        EXPECT_TRUE(block->rows[2].values[c].is(ValueKind::Real));
        EXPECT_EQ(block->rows[2].values[c].real, 0.0);
    }
    EXPECT_EQ(e, &block->rows[2].values[5]);
    // Negative rows or columns cannot be written.
    EXPECT_EQ(ScriptValue_ElementForWrite(&v, -1), nullptr);
    EXPECT_EQ(ScriptValue_ElementForWrite(&v, P(-1, 0)), nullptr);
    ScriptValue_Clear(&v);
}

// A copy shares the block (count 2). Writing through second, which is not the owner, gives second
// its own block with itself as owner and count 1, and leaves the original holding 1.0.
TEST(RefArray, CopyOnWriteThroughANonOwner) {
    ScriptValue first = Undef();
    ScriptValue one = Real(1);
    ScriptValue_SetElement(&first, &one, P(0, 0));
    RefArray* original = first.arr;
    ASSERT_EQ(original->owner, &first);

    ScriptValue second;
    ScriptValue_Copy(&second, &first);
    EXPECT_EQ(original->refCount, 2);

    ScriptValue two = Real(2);
    ScriptValue_SetElement(&second, &two, P(0, 0));
    EXPECT_NE(second.arr, original);
    EXPECT_EQ(second.arr->refCount, 1);
    EXPECT_EQ(second.arr->owner, &second);
    EXPECT_EQ(original->refCount, 1);
    EXPECT_EQ(original->rows[0].values[0].real, 1.0);
    EXPECT_EQ(second.arr->rows[0].values[0].real, 2.0);

    // A write through the owner of a shared block changes what both see.
    ScriptValue third;
    ScriptValue_Copy(&third, &first);
    ScriptValue three = Real(3);
    // first is the owner, so no copy is made and third sees 3.
    ScriptValue_SetElement(&first, &three, P(0, 0));
    EXPECT_EQ(third.arr, first.arr);
    EXPECT_EQ(third.arr->rows[0].values[0].real, 3.0);

    ScriptValue_Clear(&first);
    EXPECT_EQ(third.arr->owner, nullptr);  // the owner gave the block up
    EXPECT_EQ(third.arr->refCount, 1);
    ScriptValue_Clear(&second);
    ScriptValue_Clear(&third);
}

// CopyClone gives the clone a block of its own, but its elements share their strings by count. The
// string goes from 2 references (s and a's element) to 3, and back to 1 once both arrays are
// cleared.
TEST(RefArray, CloneSharesElementsByCount) {
    ScriptValue a = Undef();
    ScriptValue s = Str("x");
    ScriptValue_SetElement(&a, &s, P(1, 0));
    EXPECT_EQ(s.str->refCount, 2);
    ScriptValue clone;
    ScriptValue_CopyClone(&clone, &a);
    EXPECT_NE(clone.arr, a.arr);
    EXPECT_EQ(clone.arr->owner, &clone);
    EXPECT_EQ(a.arr->refCount, 1);
    EXPECT_EQ(clone.arr->rows[1].values[0].str, s.str);
    EXPECT_EQ(s.str->refCount, 3);
    ScriptValue_Clear(&a);
    ScriptValue_Clear(&clone);
    EXPECT_EQ(s.str->refCount, 1);
    ScriptValue_Clear(&s);
}

// Row 0 ends with length 3 (columns 0 to 2) and row 1 with length 1, so the array has rowCount 2.
TEST(RefArray, ReadsFillTheIndexRecord) {
    ScriptValue a = Undef();
    ScriptValue x = Real(7);
    ScriptValue_SetElement(&a, &x, P(0, 2));
    ScriptValue_SetElement(&a, &x, P(1, 0));
    ScriptValue out = Str("old");

    EXPECT_TRUE(ScriptValue_GetElement(&out, &a, P(0, 2)));
    EXPECT_EQ(out.real, 7.0);

    g_ArrayIndexError = {};
    // The failed read replaces the old string in out with real 0, returns false, and records the
    // row and column asked for along with the row count and that row's length.
    EXPECT_FALSE(ScriptValue_GetElement(&out, &a, P(0, 3)));
    EXPECT_TRUE(out.is(ValueKind::Real));
    EXPECT_EQ(out.real, 0.0);
    EXPECT_TRUE(g_ArrayIndexError.failed);
    EXPECT_EQ(g_ArrayIndexError.row, 0);
    EXPECT_EQ(g_ArrayIndexError.column, 3);
    EXPECT_EQ(g_ArrayIndexError.rowCount, 2);
    EXPECT_EQ(g_ArrayIndexError.rowLength, 3);

    g_ArrayIndexError = {};
    EXPECT_FALSE(ScriptValue_GetElement(&out, &a, P(5, 0)));
    // Row 5 does not exist, so there is no row length to record and -1 is stored instead.
    EXPECT_EQ(g_ArrayIndexError.rowLength, -1);

    // Packed -1 is row 0, column -1: the write stores nothing and fills the record.
    g_ArrayIndexError = {};
    ScriptValue_SetElement(&a, &x, -1);
    EXPECT_TRUE(g_ArrayIndexError.failed);
    EXPECT_EQ(g_ArrayIndexError.row, 0);
    EXPECT_EQ(g_ArrayIndexError.column, -1);
    // The failed write left row 0 at length 3.
    EXPECT_EQ(a.arr->rows[0].length, 3);

    // Reading the whole value shares the block.
    EXPECT_TRUE(ScriptValue_GetElement(&out, &a, kNoArrayIndex));
    EXPECT_EQ(out.arr, a.arr);
    EXPECT_EQ(a.arr->refCount, 2);
    ScriptValue_Clear(&out);

    EXPECT_NE(ScriptValue_ElementForRead(&a, P(1, 0)), nullptr);
    // Reading past a row gives null; unlike the write path, it adds nothing to the row.
    EXPECT_EQ(ScriptValue_ElementForRead(&a, P(1, 1)), nullptr);
    ScriptValue_Clear(&a);
}

// Indexing a real with GetElement still returns true and hands back the real itself, but it
// reports an error. An unset value gives null and a second message.
TEST(RefArray, ErrorsOfNonArrays) {
    ErrorCapture errors;
    ScriptValue n = Real(4);
    ScriptValue out = Undef();
    EXPECT_TRUE(ScriptValue_GetElement(&out, &n, P(0, 1)));
    EXPECT_EQ(out.real, 4.0);
    ScriptValue unset = OfKind(ValueKind::Unset);
    EXPECT_EQ(ScriptValue_ElementForRead(&unset, 0), nullptr);
    ASSERT_EQ(errors.messages().size(), 2u);
    EXPECT_EQ(errors.messages()[0], "trying to index a variable which is not an array");
    EXPECT_EQ(errors.messages()[1], "ARRAY argument is unset");
}

// Once s is cleared, the element holds the only reference to the string. Storing that element into
// its own slot keeps the source alive while the slot's old value is released, so the text survives
// with a count of 1.
TEST(RefArray, StoringAnElementIntoItsOwnSlot) {
    // a[0] = a[0] where the element holds the last reference to a string.
    ScriptValue a = Undef();
    ScriptValue s = Str("only");
    ScriptValue_SetElement(&a, &s, 0);
    ScriptValue_Clear(&s);
    ScriptValue* e = ScriptValue_ElementForWrite(&a, 0);
    ScriptValue_SetElement(&a, e, 0);
    EXPECT_STREQ(ScriptValue_Text(&a.arr->rows[0].values[0]), "only");
    EXPECT_EQ(a.arr->rows[0].values[0].str->refCount, 1);
    ScriptValue_Clear(&a);
}

// Clearing inner leaves its block with no owner, held only by the element of outer.
TEST(RefArray, ReadingANestedArrayMakesTheElementItsOwner) {
    // outer[0] holds the only reference to an inner block that lost its owner.
    ScriptValue inner = Undef();
    ScriptValue one = Real(1);
    ScriptValue_SetElement(&inner, &one, 0);
    ScriptValue outer = Undef();
    ScriptValue_SetElement(&outer, &inner, 0);
    RefArray* block = inner.arr;
    ScriptValue_Clear(&inner);
    ASSERT_EQ(block->owner, nullptr);

    ScriptValue read = Undef();
    ASSERT_TRUE(ScriptValue_GetElement(&read, &outer, 0));
    ScriptValue* element = &outer.arr->rows[0].values[0];
    EXPECT_EQ(read.arr, block);
    // The read makes the element inside outer's block the owner, not the temporary that delivered
    // the value.
    EXPECT_EQ(block->owner, element);  // never a temporary that is gone by now

    // So a write through the value read (not the owner) copies, and the
    // element still sees 1.
    ScriptValue two = Real(2);
    // read is not the owner, so this write copies the block first. The block seen by outer keeps
    // its 1.0 and a count of 1.
    ScriptValue_SetElement(&read, &two, 0);
    EXPECT_NE(read.arr, block);
    EXPECT_EQ(block->rows[0].values[0].real, 1.0);
    EXPECT_EQ(block->refCount, 1);
    ScriptValue_Clear(&read);
    ScriptValue_Clear(&outer);
}

// Every failed read is reported and gives an undefined value: never null
// (a caller that goes on after the report reads through it) and never the
// indexed value itself.
TEST(Index, FailedReadsAreReportedAndGiveUndefined) {
    ErrorCapture errors;
    ScriptValue a = Undef();
    ScriptValue x = Real(9);
    ScriptValue_SetElement(&a, &x, P(0, 0));
    ScriptValue_SetElement(&a, &x, P(1, 4));
    // A valid index returns a pointer to the stored element.
    EXPECT_EQ(ScriptValue_Index(&a, P(1, 4))->real, 9.0);
    ScriptValue n = Real(1);
    // Has the array kind but no block behind it.
    ScriptValue noBlock = OfKind(ValueKind::Array);
    struct Case {
        const char* name;
        ScriptValue* value;
        int32_t index;
        const char* message;
    };
    const Case cases[] = {
        {"negative column", &a, -1, "second index out of bounds request 0,-1 maximum size is 2"},
        {"column past the row", &a, P(0, 1), "second index out of bounds request 0,1 maximum size is 2"},
        {"row past the array", &a, P(2, 0), "first index out of bounds request 2 maximum size is 2"},
        {"negative row", &a, P(-1, 0), "first index out of bounds request -1 maximum size is 2"},
        {"not an array", &n, 0, "trying to index variable that is not an array"},
        {"array without a block", &noBlock, 0, "trying to index variable that is not an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        ScriptValue* read = ScriptValue_Index(c.value, c.index);
        ASSERT_NE(read, nullptr);
        // Each failed read returns a separate undefined value, so writes through it cannot reach
        // the indexed value. The check after the loop confirms n still holds 1.
        EXPECT_NE(read, c.value);
        EXPECT_TRUE(read->is(ValueKind::Undefined));
        ASSERT_EQ(errors.messages().size(), 1u);
        EXPECT_EQ(errors.messages()[0], c.message);
    }
    EXPECT_EQ(n.real, 1.0);
    ScriptValue_Clear(&a);
}

}  // namespace

}  // namespace script_ref_array_test
