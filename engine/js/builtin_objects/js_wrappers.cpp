/*
 * Builds Number, Boolean and String wrapper objects and implements ToObject on top of them. Each
 * maker creates a fresh object with JS_MakeObject, sets its class name and realm prototype, and
 * stores the converted primitive under "[[PrimitiveValue]]". The String maker also installs its
 * own-property hook and hands the text to FillStringObject. F_JS_ToObject and
 * JS_ToObjectForConstructor pick a maker by the value's kind, pass object values through
 * CopyObject, and report kJSNotConvertible for undefined and null so the caller decides what to
 * raise.
 */
#include "engine/js/builtin_objects/js_wrappers.h"

#include <cstdio>

#include "engine/js/builtin_objects/js_string_object.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_object.h"
#include "engine/js/js_realm.h"
#include "engine/js/text/utf16_string.h"
#include "engine/script/object.h"
#include "engine/script/runtime_error.h"

namespace {

using K = ValueKind;

// Index properties of a String object are enumerable, configurable and writable, unlike its
// attribute-free length and primitive slots.
constexpr uint32_t kIndexAttributes = ValueFlag::Enumerable | ValueFlag::Configurable | ValueFlag::Writable;

// Copies an object value into result, releasing the string or array the
// result held.
void CopyObject(ScriptValue* result, const ScriptValue* value) {
    // The plain struct assignment below would overwrite the old heap text or array without
    // releasing it, so it is freed first.
    if (result->is(K::String) || result->is(K::Array)) ScriptValue_Free(result);
    *result = *value;
}

// Gives a new String object its text, the UTF-16 copy and the index names.
void FillStringObject(DVObjectBase* object, const ScriptValue* text) {
    object->AddValueProperty("[[PrimitiveValue]]", text, 0);
    auto* utf16 = new C_UTF16String(ScriptValue_Text(text));
    object->AddPointerProperty("[[PrimitiveValue_UTF16]]", utf16, ValueFlag::OwnedPointer);
    // The property is flagged as owning the copy; if the lookup does not find this exact pointer
    // stored, nothing owns it and it is deleted below. The unit count is read before that possible
    // delete.
    const ScriptValue* held = object->FindProperty("[[PrimitiveValue_UTF16]]");
    const int32_t length = utf16->count;
    if (held == nullptr || !held->is(K::Pointer) || held->ptr != utf16) delete utf16;  // not stored
    const ScriptValue undefined = ScriptValue::Undefined();
    char name[16];
    // One placeholder property per UTF-16 unit: a text of three units gets "0", "1" and "2", each
    // holding undefined, and length 3.
    for (int32_t i = 0; i < length; ++i) {
        std::snprintf(name, sizeof name, "%d", i);
        object->AddValueProperty(name, &undefined, kIndexAttributes);
    }
    object->AddRealProperty("length", length, 0);
}

ScriptValue One(const ScriptValue* v) { return *v; }

}  // namespace

// Int32 and Int64 values become Number objects just as Real ones do; each maker gets argc 1 and no
// self or other.
int32_t F_JS_ToObject(ScriptValue* result, const ScriptValue* v) {
    switch (v->kind()) {
        case K::Real:
        case K::Int32:
        case K::Int64: {
            ScriptValue argument = One(v);
            JS_MakeNumberObject(*result, nullptr, nullptr, 1, &argument);
            return kJSDone;
        }
        case K::Bool: {
            ScriptValue argument = One(v);
            JS_MakeBooleanObject(*result, nullptr, nullptr, 1, &argument);
            return kJSDone;
        }
        case K::String: {
            ScriptValue argument = One(v);
            JS_MakeStringObject(*result, nullptr, nullptr, 1, &argument);
            return kJSDone;
        }
        case K::Object:
            CopyObject(result, v);
            return kJSDone;
        case K::Undefined:
        case K::Null:
            return kJSNotConvertible;
        default:
            Error_Runtime("unhandled type (%d) for F_JS_ToObject", static_cast<int32_t>(v->kindWord & kKindMask));
            return kJSNotConvertible;
    }
}

// Unlike F_JS_ToObject, this forwards the caller's self, other and argc to the maker and passes it
// a local copy of the value.
int32_t JS_ToObjectForConstructor(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                  const ScriptValue* value) {
    ScriptValue argument = *value;
    switch (value->kind()) {
        case K::Real:
        case K::Int32:
            JS_MakeNumberObject(*result, self, other, argc, &argument);
            return kJSDone;
        case K::String:
            JS_MakeStringObject(*result, self, other, argc, &argument);
            return kJSDone;
        case K::Bool:
            JS_MakeBooleanObject(*result, self, other, argc, &argument);
            return kJSDone;
        case K::Object:
            CopyObject(result, value);
            return kJSDone;
        case K::Undefined:
        case K::Null:
            return kJSNotConvertible;
        default:
            Error_Runtime("Calling ToObject on an unhandled type %d", static_cast<int32_t>(value->kindWord & kKindMask));
            return kJSDone;
    }
}

void JS_MakeNumberObject(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue number = ScriptValue::Real(0.0);
    // With no argument the wrapper holds +0; a conversion that leaves a non-Real value also stores
    // 0.
    if (argc > 0 && args != nullptr) F_JS_ToNumber(&number, &args[0]);
    JS_MakeObject(&result);
    DVObjectBase* object = result.obj;
    object->className = "Number";
    object->prototype = JS_Intrinsic(JSIntrinsic::NumberPrototype);
    object->AddRealProperty("[[PrimitiveValue]]", number.is(K::Real) ? number.real : 0.0, 0);
}

void JS_MakeBooleanObject(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // False when there is no argument; otherwise the argument's ToBoolean.
    const bool truth = argc >= 1 && args != nullptr && JS_ToBoolean(&args[0]);
    JS_MakeObject(&result);
    DVObjectBase* object = result.obj;
    object->prototype = JS_Intrinsic(JSIntrinsic::BooleanPrototype);
    object->className = "Boolean";
    object->AddBoolProperty("[[PrimitiveValue]]", truth, 0);
}

void JS_MakeStringObject(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The object gets its class, prototype and hook before the conversion, so on either failure
    // below result already holds a String object with no text or length.
    JS_MakeObject(&result);
    DVObjectBase* object = result.obj;
    object->className = "String";
    object->prototype = JS_Intrinsic(JSIntrinsic::StringPrototype);
    object->getOwnProperty = JS_StringObject_GetOwnProperty;
    ScriptValue text;
    text.setUndefined();
    if (argc >= 1 && args != nullptr) {
        const int32_t status = F_JS_ToString(&text, &args[0]);
        // The exception raised by the conversion is already pending, so the text is only released.
        if (status == kJSThrowing) {
            ScriptValue_Clear(&text);
            return;
        }
        if (status != kJSDone) {
            ScriptValue_Clear(&text);
            JS_ThrowTypeError("Could not convert argument to a string in new String");
            return;
        }
    } else {
        // new String() with no argument wraps the empty text, giving length 0.
        ScriptValue_MakeString(&text, "");
    }
    FillStringObject(object, &text);
    ScriptValue_Clear(&text);
}
