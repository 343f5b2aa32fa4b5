/*
 * Builds a posed skeleton from its setup data and keeps an update cache. The cache is an ordered
 * list of bones and constraints that Skeleton_UpdateWorldTransform runs in sequence, so each
 * parent and each constraint input is posed before it is read. Skeleton_UpdateCache fills it by
 * taking constraints by order value, sorting in the bones each one reads ahead of it, then the
 * remaining bones; the bones' sorted flags are the state the sort helpers share. Bones a
 * constraint may change before they are cached go in a reset list, whose applied values are set
 * from the local pose at the start of each update. The rest finds items by name, restores setup
 * poses and switches skins and attachments.
 */
#include "engine/spine/runtime/skeleton.h"

#include <cstring>

#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/bone_data.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/ik_constraint.h"
#include "engine/spine/runtime/ik_constraint_data.h"
#include "engine/spine/runtime/path_attachment.h"
#include "engine/spine/runtime/path_constraint.h"
#include "engine/spine/runtime/path_constraint_data.h"
#include "engine/spine/runtime/skeleton_data.h"
#include "engine/spine/runtime/skin.h"
#include "engine/spine/runtime/slot.h"
#include "engine/spine/runtime/slot_data.h"
#include "engine/spine/runtime/transform_constraint.h"
#include "engine/spine/runtime/transform_constraint_data.h"

namespace {

// ---- the update cache ----

void AddToCache(Skeleton* self, UpdateKind kind, void* object) {
    // Capacity doubles from 8 when full. UpdateCache presizes it to bones plus constraints, but
    // cleared marks let a bone be cached again, so it can still grow.
    if (self->updateCacheCount == self->updateCacheCapacity) {
        self->updateCacheCapacity = self->updateCacheCapacity ? self->updateCacheCapacity * 2 : 8;
        self->updateCache = SPINE_REALLOC(self->updateCache, UpdateCacheEntry, self->updateCacheCapacity);
    }
    self->updateCache[self->updateCacheCount].kind = kind;
    self->updateCache[self->updateCacheCount].object = object;
    ++self->updateCacheCount;
}

// Same growth rule as the cache; entries are only dropped when UpdateCache starts over.
void AddToReset(Skeleton* self, Bone* bone) {
    if (self->resetCount == self->resetCapacity) {
        self->resetCapacity = self->resetCapacity ? self->resetCapacity * 2 : 8;
        self->resetBones = SPINE_REALLOC(self->resetBones, Bone*, self->resetCapacity);
    }
    self->resetBones[self->resetCount++] = bone;
}

// Linear scan by pointer over the whole cache, used to tell whether a bone is already placed
// before the constraint now being sorted.
bool InCache(const Skeleton* self, const void* object) {
    for (int32_t i = 0; i < self->updateCacheCount; ++i)
        if (self->updateCache[i].object == object) return true;
    return false;
}

void SortBone(Skeleton* self, Bone* bone) {
    // Mended: a constraint whose bone or target is missing from the data
    // would be followed into a null bone.
    if (!bone || bone->sorted) return;
    // The parent is sorted first so it lands earlier in the cache; the sorted flag stops repeats
    // and ends the recursion at bones already placed.
    if (bone->parent) SortBone(self, bone->parent);
    bone->sorted = 1;
    AddToCache(self, UpdateKind::Bone, bone);
}

// Clears the flag of each bone and, for any bone that was marked, of its descendants, so bones
// below a constraint's bones are cached again after it and pick up its result. An unmarked bone's
// children are not visited.
void ClearMarks(Bone** bones, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        Bone* bone = bones[i];
        if (!bone) continue;
        if (bone->sorted) ClearMarks(bone->children, bone->childrenCount);
        bone->sorted = 0;
    }
}

// Marks the constrained bones themselves as placed, so later SortBone calls, including the final
// pass over all bones, skip them.
void MarkSorted(Bone** bones, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (bones[i]) bones[i]->sorted = 1;
}

