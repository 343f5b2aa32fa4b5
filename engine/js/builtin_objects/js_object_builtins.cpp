// The Object prototype's methods and the Object constructor's reflection
// functions.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/js/builtin_objects/js_builtin_objects.h"
#include "engine/js/builtin_objects/js_support.h"
#include "engine/js/builtin_objects/js_wrappers.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_array_builtins.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_function.h"
#include "engine/js/js_object.h"
#include "engine/js/js_realm.h"
#include "engine/js/js_runtime.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/runtime_error.h"

using namespace js_support;

namespace {

using K = ValueKind;

// A value of kind Object with a null pointer never counts as an object in these routines.
bool IsObject(const ScriptValue& v) { return v.is(K::Object) && v.obj != nullptr; }

// The object a routine's first argument holds; null, with TypeError
// "NoMessage" thrown, when it holds none.
DVObjectBase* ObjectArgument(int argc, const ScriptValue* args) {
    const ScriptValue o = ArgValue(argc, args, 0);
    if (IsObject(o)) return o.obj;
    // Anything that is not a non-null object, primitives included, throws here. Object.keys("abc")
    // is a TypeError.
    JS_ThrowTypeError("NoMessage");
    return nullptr;
}

void SetObjectOrNull(ScriptValue& result, DVObjectBase* object) {
    // flags are cleared so no attribute bits from an earlier value stay on result. A null pointer
    // becomes the Null kind.
    result.obj = object;
    result.flags = 0;
    result.setKind(object ? K::Object : K::Null);
}

// The own property names of an object in enumeration order: its property
// map's entries, then the indexes of an element store in slot 1. Internal
// names ("[[...") and absent cells are never listed; with `enumerableOnly`
// only properties with the enumerable bit are.
std::vector<std::string> OwnNames(DVObjectBase* object, bool enumerableOnly) {
    std::vector<std::string> names;
    // slotName turns a property-map key back into its text. Without it, the property map
    // contributes no names.
    const auto slotName = Object_GetServices().slotName;
    auto accept = [&](const char* name, const ScriptValue& cell) {
        if (name == nullptr || cell.is(K::Unset)) return;
        // Names of three or more characters starting with "[[" are internal, so [[PrimitiveValue]]
        // never appears in keys or getOwnPropertyNames.
        if (std::strlen(name) >= 3 && name[0] == '[' && name[1] == '[') return;
        // keys, DefineAll and the isSealed/isFrozen test pass true. getOwnPropertyNames and
        // seal/freeze pass false.
        if (enumerableOnly && !(cell.flags & ValueFlag::Enumerable)) return;
        names.emplace_back(name);
    };
    if (object->propertyMap != nullptr) {
        object->propertyMap->ForEach([&](const CPropertyMap::Entry& e) {
            if (e.value && slotName) accept(slotName(e.key), *e.value);
        });
    }
    // An element store is looked for only when the object has no slot array of its own. The store
    // is the object in slot 1, and its slots are listed by index after the map's names, so slots
    // [a, Unset, c] add "0" and "2".
    if (object->slots == nullptr) {
        const ScriptValue* store = object->FindSlot(1);
        if (store && store->is(K::Object) && store->obj && store->obj->slots) {
            for (uint32_t i = 0; i < store->obj->slotCount; ++i) {
                accept(std::to_string(i).c_str(), store->obj->slots[i]);
            }
        }
    }
    return names;
}

// The property name of a value; status of F_JS_ToString.
int32_t NameOf(const ScriptValue& v, std::string* name) {
    ScriptValue text;
    text.setUndefined();
    const int32_t status = F_JS_ToString(&text, &v);
    // name is written only on kJSDone, and a null text becomes the empty name.
    if (status == kJSDone) {
        const char* t = ScriptValue_Text(&text);
        *name = t ? t : "";
    }
    // text is cleared on every path, after its characters have been copied into name.
    ScriptValue_Clear(&text);
    return status;
}

// Defines the (name, descriptor) pairs of the enumerable own properties of
// `properties` on `object`; false when an exception was thrown.
bool DefineAll(DVObjectBase* object, const ScriptValue& properties) {
    switch (properties.kind()) {
        case K::Undefined:
        case K::Null:
        case K::Unset: JS_ThrowTypeError("NoMessage"); return false;
        case K::Real:
        case K::Int32:
        case K::Int64:
            // Numbers and strings are refused with a console note and a TypeError, so
            // Object.create(p, 5) throws.
            MainConsole->Output("should be converting this to a Boolean or Number but they don't exist yet");
            JS_ThrowTypeError("NoMessage");
            return false;
        case K::String:
            MainConsole->Output("should be converting this to a String but they don't exist yet");
            JS_ThrowTypeError("NoMessage");
            return false;
        case K::Object:
            if (properties.obj) break;
            JS_ThrowTypeError("NoMessage");
            return false;
        default:
            // Any other kind is reported as a runtime error and then thrown as a TypeError.
            Error_Runtime("unhandled type for F_JS_ToObject");
            JS_ThrowTypeError("NoMessage");
            return false;
    }
    DVObjectBase* source = properties.obj;
    std::vector<std::pair<std::string, ScriptValue>> list;
    // Every descriptor is read and converted before any is defined. A throwing getter or a value
    // that is no descriptor leaves object without any of the new properties.
    for (const std::string& name : OwnNames(source, true)) {
        ScriptValue value;
        value.setUndefined();
        if (JS_GetPropertyValue(source, &value, name.c_str()) == kJSThrowing) return false;
        // A property that has gone Unset by the time it is read is skipped.
        if (value.is(K::Unset)) continue;
        ScriptValue descriptor;
        descriptor.setUndefined();
        if (JS_ToPropertyDescriptor(&descriptor, &value) != kJSDone) {
            JS_ThrowTypeError("NoMessage");
            return false;
        }
        list.emplace_back(name, descriptor);
    }
    for (const auto& [name, descriptor] : list) {
        // Status 2 from the define means refusal. A refusal midway leaves the earlier properties
        // defined.
        if (JS_DefineProperty(object, name.c_str(), &descriptor, true) == 2) {
            JS_ThrowTypeError("NoMessage");
            return false;
        }
    }
    return true;
}

// Seal (clear configurable) or freeze (configurable and writable).
void Restrict(ScriptValue& result, int argc, ScriptValue* args, uint32_t cleared) {
    DVObjectBase* const object = ObjectArgument(argc, args);
    if (object == nullptr) return;
    // All own names are restricted, not only enumerable ones.
    for (const std::string& name : OwnNames(object, false)) {
        ScriptValue current;
        current.setUndefined();
        JS_GetOwnProperty(object, &current, name.c_str());
        if (current.is(K::Unset)) continue;
        // The cleared bits are removed from a copy, and the define below writes the copy back with
        // the property's current value.
        current.flags &= ~cleared;
        // An object without a property map keeps its accessor attributes as they were.
        if (JS_IsAccessorPair(&current)) {
            // Mended: redefining an accessor with itself is reported as a
            // fatal error by the define operation, so sealing or freezing an
            // object with an accessor property ended the game; the pair's
            // cell takes the cleared attribute bits in place.
            if (ScriptValue* cell = object->propertyMap ? object->FindProperty(name.c_str()) : nullptr) {
                cell->flags &= ~cleared;
            }
            continue;
        }
        // A refusal stops with a TypeError. Properties already restricted stay restricted, and the
        // object stays extensible.
        if (JS_Object_DefineOwnProperty(object, name.c_str(), &current, true) == 2) {
            JS_ThrowTypeError("NoMessage");
            return;
        }
    }
    // Extensibility is cleared last, only after every property has gone through.
    object->flags &= static_cast<uint8_t>(~ObjectFlag::Extensible);
    result = ObjectValue(object);
}

// isSealed / isFrozen.
void TestRestricted(ScriptValue& result, int argc, ScriptValue* args, bool frozen) {
    DVObjectBase* const object = ObjectArgument(argc, args);
    if (object == nullptr) return;
    // Only enumerable names are tested. A non-enumerable property that is still configurable does
    // not stop isSealed from answering true.
    for (const std::string& name : OwnNames(object, true)) {
        ScriptValue cell;
        cell.setUndefined();
        JS_GetOwnProperty(object, &cell, name.c_str());
        // Any configurable property answers false at once.
        if (cell.flags & ValueFlag::Configurable) {
            result.setBool(false);
            return;
        }
        // For isFrozen a writable data property also answers false. Accessor pairs are exempt from
        // the writable test.
        if (frozen && !JS_IsAccessorPair(&cell) && (cell.flags & ValueFlag::Writable)) {
            result.setBool(false);
            return;
        }
    }
    // With every tested property fixed, the answer is the object's non-extensibility. A
    // non-extensible empty object is both sealed and frozen, and an extensible one is neither.
    result.setBool(!object->IsExtensible());
}

// A name list as a new Array object.
void NameArray(ScriptValue& result, const std::vector<std::string>& names) {
    ScriptValue array;
    JS_NewArrayObject(&array, static_cast<int32_t>(names.size()));
    std::vector<ScriptValue> values(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        ScriptValue_MakeString(&values[i], names[i].c_str());
        // Each element gets attribute set kECW.
        values[i].flags = kECW;
    }
    JS_Array_SetElements(array.obj, values.data(), static_cast<int32_t>(values.size()));
    // The temporary strings are freed after JS_Array_SetElements has been given them, and result
    // takes the array value last.
    for (ScriptValue& v : values) ScriptValue_Free(&v);
    result = array;
}

}  // namespace

