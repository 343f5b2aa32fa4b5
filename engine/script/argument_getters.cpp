// Typed argument getters for builtins, the single-value conversions the
// operators use, and the text-to-number parsers beneath both.
#include "engine/script/argument_getters.h"

#include <cmath>
#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/js/ecma_conversions.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/temp_string.h"
#include "engine/script/value_number.h"

namespace {

using K = ValueKind;

const char* BuiltinName() { return g_CurrentBuiltinName ? g_CurrentBuiltinName : ""; }

bool IsDigitString(const ScriptValue* v) {
    const char* t = ScriptValue_Text(v);
    return t && t[0] >= '0' && t[0] <= '9';
}

// ToNumber of a digit string or an object; a value it cannot convert reads as 0.
ScriptValue ToNumberTemp(const ScriptValue* v) {
    ScriptValue t = ScriptValue::Real(0.0);
    if (F_JS_ToNumber(&t, v) != 0 || !t.is(K::Real)) t.setReal(0.0);
    return t;
}

void RefuseNumber(ScriptValue* args, int i, const char* tag) {
    Error_Runtime("%s argument %d incorrect type (%s) expecting a Number%s", BuiltinName(), i + 1,
                  ScriptValue_KindName(&args[i]), tag);
}

bool AsciiEqualNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a + 32) : *a;
        char cb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b + 32) : *b;
        if (ca != cb) return false;
    }
    return *a == *b;
}

}  // namespace

// ---------------------------------------------------------------------------
// Parsers

bool String_ParseReal(const char* text, double* out) {
    char* end = nullptr;
    double d = Text_ToDouble(text, &end);
    if (end == text) return false;
    *out = d;
    return true;
}

bool String_ParseInt32(const char* text, int32_t* out) {
    char* end = nullptr;
    long long n = Text_ToInt64(text, &end, 10);
    if (end == text) return false;
    *out = static_cast<int32_t>(static_cast<uint64_t>(n));
    return true;
}

bool String_ParseInt64(const char* text, int64_t* out) {
    char* end = nullptr;
    long long n = Text_ToInt64(text, &end, 10);
    if (end == text) return false;
    *out = n;
    return true;
}

bool String_ParseBool(const char* text, bool* out) {
    double d = 0.0;
    if (String_ParseReal(text, &d)) {
        *out = d > 0.5;
        return true;
    }
    if (AsciiEqualNoCase(text, "true")) {
        *out = true;
        return true;
    }
    if (AsciiEqualNoCase(text, "false")) {
        *out = false;
        return true;
    }
    return false;
}

double StringConv_ToReal(const char* text, bool report, bool* failed) {
    double d = 0.0;
    if (!String_ParseReal(text, &d)) {
        *failed = true;
        if (report) Error_Runtime("unable to convert string \"%s\" to float", text);
        return 0.0;
    }
    return d;
}

int64_t StringConv_ToInt64(const char* text, bool report, bool* failed) {
    int64_t n = 0;
    if (!String_ParseInt64(text, &n)) {
        *failed = true;
        if (report) Error_Runtime("unable to convert string \"%s\" to int64", text);
        return 0;
    }
    return n;
}

bool StringConv_ToBool(const char* text, bool report, bool* failed) {
    bool b = false;
    if (!String_ParseBool(text, &b)) {
        *failed = true;
        if (report) Error_Runtime("unable to convert string \"%s\" to bool", text);
        return false;
    }
    return b;
}

// ---------------------------------------------------------------------------
// Argument getters

double DVGR(ScriptValue* args, int i) {
    ScriptValue* v = &args[i];
    switch (v->kind()) {
        case K::Real:
        case K::Bool:
            return v->real;
        case K::Int32:
            return v->i32;
        case K::Int64:
            return static_cast<double>(v->i64);
        case K::String:
            if (!IsDigitString(v)) break;
            [[fallthrough]];
        case K::Object: {
            ScriptValue t = ToNumberTemp(v);
            return DVGR(&t, 0);
        }
        default:
            break;
    }
    RefuseNumber(args, i, " (DVGR)");
    return 0.0;
}

float DVGF(ScriptValue* args, int i) {
    ScriptValue* v = &args[i];
    switch (v->kind()) {
        case K::Real:
        case K::Bool:
            return static_cast<float>(v->real);
        case K::Int32:
            return static_cast<float>(v->i32);
        case K::Int64:
            return static_cast<float>(v->i64);
        case K::String:
            if (!IsDigitString(v)) break;
            [[fallthrough]];
        case K::Object: {
            ScriptValue t = ToNumberTemp(v);
            return DVGF(&t, 0);
        }
        default:
            break;
    }
    RefuseNumber(args, i, " (DVGF)");
    return 0.0f;
}

