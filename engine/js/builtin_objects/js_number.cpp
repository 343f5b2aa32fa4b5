// The Number constructor, its constants and the Number prototype.
#include "engine/js/builtin_objects/js_number.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/js/builtin_objects/js_support.h"
#include "engine/js/builtin_objects/js_wrappers.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_function.h"
#include "engine/js/js_object.h"
#include "engine/js/js_realm.h"
#include "engine/js/js_runtime.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"

using namespace js_support;

namespace {

using K = ValueKind;

// Digit characters indexed by digit value, enough for radix 36.
constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

bool IsNumberObject(DVObjectBase* object) {
    // A Number object is recognised by its class name alone. Number.prototype, whose className is
    // set to "Number" in JS_Number_Init, passes this test too.
    return object && object->className && std::strcmp(object->className, "Number") == 0;
}

// The this object's own "[[PrimitiveValue]]" as a double; false when it has
// none that holds a number.
bool PrimitiveNumber(DVObjectBase* object, double* x) {
    if (object == nullptr) return false;
    ScriptValue own;
    own.setUndefined();
    // A kind other than the four number-like ones, including whatever a missing property leaves in
    // own, answers false.
    JS_GetOwnProperty(object, &own, "[[PrimitiveValue]]");
    switch (own.kind()) {
        case K::Real:
        // Bool is read through the real field, the same way as Real.
        case K::Bool: *x = own.real; return true;
        case K::Int32: *x = own.i32; return true;
        case K::Int64: *x = static_cast<double>(own.i64); return true;
        default: return false;
    }
}

// ToInteger as these methods take a radix, a digit count or a precision.
// Status 2 when the conversion threw; *converted (when given) receives the
// number before truncation (NaN when the value has none).
int32_t ArgumentInteger(ScriptValue* arg, double* out, double* converted = nullptr) {
    ScriptValue number;
    number.setReal(JS_NaN());
    const int32_t status = F_JS_ToNumber(&number, arg);
    if (status == kJSThrowing) return status;
    // A status that is neither kJSDone nor kJSThrowing counts as NaN, which becomes 0 below.
    const double d = status == kJSDone ? number.real : JS_NaN();
    if (converted) *converted = d;
    if (std::isnan(d)) {
        *out = 0;
    } else if (d == 0 || std::isinf(d)) {
        *out = d;
    } else {
        // Truncation goes toward zero through int64. A magnitude of 2^31 or more is replaced by
        // INT_MIN, whose magnitude 2147483648 then takes d's sign. So -2.7 gives -2, -0.5 gives
        // -0, and 5e9 gives 2147483648, which still fails every range these methods accept.
        const int64_t t = d >= 2147483648.0 || d <= -2147483649.0 ? INT_MIN : static_cast<int64_t>(d);
        const double magnitude = static_cast<double>(t < 0 ? -t : t);
        *out = std::signbit(d) ? -magnitude : magnitude;
    }
    // kJSDone is returned even when the conversion status was neither done nor throwing.
    return kJSDone;
}

bool IsUndefinedArgument(int argc, ScriptValue* args) {
    // Undefined and Unset both count as absent, as does an argument list that is missing
    // altogether.
    return argc < 1 || args == nullptr || args[0].is(K::Undefined) || args[0].is(K::Unset);
}

// The runtime's decimal text of a number in result.
void DecimalText(ScriptValue& result, double x) {
    ScriptValue v;
    v.setReal(x);
    // The conversion status is not checked. result holds whatever F_JS_ToString wrote.
    F_JS_ToString(&result, &v);
}

// The methods that only format read the primitive without a class test; an
// object without a number refuses like the other methods.
bool FormattedPrimitive(CInstance* self, double* x) {
    // Unlike valueOf and toString there is no class-name test here. Any object with a number-like
    // [[PrimitiveValue]] is accepted.
    if (PrimitiveNumber(Self(self), x)) return true;
    JS_ThrowTypeError("NoMessage");
    return false;
}

}  // namespace

