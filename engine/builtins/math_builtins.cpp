/*
 * Implements the math builtins that scripts call: arithmetic on reals, trigonometry, selection and
 * statistics over any number of arguments, and conversions between value kinds. Arguments are read
 * through DVGR as doubles or through DVGF as floats. Trigonometry runs in single precision, and
 * any result within 1e-5 of zero is snapped to exactly 0. Most builtins return without touching
 * result when called with too few arguments, while min, max, choose, mean and median give 0 for
 * none. min, max and choose share helpers with the Math_ functions, which take an array of value
 * pointers instead of the script argument array.
 */
#include "engine/builtins/math_builtins.h"

#include <cmath>
#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/foundation/random.h"
#include "engine/script/argument_getters.h"
#include "engine/script/runtime_error.h"

namespace {

// Pi rounded to single precision, used in double arithmetic.
constexpr double kPiSingleAsDouble = 3.1415927410125732;
// Pi as a float, for the degree conversions done in single precision.
constexpr float kMathBuiltinsPiF = 3.1415927f;
// Threshold below which a trigonometric result counts as zero; for example, the sine of the float
// pi is about -8.7e-8 and comes back as 0.
constexpr float kTrigSnapF = 1e-5f;

// Trigonometric results computed in single precision: tiny magnitudes are
// rounding noise around 0 and become exactly 0.
double SnapTrig(float r) { return std::fabs(r) < kTrigSnapF ? 0.0 : static_cast<double>(r); }

// Copies into a temporary before clearing result, so the call still works when source points at
// result itself; clearing first would wipe the value about to be copied.
void SetCopy(ScriptValue& result, const ScriptValue* source) {
    ScriptValue copy;
    ScriptValue_Copy(&copy, source);
    ScriptValue_Clear(&result);
    result = copy;
}

// min and max over values reached through `at` and read as reals through
// `real` (so that a refusal names the argument's own position); ties keep
// the earlier value.
template <typename At, typename ReadReal>
void SelectExtreme(ScriptValue& result, int count, At at, ReadReal real, bool wantMax) {
    // No values gives the real 0 rather than leaving result as it was.
    if (count <= 0) {
        ScriptValue_Clear(&result);
        result.setReal(0.0);
        return;
    }
    SetCopy(result, at(0));
    double best = real(0);
    for (int i = 1; i < count; ++i) {
        const double v = real(i);
        // The strict comparison keeps the earlier value on ties, so max(3, 7, 7) returns the
        // second argument. Any comparison with NaN is false, so a NaN never replaces the current
        // best, and a leading NaN is returned as is.
        if (wantMax ? best < v : best > v) {
            SetCopy(result, at(i));
            best = v;
        }
    }
}

template <typename At>
void ChooseOne(ScriptValue& result, int count, At at) {
    if (count <= 0) {
        ScriptValue_Clear(&result);
        result.setReal(0.0);
        return;
    }
    // The index is clamped into 0..count-1 whatever Random_Int returns, so at(index) always reads
    // one of the given values.
    int index = static_cast<int>(std::floor(static_cast<float>(Random_Int(count))));
    if (index > count - 1) index = count - 1;
    if (index < 0) index = 0;
    SetCopy(result, at(index));
}

// The median's order: the sign of the difference, with NaN counted as greater.
int CompareForMedian(double a, double b) {
    const double d = a - b;
    // NaN fails both tests, so compare(1, NaN) and compare(NaN, 1) are both 1.
    if (d == 0.0) return 0;
    return d < 0.0 ? -1 : 1;
}

// A merge sort that stays inside its arrays whatever the comparison answers
// (with NaN the order above is not consistent, which the library sorts do
// not allow).
void SortForMedian(double* values, double* scratch, int count) {
    // Passes run bottom-up with runs of width 1, 2, 4 and so on. For 5 values, the passes merge
    // 0-1 and 2-3 with 4 alone, then 0-3 with 4, then all 5. A trailing run shorter than width is
    // copied across unchanged.
    for (int width = 1; width < count; width *= 2) {
        for (int lo = 0; lo < count; lo += 2 * width) {
            const int mid = lo + width < count ? lo + width : count;
            const int hi = lo + 2 * width < count ? lo + 2 * width : count;
            int i = lo;
            int j = mid;
            // k writes to the same positions in scratch that the runs occupy in values. The merge
            // takes from the right run only when it compares strictly less, so equal values keep
            // their order.
            int k = lo;
            while (i < mid && j < hi) scratch[k++] = CompareForMedian(values[j], values[i]) < 0 ? values[j++] : values[i++];
            while (i < mid) scratch[k++] = values[i++];
            while (j < hi) scratch[k++] = values[j++];
        }
        // Copies the whole pass back so the next, wider pass merges the runs just formed; scratch
        // must therefore hold count doubles.
        std::memcpy(values, scratch, sizeof(double) * static_cast<size_t>(count));
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Arithmetic

void F_Abs(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // As in the other fixed-arity builtins here, a call with too few arguments leaves result
    // unchanged.
    if (argc < 1) return;
    result.setReal(std::fabs(DVGR(args, 0)));
}

void F_Round(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    // Nearest integer, halves to even, through a 64-bit integer: NaN and
    // magnitudes from 2^63 up give the integer conversion's invalid value.
    const double r = std::nearbyint(DVGR(args, 0));
    // For example, 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2, while 1e19 or NaN gives
    // -9223372036854775808.
    result.setReal(std::fabs(r) < 9223372036854775808.0 ? r : -9223372036854775808.0);
}

void F_Floor(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    result.setReal(std::floor(DVGR(args, 0)));
}

void F_Ceil(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    result.setReal(std::ceil(DVGR(args, 0)));
}

double Math_Sign(double x) {
    if (x > 0.0) return 1.0;
    // -0.0 compares equal to 0 and gives 0; NaN fails both tests and gives -1.
    if (x == 0.0) return 0.0;
    return -1.0;
}

void F_Sign(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    result.setReal(Math_Sign(DVGR(args, 0)));
}

void F_Frac(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    double whole = 0.0;
    // modf keeps the sign of the input, so frac(-2.75) is -0.75; the whole part is discarded.
    result.setReal(std::modf(DVGR(args, 0), &whole));
}

void F_Sqrt(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    const double x = DVGR(args, 0);
    // Written as a negated >= so that NaN is refused as well; -0.0 passes the test and gives -0.0.
    if (!(x >= 0.0)) {
        Error_Report("Cannot apply sqrt to negative number.", false);
        result.setReal(0.0);
        return;
    }
    result.setReal(std::sqrt(x));
}

void F_Sqr(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    const double x = DVGR(args, 0);
    result.setReal(x * x);
}

void F_Exp(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    result.setReal(std::exp(DVGR(args, 0)));
}

void F_Ln(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    // There is no domain check here: a negative argument gives NaN, and 0 gives negative infinity.
    result.setReal(std::log(DVGR(args, 0)));
}

void F_Log2(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    // Divides by ln 2, so log2(8) gives 3 up to rounding.
    result.setReal(std::log(DVGR(args, 0)) / 0.6931471805599453);
}

void F_Log10(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    result.setReal(std::log10(DVGR(args, 0)));
}

void F_Power(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2) return;
    const double a = DVGR(args, 0);
    const double b = DVGR(args, 1);
    result.setReal(std::pow(a, b));
}

void F_Logn(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2) return;
    const double n = DVGR(args, 0);
    const double x = DVGR(args, 1);
    // The first argument is the base, so logn(2, 8) gives 3 up to rounding; a base of 1 makes the
    // divisor zero.
    result.setReal(std::log(x) / std::log(n));
}

// Uses pi rounded to float, so degtorad(180) gives 3.1415927410125732 rather than the double pi.
// radtodeg divides by the same constant, so the two functions stay inverse.
double Math_DegToRad(double x) { return x * kPiSingleAsDouble / 180.0; }

void F_Degtorad(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    result.setReal(Math_DegToRad(DVGR(args, 0)));
}

void F_Radtodeg(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    result.setReal(DVGR(args, 0) * 180.0 / kPiSingleAsDouble);
}

double Math_Abs(double x) { return std::fabs(x); }

double Math_Cos(double x) {
    const double r = std::cos(x);
    // Double-precision cosine with the same 1e-5 snap, so the cosine of the double pi/2, about
    // 6.1e-17, returns 0.
    return std::fabs(r) < static_cast<double>(kTrigSnapF) ? 0.0 : r;
}

// ---------------------------------------------------------------------------
// Trigonometry, single precision

void F_Sin(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    // DVGF narrows the argument to float, so the float overload of std::sin runs before the result
    // is snapped and widened.
    result.setReal(SnapTrig(std::sin(DVGF(args, 0))));
}

void F_Cos(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    result.setReal(SnapTrig(std::cos(DVGF(args, 0))));
}

void F_Tan(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    result.setReal(SnapTrig(std::tan(DVGF(args, 0))));
}

namespace {

// The inverse sine and cosine accept -1..1 only; anything else (NaN too) is
// reported without ending the game and gives 0.
bool InverseDomainOk(float x, const char* message, ScriptValue& result) {
    // The bounds are inclusive, so -1 and 1 are accepted.
    if (x >= -1.0f && x <= 1.0f) return true;
    Error_Report(message, false);
    result.setReal(0.0);
    return false;
}

float ToDegrees(float radians) { return radians * 180.0f / kMathBuiltinsPiF; }

float ToRadians(float degrees) { return degrees * kMathBuiltinsPiF / 180.0f; }

}  // namespace

void F_Arcsin(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    const float x = DVGF(args, 0);
    // On refusal, result already holds 0, so the builtin just returns.
    if (!InverseDomainOk(x, "Error in function arcsin().", result)) return;
    result.setReal(SnapTrig(std::asin(x)));
}

void F_Arccos(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    const float x = DVGF(args, 0);
    if (!InverseDomainOk(x, "Error in function arccos().", result)) return;
    result.setReal(SnapTrig(std::acos(x)));
}

void F_Arctan(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    result.setReal(SnapTrig(std::atan(DVGF(args, 0))));
}

void F_Arctan2(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2) return;
    const float y = DVGF(args, 0);
    const float x = DVGF(args, 1);
    // The first argument is y and the second is x, as in std::atan2.
    result.setReal(SnapTrig(std::atan2(y, x)));
}

