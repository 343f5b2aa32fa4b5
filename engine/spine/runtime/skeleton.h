// A posable instance of skeleton data: its bones, slots, draw order and
// constraints, and the order in which they are updated.
#pragma once

#include <cstdint>

#include "engine/spine/runtime/color.h"

struct Attachment;
struct Bone;
struct IkConstraint;
struct PathConstraint;
struct SkeletonData;
struct Skin;
struct Slot;
struct TransformConstraint;

enum class UpdateKind : int32_t { Bone = 0, IkConstraint = 1, PathConstraint = 2, TransformConstraint = 3 };

struct UpdateCacheEntry {
    UpdateKind kind;
    void* object;  // the bone or constraint
};

struct Skeleton {
    SkeletonData* data;  // not owned
    int32_t bonesCount;
    Bone** bones;  // owned, same order and index as the data's bones
    Bone* root;
    int32_t slotsCount;
    Slot** slots;      // owned, same order and index as the data's slots
    Slot** drawOrder;  // owned array of references, slotsCount entries
    int32_t ikConstraintsCount;
    IkConstraint** ikConstraints;
    int32_t transformConstraintsCount;
    TransformConstraint** transformConstraints;
    int32_t pathConstraintsCount;
    PathConstraint** pathConstraints;
    Skin* skin;  // current skin, not owned
    Color color;
    float time;
    float scaleX, scaleY;
    float x, y;
    int32_t updateCacheCount, updateCacheCapacity;
    UpdateCacheEntry* updateCache;
    int32_t resetCount, resetCapacity;
    Bone** resetBones;
};

// One bone, slot and constraint per record of the data (which must outlive
// the skeleton), in the data's order, with the update cache built.
Skeleton* Skeleton_Create(SkeletonData* data);
// Disposes the bones, slots and constraints; skins, attachments and the data
// are left alone.
void Skeleton_Dispose(Skeleton* self);

// Rebuilds the order in which bones are computed and constraints applied.
// Run it again after changing constraint orders or the path attachments of
// path-constraint target slots.
void Skeleton_UpdateCache(Skeleton* self);
// Every bone's world matrix, with the constraints applied in cache order.
void Skeleton_UpdateWorldTransform(Skeleton* self);

void Skeleton_SetToSetupPose(Skeleton* self);
// Bones to their setup transforms, constraints to their data's mixes.
void Skeleton_SetBonesToSetupPose(Skeleton* self);
// The setup draw order and every slot's setup pose.
void Skeleton_SetSlotsToSetupPose(Skeleton* self);

// Exact name lookups on the data records; the first match in array order.
Bone* Skeleton_FindBone(const Skeleton* self, const char* boneName);
int32_t Skeleton_FindBoneIndex(const Skeleton* self, const char* boneName);  // -1 when missing
Slot* Skeleton_FindSlot(const Skeleton* self, const char* slotName);
int32_t Skeleton_FindSlotIndex(const Skeleton* self, const char* slotName);  // -1 when missing
IkConstraint* Skeleton_FindIkConstraint(const Skeleton* self, const char* constraintName);
TransformConstraint* Skeleton_FindTransformConstraint(const Skeleton* self, const char* constraintName);
PathConstraint* Skeleton_FindPathConstraint(const Skeleton* self, const char* constraintName);

// Changes the skin: slots showing the old skin's attachments take the new
// skin's of the same name; without an old skin, slots take the new skin's
// setup attachments. None clears the skin and changes no attachment.
void Skeleton_SetSkin(Skeleton* self, Skin* skin);
// 1 when done (none clears the skin), 0 when the data has no skin of that name.
int32_t Skeleton_SetSkinByName(Skeleton* self, const char* skinName);

// The current skin's attachment, else the default skin's, else none.
Attachment* Skeleton_GetAttachmentForSlotIndex(const Skeleton* self, int32_t slotIndex, const char* attachmentName);
Attachment* Skeleton_GetAttachmentForSlotName(const Skeleton* self, const char* slotName, const char* attachmentName);
// 1 when done (no attachment name clears the slot), 0 when the slot or the
// attachment is not found.
int32_t Skeleton_SetAttachment(Skeleton* self, const char* slotName, const char* attachmentName);

// Advances the skeleton clock.
void Skeleton_Update(Skeleton* self, float delta);
