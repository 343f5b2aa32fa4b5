/*
 * Turns texture pages and texture-page entries into textured quads in the shared vertex batch.
 * Each routine first looks up its page and answers false without drawing when the page or entry is
 * missing. Otherwise it builds four corners with Place (offsets from a pivot, rotated when the
 * angle is large enough), derives texture coordinates from the page's texel sizes and the entry's
 * source rectangle, and writes vertices at the depth Graphics_GetDepth reports. Page routines
 * address raw page pixels, while entry routines shift by the entry's crop offsets so a trimmed
 * frame lands where its full frame would. Tiled draws bound their tile count by
 * kTiledDrawMaxTiles.
 */
#include "engine/gfx/texture_page_draw.h"

#include <cmath>

#include "engine/foundation/game_header.h"
#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/graphics_hooks.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/script/value_number.h"

namespace {

// Angles whose magnitude is below this are drawn unrotated, skipping sin and cos; the DrawGeneral
// pair uses the finer threshold below instead.
constexpr float kRotationThreshold = 0.001f;
constexpr float kGeneralRotationThreshold = 0.0001f;

// Alpha byte, truncated toward zero and limited to 0..255.
uint32_t AlphaTruncated(float alpha) {
    // Alpha 0.5 gives 127.5, which is cut to 127; the negated comparison also maps NaN and
    // negative alpha to 0.
    const float a = alpha * 255.0f;
    if (!(a > 0.0f)) return 0;
    if (a > 255.0f) return 255;
    return static_cast<uint32_t>(a);
}

// Alpha byte limited to 0..255 and rounded to the nearest integer.
uint32_t AlphaRounded(float alpha) {
    // Here alpha 0.5 gives 127.5, which lround takes away from zero to 128; NaN and negatives
    // still become 0 because the test is negated.
    float a = alpha * 255.0f;
    if (!(a > 0.0f)) a = 0.0f;
    if (a > 255.0f) a = 255.0f;
    return static_cast<uint32_t>(std::lround(a));
}

// The alpha byte goes in bits 24..31 over the low 24 bits of colour: colour 0x00FF8040 with alpha
// 1 gives 0xFFFF8040.
uint32_t InlineColour(uint32_t colour, float alpha) { return AlphaTruncated(alpha) << 24 | (colour & 0xFFFFFFu); }

// The index order of the corners is what Quad relies on when it pairs them with texture
// coordinates.
struct Corners {
    float x[4], y[4];  // top-left, top-right, bottom-right, bottom-left
};

// The corners of a rectangle given by its offsets from the pivot, rotated
// about the pivot when |angle| reaches the threshold.
Corners Place(float px, float py, float left, float top, float right, float bottom, float angle, float threshold) {
    const float dx[4] = {left, right, right, left};
    const float dy[4] = {top, top, bottom, bottom};
    Corners c;
    if (std::fabs(angle) < threshold) {
        for (int i = 0; i < 4; ++i) {
            c.x[i] = px + dx[i];
            c.y[i] = py + dy[i];
        }
        return c;
    }
    // The rotated offset is (dx cos + dy sin, -dx sin + dy cos); with y growing downwards, angle
    // pi/2 moves an offset of (10, 0) to about (0, -10), above the pivot.
    const float s = std::sin(angle), co = std::cos(angle);
    for (int i = 0; i < 4; ++i) {
        c.x[i] = px + dx[i] * co + dy[i] * s;
        c.y[i] = py - dx[i] * s + dy[i] * co;
    }
    return c;
}

// Six vertices in the standard order: top-left, top-right, bottom-right,
// bottom-right, bottom-left, top-left.
void Quad(GLTexture* texture, const Corners& c, const uint32_t colours[4], float u0, float v0, float u1, float v1) {
    // Two triangles, corners 0-1-2 and 2-3-0, share the 0..2 diagonal; u0/v0 go to the top-left
    // corner and u1/v1 to the bottom-right, so swapping them flips the image.
    auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(BATCH_TRIANGLE_LIST, texture, 24, 6));
    // Depth is read once per quad, so all six vertices share it.
    const float z = Graphics_GetDepth();
    v[0] = BatchVertex(c.x[0], c.y[0], z, colours[0], u0, v0);
    v[1] = BatchVertex(c.x[1], c.y[1], z, colours[1], u1, v0);
    v[2] = BatchVertex(c.x[2], c.y[2], z, colours[2], u1, v1);
    v[3] = BatchVertex(c.x[2], c.y[2], z, colours[2], u1, v1);
    v[4] = BatchVertex(c.x[3], c.y[3], z, colours[3], u0, v1);
    v[5] = BatchVertex(c.x[0], c.y[0], z, colours[0], u0, v0);
}

