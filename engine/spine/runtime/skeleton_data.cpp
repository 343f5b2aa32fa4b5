/*
 * Releases a SkeletonData and looks up its records by name. Disposal hands each record in every
 * array to that type's own dispose function, frees the array, then frees the two copied texts and
 * the record itself. Every lookup is a linear scan that compares names exactly with strcmp. The
 * index lookups return -1 when no name matches, and the pointer lookups wrap them and return null.
 */
#include "engine/spine/runtime/skeleton_data.h"

#include <cstring>

#include "engine/spine/runtime/animation.h"
#include "engine/spine/runtime/bone_data.h"
#include "engine/spine/runtime/event_data.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/ik_constraint_data.h"
#include "engine/spine/runtime/path_constraint_data.h"
#include "engine/spine/runtime/skin.h"
#include "engine/spine/runtime/slot_data.h"
#include "engine/spine/runtime/transform_constraint_data.h"

namespace {

// Calls dispose on each of the first count items, then frees the array itself. The items must be
// non-null for any dispose that cannot take null, and a null array with count 0 only reaches
// SPINE_FREE.
template <typename T>
void DisposeAll(T** items, int32_t count, void (*dispose)(T*)) {
    for (int32_t i = 0; i < count; ++i) dispose(items[i]);
    SPINE_FREE(items);
}

// Scans from index 0 and returns the first exact match, so with duplicate names the earlier record
// wins. Every item up to count must be non-null and have a non-null name, because strcmp reads
// both.
template <typename T>
int32_t IndexOf(T* const* items, int32_t count, const char* name) {
    for (int32_t i = 0; i < count; ++i)
        if (std::strcmp(items[i]->name, name) == 0) return i;
    return -1;
}

// Maps IndexOf's -1 to null, so the pointer lookups and the index lookups always agree on which
// record matches.
template <typename T>
T* Find(T* const* items, int32_t count, const char* name) {
    int32_t i = IndexOf(items, count, name);
    return i < 0 ? nullptr : items[i];
}

}  // namespace

SkeletonData* SkeletonData_Create() { return SPINE_NEW(SkeletonData); }

// defaultSkin is not disposed separately because it also sits in skins. Disposing it again here
// would release the same skin twice.
void SkeletonData_Dispose(SkeletonData* self) {
    DisposeAll(self->bones, self->bonesCount, BoneData_Dispose);
    DisposeAll(self->slots, self->slotsCount, SlotData_Dispose);
    DisposeAll(self->skins, self->skinsCount, Skin_Dispose);
    DisposeAll(self->events, self->eventsCount, EventData_Dispose);
    DisposeAll(self->animations, self->animationsCount, Animation_Dispose);
    DisposeAll(self->ikConstraints, self->ikConstraintsCount, IkConstraintData_Dispose);
    DisposeAll(self->transformConstraints, self->transformConstraintsCount, TransformConstraintData_Dispose);
    DisposeAll(self->pathConstraints, self->pathConstraintsCount, PathConstraintData_Dispose);
    SPINE_FREE(self->hash);
    SPINE_FREE(self->version);
    SPINE_FREE(self);
}

// Each Find and FindIndex pair below delegates to the same templates, so they share first-match
// order and case-sensitive comparison.
BoneData* SkeletonData_FindBone(const SkeletonData* self, const char* boneName) {
    return Find(self->bones, self->bonesCount, boneName);
}
int32_t SkeletonData_FindBoneIndex(const SkeletonData* self, const char* boneName) {
    return IndexOf(self->bones, self->bonesCount, boneName);
}
SlotData* SkeletonData_FindSlot(const SkeletonData* self, const char* slotName) {
    return Find(self->slots, self->slotsCount, slotName);
}
int32_t SkeletonData_FindSlotIndex(const SkeletonData* self, const char* slotName) {
    return IndexOf(self->slots, self->slotsCount, slotName);
}
Skin* SkeletonData_FindSkin(const SkeletonData* self, const char* skinName) {
    return Find(self->skins, self->skinsCount, skinName);
}
EventData* SkeletonData_FindEvent(const SkeletonData* self, const char* eventName) {
    return Find(self->events, self->eventsCount, eventName);
}
Animation* SkeletonData_FindAnimation(const SkeletonData* self, const char* animationName) {
    return Find(self->animations, self->animationsCount, animationName);
}
IkConstraintData* SkeletonData_FindIkConstraint(const SkeletonData* self, const char* constraintName) {
    return Find(self->ikConstraints, self->ikConstraintsCount, constraintName);
}
TransformConstraintData* SkeletonData_FindTransformConstraint(const SkeletonData* self, const char* constraintName) {
    return Find(self->transformConstraints, self->transformConstraintsCount, constraintName);
}
PathConstraintData* SkeletonData_FindPathConstraint(const SkeletonData* self, const char* constraintName) {
    return Find(self->pathConstraints, self->pathConstraintsCount, constraintName);
}
