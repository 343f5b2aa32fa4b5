// The sprite draw family: it picks the frame, culls against the visible
// rectangle and hands the frame to the texture-page draws of the device
// layer. Skeleton sprites go to the skeleton area's drawer; vector sprites
// to the vector renderer (vector_sprite_draw.h).
#include <algorithm>
#include <cmath>

#include "engine/assets/sprite.h"
#include "engine/assets/vector_sprite_draw.h"
#include "engine/foundation/console.h"
#include "engine/foundation/game_header.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/graphics_hooks.h"
#include "engine/gfx/texture_page_draw.h"
#include "engine/net/profiler.h"
#include "engine/script/value_number.h"

// Each public draw ends in one of two bitmap back ends: the texture-page entry draws when the
// sprite has entries in frames, else the draws by texture id from owned.textureIds, and a false
// result from either is logged through Failed. Instance draws take position, scales, angle, blend
// and alpha from a reader installed with Sprite_SetInstanceReader, and skeleton sprites draw only
// once Sprite_SetSkeletonDrawer has installed a drawer. Draw_CurrentInstance holds an instance
// only while an instance draw calls the skeleton drawer and is reset to null afterwards, and
// SpriteDraw hands its current value to the drawer. One global switch, set with
// Sprite_SetCullingSkipped, turns off every visibility test here.
CInstance* Draw_CurrentInstance = nullptr;

