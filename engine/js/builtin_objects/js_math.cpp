// The Math object: its constants and its eighteen functions.
#include "engine/js/builtin_objects/js_math.h"

#include <cmath>

#include "engine/foundation/random.h"
#include "engine/js/builtin_objects/js_support.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_object.h"
#include "engine/js/js_runtime.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"

using namespace js_support;

namespace {

// Converts argument i to a number; false (the exception already in flight)
// when it threw or could not be converted.
bool Number(ScriptValue* args, int i, double* out) {
    // Only number.real is read after the conversion, so a status of kJSDone is what makes that
    // field meaningful.
    ScriptValue number;
    number.setReal(0);
    // kJSThrowing passes the pending exception up untouched. Any other status that is not kJSDone
    // means no number came out, and a TypeError is thrown in its place.
    const int32_t status = F_JS_ToNumber(&number, &args[i]);
    if (status == kJSThrowing) return false;
    if (status != kJSDone) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    *out = number.real;
    return true;
}

void Unary(ScriptValue& result, int argc, ScriptValue* args, double (*f)(double)) {
    // With no argument the result is NaN and nothing is converted, so Math.abs() gives NaN without
    // any conversion error.
    if (argc < 1 || args == nullptr) {
        result.setReal(JS_NaN());
        return;
    }
    double x = 0;
    if (!Number(args, 0, &x)) return;
    result.setReal(f(x));
}

// Integer and odd as the exponent tests see them: on the value truncated to
// a signed 32-bit integer.
bool IsInteger(double y, int32_t* truncated) {
    // The negated range test also rejects NaN, since every comparison with NaN is false, and the
    // bounds keep the cast defined. For 3.0 the cast gives 3, which matches, so it is an integer.
    // For 2.5 it gives 2, which differs, so it is not. 4294967296 lies outside the range and
    // counts as no integer.
    if (!(y > -2147483649.0 && y < 2147483648.0)) return false;
    *truncated = static_cast<int32_t>(y);
    return static_cast<double>(*truncated) == y;
}
bool IsOddInteger(double y) {
    int32_t t = 0;
    return IsInteger(y, &t) && (t & 1) != 0;
}

// The order of the tests matters. A NaN exponent gives NaN first. A zero exponent then gives 1
// even for a NaN base, so pow(NaN, 0) is 1. Only after that does a NaN base give NaN.
double Power(double x, double y) {
    const double inf = INFINITY;
    if (std::isnan(y)) return JS_NaN();
    if (y == 0) return 1;
    if (std::isnan(x)) return JS_NaN();
    // An infinite exponent depends only on |x|. pow(2, Infinity) is Infinity, pow(0.5, Infinity)
    // is 0 and pow(-1, Infinity) is NaN. A negative infinite exponent swaps the first and last of
    // these.
    if (std::isinf(y)) {
        const double a = std::fabs(x);
        if (a > 1) return y > 0 ? inf : 0.0;
        if (a == 1) return JS_NaN();
        return y > 0 ? 0.0 : inf;
    }
    // A negative infinite base takes its sign from an odd integer exponent. pow(-Infinity, 3) is
    // -Infinity, pow(-Infinity, 2) is Infinity and pow(-Infinity, -3) is -0.
    if (std::isinf(x)) {
        if (x > 0) return y > 0 ? inf : 0.0;
        if (y > 0) return IsOddInteger(y) ? -inf : inf;
        return IsOddInteger(y) ? -0.0 : 0.0;
    }
    // signbit tells +0 from -0, which compare equal. pow(-0, 3) is -0 and pow(-0, -3) is
    // -Infinity, while +0 gives +0 or Infinity by the exponent's sign alone.
    if (x == 0) {
        if (!std::signbit(x)) return y > 0 ? 0.0 : inf;
        if (y > 0) return IsOddInteger(y) ? -0.0 : 0.0;
        return IsOddInteger(y) ? -inf : inf;
    }
    int32_t t = 0;
    // A finite negative base with a non-integer exponent is answered as NaN here, before std::pow
    // is reached, so pow(-8, 0.5) is NaN.
    if (x < 0 && !IsInteger(y, &t)) return JS_NaN();
    return std::pow(x, y);
}

double RoundToEven(double x) {
    // Infinities, NaN and magnitudes of 2^63 or more come back unchanged, since they are already
    // whole or would not fit llrint's long long. llrint rounds in the current floating-point mode,
    // ties to even by default: 2.5 gives 2 and 3.5 gives 4.
    if (!std::isfinite(x) || std::fabs(x) >= 9223372036854775808.0) return x;
    // Through an integer, so a negative value that rounds to zero gives +0.
    return static_cast<double>(std::llrint(x));
}

void Extreme(ScriptValue& result, int argc, ScriptValue* args, bool largest) {
    // The start is the identity of the comparison, so max() with no arguments gives -Infinity and
    // min() gives +Infinity.
    double running = largest ? -INFINITY : INFINITY;
    for (int i = 0; i < argc && args; ++i) {
        double x = 0;
        // Every argument is converted even after NaN has been seen, so a later conversion can
        // still throw, and a throw leaves result unwritten.
        if (!Number(args, i, &x)) return;
        if (std::isnan(running)) continue;
        // Strict comparison keeps the earlier of two equal values, so max(0, -0) stays +0. max(1,
        // NaN, 5) becomes NaN at the second argument and stays NaN.
        if (std::isnan(x) || (largest ? x > running : x < running)) running = x;
    }
    result.setReal(running);
}

}  // namespace

