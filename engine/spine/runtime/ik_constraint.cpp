/*
 * Bends one bone, or a parent and its child, so that the end of the chain reaches a target's world
 * position, blended with the current pose by mix. Create resolves the setup's bones and target by
 * name in a skeleton, and Apply picks the one-bone or two-bone solver by bone count. Each solver
 * refreshes a bone's applied (local) values when they are marked stale. It then carries the target
 * into the space of the first bone's parent through FrameOf and solves the angles there. Results
 * are written through Bone_UpdateWorldTransformWith, the parent before the child in the two-bone
 * case.
 */
#include "engine/spine/runtime/ik_constraint.h"

#include <cmath>

#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/bone_data.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/ik_constraint_data.h"
#include "engine/spine/runtime/skeleton.h"

namespace {

// Pi as a float. The two-bone fallback uses it as the angle of the ellipse's nearest point.
constexpr float kPi = 3.1415927f;

// One step of a full turn in degrees, so only inputs within one turn of [-180, 180] end up inside
// it: 270 gives -90, but 600 gives 240.
float IkWrapDegrees(float r) {
    if (r > 180)
        r -= 360;
    else if (r < -180)
        r += 360;
    return r;
}

// The space a bone's applied position and rotation are expressed in: its
// parent's world matrix and origin, and the bone's applied position in it.
struct ParentFrame {
    // A point (lx, ly) of this space lies in world at (a*lx + b*ly + worldX, c*lx + d*ly +
    // worldY). The solvers invert this map to bring the target into the space.
    float a, b, c, d, worldX, worldY;
    float x, y;     // the bone's applied position in this space
    float yFactor;  // how the bone's own y axis is scaled in this space
};

// Mended: a constrained bone without a parent (the root) was solved through
// a parent that does not exist. The root's space is the skeleton's: world
// positions less the skeleton's position, divided by its x scale; the ratio
// of the y scale to the x scale (-1 while y grows downwards) then acts on the
// root's own y axis.
ParentFrame FrameOf(const Bone* bone) {
    ParentFrame frame;
    // With a parent, yFactor stays 1 because the parent's matrix already carries any y scale.
    if (const Bone* parent = bone->parent) {
        frame = {parent->a, parent->b, parent->c, parent->d, parent->worldX, parent->worldY, bone->ax, bone->ay, 1};
        return frame;
    }
    const Skeleton* skeleton = bone->skeleton;
    float sx = skeleton->scaleX;
    float sy = Bone_IsYDown() ? -skeleton->scaleY : skeleton->scaleY;
    // For example, scale (2, 2) with y growing downwards gives sy = -2 and k = -1, so the applied
    // y and the root's own y scale are both flipped.
    float k = sy / sx;
    // The matrix holds only the uniform x scale; the y to x ratio is carried by the position's y
    // and by yFactor instead.
    frame = {sx, 0, 0, sx, skeleton->x, skeleton->y, bone->ax, bone->ay * k, k};
    return frame;
}

}  // namespace

// Copies the setup's tunables into the instance, so later changes here leave data untouched. The
// bone array follows the order of data->bones.
IkConstraint* IkConstraint_Create(IkConstraintData* data, Skeleton* skeleton) {
    IkConstraint* self = SPINE_NEW(IkConstraint);
    self->data = data;
    self->bendDirection = data->bendDirection;
    self->compress = data->compress;
    self->stretch = data->stretch;
    self->mix = data->mix;
    self->bonesCount = data->bonesCount;
    self->bones = SPINE_CALLOC(Bone*, data->bonesCount);
    for (int32_t i = 0; i < data->bonesCount; ++i) self->bones[i] = Skeleton_FindBone(skeleton, data->bones[i]->name);
    self->target = data->target ? Skeleton_FindBone(skeleton, data->target->name) : nullptr;
    return self;
}