namespace {

// When set, every draw that culls skips its visibility test; skeleton sprites and DrawPos,
// DrawStretched, DrawPart and DrawTiled never cull in any case.
bool g_bSkipSpriteCulling = false;

// Angles arrive in degrees and the texture-page draws take radians, e.g. 90 becomes about 1.5708.
constexpr float kSpriteDrawDegreesToRadians = 3.1415927f / 180.0f;
// Upper bound on copies per tiled axis in TileAxis, so a fully tiled vector sprite issues at most
// 65536 × 65536 draws.
constexpr float kMaxTileCopies = 65536.0f;

// Both hooks start null; until they are set, instance draws read an unfilled state and skeleton
// sprites draw nothing.
SpriteInstanceReader s_InstanceReader = nullptr;
SpriteSkeletonDrawer s_SkeletonDrawer = nullptr;

// The reader fills the state in place; a null instance or a missing reader leaves it as the type
// initialises it.
SpriteInstanceState ReadInstance(CInstance* instance) {
    SpriteInstanceState state;
    if (s_InstanceReader != nullptr && instance != nullptr) s_InstanceReader(instance, &state);
    return state;
}

// Whether a circle of radius r about (x, y) can be seen; outside the visible
// rectangle only a camera that is not plain 2D still shows it.
bool Visible(float x, float y, float r) {
    // The bounds are refreshed on every call before they are read; v holds the minimum x, minimum
    // y, maximum x and maximum y compared below.
    Graphics_UpdateVisibleBounds();
    int32_t v[4];
    Graphics_GetVisibleBounds(v);
    // E.g. bounds 0, 0, 640, 480 with x -10 and r 16: -10 + 16 = 6 >= 0, so the circle overlaps
    // and counts as visible.
    if (x + r >= static_cast<float>(v[0]) && x - r <= static_cast<float>(v[2]) && y + r >= static_cast<float>(v[1]) &&
        y - r <= static_cast<float>(v[3]))
        return true;
    // Outside the rectangle the circle still counts only when the header's format2 flag is set and
    // the active camera is 3D.
    return Header_State().format2 && Graphics_ActiveCameraIs3D();
}

void Failed(const CSprite* s) {
    // A sprite without a name prints an empty name.
    MainConsole->Output("Error attempting to draw sprite %s\n", s->name != nullptr ? s->name : "");
}

// A bitmap frame drawn scaled and rotated (angle in degrees).
void DrawFrameExt(const CSprite* s, int32_t frame, uint32_t colour, float xo, float yo, float x, float y, float xs,
                  float ys, float angle, float alpha) {
    const float radians = angle * kSpriteDrawDegreesToRadians;
    bool ok;
    // frame is not range-checked on the entry path, so callers pass an index already wrapped into
    // the frame count; the id path checks and passes -1 past the end.
    if (!s->frames.empty()) {
        ok = TexturePageEntry_DrawExt(s->frames[static_cast<size_t>(frame)], colour, xo, yo, x, y, xs, ys, radians,
                                      alpha);
    } else {
        const int32_t page = frame < static_cast<int32_t>(s->owned.textureIds.size())
                                 ? s->owned.textureIds[static_cast<size_t>(frame)]
                                 : -1;
        ok = TexturePage_DrawExt(page, colour, xo, yo, x, y, xs, ys, radians, alpha);
    }
    if (!ok) Failed(s);
}

int32_t PageOf(const CSprite* s, int32_t frame) {
    // Frames past the end of the owned texture ids give page -1, which reaches the page draws
    // unchanged.
    return frame < static_cast<int32_t>(s->owned.textureIds.size()) ? s->owned.textureIds[static_cast<size_t>(frame)]
                                                                      : -1;
}

// The frame's entry when the sprite's frames are entries (the vector holds
// one per frame for bitmap sprites).
TexturePageEntry* EntryOf(const CSprite* s, int32_t frame) {
    // Past the end it gives null, which the entry draws receive unchanged.
    return frame < static_cast<int32_t>(s->frames.size()) ? s->frames[static_cast<size_t>(frame)] : nullptr;
}

void DrawSkeleton(const CSprite* s, CInstance* instance, uint32_t colour, float index, float x, float y, float xs,
                  float ys, float angle, float alpha) {
    // Without an installed drawer skeleton sprites are silently skipped; index is the raw float
    // image index, not the wrapped frame.
    if (s_SkeletonDrawer != nullptr) s_SkeletonDrawer(s, instance, colour, index, x, y, xs, ys, angle, alpha);
}

// The unscaled draw of the simple paths.
void DrawSimpleFrame(const CSprite* s, int32_t frame, CInstance* instance, float index, float x, float y) {
    switch (s->Kind()) {
        case SpriteKind::Skeleton:
            // Skeletons get a white, unscaled, unrotated and opaque draw.
            DrawSkeleton(s, instance, 0xFFFFFFFFu, index, x, y, 1.0f, 1.0f, 0.0f, 1.0f);
            return;
        case SpriteKind::Vector:
            // Untinted and unscaled, about the sprite's origin.
            Sprite_DrawVector(s, frame, 0xFFFFFFu, static_cast<float>(s->xOrigin), static_cast<float>(s->yOrigin), x,
                              y, 1.0f, 1.0f, 0.0f, 1.0f);
            return;
        case SpriteKind::Bitmap:
            break;
    }
    // The plain draws take the top-left corner, so the origin is subtracted: origin (16, 16) at
    // (100, 50) draws at (84, 34).
    const float px = x - static_cast<float>(s->xOrigin), py = y - static_cast<float>(s->yOrigin);
    const bool ok = !s->frames.empty() ? TexturePageEntry_Draw(EntryOf(s, frame), px, py)
                                       : TexturePage_Draw(PageOf(s, frame), px, py);
    if (!ok) Failed(s);
}

// One direction of a vector sprite's tiling: the first copy's position and
// the number of copies. Not tiled: one copy at the position itself. False
// when a tiled direction has no cell to repeat.
bool TileAxis(bool tiled, float position, float origin, float scale, float size, float areaStart, float areaSize,
              float* first, int32_t* count) {
    if (!tiled) {
        *first = position;
        *count = 1;
        return true;
    }
    // One cell is the scaled size of the sprite along this axis.
    const float cell = std::fabs(scale) * size;
    // The negated test also rejects a NaN cell, since NaN fails the comparison.
    if (!(cell > 0.0f)) return false;
    float offset = origin * scale;
    // A negative offset, from a mirrored scale, is shifted forward by one cell.
    if (offset < 0.0f) offset += cell;
    // The copy through the position, moved back to the area's start.
    const float v = position - areaStart - offset;
    // f is v taken modulo cell, then moved into (-cell, 0]; e.g. position 250, area start 0,
    // offset 0, cell 64: f = 250 - 3 * 64 = 58, then -6, so the first copy sits at -6, left of the
    // area's start.
    float f = v - std::floor(v / cell) * cell;
    if (f > 0.0f) f -= cell;
    *first = areaStart + offset + f;
    // One copy more than the cells the area holds covers the partial cell at the start; e.g. area
    // 640 with cell 64 gives ceil(10) + 1 = 11 copies.
    const float copies = std::ceil(areaSize / cell) + 1.0f;
    // A cell far smaller than the area is capped rather than looped over for ever.
    *count = copies > 0.0f ? static_cast<int32_t>(std::min(copies, kMaxTileCopies)) : 0;
    return true;
}

// Vector sprites are tiled here, copy by copy through the vector renderer.
void DrawVectorTiled(const CSprite* s, int32_t frame, bool htiled, bool vtiled, uint32_t colour, float x, float y,
                     float xscale, float yscale, float areaLeft, float areaTop, float areaWidth, float areaHeight,
                     float alpha) {
    // A zero scale draws nothing, even on an axis that is not tiled.
    if (xscale == 0.0f || yscale == 0.0f) return;
    const float xo = static_cast<float>(s->xOrigin), yo = static_cast<float>(s->yOrigin);
    float firstX = 0.0f, firstY = 0.0f;
    int32_t across = 0, down = 0;
    // Both axes must succeed; an axis that is not tiled always yields one copy at the given
    // position.
    if (!TileAxis(htiled, x, xo, xscale, static_cast<float>(s->width), areaLeft, areaWidth, &firstX, &across) ||
        !TileAxis(vtiled, y, yo, yscale, static_cast<float>(s->height), areaTop, areaHeight, &firstY, &down))
        return;
    const float cw = std::fabs(xscale) * static_cast<float>(s->width);
    const float ch = std::fabs(yscale) * static_cast<float>(s->height);
    // Copies step by the absolute cell size while each keeps its signed scale, so the grid
    // advances rightwards and downwards even when mirrored.
    for (int32_t j = 0; j < down; ++j) {
        for (int32_t i = 0; i < across; ++i) {
            Sprite_DrawVector(s, frame, colour, xo, yo, firstX + static_cast<float>(i) * cw,
                              firstY + static_cast<float>(j) * ch, xscale, yscale, 0.0f, alpha);
        }
    }
}

}  // namespace