// ---------------------------------------------------------------------------
// The constructor

void JS_Object_Call(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    const ScriptValue v = ArgValue(argc, args, 0);
    // Only an argument other than null and undefined is converted. Object(), Object(null) and
    // Object(undefined) each give a new plain object.
    if (argc >= 1 && !v.is(K::Null) && !v.is(K::Undefined)) {
        ScriptValue made;
        made.setUndefined();
        // Any status other than kJSDone ends in TypeError "NoMessage".
        if (JS_ToObjectForConstructor(&made, self, other, argc, &v) != kJSDone) {
            JS_ThrowTypeError("NoMessage");
            return;
        }
        result = made;
        return;
    }
    JS_MakeObject(&result);
}

void JS_Object_Construct(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const ScriptValue v = ArgValue(argc, args, 0);
    switch (v.kind()) {
        case K::Real:
        case K::String:
        case K::Int32:
        case K::Int64:
        case K::Bool: {
            // argc is checked inside the primitive cases, so with no argument the call falls
            // through to a new plain object.
            if (argc < 1) break;
            ScriptValue made;
            made.setUndefined();
            if (F_JS_ToObject(&made, &v) != kJSDone) {
                JS_ThrowTypeError("Could not convert argument to new Object");
                return;
            }
            result = made;
            return;
        }
        case K::Object:
            // An object argument is returned itself, not a copy, so new Object(o) is o.
            if (v.obj) {
                result = v;
                return;
            }
            break;
        default: break;
    }
    JS_MakeObject(&result);
}

