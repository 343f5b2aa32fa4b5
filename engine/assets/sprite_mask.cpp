// Bounding boxes and collision masks of sprites, and the per-pixel tests the
// instance collisions run once two boxes (or a box and a shape) overlap.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "engine/assets/sprite.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/c_bitmap32.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/net/profiler.h"
#include "engine/script/value_number.h"

namespace {

// Masks are one byte per pixel per frame, row-major at the sprite's width, nonzero meaning solid,
// and masksBuilt marks them ready. They are expanded lazily from one-bit file rows, built from the
// owned bitmaps' top bytes, or built with a chosen box and shape by CreateCollisionMask. Every
// test first calls UnpackFileMasks, then maps room pixels back into frame space through the pose's
// position, origin, scales and angle, and reports a hit at once when the frame has no mask.
// Bounding boxes follow bboxMode: 2 keeps the box given to SetBoundingBox, 1 covers the whole
// frame, and otherwise the union of opaque pixels is used whenever bitmaps can be had.
constexpr float kSpriteMaskPi = 3.1415927f;
// Angles below this magnitude count as unrotated in Transformed and CollisionPoint, while
// PreciseCollision compares exactly with 0.
constexpr float kAngleEpsilon = 0.0001f;

// Sine and cosine of the angle used to map room offsets into the frame; the defaults mean no
// rotation.
struct Rotation {
    float s = 0.0f, c = 1.0f;
};

Rotation RotationOf(float angle) {
    // Negated because it is applied to room offsets to map them back into the unrotated frame.
    const float a = -angle * kSpriteMaskPi / 180.0f;
    return {std::sin(a), std::cos(a)};
}

// The mask a frame is tested against, or null when the sprite has none.
const uint8_t* MaskOf(const CSprite& s, int32_t frame) {
    // Masks not yet built count as no mask, so the tests report a hit; frames wrap by the number
    // of masks, not by frameCount.
    if (!s.masksBuilt || s.masks.empty()) return nullptr;
    const int32_t n = static_cast<int32_t>(s.masks.size());
    const auto& m = s.masks[static_cast<size_t>(Sprite_WrapIndex(frame, n))];
    // An empty per-frame vector also counts as no mask.
    return m.empty() ? nullptr : m.data();
}

bool InFrame(const CSprite& s, int32_t u, int32_t v) { return u >= 0 && u < s.width && v >= 0 && v < s.height; }

bool Solid(const CSprite& s, const uint8_t* mask, int32_t u, int32_t v) {
    // Pixels outside the frame are never solid; e.g. width 32 and (3, 2) read byte 2 * 32 + 3 =
    // 67.
    return InFrame(s, u, v) && mask[static_cast<size_t>(v) * static_cast<size_t>(s.width) + u] != 0;
}

// An offset from the pose's position (half-pixel centres) mapped into the
// frame. Mended: divided by a scale near 0 (a script sets any) the frame
// position lies beyond the int range or is not a number, and was converted
// with undefined behaviour; it gives INT32_MIN now, outside every frame.
void MapOffset(const CSprite& s, const SpriteMaskPose& p, const Rotation& r, float dx, float dy, int32_t* u,
               int32_t* v) {
    *u = Real_TruncToInt32(std::floor((r.s * dy + r.c * dx) / p.xscale + static_cast<float>(s.xOrigin)));
    *v = Real_TruncToInt32(std::floor((r.c * dy - r.s * dx) / p.yscale + static_cast<float>(s.yOrigin)));
}

// A room pixel of the shape tests mapped into the frame.
void MapPixel(const CSprite& s, const SpriteMaskPose& p, const Rotation& r, int32_t px, int32_t py, int32_t* u,
              int32_t* v) {
    // The pose position is moved back half a pixel, so pixel 10 under a pose at x 10 gives dx 0.5.
    const float dx = static_cast<float>(px) - (static_cast<float>(p.x) - 0.5f);
    const float dy = static_cast<float>(py) - (static_cast<float>(p.y) - 0.5f);
    MapOffset(s, p, r, dx, dy, u, v);
}

bool Transformed(const SpriteMaskPose& p) {
    // A mirrored scale such as -1 also counts as transformed and takes the float mapping.
    return p.xscale != 1.0f || p.yscale != 1.0f || std::fabs(p.angle) >= kAngleEpsilon;
}

// Whether a room pixel lies on a solid pixel of one side of PreciseCollision.
struct PreciseSide {
    const CSprite* sprite;
    const SpriteMaskPose* pose;
    const uint8_t* mask;
    // Reciprocal scales, so Hit multiplies instead of dividing.
    float rx, ry;
    Rotation rot;
    // 1 on a mirrored axis, added to the room offset in Hit.
    int32_t flipX, flipY;

