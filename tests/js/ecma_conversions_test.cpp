/*
 * Checks the engine's ECMAScript-style conversions on raw script values: to number, to string, to
 * boolean, to 32-bit integers, to integer and to primitive, plus the callable and non-finite
 * tests. Most conversions write into an output value and return a status, kJSDone on success.
 * Kinds a conversion does not handle either leave the output as it was or are reported through the
 * engine's error channel, which ErrorCapture collects so tests can check the exact message.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

#include "engine/js/ecma_conversions.h"
#include "tests/script/value_test_support.h"

namespace js_ecma_conversions_test {

using namespace valuetest;

namespace {

double ToNumber(const ScriptValue& v) {
    // The output starts Unset so the Real check proves the conversion wrote it.
    ScriptValue out = OfKind(ValueKind::Unset);
    EXPECT_EQ(F_JS_ToNumber(&out, &v), kJSDone);
    EXPECT_TRUE(out.is(ValueKind::Real));
    return out.real;
}

std::string ToText(const ScriptValue& v) {
    ScriptValue out;
    EXPECT_EQ(F_JS_ToString(&out, &v), kJSDone);
    EXPECT_TRUE(out.is(ValueKind::String));
    // A string result with no text shows as "<null>"; the text is copied before the clear releases
    // it.
    std::string s = ScriptValue_Text(&out) ? ScriptValue_Text(&out) : "<null>";
    ScriptValue_Clear(&out);
    return s;
}

TEST(ToNumber, StringGrammar) {
    const double nan = NAN;
    // Surrounding white space is ignored, but anything else after the number gives NaN. Hex text
    // wraps at 32 bits: 0xFFFFFFFF gives -1 and 0x100000000 gives 0. Infinity is matched
    // case-sensitively, and white space includes U+3000, U+200B and U+0903 but not U+0085.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"", 0},
        {" \t\n\r\v\f", 0},
        {"  12  ", 12},
        {"12abc", nan},
        {"0x1F", 31},
        {"0X1f", 31},
        {"0x", nan},
        {"0xG", nan},
        {"0x10 ", 16},
        {"0x7FFFFFFF", 2147483647},
        {"0xFFFFFFFF", -1},
        {"0x100000000", 0},
        {"+Infinity", INFINITY},
        {"-Infinity", -INFINITY},
        {"Infinity", INFINITY},
        {" Infinity ", INFINITY},
        {"infinity", nan},
        {"Inf", nan},
        {"+5", 5},
        {"-2.5e3", -2500},
        {".5", 0.5},
        {"5.", 5},
        {"1e3", 1000},
        {"1e400", INFINITY},
        {"NaN", nan},
        {"+", nan},
        {"-", nan},
        {".", nan},
        {"+x", nan},
        {"1 2", nan},
        {"\xE3\x80\x80" "7\xE3\x80\x80", 7},       // U+3000 ideographic space (Zs)
        {"\xE2\x80\x8B" "7\xE2\x80\x8B", 7},       // U+200B zero width space (Cf)
        {"\xC2\xA0" "7", 7},                       // U+00A0
        {"\xE2\x80\xA8" "7\xE2\x80\xA9", 7},       // U+2028, U+2029
        {"\xC2\x85" "7", nan},                     // U+0085 is not white space
        {"\xE0\xA4\x83" "7", 7},                   // U+0903 (Mc) counts as white space
        {"\xEF\xBC\x97", nan},                     // a full-width digit is no digit
    };
    for (const auto& c : cases) {
        Held v(Str(c.text));
        double got = ToNumber(v.value);
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(got)) << c.text;
            // NaN never equals itself, so its bits are compared instead: every NaN result must
            // carry this one fixed pattern.
            EXPECT_EQ(std::bit_cast<uint64_t>(got), 0x7FFFFFFFFFFFFFFFull) << c.text;
        } else {
            EXPECT_EQ(got, c.value) << c.text;
        }
    }
}

TEST(ToNumber, OtherKinds) {
    EXPECT_EQ(ToNumber(OfKind(ValueKind::Null)), 0.0);
    // Undefined converts to NaN with that same fixed bit pattern.
    EXPECT_EQ(std::bit_cast<uint64_t>(ToNumber(Undef())), 0x7FFFFFFFFFFFFFFFull);
    EXPECT_EQ(ToNumber(Bool(true)), 1.0);
    EXPECT_EQ(ToNumber(I32(-7)), -7.0);
    EXPECT_EQ(ToNumber(I64(1LL << 40)), 1099511627776.0);
    // A string value holding no text reads as 0, like the empty string.
    EXPECT_EQ(ToNumber(OfKind(ValueKind::String)), 0.0);  // no text
    // Unsupported kinds leave the slot as it was.
    ScriptValue slot = Real(0);
    ScriptValue arr = OfKind(ValueKind::Array);
    // An Array is not converted, yet the call still reports kJSDone.
    EXPECT_EQ(F_JS_ToNumber(&slot, &arr), kJSDone);
    EXPECT_EQ(slot.real, 0.0);
}

TEST(ToString, NumbersAndKinds) {
    EXPECT_EQ(ToText(Real(0)), "0");
    // Negative zero is written without its sign.
    EXPECT_EQ(ToText(Real(-0.0)), "0");
    EXPECT_EQ(ToText(Real(1e21)), "1e+21");
    EXPECT_EQ(ToText(Real(1.5e21)), "1500000000000000000000");
    EXPECT_EQ(ToText(Real(1e-6)), "0.000001");
    EXPECT_EQ(ToText(Real(1e-7)), "1e-7");
    EXPECT_EQ(ToText(Real(123.456)), "123.456");
    EXPECT_EQ(ToText(Real(0.1)), "0.1");
    EXPECT_EQ(ToText(Real(NAN)), "NaN");
    EXPECT_EQ(ToText(Real(-INFINITY)), "-Infinity");
    EXPECT_EQ(ToText(I32(7)), "7");
    // The 64-bit integer passes through a double: 2^53 + 1 has no exact double and rounds to 2^53.
    EXPECT_EQ(ToText(I64(-9007199254740993LL)), "-9007199254740992");
    EXPECT_EQ(ToText(Undef()), "undefined");
    EXPECT_EQ(ToText(OfKind(ValueKind::Null)), "null");
    EXPECT_EQ(ToText(Bool(false)), "false");
    EXPECT_EQ(ToText(Bool(true)), "true");
    // Kinds the conversion does not know become this fixed text instead of failing.
    EXPECT_EQ(ToText(OfKind(ValueKind::Array)), "[[unknown]]");
    EXPECT_EQ(ToText(OfKind(ValueKind::Vec3)), "[[unknown]]");

    Held s(Str("shared"));
    ScriptValue out;
    // A string converts by sharing its string object: the reference count rises to 2, and the
    // clear drops it back.
    EXPECT_EQ(F_JS_ToString(&out, s.get()), kJSDone);
    EXPECT_EQ(out.str, s->str);
    EXPECT_EQ(s->str->refCount, 2);
    ScriptValue_Clear(&out);
}

TEST(ToBoolean, Truthiness) {
    // Collects engine error reports, so the test can show which inputs report and which stay
    // silent.
    ErrorCapture errors;
    const struct {
        ScriptValue v;
        bool truth;
    } cases[] = {
        {Real(NAN), false}, {Real(0), false}, {Real(-0.0), false}, {Real(-1), true}, {Real(0.1), true},
        {I32(0), false},    {I64(3), true},   {Undef(), false},    {OfKind(ValueKind::Null), false},
        {Bool(false), false}, {Bool(true), true}, {OfKind(ValueKind::Object), true},
        {OfKind(ValueKind::String), false},
    };
    for (const auto& c : cases) EXPECT_EQ(JS_ToBoolean(&c.v), c.truth) << ScriptValue_KindName(&c.v);
    // Any non-empty string is true, even "0", "false" and a single space.
    for (const char* text : {"", "0", "false", " "}) {
        Held s(Str(text));
        EXPECT_EQ(JS_ToBoolean(s.get()), text[0] != 0) << '"' << text << '"';
    }
    EXPECT_TRUE(errors.messages().empty());
    ScriptValue arr = OfKind(ValueKind::Array);
    // An Array is false and produces exactly one report naming its kind.
    EXPECT_FALSE(JS_ToBoolean(&arr));
    ASSERT_EQ(errors.messages().size(), 1u);
    EXPECT_EQ(errors.messages()[0], "unhandled type (2) for JS_ToBoolean");
}

TEST(IntegerConversions, ToInt32ToUint32ToInteger) {
    // Values are truncated toward zero and then wrap modulo 2^32: 4294967301 is 2^32 + 5, giving
    // 5, and -3.9 truncates to -3, which as unsigned is 2^32 - 3 = 4294967293. NaN and infinities
    // give 0 in both 32-bit forms, as does 1e300, a multiple of 2^32 as a double; ToInteger keeps
    // infinities and large values.
    const struct {
        double x;
        double int32;
        double uint32;
        double integer;
    } cases[] = {
        {4294967301.0, 5, 5, 4294967301.0},
        {2147483648.0, -2147483648.0, 2147483648.0, 2147483648.0},
        {-2147483649.0, 2147483647, 2147483647, -2147483649.0},
        {3.9, 3, 3, 3},
        {-3.9, -3, 4294967293.0, -3},
        {-1, -1, 4294967295.0, -1},
        {NAN, 0, 0, 0},
        {INFINITY, 0, 0, INFINITY},
        {-INFINITY, 0, 0, -INFINITY},
        {1e300, 0, 0, 1e300},
        {-4294967296.0, 0, 0, -4294967296.0},
    };
    for (const auto& c : cases) {
        ScriptValue v = Real(c.x);
        ScriptValue out = OfKind(ValueKind::Unset);
        EXPECT_EQ(F_JS_ToInt32(&out, &v), kJSDone);
        EXPECT_TRUE(out.is(ValueKind::Real));
        EXPECT_EQ(out.real, c.int32) << c.x;
        if (c.int32 == 0) {
            // Zero results must not carry a negative sign, as -4294967296 might after wrapping.
            EXPECT_FALSE(std::signbit(out.real)) << c.x;  // never -0
        }
        EXPECT_EQ(F_JS_ToUint32(&out, &v), kJSDone);
        EXPECT_EQ(out.real, c.uint32) << c.x;
        EXPECT_EQ(F_JS_ToInteger(&v), c.integer) << c.x;
    }
    ScriptValue negZero = Real(-0.0);
    // ToInteger keeps the sign of -0, unlike the 32-bit conversions.
    EXPECT_TRUE(std::signbit(F_JS_ToInteger(&negZero)));
    Held hex(Str(" 0x10 "));
    ScriptValue out;
    // A string argument goes through the string-to-number grammar first, so " 0x10 " gives 16.
    EXPECT_EQ(F_JS_ToInt32(&out, hex.get()), kJSDone);
    EXPECT_EQ(out.real, 16.0);
}

TEST(ToPrimitive, PrimitivesCopyOthersRefuse) {
    ErrorCapture errors;
    Held s(Str("p"));
    ScriptValue out = Str("old");
    // A string is already primitive, so the hint is ignored and the output shares the input's
    // string object.
    EXPECT_EQ(F_JS_ToPrimitive(&out, s.get(), ValueKind::Real), kJSDone);
    EXPECT_EQ(out.str, s->str);
    ScriptValue_Clear(&out);
    ScriptValue ptr = Ptr(nullptr);
    // A pointer cannot be made primitive: the call returns kJSNotConvertible and reports once.
    EXPECT_EQ(F_JS_ToPrimitive(&out, &ptr, ValueKind::Real), kJSNotConvertible);
    ASSERT_EQ(errors.messages().size(), 1u);
    EXPECT_EQ(errors.messages()[0], "unhandled type for F_JS_ToPrimitive (3)");
}

TEST(IsCallable, ByKind) {
    ErrorCapture errors;
    ScriptValue plain[] = {Real(1), Undef(), OfKind(ValueKind::Unset), OfKind(ValueKind::Null)};
    // These kinds are simply not callable and report nothing.
    for (const ScriptValue& v : plain) EXPECT_FALSE(JS_IsCallable(&v));
    EXPECT_TRUE(errors.messages().empty());
    ScriptValue it = OfKind(ValueKind::Iterator);
    // An Iterator value is answered false but reported as unhandled.
    EXPECT_FALSE(JS_IsCallable(&it));
    ASSERT_EQ(errors.messages().size(), 1u);
    EXPECT_EQ(errors.messages()[0], "unhandled type for JS_IsCallable 14");
    // NaN and either infinity are non-finite, while 1e308 is finite.
    EXPECT_TRUE(JS_IsNonFinite(NAN));
    EXPECT_TRUE(JS_IsNonFinite(-INFINITY));
    EXPECT_FALSE(JS_IsNonFinite(1e308));
}

}  // namespace

}  // namespace js_ecma_conversions_test
