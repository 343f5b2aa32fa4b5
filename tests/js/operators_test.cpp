/*
 * Tests the JS operator entry points for relational comparison, abstract and strict equality,
 * typeof, instanceof, new and delete by calling them directly on values built with the valuetest
 * helpers. The Operators fixture marks thrown errors as handled, so each test reads the message
 * back through ThrownText after a JS_Exception_Reset. Its helpers turn the results of JS_Compare,
 * JS_Equals and F_JS_TypeOf into plain ints, bools and strings. Builtin valueOf functions log into
 * the shared ConversionOrder list, which SetUp clears, so a test can check which operand was
 * converted first. Most tests are case tables run in one loop, with the case name streamed on
 * failure.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "engine/js/ecma_conversions.h"
#include "engine/js/js_function.h"
#include "engine/js/js_object.h"
#include "engine/js/js_operators.h"
#include "engine/js/js_realm.h"
#include "engine/script/object.h"
#include "tests/js/js_test_support.h"

namespace js_operators_test {

using namespace valuetest;
using jstest::JSTest;

namespace {

// Returned by Less when the comparison result is undefined, as with a NaN or undefined operand; it
// stays apart from the 1 and 0 of a real answer.
constexpr int kUndefined = -1;

// Loads the string block's reference count atomically; the delete test uses it to check that only
// one reference was dropped.
int32_t RefCount(RefString* s) { return std::atomic_ref<int32_t>(s->refCount).load(); }

// A function-local static, so the log lives across calls; SetUp clears it, and tests that make
// several conversions clear it between them.
std::vector<std::string>& ConversionOrder() {
    static std::vector<std::string> order;
    return order;
}

// A builtin valueOf that logs "three" before answering 3, so a test sees both the value and the
// moment ToPrimitive reached this object.
void ValueOfThree(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ConversionOrder().push_back("three");
    result.setReal(3);
}
// Same as ValueOfThree, but logs "five" and answers 5; the pair lets a test tell the two operands
// apart in the log.
void ValueOfFive(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ConversionOrder().push_back("five");
    result.setReal(5);
}

class Operators : public JSTest {
protected:
    void SetUp() override {
        // The base setup runs first, so the handler flag and the log are set on the freshly
        // prepared interpreter.
        JSTest::SetUp();
        // Thrown errors find a handler: the tests read them from the record.
        jstest::Interpreter().handlerFound = true;
        // Clearing here keeps log entries from an earlier test out of this test's order checks.
        ConversionOrder().clear();
    }
    // An object whose valueOf is the builtin.
    static ScriptValue WithValueOf(JSBuiltin valueOf) {
        DVObjectBase* object = NewObject();
        DVObjectBase* f = JS_MakeBuiltinFunction(valueOf, 0, false);
        // The property is writable and configurable but not enumerable, and it is an own property
        // of the object.
        object->AddObjectProperty("valueOf", f, ValueFlag::Writable | ValueFlag::Configurable);
        return ObjectValue(object);
    }
    // An object with neither valueOf nor toString: ToPrimitive fails.
    static ScriptValue Bare() { return ObjectValue(NewObject()); }

    // 1 true, 0 false, -1 undefined.
    static int Less(const ScriptValue& x, const ScriptValue& y, bool leftFirst = true) {
        // A default result; JS_Compare must still report kJSDone for every case the table passes.
        ScriptValue result;
        EXPECT_EQ(JS_Compare(&result, &x, &y, leftFirst), kJSDone);
        if (result.is(ValueKind::Undefined)) return kUndefined;
        // A defined answer comes back as a Real, not a Bool, and any nonzero value counts as true.
        EXPECT_TRUE(result.is(ValueKind::Real));
        return result.real != 0 ? 1 : 0;
    }
    static bool Equal(const ScriptValue& x, const ScriptValue& y) {
        // Seeded as a Bool, so the check below requires that the call leave the result's kind a
        // Bool.
        ScriptValue result = Bool(false);
        EXPECT_EQ(JS_Equals(&result, &x, &y), kJSDone);
        EXPECT_TRUE(result.is(ValueKind::Bool)) << "the kind is the caller's";
        return result.real != 0;
    }
    // Takes v by value because F_JS_TypeOf receives a mutable argument pointer; the result is
    // cleared after its text is copied, which releases the string.
    static std::string TypeOf(ScriptValue v) {
        ScriptValue result = Undef();
        F_JS_TypeOf(result, nullptr, nullptr, 1, &v);
        std::string text = ScriptValue_Text(&result) ? ScriptValue_Text(&result) : "<none>";
        ScriptValue_Clear(&result);
        return text;
    }
};

TEST_F(Operators, RelationalComparisonAcrossKinds) {
    // Each Held keeps its string for the whole test; the table rows below copy only the .value.
    Held abc(Str("abc")), abd(Str("abd")), ab(Str("ab")), eAcute(Str("\xC3\xA9")), z(Str("z")), ten(Str("10")),
        nine(Str("9")), emoji(Str("\xF0\x9F\x98\x80")), bmpHigh(Str("\xEF\xBD\xA1"));
    // An object whose valueOf answers 3, so ToPrimitive runs on whichever side it stands.
    const ScriptValue three = WithValueOf(ValueOfThree);
    const struct {
        const char* what;
        ScriptValue x, y;
        int expected;
    } cases[] = {
        {"abc < abd", abc.value, abd.value, 1},
        {"ab < abc (prefix)", ab.value, abc.value, 1},
        {"abc < ab", abc.value, ab.value, 0},
        {"abc < abc", abc.value, abc.value, 0},
        {"e-acute < z (by code point)", eAcute.value, z.value, 0},
        {"z < e-acute", z.value, eAcute.value, 1},
        // By code point, not by UTF-16 unit: U+1F600 is above U+FF61 although
        // its first unit (0xD83D) is below.
        {"U+FF61 < U+1F600", bmpHigh.value, emoji.value, 1},
        {"'10' < '9' (texts)", ten.value, nine.value, 1},
        {"'10' < 9 (numbers)", ten.value, Real(9), 0},
        {"1 < NaN", Real(1), Real(NAN), kUndefined},
        {"NaN < 1", Real(NAN), Real(1), kUndefined},
        {"undefined < 1", Undef(), Real(1), kUndefined},
        {"-infinity < 0", Real(-INFINITY), Real(0), 1},
        {"0 < -0", Real(0), Real(-0.0), 0},
        {"-0 < 0", Real(-0.0), Real(0), 0},
        {"+infinity < +infinity", Real(INFINITY), Real(INFINITY), 0},
        {"1 < +infinity", Real(1), Real(INFINITY), 1},
        {"-infinity < -infinity", Real(-INFINITY), Real(-INFINITY), 0},
        {"null < 1", OfKind(ValueKind::Null), Real(1), 1},
        {"true < 2", Bool(true), Real(2), 1},
        {"Int32 6 < Real 6.5", I32(6), Real(6.5), 1},
        {"Int64 7 < Int32 7", I64(7), I32(7), 0},
        {"object(valueOf 3) < 4", three, Real(4), 1},
        {"4 < object(valueOf 3)", Real(4), three, 0},
    };
    // Every row compares x < y with leftFirst true; the order flag is exercised in the next test.
    for (const auto& c : cases) EXPECT_EQ(Less(c.x, c.y), c.expected) << c.what;
}

TEST_F(Operators, ComparisonConvertsInTheOrderAskedAndReportsFailures) {
    const ScriptValue three = WithValueOf(ValueOfThree);
    const ScriptValue five = WithValueOf(ValueOfFive);
    // With leftFirst true, the left operand is converted first, so the log reads three, then five.
    EXPECT_EQ(Less(three, five, true), 1);
    EXPECT_EQ(ConversionOrder(), (std::vector<std::string>{"three", "five"}));
    ConversionOrder().clear();
    // With leftFirst false, y is converted before x, but the comparison is still x < y, so 3 < 5
    // still gives 1.
    EXPECT_EQ(Less(three, five, false), 1);
    EXPECT_EQ(ConversionOrder(), (std::vector<std::string>{"five", "three"}));

    // Either side without a primitive value: the same TypeError, status 1.
    for (const bool bareOnLeft : {true, false}) {
        // A reset before each call, so ThrownText sees only this call's error.
        JS_Exception_Reset();
        ScriptValue result;
        const ScriptValue bare = Bare();
        const ScriptValue one = Real(1);
        // The status is kJSNotConvertible rather than kJSDone. The same message is expected
        // whichever side is bare.
        EXPECT_EQ(JS_Compare(&result, bareOnLeft ? &bare : &one, bareOnLeft ? &one : &bare, true), kJSNotConvertible);
        EXPECT_EQ(ThrownText(), "TypeError: Comparison failed to convert left argument to primitive value.");
    }
}

TEST_F(Operators, AbstractEqualityAcrossKinds) {
    // "x" converts to NaN, and NaN equals nothing. abc2 is a second block with the same content,
    // which checks that equality compares characters, not blocks.
    Held one(Str("1")), hex(Str("0x10")), empty(Str("")), abc(Str("abc")), abc2(Str("abc")), three3(Str("3")),
        nan(Str("x"));
    const ScriptValue three = WithValueOf(ValueOfThree);
    // Two separate bare objects: == on objects compares identity, so a equals only itself.
    const ScriptValue a = Bare();
    const ScriptValue b = Bare();
    const ScriptValue null = OfKind(ValueKind::Null);
    const struct {
        const char* what;
        ScriptValue x, y;
        bool expected;
    } cases[] = {
        {"1 == '1'", Real(1), one.value, true},
        {"'1' == 1", one.value, Real(1), true},
        {"'0x10' == 16", hex.value, Real(16), true},
        {"'' == 0", empty.value, Real(0), true},
        {"'x' == NaN-number", nan.value, Real(NAN), false},
        {"null == undefined", null, Undef(), true},
        {"undefined == null", Undef(), null, true},
        {"null == null", null, null, true},
        {"null == 0", null, Real(0), false},
        {"undefined == 0", Undef(), Real(0), false},
        {"true == 1", Bool(true), Real(1), true},
        {"1 == true", Real(1), Bool(true), true},
        {"true == '1'", Bool(true), one.value, true},
        {"false == ''", Bool(false), empty.value, true},
        {"true == true", Bool(true), Bool(true), true},
        {"true == false", Bool(true), Bool(false), false},
        {"NaN == NaN", Real(NAN), Real(NAN), false},
        {"0 == -0", Real(0), Real(-0.0), true},
        {"Int32 7 == Real 7", I32(7), Real(7), true},
        {"Int64 7 == Int32 7", I64(7), I32(7), true},
        {"'abc' == 'abc' (two blocks)", abc.value, abc2.value, true},
        {"object(valueOf 3) == 3", three, Real(3), true},
        {"3 == object(valueOf 3)", Real(3), three, true},
        {"'3' == object(valueOf 3)", three3.value, three, true},
        {"two distinct objects", a, b, false},
        {"an object and itself", a, a, true},
        {"an object and null", a, null, false},
        {"an object and true", three, Bool(true), false},
    };
    // Equal also requires kJSDone and a Bool result for every row.
    for (const auto& c : cases) EXPECT_EQ(Equal(c.x, c.y), c.expected) << c.what;
}

// Unlike comparison, == names the side it failed to convert: a bare object on the right gives the
// right-hand-side message, whatever the left holds.
TEST_F(Operators, AbstractEqualityReportsTheSideItFailedToConvert) {
    const ScriptValue bare = Bare();
    Held text(Str("1"));
    const struct {
        ScriptValue x, y;
        const char* message;
    } cases[] = {
        {Real(1), bare, "TypeError: Failed to convert right-hand-side of == to a primitive."},
        {text.value, bare, "TypeError: Failed to convert right-hand-side of == to a primitive."},
        {bare, Real(1), "TypeError: Failed to convert left-hand-side of == to a primitive."},
    };
    for (const auto& c : cases) {
        JS_Exception_Reset();
        ScriptValue result;
        // The message is streamed, so a failing row is identified by what it expected.
        EXPECT_EQ(JS_Equals(&result, &c.x, &c.y), kJSNotConvertible) << c.message;
        EXPECT_EQ(ThrownText(), c.message);
    }
}

// JS_StrictEquals returns a plain bool with no status. In these cases a Bool compares as a number,
// Int32 and Int64 compare by value against Real, and two Array-kind values are never equal.
TEST_F(Operators, StrictEqualityAcrossKinds) {
    Held one(Str("1")), a1(Str("a")), a2(Str("a"));
    const ScriptValue object = Bare();
    const ScriptValue other = Bare();
    const ScriptValue null = OfKind(ValueKind::Null);
    const struct {
        const char* what;
        ScriptValue x, y;
        bool expected;
    } cases[] = {
        {"1 === true (Bool counts as a number)", Real(1), Bool(true), true},
        {"false === 0", Bool(false), I32(0), true},
        {"'1' === 1", one.value, Real(1), false},
        {"Int32 7 === Real 7", I32(7), Real(7), true},
        {"Int64 7 === Real 7", I64(7), Real(7), true},
        {"NaN === NaN", Real(NAN), Real(NAN), false},
        {"0 === -0", Real(0), Real(-0.0), true},
        {"'a' === 'a' (two blocks)", a1.value, a2.value, true},
        {"undefined === undefined", Undef(), Undef(), true},
        {"null === null", null, null, true},
        {"null === undefined", null, Undef(), false},
        {"an object and itself", object, object, true},
        {"two distinct objects", object, other, false},
        {"two arrays are never equal", OfKind(ValueKind::Array), OfKind(ValueKind::Array), false},
    };
    // No reset is needed here: strict equality never converts, so it never throws.
    for (const auto& c : cases) EXPECT_EQ(JS_StrictEquals(&c.x, &c.y), c.expected) << c.what;
}

// Script-only kinds (Array, Pointer, Iterator) read as "[[unknown]]", and Unset reads as
// "undefined".
TEST_F(Operators, TypeOfEveryKind) {
    Held text(Str("t"));
    ScriptValue function;
    JS_MakeFunction(&function);
    // A value of Object kind built by OfKind alone; the table expects "object" for it, as for
    // null.
    ScriptValue nullObject = OfKind(ValueKind::Object);
    const struct {
        ScriptValue v;
        const char* expected;
    } cases[] = {
        {Real(1), "number"},
        {I32(1), "number"},
        {I64(1), "number"},
        {text.value, "string"},
        {Undef(), "undefined"},
        {OfKind(ValueKind::Unset), "undefined"},
        {Bare(), "object"},
        {function, "function"},
        {nullObject, "object"},
        {OfKind(ValueKind::Null), "object"},
        {Bool(false), "boolean"},
        {OfKind(ValueKind::Array), "[[unknown]]"},
        {OfKind(ValueKind::Pointer), "[[unknown]]"},
        {OfKind(ValueKind::Iterator), "[[unknown]]"},
    };
    // The kind name is streamed instead of a description, since each row differs by kind.
    for (const auto& c : cases) EXPECT_EQ(TypeOf(c.v), c.expected) << ScriptValue_KindName(&c.v);
    // No argument at all reads as undefined.
    ScriptValue result = Undef();
    // argc 0 with no argument array; the answer is "undefined", the same as for an undefined
    // argument.
    F_JS_TypeOf(result, nullptr, nullptr, 0, nullptr);
    EXPECT_STREQ(ScriptValue_Text(&result), "undefined");
    ScriptValue_Clear(&result);
}

TEST_F(Operators, InstanceOf) {
    // A constructor whose prototype slot holds P; an instance made from P.
    ScriptValue constructor;
    JS_MakeFunction(&constructor);
    // The function's slot 0 is its prototype slot. The instance's prototype link points at the
    // object stored there, which makes JS_HasInstance answer true.
    auto* f = static_cast<CScriptRef*>(constructor.obj);
    f->hasInstance = JS_HasInstance;
    DVObjectBase* prototype = NewObject();
    objtest::SetObject(f->GetOrAddSlot(0), prototype);
    DVObjectBase* instance = NewObject();
    instance->prototype = prototype;

    // noHook has no hasInstance, which gives the "(1)" error; noPrototype has the hook but nothing
    // in slot 0, which gives the "Left-hand side" error.
    ScriptValue noHook;
    JS_MakeFunction(&noHook);
    ScriptValue noPrototype;
    JS_MakeFunction(&noPrototype);
    static_cast<CScriptRef*>(noPrototype.obj)->hasInstance = JS_HasInstance;

    const struct {
        const char* what;
        ScriptValue value, constructor;
        bool expected;
        const char* thrown;  // null: nothing thrown
    } cases[] = {
        {"an instance", ObjectValue(instance), constructor, true, nullptr},
        {"an unrelated object", Bare(), constructor, false, nullptr},
        {"a number", Real(1), constructor, false, nullptr},
        {"unset left side", OfKind(ValueKind::Unset), constructor, false,
         "ReferenceError: lhs of instanceof does not exist"},
        {"unset right side", Bare(), OfKind(ValueKind::Unset), false,
         "ReferenceError: rhs of instanceof does not exist"},
        {"a number on the right", Bare(), Real(3), false,
         "TypeError: Trying to look for instances of something which isn't an object"},
        {"a plain object on the right", Bare(), Bare(), false,
         "TypeError: Trying to find instances of something which isn't a function (2)"},
        {"a function without the hook", Bare(), noHook, false,
         "TypeError: Trying to find instances of something which isn't a function (1)"},
        {"a function whose prototype is no object", Bare(), noPrototype, false,
         "TypeError: Left-hand side of instanceof is not an object"},
    };
    for (const auto& c : cases) {
        JS_Exception_Reset();
        // The operator takes the value first and the constructor second.
        ScriptValue args[2] = {c.value, c.constructor};
        ScriptValue result = Undef();
        F_JS_InstanceOf(result, nullptr, nullptr, 2, args);
        if (c.thrown) {
            EXPECT_EQ(ThrownText(), c.thrown) << c.what;
        } else {
            EXPECT_FALSE(JS_ExceptionActive()) << c.what;
            // ASSERT, not EXPECT, because reading result.real only makes sense once the result is
            // known to be a Bool.
            ASSERT_TRUE(result.is(ValueKind::Bool)) << c.what;
            EXPECT_EQ(result.real != 0, c.expected) << c.what;
        }
    }
}

// Set by RecordingConstruct; the -1 start shows when the hook never ran.
int g_ConstructCount = -1;
double g_ConstructFirst = 0;
// Records how many arguments the hook saw and the first one's real, or -1 when there are none,
// then answers a fresh object.
void RecordingConstruct(ScriptValue& result, DVObjectBase*, DVObjectBase*, int argc, ScriptValue* args) {
    g_ConstructCount = argc;
    g_ConstructFirst = argc > 0 ? args[0].real : -1;
    JS_MakeObject(&result);
}
// A builtin that does nothing; made constructible below, it still lets new produce an object.
void Nothing(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

TEST_F(Operators, NewConstructsThroughTheHookOrThrows) {
    // A builtin made constructible gives an empty object.
    ScriptValue args[3] = {ObjectValue(JS_MakeBuiltinFunction(Nothing, 0, true)), Real(7), Real(8)};
    ScriptValue made = Undef();
    F_JS_New(made, nullptr, nullptr, 1, args);
    ASSERT_TRUE(made.is(ValueKind::Object));
    EXPECT_STREQ(made.obj->className, "Object");
    EXPECT_EQ(made.obj->prototype, JS_Intrinsic(JSIntrinsic::ObjectPrototype));
    // The constructed object gets no own length property from the builtin it came from.
    EXPECT_EQ(Own(made.obj, "length").kind(), ValueKind::Unset);

    // The hook receives the arguments after the constructor.
    ScriptValue recording;
    JS_MakeFunction(&recording);
    static_cast<CScriptRef*>(recording.obj)->construct = RecordingConstruct;
    args[0] = recording;
    made = Undef();
    // With argc 3, the hook receives the two arguments after the constructor, so argc is 2 and the
    // first argument is 7.
    F_JS_New(made, nullptr, nullptr, 3, args);
    EXPECT_EQ(g_ConstructCount, 2);
    EXPECT_EQ(g_ConstructFirst, 7);
    EXPECT_TRUE(made.is(ValueKind::Object));

    ScriptValue withoutHook;
    JS_MakeFunction(&withoutHook);
    const struct {
        int argc;
        ScriptValue constructor;
        const char* thrown;
    } failures[] = {
        {1, OfKind(ValueKind::Unset), "ReferenceError: Trying to find a constructor which does not exist"},
        {0, Undef(), "TypeError: Trying to construct something which isn't an object"},
        {1, Real(1), "TypeError: Trying to construct something which isn't an object"},
        {1, Bare(), "TypeError: Trying to construct something that isn't a function"},
        {1, withoutHook, "TypeError: Trying to construct something that does not have a constructor"},
    };
    for (const auto& c : failures) {
        JS_Exception_Reset();
        ScriptValue a[1] = {c.constructor};
        ScriptValue result = Undef();
        F_JS_New(result, nullptr, nullptr, c.argc, a);
        EXPECT_EQ(ThrownText(), c.thrown);
        // On every failure the result keeps the Undefined it was given.
        EXPECT_TRUE(result.is(ValueKind::Undefined)) << c.thrown;
    }
}

TEST_F(Operators, DeleteReleasesItsArgumentOnly) {
    ScriptValue text = Str("held twice");
    ScriptValue copy;
    // Copying adds a reference, so the block is held twice before delete.
    ScriptValue_Copy(&copy, &text);
    ASSERT_EQ(RefCount(text.str), 2);
    DVObjectBase* object = NewObject();
    // A configurable property that delete is never pointed at; it must still be there afterwards.
    object->AddRealProperty("kept", 1, ValueFlag::Configurable);
    ScriptValue args[1] = {copy};
    ScriptValue result = Real(5);
    // The call releases args[0], leaving it undefined and the count at 1, and it overwrites the
    // Real 5 with undefined.
    F_JS_Delete(result, nullptr, nullptr, 1, args);
    EXPECT_TRUE(result.is(ValueKind::Undefined));
    EXPECT_TRUE(args[0].is(ValueKind::Undefined));
    EXPECT_EQ(RefCount(text.str), 1);
    EXPECT_EQ(Own(object, "kept").real, 1);
    // Drops the last reference, the one text itself holds.
    ScriptValue_Clear(&text);
}

}  // namespace

}  // namespace js_operators_test