    // The caller picks one path for the whole test: rotated maps through floats with a range check
    // before the cast, scaled scales the integer offset, and the plain path uses integer offsets
    // only.
    bool Hit(int32_t x, int32_t y, bool rotated, bool scaled) const {
        const CSprite& s = *sprite;
        const int32_t dx = x - pose->x + flipX, dy = y - pose->y + flipY;
        int32_t u, v;
        if (rotated) {
            const float fdx = static_cast<float>(dx), fdy = static_cast<float>(dy);
            const float fu = (rot.s * fdy + rot.c * fdx) * rx + static_cast<float>(s.xOrigin);
            const float fv = (rot.c * fdy - rot.s * fdx) * ry + static_cast<float>(s.yOrigin);
            // Checked in float before the cast, so out-of-range or NaN coordinates are rejected
            // without being converted.
            if (!(fu >= 0.0f && fu < static_cast<float>(s.width) && fv >= 0.0f && fv < static_cast<float>(s.height)))
                return false;
            u = static_cast<int32_t>(fu);
            v = static_cast<int32_t>(fv);
        } else if (scaled) {
            // Mended: rx and ry are the reciprocals of the scales, beyond the
            // int range near a scale of 0 (as MapOffset).
            u = Real_TruncToInt32(static_cast<float>(s.xOrigin) + static_cast<float>(dx) * rx);
            v = Real_TruncToInt32(static_cast<float>(dy) * ry + static_cast<float>(s.yOrigin));
        } else {
            // E.g. x 105, pose x 100 and origin 16 give u 21.
            u = x - pose->x + s.xOrigin;
            v = y - pose->y + s.yOrigin;
        }
        if (!InFrame(s, u, v)) return false;
        // A side with no mask is solid across its whole frame.
        return mask == nullptr || mask[static_cast<size_t>(v) * static_cast<size_t>(s.width) + u] != 0;
    }
};

PreciseSide SideOf(const CSprite* s, const SpriteMaskPose& p) {
    // rx and ry divide by the scales, so zero scales must be rejected first, as PreciseCollision
    // does.
    PreciseSide side{s, &p, MaskOf(*s, p.frame), 1.0f / p.xscale, 1.0f / p.yscale, RotationOf(p.angle), 0, 0};
    side.flipX = side.rx < 0.0f ? 1 : 0;
    side.flipY = side.ry < 0.0f ? 1 : 0;
    return side;
}

}  // namespace

// ---- Bounding box and flags ----

void CSprite::SetBoundingBoxMode(int32_t mode) {
    // Modes outside 0 to 2, or the current mode, are ignored; any change recomputes the box.
    if (mode < 0 || mode > 2 || mode == bboxMode) return;
    bboxMode = mode;
    ComputeBoundingBox();
}

void CSprite::SetBoundingBox(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Outside mode 2 the given box is ignored, since the other modes derive their own.
    if (bboxMode != 2) return;
    bboxLeft = left;
    bboxTop = top;
    bboxRight = right;
    bboxBottom = bottom;
}

