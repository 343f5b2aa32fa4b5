/*
 * Implements the object model: reads, defines and deletes of properties go through per-object
 * hooks, each found by FindHook along the prototype chain, with the JS_Object_* functions as the
 * fallbacks. A property cell is found from its name id, either in the object's flat slots or in
 * its property map. DefineOwn checks each define against the current own cell, using the attribute
 * bits in the flags. Accessor pairs are two-slot objects, Arguments objects keep their elements in
 * a store object held at id 1, and the installed resource families feed the global "resource"
 * object. Stores of objects run between GC_PushContext and GC_PopContext, so the write barrier has
 * a context.
 */
#include "engine/js/js_object.h"

#include <cstdlib>
#include <cstring>

#include "engine/js/builtin_objects/js_support.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_function.h"
#include "engine/js/js_object_access.h"
#include "engine/js/js_realm.h"
#include "engine/js/js_runtime.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/runtime_error.h"

using namespace js_support;

namespace {

using K = ValueKind;

// Mended: a prototype chain that loops back on itself made every walk
// along it endless; walks stop after this many links.

constexpr uint32_t kAttributeBits = ValueFlag::Enumerable | ValueFlag::Configurable | ValueFlag::Writable;

// The installed resource families, copied in by JS_SetResourceFamilies; it keeps at most the first
// 16.
JSResourceFamily g_ResourceFamilies[16];
int32_t g_ResourceFamilyCount = 0;

// The id of a property name (added to the name table when `add`), or -1.
int32_t NameId(const char* name, bool add) {
    if (name == nullptr) return -1;
    const ObjectServices& s = Object_GetServices();
    // Either name service may be missing; then every name gets -1, and the callers treat the
    // property as absent.
    auto lookup = add ? s.findOrAddSlot : s.findSlot;
    return lookup ? lookup(name) : -1;
}

// The cell of an id: a flat slot when the object has them, else the map's
// (created when `add`).
ScriptValue* IdCell(DVObjectBase* object, int32_t id, bool add) {
    if (id < 0) return nullptr;
    // With flat slots the id is the index itself; an id at or past slotCount has no cell, even
    // when adding.
    if (object->slots != nullptr) return static_cast<uint32_t>(id) < object->slotCount ? &object->slots[id] : nullptr;
    return add ? object->GetOrAddSlot(id) : object->FindSlot(id);
}

// A non-empty run of decimal digits, read as an index.
bool IndexName(const char* name, int64_t* index) {
    // A null or empty name is not an index.
    if (name == nullptr || *name == 0) return false;
    int64_t n = 0;
    for (const char* p = name; *p; ++p) {
        // Any non-digit makes the whole name an ordinary property name, so "-1", "+1" and "1.5"
        // are not indexes.
        if (*p < '0' || *p > '9') return false;
        // Mended: a name with more digits than an integer holds wrapped round
        // to a small index and reached (and deleted) another element; the
        // value now saturates far beyond any element store.
        if (n < (int64_t{1} << 40)) n = n * 10 + (*p - '0');
    }
    *index = n;
    return true;
}

// The element store of an Array or Arguments object (the object in slot 1).
DVObjectBase* ElementStore(DVObjectBase* object) {
    // Id 1 is the cell that JS_MakeArguments fills with the store; a cell holding anything but an
    // Object means there is no store.
    const ScriptValue* cell = IdCell(object, 1, false);
    return cell && cell->is(K::Object) ? cell->obj : nullptr;
}

template <typename Hook>
Hook FindHook(DVObjectBase* object, Hook DVObjectBase::*member) {
    // Looks at most kChainLimit objects; null when none has the hook, and the callers then use the
    // default.
    int32_t guard = 0;
    for (DVObjectBase* o = object; o != nullptr && guard < kChainLimit; o = o->prototype, ++guard) {
        if (o->*member) return o->*member;
    }
    return nullptr;
}

bool SameText(const ScriptValue* a, const ScriptValue* b) {
    const char* x = ScriptValue_Text(a);
    const char* y = ScriptValue_Text(b);
    // A string with no text compares as the empty string, so two strings without text are equal.
    return std::strcmp(x ? x : "", y ? y : "") == 0;
}

// Whether two values of the same kind hold the same value, as redefinition
// sees it: numbers as doubles (NaN never), strings by text, objects by
// identity, undefined and null always; every other kind never.
bool SameForDefine(const ScriptValue* a, const ScriptValue* b) {
    // Kinds must match first: an Int32 1 and a Real 1.0 are not the same here.
    if (a->kind() != b->kind()) return false;
    switch (a->kind()) {
        case K::Real:
        case K::Int32:
        case K::Int64: return NumberOf(a) == NumberOf(b);
        case K::String: return SameText(a, b);
        case K::Object: return a->obj == b->obj;
        case K::Undefined:
        case K::Null: return true;
        default: return false;
    }
}

// Stores a copy of the descriptor's value with the given attributes (the old
// string or array reference released; objects through the write barrier of
// the current context).
void StoreCell(ScriptValue* cell, const ScriptValue* value, uint32_t flags) {
    // The old reference is released before the assignment overwrites it. The flags are set
    // afterwards, replacing whatever the assignment copied.
    if (cell->needsFree()) ScriptValue_Free(cell);
    ScriptValue_Assign(cell, value);
    cell->flags = flags;
}

// Returns 1 when done and `reject` (0, or 2 to throw) when refused; current is a view of the own
// cell, read through the effective get-own hook.
int32_t DefineOwn(DVObjectBase* object, const char* name, const ScriptValue* desc, int32_t reject) {
    ScriptValue current;
    SetUnset(&current);
    JS_GetOwnProperty(object, &current, name);
    // An own property holding undefined counts as absent here, just as no property does.
    if (current.is(K::Unset) || current.is(K::Undefined)) {
        // Only extensible objects take new properties. A new property takes the descriptor's own
        // flags.
        if (!object->IsExtensible()) return reject;
        const int32_t id = NameId(name, true);
        if (id < 0) return 1;
        if (ScriptValue* cell = IdCell(object, id, true)) StoreCell(cell, desc, desc->flags);
        return 1;
    }
    // A descriptor without a value field changes nothing on an existing property.
    if (desc->is(K::Unset)) return 1;
    // Same kind, same value and same flags: nothing to store.
    if (current.kind() == desc->kind() && SameForDefine(&current, desc) && current.flags == desc->flags) return 1;
    const bool configurable = (current.flags & ValueFlag::Configurable) != 0;
    // A non-configurable property may not become configurable or gain Enumerable; losing
    // Enumerable is not checked here.
    if (!configurable) {
        if (desc->flags & ValueFlag::Configurable) return reject;
        if ((desc->flags & ValueFlag::Enumerable) && !(current.flags & ValueFlag::Enumerable)) return reject;
    }
    const bool currentData = !JS_IsAccessorPair(&current);
    const bool descData = !JS_IsAccessorPair(desc);
    uint32_t flags = desc->flags;
    // Switching between data and accessor needs Configurable. The new flags keep the descriptor's
    // Writable, plus the Enumerable and Configurable bits set in both. For example, current
    // Enumerable|Configurable and descriptor Enumerable|Writable give Writable|Enumerable.
    if (currentData != descData) {
        if (!configurable) return reject;
        flags = (desc->flags & ValueFlag::Writable) |
                (desc->flags & current.flags & (ValueFlag::Enumerable | ValueFlag::Configurable));
    } else if (!currentData) {
        Error_Runtime("these are both accessors i guess??");
    } else if (!configurable && !(current.flags & ValueFlag::Writable)) {
        if ((desc->flags & ValueFlag::Writable) || current.kind() != desc->kind() || !SameForDefine(&current, desc))
            return reject;
    }
    // Looks the name up without adding it. With no id or no cell, AddValueProperty creates the
    // property with the computed flags.
    const int32_t id = NameId(name, false);
    ScriptValue* cell = id >= 0 ? IdCell(object, id, true) : nullptr;
    if (cell == nullptr) {
        object->AddValueProperty(name, desc, flags);
        return 1;
    }
    StoreCell(cell, desc, flags);
    return 1;
}

// Writes straight into the pair's flat slot (0 getter, 1 setter), with kind Accessor and no
// attribute bits. A null function leaves the part empty and skips the barrier.
void SetAccessorPart(DVObjectBase* pair, int32_t part, DVObjectBase* function) {
    ScriptValue& cell = pair->slots[part];
    cell.obj = function;
    cell.flags = 0;
    cell.setKind(K::Accessor);
    if (function) GC_WriteBarrier(pair, function);
}

// A getter or setter value from a descriptor object: a function object, or
// undefined (a null function). False for anything else.
bool AccessorFunction(const ScriptValue* v, DVObjectBase** function) {
    // An undefined get or set field clears that part.
    if (v->is(K::Undefined)) {
        *function = nullptr;
        return true;
    }
    // Any value that is not callable, null included, makes the descriptor unconvertible.
    if (!JS_IsCallable(v)) return false;
    *function = v->obj;
    return true;
}

DVObjectBase* AccessorFunctionOf(DVObjectBase* pair, int32_t part) {
    const ScriptValue& v = pair->slots[part];
    // A part counts as a function only in an Accessor or Object slot; Unset parts give null.
    return (v.is(K::Accessor) || v.is(K::Object)) ? v.obj : nullptr;
}

void DefineValue(DVObjectBase* object, const char* name, const ScriptValue& value) {
    // The copy gets all three attributes and is defined without throwing on rejection.
    ScriptValue d = value;
    d.flags = kAttributeBits;
    JS_DefineProperty(object, name, &d, false);
}

ScriptValue BoolValue(bool b) {
    ScriptValue v;
    v.setBool(b);
    return v;
}

// A bare function object around a native accessor routine.
DVObjectBase* RoutineFunction(void* routine, int32_t length) { return JS_MakeRoutineFunction(routine, length); }

// The names of the built-in variables that live on the namespace object.
const char* const kGlobalBuiltinNames[] = {
    "application_surface", "argument", "argument0", "argument1", "argument10", "argument11", "argument12",
    "argument13", "argument14", "argument15", "argument2", "argument3", "argument4", "argument5", "argument6",
    "argument7", "argument8", "argument9", "argument_count", "argument_relative", "async_load",
    "background_alpha", "background_blend", "background_color", "background_colour", "background_foreground",
    "background_height", "background_hspeed", "background_htiled", "background_index", "background_showcolor",
    "background_showcolour", "background_visible", "background_vspeed", "background_vtiled", "background_width",
    "background_x", "background_xscale", "background_y", "background_yscale", "browser_height", "browser_width",
    "caption_health", "caption_lives", "caption_score", "current_day", "current_hour", "current_minute",
    "current_month", "current_second", "current_time", "current_weekday", "current_year", "cursor_sprite",
    "debug_mode", "delta_time", "display_aa", "error_last", "error_occurred", "event_action", "event_number",
    "event_object", "event_type", "fps", "fps_real", "game_display_name", "game_id", "game_project_name",
    "game_save_id", "health", "iap_data", "instance_count", "instance_id", "keyboard_key", "keyboard_lastchar",
    "keyboard_lastkey", "keyboard_string", "korvid_version", "lives", "mouse_button", "mouse_lastbutton",
    "mouse_x", "mouse_y", "os_browser", "os_device", "os_type", "os_version", "pointer_invalid", "pointer_null",
    "program_directory", "room", "room_caption", "room_first", "room_height", "room_last", "room_persistent",
    "room_speed", "room_width", "score", "secure_mode", "show_health", "show_lives", "show_score",
    "temp_directory", "transition_color", "transition_kind", "transition_steps", "undefined", "view_angle",
    "view_camera", "view_current", "view_enabled", "view_hborder", "view_hport", "view_hspeed", "view_hview",
    "view_object", "view_surface_id", "view_vborder", "view_visible", "view_vspeed", "view_wport", "view_wview",
    "view_xport", "view_xview", "view_yport", "view_yview",
};

}  // namespace