void F_Dsin(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    // Degrees become radians in float, so dsin(180) computes the sine of the float pi, about
    // -8.7e-8, which snaps to 0.
    result.setReal(SnapTrig(std::sin(ToRadians(DVGF(args, 0)))));
}

void F_Dcos(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    result.setReal(SnapTrig(std::cos(ToRadians(DVGF(args, 0)))));
}

void F_Dtan(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    // dtan(90) takes the tangent of a float just past pi/2 and gives a large finite value, not an
    // error.
    result.setReal(SnapTrig(std::tan(ToRadians(DVGF(args, 0)))));
}

void F_Darcsin(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    const float x = DVGF(args, 0);
    if (!InverseDomainOk(x, "Error in function arcsin().", result)) return;
    // The degree forms report with the same messages as the radian forms.
    result.setReal(SnapTrig(ToDegrees(std::asin(x))));
}

void F_Darccos(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    const float x = DVGF(args, 0);
    if (!InverseDomainOk(x, "Error in function arccos().", result)) return;
    result.setReal(SnapTrig(ToDegrees(std::acos(x))));
}

void F_Darctan(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    result.setReal(SnapTrig(ToDegrees(std::atan(DVGF(args, 0)))));
}

void F_Darctan2(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2) return;
    const float y = DVGF(args, 0);
    const float x = DVGF(args, 1);
    // The result is in degrees, from -180 to 180.
    result.setReal(SnapTrig(ToDegrees(std::atan2(y, x))));
}

