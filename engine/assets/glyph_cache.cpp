/*
 * Rasterises glyphs of a FreeType face into equal cells of one texture page and reuses the cells
 * least recently used first. Init sizes a cell from the face's size metrics, creates and clears
 * the page, and links the cells by index from head (most recent) to tail (least recent). Render
 * takes the tail cell, moves it to the head and evicts its old glyph. It then clears the cell,
 * writes the FreeType bitmap as white texels carrying coverage in alpha, and marks the cell for
 * update. Render answers -1 until Init has laid out cells; Release resets the list and sets every
 * cached glyph's position to -1.
 */
#include "engine/assets/glyph_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

#include "engine/assets/font.h"
#include "engine/gfx/device.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/vertex_batch.h"

namespace {

// The optional callback installed by GlyphCache_SetFrameCounter; GlyphCache_FrameCounter answers 0
// while it is null.
int32_t (*s_FrameCounter)() = nullptr;

// 26.6 fixed point to whole pixels, rounding up.
int32_t Pixels(FT_Pos v) { return static_cast<int32_t>((v + 63) >> 6); }

constexpr uint32_t kClear = 0x00FFFFFFu;  // white at alpha 0

// Writes kClear over the rectangle clipped to the texture; for example, x = -3 and w = 10 cover
// columns 0 through 6. Rows are width texels apart, so the pixels are read as packed 32-bit
// texels.
void ClearRect(GLTexture* t, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (t == nullptr || t->pixels == nullptr) return;
    const int32_t x1 = std::min(x + w, t->width), y1 = std::min(y + h, t->height);
    for (int32_t row = std::max(y, 0); row < y1; ++row) {
        auto* p = reinterpret_cast<uint32_t*>(t->pixels) + static_cast<size_t>(row) * static_cast<size_t>(t->width);
        for (int32_t col = std::max(x, 0); col < x1; ++col) p[col] = kClear;
    }
}

// The coverage of one pixel of a rendered bitmap row.
uint8_t Coverage(const FT_Bitmap& b, const uint8_t* row, uint32_t col) {
    // Expands packed modes to one byte. MONO holds 8 pixels per byte, most significant bit first,
    // giving 0 or 255. GRAY2 holds four 2-bit values multiplied by 63, so 3 becomes 189. GRAY4
    // holds two 4-bit values multiplied by 7, so 15 becomes 105. Every other mode is read one byte
    // per pixel.
    switch (b.pixel_mode) {
        case FT_PIXEL_MODE_MONO:
            return (row[col >> 3] & (0x80u >> (col & 7u))) != 0 ? 255 : 0;
        case FT_PIXEL_MODE_GRAY2:
            return static_cast<uint8_t>(((row[col >> 2] >> (6 - 2 * (col & 3u))) & 3u) * 63u);
        case FT_PIXEL_MODE_GRAY4:
            return static_cast<uint8_t>(((row[col >> 1] >> (4 - 4 * (col & 1u))) & 15u) * 7u);
        default:
            return row[col];
    }
}

}  // namespace

// The installed counter is called each time GlyphCache_FrameCounter runs, and installing null
// returns it to answering 0.
void GlyphCache_SetFrameCounter(int32_t (*counter)()) { s_FrameCounter = counter; }
int32_t GlyphCache_FrameCounter() { return s_FrameCounter != nullptr ? s_FrameCounter() : 0; }

void GlyphCache::Init(int32_t width, int32_t height, FT_FaceRec_* f, int32_t wanted) {
    face = f;
    const FT_Size_Metrics& m = face->size->metrics;
    cellWidth = Pixels(m.max_advance);
    cellHeight = Pixels(m.height);
    spacingX = spacingY = 2;
    pageWidth = width;
    pageHeight = height;
    // Each cell takes its size plus a 2-texel gap, inside a 2-texel border on both sides. For
    // example, width 256 with cellWidth 14 gives (256 - 4) / 16 = 15 cells across.
    const int32_t across = cellWidth + 2 > 0 ? (width - 4) / (cellWidth + 2) : 0;
    const int32_t down = cellHeight + 2 > 0 ? (height - 4) / (cellHeight + 2) : 0;
    int64_t count = static_cast<int64_t>(std::max(across, 0)) * std::max(down, 0);
    // The product is formed in 64 bits, then clamped to wanted and raised to one cell even when
    // the page fits none.
    count = std::max<int64_t>(1, std::min<int64_t>(count, wanted));

    TexturePage* record = nullptr;
    // The page's record arrives through the out parameter; without one, texture stays null and
    // Render skips pixel writes and updates.
    page = TexturePage_CreateBlank(width, height, false, 0, 0, &record);
    texture = record != nullptr ? record->texture : nullptr;
    if (texture != nullptr && texture->pixels != nullptr) {
        // White at alpha 0 everywhere, the rounded-up rest of the texture too.
        ClearRect(texture, 0, 0, texture->width, texture->height);
        // The texture is uploaded only when it is not yet on the GPU and the GL layer is ready.
        if (!texture->OnGPU() && GL_IsReady()) texture->Upload(true, -1);
    }

    cells.assign(static_cast<size_t>(count), GlyphCacheCell{});
    int32_t x = 2, y = 2;
    // Cells are placed left to right from (2, 2) and wrap to a new row once x passes width -
    // cellWidth. The previous and next links name neighbouring indices, so cell 0 starts as head
    // and the last cell as tail.
    for (size_t i = 0; i < cells.size(); ++i) {
        GlyphCacheCell& c = cells[i];
        c.x = x;
        c.y = y;
        c.previous = static_cast<int32_t>(i) - 1;
        c.next = i + 1 < cells.size() ? static_cast<int32_t>(i) + 1 : -1;
        x += cellWidth + 2;
        if (x > width - cellWidth) {
            x = 2;
            y += cellHeight + 2;
        }
    }
    head = 0;
    tail = static_cast<int32_t>(cells.size()) - 1;
    renders = 0;
}

