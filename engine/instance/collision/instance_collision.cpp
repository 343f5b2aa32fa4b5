// Collision tests of one instance against another instance, a point, a
// rectangle, an ellipse and a segment.
#include "engine/instance/collision/instance_collision.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/sprite.h"
#include "engine/instance/bounding_box.h"
#include "engine/instance/collision_options.h"
#include "engine/instance/instance.h"
#include "engine/instance/collision/rotated_box.h"
#include "engine/net/profiler.h"
#include "engine/script/value_number.h"
#include "engine/spine/skeleton_instance.h"

namespace {

// The pose every skeleton call receives: the frame, position, scales and angle as the instance
// holds them now, passed by value.
SkeletonPose PoseOf(const CInstance* i) {
    return {i->imageIndex, i->x, i->y, i->imageXScale, i->imageYScale, i->imageAngle};
}

// The mask pose of a per-pixel test, the position converted by `round`.
SpriteMaskPose MaskPose(const CInstance* i, int32_t (*round)(float)) {
    // Only the position goes through `round`; the frame is truncated, and the box, scales and
    // angle are copied unchanged. Collision_Instance passes Collision_Round, while the shape tests
    // pass Nearest, so the two kinds of test may place the same mask differently.
    SpriteMaskPose p;
    // Mended: an index beyond the int range or not a number (a script sets
    // any) was converted with undefined behaviour.
    p.frame = Real_TruncToInt32(i->imageIndex);
    p.bboxLeft = i->bboxLeft;
    p.bboxTop = i->bboxTop;
    p.bboxRight = i->bboxRight;
    p.bboxBottom = i->bboxBottom;
    p.x = round(i->x);
    p.y = round(i->y);
    p.xscale = i->imageXScale;
    p.yscale = i->imageYScale;
    p.angle = i->imageAngle;
    return p;
}

// A plain function, so it can be handed to MaskPose as `round`. The shape tests then round the
// mask position and the query coordinates the same way.
int32_t Nearest(float v) { return Collision_Nearest(v); }

// The skeleton, when the sprite needs one, poses the box; then a box that
// is out of date is computed.
void Prepare(CInstance* i) {
    const CSprite* sprite = Sprite_Data(i->spriteIndex);
    if (sprite && sprite->skeleton) i->GetSkeleton();
    if (i->skeleton) {
        int32_t box[4];
        // A box taken from the skeleton also sets PreciseMask and clears BBoxDirty, so the
        // recomputation below does not overwrite it. When the skeleton gives no box, the ordinary
        // computation decides.
        if (Skeleton_GetBoundingBox(i->skeleton, PoseOf(i), box)) {
            i->bboxLeft = box[0];
            i->bboxTop = box[1];
            i->bboxRight = box[2];
            i->bboxBottom = box[3];
            i->flags |= InstanceFlag::PreciseMask;
            i->flags &= ~InstanceFlag::BBoxDirty;
        }
    }
    if (i->flags & InstanceFlag::BBoxDirty) Compute_BoundingBox(i, true);
}

// Boxes are inclusive pixel ranges, so sharing a column counts. A box ending at column 10 touches
// one starting at 10, not one starting at 11.
bool BoxesTouch(const CInstance* a, const CInstance* b) {
    return a->bboxRight >= b->bboxLeft && b->bboxRight >= a->bboxLeft && a->bboxBottom >= b->bboxTop &&
           b->bboxBottom >= a->bboxTop;
}

// The mask sprite when it exists and has frames.
const CSprite* UsableMask(const CInstance* i) {
    const CSprite* s = Sprite_Data(i->MaskSprite());
    return s && s->frameCount > 0 ? s : nullptr;
}

// `a` is the instance whose skeleton is tested and `b` is the other. Only b's mask sprite is
// looked up; a's shape comes from its skeleton.
bool SkeletonAgainst(CInstance* a, CInstance* b, bool precise) {
    Prepare(a);
    Prepare(b);
    if (!BoxesTouch(a, b)) return false;
    const CSprite* mask = Sprite_Data(b->MaskSprite());
    if (!mask) return false;
    // Without precision, a mask with frames is enough once the boxes touch. A mask without frames
    // never collides.
    if (mask->frameCount <= 0 || !precise) return mask->frameCount > 0;
    const CSprite* own = Sprite_Data(a->spriteIndex);
    // When neither a's sprite nor b's mask is precise, touching boxes are the answer.
    if (!(own && own->precise) && !mask->precise) return true;
    if (b->skeleton) return Skeleton_CollisionSkeleton(a->skeleton, PoseOf(a), b->skeleton, PoseOf(b));
    return Skeleton_CollisionMask(a->skeleton, PoseOf(a), mask, MaskPose(b, Collision_Round));
}

// The segment clipped to the box's columns; false when it misses the box's rows.
struct Clipped {
    float xa, ya, xb, yb;
};

}  // namespace

