// The glyph boxes of text drawn by the draw pixel tests, checked in the
// frame read back (the device itself: tests/gfx_support/pixel_device.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/font.h"

namespace pixel_test {

// A glyph's box in the frame and the lit pixels counted in it.
struct GlyphBox {
    int x0, y0, x1, y1;
    int lit = 0;
};

// The boxes of the glyphs of `text` along the pen from (x, y): from each
// glyph's offset, w wide, from y down h rows. `glyph` finds a character's
// glyph. Call it through ASSERT_NO_FATAL_FAILURE.
template <typename Lookup>
void GlyphBoxesAlongPen(const char* text, float x, float y, Lookup&& glyph, std::vector<GlyphBox>* boxes) {
    float pen = x;
    for (const char* p = text; *p != '\0'; ++p) {
        const FontGlyph* g = glyph(static_cast<uint8_t>(*p));
        ASSERT_NE(g, nullptr);
        const int left = static_cast<int>(pen) + g->offset;
        boxes->push_back({left, static_cast<int>(y), left + g->w, static_cast<int>(y) + g->h});
        pen += g->shift;
    }
}

// Counts the lit (not black) pixels of a w x h RGBA frame into the boxes
// they lie in, expecting grey levels only; answers how many lie outside
// every box.
inline int CountLitPixels(const uint8_t* pixels, int w, int h, std::vector<GlyphBox>& boxes) {
    int outside = 0;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            const uint8_t* c = pixels + (static_cast<size_t>(py) * w + static_cast<size_t>(px)) * 4;
            if (c[0] == 0 && c[1] == 0 && c[2] == 0) continue;
            EXPECT_TRUE(c[0] == c[1] && c[1] == c[2]) << "grey levels only at " << px << "," << py;
            bool inside = false;
            for (GlyphBox& b : boxes)
                if (px >= b.x0 && px < b.x1 && py >= b.y0 && py < b.y1) {
                    inside = true;
                    ++b.lit;
                }
            if (!inside) ++outside;
        }
    return outside;
}

// Every glyph of `text` but a space drew something; a space drew nothing.
inline void ExpectGlyphsLit(const char* text, const std::vector<GlyphBox>& boxes) {
    for (size_t i = 0; i < boxes.size(); ++i)
        if (text[i] != ' ')
            EXPECT_GT(boxes[i].lit, 3) << "glyph '" << text[i] << "' drew nothing";
        else
            EXPECT_EQ(boxes[i].lit, 0);
}

}  // namespace pixel_test