void CSprite::ComputeBoundingBox() {
    // The cull radius is refreshed first, even when mode 2 then keeps the box as it is.
    ComputeCullRadius();
    if (bboxMode == 2) return;
    // Full-frame box for mode 1 and for sprites without transparency; e.g. 64×32 gives 0, 0, 63,
    // 31.
    if (bboxMode == 1 || !transparent) {
        bboxLeft = bboxTop = 0;
        bboxRight = width - 1;
        bboxBottom = height - 1;
    }
    if (frameCount == 0) bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
    // Vector, skeleton and mode-1 sprites stop at the box set so far.
    if (vector || bboxMode == 1 || skeleton) return;
    // Automatic: the union of the frames' opaque pixels, read back from the
    // texture pages when the sprite holds no bitmaps.
    if (owned.bitmaps.empty() && !BitmapsFromTextures()) owned.bitmaps.clear();
    if (owned.bitmaps.empty()) return;
    // Starting from opposite corners lets min and max grow to the union; if no bitmap reports
    // bounds the box ends as width - 1, height - 1, 0, 0.
    int32_t l = width - 1, t = height - 1, r = 0, b = 0;
    for (const auto& bitmap : owned.bitmaps) {
        int32_t* bounds = bitmap ? bitmap->GetOpaqueBounds() : nullptr;
        if (bounds == nullptr) continue;
        l = std::min(l, bounds[0]);
        t = std::min(t, bounds[1]);
        r = std::max(r, bounds[2]);
        b = std::max(b, bounds[3]);
        // The bounds array is freed here, after it has been read.
        MemoryManager::Free(bounds);
    }
    bboxLeft = l;
    bboxTop = t;
    bboxRight = r;
    bboxBottom = b;
}

void CSprite::SetPrecise(bool on) {
    if (on == precise) return;
    precise = on;
    // Only bitmap sprites rebuild; turning precise off leaves them with no masks, since
    // CreateMasks clears before it checks precise.
    if (Kind() == SpriteKind::Bitmap) CreateMasks();
}

// ---- Masks ----

void CSprite::UnpackFileMasks() const {
    // A const method that fills masks on first use; once masksBuilt is set it does nothing.
    if (masksBuilt || fileMasks == nullptr || fileMaskCount <= 0) return;
    const int32_t w = std::max(width, 0), h = std::max(height, 0);
    // File masks pack one bit per pixel with rows padded to whole bytes and frames back to back;
    // e.g. width 20 gives 3 bytes per row.
    const size_t rowBytes = (static_cast<size_t>(w) + 7) / 8;
    const uint8_t* packed = fileMasks;
    masks.assign(static_cast<size_t>(fileMaskCount), {});
    for (auto& mask : masks) {
        mask.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* row = packed + static_cast<size_t>(y) * rowBytes;
            for (int32_t x = 0; x < w; ++x)
                mask[static_cast<size_t>(y) * w + x] = (row[x / 8] >> (7 - (x % 8))) & 1u;
        }
        packed += rowBytes * static_cast<size_t>(h);
    }
    masksBuilt = true;
}

void CSprite::CreateMasks() {
    masks.clear();
    masksBuilt = false;
    // Solid-everywhere cases (no precision or no transparency) keep no masks, so MaskOf reports
    // none.
    if (Kind() != SpriteKind::Bitmap || frameCount < 1 || !precise || !transparent) return;
    // Game-file sprites keep their file masks.
    if (FramesFromFileOnly() || owned.bitmaps.empty()) return;
    const size_t pixels = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    // One mask per owned bitmap, and MaskOf wraps frames by that count.
    masks.assign(owned.bitmaps.size(), std::vector<uint8_t>(pixels, 0));
    for (size_t i = 0; i < owned.bitmaps.size(); ++i) {
        const CBitmap32* b = owned.bitmaps[i].get();
        if (b == nullptr || b->Pixels() == nullptr) continue;
        // Parts of a bitmap beyond the sprite's size are cropped; a smaller bitmap leaves the rest
        // of its mask clear.
        const int32_t w = std::min(width, b->GetWidth()), h = std::min(height, b->GetHeight());
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                masks[i][static_cast<size_t>(y) * width + x] = (b->Pixels()[y * b->GetWidth() + x] >> 24) != 0;
    }
    masksBuilt = true;
}