// ---------------------------------------------------------------------------
// Defaults

void JS_SetObjectDefaults(DVObjectBase* object) {
    object->prototype = JS_Intrinsic(JSIntrinsic::ObjectPrototype);
    object->className = "Object";
    object->flags |= ObjectFlag::Extensible;
    // Each object carries the three hooks itself, so FindHook stops at the object without walking
    // its chain.
    object->getOwnProperty = JS_Object_GetOwnProperty;
    object->deleteProperty = JS_Object_Delete;
    object->defineOwnProperty = JS_Object_DefineOwnProperty;
}

void JS_SetFunctionDefaults(DVObjectBase* object) {
    // Starts from the Object defaults, then replaces the prototype and class name; the hooks stay
    // the defaults.
    JS_SetObjectDefaults(object);
    object->prototype = JS_Intrinsic(JSIntrinsic::FunctionPrototype);
    object->className = "Function";
}

void JS_MakeObject(ScriptValue* result) {
    ScriptValue_MakeObject(result);
    JS_SetObjectDefaults(result->obj);
}

// ---------------------------------------------------------------------------
// Own properties and the chain

void JS_Object_GetOwnProperty(DVObjectBase* object, ScriptValue* result, const char* name) {
    // Result is Unset, the no-property answer, before any early return.
    result->kindWord = static_cast<uint32_t>(K::Unset);
    if (object == nullptr || object->propertyMap == nullptr) return;
    const int32_t id = NameId(name, true);
    if (id < 0) return;
    if (const ScriptValue* cell = object->FindSlot(id)) *result = *cell;
}

