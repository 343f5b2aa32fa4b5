/*
 * Exercises the script runtime's Boolean and Error built-ins through the RuntimeTest fixture,
 * calling constructors and prototype methods as native functions and inspecting the objects,
 * property flags and pending exceptions they leave. The Boolean cases check that a plain call
 * converts its argument to a Bool value, while constructing wraps that truth in an object whose
 * toString and valueOf read the stored primitive back. The Error cases check each error
 * constructor, the objects it makes, and how toString joins name and message. Tests that expect a
 * throw read the exception text with TakeThrown and check that the refused call left its result
 * Undefined.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/js/builtin_objects/js_builtin_objects.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_realm.h"
#include "engine/js/js_runtime.h"
#include "tests/js/js_test_support.h"

namespace js_boolean_error_test {

using namespace valuetest;
using jstest::RuntimeTest;

namespace {

// The flag set that the error prototypes' name and toString, and each instance's slot 0, are
// expected to carry: configurable and writable together, with no other bit.
constexpr uint32_t kCW = ValueFlag::Configurable | ValueFlag::Writable;

// Fixture adding a helper for string results, which come back as values holding a string the
// caller must release.
class BooleanAndErrors : public RuntimeTest {
protected:
    // The text of a string result, released.
    static std::string Take(ScriptValue v) {
        // The text is copied out before the clear, because clearing releases the string the value
        // refers to.
        const std::string text = Text(v);
        ScriptValue_Clear(&v);
        return text;
    }
};

}  // namespace

TEST_F(BooleanAndErrors, BooleanCalledConvertsConstructedWraps) {
    // Each case runs twice, once calling Boolean as a plain function and once constructing with
    // it, and both must agree on the truth value.
    DVObjectBase* boolean = Global("Boolean");
    Held empty(Str(""));
    Held zero(Str("0"));
    DVObjectBase* object = NewObject();
    struct Case {
        const char* what;
        std::vector<ScriptValue> args;
        bool expected;
    };
    // Only non-empty strings, nonzero numbers and objects are truthy: the string "0" is true
    // because it is not empty, while NaN, zero, undefined and null are false.
    const Case cases[] = {
        {"no argument", {}, false},
        {"empty string", {empty.value}, false},
        {"the digit zero", {zero.value}, true},
        {"NaN", {Real(std::nan(""))}, false},
        {"zero", {Real(0)}, false},
        {"a number", {Real(-2)}, true},
        {"an object", {ObjectValue(object)}, true},
        {"undefined", {OfKind(ValueKind::Undefined)}, false},
        {"null", {OfKind(ValueKind::Null)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A Bool result keeps its truth in the real field, so any nonzero value means true.
        const ScriptValue called = Invoke(global_, boolean, c.args);
        ASSERT_TRUE(called.is(ValueKind::Bool));
        EXPECT_EQ(called.real != 0, c.expected);
        const ScriptValue made = Construct(boolean, c.args);
        ASSERT_TRUE(made.is(ValueKind::Object));
        EXPECT_STREQ(made.obj->className, "Boolean");
        EXPECT_EQ(made.obj->prototype, JS_Intrinsic(JSIntrinsic::BooleanPrototype));
        // The wrapper's toString must name the same truth value the plain call returned.
        EXPECT_EQ(Take(CallMethod(made.obj, "toString")), c.expected ? "true" : "false");
        const ScriptValue value = CallMethod(made.obj, "valueOf");
        ASSERT_TRUE(value.is(ValueKind::Bool));
        EXPECT_EQ(value.real != 0, c.expected);
    }
    // No case, including the object and undefined ones, may leave an exception pending.
    EXPECT_FALSE(Threw());
}

TEST_F(BooleanAndErrors, BooleanMethodsOnThePrototypeAndOnOtherObjects) {
    // The prototype carries the class name and false.
    EXPECT_EQ(Take(CallMethod(JS_Intrinsic(JSIntrinsic::BooleanPrototype), "toString")), "false");
    const ScriptValue value = CallMethod(JS_Intrinsic(JSIntrinsic::BooleanPrototype), "valueOf");
    EXPECT_TRUE(value.is(ValueKind::Bool));
    EXPECT_EQ(value.real, 0.0);
    // Method attributes: none at all.
    EXPECT_EQ(Own(JS_Intrinsic(JSIntrinsic::BooleanPrototype), "toString").flags, 0u);
    EXPECT_EQ(Own(JS_Intrinsic(JSIntrinsic::BooleanPrototype), "[[PrimitiveValue]]").flags, 0u);

    // The two methods are fetched once and applied to receivers that are not Booleans, showing
    // that they check the receiver's class before reading it.
    DVObjectBase* toString = GetObject(JS_Intrinsic(JSIntrinsic::BooleanPrototype), "toString");
    DVObjectBase* valueOf = GetObject(JS_Intrinsic(JSIntrinsic::BooleanPrototype), "valueOf");
    const ScriptValue number = Construct(Global("Number"), {Real(5)});
    ASSERT_TRUE(number.is(ValueKind::Object));
    struct Case {
        const char* what;
        DVObjectBase* self;
        DVObjectBase* method;
        const char* thrown;
    };
    const Case cases[] = {
        {"toString on a Number wrapper", number.obj, toString,
         "TypeError: Boolean.toString : object is not a Boolean"},
        {"valueOf on a Number wrapper", number.obj, valueOf, "TypeError: Boolean.valueOf : object is not a Boolean"},
        {"toString on a plain object", NewObject(), toString, "TypeError: Boolean.toString : object is not a Boolean"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptValue result = Invoke(c.self, c.method);
        EXPECT_EQ(TakeThrown(), c.thrown);
        // A refused receiver leaves the call's result Undefined rather than a partial value.
        EXPECT_TRUE(result.is(ValueKind::Undefined));
    }
    // A Boolean object without a primitive value.
    DVObjectBase* bare = NewObject();
    // Setting the class name alone lets the object pass the receiver check without holding any
    // [[PrimitiveValue]].
    bare->className = "Boolean";
    EXPECT_EQ(Take(Invoke(bare, toString)), "unknown-bool");
    ScriptValue untouched = Real(3);
    // valueOf is called directly so the result slot can be preset: with no primitive value it
    // writes nothing, and the Real 3 survives.
    JS_BooleanProto_ValueOf(untouched, reinterpret_cast<CInstance*>(bare), nullptr, 0, nullptr);
    EXPECT_TRUE(untouched.is(ValueKind::Real));
    EXPECT_EQ(untouched.real, 3.0);
    // Only a stored zero reads as false: NaN is true.
    DVObjectBase* odd = NewObject();
    odd->className = "Boolean";
    // Flags 0 match the attributes the prototype's own [[PrimitiveValue]] carries.
    odd->AddRealProperty("[[PrimitiveValue]]", std::nan(""), 0);
    EXPECT_EQ(Take(Invoke(odd, toString)), "true");
    const ScriptValue oddValue = Invoke(odd, valueOf);
    EXPECT_TRUE(oddValue.is(ValueKind::Bool));
    EXPECT_EQ(oddValue.real, 1.0);
}

TEST_F(BooleanAndErrors, EachErrorTypeMakesErrorsWithItsNameAndPrototype) {
    // Every one of the seven constructors is checked for the same layout of constructor, prototype
    // and instances.
    const char* const kTypes[] = {"Error",          "EvalError",   "RangeError", "ReferenceError",
                                  "SyntaxError",    "TypeError",   "URIError"};
    Held bad(Str("bad"));
    for (const char* type : kTypes) {
        SCOPED_TRACE(type);
        DVObjectBase* constructor = Global(type);
        ASSERT_TRUE(JS_IsFunctionObject(constructor));
        EXPECT_EQ(Own(constructor, "length").real, 0.0);
        // The constructor's slot 0 holds its prototype, whose own name is the constructor's name
        // and whose own message is empty.
        DVObjectBase* prototype = constructor->FindSlot(0)->obj;
        EXPECT_EQ(Text(Own(prototype, "name")), type);
        EXPECT_EQ(Own(prototype, "name").flags, kCW);
        EXPECT_EQ(Text(Own(prototype, "message")), "");
        EXPECT_EQ(Own(prototype, "toString").flags, kCW);
        EXPECT_TRUE(JS_IsFunctionObject(Own(prototype, "toString").obj));
        // Called and constructed alike.
        for (const ScriptValue& error : {Invoke(global_, constructor, {bad.value}), Construct(constructor, {bad.value})}) {
            ASSERT_TRUE(error.is(ValueKind::Object));
            DVObjectBase* e = error.obj;
            // Every error kind shares the class name "Error"; the kind shows only in the prototype
            // link and the name property.
            EXPECT_STREQ(e->className, "Error");
            EXPECT_EQ(e->prototype, prototype);
            EXPECT_TRUE(e->IsExtensible());
            // The instance's name, message and callstack are own strings carrying none of the
            // attribute bits.
            for (const char* field : {"name", "message", "callstack"}) {
                SCOPED_TRACE(field);
                EXPECT_TRUE(Own(e, field).is(ValueKind::String));
                EXPECT_EQ(Own(e, field).flags, 0u);
            }
            EXPECT_EQ(Text(Own(e, "name")), type);
            EXPECT_EQ(Text(Own(e, "message")), "bad");
            EXPECT_EQ(Text(Own(e, "callstack")), "");
            // The prototype slot: a new object whose "constructor" is the error.
            const ScriptValue* slot = e->FindSlot(0);
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(slot->flags, kCW);
            EXPECT_EQ(slot->obj->prototype, JS_Intrinsic(JSIntrinsic::ObjectPrototype));
            EXPECT_EQ(Own(slot->obj, "constructor").obj, e);
            EXPECT_EQ(Own(slot->obj, "constructor").flags, kCW);
            // toString joins name and message with ": ", so "RangeError" and "bad" give
            // "RangeError: bad".
            EXPECT_EQ(Take(CallMethod(e, "toString")), std::string(type) + ": bad");
        }
    }
    // The EvalError prototype owns a toString and inherits one.
    EXPECT_NE(GetObject(JS_Intrinsic(JSIntrinsic::EvalErrorPrototype)->prototype, "toString"), nullptr);
    // The EvalError prototype's own toString must be a different function object from the Error
    // prototype's.
    EXPECT_NE(GetObject(JS_Intrinsic(JSIntrinsic::EvalErrorPrototype), "toString"),
              GetObject(JS_Intrinsic(JSIntrinsic::ErrorPrototype), "toString"));
    EXPECT_FALSE(Threw());
}

TEST_F(BooleanAndErrors, ErrorToStringJoinsNameAndMessage) {
    DVObjectBase* error = Global("Error");
    // With no argument the message is the empty string, so toString writes the name alone.
    const ScriptValue plain = Construct(error);
    EXPECT_EQ(Text(Own(plain.obj, "message")), "");
    EXPECT_EQ(Take(CallMethod(plain.obj, "toString")), "Error");
    Held oops(Str("oops"));
    Held empty(Str(""));
    struct Case {
        const char* what;
        const char* name;     // written over the error's own name
        const char* message;  // its message
        const char* expected;
    };
    // The separator appears only when both parts are non-empty: an empty name leaves the bare
    // message, and both empty give "".
    const Case cases[] = {
        {"both", "Custom", "oops", "Custom: oops"},
        {"name only", "Custom", "", "Custom"},
        {"message only", "", "oops", "oops"},
        {"neither", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScriptValue e = Construct(error);
        // Own name and message are written over the constructor's, showing that toString reads
        // them at call time.
        e.obj->AddStringProperty("name", c.name, 0);
        e.obj->AddStringProperty("message", c.message, 0);
        EXPECT_EQ(Take(CallMethod(e.obj, "toString")), c.expected);
    }
    // The error prototypes themselves (class "[[Error]]") are refused.
    for (DVObjectBase* prototype :
         {JS_Intrinsic(JSIntrinsic::ErrorPrototype), JS_Intrinsic(JSIntrinsic::TypeErrorPrototype)}) {
        ScriptValue result = CallMethod(prototype, "toString");
        EXPECT_EQ(TakeThrown(), "TypeError: NoMessage");
        EXPECT_TRUE(result.is(ValueKind::Undefined));
    }
}

TEST_F(BooleanAndErrors, RuntimeThrowsUseTheErrorPrototypes) {
    // The runtime's own throw helper must build the same kind of error object a script would,
    // linked to the matching prototype.
    JS_ThrowRangeError("out of range");
    ASSERT_TRUE(Threw());
    // The pending exception is read before TakeThrown so the thrown object can still be inspected.
    DVObjectBase* thrown = JS_ExceptionValue().obj;
    EXPECT_EQ(thrown->prototype, JS_Intrinsic(JSIntrinsic::RangeErrorPrototype));
    EXPECT_EQ(Take(CallMethod(thrown, "toString")), "RangeError: out of range");
    // The exception's text is the same string its toString produces.
    EXPECT_EQ(TakeThrown(), "RangeError: out of range");
}

}  // namespace js_boolean_error_test