int32_t DVGI32(ScriptValue* args, int i) {
    ScriptValue* v = &args[i];
    switch (v->kind()) {
        case K::Real:
        case K::Bool:
            return Real_TruncLow32(v->real);
        case K::Int32:
            return v->i32;
        case K::Int64:
            return static_cast<int32_t>(static_cast<uint64_t>(v->i64));
        case K::String:
            if (!IsDigitString(v)) break;
            [[fallthrough]];
        case K::Object: {
            ScriptValue t = ToNumberTemp(v);
            if (std::isnan(t.real)) {
                if (v->is(K::String))
                    Error_Runtime("%s argument %d unable to convert to integer from provided string (%s), result is nan",
                                  BuiltinName(), i + 1, ScriptValue_Text(v));
                else
                    Error_Runtime("%s argument %d unable to convert to integer, result is nan", BuiltinName(), i + 1);
            }
            return DVGI32(&t, 0);
        }
        default:
            break;
    }
    RefuseNumber(args, i, " (DVGI32)");
    return 0;
}

uint32_t DVGU32(ScriptValue* args, int i) {
    ScriptValue* v = &args[i];
    switch (v->kind()) {
        case K::Real:
        case K::Bool:
            if (v->real < 0.0) return static_cast<uint32_t>(Real_TruncToInt32(v->real));
            return static_cast<uint32_t>(Real_TruncLow32(v->real));
        case K::Int32:
            return static_cast<uint32_t>(v->i32);
        case K::Int64:
            return static_cast<uint32_t>(static_cast<uint64_t>(v->i64));
        case K::String:
            if (!IsDigitString(v)) break;
            [[fallthrough]];
        case K::Object: {
            ScriptValue t = ToNumberTemp(v);
            return DVGU32(&t, 0);
        }
        default:
            break;
    }
    RefuseNumber(args, i, " (DVGU32)");
    return 0;
}

int64_t DVGI64(ScriptValue* args, int i) {
    ScriptValue* v = &args[i];
    switch (v->kind()) {
        case K::Real:
        case K::Bool:
            return Real_TruncToInt64(v->real);
        case K::Int32:
            return v->i32;
        case K::Int64:
            return v->i64;
        case K::String:
            if (!IsDigitString(v)) break;
            [[fallthrough]];
        case K::Object: {
            ScriptValue t = ToNumberTemp(v);
            return DVGI64(&t, 0);
        }
        default:
            break;
    }
    RefuseNumber(args, i, "");
    return 0;
}

bool DVGB(ScriptValue* args, int i) {
    ScriptValue* v = &args[i];
    switch (v->kind()) {
        case K::Real:
            return v->real > 0.5;
        case K::Bool:
            return v->real != 0.0;
        case K::Int32:
            return v->i32 > 0;
        case K::Int64:
            return v->i64 > 0;
        case K::Undefined:
            return false;
        default:
            break;
    }
    RefuseNumber(args, i, " (DVGB)");
    return false;
}

int64_t DVGPtrOrInt(ScriptValue* args, int i) {
    ScriptValue* v = &args[i];
    switch (v->kind()) {
        case K::Real:
            return Real_TruncToInt64(v->real);
        case K::Pointer:
        case K::Int64:
            return v->i64;
        case K::Int32:
            return v->i32;
        default:
            break;
    }
    Error_Runtime("%s argument %d incorrect type (%s) expecting a Number or Pointer", BuiltinName(), i + 1,
                  ScriptValue_KindName(v));
    return -1;
}

void* DVGPtr(ScriptValue* args, int i) {
    ScriptValue* v = &args[i];
    if (v->is(K::Pointer)) return v->ptr;
    Error_Runtime("%s argument %d incorrect type (%s) expecting a Pointer", BuiltinName(), i + 1,
                  ScriptValue_KindName(v));
    return nullptr;
}

const char* DVGS(ScriptValue* args, int i) {
    ScriptValue* v = &args[i];
    switch (v->kind()) {
        case K::String: {
            const char* t = ScriptValue_Text(v);
            return t ? t : "";
        }
        case K::Real:
        case K::Object:
        case K::Int32:
        case K::Int64:
        case K::Bool: {
            int32_t capacity = 16;
            char* text = static_cast<char*>(MM_ALLOC(16));
            text[0] = 0;
            ScriptValue_AppendText(&text, &capacity, v);
            const char* copy = TempString_Copy(text);
            MM_FREE(text);
            return copy;
        }
        default:
            break;
    }
    Error_Runtime("%s argument %d incorrect type (%s) expecting a String (DVGS)", BuiltinName(), i + 1,
                  ScriptValue_KindName(v));
    return "";
}

// ---------------------------------------------------------------------------
// Value conversions

