/*
 * Tests the type-test and array builtins: kind predicates, error-free NaN and infinity checks,
 * typeof names, 1-D and 2-D lengths and height, get and set with their pre and post variants,
 * exact error messages for bad indices and arguments, epsilon-based equality, array creation and
 * element copying. The Array helper owns a one-row array of reals and clears it on destruction.
 * Builtins are invoked through Call and CallReal, and ErrorCapture collects reported messages so
 * each case can require exactly one message or none. The fixture resets g_MathEpsilon before and
 * after each test because the equality test changes it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/builtins/type_array_builtins.h"
#include "engine/script/ref_array.h"
#include "engine/script/runtime_error.h"
#include "tests/builtin_call_support.h"
#include "tests/engine_fixture.h"
#include "tests/script/object_test_support.h"
#include "tests/script/value_test_support.h"

namespace script_type_array_test {

namespace {

using calltest::Call;
using calltest::CallReal;
using calltest::ElementReal;
using calltest::FillArray;
using valuetest::ErrorCapture;
using valuetest::Real;

// An array value owned by the test.
class Array {
public:
    // Builds row 0 from the given reals; an empty list still yields an array value.
    explicit Array(const std::vector<double>& xs) {
        std::vector<ScriptValue> values;
        for (double x : xs) values.push_back(Real(x));
        FillArray(&value, values);
    }
    // Clearing drops this value's reference to the block; copying is deleted so that clear happens
    // exactly once.
    ~Array() { ScriptValue_Clear(&value); }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    ScriptValue value;
    const RefArray* block() const { return value.arr; }
    // Returns -1 for a row at or past rowCount, so a test can tell a missing row from an empty
    // one.
    int32_t length(int32_t row = 0) const {
        return row < block()->rowCount ? block()->rows[row].length : -1;
    }
};

class TypeArrayTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The equality test tightens the epsilon, so it is reset on both sides of every test.
        g_MathEpsilon = kDefaultMathEpsilon;
    }
    void TearDown() override {
        EngineTest::TearDown();
        g_MathEpsilon = kDefaultMathEpsilon;
    }
};

// Each predicate is called on a payload-free value of every kind listed below and must return 1
// only for its own kind; F_IsMatrix is paired with ValueKind::Vec44.
TEST_F(TypeArrayTest, EachKindTestAcceptsExactlyItsKind) {
    const struct {
        BuiltinFunction fn;
        ValueKind kind;
    } tests[] = {
        {F_IsBool, ValueKind::Bool},       {F_IsReal, ValueKind::Real},     {F_IsString, ValueKind::String},
        {F_IsArray, ValueKind::Array},     {F_IsUndefined, ValueKind::Undefined}, {F_IsInt32, ValueKind::Int32},
        {F_IsInt64, ValueKind::Int64},     {F_IsPtr, ValueKind::Pointer},   {F_IsVec3, ValueKind::Vec3},
        {F_IsVec4, ValueKind::Vec4},       {F_IsMatrix, ValueKind::Vec44},
    };
    // The list includes kinds that no predicate accepts, such as Object, Accessor, Null, Iterator
    // and Unset, so every predicate returns 0 for those.
    const ValueKind kinds[] = {ValueKind::Real,   ValueKind::String, ValueKind::Array,  ValueKind::Pointer,
                               ValueKind::Vec3,   ValueKind::Undefined, ValueKind::Object, ValueKind::Int32,
                               ValueKind::Vec4,   ValueKind::Vec44,  ValueKind::Int64,  ValueKind::Accessor,
                               ValueKind::Null,   ValueKind::Bool,   ValueKind::Iterator, ValueKind::Unset};
    for (const auto& t : tests) {
        for (ValueKind k : kinds) {
            // Payload-free values of each kind: only the kind word is read.
            ScriptValue v = valuetest::OfKind(k);
            EXPECT_EQ(CallReal(t.fn, {v}), k == t.kind ? 1.0 : 0.0) << static_cast<int>(t.kind) << " vs " << static_cast<int>(k);
        }
        // A value carrying a container's mark keeps its kind.
        ScriptValue marked = valuetest::OfKind(t.kind);
        // Setting the list mark bit in kindWord must not change the result, so the predicates
        // compare the kind with the mark bits ignored.
        marked.kindWord |= KindMark::List;
        EXPECT_EQ(CallReal(t.fn, {marked}), 1.0);
    }
    // Numeric-looking text is still a string, not a real.
    valuetest::Held five(valuetest::Str("5"));
    EXPECT_EQ(CallReal(F_IsReal, {five.value}), 0.0);
    EXPECT_EQ(CallReal(F_IsString, {five.value}), 1.0);
}

// Each case runs with the error flag clear and then set; the flag must come out as it went in,
// suppressed must stay false and no message may be reported, even for strings, arrays and
// undefined.
TEST_F(TypeArrayTest, NanAndInfinityTestsNeverRaiseErrors) {
    ErrorCapture capture;
    valuetest::Held word(valuetest::Str("abc"));
    Array array({1});
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* label;
        BuiltinFunction fn;
        ScriptValue arg;
        double expected;
    };
    const Case cases[] = {
        {"is_nan(nan)", F_IsNan, Real(std::nan("")), 1},
        {"is_nan(1)", F_IsNan, Real(1), 0},
        {"is_nan('abc')", F_IsNan, word.value, 0},
        {"is_nan(array)", F_IsNan, array.value, 0},
        {"is_nan(undefined)", F_IsNan, valuetest::Undef(), 0},
        {"is_infinity(-inf)", F_IsInfinity, Real(-inf), 1},
        {"is_infinity(inf)", F_IsInfinity, Real(inf), 1},
        {"is_infinity(nan)", F_IsInfinity, Real(std::nan("")), 0},
        {"is_infinity('abc')", F_IsInfinity, word.value, 0},
    };
    for (const Case& c : cases) {
        for (bool happenedBefore : {false, true}) {
            Error_SetHappened(happenedBefore);
            EXPECT_EQ(CallReal(c.fn, {c.arg}), c.expected) << c.label;
            EXPECT_EQ(Error_State().happened, happenedBefore) << c.label;
            EXPECT_FALSE(Error_State().suppressed) << c.label;
        }
    }
    EXPECT_TRUE(capture.messages().empty()) << capture.joined();
}

// Every kind gets its own name, with Unset reported as "unknown"; object and method values are
// built by the library helpers rather than by OfKind.
TEST_F(TypeArrayTest, TypeofNamesEveryKind) {
    objtest::StartClean(false);
    ScriptValue object;
    ScriptValue_MakeObject(&object);
    ScriptValue method;
    ScriptValue_MakeScriptRef(&method);
    valuetest::Held text(valuetest::Str("x"));
    Array array({});
    const struct {
        ScriptValue arg;
        const char* name;
    } cases[] = {
        {Real(1), "number"},
        {text.value, "string"},
        {array.value, "array"},
        {valuetest::OfKind(ValueKind::Pointer), "ptr"},
        {valuetest::OfKind(ValueKind::Vec3), "vec3"},
        {valuetest::Undef(), "undefined"},
        {object, "object"},
        {method, "method"},
        {valuetest::I32(1), "int32"},
        {valuetest::OfKind(ValueKind::Vec4), "vec4"},
        {valuetest::OfKind(ValueKind::Vec44), "vec44"},
        {valuetest::I64(1), "int64"},
        {valuetest::OfKind(ValueKind::Accessor), "accessor"},
        {valuetest::OfKind(ValueKind::Null), "null"},
        {valuetest::Bool(true), "bool"},
        {valuetest::OfKind(ValueKind::Iterator), "iterator"},
        {valuetest::OfKind(ValueKind::Unset), "unknown"},
    };
    for (const auto& c : cases) {
        ScriptValue r = Call(F_Typeof, {c.arg});
        ASSERT_TRUE(r.is(ValueKind::String)) << c.name;
        EXPECT_STREQ(ScriptValue_Text(&r), c.name);
        // The result is a string value and is cleared to release it.
        ScriptValue_Clear(&r);
    }
    objtest::Finish();
}

TEST_F(TypeArrayTest, LengthsAndHeight) {
    Array one({1, 2, 3});
    Array grid({1});
    ScriptValue v = Real(9);
    // The flat index is row times kArrayRowStride plus column, so this writes row 2 column 4,
    // growing the array to three rows.
    RefArray_SetElement(&grid.value, &v, 2 * kArrayRowStride + 4);  // row 2 has 5 elements, row 1 none
    // An array-kinded value with no block; the builtins treat it like an array with no rows.
    ScriptValue noBlock = valuetest::OfKind(ValueKind::Array);
    Array empty({});

    EXPECT_EQ(CallReal(F_ArrayLength1d, {one.value}), 3.0);
    // A non-array argument gives length 0 rather than an error.
    EXPECT_EQ(CallReal(F_ArrayLength1d, {Real(3)}), 0.0);
    EXPECT_EQ(CallReal(F_ArrayLength1d, {noBlock}), 0.0);
    EXPECT_EQ(CallReal(F_ArrayLength1d, {empty.value}), 0.0);

    const struct {
        double row;
        double expected;
    } rows[] = {{0, 1}, {1, 0}, {2, 5}, {3, 0}, {-1, 0}};
    for (const auto& r : rows) EXPECT_EQ(CallReal(F_ArrayLength2d, {grid.value, Real(r.row)}), r.expected) << r.row;
    EXPECT_EQ(CallReal(F_ArrayLength2d, {Real(1), Real(0)}), 0.0);

    // Height is the row count; a second argument or no argument makes the call return 0.
    EXPECT_EQ(CallReal(F_ArrayHeight2d, {grid.value}), 3.0);
    EXPECT_EQ(CallReal(F_ArrayHeight2d, {one.value}), 1.0);
    EXPECT_EQ(CallReal(F_ArrayHeight2d, {grid.value, Real(0)}), 0.0);
    EXPECT_EQ(CallReal(F_ArrayHeight2d, {Real(4)}), 0.0);
    EXPECT_EQ(CallReal(F_ArrayHeight2d, {}), 0.0);
}

TEST_F(TypeArrayTest, GetAndSetInOneDimension) {
    ErrorCapture capture;
    Array a({9, 8});

    EXPECT_EQ(CallReal(F_ArrayGet, {a.value, Real(1)}), 8.0);

    // Storing at index 3 of a two-element row grows it to four and fills index 2 with a real 0;
    // the plain set returns undefined.
    ScriptValue r = Call(F_ArraySet, {a.value, Real(3), Real(7)});
    EXPECT_TRUE(r.is(ValueKind::Undefined));
    EXPECT_EQ(a.length(), 4);
    EXPECT_EQ(ElementReal(&a.value, 0, 3), 7.0);
    EXPECT_EQ(ElementReal(&a.value, 0, 2), 0.0);  // the gap is filled with zeros

    // SetPre returns the value just stored, while SetPost below returns the element's previous
    // value, 8.
    EXPECT_EQ(CallReal(F_ArraySetPre, {a.value, Real(0), Real(5)}), 5.0);
    EXPECT_EQ(ElementReal(&a.value, 0, 0), 5.0);

    EXPECT_EQ(CallReal(F_ArraySetPost, {a.value, Real(1), Real(6)}), 8.0);
    EXPECT_EQ(ElementReal(&a.value, 0, 1), 6.0);
    EXPECT_TRUE(capture.messages().empty()) << capture.joined();

    Array single({9});
    EXPECT_EQ(CallReal(F_ArraySetPost, {single.value, Real(0), Real(5)}), 9.0);
    EXPECT_EQ(ElementReal(&single.value, 0, 0), 5.0);
}

TEST_F(TypeArrayTest, SetWritesIntoTheArrayTheCallerHolds) {
    // The builtin sees a bitwise copy of the caller's value; a store must land
    // in the block the caller (and anyone sharing it) holds, not in a copy.
    Array a({1, 2});
    ScriptValue shared;
    // The copy shares the same block, so a store through it must reach a.value.
    ScriptValue_Copy(&shared, &a.value);
    Call(F_ArraySet, {shared, Real(0), Real(42)});
    EXPECT_EQ(ElementReal(&a.value, 0, 0), 42.0);
    // Row 1 did not exist, so this store also adds rows to the shared block.
    Call(F_ArraySet2D, {shared, Real(1), Real(1), Real(43)});
    EXPECT_EQ(ElementReal(&a.value, 1, 1), 43.0);
    ScriptValue_Clear(&shared);
    // After the shared copy is cleared only a.value holds the block, so the calls left no extra
    // reference behind.
    EXPECT_EQ(a.block()->refCount, 1);
}

TEST_F(TypeArrayTest, StoredStringsAreCopiesAndReleased) {
    Array a({0});
    valuetest::Held text(valuetest::Str("kept"));
    // SetPre stores the string and also returns it as its result.
    ScriptValue r = Call(F_ArraySetPre, {a.value, Real(0), text.value});
    ASSERT_TRUE(r.is(ValueKind::String));
    EXPECT_EQ(text->str->refCount, 3);  // the caller, the element, the result
    ScriptValue_Clear(&r);
    // SetPost overwrites the element with 1 and returns the old string, so the element's reference
    // passes to the result; clearing it leaves only the caller's reference.
    r = Call(F_ArraySetPost, {a.value, Real(0), Real(1)});
    EXPECT_STREQ(ScriptValue_Text(&r), "kept");
    ScriptValue_Clear(&r);
    EXPECT_EQ(text->str->refCount, 1);
}

TEST_F(TypeArrayTest, TwoDimensionalAccess) {
    ErrorCapture capture;
    Array a({1, 2});
    // Storing at row 2 column 3 grows the block to three rows and row 2 to length 4, while row 0
    // keeps its values.
    ScriptValue r = Call(F_ArraySet2D, {a.value, Real(2), Real(3), Real(7)});
    EXPECT_TRUE(r.is(ValueKind::Undefined));
    EXPECT_EQ(a.block()->rowCount, 3);
    EXPECT_EQ(a.length(2), 4);
    EXPECT_EQ(CallReal(F_ArrayGet2D, {a.value, Real(2), Real(3)}), 7.0);
    EXPECT_EQ(CallReal(F_ArrayGet2D, {a.value, Real(0), Real(1)}), 2.0);
    EXPECT_EQ(CallReal(F_ArraySet2DPre, {a.value, Real(0), Real(0), Real(5)}), 5.0);
    // SetPost returns the previous 5 and stores 6.
    EXPECT_EQ(CallReal(F_ArraySet2DPost, {a.value, Real(0), Real(0), Real(6)}), 5.0);
    EXPECT_EQ(ElementReal(&a.value, 0, 0), 6.0);
    EXPECT_TRUE(capture.messages().empty()) << capture.joined();
}

TEST_F(TypeArrayTest, OutOfRangeAccessesReportTheirIndices) {
    ErrorCapture capture;
    Array a({1, 2});  // one row of two
    struct Case {
        BuiltinFunction fn;
        std::vector<double> indices;  // after the array
        const char* message;
    };
    // Messages give the index as [row,column], then the row count and the length of the indexed
    // row, or -1 when that row does not exist. A one-index call splits its index into row and
    // column by kArrayRowStride, so the most negative 32-bit value reports a negative row. The get
    // builtin omits the word "variable" that the others include, and the text is matched exactly.
    const Case cases[] = {
        {F_ArrayGet, {5}, "array_get :: Index [0,5] out of range [1,2]"},
        {F_ArrayGet, {-1}, "array_get :: Index [0,-1] out of range [1,2]"},
        {F_ArrayGet, {-2147483648.0}, "array_get :: Index [-67108,-27648] out of range [1,-1]"},
        {F_ArraySet, {-1, 3}, "array_set :: variable Index [0,-1] out of range [1,2]"},
        {F_ArraySetPre, {-2, 3}, "array_set_pre :: variable Index [0,-2] out of range [1,2]"},
        {F_ArraySetPost, {4, 3}, "array_set_post :: variable Index [0,4] out of range [1,2]"},
        {F_ArrayGet2D, {3, 0}, "array_get_2d :: variable Index [3,0] out of range [1,-1]"},
        {F_ArrayGet2D, {0, 2}, "array_get_2d :: variable Index [0,2] out of range [1,2]"},
        {F_ArrayGet2D, {100000, 0}, "array_get_2d :: variable Index [100000,0] out of range [1,-1]"},
        {F_ArraySet2D, {-1, 0, 3}, "array_set_2d :: variable Index [-1,0] out of range [1,-1]"},
        {F_ArraySet2DPre, {0, -1, 3}, "array_set_2d_pre :: variable Index [0,-1] out of range [1,2]"},
        {F_ArraySet2DPost, {1, 0, 3}, "array_set_2d_post :: variable Index [1,0] out of range [1,-1]"},
    };
    // Each case starts from an empty capture and passes the array followed by its indices, so
    // exactly one message is expected per call.
    for (const Case& c : cases) {
        capture.clear();
        std::vector<ScriptValue> args = {a.value};
        for (double x : c.indices) args.push_back(Real(x));
        ScriptValue r = Call(c.fn, args);
        ScriptValue_Clear(&r);
        ASSERT_EQ(capture.messages().size(), 1u) << c.message << " got " << capture.joined();
        EXPECT_EQ(capture.messages()[0], c.message);
    }
    // Failed stores changed nothing.
    EXPECT_EQ(a.block()->rowCount, 1);
    EXPECT_EQ(a.length(), 2);
    EXPECT_EQ(ElementReal(&a.value, 0, 0), 1.0);
    EXPECT_EQ(ElementReal(&a.value, 0, 1), 2.0);
}

TEST_F(TypeArrayTest, ArgumentChecksReportTheirMessages) {
    ErrorCapture capture;
    Array a({1});
    ScriptValue noBlock = valuetest::OfKind(ValueKind::Array);
    const ScriptValue x = Real(0);
    struct Case {
        BuiltinFunction fn;
        std::vector<ScriptValue> args;
        const char* message;
    };
    // Messages are matched exactly, including the name each builtin reports: the pre and post
    // variants report the plain set names, and an array value with no block is reported as a wrong
    // argument count rather than as a non-array.
    const Case cases[] = {
        {F_ArrayGet, {x, x}, "array_get :: argument 0 is not an array"},
        {F_ArrayGet, {noBlock, x}, "array_get :: takes 2 arguments"},
        {F_ArrayGet, {a.value}, "array_get :: takes 2 arguments"},
        {F_ArraySet, {x, x, x}, "array_set :: argument 0 is not an array"},
        {F_ArraySet, {a.value, x}, "array_set :: takes 3 arguments"},
        {F_ArraySet, {noBlock, x, x}, "array_set :: takes 3 arguments"},
        {F_ArraySetPre, {x, x, x}, "array_set :: argument 0 is not an array"},
        {F_ArraySetPre, {a.value, x, x, x}, "array_set :: takes 3 arguments"},
        {F_ArrayGet2D, {x, x, x}, "array_get_2D :: argument 0 is not an array"},
        {F_ArrayGet2D, {a.value, x}, "array_get_2D :: takes 3 arguments"},
        {F_ArraySet2D, {x, x, x, x}, "array_set_2d :: argument 0 is not an array"},
        {F_ArraySet2D, {a.value, x, x}, "array_set_2d :: takes 4 arguments"},
        {F_ArraySet2DPre, {noBlock, x, x, x}, "array_set_2d :: takes 4 arguments"},
        {F_ArraySet2DPost, {x, x, x, x}, "array_set_2d :: argument 0 is not an array"},
        {F_ArrayEquals, {a.value}, "array_equals :: takes 2 arguments"},
        {F_ArrayEquals, {x, a.value}, "array_equals :: argument 0 is not an array"},
        {F_ArrayEquals, {a.value, x}, "array_equals :: argument 1 is not an array"},
        {F_ArrayCopy, {a.value, x, a.value, x}, "array_copy :: takes 5 arguments"},
        {F_ArrayCopy, {x, x, a.value, x, x}, "array_copy :: argument 0 is not an array"},
        {F_ArrayCopy, {a.value, x, x, x, x}, "array_copy :: argument 2 is not an array"},
    };
    for (const Case& c : cases) {
        capture.clear();
        ScriptValue r = Call(c.fn, c.args);
        ScriptValue_Clear(&r);
        ASSERT_EQ(capture.messages().size(), 1u) << c.message << " got " << capture.joined();
        EXPECT_EQ(capture.messages()[0], c.message);
    }
    // None of the rejected calls changed the array.
    EXPECT_EQ(a.length(), 1);
    EXPECT_EQ(ElementReal(&a.value, 0, 0), 1.0);
}

TEST_F(TypeArrayTest, SetPostOnSomethingThatIsNotAnArrayStoresNothing) {
    ErrorCapture capture;
    // One error is reported and the result is a real, with nothing stored.
    ScriptValue r = Call(F_ArraySetPost, {Real(3), Real(0), Real(5)});
    EXPECT_EQ(capture.messages().size(), 1u);
    EXPECT_TRUE(r.is(ValueKind::Real));
    ScriptValue noBlock = valuetest::OfKind(ValueKind::Array);
    r = Call(F_ArraySetPost, {noBlock, Real(0), Real(5)});
    // Calling on an array value with no block must not allocate one.
    EXPECT_EQ(noBlock.arr, nullptr);
    ScriptValue_Clear(&r);
}

TEST_F(TypeArrayTest, EqualsComparesRowsAndElementsUnderTheEpsilon) {
    Array a({1, 2});
    Array b({1, 2.000001});
    Array c({1, 2.1});
    Array shorter({1});
    Array empty1({});
    Array empty2({});
    Array twoRows({1, 2});
    ScriptValue v = Real(1);
    // Index kArrayRowStride is row 1 column 0, so this array gains a second row while row 0
    // matches a.
    RefArray_SetElement(&twoRows.value, &v, kArrayRowStride);
    ScriptValue noBlock = valuetest::OfKind(ValueKind::Array);

    const struct {
        const char* label;
        const ScriptValue* x;
        const ScriptValue* y;
        bool equal;
    } cases[] = {
        {"same", &a.value, &a.value, true},
        {"within epsilon", &a.value, &b.value, true},
        {"beyond epsilon", &a.value, &c.value, false},
        {"different lengths", &a.value, &shorter.value, false},
        {"different row counts", &a.value, &twoRows.value, false},
        {"two empty arrays", &empty1.value, &empty2.value, true},
        {"no block and no rows", &noBlock, &empty1.value, true},
    };
    for (const auto& t : cases) {
        ScriptValue r = Call(F_ArrayEquals, {*t.x, *t.y});
        EXPECT_TRUE(r.is(ValueKind::Bool)) << t.label;
        EXPECT_EQ(r.real, t.equal ? 1.0 : 0.0) << t.label;
    }
    // A tighter epsilon than the 1e-6 difference makes the same pair unequal.
    g_MathEpsilon = 1e-11;
    EXPECT_EQ(Call(F_ArrayEquals, {a.value, b.value}).real, 0.0);

    // Strings against numbers compare without raising errors.
    ErrorCapture capture;
    valuetest::Held word(valuetest::Str("one"));
    ScriptValue withText;
    FillArray(&withText, {word.value});
    Array number({1});
    // A string element against a number compares unequal without reporting an error.
    EXPECT_EQ(Call(F_ArrayEquals, {withText, number.value}).real, 0.0);
    EXPECT_TRUE(capture.messages().empty()) << capture.joined();
    // This array was filled directly rather than through Array, so it is released here.
    ScriptValue_Clear(&withText);
}

TEST_F(TypeArrayTest, CreateFillsWithCopies) {
    // With only a size, each element is a real 0.
    ScriptValue r = Call(F_ArrayCreate, {Real(3)});
    ASSERT_TRUE(r.is(ValueKind::Array));
    ASSERT_NE(r.arr, nullptr);
    EXPECT_EQ(r.arr->rows[0].length, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(r.arr->rows[0].values[i].is(ValueKind::Real));
        EXPECT_EQ(r.arr->rows[0].values[i].real, 0.0);
    }
    ScriptValue_Clear(&r);

    valuetest::Held text(valuetest::Str("v"));
    r = Call(F_ArrayCreate, {Real(4), text.value});
    ASSERT_EQ(r.arr->rows[0].length, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.arr->rows[0].values[i].str, text->str);
    // The caller plus four elements share the one string, so its count is 5, and clearing the
    // array returns it to 1.
    EXPECT_EQ(text->str->refCount, 5);
    ScriptValue_Clear(&r);
    EXPECT_EQ(text->str->refCount, 1);

    // A zero or negative size yields an empty array rather than an error.
    for (double size : {0.0, -4.0}) {
        r = Call(F_ArrayCreate, {Real(size), Real(7)});
        ASSERT_TRUE(r.is(ValueKind::Array));
        EXPECT_EQ(CallReal(F_ArrayLength1d, {r}), 0.0);
        ScriptValue_Clear(&r);
    }
    r = Call(F_ArrayCreate, {});
    EXPECT_TRUE(r.is(ValueKind::Array));
    ScriptValue_Clear(&r);
}

TEST_F(TypeArrayTest, CopyMovesElementsFromTheLastDown) {
    ErrorCapture capture;
    struct Case {
        const char* label;
        std::vector<double> dest;
        double di;
        std::vector<double> src;
        double si;
        double n;
        std::vector<double> expected;
    };
    // Source index i goes to destination index di + (i - si); source indices outside the source
    // are skipped and leave their destination element unchanged, while the destination grows with
    // zeros as needed. For example, si -1 with n 3 skips index -1 and copies 7 and 8 to
    // destination indices 1 and 2.
    const Case cases[] = {
        {"plain", {0, 0, 0, 0}, 1, {7, 8, 9}, 0, 3, {0, 7, 8, 9}},
        {"grows the destination", {1}, 2, {7, 8}, 0, 2, {1, 0, 7, 8}},
        {"part of the source", {0, 0}, 0, {7, 8, 9}, 1, 2, {8, 9}},
        {"source beyond its end skipped", {0, 0, 0, 0}, 0, {7, 8}, 1, 3, {8, 0, 0, 0}},
        {"negative source start skipped", {0, 0, 0}, 0, {7, 8}, -1, 3, {0, 7, 8}},
        {"nothing for n = 0", {1, 2}, 0, {7, 8}, 0, 0, {1, 2}},
        {"nothing for n < 0", {1, 2}, 0, {7, 8}, 0, -2, {1, 2}},
    };
    for (const Case& c : cases) {
        Array dest(c.dest);
        Array src(c.src);
        ScriptValue r = Call(F_ArrayCopy, {dest.value, Real(c.di), src.value, Real(c.si), Real(c.n)});
        EXPECT_TRUE(r.is(ValueKind::Undefined)) << c.label;
        ASSERT_EQ(dest.length(), static_cast<int32_t>(c.expected.size())) << c.label;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(ElementReal(&dest.value, 0, static_cast<int32_t>(i)), c.expected[i]) << c.label << " at " << i;
    }
    EXPECT_TRUE(capture.messages().empty()) << capture.joined();
}

TEST_F(TypeArrayTest, CopyWithinOneArrayShiftsUpwardsWithoutSmearing) {
    Array a({1, 2, 3, 4});
    // Copying from the last element down reads each source element before it is overwritten, so
    // shifting up by one gives 1, 1, 2, 3 instead of repeating the first value.
    Call(F_ArrayCopy, {a.value, Real(1), a.value, Real(0), Real(3)});
    const double expected[] = {1, 1, 2, 3};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ElementReal(&a.value, 0, i), expected[i]) << i;
}

TEST_F(TypeArrayTest, CopyWithAHugeCountOnlyVisitsTheSource) {
    Array dest({0, 0});
    Array src({5, 6});
    // A counter of indices the copy loop has visited, read before and after to measure this one
    // call.
    const uint64_t visited = ArrayCopy_IndicesVisited();
    Call(F_ArrayCopy, {dest.value, Real(0), src.value, Real(0), Real(2147483647)});
    // At most the indices a one-row source can hold, not two billion.
    EXPECT_LE(ArrayCopy_IndicesVisited() - visited, static_cast<uint64_t>(kArrayRowStride));
    EXPECT_EQ(ElementReal(&dest.value, 0, 0), 5.0);
    EXPECT_EQ(ElementReal(&dest.value, 0, 1), 6.0);
    EXPECT_EQ(dest.length(), 2);
}

}  // namespace

}  // namespace script_type_array_test
