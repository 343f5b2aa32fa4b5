// The glyph cache of a TrueType font: one texture page cut into equal cells,
// each holding the image of one glyph, reused least-recently-used first.
#pragma once

#include <cstdint>
#include <vector>

struct FT_FaceRec_;
struct FontGlyph;
struct GLTexture;

struct GlyphCacheCell {
    int32_t next = -1;      // towards the tail (least recently used)
    int32_t previous = -1;  // towards the head
    FontGlyph* glyph = nullptr;
    int32_t x = 0, y = 0;   // top-left texel on the page
    int32_t stamp = -1;     // frame counter at its last use
};

struct GlyphCache {
    int32_t head = -1, tail = -1;
    GLTexture* texture = nullptr;
    int32_t page = -1;  // texture-page id, -1 none
    FT_FaceRec_* face = nullptr;
    int32_t cellWidth = 0, cellHeight = 0;
    int32_t pageWidth = 0, pageHeight = 0;
    int32_t spacingX = 2, spacingY = 2;
    int32_t ascender = 0;  // 26.6 units, the size's ascender
    std::vector<GlyphCacheCell> cells;
    int64_t renders = 0;   // glyph images rasterised since Init

    // Makes the page (width x height, white at alpha 0) and lays out at most
    // `wanted` cells (at least one) in rows from (2, 2).
    void Init(int32_t width, int32_t height, FT_FaceRec_* face, int32_t wanted);
    // Puts the glyph's image (the face's glyph `faceGlyph`) into the least
    // recently used cell and makes it the most recently used; the glyph's x
    // and y become the cell's. The cell's previous glyph is marked not
    // resident (after a batch flush when the cell was used in this frame).
    // Returns the cell index.
    int32_t Render(FontGlyph* glyph, uint32_t faceGlyph, int32_t stamp, bool grey);
    // Frees the page; the cells are forgotten.
    void Release();
};

// The frame counter glyph cells are stamped with: the debug overlay's, once
// the runner installs it; 0 until then.
void GlyphCache_SetFrameCounter(int32_t (*counter)());
int32_t GlyphCache_FrameCounter();
