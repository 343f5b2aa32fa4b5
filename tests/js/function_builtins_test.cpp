/*
 * Tests the Function constructor and Function.prototype with its toString, apply, call and bind
 * methods, run through a full runtime. Record, a native function, serves as the callee: each call
 * stores the call count, its this object and its arguments in the global g_Seen and answers the
 * argument count. Each case can then compare what a method passed on against a table. SetUp resets
 * g_Seen and wraps Record in a fresh builtin of length 3 for every test. The last test checks
 * which value kinds JS_IsPrimitiveKind counts as primitive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/js/builtin_objects/js_builtin_objects.h"
#include "engine/js/js_function.h"
#include "engine/js/js_realm.h"
#include "engine/js/js_runtime.h"
#include "tests/js/js_test_support.h"

namespace js_function_builtins_test {

using namespace valuetest;
using jstest::RuntimeTest;

namespace {

// What the recording native function saw of its last call.
struct Seen {
    // calls counts every call since the last reset; the other fields describe only the latest
    // call.
    int32_t calls = 0;
    // The instance pointer the callee received, cast to an object.
    DVObjectBase* self = nullptr;
    std::vector<double> args;  // numbers; NaN for anything else
    // Keeps each argument's kind, so arguments that were recorded as NaN can still be told apart.
    std::vector<ValueKind> kinds;
};
Seen g_Seen;

// Clears args and kinds on each call, then answers argc as a real; for example, apply with a
// two-element list answers 2.
void Record(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ++g_Seen.calls;
    g_Seen.self = reinterpret_cast<DVObjectBase*>(self);
    g_Seen.args.clear();
    g_Seen.kinds.clear();
    for (int i = 0; i < argc; ++i) {
        g_Seen.kinds.push_back(args[i].kind());
        g_Seen.args.push_back(args[i].is(ValueKind::Real) ? args[i].real : std::nan(""));
    }
    result.setReal(argc);
}

class FunctionBuiltins : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        g_Seen = Seen{};
        // Length 3 is the starting point for bind's length expectations below: 3 less the number
        // of bound arguments.
        target_ = JS_MakeBuiltinFunction(Record, 3, false);
    }
    DVObjectBase* target_ = nullptr;
};

}  // namespace

TEST_F(FunctionBuiltins, TheConstructorAndThePrototypeDoNothing) {
    DVObjectBase* function = Global("Function");
    // Function called as a plain function or with new gives undefined either way, and nothing is
    // thrown.
    ScriptValue called = Invoke(global_, function, {Real(1)});
    EXPECT_TRUE(called.is(ValueKind::Undefined));
    ScriptValue constructed = Construct(function, {Real(1)});
    EXPECT_TRUE(constructed.is(ValueKind::Undefined));
    EXPECT_TRUE(Invoke(global_, JS_Intrinsic(JSIntrinsic::FunctionPrototype)).is(ValueKind::Undefined));
    EXPECT_FALSE(Threw());
    // The prototype has neither a hasInstance hook nor a construct hook.
    auto* prototype = static_cast<CScriptRef*>(JS_Intrinsic(JSIntrinsic::FunctionPrototype));
    EXPECT_EQ(prototype->hasInstance, nullptr);
    EXPECT_EQ(prototype->construct, nullptr);
    // Own reads the stored value, so length must be 0.
    EXPECT_EQ(Own(prototype, "length").real, 0.0);
    // Each method is configurable and writable but not enumerable.
    for (const char* name : {"toString", "apply", "call", "bind"}) {
        EXPECT_EQ(Own(prototype, name).flags, ValueFlag::Configurable | ValueFlag::Writable) << name;
    }
}

TEST_F(FunctionBuiltins, ToStringNamesTheRoutineAndRefusesThePrototype) {
    ScriptValue text = CallMethod(target_, "toString");
    const std::string s = Text(text);
    ScriptValue_Clear(&text);
    // rfind from position 0 checks only the prefix function followed by a space.
    EXPECT_EQ(s.rfind("function ", 0), 0u) << s;
    EXPECT_NE(s.find("() {}"), std::string::npos) << s;
    EXPECT_GT(s.size(), std::string("function () {}").size()) << s;  // the routine's address is in it
    ScriptValue refused = CallMethod(JS_Intrinsic(JSIntrinsic::FunctionPrototype), "toString");
    // With the prototype itself as this, toString throws a TypeError with no message text and
    // returns undefined.
    EXPECT_EQ(TakeThrown(), "TypeError: NoMessage");
    EXPECT_TRUE(refused.is(ValueKind::Undefined));
}

TEST_F(FunctionBuiltins, MethodsOnSomethingNotCallableThrow) {
    DVObjectBase* plain = NewObject();
    const std::pair<const char*, const char*> cases[] = {
        {"apply", "TypeError: Using Function.prototype.apply on a non-callable object"},
        {"call", "TypeError: Using Function.prototype.call on a non-callable object"},
        {"bind", "TypeError: Using Function.prototype.bind on a non-callable object"},
    };
    for (const auto& [name, thrown] : cases) {
        SCOPED_TRACE(name);
        // Each method is fetched from the prototype and invoked with a plain object as this.
        // g_Seen.calls staying at 0 below shows that Record never ran.
        ScriptValue result = Invoke(plain, GetObject(JS_Intrinsic(JSIntrinsic::FunctionPrototype), name), {Real(1)});
        EXPECT_EQ(TakeThrown(), thrown);
        EXPECT_TRUE(result.is(ValueKind::Undefined));
    }
    EXPECT_EQ(g_Seen.calls, 0);
}

TEST_F(FunctionBuiltins, ApplySpreadsArrayLikesAndRefusesOtherLists) {
    DVObjectBase* thisObject = NewObject();
    DVObjectBase* arrayLike = NewObject();
    // length 2.5 is cut down to 2, so only elements 0 and 1 are passed, and the 12 at index 2 is
    // not.
    arrayLike->AddRealProperty("length", 2.5, 7);
    arrayLike->AddRealProperty("0", 10, 7);
    arrayLike->AddRealProperty("1", 11, 7);
    arrayLike->AddRealProperty("2", 12, 7);
    DVObjectBase* negative = NewObject();
    // A negative length passes no arguments.
    negative->AddRealProperty("length", -3, 7);
    struct Case {
        const char* what;
        std::vector<ScriptValue> args;
        std::vector<double> passed;
        const char* thrown;
    };
    // The first argument is the this value and the second is the list. Null, undefined or a
    // missing list give a call with no arguments; a number is refused.
    const Case cases[] = {
        {"null", {ObjectValue(thisObject), OfKind(ValueKind::Null)}, {}, ""},
        {"undefined", {ObjectValue(thisObject), OfKind(ValueKind::Undefined)}, {}, ""},
        {"no list", {ObjectValue(thisObject)}, {}, ""},
        {"length 2.5", {ObjectValue(thisObject), ObjectValue(arrayLike)}, {10, 11}, ""},
        {"negative length", {ObjectValue(thisObject), ObjectValue(negative)}, {}, ""},
        {"a number", {ObjectValue(thisObject), Real(5)}, {},
         "TypeError: Second argument to Function.prototype.apply is not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_Seen = Seen{};
        const ScriptValue result = CallMethod(target_, "apply", c.args);
        EXPECT_EQ(TakeThrown(), c.thrown);
        // thrown is empty for the cases that succeed, so its first character tells the two kinds
        // of case apart.
        if (*c.thrown) {
            EXPECT_EQ(g_Seen.calls, 0);
            continue;
        }
        EXPECT_EQ(g_Seen.calls, 1);
        EXPECT_EQ(g_Seen.self, thisObject);
        EXPECT_EQ(g_Seen.args, c.passed);
        // Record answers argc, so the result equals the number of arguments passed.
        EXPECT_EQ(result.real, static_cast<double>(c.passed.size()));
    }
}

TEST_F(FunctionBuiltins, CallChoosesThisAndPassesTheRest) {
    DVObjectBase* thisObject = NewObject();
    struct Case {
        const char* what;
        std::vector<ScriptValue> args;
        const char* thisClass;  // null: the global object
        std::vector<double> passed;
    };
    // Primitives become wrapper objects of their class. Undefined, null, no argument at all and an
    // array value all give the global object as this.
    const Case cases[] = {
        {"an object", {ObjectValue(thisObject), Real(1), Real(2)}, "Object", {1, 2}},
        {"a number", {Real(5), Real(1)}, "Number", {1}},
        {"a bool", {OfKind(ValueKind::Bool)}, "Boolean", {}},
        {"undefined", {OfKind(ValueKind::Undefined), Real(3)}, nullptr, {3}},
        {"null", {OfKind(ValueKind::Null)}, nullptr, {}},
        {"no argument", {}, nullptr, {}},
        {"an array", {OfKind(ValueKind::Array)}, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_Seen = Seen{};
        CallMethod(target_, "call", c.args);
        ASSERT_EQ(g_Seen.calls, 1);
        if (c.thisClass) {
            ASSERT_NE(g_Seen.self, nullptr);
            EXPECT_NE(g_Seen.self, global_);
            EXPECT_STREQ(g_Seen.self->className, c.thisClass);
        } else {
            EXPECT_EQ(g_Seen.self, global_);
        }
        EXPECT_EQ(g_Seen.args, c.passed);
    }
    EXPECT_FALSE(Threw());
}

TEST_F(FunctionBuiltins, BindKeepsThisAndLeadingArguments) {
    DVObjectBase* thisObject = NewObject();
    struct Case {
        const char* what;
        std::vector<ScriptValue> args;  // of bind
        double length;
        std::vector<double> bound;
    };
    // length is the target's 3 less the number of extra arguments, and it stops at 0: one extra
    // gives 2, and five extras give 0.
    const Case cases[] = {
        {"no arguments", {}, 3, {}},
        {"this only", {ObjectValue(thisObject)}, 3, {}},
        {"one extra", {ObjectValue(thisObject), Real(5)}, 2, {5}},
        {"five extra", {ObjectValue(thisObject), Real(1), Real(2), Real(3), Real(4), Real(5)}, 0, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScriptValue made = CallMethod(target_, "bind", c.args);
        ASSERT_TRUE(made.is(ValueKind::Object));
        DVObjectBase* bound = made.obj;
        EXPECT_NE(bound, target_);
        EXPECT_STREQ(bound->className, "Function");
        EXPECT_EQ(bound->prototype, JS_Intrinsic(JSIntrinsic::FunctionPrototype));
        // The bound function's length is a number with no flags set.
        EXPECT_EQ(Own(bound, "length").real, c.length);
        EXPECT_EQ(Own(bound, "length").flags, 0u);
        // "[[BoundArgs]]": an Array object of the extra arguments.
        const ScriptValue boundArgs = Own(bound, "[[BoundArgs]]");
        ASSERT_TRUE(boundArgs.is(ValueKind::Object));
        EXPECT_STREQ(boundArgs.obj->className, "Array");
        EXPECT_EQ(boundArgs.flags, 0u);
        EXPECT_EQ(Get(boundArgs.obj, "length").real, static_cast<double>(c.bound.size()));
        for (size_t i = 0; i < c.bound.size(); ++i) {
            EXPECT_EQ(Get(boundArgs.obj, std::to_string(i).c_str()).real, c.bound[i]) << i;
        }
        // A call runs the target with the bound this, the bound arguments first.
        g_Seen = Seen{};
        // The this given at call time is a new object and is ignored. The bound this wins, or the
        // global object when bind had no arguments.
        Invoke(NewObject(), bound, {Real(100)});
        ASSERT_EQ(g_Seen.calls, 1);
        EXPECT_EQ(g_Seen.self, c.args.empty() ? global_ : thisObject);
        std::vector<double> expected = c.bound;
        // Call-time arguments follow the bound ones; for one extra, 5 then 100 gives {5, 100}.
        expected.push_back(100);
        EXPECT_EQ(g_Seen.args, expected);
    }
    EXPECT_FALSE(Threw());
}

TEST_F(FunctionBuiltins, CallerAndArgumentsOfABoundFunctionThrow) {
    const ScriptValue made = CallMethod(target_, "bind", {OfKind(ValueKind::Null)});
    ASSERT_TRUE(made.is(ValueKind::Object));
    for (const char* name : {"caller", "arguments"}) {
        SCOPED_TRACE(name);
        // Both names are accessor pairs with flags 0, and reading or writing either one throws a
        // TypeError with no message text.
        const ScriptValue pair = Own(made.obj, name);
        EXPECT_TRUE(JS_IsAccessorPair(&pair));
        EXPECT_EQ(pair.flags, 0u);
        ScriptValue read = Get(made.obj, name);
        EXPECT_EQ(TakeThrown(), "TypeError: NoMessage");
        (void)read;
        // The bound function's own value is passed as the value to assign; only the throw is
        // checked.
        JS_CallSetter(made.obj, &made, &pair);
        EXPECT_EQ(TakeThrown(), "TypeError: NoMessage");
    }
}

TEST(PrimitiveKinds, TheKindsThatAreWrappedAsThis) {
    // Real, String, Int32, Int64, Undefined, Null and Bool count as primitive; the other nine
    // kinds in the table do not.
    const std::pair<ValueKind, bool> cases[] = {
        {ValueKind::Real, true},     {ValueKind::String, true},   {ValueKind::Array, false},
        {ValueKind::Pointer, false}, {ValueKind::Vec3, false},    {ValueKind::Undefined, true},
        {ValueKind::Object, false},  {ValueKind::Int32, true},    {ValueKind::Vec4, false},
        {ValueKind::Vec44, false},   {ValueKind::Int64, true},    {ValueKind::Accessor, false},
        {ValueKind::Null, true},     {ValueKind::Bool, true},     {ValueKind::Iterator, false},
        {ValueKind::Unset, false},
    };
    for (const auto& [kind, primitive] : cases) {
        // The kind's number is printed on failure so the failing case can be identified.
        EXPECT_EQ(JS_IsPrimitiveKind(kind), primitive) << static_cast<uint32_t>(kind);
    }
}

}  // namespace js_function_builtins_test