// An instance never collides with itself, and a deleted instance collides with nothing.
bool Collision_Instance(CInstance* a, CInstance* b, bool precise) {
    ProfileSection section(ProfileMarker::Collision_Instance);
    if (a == b || (a->flags & InstanceFlag::Deleted) || (b->flags & InstanceFlag::Deleted)) return false;
    // A skeleton without a mask override is tested first. If only b has one, the roles swap, so
    // SkeletonAgainst always gets the skeleton first.
    if (a->GetSkeleton() && a->maskIndex < 0) return SkeletonAgainst(a, b, precise);
    if (b->GetSkeleton() && b->maskIndex < 0) return SkeletonAgainst(b, a, precise);
    Prepare(a);
    Prepare(b);
    if (!BoxesTouch(a, b)) return false;
    const CSprite* ma = UsableMask(a);
    const CSprite* mb = UsableMask(b);
    if (!ma || !mb) return false;
    const bool eitherPrecise = ma->precise || mb->precise;
    // Touching boxes settle it when neither mask is a rotated rectangle and either precision is
    // not asked for or neither mask is precise.
    if (!ma->rotatedRect && !mb->rotatedRect && (!precise || !eitherPrecise)) return true;
    RotatedBox ra, rb;
    RotatedBox_Build(a, &ra);
    RotatedBox_Build(b, &rb);
    // Both rotated boxes are built even when only one mask is rotated.
    if (!RotatedBox_Overlap(ra, rb)) return false;
    if (!precise || !eitherPrecise) return true;
    return PreciseCollision(ma, MaskPose(a, Collision_Round), mb, MaskPose(b, Collision_Round));
}

// The box is half-open in floats. With left 3 and right 5, px from 3.0 to 5.999 passes and 6.0 is
// rejected.
bool CInstance::CollisionPoint(bool precise, float px, float py) {
    Prepare(this);
    if (px >= static_cast<float>(bboxRight + 1) || px < static_cast<float>(bboxLeft) ||
        py >= static_cast<float>(bboxBottom + 1) || py < static_cast<float>(bboxTop) || (flags & InstanceFlag::Deleted)) {
        return false;
    }
    const CSprite* mask = UsableMask(this);
    if (!mask) return false;
    if (mask->rotatedRect) {
        RotatedBox box;
        RotatedBox_Build(this, &box);
        if (!RotatedBox_ContainsPoint(box, px, py)) return false;
    }
    // Here precision follows the mask sprite's flag; the rectangle, ellipse and line tests follow
    // the instance's PreciseMask flag instead.
    if (!(precise && mask->precise)) return true;
    if (skeleton) return Skeleton_CollisionPoint(skeleton, PoseOf(this), px, py);
    return mask->CollisionPoint(MaskPose(this, Nearest), Nearest(px), Nearest(py));
}

namespace {

// The four box rejections shared by the rectangle and the ellipse.
bool OutsideBox(const CInstance* i, float x1, float y1, float x2, float y2) {
    // The same half-open rule applies to the span of the shape's corners, in either corner order.
    return std::min(x1, x2) >= static_cast<float>(i->bboxRight + 1) || std::max(x1, x2) < static_cast<float>(i->bboxLeft) ||
           std::min(y1, y2) >= static_cast<float>(i->bboxBottom + 1) || std::max(y1, y2) < static_cast<float>(i->bboxTop) ||
           (i->flags & InstanceFlag::Deleted);
}

}  // namespace

bool CInstance::CollisionRectangle(bool precise, float x1, float y1, float x2, float y2) {
    Prepare(this);
    if (OutsideBox(this, x1, y1, x2, y2)) return false;
    const CSprite* mask = UsableMask(this);
    if (!mask) return false;
    if (mask->rotatedRect) {
        RotatedBox box;
        RotatedBox_Build(this, &box);
        // The query rectangle as a box with corners (x1,y1), (x2,y1), (x2,y2), (x1,y2).
        const RotatedBox rect{{x1, x2, x2, x1}, {y1, y1, y2, y2}};
        if (!RotatedBox_Overlap(box, rect)) return false;
    }
    if (!(precise && (flags & InstanceFlag::PreciseMask))) return true;
    if (skeleton) return Skeleton_CollisionRectangle(skeleton, PoseOf(this), x1, y1, x2, y2);
    return mask->CollisionRectangle(MaskPose(this, Nearest), Nearest(std::min(x1, x2)), Nearest(std::min(y1, y2)),
                                    Nearest(std::max(x1, x2)), Nearest(std::max(y1, y2)));
}