// A null entry, or one whose page id is not in use, yields null, which every entry routine turns
// into a false answer.
TexturePage* EntryPage(const TexturePageEntry* e) { return e != nullptr ? TexturePage_Get(e->texturePage) : nullptr; }

// The entry's source rectangle as texture coordinates.
void EntryUVs(const TexturePageEntry* e, const TexturePage* p, float* u0, float* v0, float* u1, float* v1) {
    *u0 = static_cast<float>(e->x) * p->texelWidth;
    *v0 = static_cast<float>(e->y) * p->texelHeight;
    *u1 = static_cast<float>(e->x + e->width) * p->texelWidth;
    *v1 = static_cast<float>(e->y + e->height) * p->texelHeight;
}

// Writes into the entry itself, so the change persists: a zero crop size becomes 1 and later quads
// from this entry are at least one pixel wide and high. Routines taking the entry as const never
// apply this.
void FixZeroCrop(TexturePageEntry* e) {
    if (e->cropWidth == 0) e->cropWidth = 1;
    if (e->cropHeight == 0) e->cropHeight = 1;
}

// The shifts of a part rectangle that starts left of or above the cropped
// image (steps shared by DrawPart and DrawGeneral).
void ClipToCrop(const TexturePageEntry* e, float left, float top, float* width, float* height, float* x, float* y,
                float xScale, float yScale, float s, float c, float* cropLeft, float* cropTop) {
    // A part that starts inside the trimmed left margin loses that margin: d pixels are cut from
    // its width, and the origin moves d scaled pixels along the rotated x axis, truncated to whole
    // pixels. With angle 0, xOffset 4, left 1 and xScale 2, d is 3, so x grows by 6 and the width
    // shrinks by 3.
    if (left < e->xOffset) {
        const float d = e->xOffset - left;
        *y -= static_cast<float>(Real_TruncToInt32(s * d * yScale));
        *x += static_cast<float>(Real_TruncToInt32(c * d * xScale));
        *width -= d;
        *cropLeft = 0;
    } else {
        *cropLeft = left - e->xOffset;
    }
    // The top margin is handled the same way, along the rotated y axis. A part starting past a
    // margin instead keeps its start, measured in the cropped image, in cropLeft or cropTop.
    if (top < e->yOffset) {
        const float d = e->yOffset - top;
        *x += static_cast<float>(Real_TruncToInt32(s * d * xScale));
        *y += static_cast<float>(Real_TruncToInt32(c * d * yScale));
        *height -= d;
        *cropTop = 0;
    } else {
        *cropTop = top - e->yOffset;
    }
}

// The first tile position at or before start that tiles the area from
// areaStart on: r = start mod step (sign of start), back one step when r > 0,
// forward in steps until it reaches areaStart, then back one step.
double FirstTile(double start, double step, double areaStart) {
    // With start 10, step 32 and areaStart 0, r is 10; position -22 is raised to 10, and -22 is
    // answered. With start -50, fmod gives -18, which is raised to 14, so -18 is answered.
    double r = std::fmod(start, step);
    double position = r > 0 ? r - step : r;
    if (position < areaStart) position += std::ceil((areaStart - position) / step) * step;
    return position - step;
}

}  // namespace

// corners holds x, y pairs. Corner k takes u from uv[0] or uv[2] and v from uv[1] or uv[3], so
// left-top maps to corner 0 and right-bottom to corner 2, with the same two triangles as Quad.
void TexturePage_DrawQuad(GLTexture* texture, const uint32_t colours[4], const float corners[8], const float uv[4]) {
    auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(BATCH_TRIANGLE_LIST, texture, 24, 6));
    const float z = Graphics_GetDepth();
    const float u[4] = {uv[0], uv[2], uv[2], uv[0]};
    const float w[4] = {uv[1], uv[1], uv[3], uv[3]};
    const int order[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        const int k = order[i];
        v[i] = BatchVertex(corners[2 * k], corners[2 * k + 1], z, colours[k], u[k], w[k]);
    }
}