// Installing null turns a hook off again; both hooks are plain globals read on every draw.
void Sprite_SetInstanceReader(SpriteInstanceReader reader) { s_InstanceReader = reader; }
void Sprite_SetSkeletonDrawer(SpriteSkeletonDrawer drawer) { s_SkeletonDrawer = drawer; }

// Draws one frame tinted, scaled and rotated about the sprite's origin at (x, y).
void SpriteDraw(const CSprite* s, uint32_t colour, float imageIndex, float x, float y, float xscale, float yscale,
                float angle, float alpha) {
    ProfileSection section(ProfileMarker::SpriteDraw);
    // A null sprite or one without frames draws nothing.
    if (s == nullptr || s->frameCount <= 0) return;
    // Checked: an image index that is not a finite number in the int range was
    // cast as it was, which is undefined.
    const int32_t frame = Sprite_WrapIndex(Real_TruncToInt32(std::floor(imageIndex)), s->frameCount);
    // Skeletons and 3D mode skip the cull; the radius grows with the larger absolute scale, e.g.
    // cullRadius 32 with scales 2 and -3 gives 96.
    if (!s->skeleton && !g_bSkipSpriteCulling && !Graphics_Get3DMode()) {
        const float r = static_cast<float>(s->cullRadius) * std::max(std::fabs(xscale), std::fabs(yscale));
        if (!Visible(x, y, r)) return;
    }
    switch (s->Kind()) {
        case SpriteKind::Skeleton:
            // The drawer receives whatever instance Draw_CurrentInstance holds at this moment,
            // null outside an instance draw.
            DrawSkeleton(s, Draw_CurrentInstance, colour, imageIndex, x, y, xscale, yscale, angle, alpha);
            return;
        case SpriteKind::Vector:
            Sprite_DrawVector(s, frame, colour, static_cast<float>(s->xOrigin), static_cast<float>(s->yOrigin), x, y,
                              xscale, yscale, angle, alpha);
            return;
        case SpriteKind::Bitmap:
            DrawFrameExt(s, frame, colour, static_cast<float>(s->xOrigin), static_cast<float>(s->yOrigin), x, y,
                         xscale, yscale, angle, alpha);
            return;
    }
}

void SpriteDrawSimple(const CSprite* s, int32_t frame, float x, float y) {
    ProfileSection section(ProfileMarker::SpriteDrawSimple);
    if (s == nullptr || s->frameCount <= 0) return;
    // The draw is unscaled, so the cull uses the bare cullRadius and, unlike SpriteDraw, does not
    // check 3D mode.
    if (!s->skeleton && !g_bSkipSpriteCulling && !Visible(x, y, static_cast<float>(s->cullRadius))) return;
    const int32_t f = Sprite_WrapIndex(frame, s->frameCount);
    // No instance reaches the skeleton drawer from here, and the wrapped frame doubles as its
    // image index.
    DrawSimpleFrame(s, f, nullptr, static_cast<float>(f), x, y);
}