void JS_Object_GetPrototypeOf(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    DVObjectBase* const object = ObjectArgument(argc, args);
    if (object == nullptr) return;
    // An object with no prototype gives null.
    SetObjectOrNull(result, object->prototype);
}

void JS_Object_GetOwnPropertyDescriptor(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    DVObjectBase* const object = ObjectArgument(argc, args);
    if (object == nullptr) return;
    std::string name;
    // The name is converted before the lookup. A failure that throws nothing becomes a TypeError.
    const int32_t status = NameOf(ArgValue(argc, args, 1), &name);
    if (status == kJSThrowing) return;
    if (status != kJSDone) {
        JS_ThrowTypeError("Could not convert property name to a string");
        return;
    }
    ScriptValue own;
    own.setUndefined();
    JS_GetOwnProperty(object, &own, name.c_str());
    JS_FromPropertyDescriptor(&result, &own);
}

void JS_Object_GetOwnPropertyNames(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    DVObjectBase* const object = ObjectArgument(argc, args);
    if (object == nullptr) return;
    NameArray(result, OwnNames(object, false));
}

void JS_Object_Keys(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    DVObjectBase* const object = ObjectArgument(argc, args);
    if (object == nullptr) return;
    NameArray(result, OwnNames(object, true));
}

void JS_Object_Create(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const ScriptValue o = ArgValue(argc, args, 0);
    // The prototype must be an object or null. Undefined and primitives throw.
    if (!IsObject(o) && !o.is(K::Null)) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    ScriptValue made;
    JS_MakeObject(&made);
    // null gives an object with no prototype at all.
    JS_SetPrototypeLink(made.obj, o.is(K::Null) ? nullptr : o.obj);
    // Properties are defined only when a second argument is passed. Object.create(p, undefined)
    // throws in DefineAll, while Object.create(p) does not. On a throw result stays unwritten.
    if (argc >= 2 && !DefineAll(made.obj, ArgValue(argc, args, 1))) return;
    result = made;
}

