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

// The process-wide y-down flag: while it is set, every world transform is
// computed with the skeleton's y scale negated (world y grows downwards). The
// engine sets it before each skeleton operation.
void Bone_SetYDown(int32_t yDown);
int32_t Bone_IsYDown();

// A zero-filled bone with the identity world matrix and the data's local
// transform. The children array is made by the skeleton.
Bone* Bone_Create(BoneData* data, Skeleton* skeleton, Bone* parent);
// Frees the children array and the bone.
void Bone_Dispose(Bone* self);
// The local transform back to the data's values.
void Bone_SetToSetupPose(Bone* self);

// The world matrix from the bone's own local transform.
void Bone_UpdateWorldTransform(Bone* self);
// The world matrix from the given local transform, which becomes the applied
// transform.
void Bone_UpdateWorldTransformWith(Bone* self, float x, float y, float rotation, float scaleX, float scaleY,
                                   float shearX, float shearY);
// The applied transform that reproduces the current world matrix.
void Bone_UpdateAppliedTransform(Bone* self);

void Bone_WorldToLocal(const Bone* self, float worldX, float worldY, float* localX, float* localY);
void Bone_LocalToWorld(const Bone* self, float localX, float localY, float* worldX, float* worldY);
float Bone_WorldToLocalRotation(const Bone* self, float worldRotation);
float Bone_LocalToWorldRotation(const Bone* self, float localRotation);
// Turns the world matrix by the angle (degrees); the applied transform is
// then stale.
void Bone_RotateWorld(Bone* self, float degrees);

float Bone_GetWorldRotationX(const Bone* self);
float Bone_GetWorldRotationY(const Bone* self);
float Bone_GetWorldScaleX(const Bone* self);
float Bone_GetWorldScaleY(const Bone* self);
