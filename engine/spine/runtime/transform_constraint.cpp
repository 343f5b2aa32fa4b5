/*
 * Pulls each constrained bone's rotation, position, scale and shear toward a target bone's. Create
 * resolves the data's bone and target names against a skeleton into live bones, and Apply picks
 * one of four variants from the data's local and relative flags. The world variants edit the
 * bone's world matrix (a, b, c, d, worldX, worldY) in place and clear appliedValid so the local
 * values are derived again later. The local variants first refresh the applied values of target
 * and bone when they are not valid, blend them, and rebuild the world transform through
 * Bone_UpdateWorldTransformWith.
 */
#include "engine/spine/runtime/transform_constraint.h"

#include <cmath>

#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/bone_data.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/transform_constraint_data.h"

namespace {

// Pi and two pi in single precision; the world variants work in radians.
constexpr float kTransformPi = 3.1415927f;
constexpr float kTransformPi2 = 6.2831855f;

// Removes at most one turn, so only inputs within -3 pi..3 pi land in -pi..pi; for example 4
// becomes 4 - 6.2831855 = -2.2831855.
float WrapRadians(float r) {
    if (r > kTransformPi)
        r -= kTransformPi2;
    else if (r < -kTransformPi)
        r += kTransformPi2;
    return r;
}

// Into -180..180 degrees, whatever the number of turns.
float TransformWrapDegrees(float r) {
    // Worked case: 270 gives turns 0.75, 16384.5 - 0.75 = 16383.75, cut to 16383, so 270 - 1 * 360
    // = -90; -270 gives 16385.25, cut to 16385, so -270 + 360 = 90. The count stays a double
    // throughout, so no integer conversion limits the size of the angle.
    float turns = r / 360;
    double whole = std::trunc(16384.499999999996 - static_cast<double>(turns));
    return r - static_cast<float>((16384 - whole) * 360);
}

// Left-multiplies the 2x2 world matrix by a rotation of r radians, turning both axis columns (a,
// c) and (b, d) by the same angle; worldX and worldY are untouched.
void RotateWorld(Bone* bone, float r) {
    float co = std::cos(r), s = std::sin(r);
    float a = bone->a, b = bone->b, c = bone->c, d = bone->d;
    bone->a = co * a - s * c;
    bone->b = co * b - s * d;
    bone->c = s * a + co * c;
    bone->d = s * b + co * d;
}

// The offsets in signed radians: a mirrored target turns the other way.
float ReflectFactor(const Bone* target) {
    // The sign of the target's determinant decides it; a zero determinant counts as mirrored.
    // Multiplying by kSpineDegRad also turns the data's degree offsets into radians.
    return target->a * target->d - target->b * target->c > 0 ? kSpineDegRad : -kSpineDegRad;
}

}  // namespace

// The mixes are copied from the data, so a pose can change them without touching the shared setup.
// A null data target leaves target null, which makes Apply do nothing.
TransformConstraint* TransformConstraint_Create(TransformConstraintData* data, Skeleton* skeleton) {
    TransformConstraint* self = SPINE_NEW(TransformConstraint);
    self->data = data;
    self->rotateMix = data->rotateMix;
    self->translateMix = data->translateMix;
    self->scaleMix = data->scaleMix;
    self->shearMix = data->shearMix;
    self->bonesCount = data->bonesCount;
    // One slot per data bone, filled by name lookup below; Dispose frees it.
    self->bones = SPINE_CALLOC(Bone*, data->bonesCount);
    for (int32_t i = 0; i < data->bonesCount; ++i) self->bones[i] = Skeleton_FindBone(skeleton, data->bones[i]->name);
    self->target = data->target ? Skeleton_FindBone(skeleton, data->target->name) : nullptr;
    return self;
}

// Frees only the pointer array and the record; the bones, the target and the data are not released
// here.
void TransformConstraint_Dispose(TransformConstraint* self) {
    SPINE_FREE(self->bones);
    SPINE_FREE(self);
}

void TransformConstraint_Apply(TransformConstraint* self) {
    if (!self->target) return;
    if (self->data->local) {
        if (self->data->relative)
            TransformConstraint_ApplyRelativeLocal(self);
        else
            TransformConstraint_ApplyAbsoluteLocal(self);
    } else {
        if (self->data->relative)
            TransformConstraint_ApplyRelativeWorld(self);
        else
            TransformConstraint_ApplyAbsoluteWorld(self);
    }
}

