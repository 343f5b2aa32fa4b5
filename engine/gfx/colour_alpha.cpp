#include "engine/gfx/colour_alpha.h"

int Colour_AlphaToByte(float alpha) {
    // Mended: NaN passed both clamps and was cast (undefined); it reads as 0.
    if (!(alpha > 0.0f)) alpha = 0.0f;
    if (alpha > 1.0f) alpha = 1.0f;
    return static_cast<int>(alpha * 255.0f);
}

uint32_t Colour_WithAlpha(uint32_t colour, int alpha) {
    return static_cast<uint32_t>(alpha) << 24 | (colour & 0xFFFFFFu);
}