// ---------------------------------------------------------------------------
// Selection and statistics

void F_Min(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The whole chosen argument is returned, whatever its kind, because SetCopy copies the
    // ScriptValue itself rather than its real.
    SelectExtreme(
        result, argc, [args](int i) { return &args[i]; }, [args](int i) { return DVGR(args, i); }, false);
}

void F_Max(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SelectExtreme(
        result, argc, [args](int i) { return &args[i]; }, [args](int i) { return DVGR(args, i); }, true);
}

// Forwards every argument, not only three, so min3 behaves exactly as min.
void F_Min3(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    F_Min(result, self, other, argc, args);
}

void F_Max3(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    F_Max(result, self, other, argc, args);
}

ScriptValue* Math_Min(ScriptValue* result, int32_t count, ScriptValue** values) {
    // A null values array is treated as no values and gives 0. Each pointer is read as a
    // one-element argument array at index 0.
    SelectExtreme(
        *result, values != nullptr ? count : 0, [values](int i) { return values[i]; },
        [values](int i) { return DVGR(values[i], 0); }, false);
    return result;
}

ScriptValue* Math_Max(ScriptValue* result, int32_t count, ScriptValue** values) {
    SelectExtreme(
        *result, values != nullptr ? count : 0, [values](int i) { return values[i]; },
        [values](int i) { return DVGR(values[i], 0); }, true);
    return result;
}

