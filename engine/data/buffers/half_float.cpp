/*
 * Converts between single precision and binary16 by working on the raw bit patterns, copied in and
 * out with memcpy. FromFloat rounds and rebiases in place; ToFloat widens each field and
 * renormalises subnormals.
 */
#include "engine/data/buffers/half_float.h"

#include <cstring>

uint16_t HalfFloat_FromFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // The sign moves from bit 31 to bit 15.
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    const uint32_t magnitude = bits & 0x7FFFFFFFu;
    const uint32_t exponent = magnitude >> 23;
    if (exponent == 0xFF) {
        // Quiet means a non-zero mantissa with its top bit set. Any other NaN or infinity becomes
        // infinity.
        const bool quietNaN = (magnitude & 0x7FFFFFu) != 0 && (magnitude & 0x400000u) != 0;
        return static_cast<uint16_t>(sign | (quietNaN ? 0x7E00u : 0x7C00u));
    }
    // 65520 and up round to a value binary16 cannot hold.
    if (magnitude >= 0x477FF000u) return static_cast<uint16_t>(sign | 0x7C00u);
    // Adding 0x1000 adds half of the lowest kept mantissa bit, bit 13. A carry may run into the
    // exponent, which still gives the correctly rounded result.
    const uint32_t rounded = magnitude + 0x1000u;
    // 0x38800000 is 2^-14, the smallest normal half. Subtracting 112 << 23 rebiases 127 to 15. For
    // 1.0f: 0x3F801000 − 0x38000000 = 0x07801000, and shifting right by 13 gives 0x3C00.
    if (rounded >= 0x38800000u) return static_cast<uint16_t>(sign | ((rounded - 0x38000000u) >> 13));
    // Subnormal: the value in units of 2^-24, dropped bits truncated.
    if (exponent == 0 || exponent < 126 - 24) return sign;
    const uint32_t mantissa = 0x800000u | (magnitude & 0x7FFFFFu);
    // The implicit one is restored and the value shifted into units of 2^-24. Exponent 112, which
    // is 2^-15, shifts by 14: 0x800000 >> 14 = 0x200 units.
    return static_cast<uint16_t>(sign | (mantissa >> (126 - exponent)));
}

float HalfFloat_ToFloat(uint16_t half) {
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    uint32_t bits;
    if (exponent == 0x1F) {
        // An all-ones exponent maps to 0xFF, and the mantissa shifted up keeps NaNs as NaNs.
        bits = sign | 0x7F800000u | (mantissa << 13);
    } else if (exponent != 0) {
        // 112 rebiases exponent 15 to 127.
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    } else if (mantissa == 0) {
        bits = sign;
    } else {
        // Subnormal: normalise the mantissa.
        exponent = 113;
        while ((mantissa & 0x400u) == 0) {
            mantissa <<= 1;
            // Each shift halves the scale. Half 0x0001 shifts 10 times, ending at exponent 103,
            // which is 2^-24.
            --exponent;
        }
        bits = sign | (exponent << 23) | ((mantissa & 0x3FFu) << 13);
    }
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
