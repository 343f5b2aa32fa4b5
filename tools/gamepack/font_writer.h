// The font chunk ("FONT") and the rasterising of TrueType faces into glyph
// sheets at pack time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepack/form_writer.h"
#include "tools/gamepack/texture_packer.h"
#include "tools/gamepack/texture_writers.h"

namespace gamepack {

// x and y: the cell's place on the font's texture-page entry.
struct FontGlyphDesc {
    uint16_t character = 0;
    int16_t x = 0, y = 0, w = 0, h = 0;
    int16_t shift = 0, offset = 0;
};

struct FontDesc {
    std::string name;
    std::string face;
    float size = 12.0f;   // written as an integer when whole, else as a float (newer layout)
    bool bold = false, italic = false;
    int32_t first = 32, last = 127;
    int32_t charset = 0, antialias = 1;
    int32_t entry = -1;   // texture-page entry index (-1: none)
    float scaleX = 1.0f, scaleY = 1.0f;
    int32_t ascender = 0;  // written in the newer layout only
    std::vector<FontGlyphDesc> glyphs;  // written sorted by character
    bool empty = false;    // an empty slot
};

// newLayout: the entries of format versions above 16 (with the ascender).
void WriteFONT(FormWriter& w, const std::vector<FontDesc>& fonts, std::vector<TexturePageEntryDesc>& entries,
               bool newLayout);

// Renders characters first..last of a TrueType file at `pixelSize` into one
// white sheet whose alpha is the coverage: every cell is a line high, cells
// lie in rows with a one-pixel gutter around each. Characters the face
// lacks are left out. False with `error` set when the file cannot be read.
bool RasteriseFont(const std::string& path, int32_t pixelSize, int32_t first, int32_t last, RgbaImage* sheet,
                   std::vector<FontGlyphDesc>* glyphs, std::string* error);
// The same for a list of characters (code points up to 0xFFFF, in the order
// given). The sheet is at least 256 pixels wide, wider when one cell needs it.
bool RasteriseFontCharacters(const std::string& path, int32_t pixelSize, const std::vector<uint32_t>& characters,
                             RgbaImage* sheet, std::vector<FontGlyphDesc>* glyphs, std::string* error);

}  // namespace gamepack