void CSprite::DrawInstance(CInstance* instance) const {
    ProfileSection section(ProfileMarker::SpriteDraw);
    const SpriteInstanceState st = ReadInstance(instance);
    // Same cull as SpriteDraw, but on the values the reader supplied.
    if (!skeleton && !g_bSkipSpriteCulling && !Graphics_Get3DMode()) {
        const float r = static_cast<float>(cullRadius) * std::max(std::fabs(st.xscale), std::fabs(st.yscale));
        if (!Visible(st.x, st.y, r)) return;
    }
    if (frameCount <= 0) return;
    // The index is converted without the floor that SpriteDraw applies.
    const int32_t frame = Sprite_WrapIndex(Real_TruncToInt32(st.imageIndex), frameCount);
    switch (Kind()) {
        case SpriteKind::Skeleton:
            // Set only for the drawer call and cleared afterwards, so any SpriteDraw made during
            // the drawer call passes this instance on.
            Draw_CurrentInstance = instance;
            DrawSkeleton(this, instance, st.blend, st.imageIndex, st.x, st.y, st.xscale, st.yscale, st.angle,
                         st.alpha);
            Draw_CurrentInstance = nullptr;
            return;
        case SpriteKind::Vector:
            Sprite_DrawVector(this, frame, st.blend, static_cast<float>(xOrigin), static_cast<float>(yOrigin), st.x,
                              st.y, st.xscale, st.yscale, st.angle, st.alpha);
            return;
        case SpriteKind::Bitmap:
            DrawFrameExt(this, frame, st.blend, static_cast<float>(xOrigin), static_cast<float>(yOrigin), st.x, st.y,
                         st.xscale, st.yscale, st.angle, st.alpha);
            return;
    }
}

void CSprite::DrawInstanceSimple(CInstance* instance) const {
    ProfileSection section(ProfileMarker::SpriteDrawSimple);
    const SpriteInstanceState st = ReadInstance(instance);
    // Culls with the bare radius, ignoring scale, angle and 3D mode, as SpriteDrawSimple does.
    if (!skeleton && !g_bSkipSpriteCulling && !Visible(st.x, st.y, static_cast<float>(cullRadius))) return;
    if (frameCount <= 0) return;
    const int32_t frame = Sprite_WrapIndex(Real_TruncToInt32(st.imageIndex), frameCount);
    // Only skeletons publish the instance, and it is cleared straight after the draw.
    if (skeleton) Draw_CurrentInstance = instance;
    DrawSimpleFrame(this, frame, instance, st.imageIndex, st.x, st.y);
    if (skeleton) Draw_CurrentInstance = nullptr;
}

void CSprite::DrawPos(int32_t frame, uint32_t colour, float x1, float y1, float x2, float y2, float x3, float y3,
                      float x4, float y4, float alpha) const {
    // Only bitmap sprites with texture-page entries can be drawn to four free corners; sprites
    // drawn by page id, and other kinds, draw nothing.
    if (frameCount <= 0 || frames.empty() || Kind() != SpriteKind::Bitmap) return;
    const int32_t f = Sprite_WrapIndex(frame, frameCount);
    if (!TexturePageEntry_DrawPos(EntryOf(this, f), colour, x1, y1, x2, y2, x3, y3, x4, y4, alpha)) Failed(this);
}

void CSprite::DrawStretched(int32_t frame, uint32_t colour, float x, float y, float w, float h, float alpha) const {
    // Non-positive or NaN target sizes and empty sprites draw nothing, which also keeps the scale
    // divisions below finite.
    if (!(w > 0.0f) || !(h > 0.0f) || frameCount <= 0 || width <= 0 || height <= 0) return;
    const int32_t f = Sprite_WrapIndex(frame, frameCount);
    // E.g. a 32×16 sprite stretched to 64×64 gets scales 2 and 4; the origin is passed as 0 so (x,
    // y) is the top-left corner.
    const float xs = w / static_cast<float>(width), ys = h / static_cast<float>(height);
    switch (Kind()) {
        case SpriteKind::Vector:
            Sprite_DrawVector(this, f, colour, 0.0f, 0.0f, x, y, xs, ys, 0.0f, alpha);
            return;
        case SpriteKind::Bitmap:
            DrawFrameExt(this, f, colour, 0.0f, 0.0f, x, y, xs, ys, 0.0f, alpha);
            return;
        case SpriteKind::Skeleton:
            // Skeleton sprites are not stretched and draw nothing.
            return;
    }
}

