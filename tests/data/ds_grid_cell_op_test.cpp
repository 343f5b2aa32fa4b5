/*
 * Tests DsGrid_CellOp, which applies Set, Add or Multiply from a source value onto a cell value in
 * place while keeping the reference counts of shared strings and arrays right. Set releases what
 * the cell held and shares a string source rather than copying it. Add joins two strings, keeping
 * at most 1023 bytes, and turns two numbers into a real sum. Multiply leaves string operands
 * alone, and unknown operation codes change nothing.
 */
#include "engine/data/ds_grid_cell_op.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "engine/script/ref_array.h"
#include "engine/script/script_value.h"

namespace data_ds_grid_cell_op_test {

namespace {

// Values made here hold a string reference and are released with ScriptValue_Free at the end of
// each test.
ScriptValue Str(const char* s) {
    ScriptValue v;
    ScriptValue_MakeString(&v, s);
    return v;
}

ScriptValue Int(int32_t n) {
    ScriptValue v;
    v.setInt32(n);
    return v;
}

// Reads the reference count through atomic_ref; const_cast is needed because atomic_ref takes a
// non-const object.
int32_t Count(const RefString* block) { return std::atomic_ref<int32_t>(const_cast<RefString*>(block)->refCount).load(); }

std::string Text(const ScriptValue& v) {
    const char* t = ScriptValue_Text(&v);
    return t ? t : "<none>";
}

TEST(DsGridCellOp, SetReleasesWhatTheCellHeld) {
    ScriptValue shared = Str("old");
    ScriptValue cell;
    // Copying shares the block, so there are two references before the Set.
    ScriptValue_Copy(&cell, &shared);
    ASSERT_EQ(Count(shared.str), 2);
    const ScriptValue five = ScriptValue::Real(5);
    DsGrid_CellOp(DsCellOp::Set, &cell, &five);
    EXPECT_TRUE(cell.is(ValueKind::Real));
    EXPECT_EQ(cell.real, 5.0);
    // Overwriting the cell with a real drops the reference the cell held.
    EXPECT_EQ(Count(shared.str), 1);

    const ScriptValue text = Str("new");
    DsGrid_CellOp(DsCellOp::Set, &cell, &text);
    EXPECT_EQ(Text(cell), "new");
    EXPECT_EQ(Count(text.str), 2);  // shared, not copied

    DsGrid_CellOp(DsCellOp::Set, &cell, &cell);  // onto itself: unchanged
    EXPECT_EQ(Text(cell), "new");
    EXPECT_EQ(Count(text.str), 2);

    // An array the cell shared is released too.
    ScriptValue array;
    // The array value is built by hand: flags cleared, kind set, then a new array owned through
    // this value.
    array.flags = 0;
    array.setKind(ValueKind::Array);
    array.arr = RefArray_Create(&array);
    ScriptValue arrayCell;
    ScriptValue_Copy(&arrayCell, &array);
    ASSERT_EQ(std::atomic_ref<int32_t>(array.arr->refCount).load(), 2);
    DsGrid_CellOp(DsCellOp::Set, &arrayCell, &five);
    // Setting the cell to a real releases the cell's share of the array.
    EXPECT_EQ(std::atomic_ref<int32_t>(array.arr->refCount).load(), 1);
    EXPECT_EQ(arrayCell.real, 5.0);

    ScriptValue_Free(&array);
    ScriptValue_Free(&cell);
    ScriptValue_Free(const_cast<ScriptValue*>(&text));
    ScriptValue_Free(&shared);
}

TEST(DsGridCellOp, AddJoinsStringsAndSumsNumbers) {
    ScriptValue cell = Str("ab");
    const ScriptValue cd = Str("cd");
    DsGrid_CellOp(DsCellOp::Add, &cell, &cd);
    EXPECT_EQ(Text(cell), "abcd");

    // At most 1023 bytes survive the join.
    const std::string long1(1000, 'x'), long2(100, 'y');
    ScriptValue big = Str(long1.c_str());
    const ScriptValue more = Str(long2.c_str());
    DsGrid_CellOp(DsCellOp::Add, &big, &more);
    // The 1000 x's plus the first 23 y's make up the 1023 bytes that are kept.
    EXPECT_EQ(Text(big), long1 + std::string(23, 'y'));

    // Exactly one string: the cell becomes a copy of the source.
    ScriptValue number = ScriptValue::Real(2);
    const ScriptValue x = Str("x");
    // A real cell plus a string source: the real 2 is dropped and the cell becomes "x".
    DsGrid_CellOp(DsCellOp::Add, &number, &x);
    EXPECT_EQ(Text(number), "x");
    const ScriptValue three = ScriptValue::Real(3);
    // Now the cell is the string and the source is a real. Again the cell becomes a copy of the
    // source, 3, rather than a join.
    DsGrid_CellOp(DsCellOp::Add, &number, &three);
    EXPECT_TRUE(number.is(ValueKind::Real));
    EXPECT_EQ(number.real, 3.0);

    // Numbers of any kind give the real sum; the flags word stays.
    ScriptValue sum = Int(3);
    // The flags word is set so the test can check that the sum leaves it alone.
    sum.flags = ValueFlag::Writable;
    ScriptValue yes;
    yes.setBool(true);
    // The bool counts as 1, so 3 + 1 gives 4, stored as a real.
    DsGrid_CellOp(DsCellOp::Add, &sum, &yes);
    EXPECT_TRUE(sum.is(ValueKind::Real));
    EXPECT_EQ(sum.real, 4.0);
    EXPECT_EQ(sum.flags, ValueFlag::Writable);

    for (ScriptValue* v : {&cell, &big, const_cast<ScriptValue*>(&cd), const_cast<ScriptValue*>(&more),
                           const_cast<ScriptValue*>(&x), &number})
        ScriptValue_Free(v);
}

TEST(DsGridCellOp, MultiplyIgnoresStrings) {
    ScriptValue text = Str("s");
    const ScriptValue two = ScriptValue::Real(2);
    // A numeric factor leaves a string cell as it is.
    DsGrid_CellOp(DsCellOp::Multiply, &text, &two);
    EXPECT_EQ(Text(text), "s");

    ScriptValue n = ScriptValue::Real(2.5);
    // A string factor leaves the number as it is.
    DsGrid_CellOp(DsCellOp::Multiply, &n, &text);
    EXPECT_EQ(n.real, 2.5);

    ScriptValue big;
    big.setInt64(6);
    const ScriptValue half = ScriptValue::Real(0.5);
    // An Int64 cell times a real becomes the real 3.
    DsGrid_CellOp(DsCellOp::Multiply, &big, &half);
    EXPECT_TRUE(big.is(ValueKind::Real));
    EXPECT_EQ(big.real, 3.0);

    // Codes outside the known operations leave the cell unchanged.
    for (int32_t op : {0, 4, -1}) {
        DsGrid_CellOp(op, &n, &two);
        EXPECT_EQ(n.real, 2.5) << op;
    }
    ScriptValue_Free(&text);
}

}  // namespace

}  // namespace data_ds_grid_cell_op_test