void JS_Arguments_GetOwnProperty(DVObjectBase* object, ScriptValue* result, const char* name) {
    int64_t index;
    // A non-index name is an ordinary property.
    if (!IndexName(name, &index)) {
        JS_Object_GetOwnProperty(object, result, name);
        return;
    }
    DVObjectBase* store = ElementStore(object);
    // Only indexes below the store's slotCount read the store. With 3 elements, "2" reads slot 2
    // and "3" falls through to the property map.
    if (store && store->slots && index < static_cast<int64_t>(store->slotCount)) {
        *result = store->slots[index];
        return;
    }
    // Indexes past the elements are ordinary properties.
    JS_Object_GetOwnProperty(object, result, name);
}

void JS_GetOwnProperty(DVObjectBase* object, ScriptValue* result, const char* name) {
    // Objects made outside the runtime carry no hooks: they read their
    // property maps as ordinary objects do.
    GetOwnPropertyHook hook = FindHook(object, &DVObjectBase::getOwnProperty);
    (hook ? hook : JS_Object_GetOwnProperty)(object, result, name);
}

bool JS_GetProperty(DVObjectBase* object, ScriptValue* result, const char* name) {
    int32_t guard = 0;
    // Result is reset to Unset before each object, so a hook that leaves it alone reads as absent.
    // After kChainLimit objects the walk gives up and reports no property.
    for (DVObjectBase* o = object; o != nullptr && guard < kChainLimit; o = o->prototype, ++guard) {
        SetUnset(result);
        JS_GetOwnProperty(o, result, name);
        if (!result->is(K::Unset)) return true;
    }
    SetUnset(result);
    return false;
}