// Rebuilds box and masks from the owned bitmaps: mode picks the box (1 the whole frame, 2 the
// given sides clamped into the frame, else pixels above tolerance) and kind the shape (0 per
// pixel, 1 the box, 2 an ellipse, 3 a diamond).
void CSprite::CreateCollisionMask(bool separate, int32_t mode, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom, int32_t kind, uint32_t tolerance) {
    if (Kind() != SpriteKind::Bitmap) return;
    masks.clear();
    masksBuilt = false;
    // Sprites whose frames come only from the game file end with no masks here, and
    // UnpackFileMasks expands the file masks again on the next test.
    if (FramesFromFileOnly()) return;
    const int32_t w = std::max(width, 0), h = std::max(height, 0);
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    const int32_t frames = std::max(frameCount, 0);
    masks.assign(static_cast<size_t>(frames), std::vector<uint8_t>(pixels, 0));
    auto pixelAt = [&](int32_t f, int32_t x, int32_t y) -> uint32_t {
        // Frames without a bitmap, and pixels past a bitmap's edge, read as 0 and so are never
        // solid.
        if (f >= static_cast<int32_t>(owned.bitmaps.size())) return 0;
        const CBitmap32* b = owned.bitmaps[static_cast<size_t>(f)].get();
        if (b == nullptr || b->Pixels() == nullptr || x >= b->GetWidth() || y >= b->GetHeight()) return 0;
        return b->Pixels()[y * b->GetWidth() + x];
    };
    // The box.
    if (mode == 1) {
        bboxLeft = bboxTop = 0;
        bboxRight = w - 1;
        bboxBottom = h - 1;
    } else if (mode == 2) {
        // E.g. right 100 on a 64-wide frame becomes 63 and left -5 becomes 0; left may still
        // exceed right afterwards.
        auto clampTo = [](int32_t v, int32_t size) { return v < 0 ? 0 : (v >= size ? size - 1 : v); };
        bboxLeft = clampTo(left, w);
        bboxRight = clampTo(right, w);
        bboxTop = clampTo(top, h);
        bboxBottom = clampTo(bottom, h);
    } else {
        int32_t l = std::numeric_limits<int32_t>::max(), t = l;
        int32_t r = std::numeric_limits<int32_t>::min(), b = r;
        for (int32_t f = 0; f < frames; ++f)
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    if ((pixelAt(f, x, y) & 0xFF000000u) > tolerance) {
                        l = std::min(l, x);
                        t = std::min(t, y);
                        r = std::max(r, x);
                        b = std::max(b, y);
                    }
        // When no pixel passes, r stays below l and the box becomes all zeros.
        if (r < l) l = t = r = b = 0;
        bboxLeft = l;
        bboxTop = t;
        bboxRight = r;
        bboxBottom = b;
    }
    // Entries the sprite made for its own pages shrink to each frame's
    // visible pixels when the box is automatic.
    if (mode == 0 && !owned.entries.empty()) {
        for (int32_t f = 0; f < frames && f < static_cast<int32_t>(owned.entries.size()); ++f) {
            TexturePageEntry* e = owned.entries[static_cast<size_t>(f)].get();
            int32_t l = w, t = h, r = -1, b = -1;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    if ((pixelAt(f, x, y) & 0xFF000000u) != 0) {
                        l = std::min(l, x);
                        t = std::min(t, y);
                        r = std::max(r, x);
                        b = std::max(b, y);
                    }
            // A fully clear frame gets a 1×1 crop at offset 0.
            if (r < 0) {
                e->xOffset = e->yOffset = 0;
                e->cropWidth = e->cropHeight = 1;
                continue;
            }
            // The entry moves by the crop's corner and keeps only the visible span; e.g. visible
            // columns 4 to 11 give xOffset 4, x advanced by 4 and width 8.
            e->xOffset = static_cast<int16_t>(l);
            e->yOffset = static_cast<int16_t>(t);
            e->x = static_cast<int16_t>(e->x + l);
            e->y = static_cast<int16_t>(e->y + t);
            e->width = e->cropWidth = static_cast<int16_t>(r - l + 1);
            e->height = e->cropHeight = static_cast<int16_t>(b - t + 1);
        }
    }
    // The shapes.
    for (int32_t f = 0; f < frames; ++f) {
        std::vector<uint8_t>& m = masks[static_cast<size_t>(f)];
        if (kind == 0) {
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    m[static_cast<size_t>(y) * w + x] = (pixelAt(f, x, y) & 0xFF000000u) > tolerance;
        } else {
            // Shapes are centred on the box with radii measured to pixel edges; e.g. box 0 to 9
            // gives cx 4 and rx 4.5.
            const int32_t cx = (bboxLeft + bboxRight) / 2, cy = (bboxTop + bboxBottom) / 2;
            const float rx = static_cast<float>(cx - bboxLeft) + 0.5f, ry = static_cast<float>(cy - bboxTop) + 0.5f;
            for (int32_t y = bboxTop; y <= bboxBottom; ++y) {
                // The max keeps at least one column even when the box is inverted; pixels outside
                // the frame are skipped.
                for (int32_t x = bboxLeft; x <= std::max(bboxLeft, bboxRight); ++x) {
                    if (x < 0 || x >= w || y < 0 || y >= h) continue;
                    // Kind 1 fills the box; kinds 2 and 3 with a non-positive radius, and any
                    // other kind, stay clear.
                    bool solid = kind == 1;
                    if (kind == 2 && rx > 0.0f && ry > 0.0f) {
                        const float a = static_cast<float>(x - cx) / rx, b = static_cast<float>(y - cy) / ry;
                        // Inside the ellipse when the normalised distances give a² + b² < 1; the
                        // centre gives 0.
                        solid = a * a + b * b < 1.0f;
                    } else if (kind == 3 && rx > 0.0f && ry > 0.0f) {
                        const double a = std::fabs(static_cast<double>(static_cast<float>(x - cx) / rx));
                        const double b = std::fabs(static_cast<double>(static_cast<float>(y - cy) / ry));
                        // A diamond: |a| + |b| < 1, e.g. a 0.5 with b 0.4 is inside.
                        solid = a + b < 1.0;
                    }
                    m[static_cast<size_t>(y) * w + x] = solid;
                }
            }
        }
        // One shared outline: every later frame also holds frame 0's pixels.
        if (!separate && f > 0)
            for (size_t i = 0; i < m.size(); ++i) m[i] |= masks[0][i];
    }
    masksBuilt = true;
}

