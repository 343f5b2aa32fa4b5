// What a font read from a TrueType file keeps besides the common record:
// the file's bytes and the FreeType face over them, its own glyph records
// (the cache moves their x and y; their metrics are read from the face when
// a glyph is first looked up), the glyph cache and, per glyph, the cell
// holding its image and the kerning pairs read for it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/assets/font.h"
#include "engine/assets/glyph_cache.h"

struct TrueTypeFont {
    uint8_t* file = nullptr;  // the file's bytes (memory manager), kept for the face
    int32_t fileSize = 0;
    FT_FaceRec_* face = nullptr;
    std::vector<FontGlyph> records;    // sorted by character, like the glyph array
    std::vector<int32_t> glyphIndex;   // per record, the face's glyph index
    std::vector<uint8_t> measured;     // per record: w, h, shift and offset are read
    std::vector<int32_t> slots;        // per record, the cell holding its image, -1 none
    std::vector<std::vector<FontKerningPair>> kerning;  // per record
    std::vector<uint8_t> kerningRead;  // per record: its pairs with the glyphs in use are read
    std::vector<int32_t> inUse;        // records whose kerning has been read, in order of first use
    bool hasKerning = false;
    GlyphCache cache;
    int64_t kerningLookups = 0;        // pair queries made of the face

    TrueTypeFont() = default;
    ~TrueTypeFont();
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    // The record index of a glyph of this font, -1 for another pointer.
    int32_t IndexOf(const FontGlyph* glyph) const;
    // Reads a record's metrics from the face (once).
    void Measure(int32_t index);
    // Brings a record's image into the cache (when it is not there) and
    // stamps its cell; reads its kerning against the glyphs in use on first use.
    void MakeResident(int32_t index, bool grey);
};

// The FreeType library the fonts share: made by Font_Init (a failure is
// logged and TrueType fonts then stay empty), kept for the process.
void Font_InitFreeType();
