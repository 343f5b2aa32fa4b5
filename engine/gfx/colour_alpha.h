// The draw alpha as a byte and joined to a colour.
#pragma once

#include <cstdint>

// alpha clamped to 0..1, times 255 in single precision, truncated (0.5 -> 127).
int Colour_AlphaToByte(float alpha);
// (alpha << 24) | (colour & 0xFFFFFF).
uint32_t Colour_WithAlpha(uint32_t colour, int alpha);