// Frees only the reference array and the record; the bones, the target and the setup data stay
// alive.
void IkConstraint_Dispose(IkConstraint* self) {
    SPINE_FREE(self->bones);
    SPINE_FREE(self);
}

void IkConstraint_Apply(IkConstraint* self) {
    // Without a target bone the pose is left as it is.
    if (!self->target) return;
    switch (self->bonesCount) {
        case 1:
            // Only the one-bone solver takes compress and the data's uniform flag; the two-bone
            // solver gets neither.
            IkConstraint_ApplyOneBone(self->bones[0], self->target->worldX, self->target->worldY, self->compress,
                                      self->stretch, self->data->uniform, self->mix);
            break;
        case 2:
            IkConstraint_ApplyTwoBones(self->bones[0], self->bones[1], self->target->worldX, self->target->worldY,
                                       self->bendDirection, self->stretch, self->mix);
            break;
        default:
            break;
    }
}

void IkConstraint_ApplyOneBone(Bone* bone, float targetX, float targetY, int32_t compress, int32_t stretch,
                               int32_t uniform, float alpha) {
    // The solver works from the applied values, so stale ones are rebuilt from the world matrix
    // first.
    if (!bone->appliedValid) Bone_UpdateAppliedTransform(bone);
    ParentFrame p = FrameOf(bone);
    // Inverse determinant of the parent frame, used to map a world point into that frame.
    float id = 1 / (p.a * p.d - p.b * p.c);
    float x = targetX - p.worldX, y = targetY - p.worldY;
    // Target relative to the bone's own position in the parent frame. With an identity parent at
    // the origin, a bone at (10, 0) and a target at (10, 10), this gives (0, 10), an angle of 90
    // degrees and rotationIK = 90 minus the shear and current rotation.
    float tx = (x * p.d - y * p.b) * id - p.x;
    float ty = (y * p.a - x * p.c) * id - p.y;
    float rotationIK = std::atan2(ty, tx) * kSpineRadDeg - bone->ashearX - bone->arotation;
    // A negative x scale points the bone's axis backwards, so the angle turns half a turn.
    if (bone->ascaleX < 0) rotationIK += 180;
    rotationIK = IkWrapDegrees(rotationIK);
    float sx = bone->ascaleX, sy = bone->ascaleY;
    if (compress || stretch) {
        float b = bone->data->length * sx;
        float dd = std::sqrt(tx * tx + ty * ty);
        // Compress only shrinks a bone longer than the distance. Stretch only grows one shorter
        // than it, and skips lengths near zero to avoid dividing by them.
        if ((compress && b > dd) || (stretch && dd > b && b > 0.0001f)) {
            // Blended scale factor: a length of 10, a distance of 15 and alpha 0.5 give s = (1.5 -
            // 1) * 0.5 + 1 = 1.25.
            float s = (dd / b - 1) * alpha + 1;
            sx *= s;
            if (uniform) sy *= s;
        }
    }
    // Only the rotation is blended by alpha; position and shear are kept, and the scale carries
    // any compress or stretch.
    Bone_UpdateWorldTransformWith(bone, bone->ax, bone->ay, bone->arotation + rotationIK * alpha, sx, sy, bone->ashearX,
                                  bone->ashearY);
}