// The target and the first bone are cached before the constraint. After it, the first bone's
// descendants are unmarked and only the last bone is marked, so bones hanging below the chain are
// cached again after the constraint. With one bone, the last bone is the first and is already
// marked.
void SortIkConstraint(Skeleton* self, IkConstraint* constraint) {
    SortBone(self, constraint->target);
    // Mended: a constraint without bones (the reader accepts an empty list)
    // read its first bone past the end of the array; it is cached and does
    // nothing when applied.
    if (constraint->bonesCount > 0) {
        Bone* parent = constraint->bones[0];
        SortBone(self, parent);
        if (constraint->bonesCount > 1) {
            Bone* child = constraint->bones[constraint->bonesCount - 1];
            // A last bone not yet cached would reach the constraint holding applied values from
            // the previous update, so it is reset from its local pose at the start of each update
            // instead.
            if (!InCache(self, child)) AddToReset(self, child);
        }
    }
    AddToCache(self, UpdateKind::IkConstraint, constraint);
    if (constraint->bonesCount > 0) {
        Bone* parent = constraint->bones[0];
        if (parent) ClearMarks(parent->children, parent->childrenCount);
        MarkSorted(&constraint->bones[constraint->bonesCount - 1], 1);
    }
}

// Follows the IK rule for every constrained bone: the target and each bone are cached first, and
// in local mode any bone not yet cached is reset. After the constraint, the bones' descendants are
// unmarked and the bones themselves marked.
void SortTransformConstraint(Skeleton* self, TransformConstraint* constraint) {
    SortBone(self, constraint->target);
    for (int32_t i = 0; i < constraint->bonesCount; ++i) {
        Bone* bone = constraint->bones[i];
        SortBone(self, bone);
        if (constraint->data->local && bone && !InCache(self, bone)) AddToReset(self, bone);
    }
    AddToCache(self, UpdateKind::TransformConstraint, constraint);
    for (int32_t i = 0; i < constraint->bonesCount; ++i)
        if (constraint->bones[i]) ClearMarks(constraint->bones[i]->children, constraint->bones[i]->childrenCount);
    MarkSorted(constraint->bones, constraint->bonesCount);
}

// The bones a path attachment's vertices follow: the slot's bone when it is
// unweighted, else every bone its weight groups name.
void SortPathAttachmentBones(Skeleton* self, const Attachment* attachment, Bone* slotBone) {
    if (!attachment || attachment->type != AttachmentType::Path) return;
    const auto* path = static_cast<const PathAttachment*>(attachment);
    // Without weights the path vertices are in the slot bone's space, so that bone alone must be
    // posed first.
    if (!path->bones) {
        SortBone(self, slotBone);
        return;
    }
    // Weighted data is a flat list of groups, each a count n followed by n bone indices; for
    // example {2, 0, 3, 1, 5} names bones 0 and 3, then bone 5.
    for (int32_t i = 0; i < path->bonesCount;) {
        int32_t n = path->bones[i++];
        // The inner bound also stops at bonesCount, so a count larger than what remains ends the
        // walk at the array's end.
        for (int32_t end = i + n; i < end && i < path->bonesCount; ++i) {
            int32_t boneIndex = path->bones[i];
            // Mended: a bone index from the file outside the skeleton's bones
            // was read outside the bone array.
            if (boneIndex < 0 || boneIndex >= self->bonesCount) continue;
            SortBone(self, self->bones[boneIndex]);
        }
    }
}

// Walks the skin's linked entries and checks every attachment of the slot, not just the one shown,
// so bones of any path the slot may show are cached before the constraint.
void SortPathSkinBones(Skeleton* self, const Skin* skin, int32_t slotIndex, Bone* slotBone) {
    for (const SkinEntry* entry = skin->entries; entry; entry = entry->next)
        if (entry->slotIndex == slotIndex) SortPathAttachmentBones(self, entry->attachment, slotBone);
}