int32_t JS_GetPropertyValue(DVObjectBase* object, ScriptValue* result, const char* name) {
    // Absent properties and data properties come back as found.
    if (!JS_GetProperty(object, result, name) || !JS_IsAccessorPair(result)) return kJSDone;
    // The pair is copied first, because the getter call overwrites result.
    const ScriptValue pair = *result;
    // An accessor without a getter reads as undefined, and nothing is called.
    if (AccessorFunctionOf(pair.obj, 0) == nullptr) {
        result->setUndefined();
        return kJSDone;
    }
    // The getter is given the object the read started from, not the prototype that held the
    // property.
    JS_CallGetter(object, result, &pair);
    // The status depends only on whether an exception is unwinding after the call.
    return JS_IsUnwinding() ? kJSThrowing : kJSDone;
}

bool JS_HasProperty(DVObjectBase* object, const char* name) {
    ScriptValue v;
    // The view in v is thrown away; only whether a property was found matters.
    return JS_GetProperty(object, &v, name);
}

// ---------------------------------------------------------------------------
// Define and delete

int32_t JS_Object_DefineOwnProperty(DVObjectBase* object, const char* name, const ScriptValue* descriptor,
                                    bool throwOnReject) {
    // A null object or descriptor is a rejection: 2 when throwing is asked for, else 0.
    if (object == nullptr || descriptor == nullptr) return throwOnReject ? 2 : 0;
    // Stores made by DefineOwn run with the object as the GC context.
    GC_PushContext(object);
    const int32_t result = DefineOwn(object, name, descriptor, throwOnReject ? 2 : 0);
    GC_PopContext();
    return result;
}

int32_t JS_DefineProperty(DVObjectBase* object, const char* name, const ScriptValue* descriptor, bool throwOnReject) {
    // The effective hook is the object's own, else the nearest prototype's, else the default.
    DefineOwnPropertyHook hook = FindHook(object, &DVObjectBase::defineOwnProperty);
    return (hook ? hook : JS_Object_DefineOwnProperty)(object, name, descriptor, throwOnReject);
}

