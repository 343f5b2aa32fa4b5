/*
 * Implements property writes for the object runtime. JS_CanPut decides whether a write is allowed:
 * first from the own property, then from the prototype chain, then from the extensible bit.
 * JS_PutPropertyValue checks it before storing through an element-store writer, an inherited
 * setter or JS_DefineProperty. Every lookup goes through JS_GetOwnProperty, and an Unset result
 * means the object has no such own property.
 */
#include "engine/js/properties/js_property_write.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/js/builtin_objects/js_support.h"
#include "engine/js/js_array_builtins.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_function.h"
#include "engine/js/js_object.h"
#include "engine/js/properties/js_for_in.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/text_builder.h"

using namespace js_support;

namespace {

using K = ValueKind;

constexpr uint32_t kAllAttributes = ValueFlag::Enumerable | ValueFlag::Configurable | ValueFlag::Writable;

// Starts as Unset, so a lookup that finds nothing leaves Unset for callers to read as absence.
ScriptValue OwnProperty(DVObjectBase* object, const char* name) {
    ScriptValue v = UnsetValue();
    JS_GetOwnProperty(object, &v, name);
    return v;
}

// True when the pair's setter slot holds a function.
bool HasSetter(const ScriptValue* pair) {
    DVObjectBase* p = pair->obj;
    const ScriptValue* cell = nullptr;
    // The setter sits in slot 1 of the pair. Flat slots are bounds-checked against slotCount;
    // otherwise the slot map is searched.
    if (p->slots != nullptr)
        cell = p->slotCount > 1 ? &p->slots[1] : nullptr;
    else
        cell = p->FindSlot(1);
    return cell != nullptr && (cell->is(K::Accessor) || cell->is(K::Object)) && cell->obj != nullptr;
}

// A name made only of the digits 0-9 (the empty name included), read as a
// decimal number (saturating far beyond any index).
bool DigitName(const char* name, long long* index) {
    if (name == nullptr) return false;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
    }
    // strtoll saturates on overflow. A name like "99999999999999999999" yields LLONG_MAX, which
    // the callers' INT32_MAX test then rejects.
    errno = 0;
    *index = std::strtoll(name, nullptr, 10);
    return true;
}

}  // namespace

bool JS_CanPut(DVObjectBase* object, const char* name) {
    if (object == nullptr) return false;
    const ScriptValue own = OwnProperty(object, name);
    // A present own property (neither Unset nor Undefined) settles the answer alone, whatever the
    // prototypes hold.
    if (!own.is(K::Unset) && !own.is(K::Undefined)) {
        if (JS_IsAccessorPair(&own)) return HasSetter(&own);
        return (own.flags & ValueFlag::Writable) != 0;
    }
    if (object->prototype == nullptr) return object->IsExtensible();
    int32_t guard = 0;
    // The walk restarts at the object itself and stops after kChainLimit links. An Undefined or
    // accessor entry found here falls back to the extensible bit; a data property answers with its
    // writable bit.
    for (DVObjectBase* o = object; o != nullptr && guard < kChainLimit; o = o->prototype, ++guard) {
        const ScriptValue found = OwnProperty(o, name);
        if (found.is(K::Unset)) continue;
        if (found.is(K::Undefined) || JS_IsAccessorPair(&found)) return object->IsExtensible();
        return (found.flags & ValueFlag::Writable) != 0;
    }
    return object->IsExtensible();
}

void JS_PutPropertyValue(DVObjectBase* object, const ScriptValue* value, const char* name, bool throwOnReject) {
    if (object == nullptr || value == nullptr || name == nullptr) {
        if (throwOnReject) JS_ThrowTypeError("NoMessage");
        return;
    }
    if (!JS_CanPut(object, name)) {
        if (throwOnReject) JS_ThrowTypeError("NoMessage");
        return;
    }
    const ScriptValue own = OwnProperty(object, name);
    // An own data property keeps its attribute bits, because the new value takes own.flags. A
    // write therefore never changes enumerability or configurability.
    if (!own.is(K::Unset) && !JS_IsAccessorPair(&own)) {
        ScriptValue stored = *value;
        stored.flags = own.flags;
        if (HasClass(object, "Array"))
            JS_Array_PutElement(object, &stored, name);
        else if (HasClass(object, "Arguments"))
            JS_Arguments_PutElement(object, &stored, name);
        else
            JS_DefineProperty(object, name, &stored, throwOnReject);
        return;
    }
    int32_t guard = 0;
    // Only the first object on the chain that has the name matters. An inherited accessor gets its
    // setter called with the original object; an inherited data property breaks out, so an own
    // property is created instead.
    for (DVObjectBase* o = object; o != nullptr && guard < kChainLimit; o = o->prototype, ++guard) {
        const ScriptValue found = OwnProperty(o, name);
        if (found.is(K::Unset)) continue;
        if (JS_IsAccessorPair(&found)) {
            JS_CallSetter(object, value, &found);
            return;
        }
        break;
    }
    ScriptValue stored = *value;
    // A newly created own property gets all three attribute bits.
    stored.flags = kAllAttributes;
    JS_DefineProperty(object, name, &stored, throwOnReject);
}