void JS_Number_Call(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Number() with no argument gives +0, not NaN.
    if (argc < 1 || args == nullptr) {
        result.setReal(0);
        return;
    }
    ScriptValue number;
    number.setReal(0);
    const int32_t status = F_JS_ToNumber(&number, &args[0]);
    if (status == kJSThrowing) return;
    if (status != kJSDone) {
        JS_ThrowTypeError("Could not convert to a number");
        return;
    }
    result.setReal(number.real);
}

void JS_NumberProto_ValueOf(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    double x = 0;
    // The object needs both the class name and a number-like [[PrimitiveValue]]. If either is
    // missing, a TypeError is thrown.
    if (!IsNumberObject(Self(self)) || !PrimitiveNumber(Self(self), &x)) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    result.setReal(x);
}

void JS_NumberProto_ToLocaleString(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    double x = 0;
    if (!IsNumberObject(Self(self)) || !PrimitiveNumber(Self(self), &x)) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    DecimalText(result, x);
}

void JS_NumberProto_ToString(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    double x = 0;
    if (!IsNumberObject(Self(self)) || !PrimitiveNumber(Self(self), &x)) {
        JS_ThrowTypeError("Cannot use Number.prototype.toString on an object which is not of type Number.");
        return;
    }
    double radix = 10;
    // The radix is read only when exactly one argument is given. With two or more arguments it
    // stays 10.
    if (argc == 1 && !IsUndefinedArgument(argc, args)) {
        if (ArgumentInteger(&args[0], &radix) == kJSThrowing) return;
    }
    // This is tested on the truncated radix before the range check, so radix 10.9 also gives
    // decimal text.
    if (radix == 10) {
        DecimalText(result, x);
        return;
    }
    // A NaN radix truncates to 0 and lands here as a RangeError, as do 1 and 37.
    if (!(radix >= 2 && radix <= 36)) {
        JS_ThrowRangeError("Number.prototype.toString radix must be between 2 and 36 inclusive.");
        return;
    }
    if (std::isnan(x)) {
        ScriptValue_MakeString(&result, "NaN");
        return;
    }
    // Infinity and -Infinity give their decimal text for every radix.
    if (std::isinf(x)) {
        DecimalText(result, x);
        return;
    }
    const int32_t base = static_cast<int32_t>(radix);
    constexpr int32_t kSize = 1280;
    char text[kSize] = {};
    int32_t n = 0;
    const double magnitude = std::fabs(x);
    double integer = std::floor(magnitude);
    double fraction = magnitude - integer;
    // The sign is written before first is recorded, so the reversal below leaves it in front.
    if (x < 0) text[n++] = '-';
    if (integer == 0) {
        text[n++] = '0';
    } else {
        // Least significant digit first, then turned round. The largest
        // double has 1024 binary digits, which the buffer holds.
        const int32_t first = n;
        // For 255 in radix 16, fmod gives 15 ('f') and integer becomes 15, then 15 ('f') again and
        // 0, giving "ff". For 10 in radix 2 the loop writes 0,1,0,1, which the reversal turns into
        // "1010".
        while (integer > 0 && n < kSize - 1) {
            text[n++] = kDigits[static_cast<int32_t>(std::fmod(integer, radix))];
            integer = std::floor(integer / radix);
        }
        for (int32_t i = first, j = n - 1; i < j; ++i, --j) {
            const char c = text[i];
            text[i] = text[j];
            text[j] = c;
        }
    }
    // The fraction comes from the magnitude, so -2.5 in radix 2 gives "-10.1". 0.5 times 2 is 1.0,
    // which writes digit 1 and leaves remainder 0, ending the loop.
    if (fraction != 0 && n < kSize - 2) {
        text[n++] = '.';
        // A fraction whose expansion in the radix never ends (one half in
        // radix 3) is cut where the buffer ends.
        while (fraction > 0 && n < kSize - 1) {
            const double product = fraction * radix;
            const double digit = std::floor(product);
            text[n++] = kDigits[static_cast<int32_t>(digit) % base];
            fraction = product - digit;
        }
    }
    // The buffer was zero-filled and every loop stops one short of its end, so text is always
    // terminated.
    ScriptValue_MakeString(&result, text);
}

