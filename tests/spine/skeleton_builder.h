// Skeleton data built by hand for the pose and constraint tests: bones,
// slots, skins and constraints appended the way the reader fills them, all
// through the runtime's allocation hooks so SkeletonData_Dispose frees them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "engine/spine/runtime/bone_data.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/ik_constraint_data.h"
#include "engine/spine/runtime/path_constraint_data.h"
#include "engine/spine/runtime/skeleton_data.h"
#include "engine/spine/runtime/skin.h"
#include "engine/spine/runtime/slot_data.h"
#include "engine/spine/runtime/transform_constraint_data.h"

namespace spine_test_support {

// Grows the array by exactly one slot per call with SPINE_REALLOC, so items may move and earlier
// pointers to the array become stale. count is increased only after the new item is stored.
template <typename T>
void Append(T**& items, int32_t& count, T* item) {
    items = SPINE_REALLOC(items, T*, count + 1);
    items[count++] = item;
}

struct SkeletonDataBuilder {
    SkeletonData* data = SkeletonData_Create();

    // The new bone's index is the current bonesCount, so after Append it equals its position in
    // data->bones. The parent is found by name among bones already added, so parents must come
    // before their children; a null parent makes a root.
    BoneData* Bone(const char* name, const char* parent, float x = 0, float y = 0, float rotation = 0, float length = 0,
                   TransformMode mode = TransformMode::Normal) {
        BoneData* bone =
            BoneData_Create(data->bonesCount, name, parent ? SkeletonData_FindBone(data, parent) : nullptr);
        bone->x = x;
        bone->y = y;
        bone->rotation = rotation;
        bone->length = length;
        bone->transformMode = mode;
        Append(data->bones, data->bonesCount, bone);
        return bone;
    }

    // Like bones, the slot's index is its position in data->slots. Its bone is looked up by name,
    // so that bone must be added first.
    SlotData* Slot(const char* name, const char* bone, const char* attachmentName = nullptr) {
        SlotData* slot = SlotData_Create(data->slotsCount, name, SkeletonData_FindBone(data, bone));
        SlotData_SetAttachmentName(slot, attachmentName);
        Append(data->slots, data->slotsCount, slot);
        return slot;
    }

    // The skin named "default" becomes the default skin.
    Skin* AddSkin(const char* name) {
        Skin* skin = Skin_Create(name);
        Append(data->skins, data->skinsCount, skin);
        // If two skins are named "default", the later one becomes the default skin.
        if (std::string_view(name) == "default") data->defaultSkin = skin;
        return skin;
    }

    template <typename T>
    void SetBones(T* constraint, std::initializer_list<const char*> bones) {
        // The count is reset but the existing bones array is kept, so a second call overwrites it
        // in place through Append's realloc. Names resolve only against bones already added to
        // data.
        constraint->bonesCount = 0;
        for (const char* bone : bones)
            Append(constraint->bones, constraint->bonesCount, SkeletonData_FindBone(data, bone));
    }

    IkConstraintData* Ik(const char* name, int32_t order, std::initializer_list<const char*> bones,
                         const char* target) {
        IkConstraintData* ik = IkConstraintData_Create(name);
        // The order is stored as given; the builder neither sorts nor checks it against other
        // constraints.
        ik->order = order;
        SetBones(ik, bones);
        ik->target = SkeletonData_FindBone(data, target);
        Append(data->ikConstraints, data->ikConstraintsCount, ik);
        return ik;
    }

    TransformConstraintData* Transform(const char* name, int32_t order, std::initializer_list<const char*> bones,
                                       const char* target) {
        TransformConstraintData* transform = TransformConstraintData_Create(name);
        transform->order = order;
        SetBones(transform, bones);
        transform->target = SkeletonData_FindBone(data, target);
        Append(data->transformConstraints, data->transformConstraintsCount, transform);
        return transform;
    }

    PathConstraintData* Path(const char* name, int32_t order, std::initializer_list<const char*> bones,
                             const char* targetSlot) {
        PathConstraintData* path = PathConstraintData_Create(name);
        path->order = order;
        SetBones(path, bones);
        // A path constraint targets a slot, not a bone, so the slot must already exist.
        path->target = SkeletonData_FindSlot(data, targetSlot);
        Append(data->pathConstraints, data->pathConstraintsCount, path);
        return path;
    }
};

}  // namespace spine_test_support
