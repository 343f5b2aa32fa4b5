/*
 * Checks what the runtime set-up leaves behind: the global object's built-ins with their exact
 * attribute flags and classes, the prototype chains and class names of the built-in objects,
 * function lengths, the exact bit patterns of numeric constants, stub functions that throw
 * ReferenceError, and the kr object copied from the game's registries. Three fixtures differ only
 * in what runs before set-up: RuntimeSetup adds nothing, KrObject fills the function, constant and
 * variable registries in BeforeInit, and RuntimeNamesFirst empties the name table. The last two
 * tests wipe the runtime areas and check that no intrinsic cell survives, or that set-up without a
 * global object creates none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/js/js_function.h"
#include "engine/js/js_object.h"
#include "engine/js/js_realm.h"
#include "engine/js/js_runtime.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/constants.h"
#include "tests/js/js_test_support.h"

namespace js_runtime_setup_test {

using namespace valuetest;
using jstest::RuntimeTest;

namespace {

// Attribute masks for the expectations below; flags are compared with EXPECT_EQ, so a case passes
// only when the exact combination matches, and 0 means none of the three attributes.
constexpr uint32_t kE = ValueFlag::Enumerable;
constexpr uint32_t kCW = ValueFlag::Configurable | ValueFlag::Writable;

// Copies the double's bytes into an integer so tests can compare exact bit patterns; NaN never
// compares equal to itself, and distinct NaN payloads or signs would otherwise look alike.
uint64_t Bits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// Two natives with distinct addresses, so the kr test can tell which one the kr object's function
// points at.
void NoOp(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void Other(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// Accessor getter for a game-wide built-in variable; the kr test expects reading "fps" through the
// accessor to give this 60.
bool GetFps(CInstance*, int32_t, ScriptValue* out) {
    out->setReal(60);
    return true;
}
// Getter for a per-instance variable; it is registered before Variable_BeginGlobalBuiltins, so the
// kr object must not copy it.
bool GetX(CInstance*, int32_t, ScriptValue* out) {
    out->setReal(1);
    return true;
}

// Uses the default set-up with no registry entries added.
class RuntimeSetup : public RuntimeTest {};

// The registries the kr object copies, filled before the set-up runs.
class KrObject : public RuntimeTest {
protected:
    // Runs before the runtime set-up, so the kr object is built from these entries. The order
    // matters: "x" comes before Variable_BeginGlobalBuiltins and counts as an instance variable,
    // while "fps" comes after it and counts as game-wide. "both_names" is both a function and a
    // constant, and the test expects the constant to win. The "global" constant must be skipped.
    void BeforeInit() override {
        Function_Register("kr_probe", NoOp, 2);
        Function_Register("kr_any", NoOp, -1);
        Function_Register("both_names", Other, 0);
        Code_Constant_AddReal("c_answer", 42);
        Code_Constant_AddReal("both_names", 7);
        Code_Constant_AddReal("global", 99);
        Variable_AddBuiltin("x", GetX, nullptr);
        Variable_BeginGlobalBuiltins();
        Variable_AddBuiltin("fps", GetFps, nullptr);
    }
};

// A game whose own names do not hold ids 0 and 1.
class RuntimeNamesFirst : public RuntimeTest {
protected:
    // Emptying the name table before init means set-up starts with no game names already assigned.
    void BeforeInit() override { objtest::Names().clear(); }
};

}  // namespace

// Checks each constructor's slot 0 against its own "length" property: slot 0 must hold the
// prototype, and that prototype's "constructor" must lead back to the constructor. It also checks
// that "length" remains a separate own number.
TEST_F(RuntimeNamesFirst, PrototypeSlotsAndLengthsStayApart) {
    for (const char* name : {"Function", "Object", "Boolean", "Error", "Number"}) {
        SCOPED_TRACE(name);
        DVObjectBase* constructor = Global(name);
        ASSERT_NE(constructor, nullptr);
        const ScriptValue* slot = constructor->FindSlot(0);
        ASSERT_NE(slot, nullptr);
        ASSERT_TRUE(slot->is(ValueKind::Object));
        EXPECT_EQ(GetObject(slot->obj, "constructor"), constructor);
        EXPECT_TRUE(Own(constructor, "length").is(ValueKind::Real));
    }
    // The error objects thrown by the runtime keep their message.
    JS_ThrowTypeError("kept");
    // TakeThrown consumes the pending error, so the expected text includes the error's name and
    // its message.
    EXPECT_EQ(TakeThrown(), "TypeError: kept");
}

TEST_F(RuntimeSetup, GlobalObjectHoldsTheBuiltInsWithTheirAttributes) {
    struct Case {
        const char* name;
        uint32_t attributes;
        const char* className;  // of the object held; null for a value that is no object
    };
    // Value properties (undefined, NaN, Infinity) carry no attributes. The global functions are
    // configurable and writable, kr and global are only enumerable, and constructors and namespace
    // objects carry none.
    const Case cases[] = {
        {"undefined", 0, nullptr},         {"NaN", 0, nullptr},
        {"Infinity", 0, nullptr},          {"isNaN", kCW, "Function"},
        {"isFinite", kCW, "Function"},     {"parseInt", kCW, "Function"},
        {"parseFloat", kCW, "Function"},   {"decodeURI", kCW, "Function"},
        {"decodeURIComponent", kCW, "Function"}, {"encodeURI", kCW, "Function"},
        {"encodeURIComponent", kCW, "Function"}, {"kr", kE, "Object"},
        {"global", kE, "Object"},          {"Function", 0, "Function"},
        {"Object", 0, "Function"},         {"Array", 0, "Function"},
        {"String", 0, "Function"},         {"Math", 0, "Math"},
        {"Boolean", 0, "Function"},        {"Error", 0, "Function"},
        {"EvalError", 0, "Function"},      {"RangeError", 0, "Function"},
        {"ReferenceError", 0, "Function"}, {"SyntaxError", 0, "Function"},
        {"TypeError", 0, "Function"},      {"URIError", 0, "Function"},
        {"Number", 0, "Function"},         {"Date", 0, "Function"},
        {"RegExp", 0, "Function"},         {"JSON", 0, "JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScriptValue cell = Own(global_, c.name);
        // Unset means the property is not own on the global object, which is a harder failure than
        // a wrong attribute, so the loop stops here.
        ASSERT_FALSE(cell.is(ValueKind::Unset));
        EXPECT_EQ(cell.flags, c.attributes);
        if (c.className) {
            ASSERT_TRUE(cell.is(ValueKind::Object));
            EXPECT_STREQ(cell.obj->className, c.className);
        } else {
            // For the three plain values, the class check is replaced by making sure they are not
            // objects.
            EXPECT_FALSE(cell.is(ValueKind::Object));
        }
    }
    EXPECT_TRUE(Own(global_, "undefined").is(ValueKind::Undefined));
    // Exact bits are required, so any other NaN pattern fails even though std::isnan would accept
    // it.
    EXPECT_EQ(Bits(Own(global_, "NaN").real), 0x7FFFFFFFFFFFFFFFull);
    EXPECT_EQ(Bits(Own(global_, "Infinity").real), 0x7FF0000000000000ull);
    // The "global" property refers back to the global object itself.
    EXPECT_EQ(Own(global_, "global").obj, global_);
    EXPECT_EQ(Own(global_, "kr").obj, JS_Intrinsic(JSIntrinsic::KrObject));
    // The global object's own fields.
    EXPECT_STREQ(global_->className, "Object");
    EXPECT_TRUE(global_->IsExtensible());
    EXPECT_EQ(global_->prototype, JS_Intrinsic(JSIntrinsic::ObjectPrototype));
    // The global object's outer scope is the kr object, while the kr test expects kr's own outer
    // scope to be null.
    EXPECT_EQ(global_->outerScope, JS_Intrinsic(JSIntrinsic::KrObject));
    EXPECT_EQ(Global("Object"), JS_Intrinsic(JSIntrinsic::ObjectConstructor));
}

TEST_F(RuntimeSetup, PrototypeChainsAndClassNamesOfTheBuiltIns) {
    // Reads slot 0 of a global constructor, giving null when the slot is missing or holds no
    // object, so a broken slot fails at ASSERT_NE instead of dereferencing.
    auto prototypeOf = [&](const char* constructor) {
        const ScriptValue* slot = Global(constructor)->FindSlot(0);
        return slot && slot->is(ValueKind::Object) ? slot->obj : nullptr;
    };
    struct Case {
        const char* what;
        DVObjectBase* object;
        // Math, JSON and the function cases have no intrinsic cell, so for them only the class
        // name, the prototype and extensibility are checked.
        DVObjectBase* cell;  // the runtime cell that must hold it (or null)
        const char* className;
        DVObjectBase* prototype;
    };
    // The Object, Function, Array, String and Error prototypes use bracketed class names, while
    // the Boolean, Number, Date and RegExp prototypes use plain ones. Each Error subtype's
    // prototype chains to the Error prototype rather than to the Object prototype, and the Object
    // prototype ends the chain with null.
    const Case cases[] = {
        {"Object prototype", prototypeOf("Object"), JS_Intrinsic(JSIntrinsic::ObjectPrototype), "[[Object]]", nullptr},
        {"Function prototype", prototypeOf("Function"), JS_Intrinsic(JSIntrinsic::FunctionPrototype), "[[Function]]",
         JS_Intrinsic(JSIntrinsic::ObjectPrototype)},
        {"Array prototype", prototypeOf("Array"), JS_Intrinsic(JSIntrinsic::ArrayPrototype), "[[Array]]",
         JS_Intrinsic(JSIntrinsic::ObjectPrototype)},
        {"String prototype", prototypeOf("String"), JS_Intrinsic(JSIntrinsic::StringPrototype), "[[String]]",
         JS_Intrinsic(JSIntrinsic::ObjectPrototype)},
        {"Boolean prototype", prototypeOf("Boolean"), JS_Intrinsic(JSIntrinsic::BooleanPrototype), "Boolean",
         JS_Intrinsic(JSIntrinsic::ObjectPrototype)},
        {"Number prototype", prototypeOf("Number"), JS_Intrinsic(JSIntrinsic::NumberPrototype), "Number",
         JS_Intrinsic(JSIntrinsic::ObjectPrototype)},
        {"Date prototype", prototypeOf("Date"), JS_Intrinsic(JSIntrinsic::DatePrototype), "Date",
         JS_Intrinsic(JSIntrinsic::ObjectPrototype)},
        {"RegExp prototype", prototypeOf("RegExp"), JS_Intrinsic(JSIntrinsic::RegExpPrototype), "RegExp",
         JS_Intrinsic(JSIntrinsic::ObjectPrototype)},
        {"Error prototype", prototypeOf("Error"), JS_Intrinsic(JSIntrinsic::ErrorPrototype), "[[Error]]",
         JS_Intrinsic(JSIntrinsic::ObjectPrototype)},
        {"EvalError prototype", prototypeOf("EvalError"), JS_Intrinsic(JSIntrinsic::EvalErrorPrototype), "[[Error]]",
         JS_Intrinsic(JSIntrinsic::ErrorPrototype)},
        {"RangeError prototype", prototypeOf("RangeError"), JS_Intrinsic(JSIntrinsic::RangeErrorPrototype), "[[Error]]",
         JS_Intrinsic(JSIntrinsic::ErrorPrototype)},
        {"ReferenceError prototype", prototypeOf("ReferenceError"), JS_Intrinsic(JSIntrinsic::ReferenceErrorPrototype),
         "[[Error]]", JS_Intrinsic(JSIntrinsic::ErrorPrototype)},
        {"SyntaxError prototype", prototypeOf("SyntaxError"), JS_Intrinsic(JSIntrinsic::SyntaxErrorPrototype),
         "[[Error]]", JS_Intrinsic(JSIntrinsic::ErrorPrototype)},
        {"TypeError prototype", prototypeOf("TypeError"), JS_Intrinsic(JSIntrinsic::TypeErrorPrototype), "[[Error]]",
         JS_Intrinsic(JSIntrinsic::ErrorPrototype)},
        {"URIError prototype", prototypeOf("URIError"), JS_Intrinsic(JSIntrinsic::URIErrorPrototype), "[[Error]]",
         JS_Intrinsic(JSIntrinsic::ErrorPrototype)},
        {"kr", JS_Intrinsic(JSIntrinsic::KrObject), JS_Intrinsic(JSIntrinsic::KrObject), "Object",
         JS_Intrinsic(JSIntrinsic::ObjectPrototype)},
        {"Math", Global("Math"), nullptr, "Math", JS_Intrinsic(JSIntrinsic::ObjectPrototype)},
        {"JSON", Global("JSON"), nullptr, "JSON", JS_Intrinsic(JSIntrinsic::ObjectPrototype)},
        {"Number constructor", Global("Number"), nullptr, "Function", JS_Intrinsic(JSIntrinsic::FunctionPrototype)},
        {"Date.UTC", GetObject(Global("Date"), "UTC"), nullptr, "Function",
         JS_Intrinsic(JSIntrinsic::FunctionPrototype)},
        {"Math.abs", GetObject(Global("Math"), "abs"), nullptr, "Function",
         JS_Intrinsic(JSIntrinsic::FunctionPrototype)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.object, nullptr);
        if (c.cell) {
            EXPECT_EQ(c.object, c.cell);
        }
        EXPECT_STREQ(c.object->className, c.className);
        EXPECT_EQ(c.object->prototype, c.prototype);
        EXPECT_TRUE(c.object->IsExtensible());
    }
    // Every global constructor is a function object whose prototype's
    // "constructor" leads back to it.
    for (const char* name : {"Function", "Object", "Array", "String", "Boolean", "Error", "TypeError", "Number",
                             "Date", "RegExp"}) {
        SCOPED_TRACE(name);
        DVObjectBase* constructor = Global(name);
        EXPECT_TRUE(JS_IsFunctionObject(constructor));
        EXPECT_EQ(GetObject(prototypeOf(name), "constructor"), constructor);
    }
    // The Function prototype is a function object that returns undefined.
    EXPECT_TRUE(JS_IsFunctionObject(JS_Intrinsic(JSIntrinsic::FunctionPrototype)));
    // Calling the Function prototype with any argument, here 1, must give undefined and no throw.
    EXPECT_TRUE(Invoke(global_, JS_Intrinsic(JSIntrinsic::FunctionPrototype), {Real(1)}).is(ValueKind::Undefined));
    // The wrappers' prototypes carry a primitive value; the others none.
    EXPECT_TRUE(Own(JS_Intrinsic(JSIntrinsic::BooleanPrototype), "[[PrimitiveValue]]").is(ValueKind::Bool));
    EXPECT_TRUE(Own(JS_Intrinsic(JSIntrinsic::NumberPrototype), "[[PrimitiveValue]]").is(ValueKind::Real));
    EXPECT_TRUE(Own(JS_Intrinsic(JSIntrinsic::DatePrototype), "[[PrimitiveValue]]").is(ValueKind::Unset));
    EXPECT_TRUE(Own(JS_Intrinsic(JSIntrinsic::ArrayPrototype), "length").is(ValueKind::Unset));
    EXPECT_EQ(Own(JS_Intrinsic(JSIntrinsic::StringPrototype), "length").flags, 0u);
}

TEST_F(RuntimeSetup, LengthsAndAttributesOfFunctionsAndSlots) {
    struct Case {
        const char* what;
        DVObjectBase* holder;
        const char* name;
        double length;
        uint32_t attributes;  // of the function's property on its holder
    };
    DVObjectBase* date = Global("Date");
    // The expected lengths are not always the declared parameter counts: Array, Number, Function
    // and Math.max have 0, while Date and Date.UTC have 7. JSON.stringify is configurable and
    // writable but Math.max is not.
    const Case cases[] = {
        {"isNaN", global_, "isNaN", 0, kCW},
        {"parseInt", global_, "parseInt", 0, kCW},
        {"Date", global_, "Date", 7, 0},
        {"Date.UTC", date, "UTC", 7, 0},
        {"Date.now", date, "now", 0, 0},
        {"RegExp", global_, "RegExp", 2, 0},
        {"String.fromCharCode", Global("String"), "fromCharCode", 1, 0},
        {"Array", global_, "Array", 0, 0},
        {"Array.isArray", Global("Array"), "isArray", 0, 0},
        {"Object", global_, "Object", 1, 0},
        {"Number", global_, "Number", 0, 0},
        {"Boolean", global_, "Boolean", 0, 0},
        {"Function", global_, "Function", 0, 0},
        {"Array.prototype.splice", JS_Intrinsic(JSIntrinsic::ArrayPrototype), "splice", 2, kCW},
        {"String.prototype.replace", JS_Intrinsic(JSIntrinsic::StringPrototype), "replace", 2, kCW},
        {"Date.prototype.getTime", JS_Intrinsic(JSIntrinsic::DatePrototype), "getTime", 0, kCW},
        {"RegExp.prototype.exec", JS_Intrinsic(JSIntrinsic::RegExpPrototype), "exec", 1, kCW},
        {"Math.max", Global("Math"), "max", 0, 0},
        {"JSON.stringify", Global("JSON"), "stringify", 0, kCW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScriptValue cell = Own(c.holder, c.name);
        ASSERT_TRUE(cell.is(ValueKind::Object));
        EXPECT_EQ(cell.flags, c.attributes);
        const ScriptValue length = Own(cell.obj, "length");
        ASSERT_TRUE(length.is(ValueKind::Real));
        EXPECT_EQ(length.real, c.length);
        // Every "length" property checked here must carry no attributes at all.
        EXPECT_EQ(length.flags, 0u);
    }
    // Prototype slots and "constructor" properties.
    struct Slot {
        const char* constructor;
        uint32_t slotAttributes;
        uint32_t constructorAttributes;
    };
    // The Array and String prototype slots carry no attributes while the others are configurable
    // and writable. Only the Object prototype's "constructor" property is configurable and
    // writable.
    const Slot slots[] = {{"Object", kCW, kCW},   {"Function", kCW, 0}, {"Array", 0, 0},   {"String", 0, 0},
                          {"Boolean", kCW, 0},    {"Error", kCW, 0},    {"Number", kCW, 0}, {"Date", kCW, 0},
                          {"RegExp", kCW, 0}};
    for (const Slot& s : slots) {
        SCOPED_TRACE(s.constructor);
        const ScriptValue* slot = Global(s.constructor)->FindSlot(0);
        ASSERT_NE(slot, nullptr);
        ASSERT_TRUE(slot->is(ValueKind::Object));
        EXPECT_EQ(slot->flags, s.slotAttributes);
        EXPECT_EQ(Own(slot->obj, "constructor").flags, s.constructorAttributes);
    }
}

TEST_F(RuntimeSetup, ConstantsKeepTheirBitPatterns) {
    DVObjectBase* number = Global("Number");
    // Each Number constant is matched by exact bits, and Date's NaN must share Number.NaN's
    // pattern.
    EXPECT_EQ(Bits(Own(number, "NaN").real), 0x7FFFFFFFFFFFFFFFull);
    EXPECT_EQ(Bits(Own(number, "MAX_VALUE").real), 0x7FEFFFFFFFFFFFFFull);
    EXPECT_EQ(Bits(Own(number, "MIN_VALUE").real), 0x1ull);
    EXPECT_EQ(Bits(Own(number, "NEGATIVE_INFINITY").real), 0xFFF0000000000000ull);
    EXPECT_EQ(Bits(Own(number, "POSITIVE_INFINITY").real), 0x7FF0000000000000ull);
    EXPECT_EQ(Bits(JS_DateNaN()), 0x7FFFFFFFFFFFFFFFull);
    DVObjectBase* math = Global("Math");
    const std::pair<const char*, double> constants[] = {
        {"E", std::exp(1.0)},       {"LN10", std::log(10.0)},      {"LN2", std::log(2.0)},
        {"LOG2E", 1 / std::log(2.0)}, {"LOG10E", 1 / std::log(10.0)}, {"PI", std::acos(-1.0)},
        {"SQRT1_2", std::sqrt(0.5)}, {"SQRT2", std::sqrt(2.0)}};
    for (const auto& [name, value] : constants) {
        SCOPED_TRACE(name);
        const ScriptValue cell = Own(math, name);
        // The Math constants are compared with EXPECT_DOUBLE_EQ, so a value within a few units in
        // the last place of the library result passes.
        EXPECT_DOUBLE_EQ(cell.real, value);
        EXPECT_EQ(cell.flags, 0u);
    }
}

TEST_F(RuntimeSetup, NamesThatExistOnlyByNameThrowReferenceError) {
    struct Case {
        const char* what;
        DVObjectBase* holder;
        const char* name;
    };
    const Case cases[] = {
        {"encodeURI", global_, "encodeURI"},
        {"decodeURIComponent", global_, "decodeURIComponent"},
        {"Date.prototype.getTime", JS_Intrinsic(JSIntrinsic::DatePrototype), "getTime"},
        {"String.prototype.toLocaleUpperCase", JS_Intrinsic(JSIntrinsic::StringPrototype), "toLocaleUpperCase"},
    };
    // Each stub must throw the same ReferenceError text. TakeThrown clears the error so the next
    // case starts clean, and the returned value is released either way.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptValue result = CallMethod(c.holder, c.name, {Real(1)});
        EXPECT_EQ(TakeThrown(), "ReferenceError: unimplemented function");
        ScriptValue_Clear(&result);
    }
}

TEST_F(RuntimeSetup, GlobalValuesAreFixedWhileGlobalFunctionsCanGo) {
    // Writing NaN and deleting Infinity are refused (no attribute at all).
    ScriptValue seven = Real(7);
    seven.flags = kCW | kE;
    // A return of 0 from JS_DefineProperty means the write was refused, and the stored value must
    // stay NaN.
    EXPECT_EQ(JS_DefineProperty(global_, "NaN", &seven, false), 0);
    EXPECT_TRUE(std::isnan(Own(global_, "NaN").real));
    ScriptValue deleted;
    JS_DeleteProperty(global_, &deleted, "Infinity", false);
    // The delete result is a number: 0 when the property could not be deleted, and 1 after a
    // successful delete, as the isNaN case shows.
    EXPECT_EQ(deleted.real, 0.0);
    EXPECT_TRUE(std::isinf(Own(global_, "Infinity").real));
    // isNaN is configurable and writable but not enumerable.
    EXPECT_EQ(JS_DefineProperty(global_, "isNaN", &seven, false), 1);
    EXPECT_EQ(Own(global_, "isNaN").real, 7.0);
    JS_DeleteProperty(global_, &deleted, "isNaN", false);
    EXPECT_EQ(deleted.real, 1.0);
    EXPECT_TRUE(Own(global_, "isNaN").is(ValueKind::Unset));
}

TEST_F(KrObject, CopiesBuiltinsConstantsAndGlobalBuiltInVariables) {
    DVObjectBase* kr = JS_Intrinsic(JSIntrinsic::KrObject);
    ASSERT_NE(kr, nullptr);
    EXPECT_EQ(kr->prototype, JS_Intrinsic(JSIntrinsic::ObjectPrototype));
    // Unlike the global object, the kr object has no outer scope.
    EXPECT_EQ(kr->outerScope, nullptr);
    // Builtins: native functions with their registered argument counts.
    struct Builtin {
        const char* name;
        double length;
    };
    // The registered argument counts become "length", including -1 for "kr_any".
    for (const Builtin& b : {Builtin{"kr_probe", 2}, Builtin{"kr_any", -1}}) {
        SCOPED_TRACE(b.name);
        const ScriptValue cell = Own(kr, b.name);
        ASSERT_TRUE(cell.is(ValueKind::Object));
        EXPECT_EQ(cell.flags, kE);
        EXPECT_TRUE(JS_IsFunctionObject(cell.obj));
        EXPECT_EQ(cell.obj->prototype, JS_Intrinsic(JSIntrinsic::FunctionPrototype));
        EXPECT_EQ(Own(cell.obj, "length").real, b.length);
    }
    // The function object's native pointer must be NoOp itself, not merely some function.
    EXPECT_EQ(reinterpret_cast<void*>(static_cast<CScriptRef*>(Own(kr, "kr_probe").obj)->native),
              reinterpret_cast<void*>(NoOp));
    // Constants (not "global"); a name that is both ends holding the constant.
    EXPECT_EQ(Own(kr, "c_answer").real, 42.0);
    EXPECT_EQ(Own(kr, "c_answer").flags, kE);
    EXPECT_TRUE(Own(kr, "both_names").is(ValueKind::Real));
    EXPECT_EQ(Own(kr, "both_names").real, 7.0);
    // The "global" constant is not copied onto the kr object.
    EXPECT_TRUE(Own(kr, "global").is(ValueKind::Unset));
    // Built-in variables that exist once for the game are accessors; the
    // instance ones are not copied.
    const ScriptValue fps = Own(kr, "fps");
    // A game-wide variable becomes an enumerable accessor pair, and reading it through [[Get]]
    // calls GetFps.
    EXPECT_TRUE(JS_IsAccessorPair(&fps));
    EXPECT_EQ(fps.flags, kE);
    EXPECT_EQ(Get(kr, "fps").real, 60.0);
    // "x" was registered before Variable_BeginGlobalBuiltins, so it is an instance variable and is
    // not copied.
    EXPECT_TRUE(Own(kr, "x").is(ValueKind::Unset));
}

TEST_F(RuntimeSetup, TheResetPassForgetsEveryCell) {
    // Wipes the runtime's areas after a full set-up, so every intrinsic cell set during init must
    // read null.
    ResetAreas();
    // Every prototype, the Object constructor and the engine namespace object.
    for (int32_t i = 0; i < static_cast<int32_t>(JSIntrinsic::Count); ++i) {
        // Loops over every JSIntrinsic value up to Count, streaming the index so a failure names
        // the cell that survived.
        EXPECT_EQ(JS_Intrinsic(static_cast<JSIntrinsic>(i)), nullptr) << i;
    }
}

// Has no fixture, so the areas are wiped directly and no global object exists when set-up runs.
TEST(RuntimeWithoutGlobal, SetUpWithoutAGlobalObjectDoesNothing) {
    jstest::JSTest::ResetAreas();
    ASSERT_EQ(GC_GetGlobalObject(), nullptr);
    // With no global object, set-up must leave the intrinsic cells unset instead of building
    // prototypes.
    JS_Runtime_Init();
    EXPECT_EQ(JS_Intrinsic(JSIntrinsic::FunctionPrototype), nullptr);
    EXPECT_EQ(JS_Intrinsic(JSIntrinsic::ObjectPrototype), nullptr);
}

}  // namespace js_runtime_setup_test
