/*
 * Exercises the String constructor and the helpers under its built-ins through the shared runtime
 * fixture. It covers fromCharCode joining UTF-16 units into UTF-8 text, the ToUint16 conversion
 * that picks each unit, calling versus constructing String, and the receiver checks in toString
 * and valueOf. It also covers unit indexing in C_UTF16String and one-to-one code point case
 * mapping. Each test runs a table of rows in a loop and streams the row's label or input into the
 * failure message, so a failing row names itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/js/builtin_objects/js_string.h"
#include "engine/js/js_function.h"
#include "engine/js/js_object.h"
#include "engine/js/js_realm.h"
#include "engine/js/js_runtime.h"
#include "engine/js/text/utf16_string.h"
#include "engine/script/object.h"
#include "tests/js/js_test_support.h"

namespace js_string_constructor_test {

using namespace valuetest;
using jstest::RuntimeTest;

namespace {

class StringConstructor : public RuntimeTest {
protected:
    // Returns whatever the global binding named String holds at the time of the call; tests that
    // depend on it assert it is non-null first.
    DVObjectBase* String() const { return Global("String"); }
};

TEST_F(StringConstructor, FromCharCodeJoinsUnitsIntoUtf8) {
    DVObjectBase* fromCharCode = GetObject(String(), "fromCharCode");
    ASSERT_NE(fromCharCode, nullptr);
    // The function's own length is 1 even though it accepts any number of units, and the property
    // holding it on String is expected to carry no attribute flags at all.
    EXPECT_EQ(Own(fromCharCode, "length").real, 1);
    EXPECT_EQ(Own(String(), "fromCharCode").flags, 0u);
    // Held outside the table so the string stays alive for every row that passes its value.
    Held sixtySix(Str("66"));
    // Surrogates are joined only as a high unit directly followed by a low one. A high unit
    // followed by anything else is dropped, and a second high replaces the first. A high left at
    // the end or a low on its own is written as a three-byte sequence. Each number passes through
    // ToUint16, so 65 + 65536 = 65601 keeps its low 16 bits, 65, and gives "A".
    const struct {
        const char* what;
        std::vector<ScriptValue> units;
        std::string text;
    } cases[] = {
        {"no arguments", {}, ""},
        {"Hi", {Real(72), Real(105)}, "Hi"},
        {"pair", {Real(0xD83D), Real(0xDE00)}, "\xF0\x9F\x98\x80"},
        {"low surrogate alone", {Real(0xDE00)}, "\xED\xB8\x80"},
        {"high surrogate last", {Real(0xD83D)}, "\xED\xA0\xBD"},
        {"high surrogate then A drops the high", {Real(0xD83D), Real(65)}, "A"},
        {"second high replaces the first", {Real(0xD83D), Real(0xD83E), Real(0xDD14)}, "\xF0\x9F\xA4\x94"},
        {"two highs at the end: the second stands", {Real(0xD83D), Real(0xD83E)}, "\xED\xA0\xBE"},
        {"low then high", {Real(0xDE00), Real(0xD83D)}, "\xED\xB8\x80\xED\xA0\xBD"},
        {"0x7F one byte", {Real(0x7F)}, "\x7F"},
        {"0x7FF two bytes", {Real(0x7FF)}, "\xDF\xBF"},
        {"0xFFFF three bytes", {Real(0xFFFF)}, "\xEF\xBF\xBF"},
        {"private use then A", {Real(0xE000), Real(65)}, "\xEE\x80\x80" "A"},
        {"low 16 bits", {Real(65 + 65536)}, "A"},
        {"minus one", {Real(-1)}, "\xEF\xBF\xBF"},
        {"1.9 truncates", {Real(1.9)}, "\x01"},
        {"-1.9 truncates toward zero", {Real(-1.9)}, "\xEF\xBF\xBF"},
        {"NaN is unit 0 and ends the text", {Real(65), Real(NAN), Real(66)}, "A"},
        {"infinity is unit 0", {Real(INFINITY), Real(66)}, ""},
        {"text converts", {sixtySix.value, I32(67)}, "BC"},
    };
    // Each row is called with the global object as this and must not throw; the row's label tags
    // any mismatch.
    for (const auto& c : cases) {
        Held result(Invoke(global_, fromCharCode, c.units));
        EXPECT_FALSE(Threw()) << c.what;
        EXPECT_EQ(Text(result.value), c.text) << c.what;
    }
}

TEST_F(StringConstructor, ToUint16KeepsTheLow16Bits) {
    const struct {
        double x;
        double unit;
    } cases[] = {
        {65, 65},   {65601, 65},       {-1, 65535},   {1.9, 1},  {-1.9, 65535}, {0, 0},
        {-0.0, 0},  {NAN, 0},          {INFINITY, 0}, {-INFINITY, 0}, {4294967296.0 + 7, 7},
        {1e300, 0}, {-9.3e18, 0},
    };
    // Worked cases: 65601 = 65536 + 65 gives 65, -1 wraps to 65535, 1.9 and -1.9 truncate toward
    // zero before wrapping (1 and 65535), and NaN and both infinities give 0.
    for (const auto& c : cases) {
        const ScriptValue v = Real(c.x);
        EXPECT_EQ(F_JS_ToUint16(&v), c.unit) << c.x;
    }
    // A string is converted to a number first, and "0x41" reads as the hexadecimal literal 65.
    Held text(Str("0x41"));
    EXPECT_EQ(F_JS_ToUint16(&text.value), 0x41);
}

TEST_F(StringConstructor, CallConstructToStringAndValueOf) {
    DVObjectBase* string = String();
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(Own(string, "length").real, 1);
    // String.prototype's constructor points back at String, and String keeps that prototype in its
    // slot 0.
    EXPECT_EQ(Own(JS_Intrinsic(JSIntrinsic::StringPrototype), "constructor").obj, string);
    EXPECT_EQ(string->FindSlot(0)->obj, JS_Intrinsic(JSIntrinsic::StringPrototype));

    // Called: text.
    const struct {
        const char* what;
        std::vector<ScriptValue> args;
        std::string text;
    } calls[] = {
        {"no argument", {}, ""},
        {"unset argument", {OfKind(ValueKind::Unset)}, ""},
        {"undefined", {Undef()}, "undefined"},
        {"number", {Real(1.5)}, "1.5"},
        {"true", {Bool(true)}, "true"},
    };
    // Called without new, String turns its first argument into text. No argument and an Unset
    // argument both give the empty text, while an explicit undefined gives "undefined".
    for (const auto& c : calls) {
        Held result(Invoke(global_, string, c.args));
        EXPECT_EQ(Text(result.value), c.text) << c.what;
    }
    // With its prototype removed, the object has no toString or valueOf to convert through, so the
    // call throws a TypeError and its message is empty.
    DVObjectBase* bare = NewObject();
    bare->prototype = nullptr;
    Held refused(Invoke(global_, string, {ObjectValue(bare)}));
    EXPECT_EQ(TakeThrown(), "TypeError: NoMessage");

    // Constructed: a String wrapper counting UTF-16 units; toString and
    // valueOf give its text back.
    Held astral(Str("h\xC3\xA9llo\xF0\x9F\x98\x80"));
    // The length counts UTF-16 units: five one-unit characters plus one character above the basic
    // plane, which takes two units, make 7.
    const ScriptValue made = Construct(string, {astral.value});
    ASSERT_TRUE(made.is(ValueKind::Object));
    EXPECT_STREQ(made.obj->className, "String");
    EXPECT_EQ(Own(made.obj, "length").real, 7);
    for (const char* method : {"toString", "valueOf"}) {
        Held text(CallMethod(made.obj, method));
        EXPECT_EQ(Text(text.value), "h\xC3\xA9llo\xF0\x9F\x98\x80") << method;
    }
    // Constructing with no argument gives a wrapper whose text is empty, and reading it back
    // raises nothing.
    const ScriptValue empty = Construct(string);
    Held emptyText(CallMethod(empty.obj, "toString"));
    EXPECT_EQ(Text(emptyText.value), "");
    EXPECT_FALSE(Threw());

    // The prototype itself ("[[String]]") and other objects are refused.
    DVObjectBase* number = Construct(Global("Number"), {Real(1)}).obj;
    for (DVObjectBase* self : {JS_Intrinsic(JSIntrinsic::StringPrototype), number, NewObject()}) {
        for (const char* method : {"toString", "valueOf"}) {
            Held result(Invoke(self, GetObject(JS_Intrinsic(JSIntrinsic::StringPrototype), method)));
            EXPECT_EQ(TakeThrown(), "TypeError: NoMessage") << method << " on " << self->className;
        }
    }
}

TEST_F(StringConstructor, IndexingThroughUtf16Units) {
    // What charAt and charCodeAt read: the unit at a position, a pair split
    // into its halves, and one-unit cuts back to text.
    C_UTF16String s("a\xC3\xA9\xF0\x9F\x98\x80z");
    // The count is 5: "a", one character inside the basic plane, the two halves of a pair, and
    // "z".
    ASSERT_EQ(s.count, 5);
    const struct {
        int32_t index;
        uint16_t code;
        std::string character;
    } cases[] = {
        {0, 0x61, "a"},
        {1, 0xE9, "\xC3\xA9"},
        {2, 0xD83D, "\xED\xA0\xBD"},
        {3, 0xDE00, "\xED\xB8\x80"},
        {4, 0x7A, "z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s.units[c.index], c.code) << c.index;
        ScriptValue v = Undef();
        // Copies one unit back out as text. A lone surrogate half comes out as its own three-byte
        // sequence, as the rows for indexes 2 and 3 show.
        s.CopyToString(&v, c.index, 1);
        Held held(v);
        EXPECT_EQ(Text(held.value), c.character) << c.index;
    }
}

TEST_F(StringConstructor, CaseMappingOfCodePoints) {
    const struct {
        uint32_t codePoint;
        uint32_t upper;
        uint32_t lower;
    } cases[] = {
        {'a', 'A', 'a'},
        {'Z', 'Z', 'z'},
        {'1', '1', '1'},
        {0xE9, 0xC9, 0xE9},          // e acute
        {0x3C3, 0x3A3, 0x3C3},       // sigma
        {0x3C2, 0x3A3, 0x3C2},       // final sigma
        {0x130, 0x130, 0x69},        // dotted capital I lowers to i
        {0xDF, 0xDF, 0xDF},          // sharp s: no one-to-one upper case
        {0x1E9E, 0x1E9E, 0xDF},      // capital sharp s
        {0x10428, 0x10400, 0x10428}, // Deseret, above the basic plane
        {0x4E2D, 0x4E2D, 0x4E2D},    // no case
        {0x110000, 0x110000, 0x110000},
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    // Mapping is one code point to one. Where no single upper or lower form exists (sharp s has
    // none) the code point comes back unchanged. Values at 0x110000 and above are passed through
    // untouched as well.
    for (const auto& c : cases) {
        EXPECT_EQ(Unicode_ToUpper(c.codePoint), c.upper) << std::hex << c.codePoint;
        EXPECT_EQ(Unicode_ToLower(c.codePoint), c.lower) << std::hex << c.codePoint;
    }
    // Code points past the Unicode range have no character record, which fits the pass-through
    // above.
    EXPECT_NE(Unicode_GetCharRecord(0x41), nullptr);
    EXPECT_EQ(Unicode_GetCharRecord(0x110000), nullptr);
}

}  // namespace

}  // namespace js_string_constructor_test