// ---- Tests ----

bool CSprite::CollisionPoint(const SpriteMaskPose& p, int32_t px, int32_t py) const {
    // File masks are expanded before any other check, even when the test then returns early.
    UnpackFileMasks();
    if (frameCount <= 0) return false;
    const uint8_t* mask = MaskOf(*this, p.frame);
    if (mask == nullptr) return true;
    const float dx = static_cast<float>(px) - (static_cast<float>(p.x) - 0.5f);
    const float dy = static_cast<float>(py) - (static_cast<float>(p.y) - 0.5f);
    int32_t u, v;
    // Unrotated poses divide by the scale directly; e.g. pose x 100, origin 16, scale 2, point
    // 110: dx 10.5, u = floor(16 + 5.25) = 21.
    if (std::fabs(p.angle) >= kAngleEpsilon) {
        MapOffset(*this, p, RotationOf(p.angle), dx, dy, &u, &v);
    } else {
        // Mended: converted with undefined behaviour near a scale of 0 (as
        // MapOffset).
        u = Real_TruncToInt32(std::floor(static_cast<float>(xOrigin) + dx / p.xscale));
        v = Real_TruncToInt32(std::floor(static_cast<float>(yOrigin) + dy / p.yscale));
    }
    return Solid(*this, mask, u, v);
}