void JS_NumberProto_ToFixed(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    double digits = 0;
    if (argc >= 1 && args) {
        // The digit count is converted before the this value is checked, so a throwing argument
        // takes precedence over the TypeError.
        if (ArgumentInteger(&args[0], &digits) == kJSThrowing) return;
    }
    // 0 to 20 inclusive pass. A NaN argument truncates to 0 and also passes.
    if (digits < 0 || digits > 20) {
        JS_ThrowRangeError("Number.prototype.toFixed fraction digits should be >= 1 and <= 20");
        return;
    }
    double x = 0;
    if (!FormattedPrimitive(self, &x)) return;
    if (std::isnan(x)) {
        ScriptValue_MakeString(&result, "NaN");
        return;
    }
    // This also catches the infinities, since fabs(Infinity) exceeds 1e21. They get the runtime's
    // decimal text rather than the C library's spelling.
    if (std::fabs(x) >= 1e21) {
        DecimalText(result, x);
        return;
    }
    char text[256];
    // 3.14159 with 2 digits gives "3.14". The rounding is the C library's, done on the binary
    // value.
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(digits), x);
    ScriptValue_MakeString(&result, text);
}

void JS_NumberProto_ToExponential(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    double digits = 5;
    // Without an argument, 5 fraction digits are used.
    if (!IsUndefinedArgument(argc, args)) {
        if (ArgumentInteger(&args[0], &digits) == kJSThrowing) return;
    }
    if (digits < 0 || digits > 20) {
        JS_ThrowRangeError("Number.prototype.toExponential fraction digits should be >= 1 and <= 20");
        return;
    }
    double x = 0;
    if (!FormattedPrimitive(self, &x)) return;
    if (std::isnan(x)) {
        ScriptValue_MakeString(&result, "NaN");
        return;
    }
    // The infinities are handled before snprintf, whose spelling of them differs.
    if (std::isinf(x)) {
        ScriptValue_MakeString(&result, x > 0 ? "Infinity" : "-Infinity");
        return;
    }
    char text[256];
    // 12345 with 2 digits gives "1.23e+04". The C form always signs the exponent and gives it at
    // least two digits.
    std::snprintf(text, sizeof text, "%.*e", static_cast<int>(digits), x);
    ScriptValue_MakeString(&result, text);
}

void JS_NumberProto_ToPrecision(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    double x = 0;
    // Here the this value is checked before the argument is read, unlike toFixed and
    // toExponential.
    if (!FormattedPrimitive(self, &x)) return;
    if (IsUndefinedArgument(argc, args)) {
        if (std::isnan(x)) {
            ScriptValue_MakeString(&result, "NaN");
        } else {
            DecimalText(result, x);
        }
        return;
    }
    double precision = 0;
    double converted = 0;
    if (ArgumentInteger(&args[0], &precision, &converted) == kJSThrowing) return;
    // converted is the value before truncation, so a NaN precision is refused explicitly. 0.5
    // truncates to 0 and is refused by the range test.
    if (std::isnan(converted) || precision < 1 || precision > 20) {
        JS_ThrowRangeError("Number.prototype.toPrecision fraction digits should be > 1 and <= 20");
        return;
    }
    if (std::isnan(x)) {
        ScriptValue_MakeString(&result, "NaN");
        return;
    }
    if (std::isinf(x)) {
        ScriptValue_MakeString(&result, x > 0 ? "Infinity" : "-Infinity");
        return;
    }
    const int p = static_cast<int>(precision);
    char text[256];
    // 123.456 at precision 4 gives "123.5". "%g" drops trailing zeros and the point, so 100 at
    // precision 5 gives only "100".
    std::snprintf(text, sizeof text, "%.*g", p, x);
    const int length = static_cast<int>(std::strlen(text));
    // Such a short form is widened. For 100 at precision 5 the length is 3, so "%.*f" with 2
    // decimals gives "100.00".
    if (p > length && std::strchr(text, '.') == nullptr) {
        // Mended: a large number in exponent form without a point (1e+300
        // at precision 7) asked for its full decimal digits here, past the
        // end of the buffer; when that text would not fit, the exponent form
        // stays.
        char fixed[256];
        // needed is the full length the text would take. Only a result that fits entirely replaces
        // text, so 1e+300 at precision 7 keeps "1e+300".
        const int needed = std::snprintf(fixed, sizeof fixed, "%.*f", p - length, x);
        if (needed >= 0 && needed < static_cast<int>(sizeof fixed)) std::memcpy(text, fixed, sizeof fixed);
    }
    ScriptValue_MakeString(&result, text);
}

