// The String constructor and what of the String prototype is not a string
// method: toString and valueOf.
#include "engine/js/builtin_objects/js_string.h"

#include <utf8proc.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/js/builtin_objects/js_global_functions.h"
#include "engine/js/builtin_objects/js_string_methods.h"
#include "engine/js/builtin_objects/js_support.h"
#include "engine/js/builtin_objects/js_wrappers.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_function.h"
#include "engine/js/js_object.h"
#include "engine/js/js_realm.h"
#include "engine/js/js_runtime.h"
#include "engine/js/text/utf16_string.h"
#include "engine/script/argument_getters.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"

using namespace js_support;

namespace {

using K = ValueKind;

bool IsHigh(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// ToUint16 with the conversion's status: 2 when it threw; a value without a
// number gives 0.
int32_t ToUint16(const ScriptValue* value, uint32_t* unit) {
    ScriptValue number;
    number.setReal(0);
    const int32_t status = F_JS_ToNumber(&number, value);
    *unit = 0;
    if (status == kJSThrowing) return status;
    const double d = status == kJSDone ? number.real : 0;
    // Beyond the 64-bit range the truncation has no low bits to keep.
    if (d == 0 || !std::isfinite(d) || std::fabs(d) >= 9223372036854775808.0) return kJSDone;
    *unit = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(d)) & 0xFFFFu);
    return kJSDone;
}

}  // namespace

double F_JS_ToUint16(const ScriptValue* value) {
    uint32_t unit = 0;
    ToUint16(value, &unit);
    return unit;
}

uint32_t Unicode_ToUpper(uint32_t codePoint) {
    if (codePoint > 0x10FFFF) return codePoint;
    // The character database gives the sharp s no simple upper-case mapping
    // (only the two-letter SS); the library answers the capital sharp s.
    if (codePoint == 0xDF) return codePoint;
    return static_cast<uint32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(codePoint)));
}

uint32_t Unicode_ToLower(uint32_t codePoint) {
    if (codePoint > 0x10FFFF) return codePoint;
    return static_cast<uint32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(codePoint)));
}

const utf8proc_property_struct* Unicode_GetCharRecord(uint32_t codePoint) {
    if (codePoint > 0x10FFFF) return nullptr;
    return utf8proc_get_property(static_cast<utf8proc_int32_t>(codePoint));
}

void JS_String_Call(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1 || args == nullptr || args[0].is(K::Unset)) {
        ScriptValue_MakeString(&result, "");
        return;
    }
    ScriptValue text;
    text.setUndefined();
    const int32_t status = F_JS_ToString(&text, &args[0]);
    if (status == kJSThrowing) return;
    if (status != kJSDone) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    result = text;
}

void JS_String_FromCharCode(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 0 || args == nullptr) argc = 0;
    std::vector<char> buffer(static_cast<size_t>(argc) * 6 + 1, 0);
    char* out = buffer.data();
    for (int i = 0; i < argc;) {
        uint32_t u = 0;
        if (ToUint16(&args[i++], &u) == kJSThrowing) return;
        uint32_t codePoint = u;
        // A high surrogate looks at the next unit within the same step: a
        // low one completes the pair, another high one takes its place,
        // anything else stands alone and the high one is dropped.
        while (IsHigh(u) && i < argc) {
            uint32_t next = 0;
            if (ToUint16(&args[i++], &next) == kJSThrowing) return;
            if (IsLow(next)) {
                codePoint = (u - 0xD800) * 1024 + (next - 0xDC00) + 0x10000;
                break;
            }
            codePoint = next;
            if (!IsHigh(next)) break;
            u = next;
        }
        JS_UTF8_Encode(&out, codePoint);
    }
    ScriptValue_MakeString(&result, buffer.data());
}

void JS_StringProto_ValueOf(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    DVObjectBase* object = Self(self);
    if (object == nullptr || object->className == nullptr || std::strcmp(object->className, "String") != 0) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    ScriptValue own;
    own.setUndefined();
    JS_GetOwnProperty(object, &own, "[[PrimitiveValue]]");
    ScriptValue_MakeString(&result, own.is(K::String) ? DVGS(&own, 0) : "");
}

void JS_String_Init() {
    ScriptValue made;
    JS_MakeObject(&made);
    DVObjectBase* prototype = made.obj;
    JS_SetIntrinsic(JSIntrinsic::StringPrototype, prototype);
    prototype->className = "[[String]]";
    JS_SetPrototypeLink(prototype, JS_Intrinsic(JSIntrinsic::ObjectPrototype));
    // Every method exists by name, in this order. match, replace, search and
    // split are made here without a routine: the regular-expression set-up
    // (JS_RegExp_InstallServices) gives them theirs in place. The two
    // locale case mappings stay "unimplemented function" (JS_Unimplemented).
    static const struct {
        const char* name;
        int32_t length;
        JSBuiltin routine;
    } kMethods[] = {
        {"toString", 0, JS_StringProto_ValueOf}, {"valueOf", 0, JS_StringProto_ValueOf},
        {"charAt", 1, JS_StringProto_CharAt}, {"charCodeAt", 1, JS_StringProto_CharCodeAt},
        {"concat", 1, JS_StringProto_Concat}, {"indexOf", 1, JS_StringProto_IndexOf},
        {"lastIndexOf", 1, JS_StringProto_LastIndexOf}, {"localeCompare", 1, JS_StringProto_LocaleCompare},
        {"match", 1, nullptr},             {"replace", 2, nullptr},      {"search", 1, nullptr},
        {"slice", 2, JS_StringProto_Slice}, {"split", 2, nullptr}, {"substring", 2, JS_StringProto_Substring},
        {"toLowerCase", 0, JS_StringProto_ToLowerCase}, {"toLocaleLowerCase", 0, nullptr},
        {"toUpperCase", 0, JS_StringProto_ToUpperCase}, {"toLocaleUpperCase", 0, nullptr},
        {"trim", 0, JS_StringProto_Trim},
    };
    for (const auto& m : kMethods) {
        JS_AddNativeFunction(prototype, m.name, m.routine ? m.routine : JS_Unimplemented, m.length, kCW);
    }
    prototype->AddRealProperty("length", 0, kNone);
    prototype->AddStringProperty("[[PrimitiveValue]]", "", kNone);

    DVObjectBase* constructor = JS_MakeBuiltinFunction(JS_String_Call, 1, false);
    static_cast<CScriptRef*>(constructor)->construct = reinterpret_cast<ScriptRefNative>(JS_MakeStringObject);
    JS_AddNativeFunction(constructor, "fromCharCode", JS_String_FromCharCode, 1, kNone);
    prototype->AddObjectProperty("constructor", constructor, kNone);
    JS_SetPrototypeSlot(constructor, prototype, kNone);
    if (DVObjectBase* global = GC_GetGlobalObject()) global->AddObjectProperty("String", constructor, kNone);
}
