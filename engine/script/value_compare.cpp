/*
 * Orders two script values by their kind pair: the low kind bits of each value form one packed
 * switch key that selects one rule. Reals and bools compare within epsilon, a real against an
 * int32 compares as floats within epsilon, and other numeric mixes compare as whole integers. A
 * string is converted to the other side's kind, arrays and pointers compare by identity, and any
 * pair not listed answers -1 when the left value is a real, else 1.
 */
#include "engine/script/value_compare.h"

#include <cmath>
#include <cstring>

#include "engine/script/argument_getters.h"
#include "engine/script/value_number.h"

namespace {

const char* TextOf(const ScriptValue* v) {
    // A null text reads as empty, so the string converters never receive null.
    const char* t = ScriptValue_Text(v);
    return t ? t : "";
}

// Equal infinities compare equal; a NaN difference answers 1.
int32_t RealRule(double a, double b, double epsilon) {
    double d = a - b;
    // inf - inf is NaN only when both infinities share a sign; opposite signs give an infinite
    // difference that orders normally.
    if (std::isnan(d) && std::isinf(a) && std::isinf(b)) d = 0.0;
    if (std::fabs(d) <= epsilon) return 0;
    return d < 0.0 ? -1 : 1;
}

// RealRule with no tolerance, used where one side was parsed from a string.
int32_t ExactRule(double a, double b) {
    double d = a - b;
    if (std::isnan(d) && std::isinf(a) && std::isinf(b)) d = 0.0;
    if (d == 0.0) return 0;
    return d < 0.0 ? -1 : 1;
}

template <typename T>
int32_t Order(T a, T b) {
    // Answers by comparison rather than subtraction, so int64 operands cannot overflow.
    return a < b ? -1 : (a > b ? 1 : 0);
}

int32_t SingleRule(float a, float b, double epsilon) {
    // Both sides are rounded to float first: an int32 16777217 becomes 16777216.0f and so equals a
    // real 16777216.0.
    float d = a - b;
    if (std::fabs(d) <= epsilon) return 0;
    return d < 0.0f ? -1 : 1;
}

int32_t CompareStrings(const ScriptValue* a, const ScriptValue* b) {
    const char* ta = ScriptValue_Text(a);
    const char* tb = ScriptValue_Text(b);
    // Identical pointers, both null included, are equal.
    if (ta == tb) return 0;
    // A null text equals an empty one; null against a non-empty text answers 1 whichever side
    // holds the null.
    if (ta == nullptr) return tb[0] == 0 ? 0 : 1;
    if (tb == nullptr) return ta[0] == 0 ? 0 : 1;
    // strcmp may answer any magnitude; Order folds it to -1, 0 or 1.
    return Order(std::strcmp(ta, tb), 0);
}

// Packs two kinds into one switch key; the packing is unique only for kinds below 16. For example,
// kind numbers 2 and 3 give 35.
constexpr uint32_t Pair(ValueKind l, ValueKind r) { return 16u * static_cast<uint32_t>(l) + static_cast<uint32_t>(r); }

}  // namespace

