/*
 * Implements the ECMAScript conversions ToBoolean, ToNumber, ToString, ToPrimitive and the integer
 * conversions over the engine's ScriptValue kinds. Primitive kinds convert directly; an object
 * goes through F_JS_ToPrimitive, which calls JS_Object_DefaultValue to run the object's valueOf
 * and toString, and ConvertPrimitiveOf feeds that primitive back into the same conversion.
 * Conversions return a status: kJSDone, kJSThrowing when script code raised, or kJSNotConvertible.
 * String parsing skips white space as JS_IsWhiteSpace classifies it, using utf8proc categories
 * above the Latin-1 range.
 */
#include "engine/js/ecma_conversions.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <utf8proc.h>

#include "engine/foundation/utf8.h"
#include "engine/js/builtin_objects/js_support.h"
#include "engine/js/js_object_access.h"
#include "engine/js/text/number_format.h"
#include "engine/script/runtime_error.h"
#include "engine/script/value_number.h"

using namespace js_support;

namespace {

using K = ValueKind;

// Unset, Object and every other kind count as non-primitive.
bool IsPrimitiveKind(K k) {
    switch (k) {
        case K::Real:
        case K::String:
        case K::Undefined:
        case K::Int32:
        case K::Int64:
        case K::Null:
        case K::Bool:
            return true;
        default:
            return false;
    }
}

bool IsNumberHint(K hint) { return hint == K::Real || hint == K::Int32 || hint == K::Int64; }

void SetRealResult(ScriptValue* result, double d) {
    result->real = d;
    result->flags = 0;
    result->kindWord = static_cast<uint32_t>(K::Real);
}

// An object converts to its primitive value under `hint`, and that value by `convert`.
int32_t ConvertPrimitiveOf(ScriptValue* result, const ScriptValue* v, K hint,
                           int32_t (*convert)(ScriptValue*, const ScriptValue*)) {
    // The intermediate primitive is released after the second conversion whatever its status; a
    // failing ToPrimitive status is returned unchanged without convert being called.
    ScriptValue primitive;
    SetUnset(&primitive);
    int32_t status = F_JS_ToPrimitive(&primitive, v, hint);
    if (status == kJSDone) status = convert(result, &primitive);
    if (primitive.needsFree()) ScriptValue_Free(&primitive);
    return status;
}

// ToNumber, then `wrap` of a finite non-zero number; 0 for the rest.
template <typename Wrap>
int32_t ToWrappedInteger(ScriptValue* result, const ScriptValue* v, Wrap wrap) {
    // NaN, both infinities, +0 and -0 all give +0; a failed ToNumber returns its status before
    // result is written.
    ScriptValue number = ScriptValue::Real(0.0);
    int32_t status = F_JS_ToNumber(&number, v);
    if (status != kJSDone) return status;
    double d = number.real;
    SetRealResult(result, 0.0);
    if (!JS_IsNonFinite(d) && d != 0.0) result->real = wrap(d);
    return kJSDone;
}

// Skips white space from p; returns the position of the first other code point.
const char* SkipWhiteSpace(const char* p) {
    for (;;) {
        const char* next = p;
        // A decoded 0 marks the end of the text, so an all-space string stops on its terminator.
        uint32_t c = UTF8_Decode(&next);
        if (c == 0 || !JS_IsWhiteSpace(c)) return p;
        p = next;
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

double JS_NaN() { return std::bit_cast<double>(uint64_t{0x7FFFFFFFFFFFFFFF}); }

bool JS_IsNonFinite(double x) {
    // True when every exponent bit is set, the IEEE 754 pattern shared by infinities and NaNs.
    return (std::bit_cast<uint64_t>(x) & 0x7FF0000000000000ull) == 0x7FF0000000000000ull;
}

bool JS_IsWhiteSpace(uint32_t c) {
    // Tab through carriage return, space, no-break space and the line separator are checked
    // directly; other code points up to U+00A0 are not white space, and the rest go by their
    // utf8proc category.
    if ((c >= 9 && c <= 13) || c == 32 || c == 0xA0 || c == 0x2028) return true;
    if (c <= 0xA0 || c > 0x10FFFF) return false;
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
        case UTF8PROC_CATEGORY_MC:
        case UTF8PROC_CATEGORY_ZS:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP:
        case UTF8PROC_CATEGORY_CC:
        case UTF8PROC_CATEGORY_CF:
        case UTF8PROC_CATEGORY_CS:
        case UTF8PROC_CATEGORY_CO:
            return true;
        default:
            return false;
    }
}

double JS_StringToNumber(const char* text) {
    // Null, empty and all-white-space texts give 0, as ToNumber requires for the empty string.
    if (text == nullptr) return 0.0;
    const char* p = SkipWhiteSpace(text);
    if (*p == 0) return 0.0;
    double value = 0.0;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        // A prefix with no hex digit after it, as in "0x" or "0xg", is NaN; "0x1F" gives 31.
        if (HexDigit(*p) < 0) return JS_NaN();
        uint32_t n = 0;  // wraps modulo 2^32, read back as signed
        for (int d; (d = HexDigit(*p)) >= 0; ++p) n = n * 16u + static_cast<uint32_t>(d);
        value = static_cast<double>(static_cast<int32_t>(n));
    } else if (*p == '+' && std::strncmp(p, "+Infinity", 9) == 0) {
        value = INFINITY;
        p += 9;
    } else if (*p == '-' && std::strncmp(p, "-Infinity", 9) == 0) {
        value = -INFINITY;
        p += 9;
    } else if (*p == 'I') {
        if (std::strncmp(p, "Infinity", 8) != 0) return JS_NaN();
        value = INFINITY;
        p += 8;
    } else if (*p == '+' || *p == '-' || *p == '.' || (*p >= '0' && *p <= '9')) {
        char* end = nullptr;
        value = Text_ToDouble(p, &end);
        p = end;
    } else {
        return JS_NaN();
    }
    // Only white space may follow the number: "0x1F  " gives 31, but "0x1Fz" gives NaN because the
    // z is left over.
    p = SkipWhiteSpace(p);
    return *p == 0 ? value : JS_NaN();
}

bool JS_ToBoolean(const ScriptValue* v) {
    switch (v->kind()) {
        case K::Real:
            // Both zeros and NaN are false.
            return !(v->real == 0.0 || std::isnan(v->real));
        case K::Int32:
            return v->i32 != 0;
        case K::Int64:
            return v->i64 != 0;
        case K::String: {
            const char* t = ScriptValue_Text(v);
            return t && t[0] != 0;
        }
        case K::Undefined:
        case K::Null:
            return false;
        case K::Object:
            return true;
        case K::Bool:
            // A Bool keeps its truth in the real field, which F_JS_ToNumber and F_JS_ToString also
            // read.
            return v->real != 0.0;
        default:
            Error_Runtime("unhandled type (%d) for JS_ToBoolean", static_cast<int32_t>(v->kindWord & kKindMask));
            return false;
    }
}

int32_t F_JS_ToNumber(ScriptValue* result, const ScriptValue* v) {
    switch (v->kind()) {
        case K::Real:
        case K::Bool:
            SetRealResult(result, v->real);
            return kJSDone;
        case K::Int32:
            SetRealResult(result, v->i32);
            return kJSDone;
        case K::Int64:
            SetRealResult(result, static_cast<double>(v->i64));
            return kJSDone;
        case K::Null:
            SetRealResult(result, 0.0);
            return kJSDone;
        case K::Undefined:
            SetRealResult(result, JS_NaN());
            return kJSDone;
        case K::String:
            SetRealResult(result, JS_StringToNumber(ScriptValue_Text(v)));
            return kJSDone;
        case K::Object:
            // The object is asked for a primitive with a number hint, and that primitive is
            // converted by this same function.
            return ConvertPrimitiveOf(result, v, K::Real, F_JS_ToNumber);
        default:
            return kJSDone;
    }
}

int32_t F_JS_ToString(ScriptValue* result, const ScriptValue* v) {
    SetUnset(result);
    switch (v->kind()) {
        case K::Real:
        case K::Int32:
        case K::Int64: {
            double d = v->is(K::Real) ? v->real : (v->is(K::Int32) ? v->i32 : static_cast<double>(v->i64));
            char buffer[256];
            // Zero is written directly, so -0 prints as "0"; a failed format yields the empty
            // string.
            if (d == 0.0) std::strcpy(buffer, "0");
            else if (!JS_FormatNumber(buffer, d, 0, sizeof buffer)) buffer[0] = 0;
            ScriptValue_MakeString(result, buffer);
            return kJSDone;
        }
        case K::String:
            ScriptValue_Copy(result, v);
            return kJSDone;
        case K::Undefined:
            ScriptValue_MakeString(result, "undefined");
            return kJSDone;
        case K::Null:
            ScriptValue_MakeString(result, "null");
            return kJSDone;
        case K::Bool:
            ScriptValue_MakeString(result, v->real == 0.0 ? "false" : "true");
            return kJSDone;
        case K::Object:
            return ConvertPrimitiveOf(result, v, K::String, F_JS_ToString);
        default:
            ScriptValue_MakeString(result, "[[unknown]]");
            return kJSDone;
    }
}

int32_t F_JS_ToPrimitive(ScriptValue* result, const ScriptValue* v, ValueKind hint) {
    if (IsPrimitiveKind(v->kind())) {
        ScriptValue copy;
        ScriptValue_Assign(&copy, v);
        // Result's old string or array is released before the plain assignment overwrites it.
        if (result->is(K::String) || result->is(K::Array)) ScriptValue_Free(result);
        *result = copy;
        return kJSDone;
    }
    if (v->is(K::Object)) return JS_Object_DefaultValue(v->obj, result, hint);
    Error_Runtime("unhandled type for F_JS_ToPrimitive (%d)", static_cast<int32_t>(v->kindWord & kKindMask));
    return kJSNotConvertible;
}

int32_t JS_Object_DefaultValue(DVObjectBase* object, ScriptValue* result, ValueKind hint) {
    if (object == nullptr) return kJSNotConvertible;
    // A hint that is neither number nor string becomes String for Date objects and number for all
    // others.
    if (!IsNumberHint(hint) && hint != K::String)
        hint = std::strcmp(JS_ClassName(object), "Date") == 0 ? K::String : K::Real;
    // The number hint tries valueOf then toString and the string hint reverses the order; the
    // first callable whose call returns a primitive wins.
    const char* names[2] = {"valueOf", "toString"};
    if (hint == K::String) {
        names[0] = "toString";
        names[1] = "valueOf";
    }
    for (const char* name : names) {
        // A getter's result is ours to release; a data property is a view.
        ScriptValue probe;
        // The probe only tells whether the property is an accessor, which decides whether method
        // must be released below.
        const bool viaGetter = JS_GetProperty(object, &probe, name) && JS_IsAccessorPair(&probe);
        ScriptValue method;
        SetUnset(&method);
        if (JS_GetPropertyValue(object, &method, name) == kJSThrowing) {
            if (viaGetter) ScriptValue_Clear(&method);
            return kJSThrowing;
        }
        if (JS_IsCallable(&method)) {
            ScriptValue returned = ScriptValue::Undefined();
            const int32_t status = JS_CallFunctionObject(object, &returned, method.obj, 0, nullptr);
            if (viaGetter) ScriptValue_Clear(&method);
            if (status == kJSThrowing) {
                ScriptValue_Clear(&returned);
                return kJSThrowing;
            }
            // A non-primitive return is released and the next name is tried; if neither name
            // yields a primitive, the result is kJSNotConvertible.
            if (IsPrimitiveKind(returned.kind())) {
                if (result->needsFree()) ScriptValue_Free(result);
                *result = returned;
                return kJSDone;
            }
            ScriptValue_Clear(&returned);
            continue;
        }
        if (viaGetter) ScriptValue_Clear(&method);
    }
    return kJSNotConvertible;
}

int32_t F_JS_ToInt32(ScriptValue* result, const ScriptValue* v) {
    return ToWrappedInteger(result, v, [](double d) {
        // Wraps modulo 2^32 into the signed range: 3000000000 is at least 2147483648, so it
        // becomes 3000000000 - 4294967296 = -1294967296, while -1 goes up to 4294967295 and back
        // to -1. The final check turns a -0 left by fmod into +0.
        double m = std::fmod(std::trunc(d), 4294967296.0);
        if (m < 0) m += 4294967296.0;
        if (m >= 2147483648.0) m -= 4294967296.0;
        return m == 0.0 ? 0.0 : m;
    });
}

int32_t F_JS_ToUint32(ScriptValue* result, const ScriptValue* v) {
    return ToWrappedInteger(result, v, [](double d) {
        // The unsigned casts keep the low 32 bits of the integer Real_TruncToInt64 returns.
        return static_cast<double>(static_cast<uint32_t>(static_cast<uint64_t>(Real_TruncToInt64(d))));
    });
}

double F_JS_ToInteger(const ScriptValue* v) {
    ScriptValue number = ScriptValue::Real(0.0);
    F_JS_ToNumber(&number, v);
    double d = number.is(K::Real) ? number.real : 0.0;
    // NaN gives 0, zeros and infinities pass through, and other values truncate toward zero: -2.7
    // gives -2 and 2.7 gives 2.
    if (std::isnan(d)) return 0.0;
    if (d == 0.0 || std::isinf(d)) return d;
    return d < 0 ? -std::floor(-d) : std::floor(d);
}

bool JS_IsCallable(const ScriptValue* v) {
    K k = v->kind();
    // Only an object value holding a function object is callable; kinds other than primitives,
    // unset and object raise a runtime error.
    if (IsPrimitiveKind(k) || k == K::Unset) return false;
    if (k == K::Object) return v->obj != nullptr && JS_IsFunctionObject(v->obj);
    Error_Runtime("unhandled type for JS_IsCallable %d", static_cast<int32_t>(v->kindWord & kKindMask));
    return false;
}
