// Colour packing and conversion. An engine colour holds red in bits 0-7,
// green in 8-15 and blue in 16-23; these helpers leave bits 24-31 alone or
// clear. A "red-high" word has red in bits 16-23 and blue in 0-7 and only
// passes between Colour_Pack and Colour_PackBytes.
#pragma once

#include <cstdint>

// Hue, saturation and value, each on a 0..255 scale (hue 255 = 360 degrees).
struct ColourHSV {
    float hue;
    float saturation;
    float value;
};

// Red-high word: red << 16 (red not masked), (green & 255) << 8, blue & 255.
uint32_t Colour_Pack(int32_t red, int32_t green, int32_t blue);
// bytes[0] << 16 | bytes[1] << 8 | bytes[2]: applied to a red-high word
// stored little-endian it gives the engine colour.
uint32_t Colour_PackBytes(const uint8_t bytes[3]);
// Bytes 0 and 2 exchanged, byte 1 kept, byte 3 a copy of byte 1.
uint32_t Colour_SwapRB(uint32_t colour);

ColourHSV Colour_ClampHSV(ColourHSV hsv);
ColourHSV Colour_GetHSV(uint32_t colour);
uint32_t Colour_FromHSV(ColourHSV hsv);

// Per channel c2 * amount + c1 * (1 - amount), rounded to nearest-even and
// wrapped to 8 bits (amounts outside 0..1 are not clamped).
uint32_t Colour_Merge(uint32_t colour1, uint32_t colour2, float amount);
// As Colour_Merge without masking the blue result before shifting it in.
uint32_t Colour_MergeUnmasked(uint32_t colour1, uint32_t colour2, float amount);