bool TexturePage_Draw(int32_t page, float x, float y) {
    TexturePage* p = TexturePage_Get(page);
    if (p == nullptr) return false;
    uint32_t colours[4];
    // The four corner colours come from Draw_GetCornerColours for white at the current draw alpha.
    Draw_GetCornerColours(0xFFFFFFu, Draw_GetAlpha(), colours);
    const Corners c = Place(x, y, 0, 0, p->width, p->height, 0, kRotationThreshold);
    // The quad is the page's width by height at (x, y), unscaled, and samples from 0 to width
    // times texelWidth across and height times texelHeight down.
    Quad(p->texture, c, colours, 0, 0, p->width * p->texelWidth, p->height * p->texelHeight);
    return true;
}

bool TexturePageEntry_Draw(TexturePageEntry* e, float x, float y) {
    TexturePage* p = EntryPage(e);
    if (p == nullptr) return false;
    FixZeroCrop(e);
    uint32_t colours[4];
    Draw_GetCornerColours(0xFFFFFFu, Draw_GetAlpha(), colours);
    // The cropped image sits at its offset inside a full frame whose top-left is (x, y), at crop
    // size. EntryUVs samples the entry's width by height rectangle on the page: x 32 and width 16
    // with texelWidth 1/256 give u from 0.125 to 0.1875.
    const float left = x + e->xOffset, top = y + e->yOffset;
    const Corners c = Place(left, top, 0, 0, e->cropWidth, e->cropHeight, 0, kRotationThreshold);
    float u0, v0, u1, v1;
    EntryUVs(e, p, &u0, &v0, &u1, &v1);
    Quad(p->texture, c, colours, u0, v0, u1, v1);
    return true;
}

bool TexturePageEntry_DrawPos(const TexturePageEntry* e, uint32_t colour, float x0, float y0, float x1, float y1,
                              float x2, float y2, float x3, float y3, float alpha) {
    TexturePage* p = EntryPage(e);
    if (p == nullptr) return false;
    uint32_t colours[4];
    Draw_GetCornerColours(colour, alpha, colours);
    // The caller's four points are used as given, in the order top-left, top-right, bottom-right,
    // bottom-left; crop offsets and sizes play no part.
    const Corners c{{x0, x1, x2, x3}, {y0, y1, y2, y3}};
    float u0, v0, u1, v1;
    EntryUVs(e, p, &u0, &v0, &u1, &v1);
    Quad(p->texture, c, colours, u0, v0, u1, v1);
    return true;
}

bool TexturePage_DrawExt(int32_t page, uint32_t colour, float xo, float yo, float x, float y, float sx, float sy,
                         float angle, float alpha) {
    TexturePage* p = TexturePage_Get(page);
    if (p == nullptr) return false;
    // A page with a zero side gets an 8 by 8 size with texel 0.125 in its record, for this and
    // every later call, so it draws as an 8-pixel square sampling the texture from 0 to 1.
    if (p->width == 0 || p->height == 0) {
        p->width = 8;
        p->height = 8;
        p->texelWidth = p->texelHeight = 0.125f;
    }
    const float w = p->width, h = p->height;
    // The corners are offsets from (x, y) after moving the origin to the pivot and scaling: origin
    // 16, scale 2 and width 64 span -32 to 96.
    const float left = -xo * sx, top = -yo * sy;
    const float right = w * sx - xo * sx, bottom = h * sy - yo * sy;
    const Corners c = Place(x, y, left, top, right, bottom, angle, kRotationThreshold);
    // One colour word with truncated alpha fills all four corners, where the entry variant takes
    // its corners from Draw_GetCornerColours.
    const uint32_t word = InlineColour(colour, alpha);
    const uint32_t colours[4] = {word, word, word, word};
    Quad(p->texture, c, colours, 0, 0, w * p->texelWidth, h * p->texelHeight);
    return true;
}