bool CSprite::CollisionRectangle(const SpriteMaskPose& p, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom) const {
    UnpackFileMasks();
    if (frameCount <= 0) return false;
    const uint8_t* mask = MaskOf(*this, p.frame);
    if (mask == nullptr) return true;
    // Only the overlap of the pose's box and the rectangle is scanned, column by column.
    const int32_t x0 = std::max(p.bboxLeft, left), x1 = std::min(p.bboxRight, right);
    const int32_t y0 = std::max(p.bboxTop, top), y1 = std::min(p.bboxBottom, bottom);
    const bool transformed = Transformed(p);
    const Rotation r = RotationOf(p.angle);
    for (int32_t x = x0; x <= x1; ++x) {
        if (!transformed) {
            const float dx = static_cast<float>(x) - (static_cast<float>(p.x) - 0.5f);
            // Truncation toward zero maps anything in (-1, 1) to column 0; a negative u skips the
            // whole column. E.g. pose x 100, origin 16, x 100 gives dx 0.5 and u 16.
            const auto u = static_cast<int32_t>(static_cast<float>(xOrigin) + dx);
            if (u < 0) continue;
            for (int32_t y = y0; y <= y1; ++y) {
                const float dy = static_cast<float>(y) - (static_cast<float>(p.y) - 0.5f);
                const auto v = static_cast<int32_t>(dy + static_cast<float>(yOrigin));
                if (Solid(*this, mask, u, v)) return true;
            }
            continue;
        }
        for (int32_t y = y0; y <= y1; ++y) {
            int32_t u, v;
            MapPixel(*this, p, r, x, y, &u, &v);
            if (Solid(*this, mask, u, v)) return true;
        }
    }
    return false;
}

bool CSprite::CollisionEllipse(const SpriteMaskPose& p, int32_t left, int32_t top, int32_t right,
                               int32_t bottom) const {
    UnpackFileMasks();
    if (frameCount <= 0) return false;
    const uint8_t* mask = MaskOf(*this, p.frame);
    if (mask == nullptr) return true;
    // Integer halves: e.g. 10 to 21 gives centre 15 and radius 5.
    const float cx = static_cast<float>((left + right) / 2), cy = static_cast<float>((top + bottom) / 2);
    const float rx = static_cast<float>((right - left) / 2), ry = static_cast<float>((bottom - top) / 2);
    const int32_t x0 = std::max(p.bboxLeft, left), x1 = std::min(p.bboxRight, right);
    const int32_t y0 = std::max(p.bboxTop, top), y1 = std::min(p.bboxBottom, bottom);
    const bool transformed = Transformed(p);
    const Rotation r = RotationOf(p.angle);
    for (int32_t x = x0; x <= x1; ++x) {
        for (int32_t y = y0; y <= y1; ++y) {
            const float ey = (static_cast<float>(y) - cy) / ry, ex = (static_cast<float>(x) - cx) / rx;
            // The negated test also skips NaN, so a zero radius, giving infinity or 0/0, leaves no
            // pixel tested.
            if (!(ey * ey + ex * ex <= 1.0f)) continue;
            int32_t u, v;
            if (transformed) {
                MapPixel(*this, p, r, x, y, &u, &v);
            } else {
                // Integer offsets here, without the half-pixel shift the transformed path uses.
                u = x - p.x + xOrigin;
                v = y - p.y + yOrigin;
            }
            if (Solid(*this, mask, u, v)) return true;
        }
    }
    return false;
}