// Before the constraint, sorts the bones of every path attachment the target slot could show: from
// the current skin, the default skin, each skin in the data and the slot's current attachment.
// Then it sorts the constrained bones. Repeated skins cost only time, since SortBone skips placed
// bones. Marks after the constraint follow the transform constraint rule.
void SortPathConstraint(Skeleton* self, PathConstraint* constraint) {
    Slot* slot = constraint->target;
    // With no target slot, only the constrained bones are sorted.
    if (slot) {
        int32_t slotIndex = slot->data->index;
        Bone* slotBone = slot->bone;
        const SkeletonData* data = self->data;
        if (self->skin) SortPathSkinBones(self, self->skin, slotIndex, slotBone);
        if (data->defaultSkin && data->defaultSkin != self->skin)
            SortPathSkinBones(self, data->defaultSkin, slotIndex, slotBone);
        for (int32_t i = 0; i < data->skinsCount; ++i) SortPathSkinBones(self, data->skins[i], slotIndex, slotBone);
        SortPathAttachmentBones(self, slot->attachment, slotBone);
    }
    for (int32_t i = 0; i < constraint->bonesCount; ++i) SortBone(self, constraint->bones[i]);
    AddToCache(self, UpdateKind::PathConstraint, constraint);
    for (int32_t i = 0; i < constraint->bonesCount; ++i)
        if (constraint->bones[i]) ClearMarks(constraint->bones[i]->children, constraint->bones[i]->childrenCount);
    MarkSorted(constraint->bones, constraint->bonesCount);
}

// ---- finding ----

template <typename T>
int32_t IndexByDataName(T* const* items, int32_t count, const char* name) {
    // Compares each item's data name with strcmp, so the match is case-sensitive and the first one
    // wins; the name passed must not be null.
    for (int32_t i = 0; i < count; ++i)
        if (std::strcmp(items[i]->data->name, name) == 0) return i;
    return -1;
}

template <typename T>
T* FindByDataName(T* const* items, int32_t count, const char* name) {
    // Null means no match, so callers get the item or nothing without handling an index.
    int32_t i = IndexByDataName(items, count, name);
    return i < 0 ? nullptr : items[i];
}

}  // namespace

// Bones are created in data order, and each looks up its parent already made at a lower index, so
// the data must list parents before children. Children arrays are sized by a first counting pass
// and filled in a second pass, with childrenCount as the fill cursor.
Skeleton* Skeleton_Create(SkeletonData* data) {
    Skeleton* self = SPINE_NEW(Skeleton);
    self->data = data;

    self->bonesCount = data->bonesCount;
    self->bones = SPINE_CALLOC(Bone*, data->bonesCount);
    int32_t* childCounts = SPINE_CALLOC(int32_t, data->bonesCount);
    for (int32_t i = 0; i < data->bonesCount; ++i) {
        BoneData* boneData = data->bones[i];
        Bone* parent = nullptr;
        if (boneData->parent) {
            parent = self->bones[boneData->parent->index];
            ++childCounts[boneData->parent->index];
        }
        self->bones[i] = Bone_Create(boneData, self, parent);
    }
    for (int32_t i = 0; i < data->bonesCount; ++i) self->bones[i]->children = SPINE_CALLOC(Bone*, childCounts[i]);
    for (int32_t i = 0; i < data->bonesCount; ++i) {
        Bone* bone = self->bones[i];
        if (bone->parent) bone->parent->children[bone->parent->childrenCount++] = bone;
    }
    // The first bone is taken as the root; with no bones, root is null.
    self->root = self->bonesCount > 0 ? self->bones[0] : nullptr;

    self->slotsCount = data->slotsCount;
    self->slots = SPINE_CALLOC(Slot*, data->slotsCount);
    for (int32_t i = 0; i < data->slotsCount; ++i) {
        SlotData* slotData = data->slots[i];
        // Each slot is bound to the posed bone at its bone data's index.
        self->slots[i] = Slot_Create(slotData, self->bones[slotData->boneData->index]);
    }
    // Draw order starts as a copy of the slot order in its own array, so reordering it leaves
    // slots untouched.
    self->drawOrder = SPINE_CALLOC(Slot*, data->slotsCount);
    std::memcpy(self->drawOrder, self->slots, sizeof(Slot*) * static_cast<size_t>(data->slotsCount));

    self->ikConstraintsCount = data->ikConstraintsCount;
    self->ikConstraints = SPINE_CALLOC(IkConstraint*, data->ikConstraintsCount);
    for (int32_t i = 0; i < data->ikConstraintsCount; ++i)
        self->ikConstraints[i] = IkConstraint_Create(data->ikConstraints[i], self);
    self->transformConstraintsCount = data->transformConstraintsCount;
    self->transformConstraints = SPINE_CALLOC(TransformConstraint*, data->transformConstraintsCount);
    for (int32_t i = 0; i < data->transformConstraintsCount; ++i)
        self->transformConstraints[i] = TransformConstraint_Create(data->transformConstraints[i], self);
    self->pathConstraintsCount = data->pathConstraintsCount;
    self->pathConstraints = SPINE_CALLOC(PathConstraint*, data->pathConstraintsCount);
    for (int32_t i = 0; i < data->pathConstraintsCount; ++i)
        self->pathConstraints[i] = PathConstraint_Create(data->pathConstraints[i], self);

    // Defaults are a white tint and unit scale. The cache is built last, once every bone and
    // constraint exists, and the child count scratch array is freed only after that.
    Color_SetFromFloats(&self->color, 1, 1, 1, 1);
    self->scaleX = 1;
    self->scaleY = 1;
    Skeleton_UpdateCache(self);
    SPINE_FREE(childCounts);
    return self;
}