void JS_Number_Init() {
    ScriptValue made;
    JS_MakeObject(&made);
    DVObjectBase* prototype = made.obj;
    // The prototype is registered as an intrinsic before its class name is set.
    JS_SetIntrinsic(JSIntrinsic::NumberPrototype, prototype);
    // With this class name and the [[PrimitiveValue]] of 0 added below, Number.prototype itself
    // passes the this tests, so Number.prototype.valueOf() gives 0.
    prototype->className = "Number";
    JS_SetPrototypeLink(prototype, JS_Intrinsic(JSIntrinsic::ObjectPrototype));
    static const struct {
        const char* name;
        JSBuiltin routine;
        int32_t length;
    } kMethods[] = {
        {"toString", JS_NumberProto_ToString, 0},       {"toLocaleString", JS_NumberProto_ToLocaleString, 0},
        {"valueOf", JS_NumberProto_ValueOf, 0},         {"toFixed", JS_NumberProto_ToFixed, 1},
        {"toExponential", JS_NumberProto_ToExponential, 1}, {"toPrecision", JS_NumberProto_ToPrecision, 1},
    };
    // Methods get attribute set kCW, and their lengths come from the table.
    for (const auto& m : kMethods) JS_AddNativeFunction(prototype, m.name, m.routine, m.length, kCW);
    prototype->AddRealProperty("[[PrimitiveValue]]", 0, kNone);

    DVObjectBase* constructor = JS_MakeBuiltinFunction(JS_Number_Call, 0, false);
    // new Number reaches JS_MakeNumberObject through the construct slot, while a plain call
    // reaches JS_Number_Call.
    static_cast<CScriptRef*>(constructor)->construct = reinterpret_cast<ScriptRefNative>(JS_MakeNumberObject);
    double maxValue;
    double minValue;
    const uint64_t maxBits = 0x7FEFFFFFFFFFFFFFull;
    const uint64_t minBits = 1;
    // The limits are copied in from bit patterns with memcpy. They are exact doubles, free of
    // decimal-literal rounding and of pointer type-punning.
    std::memcpy(&maxValue, &maxBits, sizeof maxValue);
    std::memcpy(&minValue, &minBits, sizeof minValue);
    constructor->AddRealProperty("MAX_VALUE", maxValue, kNone);
    constructor->AddRealProperty("MIN_VALUE", minValue, kNone);
    constructor->AddRealProperty("NaN", JS_StoredNaN(), kNone);
    constructor->AddRealProperty("NEGATIVE_INFINITY", -JS_PositiveInfinity(), kNone);
    constructor->AddRealProperty("POSITIVE_INFINITY", JS_PositiveInfinity(), kNone);
    prototype->AddObjectProperty("constructor", constructor, kNone);
    // Number.prototype is installed on the constructor with kCW, while constructor on the
    // prototype has kNone.
    JS_SetPrototypeSlot(constructor, prototype, kCW);
    // With no global object, Number is built but not named.
    if (DVObjectBase* global = GC_GetGlobalObject()) global->AddObjectProperty("Number", constructor, kNone);
}