int32_t GlyphCache::Render(FontGlyph* glyph, uint32_t faceGlyph, int32_t stamp, bool grey) {
    if (cells.empty() || glyph == nullptr) return -1;
    const int32_t index = tail;
    GlyphCacheCell& c = cells[static_cast<size_t>(index)];
    // The least recently used cell becomes the head.
    if (index != head) {
        // The tail cell is unlinked and pushed on the head. With a single cell, head equals tail
        // and the links stay as they are.
        tail = c.previous;
        cells[static_cast<size_t>(tail)].next = -1;
        c.previous = -1;
        c.next = head;
        cells[static_cast<size_t>(head)].previous = index;
        head = index;
    }
    if (c.glyph != nullptr) {
        // Quads queued this frame may still read the old image.
        if (c.stamp == stamp) Batch_Flush();
        // A position of -1 tells the evicted glyph it no longer has a cell.
        c.glyph->x = -1;
        c.glyph->y = -1;
    }
    c.glyph = glyph;
    glyph->x = static_cast<int16_t>(c.x);
    glyph->y = static_cast<int16_t>(c.y);
    ++renders;
    // The whole cell is cleared first, so no texels of the evicted glyph remain.
    ClearRect(texture, c.x, c.y, cellWidth, cellHeight);

    // When loading or rendering fails, the cell stays cleared, is still updated, and its index is
    // still returned.
    const bool drawn = FT_Load_Glyph(face, faceGlyph, FT_LOAD_DEFAULT) == 0 &&
                       FT_Render_Glyph(face->glyph, grey ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0;
    if (drawn && texture != nullptr && texture->pixels != nullptr) {
        const FT_Bitmap& b = face->glyph->bitmap;
        // The bitmap's first cell row is the ascender minus the bearing in 26.6 units, rounded up
        // and never below 0. For example, ascender 768 and bearing 512 give (768 + 63 - 512) >> 6
        // = 4.
        const int32_t top = std::max<int32_t>(0, static_cast<int32_t>((ascender + 63 - face->glyph->metrics.horiBearingY) >> 6));
        // Columns are cut to the cell width. A row past the cell or the texture, or a cell left of
        // x 0, ends the copy.
        const uint32_t columns = std::min<uint32_t>(b.width, static_cast<uint32_t>(std::max(cellWidth, 0)));
        for (uint32_t row = 0; row < b.rows; ++row) {
            const int32_t dy = top + static_cast<int32_t>(row);
            if (dy >= cellHeight || c.y + dy >= texture->height || c.x < 0) break;
            // A negative pitch stores rows bottom-up, so row r is read from buffer row rows - 1 -
            // r.
            const uint8_t* source =
                b.pitch >= 0 ? b.buffer + static_cast<size_t>(row) * static_cast<size_t>(b.pitch)
                             : b.buffer + static_cast<size_t>(b.rows - 1 - row) * static_cast<size_t>(-b.pitch);
            auto* out = reinterpret_cast<uint32_t*>(texture->pixels) +
                        static_cast<size_t>(c.y + dy) * static_cast<size_t>(texture->width) + static_cast<size_t>(c.x);
            if (c.x >= texture->width) break;
            const uint32_t limit = std::min<uint32_t>(columns, static_cast<uint32_t>(texture->width - c.x));
            // Each texel is white in the low 24 bits, with the coverage as alpha in the top byte.
            for (uint32_t col = 0; col < limit; ++col)
                out[col] = kClear | static_cast<uint32_t>(Coverage(b, source, col)) << 24;
        }
    }
    // The updated rectangle is the whole cell, whether or not a bitmap was written.
    if (texture != nullptr) texture->UpdateRect(c.x, c.y, cellWidth, cellHeight);
    return index;
}

// Glyphs still in cells get x and y of -1. Because head and tail become -1 and cells is empty,
// Render answers -1 until Init runs again.
void GlyphCache::Release() {
    for (GlyphCacheCell& c : cells)
        if (c.glyph != nullptr) c.glyph->x = c.glyph->y = -1;
    cells.clear();
    head = tail = -1;
    texture = nullptr;
    page = -1;
}