// Absolute world: each component moves from the bone's world value toward the target's, by its
// mix.
void TransformConstraint_ApplyAbsoluteWorld(TransformConstraint* self) {
    const TransformConstraintData* data = self->data;
    const Bone* target = self->target;
    float ta = target->a, tb = target->b, tc = target->c, td = target->d;
    float reflect = ReflectFactor(target);
    float offsetRotation = data->offsetRotation * reflect, offsetShearY = data->offsetShearY * reflect;
    for (int32_t i = 0; i < self->bonesCount; ++i) {
        Bone* bone = self->bones[i];
        bool modified = false;
        if (self->rotateMix != 0) {
            // Difference of the two x-axis angles plus the offset. Target at 90 degrees, bone at
            // 0, mix 0.5: the bone turns 45 degrees.
            float r = std::atan2(tc, ta) - std::atan2(bone->c, bone->a) + offsetRotation;
            RotateWorld(bone, WrapRadians(r) * self->rotateMix);
            modified = true;
        }
        if (self->translateMix != 0) {
            float x, y;
            // The offset is a point in the target's local space, carried into world space before
            // the lerp.
            Bone_LocalToWorld(target, data->offsetX, data->offsetY, &x, &y);
            bone->worldX += (x - bone->worldX) * self->translateMix;
            bone->worldY += (y - bone->worldY) * self->translateMix;
            modified = true;
        }
        if (self->scaleMix > 0) {
            // The factor (s + (ts - s + offset) * mix) / s gives the x axis the blended length: s
            // = 2, ts = 4, offset 0, mix 0.5 gives 3 / 2 = 1.5, length 3. At or below 0.00001 the
            // factor stays s itself.
            float s = std::sqrt(bone->a * bone->a + bone->c * bone->c);
            float ts = std::sqrt(ta * ta + tc * tc);
            if (s > 0.00001f) s = (s + (ts - s + data->offsetScaleX) * self->scaleMix) / s;
            bone->a *= s;
            bone->c *= s;
            s = std::sqrt(bone->b * bone->b + bone->d * bone->d);
            ts = std::sqrt(tb * tb + td * td);
            if (s > 0.00001f) s = (s + (ts - s + data->offsetScaleY) * self->scaleMix) / s;
            bone->b *= s;
            bone->d *= s;
            modified = true;
        }
        if (self->shearMix > 0) {
            float b = bone->b, d = bone->d;
            float by = std::atan2(d, b);
            // The target's angle from x axis to y axis, minus the bone's, wrapped; the bone's y
            // axis turns by that times the mix while keeping its length.
            float r = std::atan2(td, tb) - std::atan2(tc, ta) - (by - std::atan2(bone->c, bone->a));
            float s = std::sqrt(b * b + d * d);
            r = by + (WrapRadians(r) + offsetShearY) * self->shearMix;
            bone->b = std::cos(r) * s;
            bone->d = std::sin(r) * s;
            modified = true;
        }
        // Bones that no component touched keep their applied values valid.
        if (modified) bone->appliedValid = 0;
    }
}

// Relative world: the target's rotation, offset position, scale and shear are added on top of the
// bone's own instead of being reached.
void TransformConstraint_ApplyRelativeWorld(TransformConstraint* self) {
    const TransformConstraintData* data = self->data;
    const Bone* target = self->target;
    float ta = target->a, tb = target->b, tc = target->c, td = target->d;
    float reflect = ReflectFactor(target);
    float offsetRotation = data->offsetRotation * reflect, offsetShearY = data->offsetShearY * reflect;
    for (int32_t i = 0; i < self->bonesCount; ++i) {
        Bone* bone = self->bones[i];
        bool modified = false;
        if (self->rotateMix != 0) {
            float r = std::atan2(tc, ta) + offsetRotation;
            RotateWorld(bone, WrapRadians(r) * self->rotateMix);
            modified = true;
        }
        if (self->translateMix != 0) {
            float x, y;
            Bone_LocalToWorld(target, data->offsetX, data->offsetY, &x, &y);
            bone->worldX += x * self->translateMix;
            bone->worldY += y * self->translateMix;
            modified = true;
        }
        if (self->scaleMix > 0) {
            // A target axis length of 2 with mix 0.5 and offset 0 gives factor 1.5; length 1 gives
            // factor 1.
            float s = (std::sqrt(ta * ta + tc * tc) - 1 + data->offsetScaleX) * self->scaleMix + 1;
            bone->a *= s;
            bone->c *= s;
            s = (std::sqrt(tb * tb + td * td) - 1 + data->offsetScaleY) * self->scaleMix + 1;
            bone->b *= s;
            bone->d *= s;
            modified = true;
        }
        if (self->shearMix > 0) {
            // 1.5707964 is pi/2, so the difference that turns the bone's y axis is how far the
            // target's y axis is from perpendicular to its x axis.
            float r = WrapRadians(std::atan2(td, tb) - std::atan2(tc, ta));
            float b = bone->b, d = bone->d;
            r = std::atan2(d, b) + (r - 1.5707964f + offsetShearY) * self->shearMix;
            float s = std::sqrt(b * b + d * d);
            bone->b = std::cos(r) * s;
            bone->d = std::sin(r) * s;
            modified = true;
        }
        if (modified) bone->appliedValid = 0;
    }
}

