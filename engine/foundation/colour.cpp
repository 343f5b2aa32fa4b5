/*
 * Converts engine colours, which hold red in the low byte, to and from hue, saturation and value
 * on 0..255 scales, and blends two colours channel by channel. Clamp255 keeps every HSV component
 * that leaves Colour_GetHSV or Colour_ClampHSV inside 0..255, ChannelByte turns the 0..1 channel
 * values of Colour_FromHSV into bytes, and RoundWrap8 and RoundWrap32 turn blended float channels
 * back into integers for the merge functions. No state is kept, so any function may be called at
 * any time.
 */
#include "engine/foundation/colour.h"

#include <cmath>

namespace {

// Any input that fails v >= 0 maps to 0 and anything above 255 maps to 255, so 300.5 gives 255 and
// -2 gives 0.
float Clamp255(float v) {
    if (!(v >= 0.0f)) return 0.0f;  // also NaN
    return v > 255.0f ? 255.0f : v;
}

// x * 255 + 0.5 truncated and clamped to 0..255, without converting an
// out-of-range float to an integer.
uint32_t ChannelByte(float x) {
    // Worked values: x = 0.5 gives 128.0, truncated to 128; x = 1.0 gives 255.5, caught by the >=
    // 255 test.
    const float v = x * 255.0f + 0.5f;
    if (!(v >= 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<uint32_t>(v);
}

// Rounds with the current rounding mode (nearest-even by default) and wraps
// the integer to 8 bits; defined for every input (non-finite gives 0).
uint32_t RoundWrap8(float f) {
    const double r = std::nearbyint(static_cast<double>(f));
    if (!std::isfinite(r)) return 0;
    double m = std::fmod(r, 256.0);
    // fmod keeps the sign of r, so a negative remainder is shifted up: -1 gives 255 and 257 gives
    // 1.
    if (m < 0) m += 256.0;
    return static_cast<uint32_t>(m);
}

// As RoundWrap8 without the 8-bit wrap: the low 32 bits of the rounded
// integer.
uint32_t RoundWrap32(float f) {
    const double r = std::nearbyint(static_cast<double>(f));
    if (!std::isfinite(r)) return 0;
    // Same wrapping modulo 2^32: -1 gives 4294967295.
    double m = std::fmod(r, 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<uint32_t>(m);
}

// Amount 0 gives c1 and 1 gives c2; c1 = 10, c2 = 20, amount 0.25 gives 12.5, which RoundWrap8
// rounds to 12 under nearest-even.
float MixChannel(uint32_t c1, uint32_t c2, float amount) {
    return static_cast<float>(c2) * amount + static_cast<float>(c1) * (1.0f - amount);
}

}  // namespace

uint32_t Colour_Pack(int32_t red, int32_t green, int32_t blue) {
    return (static_cast<uint32_t>(red) << 16) | ((static_cast<uint32_t>(green) & 255u) << 8) |
           (static_cast<uint32_t>(blue) & 255u);
}

uint32_t Colour_PackBytes(const uint8_t bytes[3]) {
    return (static_cast<uint32_t>(bytes[0]) << 16) | (static_cast<uint32_t>(bytes[1]) << 8) | bytes[2];
}

uint32_t Colour_SwapRB(uint32_t colour) {
    const uint32_t b0 = colour & 0xFFu;
    const uint32_t b1 = (colour >> 8) & 0xFFu;
    const uint32_t b2 = (colour >> 16) & 0xFFu;
    // Worked value: 0x00332211 gives 0x22112233.
    return b2 | (b1 << 8) | (b0 << 16) | (b1 << 24);
}

ColourHSV Colour_ClampHSV(ColourHSV hsv) {
    return {Clamp255(hsv.hue), Clamp255(hsv.saturation), Clamp255(hsv.value)};
}

ColourHSV Colour_GetHSV(uint32_t colour) {
    const float r = static_cast<float>(colour & 0xFFu) / 255.0f;
    const float g = static_cast<float>((colour >> 8) & 0xFFu) / 255.0f;
    const float b = static_cast<float>((colour >> 16) & 0xFFu) / 255.0f;
    float max = r, min = r;
    if (g > max) max = g;
    if (b > max) max = b;
    if (g < min) min = g;
    if (b < min) min = b;
    const float delta = max - min;
    // Black has max 0, so saturation is set to 0 instead of dividing by zero.
    const float saturation = max != 0.0f ? delta / max : 0.0f;
    float hue = 0.0f;
    // Greys have delta 0, and skipping them keeps every division below away from zero; their hue
    // stays 0.
    if (saturation != 0.0f) {
        if (r == max)
            hue = (g - b) * 60.0f / delta;
        else if (g == max)
            hue = (b - r) * 60.0f / delta + 120.0f;
        else
            hue = (r - g) * 60.0f / delta + 240.0f;
        // Only the red-max formula can go negative: r = 1, g = 0, b = 0.5 gives -30 degrees,
        // wrapped to 330.
        if (hue < 0.0f) hue += 360.0f;
    }
    // Degrees are rescaled so 360 becomes 255; pure green at 120 degrees gives hue 85.
    return {Clamp255(hue * 255.0f / 360.0f), Clamp255(saturation * 255.0f), Clamp255(max * 255.0f)};
}

uint32_t Colour_FromHSV(ColourHSV hsv) {
    const float s = hsv.saturation / 255.0f;
    const float v = hsv.value / 255.0f;
    float red, green, blue;
    if (s == 0.0f) {
        red = green = blue = v;
    } else {
        const float h = hsv.hue * 360.0f / 255.0f;
        // Hue 255 gives 360 degrees, which is sent to sector 0 so it lands back on red instead of
        // sector 6.
        const float p = h == 360.0f ? 0.0f : h / 60.0f;
        // Sector by truncation; a value that does not fit an int (or NaN)
        // takes the last formula, as any sector above 4 does.
        const float tp = std::trunc(p);
        const int i = std::fabs(tp) < 2147483648.0f ? static_cast<int>(tp) : 5;
        // Worked value: hue 85 gives h = 120, p = 2, i = 2, f = 0; with s = v = 1, P = T = 0, so
        // red 0, green 1, blue 0 and the result is 0x00FF00.
        const float f = p - tp;
        const float P = (1.0f - s) * v;
        const float Q = (1.0f - s * f) * v;
        const float T = (1.0f - s * (1.0f - f)) * v;
        switch (i) {
            case 0: red = v, green = T, blue = P; break;
            case 1: red = Q, green = v, blue = P; break;
            case 2: red = P, green = v, blue = T; break;
            case 3: red = P, green = Q, blue = v; break;
            case 4: red = T, green = P, blue = v; break;
            default: red = v, green = P, blue = Q; break;
        }
    }
    // Red goes to bits 0-7 and blue to 16-23, the same layout Colour_GetHSV reads.
    return ChannelByte(red) | (ChannelByte(green) << 8) | (ChannelByte(blue) << 16);
}

uint32_t Colour_Merge(uint32_t colour1, uint32_t colour2, float amount) {
    uint32_t out = 0;
    // Shifts 0, 8 and 16 cover red, green and blue; bits 24-31 of the result stay clear.
    for (int shift = 0; shift <= 16; shift += 8) {
        const float mixed = MixChannel((colour1 >> shift) & 0xFFu, (colour2 >> shift) & 0xFFu, amount);
        out |= RoundWrap8(mixed) << shift;
    }
    return out;
}

uint32_t Colour_MergeUnmasked(uint32_t colour1, uint32_t colour2, float amount) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 8; shift += 8) {
        const float mixed = MixChannel((colour1 >> shift) & 0xFFu, (colour2 >> shift) & 0xFFu, amount);
        out |= RoundWrap8(mixed) << shift;
    }
    const float blue = MixChannel((colour1 >> 16) & 0xFFu, (colour2 >> 16) & 0xFFu, amount);
    // RoundWrap32 keeps bits above 8, so a blended blue outside 0..255 (possible only when amount
    // is outside 0..1) reaches bits above 23; 300 becomes 300 << 16.
    out |= RoundWrap32(blue) << 16;
    return out;
}
