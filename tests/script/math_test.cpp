/*
 * Exercises the math builtins directly through calltest::Call and CallReal, which take a builtin
 * and a vector of arguments and give back the result value or its real. Table-driven tests compare
 * exact doubles through ExpectSame. Other tests check the kind a builtin returns, error text read
 * through ErrorCapture or LastReport, how many random draws choose takes, and the reference counts
 * of strings passed through. The last tests check the Math_ forms called without the builtin
 * wrapper, and that argument lists that are too short leave the result untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/builtins/math_builtins.h"
#include "engine/foundation/random.h"
#include "engine/script/runtime_error.h"
#include "tests/builtin_call_support.h"
#include "tests/engine_fixture.h"
#include "tests/script/value_test_support.h"

namespace script_math_test {

namespace {

using calltest::Call;
using calltest::CallReal;
using calltest::LastReport;
using valuetest::ErrorCapture;
using valuetest::Real;

constexpr double kInf = std::numeric_limits<double>::infinity();
// A quiet NaN. NaN compares unequal even to itself, so ExpectSame checks for it with isnan.
const double kNaN = std::nan("");

class MathBuiltinsTest : public EngineTest {
protected:
};

// One row of a table-driven test: a label for failure output, the builtin, its real arguments and
// the exact expected double.
struct RealCase {
    const char* label;
    BuiltinFunction fn;
    std::vector<double> args;
    double expected;
};

// Wraps plain doubles as real ScriptValues for the call helpers.
std::vector<ScriptValue> Reals(const std::vector<double>& xs) {
    std::vector<ScriptValue> v;
    for (double x : xs) v.push_back(Real(x));
    return v;
}

// EXPECT_EQ alone treats -0.0 and 0.0 as equal, so the sign bit is compared separately; any NaN
// matches an expected NaN.
void ExpectSame(double expected, double actual, const char* label) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << label << " gave " << actual;
    } else {
        EXPECT_EQ(expected, actual) << label;
        EXPECT_EQ(std::signbit(expected), std::signbit(actual)) << label << " sign of zero";
    }
}

TEST_F(MathBuiltinsTest, ArithmeticGivesExactResults) {
    // This is -2^63, which the round rows below require for NaN and for values outside the int64
    // range.
    const double kMin64 = -9223372036854775808.0;
    // round breaks ties to even: 0.5 gives 0, 1.5 and 2.5 give 2, 3.5 gives 4 and -2.5 gives -2.
    // sign of -0 must give +0 and sign of NaN gives -1. frac keeps the sign of its argument, and
    // degtorad uses pi rounded to single precision, 3.1415927410125732.
    const RealCase cases[] = {
        {"abs(-3.5)", F_Abs, {-3.5}, 3.5},
        {"round(0.5)", F_Round, {0.5}, 0.0},
        {"round(1.5)", F_Round, {1.5}, 2.0},
        {"round(2.5)", F_Round, {2.5}, 2.0},
        {"round(3.5)", F_Round, {3.5}, 4.0},
        {"round(-2.5)", F_Round, {-2.5}, -2.0},
        {"round(2.6)", F_Round, {2.6}, 3.0},
        {"round(nan)", F_Round, {kNaN}, kMin64},
        {"round(1e19)", F_Round, {1e19}, kMin64},
        {"round(-1e19)", F_Round, {-1e19}, kMin64},
        {"floor(-1.5)", F_Floor, {-1.5}, -2.0},
        {"ceil(-1.5)", F_Ceil, {-1.5}, -1.0},
        {"ceil(1.2)", F_Ceil, {1.2}, 2.0},
        {"sign(-0)", F_Sign, {-0.0}, 0.0},
        {"sign(2)", F_Sign, {2.0}, 1.0},
        {"sign(-0.1)", F_Sign, {-0.1}, -1.0},
        {"sign(nan)", F_Sign, {kNaN}, -1.0},
        {"frac(-2.25)", F_Frac, {-2.25}, -0.25},
        {"frac(-1.5)", F_Frac, {-1.5}, -0.5},
        {"frac(3.75)", F_Frac, {3.75}, 0.75},
        {"sqrt(16)", F_Sqrt, {16.0}, 4.0},
        {"sqr(-3)", F_Sqr, {-3.0}, 9.0},
        {"exp(0)", F_Exp, {0.0}, 1.0},
        {"ln(0)", F_Ln, {0.0}, -kInf},
        {"ln(-1)", F_Ln, {-1.0}, kNaN},
        {"log2(0)", F_Log2, {0.0}, -kInf},
        {"log2(1024)", F_Log2, {1024.0}, 10.0},
        {"log10(1000)", F_Log10, {1000.0}, 3.0},
        {"power(2, 10)", F_Power, {2.0, 10.0}, 1024.0},
        {"power(-8, 1/3)", F_Power, {-8.0, 1.0 / 3.0}, kNaN},
        {"logn(2, 8)", F_Logn, {2.0, 8.0}, 3.0},
        {"degtorad(180)", F_Degtorad, {180.0}, 3.1415927410125732},
        {"radtodeg(pi as float)", F_Radtodeg, {3.1415927410125732}, 180.0},
        {"radtodeg(1)", F_Radtodeg, {1.0}, 180.0 / 3.1415927410125732},
    };
    // Each row runs through the full builtin path with real arguments.
    for (const RealCase& c : cases) ExpectSame(c.expected, CallReal(c.fn, Reals(c.args)), c.label);
    // None of these rows reports an error. This includes ln(0), ln(-1) and power(-8, 1/3), which
    // simply return infinity or NaN.
    EXPECT_TRUE(LastReport().empty()) << LastReport();
}

TEST_F(MathBuiltinsTest, TrigonometryWorksInSinglePrecisionAndSnapsTinyResultsToZero) {
    // Results come from float arithmetic, so most rows compute their expected value with the float
    // overloads. Near-zero results snap to exactly 0: sin(pi), cos(pi/2) and even sin(1e-6), so
    // the snapping bound is above 1e-6 in magnitude.
    const RealCase cases[] = {
        {"sin(pi)", F_Sin, {M_PI}, 0.0},
        {"cos(pi/2)", F_Cos, {M_PI / 2}, 0.0},
        {"sin(1)", F_Sin, {1.0}, static_cast<double>(std::sin(1.0f))},
        {"cos(1)", F_Cos, {1.0}, static_cast<double>(std::cos(1.0f))},
        {"tan(0.5)", F_Tan, {0.5}, static_cast<double>(std::tan(0.5f))},
        {"sin(1e-6)", F_Sin, {1e-6}, 0.0},
        {"dcos(90)", F_Dcos, {90.0}, 0.0},
        {"dsin(180)", F_Dsin, {180.0}, 0.0},
        {"dsin(90)", F_Dsin, {90.0}, 1.0},
        {"dtan(45)", F_Dtan, {45.0}, static_cast<double>(std::tan(45.0f * 3.1415927f / 180.0f))},
        {"arcsin(1)", F_Arcsin, {1.0}, static_cast<double>(std::asin(1.0f))},
        {"arccos(1)", F_Arccos, {1.0}, 0.0},
        {"arctan(1)", F_Arctan, {1.0}, static_cast<double>(std::atan(1.0f))},
        {"arctan2(1, 0)", F_Arctan2, {1.0, 0.0}, static_cast<double>(std::atan2(1.0f, 0.0f))},
        {"darcsin(1)", F_Darcsin, {1.0}, 90.0},
        {"darccos(0)", F_Darccos, {0.0}, 90.0},
        {"darctan(1)", F_Darctan, {1.0}, 45.0},
        {"darctan2(1, 1)", F_Darctan2, {1.0, 1.0}, 45.0},
        {"darctan2(0, -1) takes y first", F_Darctan2, {0.0, -1.0}, 180.0},
        {"darctan2(-1, 0)", F_Darctan2, {-1.0, 0.0}, -90.0},
    };
    for (const RealCase& c : cases) ExpectSame(c.expected, CallReal(c.fn, Reals(c.args)), c.label);
    // Single precision: the double-precision sine of 1 differs.
    EXPECT_NE(CallReal(F_Sin, {Real(1.0)}), std::sin(1.0));
}

TEST_F(MathBuiltinsTest, DomainErrorsAreReportedWithoutEndingAndGiveZero) {
    // Each case gives one argument outside the domain, together with the message LastReport must
    // contain.
    struct ErrorCase {
        const char* label;
        BuiltinFunction fn;
        double arg;
        const char* message;
    };
    const ErrorCase cases[] = {
        {"sqrt(-1)", F_Sqrt, -1.0, "Cannot apply sqrt to negative number."},
        {"sqrt(nan)", F_Sqrt, kNaN, "Cannot apply sqrt to negative number."},
        {"arcsin(1.5)", F_Arcsin, 1.5, "Error in function arcsin()."},
        {"arccos(-1.01)", F_Arccos, -1.01, "Error in function arccos()."},
        {"darcsin(nan)", F_Darcsin, kNaN, "Error in function arcsin()."},
        {"darccos(2)", F_Darccos, 2.0, "Error in function arccos()."},
    };
    ErrorCapture capture;  // fatal errors would land here; these must not
    for (const ErrorCase& c : cases) {
        // Clears the last report, so each case reads only its own message.
        Error_ResetState();
        ScriptValue r = Call(c.fn, {Real(c.arg)});
        // The builtin carries on after reporting and returns real 0 rather than NaN.
        ASSERT_TRUE(r.is(ValueKind::Real)) << c.label;
        EXPECT_EQ(r.real, 0.0) << c.label;
        // sqrt(nan) and darcsin(nan) count as domain errors too, with the same messages as
        // negative or out-of-range inputs.
        EXPECT_NE(LastReport().find(c.message), std::string::npos) << c.label << ": " << LastReport();
        EXPECT_EQ(LastReport().find("FATAL"), std::string::npos) << c.label;
    }
    EXPECT_TRUE(capture.messages().empty()) << capture.joined();
}

TEST_F(MathBuiltinsTest, MinAndMaxReturnTheWinningArgumentWithItsKind) {
    // min(3, 1, 1): the earlier of the tied arguments wins.
    ScriptValue r = Call(F_Min, {Real(3), valuetest::I32(1), Real(1)});
    // The Int32 argument wins over the later equal real and keeps its kind.
    EXPECT_TRUE(r.is(ValueKind::Int32));
    EXPECT_EQ(r.i32, 1);

    valuetest::Held five(valuetest::Str("5"));
    // The comparison reads "5" as the number 5, which beats 2, and the result is a copy of the
    // string argument itself.
    r = Call(F_Max, {five.value, Real(2)});
    ASSERT_TRUE(r.is(ValueKind::String));
    EXPECT_STREQ(ScriptValue_Text(&r), "5");
    EXPECT_EQ(r.str, five->str);  // a copy sharing the block
    // The result holds its own reference to the block, so it must be released.
    ScriptValue_Clear(&r);

    valuetest::Held one(valuetest::Str("1"));
    r = Call(F_Min, {Real(2), one.value});
    ASSERT_TRUE(r.is(ValueKind::String));
    EXPECT_STREQ(ScriptValue_Text(&r), "1");
    ScriptValue_Clear(&r);

    // With no arguments, both return real 0.
    EXPECT_EQ(CallReal(F_Min, {}), 0.0);
    EXPECT_EQ(CallReal(F_Max, {}), 0.0);
    EXPECT_EQ(CallReal(F_Max, {Real(-1), Real(7), Real(7.5), Real(2)}), 7.5);
    EXPECT_EQ(CallReal(F_Min3, {Real(4), Real(-2), Real(9)}), -2.0);
    EXPECT_EQ(CallReal(F_Max3, {Real(4), Real(-2), Real(9)}), 9.0);
}

TEST_F(MathBuiltinsTest, StatisticsAndBounds) {
    // median returns the element at index count / 2 of the sorted values, so an even count picks
    // the upper middle: 1, 2, 3, 4 gives 3. clamp with reversed bounds (10, 0) returns 0. lerp
    // does not limit t: 10 + (20 - 10) * 2 = 30.
    const RealCase cases[] = {
        {"mean()", F_Mean, {}, 0.0},
        {"mean(1,2,3,4)", F_Mean, {1, 2, 3, 4}, 2.5},
        {"median()", F_Median, {}, 0.0},
        {"median(7)", F_Median, {7}, 7.0},
        {"median(1,2,3,4)", F_Median, {4, 1, 3, 2}, 3.0},
        {"median(5,1,3)", F_Median, {5, 1, 3}, 3.0},
        {"median(-2,-9,4,0,8)", F_Median, {-2, -9, 4, 0, 8}, 0.0},
        {"clamp(5, 10, 0)", F_Clamp, {5, 10, 0}, 0.0},
        {"clamp(5, 0, 10)", F_Clamp, {5, 0, 10}, 5.0},
        {"clamp(-1, 0, 10)", F_Clamp, {-1, 0, 10}, 0.0},
        {"clamp(11, 0, 10)", F_Clamp, {11, 0, 10}, 10.0},
        {"lerp(10, 20, 0.25)", F_Lerp, {10, 20, 0.25}, 12.5},
        {"lerp(10, 20, 2)", F_Lerp, {10, 20, 2}, 30.0},
    };
    for (const RealCase& c : cases) ExpectSame(c.expected, CallReal(c.fn, Reals(c.args)), c.label);
}

TEST_F(MathBuiltinsTest, MedianWithNaNsStaysWithinItsValues) {
    // NaN makes the order inconsistent; the sort must still stay in bounds and
    // answer one of the values given.
    std::vector<double> xs;
    // There are 200 values, and every third one is NaN. The others are (i * 37) % 101, integers
    // from 0 to 100.
    for (int i = 0; i < 200; ++i) xs.push_back(i % 3 == 0 ? kNaN : static_cast<double>((i * 37) % 101));
    const double m = CallReal(F_Median, Reals(xs));
    // A NaN result counts as found, since NaN never equals any element.
    bool found = std::isnan(m);
    for (double x : xs) found = found || x == m;
    EXPECT_TRUE(found) << m;
}

TEST_F(MathBuiltinsTest, SelectionReadsEveryArgumentAsANumber) {
    ErrorCapture capture;
    valuetest::Held word(valuetest::Str("abc"));
    struct Case {
        const char* label;
        BuiltinFunction fn;
    };
    // Each builtin gets a real as argument 1 and a non-numeric string as argument 2.
    for (const Case& c : {Case{"min", F_Min}, Case{"max", F_Max}, Case{"mean", F_Mean}, Case{"median", F_Median}}) {
        capture.clear();
        ScriptValue r = Call(c.fn, {Real(1), word.value}, c.label);
        ScriptValue_Clear(&r);
        // Each builtin must refuse the string exactly once, naming argument 2.
        ASSERT_EQ(capture.messages().size(), 1u) << c.label;
        EXPECT_NE(capture.messages()[0].find("argument 2 incorrect type"), std::string::npos) << capture.joined();
    }
    // A string that starts with a digit converts.
    valuetest::Held digits(valuetest::Str("12"));
    capture.clear();
    // (4 + 12) / 2 = 8, with no report.
    EXPECT_EQ(CallReal(F_Mean, {Real(4), digits.value}), 8.0);
    EXPECT_TRUE(capture.messages().empty()) << capture.joined();
}

TEST_F(MathBuiltinsTest, ChooseCopiesOneArgumentPickedByOneDraw) {
    // With no arguments, choose returns real 0.
    EXPECT_EQ(CallReal(F_Choose, {}), 0.0);

    valuetest::Held text(valuetest::Str("pick"));
    const std::vector<ScriptValue> args = {Real(10), text.value, Real(30)};
    bool seen[3] = {false, false, false};
    for (int i = 0; i < 60; ++i) {
        // Seeding, drawing Random_Int(3) and then reseeding predicts the index choose must pick
        // from the same state.
        Random_Seed(1000 + i);
        const int32_t expected = Random_Int(3);
        Random_Seed(1000 + i);
        ScriptValue r = Call(F_Choose, args);
        seen[expected] = true;
        // Index 1 is the string argument; the other two are the reals 10 and 30.
        if (expected == 1) {
            ASSERT_TRUE(r.is(ValueKind::String));
            EXPECT_STREQ(ScriptValue_Text(&r), "pick");
        } else {
            ASSERT_TRUE(r.is(ValueKind::Real));
            EXPECT_EQ(r.real, expected == 0 ? 10.0 : 30.0);
        }
        ScriptValue_Clear(&r);
        // Exactly one draw was taken.
        Random_Seed(1000 + i);
        // After a fresh seed, the second Random_Next is the number that follows a single draw.
        // After choose, the next number must equal it.
        Random_Next();
        const uint32_t next = Random_Next();
        Random_Seed(1000 + i);
        ScriptValue again = Call(F_Choose, args);
        ScriptValue_Clear(&again);
        EXPECT_EQ(Random_Next(), next);
    }
    // Between them, the seeds used must hit all three indexes.
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    // A count of 1 means the Held wrapper holds the only reference left.
    EXPECT_EQ(text->str->refCount, 1);  // every copy was released again
}

TEST_F(MathBuiltinsTest, ConversionsGiveTheirKinds) {
    valuetest::Held num(valuetest::Str("12.5"));
    valuetest::Held yes(valuetest::Str("true"));
    valuetest::Held hex(valuetest::Str("ff"));

    EXPECT_EQ(CallReal(F_Real, {num.value}), 12.5);
    EXPECT_EQ(CallReal(F_Real, {valuetest::I64(7)}), 7.0);
    EXPECT_EQ(CallReal(F_Real, {Real(-0.25)}), -0.25);

    // bool of the string "true" gives kind Bool with real 1. bool(0.4) gives 0, so 0.4 does not
    // count as true.
    ScriptValue r = Call(F_Bool, {yes.value});
    EXPECT_TRUE(r.is(ValueKind::Bool));
    EXPECT_EQ(r.real, 1.0);
    r = Call(F_Bool, {Real(0.4)});
    EXPECT_TRUE(r.is(ValueKind::Bool));
    EXPECT_EQ(r.real, 0.0);

    // int64 truncates 3.9 to 3.
    r = Call(F_Int64, {Real(3.9)});
    EXPECT_TRUE(r.is(ValueKind::Int64));
    EXPECT_EQ(r.i64, 3);

    // ptr reads a string as hexadecimal, so "ff" is 255. Reals are truncated, so 3.7 gives 3, and
    // a negative Int32 keeps its sign.
    r = Call(F_Ptr, {hex.value});
    EXPECT_TRUE(r.is(ValueKind::Pointer));
    EXPECT_EQ(reinterpret_cast<intptr_t>(r.ptr), 255);
    r = Call(F_Ptr, {Real(3.7)});
    EXPECT_TRUE(r.is(ValueKind::Pointer));
    EXPECT_EQ(reinterpret_cast<intptr_t>(r.ptr), 3);
    r = Call(F_Ptr, {valuetest::I32(-2)});
    EXPECT_EQ(reinterpret_cast<intptr_t>(r.ptr), -2);
}

TEST_F(MathBuiltinsTest, PtrRefusesKindsWithoutAnAddress) {
    ErrorCapture capture;
    ScriptValue array;
    calltest::FillArray(&array, {Real(1)});
    struct Case {
        ScriptValue arg;
        const char* message;
    };
    // Each kind without an address has its own exact message; Null falls through to the generic
    // incorrect-type text.
    const Case cases[] = {
        {array, "PTR argument is array"},
        {valuetest::Undef(), "PTR argument is undefined"},
        {valuetest::OfKind(ValueKind::Unset), "PTR argument is unset"},
        {valuetest::OfKind(ValueKind::Null), "PTR argument incorrect type 12"},
    };
    for (const Case& c : cases) {
        capture.clear();
        ScriptValue r = Call(F_Ptr, {c.arg}, "ptr");
        ScriptValue_Clear(&r);
        // Exactly one message per refused call, compared in full.
        ASSERT_EQ(capture.messages().size(), 1u) << c.message;
        EXPECT_EQ(capture.messages()[0], c.message);
    }
    ScriptValue_Clear(&array);
}

TEST_F(MathBuiltinsTest, StringGivesTheTextFormAndGrowsPastItsFirstBuffer) {
    // A whole real prints without a decimal part.
    ScriptValue r = Call(F_String, {Real(5)});
    ASSERT_TRUE(r.is(ValueKind::String));
    EXPECT_STREQ(ScriptValue_Text(&r), "5");
    ScriptValue_Clear(&r);

    r = Call(F_String, {Real(1.5)});
    // string must give the same text as the general value-to-text conversion.
    EXPECT_EQ(valuetest::TextOf(&r), valuetest::TextOf(valuetest::Held(Real(1.5)).get()));
    ScriptValue_Clear(&r);

    // An array whose text form is far longer than 256 bytes.
    std::vector<ScriptValue> items;
    const std::string word(40, 'w');
    // Twenty strings of 40 characters push the array's text well past 800 bytes.
    for (int i = 0; i < 20; ++i) items.push_back(valuetest::Str(word.c_str()));
    ScriptValue array;
    calltest::FillArray(&array, items);
    // From here on, only the array refers to the strings.
    for (ScriptValue& v : items) ScriptValue_Clear(&v);
    r = Call(F_String, {array});
    ASSERT_TRUE(r.is(ValueKind::String));
    const std::string text = ScriptValue_Text(&r);
    EXPECT_GT(text.size(), 800u);
    // The long text must match the general conversion in full, with nothing cut off at the first
    // buffer.
    EXPECT_EQ(text, valuetest::TextOf(&array));
    ScriptValue_Clear(&r);
    ScriptValue_Clear(&array);
}

TEST_F(MathBuiltinsTest, DirectFormsMatchTheBuiltins) {
    // The Math_ forms follow the same rules as the builtins: sign of -0 is 0 and sign of NaN is
    // -1.
    EXPECT_EQ(Math_Abs(-2.5), 2.5);
    EXPECT_EQ(Math_Sign(-0.0), 0.0);
    EXPECT_EQ(Math_Sign(-3.0), -1.0);
    EXPECT_EQ(Math_Sign(kNaN), -1.0);
    EXPECT_EQ(Math_DegToRad(90.0), CallReal(F_Degtorad, {Real(90.0)}));
    // Double-precision cosine: no single-precision rounding, but tiny results snap.
    EXPECT_EQ(Math_Cos(1.0), std::cos(1.0));
    EXPECT_EQ(Math_Cos(M_PI / 2), 0.0);
    EXPECT_EQ(Math_Cos(0.0), 1.0);

    // Same tie rule as the builtin: the Int32 1 comes before the real 1.
    ScriptValue a = Real(3), b = valuetest::I32(1), c = Real(1);
    ScriptValue* values[] = {&a, &b, &c};
    ScriptValue result = ScriptValue::Undefined();
    // Math_Min writes the winner into result and returns the pointer it was given.
    EXPECT_EQ(Math_Min(&result, 3, values), &result);
    EXPECT_TRUE(result.is(ValueKind::Int32));
    Math_Max(&result, 3, values);
    EXPECT_TRUE(result.is(ValueKind::Real));
    EXPECT_EQ(result.real, 3.0);
    // A count of 0 ignores values and writes real 0.
    Math_Min(&result, 0, values);
    EXPECT_EQ(result.real, 0.0);

    // Same prediction as in the choose test: seed, draw, reseed, then call.
    Random_Seed(77);
    const int32_t pick = Random_Int(3);
    Random_Seed(77);
    Math_Choose(&result, 3, values);
    // Only the kind is compared, so a pick of a cannot be told from a pick of c; b is the only
    // Int32.
    EXPECT_EQ(result.kind(), values[pick]->kind());
    ScriptValue_Clear(&result);
}

TEST_F(MathBuiltinsTest, TooFewArgumentsLeaveTheResultAlone) {
    // A call with fewer arguments than the builtin reads must not read past them.
    for (BuiltinFunction fn : {F_Abs, F_Power, F_Clamp, F_Sin, F_Darctan2, F_Real, F_String, F_Ptr}) {
        ScriptValue r = Call(fn, {});
        EXPECT_TRUE(r.is(ValueKind::Undefined));
    }
}

}  // namespace

}  // namespace script_math_test