void F_Mean(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc <= 0) {
        result.setReal(0.0);
        return;
    }
    double sum = 0.0;
    for (int i = 0; i < argc; ++i) sum += DVGR(args, i);
    // The sum is divided by the argument count, so mean(1, 2, 6) gives 3.
    result.setReal(sum / argc);
}

void F_Median(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc <= 0) {
        result.setReal(0.0);
        return;
    }
    // One allocation holds the values in its first half and the sort's scratch space in the
    // second; if the allocation fails, the builtin returns with result untouched.
    auto* values = static_cast<double*>(MM_ALLOC(sizeof(double) * 2 * static_cast<size_t>(argc)));
    if (values == nullptr) return;
    for (int i = 0; i < argc; ++i) values[i] = DVGR(args, i);
    SortForMedian(values, values + argc, argc);
    // For an even count this takes the upper of the two middle values: median(4, 1, 3, 2) sorts to
    // 1, 2, 3, 4 and returns index 2, which is 3.
    result.setReal(values[argc / 2]);
    MM_FREE(values);
}

// Copies one argument picked at random, kind and all; no arguments gives 0.
void F_Choose(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ChooseOne(result, argc, [args](int i) { return &args[i]; });
}

ScriptValue* Math_Choose(ScriptValue* result, int32_t count, ScriptValue** values) {
    // A null values array counts as empty and gives 0.
    ChooseOne(*result, values != nullptr ? count : 0, [values](int i) { return values[i]; });
    return result;
}

void F_Clamp(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 3) return;
    const double value = DVGR(args, 0);
    const double lower = DVGR(args, 1);
    const double upper = DVGR(args, 2);
    // The lower bound is applied first, then the upper, so when lower is above upper the upper
    // bound wins: clamp(5, 10, 0) gives 0. A NaN value fails both tests and comes back as NaN.
    const double m = lower > value ? lower : value;
    result.setReal(upper < m ? upper : m);
}

void F_Lerp(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 3) return;
    const double a = DVGR(args, 0);
    const double b = DVGR(args, 1);
    const double t = DVGR(args, 2);
    // t is not limited to 0..1, so lerp(10, 20, 1.5) extrapolates to 25.
    result.setReal(t * (b - a) + a);
}

// ---------------------------------------------------------------------------
// Conversions

void F_Real(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    // A real is copied straight from its field; any other kind goes through ScriptValue_ToReal.
    if (args[0].is(ValueKind::Real)) {
        result.setReal(args[0].real);
        return;
    }
    result.setReal(ScriptValue_ToReal(&args[0]));
}

void F_Bool(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    result.setBool(ScriptValue_ToBool(&args[0]));
}

void F_String(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    // Starts from an empty 256-byte buffer. ScriptValue_AppendText receives the addresses of the
    // buffer and its capacity, so it can replace both. The final buffer goes to
    // ScriptValue_AdoptString and is not freed here.
    int32_t capacity = 256;
    auto* text = static_cast<char*>(MM_ALLOC(static_cast<size_t>(capacity)));
    if (text == nullptr) return;
    text[0] = '\0';
    ScriptValue_AppendText(&text, &capacity, &args[0]);
    ScriptValue_AdoptString(&result, text);
}

void F_Int64(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    result.setInt64(ScriptValue_ToInt64(&args[0]));
}

void F_Ptr(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    // The integer from ScriptValue_ToPtr is converted to intptr_t and then reinterpreted as the
    // stored pointer.
    result.setPointer(reinterpret_cast<void*>(static_cast<intptr_t>(ScriptValue_ToPtr(&args[0]))));
}
