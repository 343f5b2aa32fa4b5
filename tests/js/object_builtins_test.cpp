/*
 * Exercises the Object constructor, its static reflection functions and the Object prototype
 * methods by calling them as script functions through the runtime fixture. The ObjectBuiltins
 * fixture looks up the global Object once in SetUp. Reflect calls a named method on that
 * constructor, Names reads an Array result back through its length and index properties, and
 * Descriptor builds the descriptor objects that defineProperty and defineProperties consume.
 * Failures are checked by reading the pending exception text, which in every refused case here is
 * "TypeError: NoMessage", together with the undefined result the call leaves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/js/builtin_objects/js_builtin_objects.h"
#include "engine/js/js_function.h"
#include "engine/js/js_realm.h"
#include "engine/js/js_runtime.h"
#include "tests/capture_console.h"
#include "tests/js/js_test_support.h"

namespace js_object_builtins_test {

using namespace valuetest;
using jstest::RuntimeTest;

namespace {

// Attribute masks for properties the tests build: kECW is a fully open property, kCW one hidden
// from enumeration, kE one that is only enumerable.
constexpr uint32_t kE = ValueFlag::Enumerable;
constexpr uint32_t kCW = ValueFlag::Configurable | ValueFlag::Writable;
constexpr uint32_t kECW = kE | kCW;

// Builtin routine used as an accessor's getter; it ignores its arguments and always answers 9,
// which the freeze test reads back through the frozen accessor.
void Getter(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(9); }

class ObjectBuiltins : public RuntimeTest {
protected:
    // The base fixture's setup runs first, so the global lookup happens in a prepared runtime.
    void SetUp() override {
        RuntimeTest::SetUp();
        object_ = Global("Object");
    }
    // Object.<name>(args...)
    ScriptValue Reflect(const char* name, std::vector<ScriptValue> args) { return CallMethod(object_, name, args); }
    // The elements of an Array object of names.
    static std::vector<std::string> Names(const ScriptValue& array) {
        std::vector<std::string> names;
        // A non-object, such as the undefined left by a call that threw, gives an empty list, so
        // comparisons fail cleanly instead of dereferencing a null object.
        if (!array.is(ValueKind::Object)) return names;
        // The length is read as a real and truncated; the elements are then read by their decimal
        // names "0", "1" and so on.
        const int32_t n = static_cast<int32_t>(Get(array.obj, "length").real);
        for (int32_t i = 0; i < n; ++i) names.push_back(Text(Get(array.obj, std::to_string(i).c_str())));
        return names;
    }
    // Takes a copy and sorts it, so lists whose order the engine does not fix can still be
    // compared.
    static std::vector<std::string> Sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    // A descriptor object {value: v, writable, enumerable, configurable}.
    DVObjectBase* Descriptor(ScriptValue value, bool w, bool e, bool c) {
        DVObjectBase* d = NewObject();
        // The four fields are themselves open (kECW) properties; the requested attributes are
        // carried by the boolean values, not by the fields' flags.
        d->AddValueProperty("value", &value, kECW);
        d->AddBoolProperty("writable", w, kECW);
        d->AddBoolProperty("enumerable", e, kECW);
        d->AddBoolProperty("configurable", c, kECW);
        return d;
    }
    // The global Object constructor, filled in by SetUp.
    DVObjectBase* object_ = nullptr;
};

}  // namespace

// Calling Object as a function and constructing it with new must agree: a primitive is wrapped in
// its wrapper class, undefined, null or no argument yields a fresh plain object, and an object
// argument comes back unchanged.
TEST_F(ObjectBuiltins, ConstructorCalledAndConstructed) {
    DVObjectBase* o = NewObject();
    struct Case {
        const char* what;
        std::vector<ScriptValue> args;
        const char* calledClass;       // class of the result of Object(...)
        const char* constructedClass;  // of new Object(...)
        bool same;                     // the argument itself comes back
    };
    const Case cases[] = {
        {"a number", {Real(5)}, "Number", "Number", false},
        {"a bool", {OfKind(ValueKind::Bool)}, "Boolean", "Boolean", false},
        {"undefined", {OfKind(ValueKind::Undefined)}, "Object", "Object", false},
        {"null", {OfKind(ValueKind::Null)}, "Object", "Object", false},
        {"nothing", {}, "Object", "Object", false},
        {"an object", {ObjectValue(o)}, "Object", "Object", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScriptValue called = Invoke(global_, object_, c.args);
        const ScriptValue constructed = Construct(object_, c.args);
        // Both results must be objects; identity with o separates "returned as is" from "newly
        // made".
        for (const ScriptValue* v : {&called, &constructed}) {
            ASSERT_TRUE(v->is(ValueKind::Object));
            if (c.same) EXPECT_EQ(v->obj, o);
            else EXPECT_NE(v->obj, o);
        }
        EXPECT_STREQ(called.obj->className, c.calledClass);
        EXPECT_STREQ(constructed.obj->className, c.constructedClass);
        // Only freshly made plain objects are checked against the Object prototype; the wrapper's
        // prototype is checked below.
        if (std::string(c.constructedClass) == "Object" && !c.same) {
            EXPECT_EQ(constructed.obj->prototype, JS_Intrinsic(JSIntrinsic::ObjectPrototype));
        }
    }
    // The Number wrapper keeps its primitive in the internal [[PrimitiveValue]] property, here 5.
    const ScriptValue number = Construct(object_, {Real(5)});
    EXPECT_EQ(Own(number.obj, "[[PrimitiveValue]]").real, 5.0);
    EXPECT_EQ(number.obj->prototype, JS_Intrinsic(JSIntrinsic::NumberPrototype));
    EXPECT_FALSE(Threw());
}

// Each of the thirteen functions, create included, is handed the number 5 where an object is
// required and must throw a TypeError and return undefined.
TEST_F(ObjectBuiltins, ReflectionRefusesValuesThatAreNoObjects) {
    const char* const kNames[] = {"getPrototypeOf", "getOwnPropertyDescriptor", "getOwnPropertyNames", "keys",
                                  "defineProperty", "defineProperties",        "seal",                "freeze",
                                  "preventExtensions", "isSealed",             "isFrozen",            "isExtensible",
                                  "create"};
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        ScriptValue result = Reflect(name, {Real(5)});
        EXPECT_EQ(TakeThrown(), "TypeError: NoMessage");
        EXPECT_TRUE(result.is(ValueKind::Undefined));
    }
}

TEST_F(ObjectBuiltins, PrototypesAndCreate) {
    // The Object prototype ends the chain, so its own prototype reads as null.
    const ScriptValue top = Reflect("getPrototypeOf", {ObjectValue(JS_Intrinsic(JSIntrinsic::ObjectPrototype))});
    EXPECT_TRUE(top.is(ValueKind::Null));
    DVObjectBase* o = NewObject();
    EXPECT_EQ(Reflect("getPrototypeOf", {ObjectValue(o)}).obj, JS_Intrinsic(JSIntrinsic::ObjectPrototype));

    // create(p, {x: {value: 1}}): a new object inheriting from p that owns x.
    DVObjectBase* p = NewObject();
    DVObjectBase* properties = NewObject();
    DVObjectBase* x = NewObject();
    x->AddRealProperty("value", 1, kECW);
    properties->AddObjectProperty("x", x, kECW);
    const ScriptValue made = Reflect("create", {ObjectValue(p), ObjectValue(properties)});
    ASSERT_TRUE(made.is(ValueKind::Object));
    EXPECT_EQ(made.obj->prototype, p);
    EXPECT_EQ(Own(made.obj, "x").real, 1.0);
    // The descriptor for x gives only a value, so writable, enumerable and configurable all
    // default to false and the flags are 0.
    EXPECT_EQ(Own(made.obj, "x").flags, 0u);
    // The properties land on the new object, not on the prototype p.
    EXPECT_TRUE(Own(p, "x").is(ValueKind::Unset));
    // A null prototype still yields an object of class Object, just with no prototype at all.
    const ScriptValue orphan = Reflect("create", {OfKind(ValueKind::Null)});
    ASSERT_TRUE(orphan.is(ValueKind::Object));
    EXPECT_EQ(orphan.obj->prototype, nullptr);
    EXPECT_STREQ(orphan.obj->className, "Object");
    EXPECT_FALSE(Threw());
}

// o holds an enumerable, a non-enumerable and an internal [[PrimitiveValue]] property; child
// inherits from o and owns one property of its own.
TEST_F(ObjectBuiltins, KeysAndOwnPropertyNamesListOwnNamesOnly) {
    DVObjectBase* o = NewObject();
    o->AddRealProperty("shown", 1, kECW);
    o->AddRealProperty("hidden", 2, kCW);
    o->AddRealProperty("[[PrimitiveValue]]", 3, kECW);
    DVObjectBase* child = NewObject();
    child->prototype = o;
    child->AddRealProperty("own", 4, kECW);
    const ScriptValue all = Reflect("getOwnPropertyNames", {ObjectValue(o)});
    ASSERT_TRUE(all.is(ValueKind::Object));
    EXPECT_STREQ(all.obj->className, "Array");
    // getOwnPropertyNames lists the hidden property but not the internal one; the list is sorted
    // because its order is not asserted.
    EXPECT_EQ(Sorted(Names(all)), (std::vector<std::string>{"hidden", "shown"}));
    // Each name is an enumerable, configurable, writable element.
    const ScriptValue first = Get(all.obj, "0");
    EXPECT_EQ(first.flags, kECW);
    // keys drops the non-enumerable name, and for child lists only its own name, not those
    // inherited from o.
    EXPECT_EQ(Names(Reflect("keys", {ObjectValue(o)})), (std::vector<std::string>{"shown"}));
    EXPECT_EQ(Names(Reflect("keys", {ObjectValue(child)})), (std::vector<std::string>{"own"}));
    EXPECT_TRUE(Names(Reflect("keys", {ObjectValue(NewObject())})).empty());
    // Index names of an element store follow the named properties.
    const ScriptValue array = Reflect("getOwnPropertyNames", {ObjectValue(o)});
    // The two-element array answers only its indices "0" and "1"; its length is not listed.
    EXPECT_EQ(Names(Reflect("keys", {array})), (std::vector<std::string>{"0", "1"}));
}

TEST_F(ObjectBuiltins, DescriptorsInAndOut) {
    DVObjectBase* o = NewObject();
    // writable true, enumerable false, configurable true, so the stored flags must come out as
    // kCW.
    DVObjectBase* d = Descriptor(Real(8), true, false, true);
    Held name(Str("p"));
    const ScriptValue same = Reflect("defineProperty", {ObjectValue(o), name.value, ObjectValue(d)});
    EXPECT_EQ(same.obj, o);
    EXPECT_EQ(Own(o, "p").real, 8.0);
    EXPECT_EQ(Own(o, "p").flags, kCW);
    const ScriptValue back = Reflect("getOwnPropertyDescriptor", {ObjectValue(o), name.value});
    ASSERT_TRUE(back.is(ValueKind::Object));
    EXPECT_EQ(Get(back.obj, "value").real, 8.0);
    // The attributes come back as numbers, 1 for true and 0 for false.
    EXPECT_EQ(Get(back.obj, "writable").real, 1.0);
    EXPECT_EQ(Get(back.obj, "enumerable").real, 0.0);
    EXPECT_EQ(Get(back.obj, "configurable").real, 1.0);
    Held missing(Str("missing"));
    // An absent name yields undefined rather than a descriptor object.
    EXPECT_TRUE(Reflect("getOwnPropertyDescriptor", {ObjectValue(o), missing.value}).is(ValueKind::Undefined));
    // A number names the property by its text.
    o->AddRealProperty("3", 33, kECW);
    const ScriptValue byNumber = Reflect("getOwnPropertyDescriptor", {ObjectValue(o), Real(3)});
    EXPECT_EQ(Get(byNumber.obj, "value").real, 33.0);

    // Redefining a fixed property is refused; a descriptor that is no object too.
    DVObjectBase* fixed = Descriptor(Real(1), false, false, false);
    Held f(Str("fixed"));
    // The first definition creates "fixed" with all attributes false; the second, with another
    // value, must be refused.
    Reflect("defineProperty", {ObjectValue(o), f.value, ObjectValue(fixed)});
    EXPECT_FALSE(Threw());
    DVObjectBase* change = Descriptor(Real(2), false, false, false);
    ScriptValue refused = Reflect("defineProperty", {ObjectValue(o), f.value, ObjectValue(change)});
    EXPECT_EQ(TakeThrown(), "TypeError: NoMessage");
    EXPECT_TRUE(refused.is(ValueKind::Undefined));
    // The refusal leaves the old value 1 in place.
    EXPECT_EQ(Own(o, "fixed").real, 1.0);
    // A third argument that is a number rather than a descriptor object is refused the same way.
    Reflect("defineProperty", {ObjectValue(o), f.value, Real(1)});
    EXPECT_EQ(TakeThrown(), "TypeError: NoMessage");
}

// defineProperties takes only the enumerable entries of its list: "skipped" has kCW, so it is
// ignored, while "b" with every attribute false is defined with flags 0.
TEST_F(ObjectBuiltins, DefinePropertiesTakesEveryEnumerableEntry) {
    DVObjectBase* o = NewObject();
    DVObjectBase* properties = NewObject();
    properties->AddObjectProperty("a", Descriptor(Real(1), true, true, true), kECW);
    properties->AddObjectProperty("b", Descriptor(Real(2), false, false, false), kECW);
    properties->AddObjectProperty("skipped", Descriptor(Real(3), true, true, true), kCW);
    EXPECT_EQ(Reflect("defineProperties", {ObjectValue(o), ObjectValue(properties)}).obj, o);
    EXPECT_EQ(Own(o, "a").flags, kECW);
    EXPECT_EQ(Own(o, "b").flags, 0u);
    EXPECT_TRUE(Own(o, "skipped").is(ValueKind::Unset));
    // An entry that is no descriptor: nothing at all is defined.
    DVObjectBase* fresh = NewObject();
    DVObjectBase* broken = NewObject();
    broken->AddObjectProperty("good", Descriptor(Real(1), true, true, true), kECW);
    broken->AddRealProperty("bad", 5, kECW);
    Reflect("defineProperties", {ObjectValue(fresh), ObjectValue(broken)});
    EXPECT_EQ(TakeThrown(), "TypeError: NoMessage");
    // Even the valid "good" entry is absent after the failure on "bad".
    EXPECT_TRUE(Own(fresh, "good").is(ValueKind::Unset));
    // Primitives and missing lists.
    Held text(Str("abc"));
    struct Case {
        const char* what;
        ScriptValue list;
        const char* logged;
    };
    // A number or string list logs a conversion message before throwing; undefined and null throw
    // without logging.
    const Case cases[] = {
        {"a number", Real(5), "should be converting this to a Boolean or Number but they don't exist yet"},
        {"a string", text.value, "should be converting this to a String but they don't exist yet"},
        {"undefined", OfKind(ValueKind::Undefined), ""},
        {"null", OfKind(ValueKind::Null), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::CaptureConsole console;
        // The console is swapped in only around the call and restored at once, so just that call's
        // output is captured and later tests log to the real console.
        tagIConsole* saved = MainConsole;
        MainConsole = &console;
        Reflect("defineProperties", {ObjectValue(NewObject()), c.list});
        MainConsole = saved;
        EXPECT_EQ(TakeThrown(), "TypeError: NoMessage");
        EXPECT_EQ(console.text, c.logged);
    }
}

TEST_F(ObjectBuiltins, SealFreezeAndPreventExtensions) {
    // Each object has an open data property, a non-enumerable one and an enumerable builtin
    // accessor, so seal and freeze can be compared on the same shape.
    auto make = [&] {
        DVObjectBase* o = NewObject();
        o->AddRealProperty("data", 1, kECW);
        o->AddRealProperty("hidden", 2, kCW);
        o->AddObjectProperty("acc", JS_MakeBuiltinAccessor(Getter, nullptr), kECW);
        return o;
    };
    // The test functions are read through their numeric value, nonzero meaning true.
    auto isTrue = [&](const char* test, DVObjectBase* o) { return Reflect(test, {ObjectValue(o)}).real != 0; };

    DVObjectBase* sealed = make();
    // seal returns its argument, clears only Configurable on each property and stops extension.
    EXPECT_EQ(Reflect("seal", {ObjectValue(sealed)}).obj, sealed);
    EXPECT_EQ(Own(sealed, "data").flags, kE | ValueFlag::Writable);
    EXPECT_EQ(Own(sealed, "hidden").flags, ValueFlag::Writable);
    EXPECT_FALSE(sealed->IsExtensible());
    EXPECT_TRUE(isTrue("isSealed", sealed));
    // Sealed but not frozen, since "data" is still writable.
    EXPECT_FALSE(isTrue("isFrozen", sealed));

    DVObjectBase* frozen = make();
    Reflect("freeze", {ObjectValue(frozen)});
    // freeze clears both Configurable and Writable, leaving Enumerable where it was.
    EXPECT_EQ(Own(frozen, "data").flags, kE);
    EXPECT_EQ(Own(frozen, "hidden").flags, 0u);
    EXPECT_EQ(Own(frozen, "acc").flags, kE);  // the accessor's bits are cleared too
    const ScriptValue accessor = Own(frozen, "acc");
    // After freezing the property is still an accessor pair, and reading it still runs Getter for
    // 9.
    EXPECT_TRUE(JS_IsAccessorPair(&accessor));
    EXPECT_EQ(Get(frozen, "acc").real, 9.0);
    EXPECT_TRUE(isTrue("isFrozen", frozen));
    EXPECT_TRUE(isTrue("isSealed", frozen));
    EXPECT_FALSE(isTrue("isExtensible", frozen));

    // Only enumerable properties are examined; an extensible object is never
    // sealed or frozen.
    DVObjectBase* quiet = NewObject();
    // The only property is non-enumerable, so nothing is examined and the non-extensible object
    // counts as both frozen and sealed although w stays writable and configurable.
    quiet->AddRealProperty("w", 1, kCW);
    Reflect("preventExtensions", {ObjectValue(quiet)});
    EXPECT_FALSE(quiet->IsExtensible());
    EXPECT_TRUE(isTrue("isFrozen", quiet));
    EXPECT_TRUE(isTrue("isSealed", quiet));
    DVObjectBase* empty = NewObject();
    // An empty object is still extensible, so it is neither frozen nor sealed.
    EXPECT_FALSE(isTrue("isFrozen", empty));
    EXPECT_FALSE(isTrue("isSealed", empty));
    EXPECT_TRUE(isTrue("isExtensible", empty));
    // The tests answer booleans.
    EXPECT_TRUE(Reflect("isFrozen", {ObjectValue(empty)}).is(ValueKind::Bool));
    // Nothing can be added once extensions are prevented.
    DVObjectBase* d = Descriptor(Real(1), true, true, true);
    Held added(Str("added"));
    // quiet is no longer extensible, so defining a new name throws.
    Reflect("defineProperty", {ObjectValue(quiet), added.value, ObjectValue(d)});
    EXPECT_EQ(TakeThrown(), "TypeError: NoMessage");
    // Reading the thrown text consumed the exception; nothing is left pending.
    EXPECT_FALSE(Threw());
}

TEST_F(ObjectBuiltins, PrototypeMethods) {
    DVObjectBase* o = NewObject();
    o->AddRealProperty("three", 3, kECW);
    const ScriptValue undefinedValue = ScriptValue::Undefined();
    o->AddValueProperty("nothing", &undefinedValue, kECW);
    o->AddRealProperty("hidden", 1, kCW);
    DVObjectBase* child = NewObject();
    child->prototype = o;
    Held three(Str("three"));
    Held nothing(Str("nothing"));
    Held hidden(Str("hidden"));
    Held absent(Str("absent"));
    // hasOwnProperty: any own property, undefined value included.
    struct Own {
        const char* what;
        DVObjectBase* self;
        ScriptValue name;
        bool has;
        double enumerable;
    };
    // The undefined-valued property was added with kECW yet counts as owned while answering 0 for
    // enumerable; the inherited case shows hasOwnProperty ignores the prototype chain.
    const Own cases[] = {
        {"own number", o, three.value, true, 1},
        {"own undefined", o, nothing.value, true, 0},
        {"own hidden", o, hidden.value, true, 0},
        {"absent", o, absent.value, false, 0},
        {"inherited", child, three.value, false, 0},
    };
    for (const Own& c : cases) {
        SCOPED_TRACE(c.what);
        const ScriptValue has = CallMethod(c.self, "hasOwnProperty", {c.name});
        ASSERT_TRUE(has.is(ValueKind::Bool));
        EXPECT_EQ(has.real != 0, c.has);
        const ScriptValue enumerable = CallMethod(c.self, "propertyIsEnumerable", {c.name});
        ASSERT_TRUE(enumerable.is(ValueKind::Real));  // a number, not a boolean
        EXPECT_EQ(enumerable.real, c.enumerable);
    }
    // isPrototypeOf walks the argument's chain from its prototype.
    auto isPrototypeOf = [&](DVObjectBase* self, ScriptValue v) { return CallMethod(self, "isPrototypeOf", {v}).real; };
    // o is child's prototype and the Object prototype sits further up, so both answer 1; an object
    // is not its own prototype, the reverse relation fails, and a primitive argument answers 0.
    EXPECT_EQ(isPrototypeOf(o, ObjectValue(child)), 1.0);
    EXPECT_EQ(isPrototypeOf(JS_Intrinsic(JSIntrinsic::ObjectPrototype), ObjectValue(child)), 1.0);
    EXPECT_EQ(isPrototypeOf(o, ObjectValue(o)), 0.0);
    EXPECT_EQ(isPrototypeOf(child, ObjectValue(o)), 0.0);
    EXPECT_EQ(isPrototypeOf(o, Real(5)), 0.0);
    // valueOf gives the object itself.
    EXPECT_EQ(CallMethod(o, "valueOf").obj, o);
    EXPECT_FALSE(Threw());
}

TEST_F(ObjectBuiltins, ToStringReportsTheClassName) {
    // The Object prototype's toString is taken once and applied to each case's object as this.
    DVObjectBase* toString = GetObject(JS_Intrinsic(JSIntrinsic::ObjectPrototype), "toString");
    const ScriptValue number = Construct(Global("Number"), {Real(1)});
    struct Case {
        const char* what;
        DVObjectBase* self;
        const char* expected;
    };
    // The prototypes report the class names "[[Array]]" and "[[Object]]", and a constructed
    // TypeError reports "Error".
    const Case cases[] = {
        {"a plain object", NewObject(), "[object Object]"},
        {"a function", toString, "[object Function]"},
        {"the Array prototype", JS_Intrinsic(JSIntrinsic::ArrayPrototype), "[object [[Array]]]"},
        {"the Object prototype", JS_Intrinsic(JSIntrinsic::ObjectPrototype), "[object [[Object]]]"},
        {"Math", Global("Math"), "[object Math]"},
        {"JSON", Global("JSON"), "[object JSON]"},
        {"a Number wrapper", number.obj, "[object Number]"},
        {"an error", Construct(Global("TypeError")).obj, "[object Error]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptValue text = Invoke(c.self, toString);
        EXPECT_EQ(Text(text), c.expected);
        // Each call returns a new string value, released here before the next case.
        ScriptValue_Clear(&text);
    }
    // toLocaleString runs the toString the object finds: the Object
    // prototype's, or its own.
    for (DVObjectBase* self : {NewObject(), Global("Math"), JS_Intrinsic(JSIntrinsic::ObjectPrototype)}) {
        ScriptValue local = CallMethod(self, "toLocaleString");
        ScriptValue direct = Invoke(self, toString);
        EXPECT_EQ(Text(local), Text(direct));
        ScriptValue_Clear(&local);
        ScriptValue_Clear(&direct);
    }
    DVObjectBase* custom = NewObject();
    // The borrowed Boolean toString needs the Boolean class and a [[PrimitiveValue]], so
    // toLocaleString on this object answers "true".
    custom->AddObjectProperty("toString", GetObject(JS_Intrinsic(JSIntrinsic::BooleanPrototype), "toString"), kCW);
    custom->className = "Boolean";
    custom->AddBoolProperty("[[PrimitiveValue]]", true, 0);
    ScriptValue local = CallMethod(custom, "toLocaleString");
    EXPECT_EQ(Text(local), "true");
    ScriptValue_Clear(&local);
    EXPECT_FALSE(Threw());
    // toLocaleString with a toString that is not callable.
    DVObjectBase* odd = NewObject();
    // A toString that is a number is not callable, so toLocaleString throws.
    odd->AddRealProperty("toString", 4, kECW);
    CallMethod(odd, "toLocaleString");
    EXPECT_EQ(TakeThrown(), "TypeError: NoMessage");
    DVObjectBase* bare = NewObject();
    // With no prototype the object has no toString at all, so the prototype's toLocaleString,
    // called with it as this, throws too.
    bare->prototype = nullptr;
    Invoke(bare, GetObject(JS_Intrinsic(JSIntrinsic::ObjectPrototype), "toLocaleString"));
    EXPECT_EQ(TakeThrown(), "TypeError: NoMessage");
}

}  // namespace js_object_builtins_test