bool CSprite::CollisionLine(const SpriteMaskPose& p, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    UnpackFileMasks();
    if (frameCount <= 0) return false;
    const uint8_t* mask = MaskOf(*this, p.frame);
    if (mask == nullptr) return true;
    // Horizontal and vertical lines are tested as one-pixel-thick rectangles.
    if (x1 == x2 || y1 == y2) return CollisionRectangle(p, x1, std::min(y1, y2), x2, std::max(y1, y2));
    const Rotation r = RotationOf(p.angle);
    // Mended: the ends are any ints (a corner that is not a number reads as
    // INT32_MIN), and their differences overflowed; they are taken in 64
    // bits.
    const auto span = [](int32_t from, int32_t to) { return static_cast<float>(int64_t{to} - from); };
    // Steep lines step one row at a time and shallow ones one column, so each step moves at most
    // one pixel along the other axis.
    if (std::abs(int64_t{x2} - x1) < std::abs(int64_t{y2} - y1)) {
        // Walk the rows; the end with the smaller y anchors the line.
        const int32_t ax = y1 < y2 ? x1 : x2, ay = std::min(y1, y2);
        const int32_t bx = y1 < y2 ? x2 : x1, by = std::max(y1, y2);
        for (int32_t y = std::max(ay, p.bboxTop); y <= std::min(by, p.bboxBottom); ++y) {
            // The line's x at row y; e.g. from (0, 0) to (3, 10), row 5 gives lx 1.5.
            const float lx = static_cast<float>(ax) + span(ay, y) * span(ax, bx) / span(ay, by);
            const float dx = lx - (static_cast<float>(p.x) - 0.5f);
            const float dy = static_cast<float>(y) - (static_cast<float>(p.y) - 0.5f);
            int32_t u, v;
            MapOffset(*this, p, r, dx, dy, &u, &v);
            if (Solid(*this, mask, u, v)) return true;
        }
        return false;
    }
    // Shallow lines are anchored at the end with the smaller x.
    const int32_t ax = std::min(x1, x2), ay = x1 < x2 ? y1 : y2;
    const int32_t bx = std::max(x1, x2), by = x1 < x2 ? y2 : y1;
    for (int32_t x = std::max(ax, p.bboxLeft); x <= std::min(bx, p.bboxRight); ++x) {
        const float ly = static_cast<float>(ay) + span(ax, x) * span(ay, by) / span(ax, bx);
        const float dx = static_cast<float>(x) - (static_cast<float>(p.x) - 0.5f);
        const float dy = ly - (static_cast<float>(p.y) - 0.5f);
        int32_t u, v;
        MapOffset(*this, p, r, dx, dy, &u, &v);
        if (Solid(*this, mask, u, v)) return true;
    }
    return false;
}

bool PreciseCollision(const CSprite* a, const SpriteMaskPose& pa, const CSprite* b, const SpriteMaskPose& pb) {
    ProfileSection section(ProfileMarker::PreciseCollision);
    if (a == nullptr || b == nullptr || a->frameCount <= 0 || b->frameCount <= 0) return false;
    // Zero scales are rejected because SideOf takes their reciprocals.
    if (pa.xscale == 0.0f || pa.yscale == 0.0f || pb.xscale == 0.0f || pb.yscale == 0.0f) return false;
    a->UnpackFileMasks();
    b->UnpackFileMasks();
    // The two boxes must overlap, and only their intersection is scanned.
    const int32_t x0 = std::max(pa.bboxLeft, pb.bboxLeft), x1 = std::min(pa.bboxRight, pb.bboxRight);
    const int32_t y0 = std::max(pa.bboxTop, pb.bboxTop), y1 = std::min(pa.bboxBottom, pb.bboxBottom);
    if (x0 > x1 || y0 > y1) return false;
    const PreciseSide sa = SideOf(a, pa), sb = SideOf(b, pb);
    // The path is chosen once for both sides: if either is rotated, both use the float mapping.
    const bool rotated = pa.angle != 0.0f || pb.angle != 0.0f;
    const bool scaled = pa.xscale != 1.0f || pa.yscale != 1.0f || pb.xscale != 1.0f || pb.yscale != 1.0f;
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t y = y0; y <= y1; ++y)
            if (sa.Hit(x, y, rotated, scaled) && sb.Hit(x, y, rotated, scaled)) return true;
    return false;
}
