/*
 * Tests the Number constructor and the methods of Number.prototype through the runtime. The
 * fixture wraps a double with new Number and calls a method on that wrapper. It returns either the
 * result's text or <throws> followed by the exception, so each table mixes results and errors.
 * Bits compares doubles by bit pattern, and Printf builds expected toFixed text with the C
 * library's %.*f, so those cases follow its rounding of values such as 1.005.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/js/builtin_objects/js_number.h"
#include "engine/js/js_function.h"
#include "engine/js/js_object.h"
#include "engine/js/js_realm.h"
#include "engine/js/js_runtime.h"
#include "engine/script/object.h"
#include "tests/js/js_test_support.h"

namespace js_number_object_test {

using namespace valuetest;
using jstest::RuntimeTest;

namespace {

constexpr double kInf = INFINITY;

uint64_t Bits(double d) {
    // memcpy reads the double's bytes without breaking aliasing rules; Bits(0.0) is 0, while
    // Bits(-0.0) has the sign bit set.
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

std::string Printf(const char* format, int digits, double x) {
    char text[256];
    // digits fills the * precision of the format, so Printf("%.*f", 2, x) writes x with two
    // decimals.
    std::snprintf(text, sizeof text, format, digits, x);
    return text;
}

class NumberObject : public RuntimeTest {
protected:
    DVObjectBase* Number() const { return Global("Number"); }
    // A Number wrapper made by `new Number(x)`.
    DVObjectBase* Wrap(double x) const {
        const ScriptValue made = Construct(Number(), {Real(x)});
        EXPECT_TRUE(made.is(ValueKind::Object));
        return made.obj;
    }
    // The text a method gives, or "<throws> name: message".
    std::string Call(double x, const char* method, std::vector<ScriptValue> args) const {
        // The thrown state is read and taken first, so a failing call gives its message, not the
        // text of whatever value came back.
        Held result(CallMethod(Wrap(x), method, std::move(args)));
        if (Threw()) return "<throws> " + TakeThrown();
        return Text(result.value);
    }
};

TEST_F(NumberObject, CallAndConstructAndConstants) {
    DVObjectBase* number = Number();
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->prototype, JS_Intrinsic(JSIntrinsic::FunctionPrototype));

    // Called: a real; with no argument +0.
    ScriptValue called = Invoke(global_, number);
    ASSERT_TRUE(called.is(ValueKind::Real));
    // A zero bit pattern proves the result is +0, not -0.
    EXPECT_EQ(Bits(called.real), 0u);
    Held seven(Str(" 7 "));
    // The spaces around the digits are dropped in the conversion, so " 7 " gives 7.
    called = Invoke(global_, number, {seven.value});
    EXPECT_EQ(called.real, 7);
    EXPECT_TRUE(called.is(ValueKind::Real));

    // Constructed: a wrapper of class Number whose primitive is the number.
    const ScriptValue made = Construct(number, {seven.value});
    ASSERT_TRUE(made.is(ValueKind::Object));
    EXPECT_STREQ(made.obj->className, "Number");
    EXPECT_EQ(made.obj->prototype, JS_Intrinsic(JSIntrinsic::NumberPrototype));
    EXPECT_EQ(Own(made.obj, "[[PrimitiveValue]]").real, 7);

    // An object with nothing to convert (no valueOf or toString on its chain).
    DVObjectBase* bare = NewObject();
    bare->prototype = nullptr;
    Invoke(global_, number, {ObjectValue(bare)});
    EXPECT_EQ(TakeThrown(), "TypeError: Could not convert to a number");

    const struct {
        const char* name;
        uint64_t bits;
    } constants[] = {
        {"MAX_VALUE", 0x7FEFFFFFFFFFFFFFull},
        {"MIN_VALUE", 0x0000000000000001ull},
        {"NaN", 0x7FFFFFFFFFFFFFFFull},
        {"NEGATIVE_INFINITY", 0xFFF0000000000000ull},
        {"POSITIVE_INFINITY", 0x7FF0000000000000ull},
    };
    // Compared bit for bit, so the exact NaN pattern and the sign of each infinity count; flags of
    // 0 mean the constants carry no attributes.
    for (const auto& c : constants) {
        const ScriptValue v = Own(number, c.name);
        ASSERT_TRUE(v.is(ValueKind::Real)) << c.name;
        EXPECT_EQ(Bits(v.real), c.bits) << c.name;
        EXPECT_EQ(v.flags, 0u) << c.name;
    }
    // The prototype's methods: configurable and writable, not enumerable.
    for (const char* name : {"toString", "toLocaleString", "valueOf", "toFixed", "toExponential", "toPrecision"}) {
        EXPECT_EQ(Own(JS_Intrinsic(JSIntrinsic::NumberPrototype), name).flags,
                  ValueFlag::Configurable | ValueFlag::Writable)
            << name;
    }
    // toFixed's length is 1, and the prototype's constructor leads back to the Number function
    // itself.
    EXPECT_EQ(Own(GetObject(JS_Intrinsic(JSIntrinsic::NumberPrototype), "toFixed"), "length").real, 1);
    EXPECT_EQ(Own(JS_Intrinsic(JSIntrinsic::NumberPrototype), "constructor").obj, number);
}

TEST_F(NumberObject, ToStringInEveryRadix) {
    Held undefinedRadix(Undef());
    const struct {
        double x;
        std::vector<ScriptValue> args;
        std::string text;
    } cases[] = {
        {255, {Real(16)}, "ff"},
        {0.5, {Real(2)}, "0.1"},
        {-255, {Real(16)}, "-ff"},
        {-0.5, {Real(2)}, "-0.1"},
        {0, {Real(2)}, "0"},
        {-0.0, {Real(2)}, "0"},
        {3.75, {Real(2)}, "11.11"},
        {35, {Real(36)}, "z"},
        {1295.5, {Real(36)}, "zz.i"},
        {18446744073709551616.0, {Real(16)}, "10000000000000000"},
        {255, {Real(10.7)}, "255"},
        {255, {I32(8)}, "377"},
        {255, {Str("2")}, "11111111"},
        // A second argument makes the radix ignored; undefined means ten.
        {255, {Real(16), Real(1)}, "255"},
        {255, {}, "255"},
        {0.1, {Undef()}, "0.1"},
        {NAN, {Real(16)}, "NaN"},
        {kInf, {Real(2)}, "Infinity"},
        {-kInf, {Real(36)}, "-Infinity"},
    };
    // Only the first argument acts as radix: 10.7 truncates to 10, I32 and the string 2 convert to
    // numbers, and both signs of zero print as 0.
    for (const auto& c : cases) {
        EXPECT_EQ(Call(c.x, "toString", c.args), c.text) << c.x;
        for (const auto& a : c.args) {
            ScriptValue copy = a;
            ScriptValue_Clear(&copy);
        }
    }
    const std::string range = "<throws> RangeError: Number.prototype.toString radix must be between 2 and 36 inclusive.";
    // Every radix outside 2 to 36 after conversion, including 0, NaN and 1e10, throws the same
    // RangeError.
    for (double radix : {1.0, 37.0, 0.0, -16.0, 1e10, static_cast<double>(NAN)}) {
        EXPECT_EQ(Call(255, "toString", {Real(radix)}), range) << radix;
    }

    // The largest double in radix 2: 1024 digits, 53 ones then zeros.
    const std::string binary = Call(1.7976931348623157e308, "toString", {Real(2)});
    EXPECT_EQ(binary.size(), 1024u);
    EXPECT_EQ(binary.find('0'), 53u);
    // A fraction with no end in radix 3 stays within the buffer.
    const std::string third = Call(0.5, "toString", {Real(3)});
    EXPECT_EQ(third.rfind("0.1111", 0), 0u);
    EXPECT_LT(third.size(), 1280u);
}

TEST_F(NumberObject, FixedExponentialAndPrecisionForms) {
    const struct {
        double x;
        const char* method;
        std::vector<ScriptValue> args;
        std::string text;
    } cases[] = {
        {1.005, "toFixed", {Real(2)}, Printf("%.*f", 2, 1.005)},
        {1e21, "toFixed", {Real(2)}, "1e+21"},
        {-1e21, "toFixed", {Real(20)}, "-1e+21"},
        {2.5, "toFixed", {Real(0)}, Printf("%.*f", 0, 2.5)},
        {1.45, "toFixed", {}, Printf("%.*f", 0, 1.45)},
        {1.45, "toFixed", {Undef()}, Printf("%.*f", 0, 1.45)},
        {-1.5, "toFixed", {Real(20)}, Printf("%.*f", 20, -1.5)},
        {123.456, "toFixed", {Real(1.9)}, "123.5"},
        {-kInf, "toFixed", {Real(2)}, "-Infinity"},
        {NAN, "toFixed", {Real(2)}, "NaN"},
        {123456, "toExponential", {}, "1.23456e+05"},
        {123456, "toExponential", {Undef()}, "1.23456e+05"},
        {123456, "toExponential", {Real(2)}, "1.23e+05"},
        {123456, "toExponential", {Real(0)}, "1e+05"},
        {-0.00015, "toExponential", {Real(1)}, "-1.5e-04"},
        {kInf, "toExponential", {Real(2)}, "Infinity"},
        {-kInf, "toExponential", {}, "-Infinity"},
        {NAN, "toExponential", {Real(3)}, "NaN"},
        {5, "toPrecision", {Real(3)}, "5.00"},
        {100, "toPrecision", {Real(3)}, "100"},
        {100, "toPrecision", {Real(5)}, "100.00"},
        {1.5, "toPrecision", {Real(4)}, "1.5"},
        {123456, "toPrecision", {Real(2)}, "1.2e+05"},
        {123, "toPrecision", {Real(1)}, "1e+02"},
        {0.1, "toPrecision", {}, "0.1"},
        {1e21, "toPrecision", {Undef()}, "1e+21"},
        {NAN, "toPrecision", {}, "NaN"},
        {NAN, "toPrecision", {Real(3)}, "NaN"},
        {-kInf, "toPrecision", {Real(3)}, "-Infinity"},
        {1e21, "toPrecision", {Real(20)}, "1000000000000000000000.000000000000000"},
        // The second formatting would not fit: the exponent form stays.
        {1e300, "toPrecision", {Real(7)}, "1e+300"},
    };
    // Digit counts are truncated: toFixed with 1.9 keeps one decimal, so 123.456 gives 123.5. A
    // missing or undefined count means 0 for toFixed, while toExponential and toPrecision then
    // give the shortest digits.
    for (const auto& c : cases) {
        EXPECT_EQ(Call(c.x, c.method, c.args), c.text) << c.method << " of " << c.x;
    }
    const std::string fixed = "<throws> RangeError: Number.prototype.toFixed fraction digits should be >= 1 and <= 20";
    const std::string exponential =
        "<throws> RangeError: Number.prototype.toExponential fraction digits should be >= 1 and <= 20";
    const std::string precision =
        "<throws> RangeError: Number.prototype.toPrecision fraction digits should be > 1 and <= 20";
    const struct {
        const char* method;
        ScriptValue digits;
        const std::string& error;
    } refused[] = {
        {"toFixed", Real(21), fixed},        {"toFixed", Real(-1), fixed},
        {"toFixed", Real(kInf), fixed},      {"toExponential", Real(21), exponential},
        {"toExponential", Real(-1), exponential}, {"toPrecision", Real(0), precision},
        {"toPrecision", Real(21), precision}, {"toPrecision", Real(NAN), precision},
        {"toPrecision", Real(0.5), precision},
    };
    // Counts are checked after truncation, so toPrecision with 0.5 becomes 0 and throws, as do NaN
    // for toPrecision and infinity for toFixed; each method has its own message.
    for (const auto& r : refused) {
        EXPECT_EQ(Call(1.5, r.method, {r.digits}), r.error) << r.method << " " << r.digits.real;
    }
}

TEST_F(NumberObject, WrongThisObjects) {
    // A Boolean wrapper and a plain object are both refused: toString gives its own TypeError
    // text, and the other methods give a TypeError with NoMessage.
    DVObjectBase* boolean = Construct(Global("Boolean"), {Bool(true)}).obj;
    DVObjectBase* plain = NewObject();
    const std::string notNumber =
        "TypeError: Cannot use Number.prototype.toString on an object which is not of type Number.";
    const struct {
        DVObjectBase* self;
        const char* method;
        std::string error;
    } cases[] = {
        {boolean, "toString", notNumber},
        {plain, "toString", notNumber},
        {plain, "valueOf", "TypeError: NoMessage"},
        {boolean, "valueOf", "TypeError: NoMessage"},
        {boolean, "toLocaleString", "TypeError: NoMessage"},
        {plain, "toFixed", "TypeError: NoMessage"},
        {plain, "toExponential", "TypeError: NoMessage"},
        {plain, "toPrecision", "TypeError: NoMessage"},
    };
    for (const auto& c : cases) {
        DVObjectBase* method = GetObject(JS_Intrinsic(JSIntrinsic::NumberPrototype), c.method);
        ASSERT_NE(method, nullptr) << c.method;
        // Each method is taken from the prototype and invoked with the wrong this and the argument
        // 16, so toString is refused even with a valid radix.
        Held result(Invoke(c.self, method, {Real(16)}));
        EXPECT_EQ(TakeThrown(), c.error) << c.method;
    }

    // The prototype is a Number of its own: +0.
    const ScriptValue own = CallMethod(JS_Intrinsic(JSIntrinsic::NumberPrototype), "valueOf");
    ASSERT_TRUE(own.is(ValueKind::Real));
    EXPECT_EQ(Bits(own.real), 0u);
    EXPECT_FALSE(Threw());
    const ScriptValue value = CallMethod(Wrap(-2.5), "valueOf");
    EXPECT_EQ(value.real, -2.5);
    // toLocaleString gives the same text as toString, 1e+21 for 1e21.
    Held locale(CallMethod(Wrap(1e21), "toLocaleString"));
    EXPECT_EQ(Text(locale.value), "1e+21");
}

}  // namespace

}  // namespace js_number_object_test
