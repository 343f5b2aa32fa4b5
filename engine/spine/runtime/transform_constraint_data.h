// Setup of one transform constraint: copies a target bone's world transform
// onto bones, mixed per component and with offsets.
#pragma once

#include <cstdint>

struct BoneData;

struct TransformConstraintData {
    char* name;  // owned copy
    int32_t order;
    int32_t bonesCount;
    BoneData** bones;  // owned array of references
    BoneData* target;
    float rotateMix, translateMix, scaleMix, shearMix;
    float offsetRotation, offsetX, offsetY, offsetScaleX, offsetScaleY, offsetShearY;
    int32_t relative;  // flag
    int32_t local;     // flag
};

// All mixes and offsets 0.
TransformConstraintData* TransformConstraintData_Create(const char* name);
// Frees the name, the bones array and the record, not the bone data.
void TransformConstraintData_Dispose(TransformConstraintData* self);
