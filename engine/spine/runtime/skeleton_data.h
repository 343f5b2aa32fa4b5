// Everything read from one skeleton file: bones, slots, skins, events,
// animations and constraints. Immutable once read; any number of skeletons
// share it. SkeletonData_Dispose releases every record it holds.
#pragma once

#include <cstdint>

struct Animation;
struct BoneData;
struct EventData;
struct IkConstraintData;
struct PathConstraintData;
struct Skin;
struct SlotData;
struct TransformConstraintData;

struct SkeletonData {
    char* version;  // the file's "spine" value (never interpreted)
    char* hash;
    float width, height;
    int32_t bonesCount;
    BoneData** bones;  // every parent before its children
    int32_t slotsCount;
    SlotData** slots;  // setup draw order
    int32_t skinsCount;
    Skin** skins;       // file order
    Skin* defaultSkin;  // the skin named "default" (also in skins)
    int32_t eventsCount;
    EventData** events;
    int32_t animationsCount;
    Animation** animations;
    int32_t ikConstraintsCount;
    IkConstraintData** ikConstraints;
    int32_t transformConstraintsCount;
    TransformConstraintData** transformConstraints;
    int32_t pathConstraintsCount;
    PathConstraintData** pathConstraints;
};

SkeletonData* SkeletonData_Create();
void SkeletonData_Dispose(SkeletonData* self);

// Exact, case-sensitive name lookups; the first match in array order wins.
BoneData* SkeletonData_FindBone(const SkeletonData* self, const char* boneName);
int32_t SkeletonData_FindBoneIndex(const SkeletonData* self, const char* boneName);  // -1 when missing
SlotData* SkeletonData_FindSlot(const SkeletonData* self, const char* slotName);
int32_t SkeletonData_FindSlotIndex(const SkeletonData* self, const char* slotName);  // -1 when missing
Skin* SkeletonData_FindSkin(const SkeletonData* self, const char* skinName);
EventData* SkeletonData_FindEvent(const SkeletonData* self, const char* eventName);
Animation* SkeletonData_FindAnimation(const SkeletonData* self, const char* animationName);
IkConstraintData* SkeletonData_FindIkConstraint(const SkeletonData* self, const char* constraintName);
TransformConstraintData* SkeletonData_FindTransformConstraint(const SkeletonData* self, const char* constraintName);
PathConstraintData* SkeletonData_FindPathConstraint(const SkeletonData* self, const char* constraintName);