void JS_Object_Delete(DVObjectBase* object, ScriptValue* result, const char* name, bool strict) {
    // Result starts true, so absent properties and element deletes report success.
    result->setBool(true);
    int64_t index;
    // Index names on Array and Arguments objects address the element store, not the property map.
    if (IndexName(name, &index) && (HasClass(object, "Array") || HasClass(object, "Arguments"))) {
        DVObjectBase* store = ElementStore(object);
        // An index past the store reports false without throwing, even when strict.
        if (!store || !store->slots || index >= static_cast<int64_t>(store->slotCount)) {
            result->setBool(false);
            return;
        }
        ScriptValue& element = store->slots[index];
        if (element.needsFree()) ScriptValue_Free(&element);
        // The element slot stays in the store, now holding undefined; the store's size does not
        // change.
        element.setUndefined();
        return;
    }
    const int32_t id = NameId(name, false);
    ScriptValue* cell = id >= 0 ? IdCell(object, id, false) : nullptr;
    // An absent property counts as deleted.
    if (cell == nullptr || cell->is(K::Unset)) return;
    if (!(cell->flags & ValueFlag::Configurable)) {
        // A strict delete throws and still sets result to false.
        if (strict) JS_ThrowTypeError("Trying to delete a non-configurable variable in a strict mode script.");
        result->setBool(false);
        return;
    }
    if (cell->needsFree()) ScriptValue_Free(cell);
    cell->setUndefined();
    // Marking the cell Unset makes later reads report no property, while the cell itself stays in
    // place.
    SetUnset(cell);
}

void JS_DeleteProperty(DVObjectBase* object, ScriptValue* result, const char* name, bool strict) {
    DeletePropertyHook hook = FindHook(object, &DVObjectBase::deleteProperty);
    (hook ? hook : JS_Object_Delete)(object, result, name, strict);
}

// ---------------------------------------------------------------------------
// Descriptors

bool JS_IsAccessorPair(const ScriptValue* value) {
    // Only objects of kind Accessor are pairs; an Object value with a null obj is not one.
    return value->is(K::Object) && value->obj != nullptr && value->obj->objectKind == ObjectKind::Accessor;
}

bool JS_IsDataDescriptor(const ScriptValue* descriptor) {
    // Unset is neither a data descriptor nor an accessor descriptor.
    return !descriptor->is(K::Unset) && !JS_IsAccessorPair(descriptor);
}

bool JS_IsAccessorDescriptor(const ScriptValue* descriptor) { return JS_IsAccessorPair(descriptor); }

DVObjectBase* JS_MakeAccessorPair() {
    DVObjectBase* pair = DVObjectBase_Alloc(2, K::Unset, true);
    pair->objectKind = ObjectKind::Accessor;
    return pair;
}

int32_t JS_ToPropertyDescriptor(ScriptValue* descriptor, const ScriptValue* value) {
    if (!value->is(K::Object) || value->obj == nullptr) return kJSNotConvertible;
    DVObjectBase* source = value->obj;
    // Starts as undefined, so a descriptor object with no value and no accessor fields gives a
    // data descriptor holding undefined.
    descriptor->setUndefined();
    bool hasData = false;
    ScriptValue field;
    // Fields are read along the descriptor object's whole chain with JS_GetProperty; getters on it
    // are not run.
    if (JS_GetProperty(source, &field, "value")) {
        *descriptor = field;
        descriptor->flags = 0;
        hasData = true;
    }
    const struct {
        const char* name;
        uint32_t flag;
    } attributes[] = {{"enumerable", ValueFlag::Enumerable},
                      {"configurable", ValueFlag::Configurable},
                      {"writable", ValueFlag::Writable}};
    uint32_t flags = 0;
    // A field that is present but falsy leaves its bit off. A writable field that is present at
    // all marks the descriptor as data, just as value does.
    for (const auto& a : attributes) {
        if (!JS_GetProperty(source, &field, a.name)) continue;
        if (JS_ToBoolean(&field)) flags |= a.flag;
        if (a.flag == ValueFlag::Writable) hasData = true;
    }
    DVObjectBase* pair = nullptr;
    const char* const parts[] = {"get", "set"};
    // Get and set share one pair, created on first use. For example, {get: f, writable: false} or
    // {set: 5} gives status 1.
    for (int32_t part = 0; part < 2; ++part) {
        if (!JS_GetProperty(source, &field, parts[part])) continue;
        DVObjectBase* function = nullptr;
        if (hasData || !AccessorFunction(&field, &function)) return kJSNotConvertible;
        if (pair == nullptr) {
            pair = JS_MakeAccessorPair();
            *descriptor = ObjectValue(pair);
        }
        SetAccessorPart(pair, part, function);
    }
    // The flags come last, because assigning the value or the pair replaced them.
    descriptor->flags = flags;
    return kJSDone;
}