// Absolute local: blends the applied (local) values toward the target's and rebuilds the world
// transform. The target is refreshed once before the loop, since every bone reads it.
void TransformConstraint_ApplyAbsoluteLocal(TransformConstraint* self) {
    const TransformConstraintData* data = self->data;
    Bone* target = self->target;
    if (!target->appliedValid) Bone_UpdateAppliedTransform(target);
    for (int32_t i = 0; i < self->bonesCount; ++i) {
        Bone* bone = self->bones[i];
        if (!bone->appliedValid) Bone_UpdateAppliedTransform(bone);

        float rotation = bone->arotation;
        if (self->rotateMix != 0) {
            // The wrap takes the short way round: target 170, bone -170 gives 340, wrapped to -20.
            float r = TransformWrapDegrees(target->arotation - rotation + data->offsetRotation);
            rotation += r * self->rotateMix;
        }
        float x = bone->ax, y = bone->ay;
        if (self->translateMix != 0) {
            x += (target->ax - x + data->offsetX) * self->translateMix;
            y += (target->ay - y + data->offsetY) * self->translateMix;
        }
        float scaleX = bone->ascaleX, scaleY = bone->ascaleY;
        // Scales at or below 0.00001, negative (flipped) ones included, are left unblended.
        if (self->scaleMix > 0) {
            // Mended: the blended scale was divided by the bone's own scale
            // (as the world variant forms a factor), so a bone already at the
            // target's scale with mix 1 shrank to scale 1. The blend itself
            // is the new local scale.
            if (scaleX > 0.00001f) scaleX += (target->ascaleX - scaleX + data->offsetScaleX) * self->scaleMix;
            if (scaleY > 0.00001f) scaleY += (target->ascaleY - scaleY + data->offsetScaleY) * self->scaleMix;
        }
        float shearY = bone->ashearY;
        if (self->shearMix > 0) {
            float r = TransformWrapDegrees(target->ashearY - shearY + data->offsetShearY);
            shearY += r * self->shearMix;
        }
        // ashearX is kept as it was; every other value is the blended one.
        Bone_UpdateWorldTransformWith(bone, x, y, rotation, scaleX, scaleY, bone->ashearX, shearY);
    }
}

// Relative local: adds the target's applied rotation, position and shear, plus offsets, times the
// mix, and multiplies scale.
void TransformConstraint_ApplyRelativeLocal(TransformConstraint* self) {
    const TransformConstraintData* data = self->data;
    Bone* target = self->target;
    if (!target->appliedValid) Bone_UpdateAppliedTransform(target);
    for (int32_t i = 0; i < self->bonesCount; ++i) {
        Bone* bone = self->bones[i];
        if (!bone->appliedValid) Bone_UpdateAppliedTransform(bone);

        float rotation = bone->arotation;
        if (self->rotateMix != 0) rotation += (target->arotation + data->offsetRotation) * self->rotateMix;
        float x = bone->ax, y = bone->ay;
        if (self->translateMix != 0) {
            x += (target->ax + data->offsetX) * self->translateMix;
            y += (target->ay + data->offsetY) * self->translateMix;
        }
        float scaleX = bone->ascaleX, scaleY = bone->ascaleY;
        if (self->scaleMix > 0) {
            // Target scale 2, offset 0, mix 0.5: the factor is 1.5, so a bone scale of 3 becomes
            // 4.5.
            if (scaleX > 0.00001f) scaleX *= (target->ascaleX - 1 + data->offsetScaleX) * self->scaleMix + 1;
            if (scaleY > 0.00001f) scaleY *= (target->ascaleY - 1 + data->offsetScaleY) * self->scaleMix + 1;
        }
        float shearY = bone->ashearY;
        if (self->shearMix > 0) shearY += (target->ashearY + data->offsetShearY) * self->shearMix;
        Bone_UpdateWorldTransformWith(bone, x, y, rotation, scaleX, scaleY, bone->ashearX, shearY);
    }
}