bool TexturePageEntry_DrawExt(TexturePageEntry* e, uint32_t colour, float xo, float yo, float x, float y, float sx,
                              float sy, float angle, float alpha) {
    TexturePage* p = EntryPage(e);
    if (p == nullptr) return false;
    FixZeroCrop(e);
    // The origin is measured in the full frame, so the crop offset is subtracted before scaling:
    // origin 16, xOffset 4, scale 2 and cropWidth 20 span -24 to 16.
    const float left = -(xo - e->xOffset) * sx, top = -(yo - e->yOffset) * sy;
    const float right = e->cropWidth * sx + left, bottom = e->cropHeight * sy + top;
    const Corners c = Place(x, y, left, top, right, bottom, angle, kRotationThreshold);
    uint32_t colours[4];
    Draw_GetCornerColours(colour, alpha, colours);
    float u0, v0, u1, v1;
    EntryUVs(e, p, &u0, &v0, &u1, &v1);
    Quad(p->texture, c, colours, u0, v0, u1, v1);
    return true;
}

bool TexturePage_DrawPart(int32_t page, uint32_t colour, float l, float t, float w, float h, float x, float y,
                          float sx, float sy, float angle, float alpha) {
    TexturePage* p = TexturePage_Get(page);
    if (p == nullptr) return false;
    // The pivot is the part's top-left at (x, y). Texture coordinates come straight from the part
    // rectangle in page pixels, with no check against the page size.
    const Corners c = Place(x, y, 0, 0, w * sx, h * sy, angle, kRotationThreshold);
    const uint32_t word = InlineColour(colour, alpha);
    const uint32_t colours[4] = {word, word, word, word};
    Quad(p->texture, c, colours, l * p->texelWidth, t * p->texelHeight, (l + w) * p->texelWidth,
         (t + h) * p->texelHeight);
    return true;
}

bool TexturePageEntry_DrawPart(const TexturePageEntry* e, uint32_t colour, float l, float t, float w, float h, float x,
                               float y, float sx, float sy, float angle, float alpha) {
    TexturePage* p = EntryPage(e);
    if (p == nullptr) return false;
    // Sine and cosine are taken even for small angles, because ClipToCrop needs them to move the
    // origin.
    const float s = std::sin(angle), co = std::cos(angle);
    float cl = 0, ct = 0;
    ClipToCrop(e, l, t, &w, &h, &x, &y, sx, sy, s, co, &cl, &ct);
    // The part is cut at the right edge of the cropped image: cropWidth 20, cropLeft 15 and width
    // 10 leave 5. A part lying wholly outside the image draws nothing but still answers true.
    const float W = e->cropWidth < w + cl ? e->cropWidth - cl : w;
    if (W <= 0) return true;
    const float H = e->cropHeight < h + ct ? e->cropHeight - ct : h;
    if (H <= 0) return true;
    const Corners c = Place(x, y, 0, 0, W * sx, H * sy, angle, kRotationThreshold);
    uint32_t colours[4];
    Draw_GetCornerColours(colour, alpha, colours);
    // rx and ry turn cropped-image pixels into page pixels when the stored source size differs
    // from the crop size; a zero crop size gives 0.
    const float rx = e->cropWidth != 0 ? static_cast<float>(e->width) / e->cropWidth : 0.0f;
    const float ry = e->cropHeight != 0 ? static_cast<float>(e->height) / e->cropHeight : 0.0f;
    const float u0 = (e->x + cl * rx) * p->texelWidth, u1 = (e->x + cl * rx + W * rx) * p->texelWidth;
    const float v0 = (e->y + ct * ry) * p->texelHeight, v1 = (e->y + ct * ry + H * ry) * p->texelHeight;
    // Top-left, top-right, bottom-left, top-right, bottom-right, bottom-left.
    auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(BATCH_TRIANGLE_LIST, p->texture, 24, 6));
    const float z = Graphics_GetDepth();
    // Unlike Quad, this splits along the top-right to bottom-left diagonal; each vertex still
    // takes the colour of the corner it sits on.
    v[0] = BatchVertex(c.x[0], c.y[0], z, colours[0], u0, v0);
    v[1] = BatchVertex(c.x[1], c.y[1], z, colours[1], u1, v0);
    v[2] = BatchVertex(c.x[3], c.y[3], z, colours[3], u0, v1);
    v[3] = BatchVertex(c.x[1], c.y[1], z, colours[1], u1, v0);
    v[4] = BatchVertex(c.x[2], c.y[2], z, colours[2], u1, v1);
    v[5] = BatchVertex(c.x[3], c.y[3], z, colours[3], u0, v1);
    return true;
}

