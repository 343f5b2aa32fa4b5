/*
 * Writes the FONT chunk and turns TrueType files into glyph sheets with FreeType. WriteFONT lays
 * out an offset table of fonts, then each font record with its own glyph offset table and glyph
 * records. It links a font to its texture-page entry through a label created on demand on that
 * shared entry. RasteriseFont expands a character range into a list for RasteriseFontCharacters.
 * That function renders each glyph, arranges the cells in rows and paints their coverage into the
 * alpha of a white RGBA sheet, returning glyph records whose x and y are the cell positions.
 */
#include "tools/gamepack/font_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace gamepack {

void WriteFONT(FormWriter& w, const std::vector<FontDesc>& fonts, std::vector<TexturePageEntryDesc>& entries,
               bool newLayout) {
    w.BeginChunk("FONT");
    w.U32(static_cast<uint32_t>(fonts.size()));
    std::vector<Label> labels;
    for (const FontDesc& f : fonts) {
        labels.push_back(f.empty ? Label{} : w.NewLabel());
        if (f.empty) w.U32(0);
        else w.LabelRef(labels.back());
    }
    for (size_t i = 0; i < fonts.size(); ++i) {
        const FontDesc& f = fonts[i];
        if (f.empty) continue;
        w.Place(labels[i]);
        w.StringRef(f.name);
        w.StringRef(f.face);
        // In the newer layout a fractional size is stored as its float bits with the top bit set,
        // so it differs from a whole integer size; 12.5 has bits 0x41480000 and is written as
        // 0xC1480000.
        if (newLayout && f.size != std::floor(f.size)) {
            uint32_t bits;
            std::memcpy(&bits, &f.size, 4);
            w.U32(bits | 0x80000000u);
        } else {
            w.I32(static_cast<int32_t>(f.size));
        }
        w.U32(f.bold ? 1 : 0);
        w.U32(f.italic ? 1 : 0);
        // Three fields share one word: the first character in bits 0-15, charset in bits 16-23 and
        // antialias+1 in bits 24-31; first 32, charset 0, antialias 1 give 0x02000020.
        w.U32((static_cast<uint32_t>(f.first) & 0xFFFFu) | ((static_cast<uint32_t>(f.charset) & 0xFFu) << 16) |
              ((static_cast<uint32_t>(f.antialias + 1) & 0xFFu) << 24));
        w.I32(f.last);
        if (f.entry >= 0 && static_cast<size_t>(f.entry) < entries.size()) {
            TexturePageEntryDesc& e = entries[static_cast<size_t>(f.entry)];
            // The label is created only on the first reference, so every font using this entry
            // refers to the same label; if nothing ever places it, the reference resolves to 0.
            if (!e.label.valid()) e.label = w.NewLabel();
            w.LabelRef(e.label);
        } else {
            w.U32(0);
        }
        w.F32(f.scaleX);
        w.F32(f.scaleY);
        if (newLayout) w.I32(f.ascender);
        // Sorting a copy leaves the caller's font untouched, and stable_sort keeps duplicate
        // characters in their given order.
        std::vector<FontGlyphDesc> glyphs = f.glyphs;
        std::stable_sort(glyphs.begin(), glyphs.end(),
                         [](const FontGlyphDesc& a, const FontGlyphDesc& b) { return a.character < b.character; });
        w.U32(static_cast<uint32_t>(glyphs.size()));
        std::vector<Label> glyphLabels;
        for (size_t g = 0; g < glyphs.size(); ++g) {
            glyphLabels.push_back(w.NewLabel());
            w.LabelRef(glyphLabels.back());
        }
        for (size_t g = 0; g < glyphs.size(); ++g) {
            const FontGlyphDesc& d = glyphs[g];
            w.Place(glyphLabels[g]);
            w.U16(d.character);
            // Each signed field is written as its 16-bit two's-complement pattern, so -1 becomes
            // 0xFFFF.
            for (int16_t v : {d.x, d.y, d.w, d.h, d.shift, d.offset}) w.U16(static_cast<uint16_t>(v));
        }
        while (w.ChunkPos() % 4 != 0) w.U8(0);
    }
}

bool RasteriseFont(const std::string& path, int32_t pixelSize, int32_t first, int32_t last, RgbaImage* sheet,
                   std::vector<FontGlyphDesc>* glyphs, std::string* error) {
    std::vector<uint32_t> characters;
    // A negative first is raised to 0, and when last is below first the list is empty, giving a
    // sheet with no glyphs.
    for (int32_t c = std::max(first, 0); c <= last; ++c) characters.push_back(static_cast<uint32_t>(c));
    return RasteriseFontCharacters(path, pixelSize, characters, sheet, glyphs, error);
}

