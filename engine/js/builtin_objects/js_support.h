// Small helpers the object runtime's own files share (not used outside
// engine/js): attribute sets of built-in properties, the this object of a
// native routine, value makers and readers. Each file says
// `using namespace js_support;` after its includes.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/script/object.h"
#include "engine/script/script_value.h"

namespace js_support {

// Attribute sets of built-in properties.
constexpr uint32_t kNone = 0;
constexpr uint32_t kCW = ValueFlag::Configurable | ValueFlag::Writable;
constexpr uint32_t kECW = ValueFlag::Enumerable | kCW;
// Prototype chains are walked at most this far (a chain that loops ends).
constexpr int32_t kChainLimit = 10000;

// The this object of a native routine.
inline DVObjectBase* Self(CInstance* self) { return reinterpret_cast<DVObjectBase*>(self); }

inline bool HasClass(const DVObjectBase* object, const char* name) {
    return object != nullptr && object->className != nullptr && std::strcmp(object->className, name) == 0;
}
inline bool IsArray(const DVObjectBase* object) { return HasClass(object, "Array"); }

// A slot that was never assigned (or a property cell that is absent).
inline void SetUnset(ScriptValue* v) {
    v->i64 = 0;
    v->flags = 0;
    v->kindWord = static_cast<uint32_t>(ValueKind::Unset);
}
inline ScriptValue UnsetValue() {
    ScriptValue v;
    SetUnset(&v);
    return v;
}
// An object value (null for no object).
inline ScriptValue ObjectValue(DVObjectBase* object) {
    ScriptValue v;
    v.obj = object;
    v.flags = 0;
    v.setKind(object != nullptr ? ValueKind::Object : ValueKind::Null);
    return v;
}

// Argument i of a native routine; a missing or unset one reads as undefined.
inline const ScriptValue* Arg(int argc, const ScriptValue* args, int i) {
    static const ScriptValue kUndefined = ScriptValue::Undefined();
    if (args == nullptr || i >= argc || args[i].is(ValueKind::Unset)) return &kUndefined;
    return &args[i];
}
inline ScriptValue ArgValue(int argc, const ScriptValue* args, int i) { return *Arg(argc, args, i); }
// Argument i as passed (an unset one stays unset); undefined when missing.
inline ScriptValue RawArg(int argc, const ScriptValue* args, int i) {
    return (args != nullptr && i < argc) ? args[i] : ScriptValue::Undefined();
}

inline bool IsNumberKind(ValueKind k) { return k == ValueKind::Real || k == ValueKind::Int32 || k == ValueKind::Int64; }
// The number a value of a number kind holds.
inline double NumberOf(const ScriptValue* v) {
    switch (v->kind()) {
        case ValueKind::Int32: return v->i32;
        case ValueKind::Int64: return static_cast<double>(v->i64);
        default: return v->real;
    }
}
inline double NumberOf(const ScriptValue& v) { return NumberOf(&v); }

// The text of a string value ("" for none).
inline const char* TextOf(const ScriptValue* v) {
    const char* t = ScriptValue_Text(v);
    return t != nullptr ? t : "";
}
inline const char* TextOf(const ScriptValue& v) { return TextOf(&v); }

}  // namespace js_support