bool TexturePage_DrawGeneral(int32_t page, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float l, float t,
                             float w, float h, float x, float y, float sx, float sy, float angle, float alpha) {
    TexturePage* p = TexturePage_Get(page);
    if (p == nullptr) return false;
    const Corners c = Place(x, y, 0, 0, w * sx, h * sy, angle, kGeneralRotationThreshold);
    // Four corner colours, c1 to c4 in Place's corner order, share one alpha byte truncated from
    // alpha.
    const uint32_t a = AlphaTruncated(alpha) << 24;
    const uint32_t colours[4] = {a | (c1 & 0xFFFFFFu), a | (c2 & 0xFFFFFFu), a | (c3 & 0xFFFFFFu),
                                 a | (c4 & 0xFFFFFFu)};
    Quad(p->texture, c, colours, l * p->texelWidth, t * p->texelHeight, (l + w) * p->texelWidth,
         (t + h) * p->texelHeight);
    return true;
}

bool TexturePageEntry_DrawGeneral(const TexturePageEntry* e, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                  float l, float t, float w, float h, float x, float y, float sx, float sy,
                                  float angle, float alpha) {
    TexturePage* p = EntryPage(e);
    if (p == nullptr) return false;
    // Alpha is rounded here rather than truncated as in the page variant, so 0.5 gives 128, not
    // 127.
    const uint32_t a = AlphaRounded(alpha) << 24;
    uint32_t colours[4] = {a | (c1 & 0xFFFFFFu), a | (c2 & 0xFFFFFFu), a | (c3 & 0xFFFFFFu), a | (c4 & 0xFFFFFFu)};
    // When Graphics_CornerId is set, bits 16 and 0 of the four corner words are forced to 00, 01,
    // 10 and 11 for corners 0 to 3. This makes each corner distinguishable by its colour at the
    // cost of those two low bits.
    if (Graphics_CornerId()) {
        colours[0] &= ~0x10001u;
        colours[1] = (colours[1] & ~0x10001u) | 0x1u;
        colours[2] = (colours[2] & ~0x10001u) | 0x10000u;
        colours[3] |= 0x10001u;
    }
    const float s = std::sin(angle), co = std::cos(angle);
    float cl = 0, ct = 0;
    ClipToCrop(e, l, t, &w, &h, &x, &y, sx, sy, s, co, &cl, &ct);
    // Width and height are limited to the crop size. cropLeft and cropTop are added to the entry's
    // page position unscaled, so crop pixels count as page pixels here.
    const float W = e->cropWidth < w ? e->cropWidth : w;
    const float H = e->cropHeight < h ? e->cropHeight : h;
    const Corners c = Place(x, y, 0, 0, W * sx, H * sy, angle, kGeneralRotationThreshold);
    Quad(p->texture, c, colours, (cl + e->x) * p->texelWidth, (ct + e->y) * p->texelHeight,
         (W + cl + e->x) * p->texelWidth, (H + ct + e->y) * p->texelHeight);
    return true;
}