double ScriptValue_ToReal(const ScriptValue* v) {
    switch (v->kind()) {
        case K::Real:
        case K::Bool:
            return v->real;
        case K::String: {
            const char* t = ScriptValue_Text(v);
            double d = 0.0;
            if (t == nullptr) return 0.0;
            if (!String_ParseReal(t, &d)) {
                Error_Runtime("unable to convert string \"%s\" to number", t);
                return 0.0;
            }
            return d;
        }
        case K::Pointer:
            return static_cast<double>(v->i64);
        case K::Int32:
            return v->i32;
        case K::Int64:
            return static_cast<double>(v->i64);
        case K::Undefined:
            Error_Runtime("REAL argument is undefined");
            return 0.0;
        case K::Array:
            Error_Runtime("REAL argument is array");
            return 0.0;
        case K::Unset:
            Error_Runtime("REAL argument is unset");
            return 0.0;
        default:
            Error_Runtime("REAL argument incorrect type %d", static_cast<int32_t>(v->kindWord & kKindMask));
            return 0.0;
    }
}

int32_t ScriptValue_ToInt32(const ScriptValue* v) {
    switch (v->kind()) {
        case K::Real:
        case K::Bool:
            return Real_TruncToInt32(v->real);
        case K::String: {
            const char* t = ScriptValue_Text(v);
            int32_t n = 0;
            if (t == nullptr) return 0;
            if (!String_ParseInt32(t, &n)) {
                Error_Runtime("unable to convert string \"%s\" to integer", t);
                return 0;
            }
            return n;
        }
        case K::Pointer:
        case K::Int64:
            return static_cast<int32_t>(static_cast<uint64_t>(v->i64));
        case K::Int32:
            return v->i32;
        case K::Undefined:
            Error_Runtime("I32 argument is undefined");
            return 0;
        case K::Array:
            Error_Runtime("I32 argument is array");
            return 0;
        case K::Unset:
            Error_Runtime("I32 argument is unset");
            return 0;
        default:
            Error_Runtime("I32 argument incorrect type %d", static_cast<int32_t>(v->kindWord & kKindMask));
            return 0;
    }
}

int64_t ScriptValue_ToInt64(const ScriptValue* v) {
    switch (v->kind()) {
        case K::Real:
        case K::Bool:
            return Real_TruncToInt64(v->real);
        case K::String: {
            const char* t = ScriptValue_Text(v);
            int64_t n = 0;
            if (t == nullptr) return 0;
            if (!String_ParseInt64(t, &n)) {
                Error_Runtime("unable to convert string \"%s\" to int64", t);
                return 0;
            }
            return n;
        }
        case K::Pointer:
        case K::Int64:
            return v->i64;
        case K::Int32:
            return v->i32;
        case K::Undefined:
            Error_Runtime("I64 argument is undefined");
            return 0;
        case K::Array:
            Error_Runtime("INT64 argument is array");
            return 0;
        case K::Unset:
            Error_Runtime("I64 argument is unset");
            return 0;
        default:
            Error_Runtime("I64 argument incorrect type %d", static_cast<int32_t>(v->kindWord & kKindMask));
            return 0;
    }
}

int64_t ScriptValue_ToPtr(const ScriptValue* v) {
    switch (v->kind()) {
        case K::Real:
        case K::Bool:
            return Real_TruncToInt64(v->real);
        case K::String: {
            const char* t = ScriptValue_Text(v);
            return t ? static_cast<int64_t>(Text_ToInt64(t, nullptr, 16)) : 0;
        }
        case K::Pointer:
        case K::Int64:
            return v->i64;
        case K::Int32:
            return v->i32;
        case K::Object:
            return static_cast<int64_t>(reinterpret_cast<intptr_t>(v->obj));
        case K::Undefined:
            Error_Runtime("PTR argument is undefined");
            return 0;
        case K::Array:
            Error_Runtime("PTR argument is array");
            return 0;
        case K::Unset:
            Error_Runtime("PTR argument is unset");
            return 0;
        default:
            Error_Runtime("PTR argument incorrect type %d", static_cast<int32_t>(v->kindWord & kKindMask));
            return 0;
    }
}

bool ScriptValue_ToBool(const ScriptValue* v) {
    switch (v->kind()) {
        case K::Real:
        case K::Bool:
            return v->real > 0.5;
        case K::String: {
            const char* t = ScriptValue_Text(v);
            bool b = false;
            if (t == nullptr) return false;
            if (!String_ParseBool(t, &b)) {
                Error_Runtime("unable to convert string \"%s\" to bool", t);
                return false;
            }
            return b;
        }
        case K::Pointer:
            Error_Runtime("bool argument is ptr");
            return false;
        case K::Int32:
            return v->i32 > 0;
        case K::Int64:
            return v->i64 > 0;
        case K::Undefined:
            return false;
        case K::Array:
            Error_Runtime("bool argument is array");
            return false;
        case K::Unset:
            Error_Runtime("bool argument is unset");
            return false;
        default:
            Error_Runtime("bool argument incorrect type %d", static_cast<int32_t>(v->kindWord & kKindMask));
            return false;
    }
}
