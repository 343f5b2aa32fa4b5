// FONT chunks written by hand, byte by byte, in both entry layouts, for the
// font and text tests.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/assets/font_table.h"
#include "engine/assets/resources.h"
#include "engine/foundation/game_header.h"
#include "engine/gfx/vertex_batch.h"
#include "tests/assets/byte_image.h"

namespace font_test {

struct GlyphSpec {
    uint16_t c;
    int16_t x, y, w, h, shift, offset;
};

struct FontSpec {
    const char* name = "fnt_test";
    const char* face = "DejaVu Sans";
    uint32_t sizeWord = 12;
    bool bold = false, italic = false;
    uint32_t range = 32;  // first character, character set, antialiasing + 1
    int32_t last = 127;
    bool pageEntry = true;
    float scaleX = 1.0f, scaleY = 1.0f;
    int32_t ascender = 0;
    std::vector<GlyphSpec> glyphs;
    bool empty = false;  // an empty slot (offset 0)
};

struct FontFile {
    ByteImage img = NewForm();
    size_t chunk = 0;
    size_t chunkEnd = 0;
    std::vector<size_t> entries;  // entry offsets (0 for empty slots)

    bool Load() const {
        return Font_Load(img.At(chunk), static_cast<uint32_t>(chunkEnd - chunk), img.bytes.data());
    }
};

// A file whose FONT chunk holds `fonts`; page entries name texture page
// `page` at (8, 4). The entry layout follows `version` (above 16: ascender).
inline FontFile BuildFonts(const std::vector<FontSpec>& fonts, int16_t page, uint8_t version) {
    Header_StateForLoad().header.version = version;
    const bool newLayout = version > 16;
    FontFile f;
    ByteImage& img = f.img;
    const size_t data = img.Chunk("DATA");
    std::vector<size_t> names, faces, pageEntries;
    std::vector<std::vector<size_t>> glyphAt;
    for (const FontSpec& s : fonts) {
        names.push_back(img.Text(s.name));
        faces.push_back(img.Text(s.face));
        img.Align(4);
        pageEntries.push_back(s.pageEntry ? img.PageEntry(8, 4, 128, 64, page) : 0);
        img.Align(4);
        std::vector<size_t> at;
        for (const GlyphSpec& g : s.glyphs) {
            at.push_back(img.U16(g.c));
            for (int16_t v : {g.x, g.y, g.w, g.h, g.shift, g.offset}) img.U16(static_cast<uint16_t>(v));
        }
        img.Align(4);
        glyphAt.push_back(at);
    }
    img.CloseChunk(data);
    const size_t length = img.Chunk("FONT");
    f.chunk = img.Pos();
    img.U32(static_cast<uint32_t>(fonts.size()));
    const size_t offsets = img.Pos();
    for (size_t i = 0; i < fonts.size(); ++i) img.U32(0);
    for (size_t i = 0; i < fonts.size(); ++i) {
        const FontSpec& s = fonts[i];
        if (s.empty) {
            f.entries.push_back(0);
            continue;
        }
        const size_t at = img.U32(static_cast<uint32_t>(names[i]));
        img.U32(static_cast<uint32_t>(faces[i]));
        img.U32(s.sizeWord);
        img.U32(s.bold ? 1 : 0);
        img.U32(s.italic ? 1 : 0);
        img.U32(s.range);
        img.I32(s.last);
        img.U32(static_cast<uint32_t>(pageEntries[i]));
        img.F32(s.scaleX);
        img.F32(s.scaleY);
        if (newLayout) img.I32(s.ascender);
        img.U32(static_cast<uint32_t>(s.glyphs.size()));
        for (size_t g : glyphAt[i]) img.U32(static_cast<uint32_t>(g));
        img.Set32(offsets + 4 * i, static_cast<uint32_t>(at));
        f.entries.push_back(at);
    }
    f.chunkEnd = img.Pos();
    img.CloseChunk(length);
    img.Load();
    return f;
}

// The batch grows as it is used; grown once, a whole line stays pending so
// that a test can read every glyph's quad.
inline void GrowBatch() {
    Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 24, 3000);
    Batch_Reset();
    Batch_Flush();
}

// Letters 'a' to 'e' and space, each 10 wide (cells 8 x 12 from x = 10 i).
inline std::vector<GlyphSpec> TenWideGlyphs() {
    std::vector<GlyphSpec> g{{32, 0, 0, 2, 12, 10, 0}};
    for (int16_t i = 0; i < 26; ++i)
        g.push_back({static_cast<uint16_t>('a' + i), static_cast<int16_t>(4 * i), 16, 8, 12, 10, 1});
    return g;
}

}  // namespace font_test
