// A posed transform constraint: pulls its bones' rotation, translation,
// scale and shear toward a target bone's, in world or local space, absolute
// or relative. Owned by its Skeleton.
#pragma once

#include <cstdint>

struct Bone;
struct Skeleton;
struct TransformConstraintData;

struct TransformConstraint {
    TransformConstraintData* data;  // setup record, not owned
    int32_t bonesCount;
    Bone** bones;  // owned array of references
    Bone* target;
    float rotateMix, translateMix, scaleMix, shearMix;
};

TransformConstraint* TransformConstraint_Create(TransformConstraintData* data, Skeleton* skeleton);
void TransformConstraint_Dispose(TransformConstraint* self);
// The variant the data's local and relative flags choose.
void TransformConstraint_Apply(TransformConstraint* self);
void TransformConstraint_ApplyAbsoluteWorld(TransformConstraint* self);
void TransformConstraint_ApplyRelativeWorld(TransformConstraint* self);
void TransformConstraint_ApplyAbsoluteLocal(TransformConstraint* self);
void TransformConstraint_ApplyRelativeLocal(TransformConstraint* self);
