// A posable instance of skeleton data: its bones, slots, draw order and
// constraints, and the order in which they are updated.
#pragma once

#include <cstdint>

#include "engine/spine/runtime/color.h"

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

struct Attachment;

// The current skin's attachment of that slot and name, else the default
// skin's, else none; slot index -1 gives none.
Attachment* Skeleton_GetAttachmentForSlotIndex(const Skeleton* self, int32_t slotIndex, const char* attachmentName);