void JS_FromPropertyDescriptor(ScriptValue* result, const ScriptValue* descriptor) {
    if (descriptor->is(K::Unset) || descriptor->is(K::Undefined)) {
        result->setUndefined();
        return;
    }
    JS_MakeObject(result);
    DVObjectBase* object = result->obj;
    // The fields are defined with the new object as the GC context.
    GC_PushContext(object);
    if (JS_IsAccessorPair(descriptor)) {
        // A part without a function passes a null object to ObjectValue.
        DefineValue(object, "get", ObjectValue(AccessorFunctionOf(descriptor->obj, 0)));
        DefineValue(object, "set", ObjectValue(AccessorFunctionOf(descriptor->obj, 1)));
    } else {
        ScriptValue value = *descriptor;
        // The attribute bits are taken off the copy before DefineValue sets its own.
        value.flags = 0;
        DefineValue(object, "value", value);
        DefineValue(object, "writable", BoolValue(descriptor->flags & ValueFlag::Writable));
    }
    DefineValue(object, "enumerable", BoolValue(descriptor->flags & ValueFlag::Enumerable));
    DefineValue(object, "configurable", BoolValue(descriptor->flags & ValueFlag::Configurable));
    GC_PopContext();
}

bool JS_SameValue(const ScriptValue* x, const ScriptValue* y) {
    // Follows the same rules as SameForDefine: kinds must match and numbers are compared as
    // doubles.
    if (x->kind() != y->kind()) return false;
    switch (x->kind()) {
        case K::Real:
        case K::Int32:
        case K::Int64: return NumberOf(x) == NumberOf(y);
        case K::String: return SameText(x, y);
        case K::Undefined:
        case K::Null: return true;
        case K::Object: return x->obj == y->obj;
        default: return false;
    }
}

// ---------------------------------------------------------------------------
// Accessors around native code

DVObjectBase* JS_MakeNativeAccessor(JSNativeGetter getter, JSNativeSetter setter) {
    DVObjectBase* pair = JS_MakeAccessorPair();
    GC_PushContext(pair);
    // The getter is wrapped with length 0 and the setter with length 1. A null routine leaves its
    // part Unset.
    if (getter) SetAccessorPart(pair, 0, RoutineFunction(reinterpret_cast<void*>(getter), 0));
    if (setter) SetAccessorPart(pair, 1, RoutineFunction(reinterpret_cast<void*>(setter), 1));
    GC_PopContext();
    return pair;
}

DVObjectBase* JS_MakeBuiltinAccessor(JSBuiltin getter, JSBuiltin setter) {
    DVObjectBase* pair = JS_MakeAccessorPair();
    GC_PushContext(pair);
    if (getter) {
        // Getter and setter builtins are both wrapped with length 0.
        DVObjectBase* f = JS_MakeBuiltinFunction(getter, 0, false);
        SetAccessorPart(pair, 0, f);
    }
    if (setter) {
        DVObjectBase* f = JS_MakeBuiltinFunction(setter, 0, false);
        SetAccessorPart(pair, 1, f);
    }
    GC_PopContext();
    return pair;
}

bool JS_IsGlobalBuiltinName(const char* name) {
    // A linear strcmp search over the fixed name list; a null name is never a global one.
    if (name == nullptr) return false;
    for (const char* known : kGlobalBuiltinNames) {
        if (std::strcmp(known, name) == 0) return true;
    }
    return false;
}

void JS_AddInstanceAccessors(DVObjectBase* instance) {
    if (instance == nullptr) return;
    GC_PushContext(instance);
    const int32_t count = Variable_BuiltinCount();
    for (int32_t i = 0; i < count; ++i) {
        const BuiltinVariableEntry* entry = Variable_GetBuiltin(i);
        // Skips null entries, null names and the names that live on the namespace object.
        if (entry == nullptr || entry->name == nullptr || JS_IsGlobalBuiltinName(entry->name)) continue;
        DVObjectBase* pair = JS_MakeNativeAccessor(entry->getter, entry->setter);
        // The accessors are only Enumerable, so the default delete hook refuses them as
        // non-configurable.
        instance->AddObjectProperty(entry->name, pair, ValueFlag::Enumerable);
    }
    GC_PopContext();
}