int32_t ScriptValue_Compare(const ScriptValue* a, const ScriptValue* b, bool report, double epsilon) {
    using K = ValueKind;
    const uint32_t l = a->kindWord & kKindMask;
    const uint32_t r = b->kindWord & kKindMask;
    bool failed = false;
    // A kind of 16 or more would alias another pair in the packed key, so such values go straight
    // to the fallback.
    if (l < 16 && r < 16) {
        switch (16u * l + r) {
            case Pair(K::Real, K::Real):
            case Pair(K::Real, K::Bool):
            case Pair(K::Bool, K::Real):
            case Pair(K::Bool, K::Bool):
                return RealRule(a->real, b->real, epsilon);
            case Pair(K::Real, K::String): {
                double n = StringConv_ToReal(TextOf(b), report, &failed);
                // A string that cannot be read as a number makes the pair unordered (1), whatever
                // the real holds.
                return failed ? 1 : ExactRule(a->real, n);
            }
            case Pair(K::String, K::Real): {
                double n = StringConv_ToReal(TextOf(a), report, &failed);
                return failed ? 1 : ExactRule(n, b->real);
            }
            case Pair(K::Real, K::Int32):
                return SingleRule(static_cast<float>(a->real), static_cast<float>(b->i32), epsilon);
            case Pair(K::Int32, K::Real):
                return SingleRule(static_cast<float>(a->i32), static_cast<float>(b->real), epsilon);
            case Pair(K::Real, K::Int64):
            case Pair(K::Bool, K::Int64):
                // The real truncates toward zero; a NaN or out-of-range real becomes INT64_MIN and
                // orders below every int64 but INT64_MIN.
                return Order(Real_TruncToInt64(a->real), b->i64);
            case Pair(K::Int64, K::Real):
            case Pair(K::Int64, K::Bool):
                return Order(a->i64, Real_TruncToInt64(b->real));
            case Pair(K::Bool, K::Int32):
                // A bool's value is held in the real field, so it is truncated like a number.
                return Order(Real_TruncToInt32(a->real), b->i32);
            case Pair(K::Int32, K::Bool):
                return Order(a->i32, Real_TruncToInt32(b->real));
            case Pair(K::Int32, K::Int32):
                return Order(a->i32, b->i32);
            case Pair(K::Int32, K::Int64):
                return Order(static_cast<int64_t>(a->i32), b->i64);
            case Pair(K::Int64, K::Int32):
                return Order(a->i64, static_cast<int64_t>(b->i32));
            case Pair(K::Int64, K::Int64):
                return Order(a->i64, b->i64);
            case Pair(K::Int32, K::String): {
                int64_t n = StringConv_ToInt64(TextOf(b), report, &failed);
                // Only the low 32 bits of the parsed integer are kept: the text "4294967297" reads
                // as 1.
                return failed ? 1 : Order(a->i32, static_cast<int32_t>(static_cast<uint64_t>(n)));
            }
            case Pair(K::String, K::Int32): {
                int64_t n = StringConv_ToInt64(TextOf(a), report, &failed);
                return failed ? 1 : Order(static_cast<int32_t>(static_cast<uint64_t>(n)), b->i32);
            }
            case Pair(K::Int64, K::String): {
                int64_t n = StringConv_ToInt64(TextOf(b), report, &failed);
                return failed ? 1 : Order(a->i64, n);
            }
            case Pair(K::String, K::Int64): {
                int64_t n = StringConv_ToInt64(TextOf(a), report, &failed);
                return failed ? 1 : Order(n, b->i64);
            }
            case Pair(K::Bool, K::String): {
                bool v = StringConv_ToBool(TextOf(b), report, &failed);
                return failed ? 1 : Order(Real_TruncToInt32(a->real), v ? 1 : 0);
            }
            case Pair(K::String, K::Bool): {
                bool v = StringConv_ToBool(TextOf(a), report, &failed);
                return failed ? 1 : Order(v ? 1 : 0, Real_TruncToInt32(b->real));
            }
            case Pair(K::String, K::String):
                return CompareStrings(a, b);
            case Pair(K::Array, K::Array):
                // Arrays are equal only when both name the same non-null array; two null arrays
                // answer 1.
                return (a->arr != nullptr && a->arr == b->arr) ? 0 : 1;
            case Pair(K::Pointer, K::Pointer): {
                uint64_t pa = reinterpret_cast<uint64_t>(a->ptr);
                uint64_t pb = reinterpret_cast<uint64_t>(b->ptr);
                // Addresses order in reverse: a lower left address answers 1, a higher one -1.
                return pa == pb ? 0 : (pa < pb ? 1 : -1);
            }
            case Pair(K::Undefined, K::Undefined):
                return 0;
            default:
                break;
        }
    }
    // For example, a real against an array answers -1 and an array against a real answers 1.
    return l == static_cast<uint32_t>(K::Real) ? -1 : 1;
}