void JS_Object_DefineProperty(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    DVObjectBase* const object = ObjectArgument(argc, args);
    if (object == nullptr) return;
    std::string name;
    const int32_t status = NameOf(ArgValue(argc, args, 1), &name);
    if (status == kJSThrowing) return;
    if (status != kJSDone) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    ScriptValue descriptor;
    descriptor.setUndefined();
    const ScriptValue attributes = ArgValue(argc, args, 2);
    // A value that does not convert to a descriptor, whether thrown or not, ends in a TypeError.
    if (JS_ToPropertyDescriptor(&descriptor, &attributes) != kJSDone) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    if (JS_DefineProperty(object, name.c_str(), &descriptor, true) == 2) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    // The target object itself is returned, as defineProperties also does.
    result = ObjectValue(object);
}

void JS_Object_DefineProperties(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    DVObjectBase* const object = ObjectArgument(argc, args);
    if (object == nullptr) return;
    if (!DefineAll(object, ArgValue(argc, args, 1))) return;
    result = ObjectValue(object);
}

void JS_Object_Seal(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Restrict(result, argc, args, ValueFlag::Configurable);
}

void JS_Object_Freeze(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Restrict(result, argc, args, ValueFlag::Configurable | ValueFlag::Writable);
}

void JS_Object_PreventExtensions(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    DVObjectBase* const object = ObjectArgument(argc, args);
    if (object == nullptr) return;
    // Only the flag is cleared. Property attributes are untouched, unlike seal and freeze.
    object->flags &= static_cast<uint8_t>(~ObjectFlag::Extensible);
    result = ObjectValue(object);
}

void JS_Object_IsSealed(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    TestRestricted(result, argc, args, false);
}

void JS_Object_IsFrozen(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    TestRestricted(result, argc, args, true);
}

void JS_Object_IsExtensible(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    DVObjectBase* const object = ObjectArgument(argc, args);
    if (object == nullptr) return;
    result.setBool(object->IsExtensible());
}

// ---------------------------------------------------------------------------
// The prototype

void JS_ObjectProto_ToString(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    DVObjectBase* object = Self(self);
    // The class name fills the tag. Number.prototype gives "[object Number]", Object.prototype
    // gives "[object [[Object]]]", and an object with no class name gives "[object ]".
    const char* className = object && object->className ? object->className : "";
    const std::string text = std::string("[object ") + className + "]";
    ScriptValue_MakeString(&result, text.c_str());
}

void JS_ObjectProto_ToLocaleString(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    DVObjectBase* object = Self(self);
    ScriptValue found;
    found.setUndefined();
    // toString is looked up through JS_GetProperty. A false return from that lookup counts as no
    // toString at all.
    if (object == nullptr || !JS_GetProperty(object, &found, "toString")) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    if (found.is(K::Object)) {
        if (found.obj && JS_IsFunctionObject(found.obj)) {
            // A callable toString is called with object as this and no arguments, and its result
            // goes straight into result.
            JS_CallFunctionObject(object, &result, found.obj, 0, nullptr);
            return;
        }
        JS_ThrowTypeError("NoMessage");
        return;
    }
    // A primitive toString is refused. A kind that is neither primitive nor object is also
    // reported as a runtime error before the TypeError.
    if (!JS_IsPrimitiveKind(found.kind())) {
        Error_Runtime("unhandled type for JS_IsCallable %d", static_cast<int32_t>(found.kind()));
    }
    JS_ThrowTypeError("NoMessage");
}

void JS_ObjectProto_ValueOf(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    // this comes back unchanged, or null when there is none.
    SetObjectOrNull(result, Self(self));
}

void JS_ObjectProto_HasOwnProperty(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    DVObjectBase* object = Self(self);
    std::string name;
    // A name that cannot be converted names no property.
    if (object == nullptr || NameOf(ArgValue(argc, args, 0), &name) != kJSDone) {
        result.setBool(false);
        return;
    }
    ScriptValue own;
    own.setUndefined();
    JS_GetOwnProperty(object, &own, name.c_str());
    // Only own properties count. A cell that is Unset is absent, while one holding undefined still
    // counts as present.
    result.setBool(!own.is(K::Unset));
}

void JS_ObjectProto_IsPrototypeOf(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    const ScriptValue v = ArgValue(argc, args, 0);
    // false is written first so every early return answers false.
    result.setBool(false);
    if (!IsObject(v)) return;
    int32_t guard = 0;
    // The walk starts at the argument's prototype, so o.isPrototypeOf(o) is false. The guard stops
    // after 10000 links, so a cyclic chain cannot loop forever.
    for (DVObjectBase* o = v.obj->prototype; o != nullptr && guard < 10000; o = o->prototype, ++guard) {
        if (o == Self(self)) {
            result.setBool(true);
            return;
        }
    }
}

