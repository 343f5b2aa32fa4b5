// A posed transform constraint: the four mixes animations change, over the
// bones it pulls toward a target bone. Owned by its Skeleton.
#pragma once

#include <cstdint>

struct Bone;
struct TransformConstraintData;

struct TransformConstraint {
    TransformConstraintData* data;  // setup record, not owned
    int32_t bonesCount;
    Bone** bones;  // owned array of references
    Bone* target;
    float rotateMix, translateMix, scaleMix, shearMix;
};
