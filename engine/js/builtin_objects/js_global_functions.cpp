/*
 * Implements the global functions isNaN, isFinite, parseInt and parseFloat, plus JS_Unimplemented,
 * which only throws a ReferenceError. isNaN and isFinite convert argument 0 to a number through
 * NumberOfArgument. parseInt and parseFloat convert argument 0 to text through TextArgument, skip
 * leading white space, then read digits in ParseIntText or ParseFloatText. Every successful result
 * is written through SetReal or SetBool, which clear the result first. When a conversion throws,
 * the routine returns without setting a result, so the pending exception is what the caller sees.
 */
#include "engine/js/builtin_objects/js_global_functions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/foundation/utf8.h"
#include "engine/js/builtin_objects/js_support.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_exception.h"

using namespace js_support;

namespace {

using K = ValueKind;

// The number starts as NaN, and any conversion that does not end in a Real also yields NaN. So
// isNaN of such a value is true and isFinite is false.
double NumberOfArgument(int argc, const ScriptValue* args) {
    const ScriptValue v = RawArg(argc, args, 0);
    ScriptValue number = ScriptValue::Real(JS_NaN());
    F_JS_ToNumber(&number, &v);
    return number.is(K::Real) ? number.real : JS_NaN();
}

void SetReal(ScriptValue& result, double d) {
    ScriptValue_Clear(&result);
    result.setReal(d);
}

void SetBool(ScriptValue& result, bool b) {
    ScriptValue_Clear(&result);
    result.setBool(b);
}

// The white space parseInt and parseFloat skip (vertical tab is not).
bool IsParseSpace(uint32_t c) {
    return c == 9 || c == 10 || c == 12 || c == 13 || c == 32 || c == 0xA0 || c == 0x2028 || c == 0x2029;
}

// The input is decoded as UTF-8 code points. The returned pointer is the start of the first
// non-space character, or of the terminating NUL.
const char* SkipParseSpace(const char* p) {
    for (;;) {
        const char* next = p;
        const uint32_t c = UTF8_Decode(&next);
        if (c == 0 || !IsParseSpace(c)) return p;
        p = next;
    }
}

// Any character that is not a digit or letter maps to 99. That exceeds every allowed base, up to
// 36, so it always ends the digit loop.
int32_t DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// Argument 0 as text into `text`; false when the routine is to return (a
// TypeError thrown with `message`, or an exception in flight).
bool TextArgument(ScriptValue* args, ScriptValue* text, const char* message) {
    // On failure the text is cleared here, so callers only clear it after success.
    text->setUndefined();
    const int32_t status = F_JS_ToString(text, &args[0]);
    if (status == kJSDone) return true;
    ScriptValue_Clear(text);
    if (status == kJSNotConvertible) JS_ThrowTypeError(message);
    return false;
}

double ParseIntText(const char* p, const ScriptValue& radixValue) {
    p = SkipParseSpace(p);
    bool negative = false;
    if (*p == '+') {
        ++p;
    } else if (*p == '-') {
        negative = true;
        ++p;
    }
    ScriptValue radixNumber = ScriptValue::Real(0.0);
    // A radix that fails to convert, or does not come out as a Real, reads as 0, meaning base 10
    // unless there is a hex prefix.
    if (F_JS_ToInt32(&radixNumber, &radixValue) != kJSDone) radixNumber.setReal(0.0);
    const double r = radixNumber.is(K::Real) ? std::trunc(radixNumber.real) : 0.0;
    // The sign is taken before the prefix. For example, "-0x1F" with no radix becomes base 16,
    // reads 31 and returns -31.
    const bool hexPrefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    int32_t base;
    if (r == 0) {
        base = 10;
        if (hexPrefix) {
            p += 2;
            base = 16;
        }
    } else if (r == 16) {
        // Radix 16 also accepts the prefix, so parseInt("0x10", 16) is 16. With radix 8, the same
        // text stops at 'x' and gives 0.
        if (hexPrefix) p += 2;
        base = 16;
    } else if (r >= 2 && r <= 36) {
        base = static_cast<int32_t>(r);
    } else {
        // Radixes 1 and 37 or more, and negative ones, give NaN.
        return JS_NaN();
    }
    // No valid first digit gives NaN, as with "", "-" or "z" in base 10.
    if (DigitValue(*p) >= base) return JS_NaN();
    uint32_t value = 0;  // wraps modulo 2^32 and is read back as signed
    for (int32_t d; (d = DigitValue(*p)) < base; ++p)
        value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    const double magnitude = static_cast<double>(static_cast<int32_t>(value));
    return negative ? -magnitude : magnitude;
}

double ParseFloatText(const char* p) {
    p = SkipParseSpace(p);
    char* end = nullptr;
    errno = 0;
    // strtod reads the longest numeric prefix, so "3.5px" gives 3.5. When nothing is consumed, the
    // result is NaN.
    const double value = std::strtod(p, &end);
    if (end == p) return JS_NaN();
    // Overflow to infinity, e.g. "1e999", yields NaN. An underflow that also sets ERANGE keeps
    // strtod's value.
    if (errno == ERANGE && std::isinf(value)) return JS_NaN();
    return value;
}

}  // namespace

void JS_Global_IsNaN(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SetBool(result, std::isnan(NumberOfArgument(argc, args)));
}

void JS_Global_IsFinite(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SetBool(result, !JS_IsNonFinite(NumberOfArgument(argc, args)));
}

void JS_Global_ParseInt(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // With no argument, the result is NaN and no conversion is attempted.
    if (argc < 1 || args == nullptr) return SetReal(result, JS_NaN());
    ScriptValue text;
    if (!TextArgument(args, &text, "parseInt expects a string as the first argument")) return;
    const char* t = ScriptValue_Text(&text);
    // A null text pointer is parsed as empty, which gives NaN.
    const double value = ParseIntText(t ? t : "", RawArg(argc, args, 1));
    ScriptValue_Clear(&text);
    SetReal(result, value);
}

void JS_Global_ParseFloat(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1 || args == nullptr) return SetReal(result, JS_NaN());
    ScriptValue text;
    if (!TextArgument(args, &text, "parseFloat expects a string as the first argument")) return;
    const char* t = ScriptValue_Text(&text);
    const double value = ParseFloatText(t ? t : "");
    ScriptValue_Clear(&text);
    SetReal(result, value);
}

void JS_Unimplemented(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    // Always throws, leaving no result.
    JS_ThrowReferenceError("unimplemented function");
}
