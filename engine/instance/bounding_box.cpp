/*
 * Computes an instance's inclusive integer bounding box from its mask sprite's box and origin,
 * scaled and, when the angle is non-zero, rotated about the instance's position. Rounding follows
 * the collision option. The result replaces the instance's box fields, the precise-mask flag
 * follows the sprite, and the out-of-date flag is cleared. With `update`, the box from before the
 * call is handed on to the spatial index.
 */
#include "engine/instance/bounding_box.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/sprite.h"
#include "engine/instance/collision.h"
#include "engine/instance/collision_options.h"
#include "engine/instance/instance.h"
#include "engine/net/profiler.h"

namespace {

// The last pixel before a rounded edge. Mended: an edge rounded to the
// bottom of the int range (a position no room holds: NaN, infinite or huge)
// stays there instead of overflowing.
int32_t BoxEdgeBefore(int32_t edge) { return edge == INT32_MIN ? edge : edge - 1; }

}  // namespace

void Compute_BoundingBox(CInstance* inst, bool update) {
    ProfileSection section(ProfileMarker::Compute_BoundingBox);
    // Saved before any field is overwritten so the index can find and move the instance's entry.
    const int32_t old[4] = {inst->bboxLeft, inst->bboxTop, inst->bboxRight, inst->bboxBottom};
    const CSprite* sprite = Sprite_Data(inst->MaskSprite());
    if (!sprite) {
        // Mended: a position that is not a finite number in the int range was
        // cast as it was, which is undefined.
        inst->bboxLeft = inst->bboxRight = Real_TruncToInt32(inst->x);
        inst->bboxTop = inst->bboxBottom = Real_TruncToInt32(inst->y);
        inst->flags &= ~(InstanceFlag::PreciseMask | InstanceFlag::BBoxDirty);
        return;
    }
    const float l = static_cast<float>(sprite->bboxLeft), t = static_cast<float>(sprite->bboxTop);
    const float r = static_cast<float>(sprite->bboxRight), b = static_cast<float>(sprite->bboxBottom);
    const float ox = static_cast<float>(sprite->xOrigin), oy = static_cast<float>(sprite->yOrigin);
    const float xs = inst->imageXScale, ys = inst->imageYScale;
    const float x = inst->x, y = inst->y;
    const bool truncate = Collision_Truncates();
    const auto Round = [truncate](float v) { return Collision_RoundWith(v, truncate); };
    if (inst->imageAngle != 0.0f) {
        const float x0 = (std::min(l, r) - ox) * xs;
        // The +1 makes the far edges exclusive; BoxEdgeBefore below turns them back into inclusive
        // pixels.
        const float x1 = (std::max(l, r) - ox + 1.0f) * xs;
        const float y0 = (std::min(t, b) - oy) * ys;
        const float y1 = (std::max(t, b) - oy + 1.0f) * ys;
        const float a = inst->imageAngle * 3.1415927f / 180.0f;
        const float c = std::cos(a), s = std::sin(a);
        // The rotated corners' extremes: each axis adds the smallest or largest of its two
        // independent terms.
        inst->bboxLeft = Round(x + std::min(x0 * c, x1 * c) + std::min(y0 * s, y1 * s));
        inst->bboxRight = BoxEdgeBefore(Round(x + std::max(x0 * c, x1 * c) + std::max(y0 * s, y1 * s)));
        inst->bboxTop = Round(y + std::min(y0 * c, y1 * c) - std::max(x0 * s, x1 * s));
        inst->bboxBottom = BoxEdgeBefore(Round(y + std::max(y0 * c, y1 * c) - std::min(x0 * s, x1 * s)));
    } else {
        int32_t left = Round((l - ox) * xs + x);
        // Width is added to the rounded left so the width stays exact: l=0, r=15, ox=8, xs=1,
        // x=100 gives left 92, right 108, stored as 107.
        int32_t right = Round((r + 1.0f - l) * xs + static_cast<float>(left));
        // A negative scale puts right before left; the swap restores the order.
        if (right < left) std::swap(left, right);
        int32_t top = Round((t - oy) * ys + y);
        int32_t bottom = Round((b + 1.0f - t) * ys + static_cast<float>(top));
        if (bottom < top) std::swap(top, bottom);
        inst->bboxLeft = left;
        inst->bboxTop = top;
        inst->bboxRight = BoxEdgeBefore(right);
        inst->bboxBottom = BoxEdgeBefore(bottom);
    }
    if (sprite->precise) {
        inst->flags |= InstanceFlag::PreciseMask;
    } else {
        inst->flags &= ~InstanceFlag::PreciseMask;
    }
    inst->flags &= ~InstanceFlag::BBoxDirty;
    // Without `update` only the fields change; the index is left untouched.
    if (update) Collision_UpdateTreeEntry(inst, old);
}
