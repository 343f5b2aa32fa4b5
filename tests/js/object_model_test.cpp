/*
 * Exercises the object model directly through the engine's C functions: the attribute rules of
 * JS_DefineProperty, lookup along prototype chains with accessors and get-own hooks, deletion,
 * conversion between descriptors and descriptor objects, SameValue, arguments objects, native and
 * builtin accessors, instance accessors from the builtin variable table, global builtin names and
 * the resource object. AccessorDescriptor builds accessor descriptors, and the two globals record
 * the this pointer and argument that accessor routines were called with; tests reset them before a
 * check so a call can be detected. Tests that change shared state (the variable table, the global
 * object, the resource families) restore it before they end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/js/ecma_conversions.h"
#include "engine/js/js_object.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/gc.h"
#include "tests/js/js_test_support.h"

namespace js_object_model_test {

using namespace valuetest;
using jstest::JSTest;

namespace {

// Single attribute bits, combined per case.
constexpr uint32_t E = ValueFlag::Enumerable;
constexpr uint32_t C = ValueFlag::Configurable;
constexpr uint32_t W = ValueFlag::Writable;

using ObjectModel = JSTest;

// An accessor descriptor whose pair holds the given getter and setter.
ScriptValue AccessorDescriptor(DVObjectBase* getter, DVObjectBase* setter, uint32_t flags) {
    // Slot 0 of the pair holds the getter and slot 1 the setter, each marked with the Accessor
    // kind; a null argument leaves that slot as JS_MakeAccessorPair made it, and the descriptor
    // itself is an Object-kind value whose flags are the attributes.
    DVObjectBase* pair = JS_MakeAccessorPair();
    if (getter) {
        pair->slots[0].obj = getter;
        pair->slots[0].setKind(ValueKind::Accessor);
    }
    if (setter) {
        pair->slots[1].obj = setter;
        pair->slots[1].setKind(ValueKind::Accessor);
    }
    ScriptValue d;
    d.obj = pair;
    d.flags = flags;
    d.setKind(ValueKind::Object);
    return d;
}

// Written by the routines below; a setter called without arguments records -1.
double g_SetterGot = 0;
DVObjectBase* g_AccessorThis = nullptr;

void Getter42(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    // The object passed as this arrives as a CInstance pointer and is recorded as the object it
    // is.
    g_AccessorThis = reinterpret_cast<DVObjectBase*>(self);
    result.setReal(42);
}

void SetterRecord(ScriptValue&, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    g_AccessorThis = reinterpret_cast<DVObjectBase*>(self);
    g_SetterGot = argc > 0 ? args[0].real : -1;
}

}  // namespace

TEST_F(ObjectModel, DefineOwnPropertyFollowsTheAttributeRules) {
    DVObjectBase* getter = JS_MakeBuiltinFunction(Getter42, 0, false);
    // JS_DefineProperty answers 1 when it accepts and 0 when it rejects with the throw flag clear.
    // A writable property may change value even when locked; a locked property keeps NaN and
    // rejects Int32 3 over Real 3, since equality goes by kind; an undefined existing value is
    // replaced whatever its flags.
    const struct {
        const char* what;
        uint32_t existingFlags;  // 0xFF: no existing property
        ScriptValue existing;
        bool sealed;
        ScriptValue descriptor;
        int32_t expected;  // with the throw flag clear
        double valueAfter;  // NAN: not a number afterwards
        uint32_t flagsAfter;
    } cases[] = {
        {"a new name on an extensible object", 0xFF, Undef(), false, Data(Real(1), E | W), 1, 1, E | W},
        {"a new name on a sealed object", 0xFF, Undef(), true, Data(Real(1), E), 0, NAN, 0},
        {"locked property, same value and flags", E, Real(5), false, Data(Real(5), E), 1, 5, E},
        {"locked property, another value", E, Real(5), false, Data(Real(6), E), 0, 5, E},
        {"locked property, made writable", E, Real(5), false, Data(Real(5), E | W), 0, 5, E},
        {"locked property, made configurable", E, Real(5), false, Data(Real(5), E | C), 0, 5, E},
        {"locked hidden property, made enumerable", 0, Real(5), false, Data(Real(5), E), 0, 5, 0},
        {"locked writable property, another value", W, Real(5), false, Data(Real(7), W), 1, 7, W},
        {"configurable property, another value and flags", C, Real(5), false, Data(Real(8), E | W), 1, 8, E | W},
        {"NaN never equals itself", 0, Real(NAN), false, Data(Real(NAN), 0), 0, NAN, 0},
        {"locked property, Int32 of the same number", 0, Real(3), false, Data(I32(3), 0), 0, 3, 0},
        {"locked data turned accessor", E, Real(5), false, AccessorDescriptor(getter, nullptr, E), 0, 5, E},
        {"an undefined property is replaced even when locked", 0, Undef(), false, Data(Real(9), W), 1, 9, W},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DVObjectBase* o = NewObject();
        // 0xFF marks cases with nothing defined beforehand; the existing value is defined first
        // with its own flags.
        if (c.existingFlags != 0xFF) {
            ScriptValue old = c.existing;
            old.flags = c.existingFlags;
            ASSERT_EQ(JS_DefineProperty(o, "p", &old, false), 1);
        }
        // Clearing Extensible makes the object refuse new names.
        if (c.sealed) o->flags &= static_cast<uint8_t>(~ObjectFlag::Extensible);
        EXPECT_EQ(JS_DefineProperty(o, "p", &c.descriptor, false), c.expected);
        // The throw flag only changes the answer of a rejection.
        if (c.expected == 0) {
            // Each rejected descriptor is tried again with the throw flag set, which must answer 2
            // and still leave the property unchanged for the checks below.
            EXPECT_EQ(JS_DefineProperty(o, "p", &c.descriptor, true), 2);
        }
        const ScriptValue after = Own(o, "p");
        // NaN as the expected value accepts either no property or a NaN one; flags are not checked
        // then.
        if (std::isnan(c.valueAfter)) {
            EXPECT_TRUE(after.is(ValueKind::Unset) || std::isnan(after.real));
        } else {
            EXPECT_DOUBLE_EQ(ScriptValue_ToReal(&after), c.valueAfter);
            EXPECT_EQ(after.flags, c.flagsAfter);
        }
    }
}

TEST_F(ObjectModel, DataAndAccessorSwapKeepEnumerableOnlyWhenBothHaveIt) {
    DVObjectBase* getter = JS_MakeBuiltinFunction(Getter42, 0, false);
    const struct {
        // Enumerable survives the swap only when old and new both have it (E|C to E keeps E, C to
        // E|C drops it); Configurable and Writable come from the new descriptor alone.
        uint32_t oldFlags, newFlags, expected;
    } cases[] = {
        {E | C, E, E},
        {C, E | C, C},
        {E | C, 0, 0},
        {E | C, W | E | C, W | E | C},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.oldFlags << " -> " << c.newFlags);
        DVObjectBase* o = NewObject();
        ScriptValue old = Data(Real(1), c.oldFlags);
        JS_DefineProperty(o, "p", &old, false);
        ScriptValue accessor = AccessorDescriptor(getter, nullptr, c.newFlags);
        ASSERT_EQ(JS_DefineProperty(o, "p", &accessor, false), 1);
        const ScriptValue after = Own(o, "p");
        EXPECT_TRUE(JS_IsAccessorPair(&after));
        EXPECT_EQ(after.flags, c.expected);
    }
}

TEST_F(ObjectModel, RedefiningAnAccessorWithAnAccessorIsReportedAndReplaced) {
    // Collects engine error messages, so the one reported when an accessor replaces an accessor
    // can be counted.
    ErrorCapture errors;
    DVObjectBase* getter = JS_MakeBuiltinFunction(Getter42, 0, false);
    DVObjectBase* o = NewObject();
    ScriptValue first = AccessorDescriptor(getter, nullptr, C);
    ScriptValue second = AccessorDescriptor(nullptr, getter, C);
    JS_DefineProperty(o, "p", &first, false);
    EXPECT_EQ(JS_DefineProperty(o, "p", &second, false), 1);
    ASSERT_EQ(errors.messages().size(), 1u);
    EXPECT_EQ(errors.messages()[0], "these are both accessors i guess??");
    // Despite the message the definition succeeds and the new pair replaces the first.
    EXPECT_EQ(Own(o, "p").obj, second.obj);
}

TEST_F(ObjectModel, GetWalksTheChainWithShadowingAccessorsAndInheritedHooks) {
    DVObjectBase* base = NewObject();
    DVObjectBase* derived = NewObject();
    derived->prototype = base;
    ScriptValue v = Data(Real(1), W);
    JS_DefineProperty(base, "inherited", &v, false);
    JS_DefineProperty(base, "shadowed", &v, false);
    // v is reused for the derived property; base's cells are unaffected, so "inherited" still
    // reads 1.
    v.real = 2;
    JS_DefineProperty(derived, "shadowed", &v, false);
    DVObjectBase* getter = JS_MakeBuiltinFunction(Getter42, 0, false);
    ScriptValue withGetter = AccessorDescriptor(getter, nullptr, C);
    ScriptValue withoutGetter = AccessorDescriptor(nullptr, getter, C);
    JS_DefineProperty(base, "computed", &withGetter, false);
    JS_DefineProperty(base, "writeOnly", &withoutGetter, false);

    const struct {
        const char* name;
        // NaN marks a property that reads as undefined, -1 one that is absent altogether.
        double expected;  // NAN: undefined; -1: absent
    } cases[] = {
        {"inherited", 1}, {"shadowed", 2}, {"computed", 42}, {"writeOnly", NAN}, {"missing", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so a getter call shows up as a non-null this.
        g_AccessorThis = nullptr;
        ScriptValue out = OfKind(ValueKind::Unset);
        // The lookup reports kJSDone even for a missing name, leaving the output Unset.
        EXPECT_EQ(JS_GetPropertyValue(derived, &out, c.name), kJSDone);
        if (c.expected == -1) {
            EXPECT_TRUE(out.is(ValueKind::Unset));
            EXPECT_FALSE(JS_HasProperty(derived, c.name));
        } else if (std::isnan(c.expected)) {
            EXPECT_TRUE(out.is(ValueKind::Undefined));
            // A pair with only a setter reads undefined without calling anything.
            EXPECT_EQ(g_AccessorThis, nullptr);  // nothing was called
        } else {
            EXPECT_DOUBLE_EQ(out.real, c.expected);
            EXPECT_TRUE(JS_HasProperty(derived, c.name));
        }
    }
    // The getter ran with the object first asked as this.
    ScriptValue out;
    JS_GetPropertyValue(derived, &out, "computed");
    EXPECT_EQ(g_AccessorThis, derived);
    // JS_GetProperty yields the pair itself.
    EXPECT_TRUE(JS_GetProperty(derived, &out, "computed"));
    EXPECT_TRUE(JS_IsAccessorPair(&out));

    // A chain that loops back on itself ends the walk instead of hanging it.
    DVObjectBase* loopA = NewObject();
    DVObjectBase* loopB = NewObject();
    // loopA and loopB are each other's prototype, so the lookup and JS_HasInstance below must
    // return instead of circling.
    loopA->prototype = loopB;
    loopB->prototype = loopA;
    ScriptValue missing;
    EXPECT_FALSE(JS_GetProperty(loopA, &missing, "nowhere"));
    const ScriptValue loopValue = ObjectValue(loopA);
    DVObjectBase* unrelated = JS_MakeBuiltinFunction(Getter42, 0, false);
    *unrelated->GetOrAddSlot(0) = ObjectValue(NewObject());
    EXPECT_EQ(JS_HasInstance(unrelated, &loopValue), 0);

    // A get-own hook on the prototype answers for objects that have none,
    // and is called with the object first asked.
    static DVObjectBase* s_asked = nullptr;
    // A bare object with no slots and no own properties, carrying only the hook.
    DVObjectBase* hooked = DVObjectBase_Alloc(0, ValueKind::Unset, false);
    hooked->getOwnProperty = [](DVObjectBase* object, ScriptValue* result, const char*) {
        s_asked = object;
        result->setReal(7);
    };
    DVObjectBase* plain = DVObjectBase_Alloc(0, ValueKind::Unset, false);
    // plain has no hook of its own, so the lookup reaches the hook on its prototype, which sees
    // plain as the object and answers 7.
    plain->prototype = hooked;
    ScriptValue own = OfKind(ValueKind::Unset);
    JS_GetOwnProperty(plain, &own, "anything");
    EXPECT_EQ(s_asked, plain);
    EXPECT_DOUBLE_EQ(own.real, 7);
}

TEST_F(ObjectModel, DeleteHonoursConfigurableAndStrictMode) {
    ErrorCapture errors;
    DVObjectBase* o = NewObject();
    ScriptValue loose = Data(Str("gone"), C);
    ScriptValue locked = Data(Real(1), E | W);
    JS_DefineProperty(o, "loose", &loose, false);
    JS_DefineProperty(o, "locked", &locked, false);
    ScriptValue_Free(&loose);  // the cell keeps its own reference
    // A non-configurable property answers false in sloppy mode and throws as well in strict mode;
    // a name never defined, or already deleted, answers true.
    const struct {
        const char* name;
        bool strict;
        bool expected;
        bool throws;
        bool goneAfter;
    } cases[] = {
        {"loose", false, true, false, true},
        {"locked", false, false, false, false},
        {"locked", true, false, true, false},
        {"neverDefined", true, true, false, true},
        {"loose", false, true, false, true},  // a second delete of a deleted property
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << (c.strict ? " strict" : ""));
        // Cleared per case, so only this case's throw is seen.
        JS_Exception_Reset();
        ScriptValue result = OfKind(ValueKind::Unset);
        JS_DeleteProperty(o, &result, c.name, c.strict);
        ASSERT_TRUE(result.is(ValueKind::Bool));
        EXPECT_EQ(result.real != 0, c.expected);
        EXPECT_EQ(JS_ExceptionActive(), c.throws);
        if (c.throws) {
            EXPECT_EQ(ThrownText(),
                      "TypeError: Trying to delete a non-configurable variable in a strict mode script.");
        }
        EXPECT_EQ(Own(o, c.name).is(ValueKind::Unset), c.goneAfter);
    }
}

TEST_F(ObjectModel, DeleteOfArrayAndArgumentsElements) {
    ScriptValue args[] = {Real(10), Real(11), Real(12)};
    ScriptValue arguments;
    // A strict arguments object over three values, 10, 11 and 12, with no callee.
    JS_MakeArguments(&arguments, nullptr, 3, args, true);
    DVObjectBase* array = NewObject();
    array->className = "Array";
    DVObjectBase* elements = DVObjectBase_Alloc(3, ValueKind::Undefined, true);
    // Every element is enumerable and writable but not configurable.
    for (int i = 0; i < 3; ++i) elements->slots[i] = Data(Real(i), E | W);  // not configurable
    ScriptValue storeValue = ObjectValue(elements);
    *array->GetOrAddSlot(1) = storeValue;
    for (DVObjectBase* o : {arguments.obj, array}) {
        SCOPED_TRACE(o->className);
        const struct {
            const char* name;
            bool expected;
        } cases[] = {{"5", false}, {"3", false}, {"4294967297", false}, {"18446744073709551617", false},
                     {"1", true}};
        for (const auto& c : cases) {
            ScriptValue result;
            JS_Object_Delete(o, &result, c.name, true);
            EXPECT_EQ(result.real != 0, c.expected) << c.name;
        }
        // After the delete element 1 reads undefined, while element 2 keeps its value: 2 in the
        // array's store, 12 in the arguments object.
        ScriptValue element = OfKind(ValueKind::Unset);
        JS_Arguments_GetOwnProperty(o, &element, "1");
        EXPECT_TRUE(element.is(ValueKind::Undefined));
        JS_Arguments_GetOwnProperty(o, &element, "2");
        EXPECT_DOUBLE_EQ(ScriptValue_ToReal(&element), o == array ? 2 : 12);
    }
    EXPECT_FALSE(JS_ExceptionActive());  // element attributes are not consulted
}

TEST_F(ObjectModel, PropertyDescriptorsFromAndToObjects) {
    ErrorCapture errors;
    DVObjectBase* getter = JS_MakeBuiltinFunction(Getter42, 0, false);
    // Builds a descriptor source object whose fields are open data properties.
    auto make = [&](std::initializer_list<std::pair<const char*, ScriptValue>> fields) {
        DVObjectBase* o = NewObject();
        for (const auto& f : fields) {
            ScriptValue v = Data(f.second, E | C | W);
            JS_DefineProperty(o, f.first, &v, false);
        }
        return ObjectValue(o);
    };
    const ScriptValue fn = ObjectValue(getter);
    ScriptValue text = Str("x");  // a truthy string; the properties keep their own copies
    // Status 0 is a valid descriptor and 1 a rejected one: value or writable mixed with get or
    // set, a get that is not callable, or a source that is no object. Attributes follow
    // truthiness, so 1 and "x" both count as true.
    const struct {
        const char* what;
        ScriptValue source;
        int32_t status;
        const char* kind;  // "data", "accessor"
        uint32_t flags;
    } cases[] = {
        {"only enumerable", make({{"enumerable", Bool(true)}}), 0, "data", E},
        {"value and writable false", make({{"value", Real(3)}, {"writable", Bool(false)}}), 0, "data", 0},
        {"all three attributes", make({{"enumerable", Real(1)}, {"configurable", text}, {"writable", Bool(true)}}),
         0, "data", E | C | W},
        {"a getter", make({{"get", fn}, {"configurable", Bool(true)}}), 0, "accessor", C},
        {"get undefined and a setter", make({{"get", Undef()}, {"set", fn}}), 0, "accessor", 0},
        {"value and get", make({{"value", Real(1)}, {"get", fn}}), 1, nullptr, 0},
        {"writable and set", make({{"writable", Bool(false)}, {"set", fn}}), 1, nullptr, 0},
        {"get is a number", make({{"get", Real(4)}}), 1, nullptr, 0},
        {"not an object", Real(1), 1, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptValue d = OfKind(ValueKind::Unset);
        ASSERT_EQ(JS_ToPropertyDescriptor(&d, &c.source), c.status);
        // Rejected sources yield no descriptor to inspect.
        if (c.status != 0) continue;
        EXPECT_EQ(JS_IsAccessorDescriptor(&d), std::string(c.kind) == "accessor");
        EXPECT_EQ(JS_IsDataDescriptor(&d), std::string(c.kind) == "data");
        EXPECT_EQ(d.flags, c.flags);
        // And back: the descriptor object shows the same fields.
        ScriptValue back;
        JS_FromPropertyDescriptor(&back, &d);
        if (d.is(ValueKind::Undefined)) {
            // A data descriptor whose value is undefined reads as no descriptor.
            EXPECT_TRUE(back.is(ValueKind::Undefined));
            continue;
        }
        ASSERT_TRUE(back.is(ValueKind::Object));
        const ScriptValue enumerable = Own(back.obj, "enumerable");
        EXPECT_EQ(enumerable.real != 0, (c.flags & E) != 0);
        if (JS_IsAccessorDescriptor(&d)) {
            EXPECT_FALSE(Own(back.obj, "get").is(ValueKind::Unset));
            EXPECT_TRUE(Own(back.obj, "value").is(ValueKind::Unset));
        } else {
            EXPECT_EQ(Own(back.obj, "writable").real != 0, (c.flags & W) != 0);
            // Fields of the rebuilt descriptor object are open properties.
            EXPECT_EQ(Own(back.obj, "value").flags, E | C | W);
        }
    }
    // The only-enumerable descriptor over a configurable property replaces its value with undefined.
    DVObjectBase* target = NewObject();
    ScriptValue v = Data(Real(5), C | W);
    JS_DefineProperty(target, "p", &v, false);
    ScriptValue d = OfKind(ValueKind::Unset);
    ScriptValue source = make({{"enumerable", Bool(true)}});
    JS_ToPropertyDescriptor(&d, &source);
    EXPECT_TRUE(d.is(ValueKind::Undefined));
    // The definition succeeds and the property ends with an undefined value and only Enumerable,
    // its Configurable and Writable bits gone.
    EXPECT_EQ(JS_DefineProperty(target, "p", &d, false), 1);
    EXPECT_TRUE(Own(target, "p").is(ValueKind::Undefined));
    EXPECT_EQ(Own(target, "p").flags, E);
    ScriptValue absent = OfKind(ValueKind::Unset);
    ScriptValue none;
    // An Unset descriptor, meaning no property, converts to undefined rather than an object.
    JS_FromPropertyDescriptor(&none, &absent);
    EXPECT_TRUE(none.is(ValueKind::Undefined));
    // No engine errors were reported anywhere in this test.
    EXPECT_TRUE(errors.messages().empty()) << errors.joined();
    // Releases the string the test kept, now that the properties hold their own copies.
    ScriptValue_Free(&text);
}

TEST_F(ObjectModel, SameValueByKind) {
    Held a(Str("abc"));
    Held b(Str("abc"));
    Held c(Str("abd"));
    DVObjectBase* o = NewObject();
    // Outcomes by kind: 0 and -0 compare same, NaN does not equal NaN, a Real never equals an
    // Int32 of the same number, strings compare by text, null differs from undefined, objects
    // compare by identity, and two true Bools compare different.
    const struct {
        ScriptValue x, y;
        bool same;
    } cases[] = {
        {Real(1), Real(1), true},       {Real(0), Real(-0.0), true},     {Real(NAN), Real(NAN), false},
        {I32(3), I32(3), true},         {Real(3), I32(3), false},        {a.value, b.value, true},
        {a.value, c.value, false},      {Undef(), Undef(), true},        {OfKind(ValueKind::Null), Undef(), false},
        {ObjectValue(o), ObjectValue(o), true},  {Bool(true), Bool(true), false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(JS_SameValue(&cases[i].x, &cases[i].y), cases[i].same) << "case " << i;
}

TEST_F(ObjectModel, ArgumentsObjectForAShortCall) {
    // A builtin declared with three parameters, called below with only one argument.
    auto* function = static_cast<CScriptRef*>(JS_MakeBuiltinFunction(Getter42, 3, false));
    ScriptValue args[] = {Str("only")};
    for (bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "strict" : "sloppy");
        ScriptValue arguments;
        JS_MakeArguments(&arguments, function, 1, args, strict);
        DVObjectBase* o = arguments.obj;
        EXPECT_STREQ(o->className, "Arguments");
        const ScriptValue length = Own(o, "length");
        EXPECT_DOUBLE_EQ(length.real, 1);
        // length counts the passed arguments, 1, not the three declared parameters, and is not
        // enumerable.
        EXPECT_EQ(length.flags, C | W);
        const ScriptValue* store = o->FindSlot(1);
        ASSERT_TRUE(store && store->is(ValueKind::Object));
        // The element store in slot 1 is sized by the declared parameter count: the one passed
        // value, open, then two undefined slots.
        ASSERT_EQ(store->obj->slotCount, 3u);
        EXPECT_STREQ(ScriptValue_Text(&store->obj->slots[0]), "only");
        EXPECT_EQ(store->obj->slots[0].flags, E | C | W);
        EXPECT_TRUE(store->obj->slots[1].is(ValueKind::Undefined));
        EXPECT_TRUE(store->obj->slots[2].is(ValueKind::Undefined));
        ScriptValue element = OfKind(ValueKind::Unset);
        // Reading the name "0" reaches the same element through the store.
        JS_GetProperty(o, &element, "0");
        EXPECT_STREQ(ScriptValue_Text(&element), "only");
        const ScriptValue callee = Own(o, "callee");
        // Only a sloppy arguments object gets a callee, pointing at the function with C|W; a
        // strict one has none.
        if (strict) {
            EXPECT_TRUE(callee.is(ValueKind::Unset));
        } else {
            EXPECT_EQ(callee.obj, function);
            EXPECT_EQ(callee.flags, C | W);
        }
    }
    // Releases the argument string, which the arguments object copied into its store.
    ScriptValue_Free(&args[0]);
}

TEST_F(ObjectModel, NativeAccessorsCallTheirRoutinesWithThis) {
    static DVObjectBase* s_self = nullptr;
    static double s_stored = 0;
    JSNativeGetter get = [](CInstance* self, int32_t index, ScriptValue* out) {
        s_self = reinterpret_cast<DVObjectBase*>(self);
        // The getter is called with index 0, so answering 17 proves that index reached it.
        out->setReal(index == 0 ? 17 : -1);
        return true;
    };
    JSNativeSetter set = [](CInstance*, int32_t, const ScriptValue* value) {
        s_stored = value->real;
        return true;
    };
    DVObjectBase* pair = JS_MakeNativeAccessor(get, set);
    ASSERT_EQ(pair->objectKind, ObjectKind::Accessor);
    auto* getter = static_cast<CScriptRef*>(pair->slots[0].obj);
    EXPECT_TRUE(pair->slots[0].is(ValueKind::Accessor));
    // The wrapped routines are bare function objects with no prototype; the getter declares length
    // 0 and the setter 1.
    EXPECT_EQ(getter->prototype, nullptr);  // bare: no Function defaults
    EXPECT_DOUBLE_EQ(Own(getter, "length").real, 0);
    EXPECT_DOUBLE_EQ(Own(pair->slots[1].obj, "length").real, 1);

    DVObjectBase* o = NewObject();
    o->AddObjectProperty("x", pair, E);
    ScriptValue out = OfKind(ValueKind::Unset);
    // Reading the property runs the native getter with the object that owns it as this.
    EXPECT_EQ(JS_GetPropertyValue(o, &out, "x"), kJSDone);
    EXPECT_DOUBLE_EQ(out.real, 17);
    EXPECT_EQ(s_self, o);
    const ScriptValue pairValue = Own(o, "x");
    ScriptValue nine = Real(9);
    JS_CallSetter(o, &nine, &pairValue);
    EXPECT_DOUBLE_EQ(s_stored, 9);

    // Builtin accessors run their builtins with this.
    DVObjectBase* builtinPair = JS_MakeBuiltinAccessor(Getter42, SetterRecord);
    ScriptValue builtinValue = ObjectValue(builtinPair);
    g_AccessorThis = nullptr;
    JS_CallSetter(o, &nine, &builtinValue);
    EXPECT_EQ(g_AccessorThis, o);
    EXPECT_DOUBLE_EQ(g_SetterGot, 9);
    // A pair without a setter ignores the assignment; without a getter reads undefined.
    DVObjectBase* empty = JS_MakeAccessorPair();
    ScriptValue emptyValue = ObjectValue(empty);
    g_AccessorThis = nullptr;
    JS_CallSetter(o, &nine, &emptyValue);
    // slot starts as the pair object, so its becoming undefined shows the getter-less read
    // overwrote it; g_AccessorThis staying null shows neither call ran a routine.
    ScriptValue slot = emptyValue;
    JS_CallGetter(o, &slot, &emptyValue);
    EXPECT_TRUE(slot.is(ValueKind::Undefined));
    EXPECT_EQ(g_AccessorThis, nullptr);
}

TEST_F(ObjectModel, InstancesGetAccessorsForTheInstanceBuiltinsOnly) {
    static double s_x = 3;
    BuiltinVariableGetter getX = [](CInstance*, int32_t, ScriptValue* out) {
        out->setReal(s_x);
        return true;
    };
    BuiltinVariableSetter setX = [](CInstance*, int32_t, const ScriptValue* value) {
        s_x = value->real;
        return true;
    };
    // Builtins added before Variable_BeginGlobalBuiltins are instance builtins and those after it
    // global ones; only the former get accessors on an instance.
    Variable_Init();
    Variable_AddBuiltin("x", getX, setX);
    Variable_AddBuiltin("image_number", getX, nullptr);
    Variable_BeginGlobalBuiltins();
    Variable_AddBuiltin("room", getX, setX);
    DVObjectBase* instance = DVObjectBase_Alloc(0, ValueKind::Unset, false);
    JS_AddInstanceAccessors(instance);
    const struct {
        const char* name;
        bool present, settable;
    } cases[] = {{"x", true, true}, {"image_number", true, false}, {"room", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScriptValue cell = Own(instance, c.name);
        ASSERT_EQ(JS_IsAccessorPair(&cell), c.present);
        if (!c.present) continue;
        EXPECT_EQ(cell.flags, E);
        EXPECT_TRUE(cell.obj->slots[0].is(ValueKind::Accessor));
        EXPECT_EQ(cell.obj->slots[1].is(ValueKind::Accessor), c.settable);
    }
    ScriptValue out = OfKind(ValueKind::Unset);
    JS_GetPropertyValue(instance, &out, "x");
    EXPECT_DOUBLE_EQ(out.real, 3);
    const ScriptValue pair = Own(instance, "x");
    ScriptValue v = Real(11);
    // Setting through the pair reaches the builtin's setter, which stores 11 in s_x.
    JS_CallSetter(instance, &v, &pair);
    EXPECT_DOUBLE_EQ(s_x, 11);
    // Releases the variable table set up here, so it does not carry into other tests.
    Variable_Free();
}

TEST_F(ObjectModel, GlobalBuiltinNames) {
    const struct {
        const char* name;
        bool global;
    } cases[] = {{"room", true}, {"argument15", true}, {"view_camera", true}, {"undefined", true},
                 {"x", false},   {"image_index", false}, {"", false},       {"Room", false}};
    // Matching is exact and case-sensitive, so "Room" is not a global name, and the empty string
    // and null are rejected.
    for (const auto& c : cases) EXPECT_EQ(JS_IsGlobalBuiltinName(c.name), c.global) << c.name;
    EXPECT_FALSE(JS_IsGlobalBuiltinName(nullptr));
}

TEST_F(ObjectModel, ResourceObjectMapsNamesToIndicesLaterFamiliesWinning) {
    static const char* const kSprites[] = {"spr_a", "shared", nullptr};
    static const char* const kRooms[] = {"rm_start", "unused", "shared"};
    // Each family gives a count, a test for whether an index exists and the name at an index; the
    // sprite at index 2 is null and room 1 is excluded, so neither gets a name.
    const JSResourceFamily families[] = {
        {[] { return 3; }, [](int32_t i) { return kSprites[i] != nullptr; }, [](int32_t i) { return kSprites[i]; }},
        {[] { return 3; }, [](int32_t i) { return i != 1; }, [](int32_t i) { return kRooms[i]; }},
    };
    // Families must be set before the resource object is made, which also needs the global object
    // it is attached to.
    JS_SetResourceFamilies(families, 2);
    DVObjectBase* global = DVObjectBase_Alloc(0, ValueKind::Unset, false);
    GC_SetGlobalObject(global);
    JS_MakeResourceObject();
    const ScriptValue resource = Own(global, "resource");
    ASSERT_TRUE(resource.is(ValueKind::Object));
    EXPECT_EQ(resource.flags, E);
    const struct {
        const char* name;
        double index;  // -1: absent
    } cases[] = {{"spr_a", 0}, {"rm_start", 0}, {"shared", 2}, {"unused", -1}};
    for (const auto& c : cases) {
        const ScriptValue v = Own(resource.obj, c.name);
        if (c.index < 0) {
            EXPECT_TRUE(v.is(ValueKind::Unset)) << c.name;
        } else {
            EXPECT_DOUBLE_EQ(v.real, c.index) << c.name;
            EXPECT_EQ(v.flags, E) << c.name;
        }
    }
    // Restores the global object and the family list, so other tests see neither.
    GC_SetGlobalObject(nullptr);
    JS_SetResourceFamilies(nullptr, 0);
}

}  // namespace js_object_model_test