void JS_Math_Abs(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Unary(r, argc, args, [](double x) { return std::fabs(x); });
}
void JS_Math_Acos(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Unary(r, argc, args, [](double x) { return std::acos(x); });
}
void JS_Math_Asin(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Unary(r, argc, args, [](double x) { return std::asin(x); });
}
void JS_Math_Atan(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Unary(r, argc, args, [](double x) { return std::atan(x); });
}
void JS_Math_Ceil(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Unary(r, argc, args, [](double x) { return std::ceil(x); });
}
void JS_Math_Cos(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Unary(r, argc, args, [](double x) { return std::cos(x); });
}
void JS_Math_Exp(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Unary(r, argc, args, [](double x) { return std::exp(x); });
}
void JS_Math_Floor(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Unary(r, argc, args, [](double x) { return std::floor(x); });
}
void JS_Math_Log(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Unary(r, argc, args, [](double x) { return std::log(x); });
}
void JS_Math_Round(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Unary(r, argc, args, RoundToEven);
}
void JS_Math_Sin(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Unary(r, argc, args, [](double x) { return std::sin(x); });
}
void JS_Math_Sqrt(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Unary(r, argc, args, [](double x) { return std::sqrt(x); });
}
void JS_Math_Tan(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Unary(r, argc, args, [](double x) { return std::tan(x); });
}

void JS_Math_Atan2(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2 || args == nullptr) {
        r.setReal(JS_NaN());
        return;
    }
    double y = 0;
    double x = 0;
    // y is converted before x, in argument order. If the first conversion throws, the second is
    // not attempted.
    if (!Number(args, 0, &y) || !Number(args, 1, &x)) return;
    r.setReal(std::atan2(y, x));
}

void JS_Math_Pow(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2 || args == nullptr) {
        r.setReal(JS_NaN());
        return;
    }
    double x = 0;
    double y = 0;
    // The exponent, the second argument, is converted before the base. With two throwing arguments
    // the exception comes from the exponent.
    if (!Number(args, 1, &y) || !Number(args, 0, &x)) return;
    r.setReal(Power(x, y));
}

void JS_Math_Max(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) { Extreme(r, argc, args, true); }
void JS_Math_Min(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Extreme(r, argc, args, false);
}

// Arguments are ignored. The value comes from the engine's shared generator with 1.0 as its bound.
void JS_Math_Random(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue*) { r.setReal(Random_Real(1.0)); }

void JS_Math_Init() {
    DVObjectBase* math = JS_MakePlainObject();
    math->className = "Math";
    static const struct {
        const char* name;
        double value;
    } kConstants[] = {
        {"E", 2.718281828459045},        {"LN10", 2.302585092994046},    {"LN2", 0.6931471805599453},
        {"LOG2E", 1.4426950408889634},   {"LOG10E", 0.4342944819032518}, {"PI", 3.141592653589793},
        {"SQRT1_2", 0.7071067811865476}, {"SQRT2", 1.4142135623730951},
    };
    // Every constant is added with attribute set kNone.
    for (const auto& c : kConstants) math->AddRealProperty(c.name, c.value, kNone);
    static const struct {
        const char* name;
        JSBuiltin routine;
    } kFunctions[] = {
        {"abs", JS_Math_Abs},       {"acos", JS_Math_Acos},   {"asin", JS_Math_Asin}, {"atan", JS_Math_Atan},
        {"atan2", JS_Math_Atan2},   {"ceil", JS_Math_Ceil},   {"cos", JS_Math_Cos},   {"exp", JS_Math_Exp},
        {"floor", JS_Math_Floor},   {"log", JS_Math_Log},     {"max", JS_Math_Max},   {"min", JS_Math_Min},
        {"pow", JS_Math_Pow},       {"random", JS_Math_Random}, {"round", JS_Math_Round}, {"sin", JS_Math_Sin},
        {"sqrt", JS_Math_Sqrt},     {"tan", JS_Math_Tan},
    };
    // Every function is registered with length 0 and attribute set kNone.
    for (const auto& f : kFunctions) JS_AddNativeFunction(math, f.name, f.routine, 0, kNone);
    // With no global object, Math is built but cannot be reached by name.
    if (DVObjectBase* global = GC_GetGlobalObject()) global->AddObjectProperty("Math", math, kNone);
}