bool CInstance::CollisionEllipse(bool precise, float x1, float y1, float x2, float y2) {
    Prepare(this);
    if (OutsideBox(this, x1, y1, x2, y2)) return false;
    // Rounded extents. If either collapses, for example x1 = 2.2 and x2 = 2.4 both rounding to 2,
    // the ellipse is tested as a rectangle.
    const int32_t xl = Nearest(std::min(x1, x2)), xr = Nearest(std::max(x1, x2));
    const int32_t yt = Nearest(std::min(y1, y2)), yb = Nearest(std::max(y1, y2));
    if (xl == xr || yt == yb) return CollisionRectangle(precise, x1, y1, x2, y2);
    const float cx = (x1 + x2) * 0.5f, cy = (y1 + y2) * 0.5f;
    // The ellipse can pass the box test and still miss the box only when its centre lies outside
    // both the box's columns and its rows. Only then are the box corners tried.
    const bool outsideColumns = cx < static_cast<float>(bboxLeft) || cx > static_cast<float>(bboxRight);
    const bool outsideRows = cy < static_cast<float>(bboxTop) || cy > static_cast<float>(bboxBottom);
    if (outsideColumns && outsideRows) {
        // The corner region: one of the box's corners must lie in the ellipse.
        // The halves are whole pixels toward zero; an extent of one pixel
        // has a half of 0.5, not 0.
        const int32_t gx = (xr + xl) / 2, gy = (yb + yt) / 2;
        const int32_t hx = (xr - xl) / 2, hy = (yb - yt) / 2;
        const double rx = hx != 0 ? hx : 0.5, ry = hy != 0 ? hy : 0.5;
        auto inside = [&](int32_t px, int32_t py) {
            const double u = (px - gx) / rx, v = (py - gy) / ry;
            return u * u + v * v <= 1.0;
        };
        if (!inside(bboxLeft, bboxTop) && !inside(bboxLeft, bboxBottom) && !inside(bboxRight, bboxTop) &&
            !inside(bboxRight, bboxBottom)) {
            return false;
        }
    }
    const CSprite* mask = UsableMask(this);
    if (!mask) return false;
    if (mask->rotatedRect) {
        RotatedBox box;
        RotatedBox_Build(this, &box);
        // The radii come from the unrounded corners, while the corner check above used the rounded
        // ones.
        if (!RotatedBox_TouchesEllipse(box, cx, cy, std::fabs(x1 - x2) * 0.5, std::fabs(y2 - y1) * 0.5)) return false;
    }
    if (!(precise && (flags & InstanceFlag::PreciseMask))) return true;
    if (skeleton) return Skeleton_CollisionEllipse(skeleton, PoseOf(this), x1, y1, x2, y2);
    return mask->CollisionEllipse(MaskPose(this, Nearest), xl, yt, xr, yb);
}

bool CInstance::CollisionLine(bool precise, float x1, float y1, float x2, float y2) {
    Prepare(this);
    const float left = static_cast<float>(bboxLeft), right = static_cast<float>(bboxRight);
    const float top = static_cast<float>(bboxTop), bottom = static_cast<float>(bboxBottom);
    // The same half-open rejection as the point test, applied to the segment's span.
    if (std::min(x1, x2) >= right + 1.0f || left > std::max(x1, x2) || std::min(y1, y2) >= bottom + 1.0f ||
        top > std::max(y1, y2) || (flags & InstanceFlag::Deleted)) {
        return false;
    }
    // The ends are ordered so that xa <= xb; both clips below depend on that.
    Clipped c{x1, y1, x2, y2};
    if (x2 < x1) c = {x2, y2, x1, y1};
    if (left > c.xa) {
        // The slope is (dy + 1) / (dx + 1). For (0,0) to (9,9) with left = 3, ya becomes 0 + 3 *
        // 10 / 10 = 3.
        c.ya = c.ya + (left - c.xa) * (c.yb - c.ya + 1.0f) / (c.xb - c.xa + 1.0f);
        c.xa = left;
    }
    if (right + 1.0f < c.xb) {
        // The end is moved back to column right + 1 along the same slope.
        c.yb = c.yb + (c.yb - c.ya + 1.0f) / (c.xb - c.xa + 1.0f) * (right + 1.0f - c.xb);
        c.xb = right + 1.0f;
    }
    // After clipping, a segment with both ends above the top row, or both at or below bottom + 1,
    // misses the box.
    if ((c.ya < top && c.yb < top) || (c.ya >= bottom + 1.0f && c.yb >= bottom + 1.0f)) return false;
    const CSprite* mask = UsableMask(this);
    if (!mask) return false;
    if (mask->rotatedRect) {
        RotatedBox box;
        RotatedBox_Build(this, &box);
        // The rotated box is tested against the clipped segment, not the original one.
        if (!RotatedBox_TouchesSegment(box, c.xa, c.ya, c.xb, c.yb)) return false;
    }
    if (!(precise && (flags & InstanceFlag::PreciseMask))) return true;
    if (skeleton) return Skeleton_CollisionLine(skeleton, PoseOf(this), c.xa, c.ya, c.xb, c.yb);
    // The clipped ends are rounded with Nearest, like the mask position.
    return mask->CollisionLine(MaskPose(this, Nearest), Nearest(c.xa), Nearest(c.ya), Nearest(c.xb), Nearest(c.yb));
}
