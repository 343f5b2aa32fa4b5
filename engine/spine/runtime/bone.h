// A posed bone: the current and applied local transforms of one bone record
// and the world matrix computed from them. Owned by its Skeleton.
#pragma once

#include <cstdint>

struct BoneData;
struct Skeleton;

struct Bone {
    BoneData* data;  // setup record, not owned
    Skeleton* skeleton;
    Bone* parent;  // none for the root bone
    int32_t childrenCount;
    Bone** children;                                              // owned array of references
    float x, y, rotation, scaleX, scaleY, shearX, shearY;         // local transform
    float ax, ay, arotation, ascaleX, ascaleY, ashearX, ashearY;  // applied local transform
    int32_t appliedValid;
    float a, b, worldX;  // first row of the world matrix
    float c, d, worldY;  // second row
    int32_t sorted;      // mark used while the skeleton builds its update order
};