void CSprite::DrawPart(int32_t frame, uint32_t colour, float left, float top, float w, float h, float x, float y,
                       float xscale, float yscale, float alpha) const {
    // Draws the left, top, w, h rectangle of a bitmap frame, unrotated and without culling.
    if (frameCount <= 0 || Kind() != SpriteKind::Bitmap) return;
    const int32_t f = Sprite_WrapIndex(frame, frameCount);
    const bool ok = !frames.empty()
                        ? TexturePageEntry_DrawPart(EntryOf(this, f), colour, left, top, w, h, x, y, xscale, yscale,
                                                    0.0f, alpha)
                        : TexturePage_DrawPart(PageOf(this, f), colour, left, top, w, h, x, y, xscale, yscale, 0.0f,
                                               alpha);
    if (!ok) Failed(this);
}

void CSprite::DrawGeneral(int32_t frame, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top,
                          float w, float h, float x, float y, float xscale, float yscale, float angle,
                          float alpha) const {
    if (frameCount <= 0 || Kind() != SpriteKind::Bitmap) return;
    const float radians = angle * kSpriteDrawDegreesToRadians;
    // Unlike SpriteDraw, this cull runs in 3D mode too.
    if (!g_bSkipSpriteCulling) {
        // Mirrored parts are estimated by the size of their scales.
        const float c = std::cos(radians), s = std::sin(radians);
        const float scale = std::max(std::fabs(xscale), std::fabs(yscale));
        // (cx, cy) is the rotated centre of the part and r half its diagonal; e.g. w 40, h 30,
        // scale 1, angle 0 gives centre (x + 20, y + 15) and r 25.
        const float cx = x + (c * w / 2.0f + s * h / 2.0f) * scale;
        const float cy = y - (s * w / 2.0f - c * h / 2.0f) * scale;
        const float r = std::sqrt(w * w + h * h) * scale / 2.0f;
        if (!Visible(cx, cy, r)) return;
    }
    const int32_t f = Sprite_WrapIndex(frame, frameCount);
    const bool ok = !frames.empty() ? TexturePageEntry_DrawGeneral(EntryOf(this, f), c1, c2, c3, c4, left, top, w, h,
                                                                   x, y, xscale, yscale, radians, alpha)
                                    : TexturePage_DrawGeneral(PageOf(this, f), c1, c2, c3, c4, left, top, w, h, x, y,
                                                              xscale, yscale, radians, alpha);
    if (!ok) Failed(this);
}

void CSprite::DrawTiled(int32_t frame, bool htiled, bool vtiled, uint32_t colour, float x, float y, float xscale,
                        float yscale, float areaLeft, float areaTop, float areaWidth, float areaHeight,
                        float alpha) const {
    if (frameCount <= 0) return;
    const int32_t f = Sprite_WrapIndex(frame, frameCount);
    const float xo = static_cast<float>(xOrigin), yo = static_cast<float>(yOrigin);
    // Vector sprites tile here, while bitmap tiling is left to the texture-page draws.
    if (Kind() == SpriteKind::Vector) {
        DrawVectorTiled(this, f, htiled, vtiled, colour, x, y, xscale, yscale, areaLeft, areaTop, areaWidth, areaHeight,
                        alpha);
        return;
    }
    if (Kind() != SpriteKind::Bitmap) return;
    // Only the page-id draw receives the area rectangle; the entry draw gets position, origin and
    // scales alone.
    const bool ok = !frames.empty()
                        ? TexturePageEntry_DrawTiled(EntryOf(this, f), htiled, vtiled, colour, xo, yo, x, y, xscale,
                                                     yscale, alpha)
                        : TexturePage_DrawTiled(PageOf(this, f), htiled, vtiled, colour, xo, yo, x, y, xscale, yscale,
                                                areaLeft, areaTop, areaWidth, areaHeight, alpha);
    if (!ok) Failed(this);
}

// The switch read by every culling draw in this file.
bool Sprite_CullingSkipped() { return g_bSkipSpriteCulling; }
void Sprite_SetCullingSkipped(bool skipped) { g_bSkipSpriteCulling = skipped; }
