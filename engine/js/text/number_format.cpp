/*
 * Turns doubles into decimal text in two steps. JS_FormatNumber handles NaN, the infinities and
 * both zeros directly. For other values, GenerateDigits gets the significant digits and decimal
 * exponent from std::to_chars, and JS_LayoutDigits places them in plain, leading-zero or exponent
 * form. Both writers return a pointer to the terminating zero, or null when the buffer is too
 * small.
 */
#include "engine/js/text/number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Digits and decimal exponent n (value = 0.d1..dk * 10^n) of a finite,
// non-zero |x|: the shortest round-trip digits for count 0, else count
// correctly rounded significant digits without trailing zeros.
int32_t GenerateDigits(double x, int32_t count, char* digits, int32_t* k) {
    char text[800];
    std::to_chars_result r = count > 0
        ? std::to_chars(text, text + sizeof text, std::fabs(x), std::chars_format::scientific, count - 1)
        : std::to_chars(text, text + sizeof text, std::fabs(x), std::chars_format::scientific);
    *r.ptr = 0;
    // text is d[.ddd]e(+|-)xx
    int32_t n = 0;
    const char* p = text;
    for (; *p && *p != 'e'; ++p) {
        // Collects the mantissa digits without the dot. For 1234.5 the shortest text is
        // "1.2345e+03", giving digits 12345 and exponent 3.
        if (*p != '.') digits[n++] = *p;
    }
    while (n > 1 && digits[n - 1] == '0') --n;
    *k = n;
    int32_t exponent = 0;
    if (*p == 'e') {
        ++p;
        bool neg = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        for (; *p >= '0' && *p <= '9'; ++p) exponent = exponent * 10 + (*p - '0');
        if (neg) exponent = -exponent;
    }
    // Converts the exponent to the 0.d form: exponent 3 returns n 4, since 1234.5 = 0.12345 ×
    // 10^4.
    return exponent + 1;
}

}  // namespace

char* JS_LayoutDigits(char* buffer, const char* digits, const char* digitsEnd, int32_t n, bool negative,
                      int32_t size) {
    const int32_t k = static_cast<int32_t>(digitsEnd - digits);
    // Requires room for the digits plus a sign, dot, exponent marks and terminator before any
    // layout is tried.
    if (size < k + 6) return nullptr;
    char* out = buffer;
    char* const last = buffer + size - 1;  // room for the terminator
    if (negative) *out++ = '-';
    // Exponent form is used for n below -5 or above k+20. For 1e-7 (k 1, n -6), e = 1-(-6) = 7,
    // giving "1e-7". For 1.23e32 (k 3, n 33), e = 32, giving "1.23e+32".
    if (n < -5 || n > k + 20) {
        *out++ = digits[0];
        if (k > 1) {
            *out++ = '.';
            std::memcpy(out, digits + 1, static_cast<size_t>(k - 1));
            out += k - 1;
        }
        *out++ = 'e';
        int32_t e = n <= 0 ? 1 - n : n - 1;
        *out++ = n <= 0 ? '-' : '+';
        char exp[12];
        std::to_chars_result r = std::to_chars(exp, exp + sizeof exp, e);
        size_t len = static_cast<size_t>(r.ptr - exp);
        if (out + len > last) return nullptr;
        std::memcpy(out, exp, len);
        out += len;
    } else if (n <= 0) {
        // For n ≤ 0, -n zeros follow "0.": digits 123 with n -2 give "0.00123".
        if (out + 2 + (-n) + k > last) return nullptr;
        *out++ = '0';
        *out++ = '.';
        std::memset(out, '0', static_cast<size_t>(-n));
        out += -n;
        std::memcpy(out, digits, static_cast<size_t>(k));
        out += k;
    } else {
        // For n > 0, zeros pad past the digits or a dot splits them. Digits 15 with n 4 give
        // "1500"; digits 12345 with n 4 give "1234.5".
        int32_t zeros = n > k ? n - k : 0;
        if (out + k + (n < k ? 1 : 0) + zeros > last) return nullptr;
        if (n >= k) {
            std::memcpy(out, digits, static_cast<size_t>(k));
            out += k;
            std::memset(out, '0', static_cast<size_t>(zeros));
            out += zeros;
        } else {
            std::memcpy(out, digits, static_cast<size_t>(n));
            out += n;
            *out++ = '.';
            std::memcpy(out, digits + n, static_cast<size_t>(k - n));
            out += k - n;
        }
    }
    *out = 0;
    return out;
}

char* JS_FormatNumber(char* buffer, double x, int32_t count, int32_t size) {
    if (count < 0) count = 0;
    // Count 0 asks for the shortest round-trip digits. The size check reserves room for count
    // digits plus fixed extras.
    if (size < count + 10) return nullptr;
    const char* fixed = nullptr;
    if (std::isnan(x)) fixed = "NaN";
    else if (std::isinf(x)) fixed = x < 0 ? "-Infinity" : "Infinity";
    else if (x == 0.0) fixed = std::signbit(x) ? "-0" : "0";
    if (fixed) {
        size_t len = std::strlen(fixed);
        std::memcpy(buffer, fixed, len + 1);
        return buffer + len;
    }
    char digits[800];
    int32_t k = 0;
    // The count is capped at 770 so the requested digits fit the 800-byte buffers in
    // GenerateDigits and here.
    int32_t n = GenerateDigits(x, count > 770 ? 770 : count, digits, &k);
    return JS_LayoutDigits(buffer, digits, digits + k, n, std::signbit(x), size);
}
