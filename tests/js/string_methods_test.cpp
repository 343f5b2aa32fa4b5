/*
 * Tests the String.prototype methods through a fixture whose Run helper wraps a text in a String
 * object and calls the named prototype method with arguments built from compact Arg rows. Run
 * reduces the outcome to one comparable string: the text itself, "#n" for a number, "<kind>" for
 * anything else, or "throw Name: message" when the call threw. RunTable feeds rows of receiver
 * text, arguments and expected outcome through Run and labels failures with the method, receiver
 * and argument count. Other tests pass real objects as this, use the native routines GivesXyz and
 * Throws to supply a custom or throwing conversion, and probe the hook that lets String objects
 * answer index names from their text. Positions and lengths count UTF-16 units throughout, so a
 * character above the basic plane spans two.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/js/builtin_objects/js_string_methods.h"
#include "engine/js/builtin_objects/js_string_object.h"
#include "engine/js/builtin_objects/js_wrappers.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_function.h"
#include "engine/js/js_object.h"
#include "engine/js/js_realm.h"
#include "engine/js/js_runtime.h"
#include "engine/script/object.h"
#include "tests/js/js_test_support.h"

namespace js_string_methods_test {

using namespace valuetest;
using jstest::RuntimeTest;

namespace {

// Prototype methods carry configurable and writable but not enumerable; kECW adds enumerable for
// ordinary data properties put on Object.prototype.
constexpr uint32_t kCW = ValueFlag::Configurable | ValueFlag::Writable;
constexpr uint32_t kECW = ValueFlag::Enumerable | kCW;

// Texts with code points above 0xFFFF: a, U+1F600 (units D83D DE00), b.
#define GRIN "\xF0\x9F\x98\x80"
#define LONE_HIGH "\xED\xA0\xBD"  // 0xD83D on its own
#define LONE_LOW "\xED\xB8\x80"   // 0xDE00 on its own

// An argument of a table row.
struct Arg {
    // Number and Boolean both keep their payload in number, a boolean as 1.0 or 0.0; text is used
    // only by Text.
    enum Kind { Number, Text, Undefined, Null, Boolean } kind;
    double number = 0;
    const char* text = nullptr;
};
Arg N(double d) { return {Arg::Number, d, nullptr}; }
Arg T(const char* s) { return {Arg::Text, 0, s}; }
// Undefined and null need no payload, so one shared constant of each serves every row.
const Arg U{Arg::Undefined};
const Arg Nul{Arg::Null};
Arg B(bool b) { return {Arg::Boolean, b ? 1.0 : 0.0, nullptr}; }

// Each call builds a fresh value; Run clears all of them after the method returns.
ScriptValue ValueOf(const Arg& a) {
    switch (a.kind) {
        case Arg::Number:
            return Real(a.number);
        case Arg::Text:
            return Str(a.text);
        case Arg::Null:
            return OfKind(ValueKind::Null);
        case Arg::Boolean:
            return Bool(a.number != 0);
        default:
            return Undef();
    }
}

// "text" for a string, "#n" for a number, else the kind's name.
std::string Describe(const ScriptValue& v) {
    // A string value whose text pointer is null reads as the empty text.
    if (v.is(ValueKind::String)) return ScriptValue_Text(&v) ? ScriptValue_Text(&v) : "";
    if (v.is(ValueKind::Real)) {
        char buffer[64];
        // %.17g prints integers such as 97 or -1 with no fraction and keeps enough digits to tell
        // any two doubles apart.
        std::snprintf(buffer, sizeof buffer, "#%.17g", v.real);
        return buffer;
    }
    // Gives, for example, "<undefined>"; the name inside comes from ScriptValue_KindName.
    return std::string("<") + ScriptValue_KindName(&v) + ">";
}

// self is the receiver text, which Run wraps in a fresh String object before the call.
struct Row {
    const char* self;
    std::vector<Arg> args;
    std::string expected;
};

class StringMethods : public RuntimeTest {
protected:
    // A String object of the text (this as a method call on a primitive receives it).
    static DVObjectBase* Wrap(const char* text) {
        Held argument(Str(text));
        ScriptValue made = Undef();
        // Calls the String constructor's native routine directly with one argument and no
        // instances, and it writes the new wrapper into made.
        JS_MakeStringObject(made, nullptr, nullptr, 1, argument.get());
        return made.obj;
    }
    static DVObjectBase* Method(const char* name) {
        // May return null when the prototype lacks the name; Run reports that as a failed
        // expectation and skips the call.
        return GetObject(JS_Intrinsic(JSIntrinsic::StringPrototype), name);
    }

    // Calls String.prototype[method] on `self`; the result described, or
    // "throw <name>: <message>" when it threw (the result then untouched).
    static std::string Run(DVObjectBase* self, const char* method, const std::vector<Arg>& args) {
        // Arguments are built fresh here and cleared after the call, so a row's values never
        // outlive it.
        std::vector<ScriptValue> values;
        for (const Arg& a : args) values.push_back(ValueOf(a));
        DVObjectBase* function = Method(method);
        EXPECT_NE(function, nullptr) << method;
        ScriptValue result = Undef();
        if (function)
            JS_CallFunctionObject(self, &result, function, static_cast<int32_t>(values.size()), values.data());
        for (ScriptValue& v : values) ScriptValue_Clear(&v);
        std::string described;
        // A method that throws must leave result undefined; any other kind adds " (and a result)",
        // so a routine that both throws and writes a value fails its row.
        if (Threw()) {
            described = "throw " + TakeThrown();
            if (!result.is(ValueKind::Undefined)) described += " (and a result)";
        } else {
            described = Describe(result);
        }
        ScriptValue_Clear(&result);
        return described;
    }
    static std::string Run(const char* text, const char* method, const std::vector<Arg>& args) {
        // Wrapping anew on every call means no row sees a String object touched by an earlier row.
        return Run(Wrap(text), method, args);
    }
    void RunTable(const char* method, const std::vector<Row>& rows) {
        for (const Row& r : rows) {
            // The label names the method, the receiver text and the argument count, which is
            // enough to find the failing row.
            std::string shown =
                std::string(method) + " on '" + r.self + "' with " + std::to_string(r.args.size()) + " argument(s)";
            EXPECT_EQ(Run(r.self, method, r.args), r.expected) << shown;
        }
    }

    // A function object around a native routine.
    static ScriptValue Function(JSBuiltin routine) {
        ScriptValue v;
        v.obj = JS_MakeBuiltinFunction(routine, 0, false);
        v.flags = 0;
        v.setKind(ValueKind::Object);
        return v;
    }
    // An ordinary object whose `name` method is the routine.
    static DVObjectBase* WithMethod(const char* name, JSBuiltin routine) {
        // The method becomes an own property with length 0 and kCW flags; the object keeps its
        // ordinary prototype for every other lookup.
        DVObjectBase* object = NewObject();
        JS_AddNativeFunction(object, name, routine, 0, kCW);
        return object;
    }
};

// Ignores this and its arguments and always answers "xyz", standing in for a user-defined
// toString.
void GivesXyz(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ScriptValue_MakeString(&result, "xyz");
}
// Raises a RangeError whose message is "boom" and leaves result as it was, so tests can tell a
// propagated throw from one raised by the method itself.
void Throws(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { JS_ThrowRangeError("boom"); }

TEST_F(StringMethods, InstalledOnThePrototypeWithTheirLengths) {
    const struct {
        const char* name;
        double length;
    } methods[] = {
        {"charAt", 1},      {"charCodeAt", 1},    {"concat", 1}, {"indexOf", 1},
        {"lastIndexOf", 1}, {"localeCompare", 1}, {"slice", 2},  {"substring", 2},
        {"toLowerCase", 0}, {"toUpperCase", 0},   {"trim", 0},
    };
    // Each method must be an own property of String.prototype holding a function object with kCW
    // flags, and its length must match the table, such as 2 for slice.
    for (const auto& m : methods) {
        const ScriptValue own = Own(JS_Intrinsic(JSIntrinsic::StringPrototype), m.name);
        ASSERT_TRUE(own.is(ValueKind::Object)) << m.name;
        EXPECT_EQ(own.flags, kCW) << m.name;
        EXPECT_EQ(Own(own.obj, "length").real, m.length) << m.name;
    }
    // The locale forms stay unimplemented.
    for (const char* name : {"toLocaleLowerCase", "toLocaleUpperCase"})
        EXPECT_EQ(Run("abc", name, {}), "throw ReferenceError: unimplemented function") << name;
}

TEST_F(StringMethods, CharAtAndCharCodeAtCountUtf16Units) {
    // "a" plus one character above the basic plane gives 3 units, which are the indexes the
    // charCodeAt rows probe.
    EXPECT_EQ(Own(Wrap("a" GRIN), "length").real, 3);
    // The index is truncated toward zero: 1.9 gives 1 and -0.5 gives 0. NaN, undefined, a missing
    // argument, null and the text "x" all give 0. The text "2" gives 2 and true gives 1. Any index
    // outside the text, including 1e20 and both infinities, gives 0.
    RunTable("charCodeAt", {
                               {"a" GRIN, {N(0)}, "#97"},
                               {"a" GRIN, {N(1)}, "#55357"},  // 0xD83D
                               {"a" GRIN, {N(2)}, "#56832"},  // 0xDE00
                               {"a" GRIN, {N(3)}, "#0"},      // past the end: 0, not NaN
                               {"a" GRIN, {N(-1)}, "#0"},
                               {"a" GRIN, {N(1.9)}, "#55357"},
                               {"a" GRIN, {N(-0.5)}, "#97"},
                               {"a" GRIN, {N(NAN)}, "#97"},
                               {"a" GRIN, {U}, "#97"},
                               {"a" GRIN, {}, "#97"},
                               {"a" GRIN, {T("2")}, "#56832"},
                               {"a" GRIN, {T("x")}, "#97"},
                               {"a" GRIN, {B(true)}, "#55357"},
                               {"a" GRIN, {Nul}, "#97"},
                               {"a" GRIN, {N(1e20)}, "#0"},
                               {"a" GRIN, {N(INFINITY)}, "#0"},
                               {"a" GRIN, {N(-INFINITY)}, "#0"},
                               {"", {N(0)}, "#0"},
                               {"\xC3\xA9"
                                "b",
                                {N(1)},
                                "#98"},
                           });
    // Each half of a pair comes back alone as its three-byte form; an index outside the text,
    // negative or beyond the end, gives the empty text.
    RunTable("charAt", {
                           {"a" GRIN, {N(0)}, "a"},
                           {"a" GRIN, {N(1)}, LONE_HIGH},
                           {"a" GRIN, {N(2)}, LONE_LOW},
                           {"a" GRIN, {N(3)}, ""},
                           {"a" GRIN, {N(-1)}, ""},
                           {"a" GRIN, {U}, "a"},
                           {"a" GRIN, {N(NAN)}, "a"},
                           {"a" GRIN, {N(4294967297.0)}, ""},  // not wrapped to 1
                           {"\xC3\xA9"
                            "b",
                            {N(0)},
                            "\xC3\xA9"},
                           {"", {N(0)}, ""},
                       });
}

TEST_F(StringMethods, IndexOfAndLastIndexOfSearchWholeUnitRuns) {
    // The start is clamped into the text (-3 becomes 0, 1e20 runs past the end), and NaN or
    // undefined count as 0. Matching compares whole unit runs, so a lone low half finds the second
    // half of a pair at 2, while a pair sharing only its high half finds nothing. A missing
    // argument is converted to the text "undefined".
    RunTable("indexOf", {
                            {"abcabc", {T("b")}, "#1"},
                            {"abcabc", {T("b"), N(2)}, "#4"},
                            {"abcabc", {T("b"), N(5)}, "#-1"},
                            {"abcabc", {T("b"), N(-3)}, "#1"},
                            {"abcabc", {T("b"), N(NAN)}, "#1"},
                            {"abcabc", {T("b"), U}, "#1"},
                            {"abcabc", {T("b"), N(1e20)}, "#-1"},
                            {"abcabc", {T("cab")}, "#2"},
                            {"abcabc", {T("abcabcd")}, "#-1"},
                            {"abc", {T(""), N(10)}, "#3"},  // the empty text: the clamped start
                            {"abc", {T(""), N(-4)}, "#0"},
                            {"abc", {T("")}, "#0"},
                            {"", {T("")}, "#0"},
                            {"", {T("a")}, "#-1"},
                            {"x undefined", {}, "#2"},  // no argument searches "undefined"
                            {"a null", {Nul}, "#2"},
                            {"a1.5", {N(1.5)}, "#1"},
                            {"a" GRIN "b" GRIN, {T(GRIN)}, "#1"},
                            {"a" GRIN "b" GRIN, {T(GRIN), N(2)}, "#4"},
                            {"a" GRIN "b" GRIN, {T("b")}, "#3"},
                            {"a" GRIN "b" GRIN, {T(LONE_LOW)}, "#2"},
                            // Shares only its first unit (0xD83D) with the text.
                            {"a" GRIN, {T("\xF0\x9F\x98\x81")}, "#-1"},
                        });
    // The position is the latest start a match may have. With "abcabc" and "b", position 3 finds
    // the "b" at 1 and position 4 finds the one at 4. An infinite position clamps to the length,
    // so "bc" is found at 4, the last start where it fits. Negative positions clamp to 0, and an
    // empty search with no position gives the length, 6.
    RunTable("lastIndexOf", {
                                {"abcabc", {T("b")}, "#4"},
                                {"abcabc", {T("b"), N(3)}, "#1"},
                                {"abcabc", {T("b"), N(4)}, "#4"},
                                {"abcabc", {T("b"), N(100)}, "#4"},
                                {"abcabc", {T("bc"), N(INFINITY)}, "#4"},
                                {"abcabc", {T("b"), N(NAN)}, "#-1"},  // NaN counts as 0: only position 0
                                {"abcabc", {T("a"), N(NAN)}, "#0"},
                                {"abcabc", {T("a"), U}, "#0"},
                                {"abcabc", {T("a"), N(-1)}, "#0"},  // before the text: position 0
                                {"abcabc", {T("c"), N(-5)}, "#-1"},
                                {"abcabc", {T("abcabcx")}, "#-1"},
                                {"abcabc", {T("")}, "#6"},
                                {"abcabc", {T(""), N(2)}, "#2"},
                                {"abcabc", {T(""), N(-2)}, "#0"},
                                {"", {T("")}, "#0"},
                                {"a" GRIN "b" GRIN, {T(GRIN)}, "#4"},
                                {"a" GRIN "b" GRIN, {T(GRIN), N(3)}, "#1"},
                                {"a" GRIN "b" GRIN, {T(LONE_HIGH)}, "#4"},
                                {"a" GRIN, {T("\xF0\x9F\x98\x81")}, "#-1"},
                                {"x" GRIN, {T("x\xF0\x9F\x98\x81")}, "#-1"},
                            });
}

TEST_F(StringMethods, SliceAndSubstringCutUnitRuns) {
    // Negative positions count back from the length: on "hello" (5 units), -2 becomes 3 and gives
    // "lo", and -3, -1 become 2, 4 and give "ll". A start at or past the end gives the empty text;
    // the positions are never swapped. NaN counts as 0, so a NaN end gives the empty text, while
    // an undefined end means the length. Fractions truncate, so 1.7 and 3.9 give "el", and a cut
    // through a pair keeps the half inside the range.
    RunTable("slice", {
                          {"hello", {N(-2)}, "lo"},
                          {"hello", {N(3), N(1)}, ""},
                          {"hello", {N(1), N(3)}, "el"},
                          {"hello", {N(-3), N(-1)}, "ll"},
                          {"hello", {N(1), N(-10)}, ""},
                          {"hello", {N(-100), N(100)}, "hello"},
                          {"hello", {U}, "hello"},
                          {"hello", {}, "hello"},
                          {"hello", {N(NAN), N(2)}, "he"},
                          {"hello", {N(2), N(NAN)}, ""},
                          {"hello", {N(2), U}, "llo"},
                          {"hello", {N(1e20)}, ""},
                          {"hello", {N(-1e20), N(3e9)}, "hello"},
                          {"hello", {T("1"), T("3")}, "el"},
                          {"hello", {N(1.7), N(3.9)}, "el"},
                          {"a" GRIN "b", {N(1), N(3)}, GRIN},
                          {"a" GRIN "b", {N(0), N(2)}, "a" LONE_HIGH},  // a cut pair keeps its half
                          {"a" GRIN "b", {N(2)}, LONE_LOW "b"},
                          {"a" GRIN "b", {N(-2)}, LONE_LOW "b"},
                          {"", {N(0), N(1)}, ""},
                      });
    // Both positions are clamped into 0 to the length, with negatives and NaN becoming 0, and then
    // the smaller one is taken as the start. For 10 and 2 on "hello" that is 5 and 2, giving units
    // 2 to 5, "llo".
    RunTable("substring", {
                              {"hello", {N(3), N(1)}, "el"},  // the positions swap
                              {"hello", {N(1), N(3)}, "el"},
                              {"hello", {N(-2)}, "hello"},
                              {"hello", {N(2), N(-1)}, "he"},
                              {"hello", {N(NAN), N(2)}, "he"},
                              {"hello", {N(4), U}, "o"},
                              {"hello", {N(10), N(2)}, "llo"},
                              {"hello", {N(1e20), N(-1e20)}, "hello"},
                              {"hello", {}, "hello"},
                              {"a" GRIN "b", {N(3), N(1)}, GRIN},
                              {"a" GRIN "b", {N(2), N(1)}, LONE_HIGH},
                              {"a" GRIN "b", {N(4), N(2)}, LONE_LOW "b"},
                          });
}

TEST_F(StringMethods, ConcatAndLocaleCompare) {
    // Every argument is converted to text and appended in order, so null, undefined and true give
    // their names and 0.5 gives "0.5".
    RunTable("concat", {
                           {"a", {}, "a"},
                           {"a", {N(1), T("b"), Nul, U, B(true)}, "a1bnullundefinedtrue"},
                           {"", {T("")}, ""},
                           {"a" GRIN, {T(GRIN), N(0.5)}, "a" GRIN GRIN "0.5"},
                       });
    // With no argument the receiver is compared with "undefined", and the number 10 compares as
    // the text "10".
    RunTable("localeCompare", {
                                  {"abc", {T("abc")}, "#0"},
                                  {"", {T("")}, "#0"},
                                  {"undefined", {}, "#0"},
                                  {"10", {N(10)}, "#0"},
                              });
    // Only the sign counts: bytes compared unsigned.
    const struct {
        const char* a;
        const char* b;
        int sign;
    } orders[] = {
        {"a", "b", -1}, {"b", "a", 1},        {"a", "ab", -1}, {"ab", "a", 1},
        {"B", "a", -1}, {"\xC3\xA9", "z", 1}, {"z", GRIN, -1}, {"", "a", -1},
    };
    // Only the sign is checked. A prefix sorts before a longer text, and "B" sorts before "a"
    // because capital ASCII letters have lower byte values. The lead byte of a multi-byte sequence
    // lies above every ASCII byte, so those texts sort after "z".
    for (const auto& o : orders) {
        Held that(Str(o.b));
        ScriptValue result = Undef();
        JS_CallFunctionObject(Wrap(o.a), &result, Method("localeCompare"), 1, that.get());
        ASSERT_TRUE(result.is(ValueKind::Real));
        EXPECT_EQ((result.real > 0) - (result.real < 0), o.sign) << o.a << " vs " << o.b;
    }
}

TEST_F(StringMethods, CaseMappingIsOneCodePointToOne) {
    // Each code point maps on its own. Sharp s, which has no one-to-one capital, stays as it is, a
    // final sigma becomes the same capital as the ordinary one, and characters above the basic
    // plane are mapped as whole code points.
    RunTable("toUpperCase", {
                                {"h\xC3\xA9llo w\xC3\xB6rld", {}, "H\xC3\x89LLO W\xC3\x96RLD"},
                                {"stra\xC3\x9F"
                                 "e",
                                 {},
                                 "STRA\xC3\x9F"
                                 "E"},                                         // sharp s stays
                                {"\xF0\x90\x90\xA8", {}, "\xF0\x90\x90\x80"},  // Deseret, above the basic plane
                                {"\xCF\x83\xCF\x82", {}, "\xCE\xA3\xCE\xA3"},  // both sigmas
                                {"1 + x" GRIN, {}, "1 + X" GRIN},
                                {"", {}, ""},
                            });
    RunTable("toLowerCase", {
                                {"H\xC3\x89LLO", {}, "h\xC3\xA9llo"},
                                {"\xCE\xA3\xCE\x91\xCE\xA3", {}, "\xCF\x83\xCE\xB1\xCF\x83"},  // no final sigma
                                {"\xC4\xB0", {}, "i"},                                         // dotted I: shorter
                                {"\xE2\x84\xAA", {}, "k"},                                     // Kelvin sign
                                {"\xC8\xBA\xC8\xBA", {}, "\xE2\xB1\xA5\xE2\xB1\xA5"},          // longer
                                {"\xF0\x90\x90\x80", {}, "\xF0\x90\x90\xA8"},
                                {"", {}, ""},
                            });
    // A text long enough for the working buffer to leave the stack.
    std::string longText(5000, 'q');
    // The last character's lower form takes more bytes than it does, so the output has to grow
    // past the input's size after the 5000 unchanged bytes.
    longText += "\xC8\xBA";
    std::string longLower(5000, 'q');
    longLower += "\xE2\xB1\xA5";
    EXPECT_EQ(Run(longText.c_str(), "toLowerCase", {}), longLower);
}

TEST_F(StringMethods, TrimRemovesItsWhiteSpaceOnly) {
    // Only the characters of the second row count as white space. They are removed from both ends
    // and never from the middle, and an all-space text trims to empty. The commented rows mark
    // look-alike spaces that stay.
    RunTable("trim", {
                         {"  a b  ", {}, "a b"},
                         {"\t\n\f\r \xC2\xA0\xE2\x80\xA8\xE2\x80\xA9x\xE2\x80\xA9\xC2\xA0 \r", {}, "x"},
                         {"\x0Bx", {}, "\x0Bx"},                  // vertical tab is kept
                         {"\xEF\xBB\xBFx", {}, "\xEF\xBB\xBFx"},  // so is 0xFEFF
                         {"x\x0B", {}, "x\x0B"},
                         {"x\xC2\xA0", {}, "x"},
                         {"a \t b", {}, "a \t b"},
                         {"   ", {}, ""},
                         {"", {}, ""},
                         {" " GRIN " ", {}, GRIN},
                         {"\xE3\x80\x80x", {}, "\xE3\x80\x80x"},  // ideographic space is not on the list
                     });
}

// The receiver becomes text through its own conversion. 1.5 reads as "1.5", so charAt(1) is "."
// and indexOf(5) is 2; true reads as "true", whose first unit is 116; the custom object reads as
// "xyz"; and a plain object reads as "[object Object]", whose units 1 to 7 are "object".
TEST_F(StringMethods, ThisIsConvertedToText) {
    ScriptValue number = Real(1.5);
    ScriptValue numberObject = Undef();
    // F_JS_ToObject returns kJSDone once it has written the wrapper object into its first
    // argument.
    ASSERT_EQ(F_JS_ToObject(&numberObject, &number), kJSDone);
    ScriptValue truth = Bool(true);
    ScriptValue booleanObject = Undef();
    ASSERT_EQ(F_JS_ToObject(&booleanObject, &truth), kJSDone);
    DVObjectBase* custom = WithMethod("toString", GivesXyz);
    DVObjectBase* plain = NewObject();

    const struct {
        DVObjectBase* self;
        const char* method;
        std::vector<Arg> args;
        std::string expected;
    } cases[] = {
        {numberObject.obj, "charAt", {N(1)}, "."},
        {numberObject.obj, "indexOf", {N(5)}, "#2"},
        {numberObject.obj, "concat", {N(2)}, "1.52"},
        {booleanObject.obj, "toUpperCase", {}, "TRUE"},
        {booleanObject.obj, "charCodeAt", {N(0)}, "#116"},
        {custom, "slice", {N(1)}, "yz"},
        {custom, "lastIndexOf", {T("z")}, "#2"},
        {plain, "substring", {N(1), N(7)}, "object"},  // "[object Object]"
    };
    for (const auto& c : cases) EXPECT_EQ(Run(c.self, c.method, c.args), c.expected) << c.method;
}

TEST_F(StringMethods, ThisWithoutTextThrowsAndThrowsPropagate) {
    DVObjectBase* bare = NewObject();  // no prototype: no toString, no valueOf
    bare->prototype = nullptr;
    DVObjectBase* throwing = WithMethod("toString", Throws);
    const char* methods[] = {"charAt", "charCodeAt", "concat", "indexOf",     "lastIndexOf", "localeCompare",
                             "slice",  "substring",  "trim",   "toLowerCase", "toUpperCase"};
    for (const char* method : methods) {
        // null or undefined this reaches the routine as no object.
        EXPECT_EQ(Run(static_cast<DVObjectBase*>(nullptr), method, {N(0)}), "throw TypeError: NoMessage") << method;
        EXPECT_EQ(Run(bare, method, {N(0)}), "throw TypeError: NoMessage") << method;
        EXPECT_EQ(Run(throwing, method, {N(0)}), "throw RangeError: boom") << method;
    }

    // An argument whose conversion throws stops the method too.
    ScriptValue bad;
    bad.obj = WithMethod("valueOf", Throws);
    bad.flags = 0;
    bad.setKind(ValueKind::Object);
    JS_AddNativeFunction(bad.obj, "toString", Throws, 0, kCW);
    const struct {
        const char* method;
        int position;  // where the throwing argument goes
    } arguments[] = {{"charAt", 0},      {"charCodeAt", 0},    {"concat", 1}, {"indexOf", 0}, {"indexOf", 1},
                     {"lastIndexOf", 1}, {"localeCompare", 0}, {"slice", 0},  {"slice", 1},   {"substring", 1}};
    // The bad value replaces the argument at the given position, and the method must stop with
    // that RangeError and leave its result undefined.
    for (const auto& a : arguments) {
        std::vector<ScriptValue> args = {Real(1), Real(2)};
        args[a.position] = bad;
        ScriptValue result = Undef();
        JS_CallFunctionObject(Wrap("abc"), &result, Method(a.method), 2, args.data());
        EXPECT_EQ(TakeThrown(), "RangeError: boom") << a.method << " argument " << a.position;
        EXPECT_TRUE(result.is(ValueKind::Undefined)) << a.method;
        ScriptValue_Clear(&result);
    }
    // An argument without text is refused like this.
    ScriptValue bareValue;
    bareValue.obj = bare;
    bareValue.flags = 0;
    bareValue.setKind(ValueKind::Object);
    ScriptValue result = Undef();
    JS_CallFunctionObject(Wrap("abc"), &result, Method("concat"), 1, &bareValue);
    EXPECT_EQ(TakeThrown(), "TypeError: NoMessage");
}

TEST_F(StringMethods, StringObjectsAnswerTheirIndexNames) {
    DVObjectBase* ab = Wrap("ab");
    // What the prototype chain would answer, were the lookup to reach it.
    JS_Intrinsic(JSIntrinsic::ObjectPrototype)->AddStringProperty("01", "from the chain", kECW);
    JS_Intrinsic(JSIntrinsic::ObjectPrototype)->AddStringProperty("-1", "from the chain", kECW);
    JS_Intrinsic(JSIntrinsic::ObjectPrototype)->AddStringProperty("1.5", "from the chain", kECW);
    JS_Intrinsic(JSIntrinsic::ObjectPrototype)->AddStringProperty("2", "from the chain", kECW);

    const struct {
        const char* name;
        std::string expected;
        uint32_t flags;
    } cases[] = {
        {"0", "a", ValueFlag::Enumerable}, {"1", "b", ValueFlag::Enumerable},
        {"2", "<undefined>", 0},  // past the text: the lookup ends here
        {"01", "from the chain", kECW},    {"-1", "from the chain", kECW},
        {"1.5", "from the chain", kECW},   {"length", "#2", 0},
        {"charAt", "<method>", kCW},
    };
    // The second round checks that whatever the first read stored does not change the answer or
    // its flags.
    for (int round = 0; round < 2; ++round) {  // a second read answers the same
        for (const auto& c : cases) {
            const ScriptValue v = Get(ab, c.name);
            EXPECT_EQ(Describe(v), c.expected) << c.name;
            // Unset means the lookup found nothing, and only found values have flags to compare.
            if (!v.is(ValueKind::Unset)) {
                ScriptValue found = OfKind(ValueKind::Unset);
                JS_GetProperty(ab, &found, c.name);
                EXPECT_EQ(found.flags, c.flags) << c.name;
            }
        }
    }

    // Units of a pair one by one; repeated reads share one string.
    DVObjectBase* astral = Wrap("a" GRIN);
    EXPECT_EQ(Describe(Get(astral, "1")), LONE_HIGH);
    EXPECT_EQ(Describe(Get(astral, "2")), LONE_LOW);
    // The str pointers for "a" read from two different String objects are equal, so the sharing
    // spans objects, not just repeated reads of one.
    EXPECT_EQ(Get(astral, "0").str, Get(ab, "0").str);

    // Index properties are read-only; a value of the object's own answers
    // before the end of the text does.
    ScriptValue own = Str("own");
    own.flags = kECW;
    // Defining an index inside the text is refused with 0 and the text's unit still answers, while
    // "7" lies beyond the text, is accepted with 1 and is then read back as an ordinary own
    // property.
    EXPECT_EQ(JS_DefineProperty(ab, "0", &own, false), 0);
    ScriptValue_Clear(&own);
    EXPECT_EQ(Describe(Get(ab, "0")), "a");
    ScriptValue extra = Str("extra");
    extra.flags = kECW;
    ASSERT_EQ(JS_DefineProperty(ab, "7", &extra, false), 1);
    ScriptValue_Clear(&extra);
    EXPECT_EQ(Describe(Get(ab, "7")), "extra");

    // The empty String object has no index.
    EXPECT_EQ(Describe(Get(Wrap(""), "0")), "<undefined>");
    // An object whose prototype is a String object inherits the hook but not
    // the text: its index names come from the chain.
    DVObjectBase* heir = NewObject();
    // The inherited hook reads the prototype's text, so "1" gives "y", and "5" lies past that text
    // and gives undefined.
    heir->prototype = Wrap("xy");
    EXPECT_EQ(Describe(Get(heir, "1")), "y");
    EXPECT_EQ(Describe(Get(heir, "5")), "<undefined>");
}

}  // namespace

}  // namespace js_string_methods_test