void Skeleton_Dispose(Skeleton* self) {
    // The cache and reset arrays hold only references, so they are freed before the bones, slots
    // and constraints that are disposed one by one.
    SPINE_FREE(self->updateCache);
    SPINE_FREE(self->resetBones);
    for (int32_t i = 0; i < self->bonesCount; ++i) Bone_Dispose(self->bones[i]);
    SPINE_FREE(self->bones);
    for (int32_t i = 0; i < self->slotsCount; ++i) Slot_Dispose(self->slots[i]);
    SPINE_FREE(self->slots);
    for (int32_t i = 0; i < self->ikConstraintsCount; ++i) IkConstraint_Dispose(self->ikConstraints[i]);
    SPINE_FREE(self->ikConstraints);
    for (int32_t i = 0; i < self->transformConstraintsCount; ++i)
        TransformConstraint_Dispose(self->transformConstraints[i]);
    SPINE_FREE(self->transformConstraints);
    for (int32_t i = 0; i < self->pathConstraintsCount; ++i) PathConstraint_Dispose(self->pathConstraints[i]);
    SPINE_FREE(self->pathConstraints);
    SPINE_FREE(self->drawOrder);
    SPINE_FREE(self);
}

// Rebuilds both lists from scratch. The path sort reads the current skin and slot attachments, so
// the result reflects them as they are at the time of the call.
void Skeleton_UpdateCache(Skeleton* self) {
    int32_t constraintCount = self->ikConstraintsCount + self->transformConstraintsCount + self->pathConstraintsCount;
    SPINE_FREE(self->updateCache);
    self->updateCacheCount = 0;
    self->updateCacheCapacity = self->bonesCount + constraintCount;
    self->updateCache = SPINE_MALLOC(UpdateCacheEntry, self->updateCacheCapacity);
    SPINE_FREE(self->resetBones);
    self->resetCount = 0;
    self->resetCapacity = self->bonesCount;
    self->resetBones = SPINE_MALLOC(Bone*, self->resetCapacity);

    // All marks are cleared so every bone can be placed again.
    for (int32_t i = 0; i < self->bonesCount; ++i) self->bones[i]->sorted = 0;

    // One constraint per order value, IK first, then transform, then path.
    for (int32_t order = 0; order < constraintCount; ++order) {
        // Order values are read as 0 up to constraintCount - 1, with the first match per value
        // taken in IK, transform, path turn. A constraint whose order is outside that range, or
        // repeats a value already taken, is not cached or applied.
        bool found = false;
        for (int32_t i = 0; i < self->ikConstraintsCount && !found; ++i) {
            if (self->ikConstraints[i]->data->order != order) continue;
            SortIkConstraint(self, self->ikConstraints[i]);
            found = true;
        }
        for (int32_t i = 0; i < self->transformConstraintsCount && !found; ++i) {
            if (self->transformConstraints[i]->data->order != order) continue;
            SortTransformConstraint(self, self->transformConstraints[i]);
            found = true;
        }
        for (int32_t i = 0; i < self->pathConstraintsCount && !found; ++i) {
            if (self->pathConstraints[i]->data->order != order) continue;
            SortPathConstraint(self, self->pathConstraints[i]);
            found = true;
        }
    }
    // Bones no constraint reached are added last, each after its parent.
    for (int32_t i = 0; i < self->bonesCount; ++i) SortBone(self, self->bones[i]);
}

