/*
 * Checks the text ScriptValue_DebugPrint writes for each kind of value, for arrays of one and two
 * levels, for arrays cut short past 30 rows or columns, and for an array that holds itself.
 * Printed runs one print into a fresh capturing console and returns what it caught. Hex builds
 * pointer expectations at run time with %p, so they match the platform's pointer form. Put fills
 * array cells by packed row and column, so each test can build its arrays one cell at a time.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/script/console_output/value_printer.h"
#include "engine/script/ref_array.h"
#include "tests/capture_console.h"
#include "tests/script/value_test_support.h"

namespace script_value_printer_test {

using namespace valuetest;
using test_support::CaptureConsole;

namespace {

// A new console for each call keeps the output of one print from running into the next.
std::string Printed(const ScriptValue& v) {
    CaptureConsole console;
    ScriptValue_DebugPrint(&console, &v);
    return console.text;
}

// The text %p gives is platform-defined, so expectations for pointers and objects are formatted
// here rather than written as literals.
std::string Hex(const void* p) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", p);
    return buffer;
}

// Row and column are packed into the single index SetElement takes; the local copy is cleared
// after the store, since callers pass temporaries such as Str(...) and keep no handle to them.
void Put(ScriptValue* array, int32_t row, int32_t column, ScriptValue v) {
    ScriptValue_SetElement(array, &v, ArrayIndex_Pack(row, column));
    ScriptValue_Clear(&v);
}

TEST(ValuePrinter, ScalarsPrintByKind) {
    // The object value only needs an address to print, so it points at a local int rather than at
    // a real object.
    int object = 0;
    void* pointer = reinterpret_cast<void*>(0x1234);
    ScriptValue objectValue = OfKind(ValueKind::Object);
    objectValue.obj = reinterpret_cast<DVObjectBase*>(&object);
    Held text(Str("hi there"));
    struct Case {
        ScriptValue value;
        std::string expected;
    };
    // Whole reals print with no fraction, even past 32 bits (1e20) and for -0.0, and other reals
    // with six decimals (2.5 gives "2.500000"). Texts are quoted, and Vec3, Vec4, Vec44, Accessor
    // and Null all print "UNKNOWN TYPE!!!".
    const Case cases[] = {
        {Real(3.0), "3"},
        {Real(-7.0), "-7"},
        {Real(-0.0), "0"},
        {Real(2.5), "2.500000"},
        {Real(-0.125), "-0.125000"},
        {Real(1e20), "100000000000000000000"},  // whole, beyond 32 bits
        {Real(2147483647.0), "2147483647"},
        {Real(-2147483648.0), "-2147483648"},
        {text.value, "\"hi there\""},
        {Ptr(pointer), Hex(pointer)},
        {Undef(), "undefined"},
        {objectValue, "[[Object " + Hex(&object) + "]]"},
        {I32(-42), "-42"},
        {I64(1LL << 40), "1099511627776"},
        {Bool(true), "true"},
        {Bool(false), "false"},
        {OfKind(ValueKind::Iterator), "iterator"},
        {OfKind(ValueKind::Unset), "unset"},
        {OfKind(ValueKind::Vec3), "UNKNOWN TYPE!!!"},
        {OfKind(ValueKind::Vec4), "UNKNOWN TYPE!!!"},
        {OfKind(ValueKind::Vec44), "UNKNOWN TYPE!!!"},
        {OfKind(ValueKind::Accessor), "UNKNOWN TYPE!!!"},
        {OfKind(ValueKind::Null), "UNKNOWN TYPE!!!"},
    };
    // The kind name is streamed so a failing case says which kind it was.
    for (const Case& c : cases) EXPECT_EQ(Printed(c.value), c.expected) << ScriptValue_KindName(&c.value);

    ScriptValue marked = Real(5);
    // A List mark set in the kind word must not change the output: the printer reads the kind with
    // its marks masked off.
    marked.kindWord |= KindMark::List;
    EXPECT_EQ(Printed(marked), "5") << "container marks are not part of the kind";
    // A String kind with no text block prints as an empty quoted string.
    ScriptValue noBlock = OfKind(ValueKind::String);
    EXPECT_EQ(Printed(noBlock), "\"\"");
}

TEST(ValuePrinter, ArraysPrintRowByRow) {
    Held a(Undef());
    Put(a.get(), 0, 0, Real(1));
    Put(a.get(), 0, 1, Str("b"));
    Put(a.get(), 1, 0, Real(2.5));
    // Two rows: row 0 holds 1 and "b", row 1 holds 2.5. Each row is wrapped in its own braces,
    // with the separators the printer uses between cells and after each row.
    EXPECT_EQ(Printed(a.value), "{ { 1 ,\"b\"},  { 2.500000},   }");

    Held nested(Undef());
    Put(nested.get(), 0, 0, Real(0));
    // Storing a into cell (0,1) of nested prints a's whole text inline, inside that cell.
    ScriptValue_SetElement(nested.get(), a.get(), ArrayIndex_Pack(0, 1));
    EXPECT_EQ(Printed(nested.value), "{ { 0 ,{ { 1 ,\"b\"},  { 2.500000},   }},   }");

    ScriptValue empty = OfKind(ValueKind::Array);
    // An Array kind with no block still prints a pair of braces.
    EXPECT_EQ(Printed(empty), "{  }") << "no block";
}

TEST(ValuePrinter, LargeArraysPrintTheirFirstThirtyRowsAndColumns) {
    Held tall(Undef());
    // Forty rows of one cell each: the expected text holds only rows 0 to 29, then " ... " in
    // place of the rest.
    for (int32_t r = 0; r < 40; ++r) Put(tall.get(), r, 0, Real(r));
    std::string expected = "{ ";
    for (int32_t r = 0; r < 30; ++r) expected += "{ " + std::to_string(r) + "},  ";
    expected += " ...  }";
    EXPECT_EQ(Printed(tall.value), expected);

    Held wide(Undef());
    // Thirty-one columns in one row: columns 0 to 29 print, and " ... " takes the place of column
    // 30.
    for (int32_t c = 0; c < 31; ++c) Put(wide.get(), 0, c, Real(c));
    expected = "{ { 0";
    for (int32_t c = 1; c < 30; ++c) expected += " ," + std::to_string(c);
    expected += " ... },   }";
    EXPECT_EQ(Printed(wide.value), expected);

    Held exact(Undef());
    // Setting column 29 in each of rows 0 to 29 makes exactly 30 by 30, the largest size that
    // prints without an ellipsis.
    for (int32_t r = 0; r < 30; ++r) Put(exact.get(), r, 29, Real(1));
    EXPECT_EQ(Printed(exact.value).find("..."), std::string::npos) << "30 by 30 prints whole";
}

TEST(ValuePrinter, AnArrayHoldingItselfPrintsOnce) {
    Held a(Undef());
    Put(a.get(), 0, 0, Real(1));
    // Stored through its own owner, the cell ends up referring to the same block, which the
    // assertion after this confirms; that builds the cycle.
    ScriptValue_SetElement(a.get(), a.get(), ArrayIndex_Pack(0, 1));  // written through its owner: in place
    ASSERT_EQ(a->arr->rows[0].values[1].arr, a->arr);
    // The inner occurrence of the block prints as "{  ...  }" rather than being printed again.
    EXPECT_EQ(Printed(a.value), "{ { 1 ,{  ...  }},   }");
    // Overwriting the self cell with a real removes the block's reference to itself, so Held's
    // clear can release it.
    Put(a.get(), 0, 1, Real(0));  // break the cycle so the block is freed
}

}  // namespace

}  // namespace script_value_printer_test
