// Setup pose of one bone of the skeleton data.
#pragma once

#include <cstdint>

// How a bone inherits its parent's transform (the bone data's "transform").
enum class TransformMode : int32_t {
    Normal = 0,
    OnlyTranslation = 1,
    NoRotationOrReflection = 2,
    NoScale = 3,
    NoScaleOrReflection = 4,
};

struct BoneData {
    int32_t index;     // position in the skeleton data's bone list
    char* name;        // owned copy
    BoneData* parent;  // none for a root bone
    float length;
    float x, y;
    float rotation;  // degrees
    float scaleX, scaleY;
    float shearX, shearY;  // degrees
    TransformMode transformMode;
};

// Scale 1, everything else zero; the name is copied.
BoneData* BoneData_Create(int32_t index, const char* name, BoneData* parent);
void BoneData_Dispose(BoneData* self);
