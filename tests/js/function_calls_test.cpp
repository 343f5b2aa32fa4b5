/*
 * Tests how the runtime calls function objects: script bodies, natives, getters and setters,
 * instanceof, construction and conversion to a default value. SetUp installs RecordBody as the
 * function runner, so every script body the runtime runs ends up in the global g_Body, which
 * records this and the arguments and returns the preset g_Body.returns. Native callbacks record
 * into g_NativeThis and g_NativeRuns or return fixed values, and Method installs them as
 * configurable, writable properties. ScriptFunction builds function objects that share one CCode
 * held by the fixture, which TearDown frees before the base teardown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/js/ecma_conversions.h"
#include "engine/js/js_function.h"
#include "engine/js/js_object.h"
#include "engine/script/code.h"
#include "tests/js/js_test_support.h"

namespace js_function_calls_test {

using namespace valuetest;
using jstest::JSTest;

namespace {

// What the stand-in interpreter saw of the last script body it ran.
struct BodyRun {
    // runs counts every body run; self and args hold only the last one.
    int32_t runs = 0;
    DVObjectBase* self = nullptr;
    std::vector<ScriptValue> args;
    // The value the body hands back; a test sets it before the call it checks.
    double returns = 0;
};
BodyRun g_Body;

// Copies argc arguments into g_Body.args so they can be checked after the call, writes returns as
// the result, and answers true.
bool RecordBody(DVObjectBase*, CCode*, DVObjectBase* self, ScriptValue* result, int32_t argc,
                const ScriptValue* args) {
    ++g_Body.runs;
    g_Body.self = self;
    g_Body.args.assign(args, args + argc);
    result->setReal(g_Body.returns);
    return true;
}

DVObjectBase* g_NativeThis = nullptr;
int g_NativeRuns = 0;

// Counts the run, keeps this, and answers argc as a real, so two arguments give 2.
void NativeCount(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue*) {
    ++g_NativeRuns;
    g_NativeThis = reinterpret_cast<DVObjectBase*>(self);
    result.setReal(argc);
}

void ReturnsX(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { ScriptValue_MakeString(&result, "x"); }
void ReturnsSeven(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(7); }
// Returns its own this as an object, so the default-value search gets a value that is not
// primitive and has to move on.
void ReturnsObject(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    result.obj = reinterpret_cast<DVObjectBase*>(self);
    result.flags = 0;
    result.setKind(ValueKind::Object);
}
// Used as valueOf to check that a throwing method stops the default-value search.
void Throws(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { JS_ThrowTypeError("from valueOf"); }

class FunctionCalls : public JSTest {
protected:
    void SetUp() override {
        JSTest::SetUp();
        g_Body = BodyRun{};
        g_NativeThis = nullptr;
        g_NativeRuns = 0;
        JS_SetFunctionRunner(RecordBody);
    }
    void TearDown() override {
        code_.reset();
        JSTest::TearDown();
    }
    // A function object whose body the stand-in interpreter runs.
    CScriptRef* ScriptFunction(int32_t length) {
        // One CCode is made on first use and shared by every function built in the test.
        if (!code_) code_ = std::make_unique<CCode>(0, 0);
        ScriptValue f;
        JS_MakeFunction(&f);
        auto* ref = static_cast<CScriptRef*>(f.obj);
        ref->code = code_.get();
        // The length property with flags 0; the call path pads the arguments of a script body up
        // to this value.
        ref->AddRealProperty("length", length, 0);
        return ref;
    }
    static void Method(DVObjectBase* o, const char* name, JSBuiltin builtin) {
        ScriptValue v = ObjectValue(JS_MakeBuiltinFunction(builtin, 0, false));
        // Configurable and writable but not enumerable.
        v.flags = ValueFlag::Configurable | ValueFlag::Writable;
        JS_DefineProperty(o, name, &v, false);
    }
    std::unique_ptr<CCode> code_;
};

}  // namespace

TEST_F(FunctionCalls, ScriptBodiesGetPaddedArgumentsAndTheBoundThis) {
    DVObjectBase* self = NewObject();
    DVObjectBase* bound = NewObject();
    // ranWith is the larger of length and argc: one argument for three parameters is padded to
    // three with undefined, while five arguments are kept whole.
    const struct {
        const char* what;
        int32_t length, argc;
        bool bind;
        int32_t ranWith;
    } cases[] = {
        {"one argument for three parameters", 3, 1, false, 3},
        {"five arguments for three parameters", 3, 5, false, 5},
        {"no length", 0, 2, false, 2},
        {"a bound this", 1, 1, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CScriptRef* f = ScriptFunction(c.length);
        // boundThis replaces the self passed to JS_CallFunctionObject.
        if (c.bind) f->boundThis = ObjectValue(bound);
        std::vector<ScriptValue> args;
        for (int32_t i = 0; i < c.argc; ++i) args.push_back(Real(i + 1));
        g_Body.returns = 99;
        ScriptValue result = OfKind(ValueKind::Unset);
        // kJSDone is the success status, and the result is the preset 99.
        EXPECT_EQ(JS_CallFunctionObject(self, &result, f, c.argc, args.data()), kJSDone);
        EXPECT_DOUBLE_EQ(result.real, 99);
        EXPECT_EQ(g_Body.self, c.bind ? bound : self);
        ASSERT_EQ(static_cast<int32_t>(g_Body.args.size()), c.ranWith);
        for (int32_t i = 0; i < c.ranWith; ++i) {
            if (i < c.argc) EXPECT_DOUBLE_EQ(g_Body.args[i].real, i + 1);
            else EXPECT_TRUE(g_Body.args[i].is(ValueKind::Undefined)) << i;
        }
    }
}

TEST_F(FunctionCalls, CallsOfNativesNonFunctionsAndThrowingCallees) {
    DVObjectBase* self = NewObject();
    // The true flag installs JS_NativeConstruct, as ConstructHooks shows; here the function is
    // only called.
    ScriptValue native = ObjectValue(JS_MakeBuiltinFunction(NativeCount, 0, true));
    ScriptValue args[] = {Real(1), Real(2)};
    ScriptValue result = OfKind(ValueKind::Unset);
    EXPECT_EQ(JS_Call(self, &result, &native, 2, args), kJSDone);
    EXPECT_DOUBLE_EQ(result.real, 2);
    EXPECT_EQ(g_NativeThis, self);

    // A number, a plain object and an Unset value are not callable: JS_Call answers
    // kJSNotConvertible and runs nothing.
    ScriptValue notCallable[] = {Real(1), ObjectValue(self), OfKind(ValueKind::Unset)};
    for (const ScriptValue& v : notCallable) {
        EXPECT_EQ(JS_Call(self, &result, &v, 0, nullptr), kJSNotConvertible);
    }
    // Only the first call, with the native function, ran anything.
    EXPECT_EQ(g_NativeRuns, 1);

    // A callee that throws answers 2 while the exception travels to its handler.
    jstest::Interpreter().handlerFound = true;
    ScriptValue thrower = ObjectValue(JS_MakeBuiltinFunction(Throws, 0, false));
    // kJSThrowing is the status for a callee that throws.
    EXPECT_EQ(JS_Call(self, &result, &thrower, 0, nullptr), kJSThrowing);
    EXPECT_EQ(ThrownText(), "TypeError: from valueOf");
}

TEST_F(FunctionCalls, GettersIgnoreTheBoundThisAndSettersGetTheValue) {
    DVObjectBase* o = NewObject();
    DVObjectBase* bound = NewObject();
    CScriptRef* getter = ScriptFunction(2);
    // This bound this has no effect on the getter: the body runs with o as this.
    getter->boundThis = ObjectValue(bound);
    CScriptRef* setter = ScriptFunction(0);
    DVObjectBase* pair = JS_MakeAccessorPair();
    // Slot 0 holds the getter and slot 1 the setter, each tagged as Accessor.
    pair->slots[0].obj = getter;
    pair->slots[0].setKind(ValueKind::Accessor);
    pair->slots[1].obj = setter;
    pair->slots[1].setKind(ValueKind::Accessor);
    o->AddObjectProperty("p", pair, ValueFlag::Enumerable);

    g_Body.returns = 5;
    ScriptValue out = OfKind(ValueKind::Unset);
    EXPECT_EQ(JS_GetPropertyValue(o, &out, "p"), kJSDone);
    EXPECT_DOUBLE_EQ(out.real, 5);
    EXPECT_EQ(g_Body.self, o);
    EXPECT_TRUE(g_Body.args.empty());  // a getter is not padded to its length

    const ScriptValue pairValue = ObjectValue(pair);
    ScriptValue v = Real(8);
    // The setter receives exactly the assigned value, 8, as its single argument.
    JS_CallSetter(o, &v, &pairValue);
    // 2 counts the getter's run and the setter's run.
    EXPECT_EQ(g_Body.runs, 2);
    ASSERT_EQ(g_Body.args.size(), 1u);
    EXPECT_DOUBLE_EQ(g_Body.args[0].real, 8);
}

TEST_F(FunctionCalls, HasInstanceWalksTheValuesChain) {
    DVObjectBase* proto = NewObject();
    DVObjectBase* f = JS_MakeBuiltinFunction(NativeCount, 0, true);
    DVObjectBase* noProto = JS_MakeBuiltinFunction(NativeCount, 0, true);
    *f->GetOrAddSlot(0) = ObjectValue(proto);
    DVObjectBase* direct = NewObject();
    direct->prototype = proto;
    DVObjectBase* indirect = NewObject();
    indirect->prototype = direct;
    DVObjectBase* other = NewObject();
    const struct {
        const char* what;
        DVObjectBase* function;
        ScriptValue value;
        int32_t expected;
    } cases[] = {
        {"direct instance", f, ObjectValue(direct), 1},
        {"instance further up", f, ObjectValue(indirect), 1},
        {"the prototype itself", f, ObjectValue(proto), 0},
        {"unrelated object", f, ObjectValue(other), 0},
        {"primitive value", f, Real(3), 0},
        {"function without a prototype object", noProto, ObjectValue(direct), 2},
        {"primitive before the prototype check", noProto, Real(3), 0},
    };
    // The table expects 1 when proto is on the value's chain, 0 for no match or a primitive, and 2
    // for a function with no prototype object in slot 0. A primitive still gives 0 there, so it is
    // checked first.
    for (const auto& c : cases) EXPECT_EQ(JS_HasInstance(c.function, &c.value), c.expected) << c.what;
    EXPECT_EQ(static_cast<CScriptRef*>(f)->hasInstance, JS_HasInstance);
}

TEST_F(FunctionCalls, ConstructHooks) {
    // new on a builtin gives an empty object and does not run the builtin.
    auto* builtin = static_cast<CScriptRef*>(JS_MakeBuiltinFunction(NativeCount, 0, true));
    // Only the builtin made with the true flag gets the construct hook.
    ASSERT_EQ(builtin->construct, JS_NativeConstruct);
    EXPECT_EQ(static_cast<CScriptRef*>(JS_MakeBuiltinFunction(NativeCount, 0, false))->construct, nullptr);
    ScriptValue made = OfKind(ValueKind::Unset);
    // Called with the builtin itself as the function; it must not run NativeCount.
    builtin->construct(made, builtin, nullptr, 0, nullptr);
    ASSERT_TRUE(made.is(ValueKind::Object));
    EXPECT_STREQ(made.obj->className, "Object");
    // The new object has no property map at all.
    EXPECT_EQ(made.obj->propertyMap, nullptr);
    EXPECT_EQ(g_NativeRuns, 0);

    // A script constructor: the new object takes slot 0 as its prototype and is this of the body.
    CScriptRef* script = ScriptFunction(1);
    DVObjectBase* proto = NewObject();
    *script->GetOrAddSlot(0) = ObjectValue(proto);
    ScriptValue arg = Real(4);
    ScriptValue constructed = OfKind(ValueKind::Unset);
    // The prototype comes from slot 0, and the single argument reaches the body.
    JS_ScriptConstruct(constructed, script, nullptr, 1, &arg);
    ASSERT_TRUE(constructed.is(ValueKind::Object));
    EXPECT_EQ(constructed.obj->prototype, proto);
    EXPECT_EQ(g_Body.self, constructed.obj);
    ASSERT_EQ(g_Body.args.size(), 1u);
    // Without a prototype object in slot 0 the new object has none.
    CScriptRef* bare = ScriptFunction(0);
    JS_ScriptConstruct(constructed, bare, nullptr, 0, nullptr);
    // constructed is reused, and the new object's prototype is null.
    EXPECT_EQ(constructed.obj->prototype, nullptr);
}

TEST_F(FunctionCalls, DefaultValueTriesTheMethodsInHintOrder) {
    jstest::Interpreter().handlerFound = true;
    // status 0 means a primitive was found, 1 means neither method gave one, and 2 means a method
    // threw. Without a hint, Date asks toString first and any other class asks valueOf first.
    const struct {
        const char* what;
        const char* className;
        JSBuiltin toString;
        JSBuiltin valueOf;
        ValueKind hint;
        int32_t status;
        const char* expected;  // text of the primitive
    } cases[] = {
        {"string hint asks toString", "Object", ReturnsX, ReturnsSeven, ValueKind::String, 0, "x"},
        {"number hint asks valueOf", "Object", ReturnsX, ReturnsSeven, ValueKind::Real, 0, "7"},
        {"an object from valueOf falls to toString", "Object", ReturnsX, ReturnsObject, ValueKind::Real, 0, "x"},
        {"objects from both", "Object", ReturnsObject, ReturnsObject, ValueKind::String, 1, nullptr},
        {"no methods", "Object", nullptr, nullptr, ValueKind::Real, 1, nullptr},
        {"Date without a hint asks toString", "Date", ReturnsX, ReturnsSeven, ValueKind::Undefined, 0, "x"},
        {"another class without a hint asks valueOf", "Thing", ReturnsX, ReturnsSeven, ValueKind::Undefined, 0, "7"},
        {"a throwing valueOf stops the search", "Object", NativeCount, Throws, ValueKind::Real, 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the exception left by an earlier case, so each status depends only on its own
        // methods.
        JS_Exception_Reset();
        g_NativeRuns = 0;
        DVObjectBase* o = NewObject();
        // Only className decides the order when no hint is given, as the Date and Thing rows show.
        o->className = c.className;
        if (c.toString) Method(o, "toString", c.toString);
        if (c.valueOf) Method(o, "valueOf", c.valueOf);
        ScriptValue result = OfKind(ValueKind::Unset);
        // On success, the result is converted to text with F_JS_ToString for comparison, then both
        // values are cleared.
        ASSERT_EQ(JS_Object_DefaultValue(o, &result, c.hint), c.status);
        if (c.expected) {
            ScriptValue text;
            ASSERT_EQ(F_JS_ToString(&text, &result), kJSDone);
            EXPECT_STREQ(ScriptValue_Text(&text), c.expected);
            ScriptValue_Clear(&text);
            ScriptValue_Clear(&result);
        }
        EXPECT_EQ(g_NativeRuns, 0);  // toString never ran after the throw
    }
    // Through the conversions: an object whose toString gives "x".
    JS_Exception_Reset();
    DVObjectBase* o = NewObject();
    Method(o, "toString", ReturnsX);
    ScriptValue v = ObjectValue(o);
    ScriptValue text;
    // F_JS_ToString on an object goes through its default value, and here that comes from
    // toString.
    EXPECT_EQ(F_JS_ToString(&text, &v), kJSDone);
    EXPECT_STREQ(ScriptValue_Text(&text), "x");
    ScriptValue_Clear(&text);
    ScriptValue number = OfKind(ValueKind::Unset);
    EXPECT_EQ(F_JS_ToNumber(&number, &v), kJSDone);  // "x" reads as NaN
    EXPECT_TRUE(std::isnan(number.real));
}

}  // namespace js_function_calls_test
