// A posed IK constraint: the mix and the bend, compress and stretch settings
// animations change, over the bones it bends toward a target bone. Owned by
// its Skeleton.
#pragma once

#include <cstdint>

struct Bone;
struct IkConstraintData;

struct IkConstraint {
    IkConstraintData* data;  // setup record, not owned
    int32_t bonesCount;      // 1 or 2 in practice
    Bone** bones;            // owned array of references, parent first
    Bone* target;
    int32_t bendDirection;  // +1 or -1
    int32_t compress;       // flag
    int32_t stretch;        // flag
    float mix;              // 0 no effect .. 1 full effect
};