bool RasteriseFontCharacters(const std::string& path, int32_t pixelSize, const std::vector<uint32_t>& characters,
                             RgbaImage* sheet, std::vector<FontGlyphDesc>* glyphs, std::string* error) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        *error = "FreeType could not start";
        return false;
    }
    FT_Face face = nullptr;
    // Both calls share one cleanup path; the face is freed only when FT_New_Face got as far as
    // creating it.
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        if (face != nullptr) FT_Done_Face(face);
        FT_Done_FreeType(library);
        *error = path + ": not a readable TrueType font";
        return false;
    }
    // FreeType size metrics are 26.6 fixed point, so >> 6 gives whole pixels; the descender is
    // negative, so ascender 12 and descender -4 give a line height of 16.
    const int32_t ascender = static_cast<int32_t>(face->size->metrics.ascender >> 6);
    const int32_t descender = static_cast<int32_t>(face->size->metrics.descender >> 6);
    const int32_t lineHeight = ascender - descender;

    struct Cell {
        FontGlyphDesc desc;
        int32_t bitmapX = 0, bitmapY = 0;
        int32_t bw = 0, bh = 0;
        std::vector<uint8_t> coverage;
    };
    std::vector<Cell> cells;
    for (const uint32_t c : characters) {
        // Characters the face maps to glyph index 0, or that fail to load and render, are skipped
        // without an error.
        if (c > 0xFFFF) continue;  // glyph records hold 16-bit characters
        if (FT_Get_Char_Index(face, static_cast<FT_ULong>(c)) == 0) continue;
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        Cell cell;
        const int32_t advance = static_cast<int32_t>(g->advance.x >> 6);
        const int32_t left = g->bitmap_left;
        cell.bw = static_cast<int32_t>(g->bitmap.width);
        cell.bh = static_cast<int32_t>(g->bitmap.rows);
        // The cell runs from the further-left of the pen origin and bitmap left edge to the
        // further-right of the advance and bitmap right edge: advance 8, left -1, width 10 give x0
        // -1, x1 9, a cell 10 wide with offset -1 and the bitmap at cell x 0.
        const int32_t x0 = std::min(0, left), x1 = std::max(advance, left + cell.bw);
        cell.desc.character = static_cast<uint16_t>(c);
        cell.desc.w = static_cast<int16_t>(x1 - x0);
        cell.desc.h = static_cast<int16_t>(lineHeight);
        cell.desc.shift = static_cast<int16_t>(advance);
        cell.desc.offset = static_cast<int16_t>(x0);
        cell.bitmapX = left - x0;
        // Aligns every glyph on one baseline: a bitmap_top of 10 under ascender 12 starts 2 rows
        // down the cell.
        cell.bitmapY = ascender - g->bitmap_top;
        for (int32_t y = 0; y < cell.bh; ++y)
            for (int32_t x = 0; x < cell.bw; ++x)
                cell.coverage.push_back(g->bitmap.buffer[y * g->bitmap.pitch + x]);
        cells.push_back(std::move(cell));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // Rows of cells, one pixel of gutter around each. A cell wider than the
    // usual sheet widens it, so no cell runs past the right edge.
    int32_t sheetWidth = 256;
    // The +2 leaves one gutter pixel on each side of the widest cell.
    for (const Cell& c : cells) sheetWidth = std::max(sheetWidth, c.desc.w + 2);
    int32_t x = 1, y = 1;
    for (Cell& c : cells) {
        // A cell that would end past the last gutter pixel starts a new row lineHeight + 1 pixels
        // lower.
        if (x + c.desc.w + 1 > sheetWidth) {
            x = 1;
            y += lineHeight + 1;
        }
        c.desc.x = static_cast<int16_t>(x);
        c.desc.y = static_cast<int16_t>(y);
        x += c.desc.w + 1;
    }
    sheet->width = sheetWidth;
    // The height covers the last row plus its bottom gutter.
    sheet->height = y + lineHeight + 1;
    sheet->pixels.assign(static_cast<size_t>(sheet->width) * static_cast<size_t>(sheet->height) * 4, 0);
    // Every pixel starts white with alpha 0, so only the alpha channel carries the glyph shapes.
    for (size_t i = 0; i < sheet->pixels.size(); i += 4) sheet->pixels[i] = sheet->pixels[i + 1] = sheet->pixels[i + 2] = 0xFF;
    glyphs->clear();
    for (const Cell& c : cells) {
        for (int32_t by = 0; by < c.bh; ++by)
            for (int32_t bx = 0; bx < c.bw; ++bx) {
                const int32_t cx = c.bitmapX + bx, cy = c.bitmapY + by;
                // Coverage falling outside the cell, for example bitmap rows below one line
                // height, is clipped instead of drawn into a neighbouring cell.
                if (cx < 0 || cy < 0 || cx >= c.desc.w || cy >= c.desc.h) continue;
                const size_t at = (static_cast<size_t>(c.desc.y + cy) * static_cast<size_t>(sheet->width) +
                                   static_cast<size_t>(c.desc.x + cx)) * 4;
                sheet->pixels[at + 3] = c.coverage[static_cast<size_t>(by * c.bw + bx)];
            }
        glyphs->push_back(c.desc);
    }
    return true;
}

}  // namespace gamepack