void IkConstraint_ApplyTwoBones(Bone* parent, Bone* child, float targetX, float targetY, int32_t bendDirection,
                                int32_t stretch, float alpha) {
    // With no effect, only the child's world transform is recomputed and the parent is left
    // untouched.
    if (alpha == 0) {
        Bone_UpdateWorldTransform(child);
        return;
    }
    if (!parent->appliedValid) Bone_UpdateAppliedTransform(parent);
    if (!child->appliedValid) Bone_UpdateAppliedTransform(child);
    ParentFrame pp = FrameOf(parent);
    float px = pp.x, py = pp.y;
    // psy carries the root's yFactor, so a root's flipped y counts as a negative y scale. sx is
    // the parent's x scale that stretch may enlarge and that is written back.
    float psx = parent->ascaleX, psy = parent->ascaleY * pp.yFactor, sx = parent->ascaleX;
    float csx = child->ascaleX;
    int32_t o1, o2, s2;
    // Negative scales are folded into magnitudes. o1 adds half a turn to the parent, and s2 flips
    // the child's angle. psx = -1 with psy = 1 gives o1 = 180 and s2 = -1, while both negative
    // give s2 = 1.
    if (psx < 0) {
        psx = -psx;
        o1 = 180;
        s2 = -1;
    } else {
        o1 = 0;
        s2 = 1;
    }
    if (psy < 0) {
        psy = -psy;
        s2 = -s2;
    }
    if (csx < 0) {
        csx = -csx;
        o2 = 180;
    } else {
        o2 = 0;
    }
    float cx = child->ax, cy, cwx, cwy;
    float a = parent->a, b = parent->b, c = parent->c, d = parent->d;
    // The law-of-cosines solution needs equal x and y scale magnitudes; otherwise the child's
    // reach is an ellipse.
    bool uniform = std::fabs(psx - psy) <= 0.0001f;
    // Under non-uniform scale, the child's y offset is dropped and its world position comes from
    // its x offset alone.
    if (!uniform) {
        cy = 0;
        cwx = a * cx + parent->worldX;
        cwy = c * cx + parent->worldY;
    } else {
        cy = child->ay;
        cwx = a * cx + b * cy + parent->worldX;
        cwy = c * cx + d * cy + parent->worldY;
    }
    // From here a to d are the frame of the parent's parent, not the parent's own world matrix.
    a = pp.a;
    b = pp.b;
    c = pp.c;
    d = pp.d;
    float id = 1 / (a * d - b * c);
    float x = targetX - pp.worldX, y = targetY - pp.worldY;
    // Target relative to the parent's position in that frame; dd is its squared distance.
    float tx = (x * d - y * b) * id - px, ty = (y * a - x * c) * id - py;
    float dd = tx * tx + ty * ty;
    x = cwx - pp.worldX;
    y = cwy - pp.worldY;
    // The child's joint in the same frame; l1 is the parent-to-child distance and l2 the child's
    // length under its own x scale.
    float dx = (x * d - y * b) * id - px, dy = (y * a - x * c) * id - py;
    float l1 = std::sqrt(dx * dx + dy * dy), l2 = child->data->length * csx;
    float a1, a2;
    if (uniform) {
        l2 *= psx;
        // Cosine of the child's bend by the law of cosines. With l1 = l2 = 10 and dd = 200, it is
        // (200 - 100 - 100) / 200 = 0, so the bend is 90 degrees toward bendDirection.
        float cosine = (dd - l1 * l1 - l2 * l2) / (2 * l1 * l2);
        if (cosine < -1) {
            cosine = -1;
        } else if (cosine > 1) {
            cosine = 1;
            // Target past full reach: with stretch, the parent's x scale grows so that l1 + l2
            // meets the distance. A reach of 20, a distance of 30 and alpha 1 multiply sx by 1.5.
            if (stretch && l1 + l2 > 0.0001f) sx *= (std::sqrt(dd) / (l1 + l2) - 1) * alpha + 1;
        }
        a2 = std::acos(cosine) * static_cast<float>(bendDirection);
        a = l1 + l2 * cosine;
        b = l2 * std::sin(a2);
        // Angle to the target less the angle the bent child adds at the parent's joint.
        a1 = std::atan2(ty * a - tx * b, tx * a + ty * b);
    } else {
        // a and b are the radii of the ellipse the child's tip can trace around its joint; the
        // solution comes from a quadratic whose roots are the distances r along the line from the
        // parent.
        a = psx * l2;
        b = psy * l2;
        float aa = a * a, bb = b * b, ll = l1 * l1, ta = std::atan2(ty, tx);
        float c0 = bb * ll + aa * dd - aa * bb, c1 = -2 * bb * l1, c2 = bb - aa;
        d = c1 * c1 - 4 * c2 * c0;
        bool solved = false;
        if (d >= 0) {
            float q = std::sqrt(d);
            if (c1 < 0) q = -q;
            // Roots are taken as q / c2 and c0 / q with q = -(c1 + sign(c1) * sqrt(d)) / 2, which
            // keeps the subtraction from cancelling.
            q = -(c1 + q) / 2;
            float r0 = q / c2, r1 = c0 / q;
            float r = std::fabs(r0) < std::fabs(r1) ? r0 : r1;
            // The root with the smaller magnitude is used, and only when a point at that distance
            // can still reach the target, that is r * r <= dd.
            if (r * r <= dd) {
                y = std::sqrt(dd - r * r) * static_cast<float>(bendDirection);
                a1 = ta - std::atan2(y, r);
                a2 = std::atan2(y / psy, (r - l1) / psx);
                solved = true;
            }
        }
        if (!solved) {
            // Unreachable target: the candidates are the nearest and farthest points on the
            // ellipse, first at angles pi (l1 - a) and 0 (l1 + a).
            float minAngle = kPi, minX = l1 - a, minDist = minX * minX, minY = 0;
            float maxAngle = 0, maxX = l1 + a, maxDist = maxX * maxX, maxY = 0;
            // The angle where the ellipse's distance from the parent has its other extreme; it
            // exists only when this cosine lies within [-1, 1].
            c = -a * l1 / (aa - bb);
            if (c >= -1 && c <= 1) {
                c = std::acos(c);
                x = a * std::cos(c) + l1;
                y = b * std::sin(c);
                d = x * x + y * y;
                if (d < minDist) {
                    minAngle = c;
                    minDist = d;
                    minX = x;
                    minY = y;
                }
                if (d > maxDist) {
                    maxAngle = c;
                    maxDist = d;
                    maxX = x;
                    maxY = y;
                }
            }
            // A target nearer than the mean of the two squared distances takes the nearest
            // configuration, else the farthest.
            if (dd <= (minDist + maxDist) * 0.5f) {
                a1 = ta - std::atan2(minY * static_cast<float>(bendDirection), minX);
                a2 = minAngle * static_cast<float>(bendDirection);
            } else {
                a1 = ta - std::atan2(maxY * static_cast<float>(bendDirection), maxX);
                a2 = maxAngle * static_cast<float>(bendDirection);
            }
        }
    }
    // Angle of the child's offset within the parent. It is taken off the parent and given back to
    // the child, so the chain rather than the offset is aimed.
    float os = std::atan2(cy, cx) * static_cast<float>(s2);
    float rotation = parent->arotation;
    // To degrees, then the folded half turn, then relative to the current rotation, so that alpha
    // blends from the current pose.
    a1 = (a1 - os) * kSpineRadDeg + static_cast<float>(o1) - rotation;
    a1 = IkWrapDegrees(a1);
    // The parent's shear is written as zero, and sx may carry the stretch from above.
    Bone_UpdateWorldTransformWith(parent, parent->ax, parent->ay, rotation + a1 * alpha, sx, parent->ascaleY, 0, 0);
    rotation = child->arotation;
    // The child's shear is removed and s2 undoes the folded negative scales before blending.
    a2 = ((a2 + os) * kSpineRadDeg - child->ashearX) * static_cast<float>(s2) + static_cast<float>(o2) - rotation;
    a2 = IkWrapDegrees(a2);
    // The child is placed at (cx, cy), so under non-uniform parent scale it ends up on the
    // parent's x axis.
    Bone_UpdateWorldTransformWith(child, cx, cy, rotation + a2 * alpha, child->ascaleX, child->ascaleY, child->ashearX,
                                  child->ashearY);
}