// ---------------------------------------------------------------------------
// Arguments

void JS_MakeArguments(ScriptValue* result, DVObjectBase* function, int32_t count, const ScriptValue* args,
                      bool strict) {
    // A negative count or null args gives a call with no arguments.
    if (count < 0 || args == nullptr) count = 0;
    JS_MakeObject(result);
    DVObjectBase* arguments = result->obj;
    GC_PushContext(arguments);
    arguments->getOwnProperty = JS_Arguments_GetOwnProperty;
    arguments->className = "Arguments";
    // "length" is a real that is configurable and writable but not enumerable.
    arguments->AddRealProperty("length", count, ValueFlag::Configurable | ValueFlag::Writable);
    int32_t declared = 0;
    ScriptValue length;
    // The declared parameter count comes from the function's "length" and is used only when it is
    // above 0 and below 65536.
    if (function && JS_GetProperty(function, &length, "length") && IsNumberKind(length.kind())) {
        const double d = NumberOf(&length);
        if (d > 0 && d < 65536) declared = static_cast<int32_t>(d);
    }
    // For example, a function of length 3 called with one argument gets a store of 3, with
    // elements 1 and 2 undefined.
    const int32_t size = declared > count ? declared : count;
    DVObjectBase* store = DVObjectBase_Alloc(static_cast<uint32_t>(size), K::Undefined, true);
    // The allocator leaves slots of default kind Undefined zeroed (the number
    // 0): the elements without an argument must read as undefined.
    for (int32_t i = 0; i < size; ++i) store->slots[i].setUndefined();
    // The store goes into id 1, the cell ElementStore reads, with no attribute bits.
    if (ScriptValue* cell = IdCell(arguments, 1, true)) {
        const ScriptValue storeValue = ObjectValue(store);
        StoreCell(cell, &storeValue, 0);
    }
    // Element stores run with the store as the GC context.
    GC_PushContext(store);
    // Each passed argument is copied into its element with all three attributes.
    for (int32_t i = count - 1; i >= 0; --i) StoreCell(&store->slots[i], &args[i], kAttributeBits);
    GC_PopContext();
    // Only non-strict calls get "callee": configurable and writable, not enumerable.
    if (!strict && function) {
        ScriptValue callee = ObjectValue(function);
        callee.flags = ValueFlag::Configurable | ValueFlag::Writable;
        JS_DefineProperty(arguments, "callee", &callee, false);
    }
    GC_PopContext();
}

// ---------------------------------------------------------------------------
// The resource object

void JS_SetResourceFamilies(const JSResourceFamily* families, int32_t count) {
    const int32_t capacity = static_cast<int32_t>(sizeof g_ResourceFamilies / sizeof g_ResourceFamilies[0]);
    // A negative count installs nothing, and a count above 16 keeps the first 16.
    g_ResourceFamilyCount = count < 0 ? 0 : (count > capacity ? capacity : count);
    for (int32_t i = 0; i < g_ResourceFamilyCount; ++i) g_ResourceFamilies[i] = families[i];
}

void JS_MakeResourceObject() {
    DVObjectBase* global = GC_GetGlobalObject();
    // Without a global object no resource object is made.
    if (global == nullptr) return;
    ScriptValue resource;
    JS_MakeObject(&resource);
    DVObjectBase* object = resource.obj;
    for (int32_t f = 0; f < g_ResourceFamilyCount; ++f) {
        const JSResourceFamily& family = g_ResourceFamilies[f];
        // A family without a count or name routine is skipped; the exists routine is optional.
        if (!family.count || !family.name) continue;
        const int32_t n = family.count();
        for (int32_t i = 0; i < n; ++i) {
            if (family.exists && !family.exists(i)) continue;
            const char* name = family.name(i);
            // Indices with no name or an empty name add no property.
            if (name == nullptr || *name == 0) continue;
            object->AddRealProperty(name, i, ValueFlag::Enumerable);
        }
    }
    // The object is enumerable on the global.
    global->AddObjectProperty("resource", object, ValueFlag::Enumerable);
}

// The resource object is built after loading, from the families installed by then.
void JS_Runtime_PostLoad() { JS_MakeResourceObject(); }