bool TexturePage_DrawTiled(int32_t page, bool ht, bool vt, uint32_t colour, float xo, float yo, float x, float y,
                           float sx, float sy, float al, float at, float aw, float ah, float alpha) {
    TexturePage* p = TexturePage_Get(page);
    if (p == nullptr) return false;
    // Tile steps are the scaled page size truncated to whole pixels. A zero, negative or
    // non-finite step, or a non-finite position or area, draws nothing and answers true.
    const double tileW = std::trunc(static_cast<double>(p->width) * sx);
    const double tileH = std::trunc(static_cast<double>(p->height) * sy);
    if (!(tileW > 0) || !(tileH > 0) || !std::isfinite(tileW) || !std::isfinite(tileH)) return true;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(al) || !std::isfinite(at) || !std::isfinite(aw) ||
        !std::isfinite(ah))
        return true;
    const uint32_t word = AlphaRounded(alpha) << 24 | (colour & 0xFFFFFFu);
    // The start is rounded to a whole pixel; on an untiled axis it stays as the single tile's
    // position.
    double startX = std::nearbyint(static_cast<double>(x));
    double startY = std::nearbyint(static_cast<double>(y));
    if (ht) startX = FirstTile(startX, tileW, al);
    if (vt) startY = FirstTile(startY, tileH, at);
    const double endX = static_cast<double>(al) + aw, endY = static_cast<double>(at) + ah;
    // The count is enough tiles from the first position to pass the area's end. With x 10, tile 32
    // and area 0..100, the start is -22 and ceil(122 / 32) = 4 tiles sit at -22, 10, 42 and 74. An
    // untiled axis counts 1.
    const int64_t columns = ht ? (startX < endX ? static_cast<int64_t>(std::ceil((endX - startX) / tileW)) : 0) : 1;
    const int64_t rows = vt ? (startY < endY ? static_cast<int64_t>(std::ceil((endY - startY) / tileH)) : 0) : 1;
    if (columns <= 0 || rows <= 0) return true;
    // Each tile quad is offset from its tile position by the scaled origin, spans the scaled page
    // size and samples the whole page.
    const float right = p->width * sx - xo * sx, bottom = p->height * sy - yo * sy;
    const float uMax = p->width * p->texelWidth, vMax = p->height * p->texelHeight;
    const float z = Graphics_GetDepth();
    int64_t drawn = 0;
    // drawn counts tiles across both loops, so together they stop after kTiledDrawMaxTiles tiles
    // whatever the row and column counts.
    for (int64_t column = 0; column < columns && drawn < kTiledDrawMaxTiles; ++column) {
        const float X = static_cast<float>(startX + static_cast<double>(column) * tileW);
        for (int64_t row = 0; row < rows && drawn < kTiledDrawMaxTiles; ++row, ++drawn) {
            const float Y = static_cast<float>(startY + static_cast<double>(row) * tileH);
            // Each tile is its own four-vertex triangle fan with its own allocation.
            auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(BATCH_TRIANGLE_FAN, p->texture, 24, 4));
            v[0] = BatchVertex(X - xo * sx, Y - yo * sy, z, word, 0, 0);
            v[1] = BatchVertex(X + right, Y - yo * sy, z, word, uMax, 0);
            v[2] = BatchVertex(X + right, Y + bottom, z, word, uMax, vMax);
            v[3] = BatchVertex(X - xo * sx, Y + bottom, z, word, 0, vMax);
        }
    }
    return true;
}

