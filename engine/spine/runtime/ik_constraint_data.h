// Setup of one IK constraint: bends one or two bones so that the chain's
// end reaches a target bone.
#pragma once

#include <cstdint>

struct BoneData;

struct IkConstraintData {
    char* name;     // owned copy
    int32_t order;  // position in the update order
    int32_t bonesCount;
    BoneData** bones;  // owned array of references
    BoneData* target;
    int32_t bendDirection;               // +1 or -1; 1 when created
    int32_t compress, stretch, uniform;  // 0 or 1
    float mix;                           // 1 when created
};

IkConstraintData* IkConstraintData_Create(const char* name);
// Frees the name, the bones array and the record, not the bone data.
void IkConstraintData_Dispose(IkConstraintData* self);
