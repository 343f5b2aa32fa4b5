// The pending instance lists: builtins that change an instance's object,
// depth or activation append the instance here instead of touching the
// room's lists while a sweep walks them; the runner applies the lists after
// every sweep. Each list holds an instance at most once.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;

struct PendingInstanceList {
    std::vector<CInstance*> items;

    // Appends unless the instance is already listed.
    void AddUnique(CInstance* instance);
    bool Contains(const CInstance* instance) const;
    // Removes every entry equal to the instance; true when one was found.
    bool Remove(const CInstance* instance);
    int32_t Count() const { return static_cast<int32_t>(items.size()); }
    void Clear() { items.clear(); }
};

// Instances whose object changed, whose depth changed, and that were
// activated or deactivated.
PendingInstanceList& InstanceLists_ObjectChanged();
PendingInstanceList& InstanceLists_DepthChanged();
PendingInstanceList& InstanceLists_ActivationChanged();
// Empties the three instance lists.
void InstanceLists_Clear();

// Particle system ids whose depth changed, each at most once, in the order
// they were queued.
void InstanceLists_QueueParticleDepth(int32_t id);
void InstanceLists_ForgetParticleDepth(int32_t id);
int32_t InstanceLists_ParticleDepthCount();
// The queued ids; the queue is left empty.
std::vector<int32_t> InstanceLists_TakeParticleDepths();
void InstanceLists_ClearParticleDepths();

// Removes an instance from the three instance lists (it is being deleted).
// Answers true when the activation list held it.
bool InstanceLists_Forget(CInstance* instance);
