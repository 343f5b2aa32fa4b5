// Defined double-to-integer conversions. A plain cast of a NaN or of a value
// outside the target range is undefined in C++; these give what the x86
// truncating conversion gives instead (the smallest integer of the type),
// which is also what script code has always observed.
#pragma once

#include <cstdint>

// Truncation toward zero to int64; NaN and values outside the range give INT64_MIN.
inline int64_t Real_TruncToInt64(double x) {
    if (x >= -9223372036854775808.0 && x < 9223372036854775808.0) return static_cast<int64_t>(x);
    return INT64_MIN;
}

// Truncation toward zero to int32; NaN and values outside the range give INT32_MIN.
inline int32_t Real_TruncToInt32(double x) {
    if (x > -2147483649.0 && x < 2147483648.0) return static_cast<int32_t>(x);
    return INT32_MIN;
}

// Truncation toward zero to int32 for a count or a coordinate that keeps its
// sense beyond the range: values above it give INT32_MAX, values below it and
// NaN give INT32_MIN (as Real_TruncToInt32).
inline int32_t Real_SaturateToInt32(double x) { return x >= 2147483647.0 ? INT32_MAX : Real_TruncToInt32(x); }

// Low 32 bits of the 64-bit truncation.
inline int32_t Real_TruncLow32(double x) { return static_cast<int32_t>(static_cast<uint64_t>(Real_TruncToInt64(x))); }

// Wrapping integer arithmetic (script integers wrap instead of trapping).
inline int32_t Int32_Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t Int32_Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t Int32_Mul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
inline int64_t Int64_Add(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
inline int64_t Int64_Sub(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }
inline int64_t Int64_Mul(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); }
// Division and remainder by zero give 0; the smallest value divided by -1
// wraps to itself (remainder 0) instead of trapping.
inline int32_t Int32_Div(int32_t a, int32_t b) { return b == 0 ? 0 : (b == -1 ? Int32_Sub(0, a) : a / b); }
inline int32_t Int32_Rem(int32_t a, int32_t b) { return (b == 0 || b == -1) ? 0 : a % b; }
inline int64_t Int64_Div(int64_t a, int64_t b) { return b == 0 ? 0 : (b == -1 ? Int64_Sub(0, a) : a / b); }
inline int64_t Int64_Rem(int64_t a, int64_t b) { return (b == 0 || b == -1) ? 0 : a % b; }

#include <locale.h>
#include <stdlib.h>

// The "C" locale for parsing numbers, whatever locale the thread has taken.
inline locale_t Locale_C() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}
inline double Text_ToDouble(const char* text, char** end) { return strtod_l(text, end, Locale_C()); }
inline long long Text_ToInt64(const char* text, char** end, int base) { return strtoll_l(text, end, base, Locale_C()); }
