/*
 * Walks the instances a target names as a small state machine. Begin picks All, Single or
 * ObjectList from the target. An object walk goes on from the with-children list to the
 * changed-object array, then the activation array, and ends in Finished. In the two array states
 * Get scans forward to the next entry whose object index equals the target, and Next only steps
 * past the entry Get returned. The state and position carry over between calls, so the walk relies
 * on the Get-then-Next order of the header's loop.
 */
#include "engine/instance/instance_iterator.h"

#include "engine/instance/instance.h"
#include "engine/instance/instance_lists.h"
#include "engine/instance/object.h"
#include "engine/instance/room_instances.h"

void InstanceIterator::Begin(int32_t target, CInstance* self, CInstance* other) {
    *this = InstanceIterator();
    target_ = target;
    state_ = Single;
    if (target == kTargetAll) {
        state_ = All;
        roomInstance_ = Room_CurrentInstances ? Room_CurrentInstances->activeFirst : nullptr;
    } else if (target == kTargetOther) {
        single_ = other;
    } else if (target == kTargetSelf) {
        single_ = self;
    } else if (target >= kTargetInstanceIdBase) {
        single_ = Instance_FindById(target);
    } else {
        state_ = ObjectList;
        targetObject_ = Object_Lookup(target);
        // For an unknown object the state stays ObjectList with no node, so Get answers null at
        // once and neither array is visited.
        if (!targetObject_) return;
        node_ = targetObject_->withChildren.first;
        // An empty list, or one whose first node has no instance, goes straight to the
        // changed-object array at position 0.
        if (!node_ || !node_->instance) {
            node_ = nullptr;
            state_ = Changed;
            position_ = 0;
        }
    }
}

CInstance* InstanceIterator::Get() {
    switch (state_) {
        case All: return roomInstance_;
        case Single: return single_;
        case ObjectList: return node_ ? node_->instance : nullptr;
        default: break;
    }
    // When the changed-object array has no further match, the same call moves on to the activation
    // array, so Get does not answer null between the two arrays.
    if (state_ == Changed) {
        const auto& items = InstanceLists_ObjectChanged().items;
        for (; position_ < static_cast<int32_t>(items.size()); ++position_) {
            if (items[static_cast<size_t>(position_)]->objectIndex == target_) return items[static_cast<size_t>(position_)];
        }
        state_ = Activation;
        position_ = 0;
    }
    if (state_ == Activation) {
        const auto& items = InstanceLists_ActivationChanged().items;
        for (; position_ < static_cast<int32_t>(items.size()); ++position_) {
            if (items[static_cast<size_t>(position_)]->objectIndex == target_) return items[static_cast<size_t>(position_)];
        }
        state_ = Finished;
    }
    return nullptr;
}

void InstanceIterator::Next() {
    switch (state_) {
        case All:
            if (roomInstance_) roomInstance_ = roomInstance_->next;
            break;
        case Single: single_ = nullptr; break;
        case ObjectList:
            node_ = node_ ? node_->next : nullptr;
            if (!node_ || !node_->instance) {
                node_ = nullptr;
                state_ = Changed;
                position_ = 0;
            }
            break;
        case Changed:
            // The position already points at the entry Get returned, so one step moves past it.
            // For example, with items A (object 3) and B (object 5) and target 5, Get scans from 0
            // to 1 and returns B, and Next makes the position 2. The next Get finds nothing more
            // and switches to the activation array.
            if (position_ < InstanceLists_ObjectChanged().Count()) {
                ++position_;
            } else {
                state_ = Activation;
                position_ = 0;
            }
            break;
        case Activation:
            if (position_ < InstanceLists_ActivationChanged().Count()) {
                ++position_;
            } else {
                state_ = Finished;
            }
            break;
        default: break;
    }
}
