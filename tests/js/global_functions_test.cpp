/*
 * Tests the global functions parseInt, parseFloat, isNaN and isFinite, and the stub for
 * unimplemented functions. Each builtin is called straight through its function pointer with an
 * argument array. Most checks are tables walked in a loop, and each row carries a label that is
 * printed on failure. Errors are read back as "name: message" from the exception still in flight.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/js/builtin_objects/js_global_functions.h"
#include "engine/js/js_object.h"
#include "engine/script/builtin_registry.h"
#include "tests/js/js_test_support.h"

namespace js_global_functions_test {

using namespace valuetest;
using jstest::JSTest;

namespace {

class GlobalFunctions : public JSTest {
protected:
    void SetUp() override {
        JSTest::SetUp();
        jstest::Interpreter().handlerFound = true;
    }
    // Copies at most four arguments into a fixed array, and passes null for self and other. The
    // result starts as undefined, so a builtin that writes nothing returns undefined.
    static ScriptValue Call(BuiltinFunction fn, std::initializer_list<ScriptValue> list) {
        ScriptValue args[4];
        int argc = 0;
        for (const ScriptValue& v : list) args[argc++] = v;
        ScriptValue result = Undef();
        fn(result, nullptr, nullptr, argc, args);
        return result;
    }
};

// Matches NaN with NaN, and -0 with +0 (parseInt of "-0" need not keep the sign).
void ExpectNumber(const ScriptValue& v, double expected, const std::string& what) {
    // ASSERT leaves only this helper, so a non-Real result skips the comparison but the test's
    // loop goes on with the next case.
    ASSERT_TRUE(v.is(ValueKind::Real)) << what;
    if (std::isnan(expected)) EXPECT_TRUE(std::isnan(v.real)) << what << " gave " << v.real;
    else EXPECT_EQ(v.real, expected) << what;
}

// The table covers whitespace, prefixes, radix rules, wrapping and fallbacks. "0x1A" in radix 10
// reads "0" and stops at the x, giving 0. A radix of 2.9 is truncated to 2, so "12" reads only
// "1". "4294967297" is 2^32+1 and wraps to 1. "2147483648" wraps to -2^31, so the result behaves
// as a signed 32-bit integer.
TEST_F(GlobalFunctions, ParseInt) {
    const double nan = NAN;
    const struct {
        const char* text;
        bool hasRadix;
        double radix;
        double expected;
    } cases[] = {
        {"42px", false, 0, 42},
        {" \t\n\r\f-17", false, 0, -17},
        {"\xC2\xA0\xE2\x80\xA8+8", false, 0, 8},
        {"\v5", false, 0, nan},  // vertical tab is not white space here
        {"0x1A", false, 0, 26},
        {"0X1a", false, 0, 26},
        {"0x1A", true, 16, 26},
        {"1A", true, 16, 26},
        {"0x1A", true, 10, 0},
        {"0x", false, 0, nan},
        {"z", true, 36, 35},
        {"Z", true, 36, 35},
        {"8", true, 8, nan},
        {"777", true, 8, 511},
        {"12", true, 1, nan},
        {"12", true, 37, nan},
        {"12", true, -2, nan},
        {"12", true, 2.9, 1},  // the radix is truncated: base 2
        {"12", true, 0, 12},
        {"abc", false, 0, nan},
        {"", false, 0, nan},
        {"-", false, 0, nan},
        {"4294967297", false, 0, 1},  // the value wraps modulo 2^32
        {"2147483648", false, 0, -2147483648.0},
        {"3.9", false, 0, 3},
        {"Infinity", false, 0, nan},
    };
    for (const auto& c : cases) {
        Held text(Str(c.text));
        const ScriptValue r = c.hasRadix ? Call(JS_Global_ParseInt, {text.value, Real(c.radix)})
                                         : Call(JS_Global_ParseInt, {text.value});
        ExpectNumber(r, c.expected, std::string("parseInt '") + c.text + "' radix " + std::to_string(c.radix));
    }
    ExpectNumber(Call(JS_Global_ParseInt, {}), nan, "no argument");
    // 255 becomes the text "255", which in base 16 is 2*256 + 5*16 + 5 = 597.
    ExpectNumber(Call(JS_Global_ParseInt, {Real(255), Real(16)}), 597, "a number is read as its text");
    ExpectNumber(Call(JS_Global_ParseInt, {Undef()}), nan, "undefined reads as its text");

    // Text that cannot be had from the argument.
    Call(JS_Global_ParseInt, {ObjectValue(NewObject())});
    EXPECT_EQ(ThrownText(), "TypeError: parseInt expects a string as the first argument");
}

// Overflow and the literal word differ: "1e999" gives NaN, while "Infinity" gives infinity.
// "1e-999" underflows to 0.
TEST_F(GlobalFunctions, ParseFloat) {
    const double nan = NAN;
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"3.14abc", 3.14},
        {".5", 0.5},
        {"-1e3x", -1000},
        {"  \n2.5", 2.5},
        {"1e999", nan},
        {"-1e999", nan},
        {"1e-999", 0},
        {"abc", nan},
        {"", nan},
        {"Infinity", INFINITY},
        {"-Infinity", -INFINITY},
    };
    for (const auto& c : cases) {
        Held text(Str(c.text));
        ExpectNumber(Call(JS_Global_ParseFloat, {text.value}), c.expected, std::string("parseFloat '") + c.text + "'");
    }
    ExpectNumber(Call(JS_Global_ParseFloat, {}), nan, "no argument");
    Call(JS_Global_ParseFloat, {ObjectValue(NewObject())});
    EXPECT_EQ(ThrownText(), "TypeError: parseFloat expects a string as the first argument");
}

// Strings are converted to numbers first: '' becomes 0 and so is finite, while 'abc' becomes NaN.
// The Held values keep the strings alive for the whole loop.
TEST_F(GlobalFunctions, IsNaNAndIsFinite) {
    Held abc(Str("abc")), empty(Str("")), infinity(Str("Infinity")), twelve(Str("12"));
    const struct {
        const char* what;
        ScriptValue v;
        bool nan, finite;
    } cases[] = {
        {"'abc'", abc.value, true, false},
        {"''", empty.value, false, true},
        {"'Infinity'", infinity.value, false, false},
        {"'12'", twelve.value, false, true},
        {"null", OfKind(ValueKind::Null), false, true},
        {"undefined", Undef(), true, false},
        {"NaN", Real(NAN), true, false},
        {"-infinity", Real(-INFINITY), false, false},
        {"Int32 3", I32(3), false, true},
        {"true", Bool(true), false, true},
    };
    for (const auto& c : cases) {
        const ScriptValue n = Call(JS_Global_IsNaN, {c.v});
        const ScriptValue f = Call(JS_Global_IsFinite, {c.v});
        // The results are of kind Bool, but their truth is read from the real field, as nonzero or
        // zero.
        ASSERT_TRUE(n.is(ValueKind::Bool)) << c.what;
        ASSERT_TRUE(f.is(ValueKind::Bool)) << c.what;
        EXPECT_EQ(n.real != 0, c.nan) << "isNaN " << c.what;
        EXPECT_EQ(f.real != 0, c.finite) << "isFinite " << c.what;
    }
    // A missing argument reads as undefined.
    EXPECT_NE(Call(JS_Global_IsNaN, {}).real, 0);
    // A missing argument is undefined, which is NaN, so isFinite gives false.
    EXPECT_EQ(Call(JS_Global_IsFinite, {}).real, 0);
}

// Besides throwing a ReferenceError, the stub leaves its result as undefined whatever the
// argument.
TEST_F(GlobalFunctions, UnimplementedThrowsAReferenceError) {
    const ScriptValue result = Call(JS_Unimplemented, {Real(1)});
    EXPECT_EQ(ThrownText(), "ReferenceError: unimplemented function");
    EXPECT_TRUE(result.is(ValueKind::Undefined));
}

}  // namespace

}  // namespace js_global_functions_test