void Skeleton_UpdateWorldTransform(Skeleton* self) {
    // Reset bones get applied values equal to their local pose and are marked valid before any
    // cached entry runs.
    for (int32_t i = 0; i < self->resetCount; ++i) {
        Bone* bone = self->resetBones[i];
        bone->ax = bone->x;
        bone->ay = bone->y;
        bone->arotation = bone->rotation;
        bone->ascaleX = bone->scaleX;
        bone->ascaleY = bone->scaleY;
        bone->ashearX = bone->shearX;
        bone->ashearY = bone->shearY;
        bone->appliedValid = 1;
    }
    // Runs the cache strictly in order; each bone update relies on its parent being updated
    // earlier in the same pass.
    for (int32_t i = 0; i < self->updateCacheCount; ++i) {
        const UpdateCacheEntry& entry = self->updateCache[i];
        switch (entry.kind) {
            case UpdateKind::Bone:
                Bone_UpdateWorldTransform(static_cast<Bone*>(entry.object));
                break;
            case UpdateKind::IkConstraint:
                IkConstraint_Apply(static_cast<IkConstraint*>(entry.object));
                break;
            case UpdateKind::PathConstraint:
                PathConstraint_Apply(static_cast<PathConstraint*>(entry.object));
                break;
            case UpdateKind::TransformConstraint:
                TransformConstraint_Apply(static_cast<TransformConstraint*>(entry.object));
                break;
        }
    }
}

// Bones and constraint values first, then slots and draw order.
void Skeleton_SetToSetupPose(Skeleton* self) {
    Skeleton_SetBonesToSetupPose(self);
    Skeleton_SetSlotsToSetupPose(self);
}

void Skeleton_SetBonesToSetupPose(Skeleton* self) {
    for (int32_t i = 0; i < self->bonesCount; ++i) Bone_SetToSetupPose(self->bones[i]);
    // Constraint values that can change while posing are copied back from setup data; their bones
    // and targets stay as created.
    for (int32_t i = 0; i < self->ikConstraintsCount; ++i) {
        IkConstraint* constraint = self->ikConstraints[i];
        constraint->bendDirection = constraint->data->bendDirection;
        constraint->compress = constraint->data->compress;
        constraint->stretch = constraint->data->stretch;
        constraint->mix = constraint->data->mix;
    }
    for (int32_t i = 0; i < self->transformConstraintsCount; ++i) {
        TransformConstraint* constraint = self->transformConstraints[i];
        const TransformConstraintData* data = constraint->data;
        constraint->rotateMix = data->rotateMix;
        constraint->translateMix = data->translateMix;
        constraint->scaleMix = data->scaleMix;
        constraint->shearMix = data->shearMix;
    }
    for (int32_t i = 0; i < self->pathConstraintsCount; ++i) {
        PathConstraint* constraint = self->pathConstraints[i];
        const PathConstraintData* data = constraint->data;
        constraint->position = data->position;
        constraint->spacing = data->spacing;
        constraint->rotateMix = data->rotateMix;
        constraint->translateMix = data->translateMix;
    }
}

void Skeleton_SetSlotsToSetupPose(Skeleton* self) {
    // Draw order goes back to slot order before each slot resets.
    std::memcpy(self->drawOrder, self->slots, sizeof(Slot*) * static_cast<size_t>(self->slotsCount));
    for (int32_t i = 0; i < self->slotsCount; ++i) Slot_SetToSetupPose(self->slots[i]);
}

Bone* Skeleton_FindBone(const Skeleton* self, const char* boneName) {
    return FindByDataName(self->bones, self->bonesCount, boneName);
}