int32_t JS_DefinePropertyByKey(DVObjectBase* object, const ScriptValue* name, const ScriptValue* descriptor,
                               bool throwOnReject) {
    // A null name, or a name value with no text, defines under the empty name.
    const char* text = name ? ScriptValue_Text(name) : nullptr;
    return JS_DefineProperty(object, text ? text : "", descriptor, throwOnReject);
}

bool JS_CanDeleteProperty(DVObjectBase* object, const char* name, bool throwOnReject) {
    if (object == nullptr) return true;
    const ScriptValue own = OwnProperty(object, name);
    // An absent or undefined own property counts as deletable; only a present, non-configurable
    // one refuses.
    if (own.is(K::Unset) || own.is(K::Undefined)) return true;
    if (own.flags & ValueFlag::Configurable) return true;
    if (throwOnReject) JS_ThrowTypeError("NoMessage");
    return false;
}

void JS_Array_PutElement(DVObjectBase* array, const ScriptValue* value, const char* name) {
    long long index = 0;
    // "7" becomes index 7 and goes to the element store. "-1" and "1.5" fail DigitName and become
    // ordinary properties, as does any name on an array without a store.
    if (DigitName(name, &index) && index >= 0 && index <= INT32_MAX) {
        if (DVObjectBase* store = JS_Array_ElementStore(array)) {
            JS_ElementStore_Set(store, static_cast<uint32_t>(index), value);
            return;
        }
    }
    JS_DefineProperty(array, name, value, false);
}

void JS_Arguments_PutElement(DVObjectBase* arguments, const ScriptValue* value, const char* name) {
    long long index = 0;
    DVObjectBase* store = JS_Array_ElementStore(arguments);
    // Mended: an index past the element store's room was written beyond the
    // end of the slot block; only indexes inside the store reach it, any
    // other becomes an ordinary property (which the get-own hook then finds).
    if (DigitName(name, &index) && store != nullptr && store->slots != nullptr && index >= 0 &&
        index < static_cast<long long>(store->slotCount)) {
        // The store is the GC context while the old cell is freed and the new value assigned. The
        // element takes the written value's flags.
        GC_PushContext(store);
        ScriptValue& cell = store->slots[index];
        if (cell.needsFree()) ScriptValue_Free(&cell);
        ScriptValue_Assign(&cell, value);
        cell.flags = value->flags;
        GC_PopContext();
        return;
    }
    JS_DefineProperty(arguments, name, value, false);
}

void JS_Object_DumpProperties(DVObjectBase* object, ScriptValue* result) {
    CTextBuilder text;
    text.AppendString("");
    if (object != nullptr) {
        // Mask 0 accepts any present property, non-enumerable ones included, and walkPrototypes
        // adds inherited names. Each value is read as an own property of the object, so an
        // inherited name shows whatever the own lookup leaves.
        JS_ForInIterator iterator(object, 0);
        iterator.walkPrototypes = true;
        ScriptValue name;
        name.setUndefined();
        while (iterator.Next(&name)) {
            const char* n = ScriptValue_Text(&name);
            const ScriptValue cell = OwnProperty(object, n ? n : "");
            text.AppendString(n ? n : "");
            text.AppendString(" = ");
            ScriptValue_AppendText(&text.text, &text.capacity, &text.length, &cell);
            text.AppendString("\n");
            // Next hands each name string to the caller, so it is released before the next round.
            ScriptValue_Clear(&name);
        }
    }
    ScriptValue_MakeString(result, text.Text());
}

bool JS_IsNonJSValueKind(const ScriptValue* value) {
    switch (value->kind()) {
        case K::Real:
        case K::String:
        case K::Object:
        case K::Int32:
        case K::Int64:
            return false;
        default:
            return true;
    }
}
