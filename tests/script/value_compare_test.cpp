/*
 * Checks ScriptValue_Compare, which answers -1, 0 or 1 for a pair of script values, first through
 * a table of mixed-kind pairs and then through arrays, conversion error reporting and the scalar
 * comparison helpers. Each table row names two factory functions, so every parameterized run
 * builds fresh operands, wraps them in Held and compares them with the report flag off. An
 * ErrorCapture in each test collects the messages raised, which lets the tests assert both that
 * silent comparisons report nothing and that reporting ones say exactly what failed. The last test
 * swaps the process-wide epsilon and puts it back before returning.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/script/ref_array.h"
#include "engine/script/value_compare.h"
#include "tests/script/value_test_support.h"

namespace script_value_compare_test {

using namespace valuetest;

namespace {

// One table row: a label printed on failure, two factories for the left and right operands, and
// the result expected from comparing left to right. Function pointers keep the table constant
// while each run gets new values.
struct CompareCase {
    const char* name;
    ScriptValue (*a)();
    ScriptValue (*b)();
    int32_t expected;
};

// Tolerance handed to every Compare call here: 1 and 1.00002 differ by 2e-5, above it, so that row
// expects -1, while 0.1+0.2 and 0.3 differ by about 5.6e-17 and compare equal.
constexpr double kEps = 1e-05;

// The expected results show that a pair with no order (NaN on either side, unreadable text, null,
// unset, an object) answers 1, so 1 also stands for not equal. Text against a number is read as a
// number but compared exactly: 5 vs '5.000001' is -1 although the gap is under kEps. A real
// against an int64 is truncated, so 2.9 vs 2 is 0 yet 3 vs 2.9 is 1. Pointer rows expect the
// reverse of address order, and a string value with no text block equals ''.
const CompareCase kCases[] = {
    {"0.1+0.2 vs 0.3 within epsilon", [] { return Real(0.1 + 0.2); }, [] { return Real(0.3); }, 0},
    {"1 vs 1.00002 outside epsilon", [] { return Real(1); }, [] { return Real(1.00002); }, -1},
    {"2 vs 1", [] { return Real(2); }, [] { return Real(1); }, 1},
    {"bool true vs real 1", [] { return Bool(true); }, [] { return Real(1.000001); }, 0},
    {"+inf vs +inf", [] { return Real(INFINITY); }, [] { return Real(INFINITY); }, 0},
    {"-inf vs +inf", [] { return Real(-INFINITY); }, [] { return Real(INFINITY); }, -1},
    {"NaN vs 1", [] { return Real(NAN); }, [] { return Real(1); }, 1},
    {"1 vs NaN", [] { return Real(1); }, [] { return Real(NAN); }, 1},
    {"5 vs '5'", [] { return Real(5); }, [] { return Str("5"); }, 0},
    {"5 vs '5.000001' exact", [] { return Real(5); }, [] { return Str("5.000001"); }, -1},
    {"'6' vs 5", [] { return Str("6"); }, [] { return Real(5); }, 1},
    {"5 vs 'five'", [] { return Real(5); }, [] { return Str("five"); }, 1},
    {"'five' vs 5", [] { return Str("five"); }, [] { return Real(5); }, 1},
    {"int32 16777217 vs 16777216 in single precision", [] { return I32(16777217); }, [] { return Real(16777216); }, 0},
    {"real 1.5 vs int32 2", [] { return Real(1.5); }, [] { return I32(2); }, -1},
    {"real 2.9 vs int64 2 truncates", [] { return Real(2.9); }, [] { return I64(2); }, 0},
    {"int64 3 vs real 2.9", [] { return I64(3); }, [] { return Real(2.9); }, 1},
    {"bool vs int64", [] { return Bool(true); }, [] { return I64(1); }, 0},
    {"bool vs int32", [] { return Bool(false); }, [] { return I32(1); }, -1},
    {"int32 vs bool", [] { return I32(1); }, [] { return Bool(true); }, 0},
    {"int32 vs int32", [] { return I32(-3); }, [] { return I32(2); }, -1},
    {"int32 vs int64 sign-extended", [] { return I32(-1); }, [] { return I64(-1); }, 0},
    {"int64 vs int32", [] { return I64(5000000000LL); }, [] { return I32(5); }, 1},
    {"int32 vs '12'", [] { return I32(12); }, [] { return Str("12"); }, 0},
    {"int32 vs low bits of '4294967308'", [] { return I32(12); }, [] { return Str("4294967308"); }, 0},
    {"'7' vs int32 8", [] { return Str("7"); }, [] { return I32(8); }, -1},
    {"int64 vs '12'", [] { return I64(13); }, [] { return Str("12"); }, 1},
    {"'x' vs int64", [] { return Str("x"); }, [] { return I64(1); }, 1},
    {"bool true vs 'TRUE'", [] { return Bool(true); }, [] { return Str("TRUE"); }, 0},
    {"'false' vs bool true", [] { return Str("false"); }, [] { return Bool(true); }, -1},
    {"'apple' vs 'banana'", [] { return Str("apple"); }, [] { return Str("banana"); }, -1},
    {"'b' vs 'a'", [] { return Str("b"); }, [] { return Str("a"); }, 1},
    {"'' vs no block", [] { return Str(""); }, [] { ScriptValue v = OfKind(ValueKind::String); return v; }, 0},
    {"'a' vs no block", [] { return Str("a"); }, [] { ScriptValue v = OfKind(ValueKind::String); return v; }, 1},
    {"undefined vs undefined", Undef, Undef, 0},
    {"undefined vs 0", Undef, [] { return Real(0); }, 1},
    {"0 vs undefined", [] { return Real(0); }, Undef, -1},
    {"null vs null", [] { return OfKind(ValueKind::Null); }, [] { return OfKind(ValueKind::Null); }, 1},
    {"unset vs unset", [] { return OfKind(ValueKind::Unset); }, [] { return OfKind(ValueKind::Unset); }, 1},
    {"real vs object", [] { return Real(3); }, [] { return OfKind(ValueKind::Object); }, -1},
    {"ptr 1 vs ptr 2", [] { return Ptr(reinterpret_cast<void*>(1)); }, [] { return Ptr(reinterpret_cast<void*>(2)); }, 1},
    {"ptr 2 vs ptr 1", [] { return Ptr(reinterpret_cast<void*>(2)); }, [] { return Ptr(reinterpret_cast<void*>(1)); }, -1},
    {"ptr vs itself", [] { return Ptr(reinterpret_cast<void*>(2)); }, [] { return Ptr(reinterpret_cast<void*>(2)); }, 0},
    {"kind marks are masked", [] { ScriptValue v = Real(1); v.kindWord |= KindMark::List; return v; }, [] { return Real(1); }, 0},
};

// Parameterized fixture over CompareCase; it adds no state of its own.
class CompareTable : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareTable, Answer) {
    const CompareCase& c = GetParam();
    // Collects every error raised during the case so the last check can require that none was
    // reported.
    ErrorCapture errors;
    Held a(c.a());
    Held b(c.b());
    // The report flag is false, so even unconvertible text such as 'five' must not raise a
    // message.
    EXPECT_EQ(ScriptValue_Compare(a.get(), b.get(), false, kEps), c.expected) << c.name;
    EXPECT_TRUE(errors.messages().empty()) << c.name << ": " << errors.joined();
}

// Names instances case_0, case_1 and so on, because the labels hold spaces and punctuation that
// gtest does not accept in test names.
INSTANTIATE_TEST_SUITE_P(Pairs, CompareTable, ::testing::ValuesIn(kCases), [](const auto& info) {
    return "case_" + std::to_string(info.index);
});

// Arrays compare by identity: a value and a copy that shares its array answer 0, while two
// separate arrays with the same single element answer 1.
TEST(Compare, ArraysCompareByIdentity) {
    ScriptValue a = Undef();
    ScriptValue b = Undef();
    ScriptValue one = Real(1);
    // Setting element 0 on an undefined value turns it into an array holding the Real 1.
    ScriptValue_SetElement(&a, &one, 0);
    ScriptValue_SetElement(&b, &one, 0);
    ScriptValue alias;
    ScriptValue_Copy(&alias, &a);
    EXPECT_EQ(ScriptValue_Compare(&a, &a, false, kEps), 0);
    EXPECT_EQ(ScriptValue_Compare(&a, &alias, false, kEps), 0);
    EXPECT_EQ(ScriptValue_Compare(&a, &b, false, kEps), 1);
    // Each of the three values is cleared, the alias included, before the test ends.
    ScriptValue_Clear(&a);
    ScriptValue_Clear(&b);
    ScriptValue_Clear(&alias);
}

// With the report flag on, each failed conversion raises one message naming the text and the
// target type, while the answer stays 1.
TEST(Compare, ReportOnlyWhenAsked) {
    ErrorCapture errors;
    Held five(Real(5));
    Held word(Str("five"));
    EXPECT_EQ(ScriptValue_Compare(five.get(), word.get(), true, kEps), 1);
    Held n(I64(1));
    EXPECT_EQ(ScriptValue_Compare(word.get(), n.get(), true, kEps), 1);
    Held b(Bool(true));
    Held yes(Str("yes"));
    EXPECT_EQ(ScriptValue_Compare(b.get(), yes.get(), true, kEps), 1);
    // One message per comparison, in call order: float for a Real partner, int64 for an Int64,
    // bool for a Bool.
    ASSERT_EQ(errors.messages().size(), 3u);
    EXPECT_EQ(errors.messages()[0], "unable to convert string \"five\" to float");
    EXPECT_EQ(errors.messages()[1], "unable to convert string \"five\" to int64");
    EXPECT_EQ(errors.messages()[2], "unable to convert string \"yes\" to bool");
}

// EqualInt stays silent on unreadable text, whereas LessInt reports the failed float conversion
// once.
TEST(ScalarComparisons, EqualityNeverReportsOrderingDoes) {
    ErrorCapture errors;
    Held abc(Str("abc"));
    EXPECT_FALSE(ScriptValue_EqualInt(abc.get(), 3));
    EXPECT_TRUE(errors.messages().empty());
    EXPECT_FALSE(ScriptValue_LessInt(abc.get(), 3));
    ASSERT_EQ(errors.messages().size(), 1u);
    EXPECT_EQ(errors.messages()[0], "unable to convert string \"abc\" to float");

    // 2.000001 sits 1e-6 above 2, so the equal, less-equal and greater-equal checks pass only
    // because the default epsilon exceeds that gap; GreaterEqualReal against 2.00001 likewise
    // relies on a gap of 9e-6 being absorbed.
    Held x(Real(2.000001));
    EXPECT_TRUE(ScriptValue_EqualInt(x.get(), 2));
    EXPECT_TRUE(ScriptValue_LessEqualInt(x.get(), 2));
    EXPECT_TRUE(ScriptValue_GreaterEqualInt(x.get(), 2));
    EXPECT_FALSE(ScriptValue_GreaterInt(x.get(), 2));
    EXPECT_FALSE(ScriptValue_LessInt(x.get(), 2));
    EXPECT_TRUE(ScriptValue_LessReal(x.get(), 2.5));
    EXPECT_TRUE(ScriptValue_GreaterReal(x.get(), 1.5));
    EXPECT_TRUE(ScriptValue_GreaterEqualReal(x.get(), 2.00001));

    // The helpers use the process-wide epsilon.
    double saved = g_MathEpsilon;
    // At 1e-11 the 1e-6 gap is no longer absorbed, so EqualInt turns false.
    g_MathEpsilon = 1e-11;
    EXPECT_FALSE(ScriptValue_EqualInt(x.get(), 2));
    // Restored so later tests see the original epsilon.
    g_MathEpsilon = saved;
}

}  // namespace

}  // namespace script_value_compare_test