int32_t Skeleton_FindBoneIndex(const Skeleton* self, const char* boneName) {
    return IndexByDataName(self->bones, self->bonesCount, boneName);
}

Slot* Skeleton_FindSlot(const Skeleton* self, const char* slotName) {
    return FindByDataName(self->slots, self->slotsCount, slotName);
}

int32_t Skeleton_FindSlotIndex(const Skeleton* self, const char* slotName) {
    return IndexByDataName(self->slots, self->slotsCount, slotName);
}

IkConstraint* Skeleton_FindIkConstraint(const Skeleton* self, const char* constraintName) {
    return FindByDataName(self->ikConstraints, self->ikConstraintsCount, constraintName);
}

TransformConstraint* Skeleton_FindTransformConstraint(const Skeleton* self, const char* constraintName) {
    return FindByDataName(self->transformConstraints, self->transformConstraintsCount, constraintName);
}

PathConstraint* Skeleton_FindPathConstraint(const Skeleton* self, const char* constraintName) {
    return FindByDataName(self->pathConstraints, self->pathConstraintsCount, constraintName);
}

// With an old skin, Skin_AttachAll is given the new skin, the skeleton and the old skin. With
// none, each slot that has a setup attachment name takes that attachment from the new skin when
// the skin has it. A null skin only clears the reference and leaves attachments as they are.
void Skeleton_SetSkin(Skeleton* self, Skin* skin) {
    if (skin) {
        if (self->skin) {
            Skin_AttachAll(skin, self, self->skin);
        } else {
            for (int32_t i = 0; i < self->slotsCount; ++i) {
                Slot* slot = self->slots[i];
                const char* name = slot->data->attachmentName;
                if (!name) continue;
                Attachment* attachment = Skin_GetAttachment(skin, i, name);
                if (attachment) Slot_SetAttachment(slot, attachment);
            }
        }
    }
    self->skin = skin;
}

int32_t Skeleton_SetSkinByName(Skeleton* self, const char* skinName) {
    // A null name removes the skin and counts as success; an unknown name returns 0 and leaves the
    // current skin in place.
    if (!skinName) {
        Skeleton_SetSkin(self, nullptr);
        return 1;
    }
    Skin* skin = SkeletonData_FindSkin(self->data, skinName);
    if (!skin) return 0;
    Skeleton_SetSkin(self, skin);
    return 1;
}

Attachment* Skeleton_GetAttachmentForSlotIndex(const Skeleton* self, int32_t slotIndex, const char* attachmentName) {
    // -1 means no slot. The current skin is searched before the default skin.
    if (slotIndex == -1) return nullptr;
    if (self->skin) {
        Attachment* attachment = Skin_GetAttachment(self->skin, slotIndex, attachmentName);
        if (attachment) return attachment;
    }
    if (self->data->defaultSkin) return Skin_GetAttachment(self->data->defaultSkin, slotIndex, attachmentName);
    return nullptr;
}

Attachment* Skeleton_GetAttachmentForSlotName(const Skeleton* self, const char* slotName, const char* attachmentName) {
    int32_t slotIndex = SkeletonData_FindSlotIndex(self->data, slotName);
    return Skeleton_GetAttachmentForSlotIndex(self, slotIndex, attachmentName);
}

int32_t Skeleton_SetAttachment(Skeleton* self, const char* slotName, const char* attachmentName) {
    // Finds the slot by a linear scan over names. It returns 1 on success and 0 when the slot or
    // attachment is not found; a null attachment name clears the slot.
    for (int32_t i = 0; i < self->slotsCount; ++i) {
        Slot* slot = self->slots[i];
        if (std::strcmp(slot->data->name, slotName) != 0) continue;
        if (!attachmentName) {
            Slot_SetAttachment(slot, nullptr);
            return 1;
        }
        Attachment* attachment = Skeleton_GetAttachmentForSlotIndex(self, i, attachmentName);
        if (!attachment) return 0;
        Slot_SetAttachment(slot, attachment);
        return 1;
    }
    return 0;
}

// Only advances the skeleton's clock; it poses nothing.
void Skeleton_Update(Skeleton* self, float delta) { self->time += delta; }