bool TexturePageEntry_DrawTiled(const TexturePageEntry* e, bool ht, bool vt, uint32_t colour, float xo, float yo,
                                float x, float y, float sx, float sy, float alpha) {
    // The negated tests also reject NaN scales; a null entry or a scale below 0.0001 answers
    // false.
    if (e == nullptr || !(sx >= 0.0001f) || !(sy >= 0.0001f)) return false;
    TexturePage* p = EntryPage(e);
    if (p == nullptr) return false;
    // Under a 3D camera with the header's format2 flag set, tiling is turned off and a single
    // unrotated DrawExt is drawn instead.
    if (Header_State().format2 && Graphics_ActiveCameraIs3D()) ht = vt = false;
    if (!ht && !vt)
        return TexturePageEntry_DrawExt(const_cast<TexturePageEntry*>(e), colour, xo, yo, x, y, sx, sy, 0, alpha);
    // Tiles step by the full frame size, trimmed margins included, while each quad covers only the
    // cropped image at its offset.
    const float tileW = e->fullWidth * sx, tileH = e->fullHeight * sy;
    if (!(tileW > 0) || !(tileH > 0)) return true;
    // The visible bounds are refreshed before they are read as left, top, right, bottom.
    Graphics_UpdateVisibleBounds();
    int32_t visible[4];
    Graphics_GetVisibleBounds(visible);
    const float vl = static_cast<float>(visible[0]), vtop = static_cast<float>(visible[1]);
    const float vr = static_cast<float>(visible[2]), vb = static_cast<float>(visible[3]);
    int64_t columns = 1, rows = 1;
    if (ht) {
        // The first tile moves to a position at or before the visible left edge: x 10, left 0 and
        // tile 32 give fmod 10, so x becomes -22.
        x = std::fmod(x - vl, tileW) + vl - tileW;
        // The column count covers the visible width plus two spare tiles, truncated. Tile 32 over
        // 0..640 gives (31 + 640) / 32 + 2 = 22.97, so 22 columns, which from -22 reach 682. A
        // count that is not finite or reaches kTiledDrawMaxTiles is capped at it.
        const float cover = ((tileW - 1 + (vr - vl)) / tileW + 2) * tileW;
        const float n = cover / tileW;
        columns = std::isfinite(n) && n < static_cast<float>(kTiledDrawMaxTiles) ? static_cast<int64_t>(n)
                                                                                  : kTiledDrawMaxTiles;
    }
    if (vt) {
        y = std::fmod(y - vtop, tileH) + vtop - tileH;
        const float cover = ((tileH - 1 + (vb - vtop)) / tileH + 2) * tileH;
        const float n = cover / tileH;
        rows = std::isfinite(n) && n < static_cast<float>(kTiledDrawMaxTiles) ? static_cast<int64_t>(n)
                                                                               : kTiledDrawMaxTiles;
    }
    if (columns <= 0 || rows <= 0) return true;
    // The product is capped: rows shrink to kTiledDrawMaxTiles / columns, at least 1, and columns
    // are cut only if a single row still exceeds the cap.
    if (rows * columns > kTiledDrawMaxTiles) rows = kTiledDrawMaxTiles / columns > 0 ? kTiledDrawMaxTiles / columns : 1;
    if (rows * columns > kTiledDrawMaxTiles) columns = kTiledDrawMaxTiles;
    uint32_t colours[4];
    Draw_GetCornerColours(colour, alpha, colours);
    float u0, v0, u1, v1;
    EntryUVs(e, p, &u0, &v0, &u1, &v1);
    const float z = Graphics_GetDepth();
    // remaining counts the vertices still to write; room counts those left in the current
    // allocation.
    int64_t remaining = rows * columns * 6;
    BatchVertex* v = nullptr;
    int64_t room = 0;
    for (int64_t row = 0; row < rows; ++row) {
        const float top = y + e->yOffset * sy + static_cast<float>(row) * tileH;
        const float bottom = top + e->cropHeight * sy;
        for (int64_t column = 0; column < columns; ++column) {
            if (room == 0) {
                // Each allocation holds at most Batch_GetMaxVertices vertices, rounded down to a
                // multiple of 6 so no tile straddles two allocations. For 6000 vertices with a
                // limit of 4096, the first allocation takes 4092 and the second 1908.
                int64_t n = remaining < Batch_GetMaxVertices() ? remaining : Batch_GetMaxVertices();
                if (n > 6) n -= n % 6;
                v = static_cast<BatchVertex*>(
                    Batch_AllocVertices(BATCH_TRIANGLE_LIST, p->texture, 24, static_cast<int>(n)));
                room = n;
            }
            const float left = x + e->xOffset * sx + static_cast<float>(column) * tileW;
            const float right = left + e->cropWidth * sx;
            // Bottom-left, top-left, top-right, top-right, bottom-right, bottom-left.
            v[0] = BatchVertex(left, bottom, z, colours[0], u0, v1);
            // Colours pair corner 0 with bottom-left, 1 with top-left, 2 with top-right and 3 with
            // bottom-right, which differs from Quad's pairing.
            v[1] = BatchVertex(left, top, z, colours[1], u0, v0);
            v[2] = BatchVertex(right, top, z, colours[2], u1, v0);
            v[3] = BatchVertex(right, top, z, colours[2], u1, v0);
            v[4] = BatchVertex(right, bottom, z, colours[3], u1, v1);
            v[5] = BatchVertex(left, bottom, z, colours[0], u0, v1);
            // When room reaches 0, the next tile starts a new allocation.
            v += 6;
            room -= 6;
            remaining -= 6;
        }
    }
    return true;
}
