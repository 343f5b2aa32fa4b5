// The texture-page draw family: every sprite, background, tile, glyph and
// surface ends here as textured quads in the shared vertex batch. Each
// routine takes a texture page id, or a texture-page entry (a frame as packed
// on a page, with its crop offsets) which it draws as if it were uncropped.
// Angles are in radians. Every routine answers true when it had a valid page
// (an entry's page must be in use) and draws nothing otherwise.
#pragma once

#include <cstdint>

struct GLTexture;
struct TexturePageEntry;

// A free quad on a texture: corners (x0, y0) ... (x3, y3) clockwise from the
// top-left, colours in the same order, uv = left, top, right, bottom.
void TexturePage_DrawQuad(GLTexture* texture, const uint32_t colours[4], const float corners[8], const float uv[4]);

bool TexturePage_Draw(int32_t page, float x, float y);
bool TexturePageEntry_Draw(TexturePageEntry* entry, float x, float y);
bool TexturePageEntry_DrawPos(const TexturePageEntry* entry, uint32_t colour, float x0, float y0, float x1, float y1,
                              float x2, float y2, float x3, float y3, float alpha);
bool TexturePage_DrawExt(int32_t page, uint32_t colour, float xOrigin, float yOrigin, float x, float y, float xScale,
                         float yScale, float angle, float alpha);
bool TexturePageEntry_DrawExt(TexturePageEntry* entry, uint32_t colour, float xOrigin, float yOrigin, float x, float y,
                              float xScale, float yScale, float angle, float alpha);
bool TexturePage_DrawPart(int32_t page, uint32_t colour, float left, float top, float width, float height, float x,
                          float y, float xScale, float yScale, float angle, float alpha);
bool TexturePageEntry_DrawPart(const TexturePageEntry* entry, uint32_t colour, float left, float top, float width,
                               float height, float x, float y, float xScale, float yScale, float angle, float alpha);
bool TexturePage_DrawGeneral(int32_t page, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top,
                             float width, float height, float x, float y, float xScale, float yScale, float angle,
                             float alpha);
bool TexturePageEntry_DrawGeneral(const TexturePageEntry* entry, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                  float left, float top, float width, float height, float x, float y, float xScale,
                                  float yScale, float angle, float alpha);
bool TexturePage_DrawTiled(int32_t page, bool htiled, bool vtiled, uint32_t colour, float xOrigin, float yOrigin,
                           float x, float y, float xScale, float yScale, float areaLeft, float areaTop,
                           float areaWidth, float areaHeight, float alpha);
bool TexturePageEntry_DrawTiled(const TexturePageEntry* entry, bool htiled, bool vtiled, uint32_t colour,
                                float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                                float alpha);

// The most tiles one tiled draw writes: scales so small that the tiles would
// be countless draw only this many.
constexpr int64_t kTiledDrawMaxTiles = int64_t{1} << 18;
