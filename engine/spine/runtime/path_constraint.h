// A posed path constraint: the position, spacing and mixes animations
// change, over the bones it lays along a slot's path attachment, with its
// work arrays. Owned by its Skeleton.
#pragma once

#include <cstdint>

struct Bone;
struct PathConstraintData;
struct Slot;

struct PathConstraint {
    PathConstraintData* data;  // setup record, not owned
    int32_t bonesCount;
    Bone** bones;  // owned array of references, chain order
    Slot* target;  // the slot whose attachment is the path
    float position, spacing, rotateMix, translateMix;
    int32_t spacesCount;
    float* spaces;  // owned work array
    int32_t positionsCount;
    float* positions;  // owned work array
    int32_t worldCount;
    float* world;  // owned work array
    int32_t curvesCount;
    float* curves;  // owned work array
    int32_t lengthsCount;
    float* lengths;  // owned work array
    float segments[10];
};