void JS_ObjectProto_PropertyIsEnumerable(ScriptValue& result, CInstance* self, CInstance*, int argc,
                                         ScriptValue* args) {
    DVObjectBase* object = Self(self);
    std::string name;
    // The answer is a Real 0 or 1, written first so every early return gives 0.
    result.setReal(0);
    if (object == nullptr || NameOf(ArgValue(argc, args, 0), &name) != kJSDone) return;
    ScriptValue own;
    own.setUndefined();
    JS_GetOwnProperty(object, &own, name.c_str());
    // A property holding undefined answers 0 even when it is enumerable.
    if (!own.is(K::Unset) && !own.is(K::Undefined) && (own.flags & ValueFlag::Enumerable)) result.setReal(1);
}

// ---------------------------------------------------------------------------
// The installer

void JS_Object_Init() {
    DVObjectBase* prototype = JS_MakePlainObject();
    prototype->className = "[[Object]]";
    // Object.prototype ends every chain, since its own prototype link is null.
    JS_SetPrototypeLink(prototype, nullptr);
    JS_SetIntrinsic(JSIntrinsic::ObjectPrototype, prototype);
    // Function.prototype, the global object and the KrObject intrinsic take the new prototype as
    // theirs. KrObject is linked only when that intrinsic exists.
    JS_SetPrototypeLink(JS_Intrinsic(JSIntrinsic::FunctionPrototype), prototype);
    DVObjectBase* global = GC_GetGlobalObject();
    JS_SetPrototypeLink(global, prototype);
    if (JS_Intrinsic(JSIntrinsic::KrObject)) JS_SetPrototypeLink(JS_Intrinsic(JSIntrinsic::KrObject), prototype);

    DVObjectBase* constructor = JS_MakeBuiltinFunction(JS_Object_Call, 0, false);
    // new Object reaches JS_Object_Construct, while a plain call reaches JS_Object_Call.
    static_cast<CScriptRef*>(constructor)->construct = reinterpret_cast<ScriptRefNative>(JS_Object_Construct);
    prototype->AddObjectProperty("constructor", constructor, kCW);
    const struct {
        const char* name;
        JSBuiltin routine;
    } kMethods[] = {
        {"toString", JS_ObjectProto_ToString},
        {"toLocaleString", JS_ObjectProto_ToLocaleString},
        {"valueOf", JS_ObjectProto_ValueOf},
        {"hasOwnProperty", JS_ObjectProto_HasOwnProperty},
        {"isPrototypeOf", JS_ObjectProto_IsPrototypeOf},
        {"propertyIsEnumerable", JS_ObjectProto_PropertyIsEnumerable},
    };
    // Prototype methods are registered with length 0 and attribute set kCW.
    for (const auto& m : kMethods) JS_AddNativeFunction(prototype, m.name, m.routine, 0, kCW);
    const struct {
        const char* name;
        int32_t length;
        JSBuiltin routine;
    } kFunctions[] = {
        {"getPrototypeOf", 1, JS_Object_GetPrototypeOf},
        {"getOwnPropertyDescriptor", 2, JS_Object_GetOwnPropertyDescriptor},
        {"getOwnPropertyNames", 1, JS_Object_GetOwnPropertyNames},
        {"create", 2, JS_Object_Create},
        {"defineProperty", 3, JS_Object_DefineProperty},
        {"defineProperties", 2, JS_Object_DefineProperties},
        {"seal", 1, JS_Object_Seal},
        {"freeze", 1, JS_Object_Freeze},
        {"preventExtensions", 1, JS_Object_PreventExtensions},
        {"isSealed", 1, JS_Object_IsSealed},
        {"isFrozen", 1, JS_Object_IsFrozen},
        {"isExtensible", 1, JS_Object_IsExtensible},
        {"keys", 1, JS_Object_Keys},
    };
    for (const auto& f : kFunctions) JS_AddNativeFunction(constructor, f.name, f.routine, f.length, kCW);
    // length is set to 1 with attribute set 0, after the function was made with length 0.
    constructor->AddRealProperty("length", 1, 0);
    JS_SetPrototypeSlot(constructor, prototype, kCW);
    JS_SetIntrinsic(JSIntrinsic::ObjectConstructor, constructor);
    ScriptValue constructorValue;
    SetObjectOrNull(constructorValue, constructor);
    // The global Object property gets attribute set 0. The constructor is also recorded as the
    // ObjectConstructor intrinsic.
    global->AddValueProperty("Object", &constructorValue, 0);
}
