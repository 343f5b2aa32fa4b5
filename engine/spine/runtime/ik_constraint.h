// A posed IK constraint: turns one bone, or a parent and its child, so that
// the chain reaches toward a target bone. Owned by its Skeleton.
#pragma once

#include <cstdint>

struct Bone;
struct IkConstraintData;
struct Skeleton;

struct IkConstraint {
    IkConstraintData* data;  // setup record, not owned
    int32_t bonesCount;
    Bone** bones;  // owned array of references, parent first
    Bone* target;
    int32_t bendDirection;  // +1 or -1
    int32_t compress;
    int32_t stretch;
    float mix;  // 0 no effect, 1 full effect
};

IkConstraint* IkConstraint_Create(IkConstraintData* data, Skeleton* skeleton);
void IkConstraint_Dispose(IkConstraint* self);
// Solves for one or two bones toward the target's world position; other bone
// counts do nothing.
void IkConstraint_Apply(IkConstraint* self);
void IkConstraint_ApplyOneBone(Bone* bone, float targetX, float targetY, int32_t compress, int32_t stretch,
                               int32_t uniform, float alpha);
void IkConstraint_ApplyTwoBones(Bone* parent, Bone* child, float targetX, float targetY, int32_t bendDirection,
                                int32_t stretch, float alpha);
