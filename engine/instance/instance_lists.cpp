/*
 * Keeps the three pending instance lists and the particle depth queue as file-level globals,
 * reached only through the accessor functions. Each is a plain vector searched linearly, so
 * AddUnique and QueueParticleDepth keep entries unique at the cost of a scan on every insert.
 * InstanceLists_Forget pulls an instance out of all three instance lists and tells the caller
 * whether it was waiting on activation.
 */
#include "engine/instance/instance_lists.h"

#include <algorithm>

namespace {

PendingInstanceList g_ObjectChangedList;
PendingInstanceList g_DepthChangedList;
PendingInstanceList g_ActivationChangedList;
std::vector<int32_t> g_ParticleDepthList;

}  // namespace

PendingInstanceList& InstanceLists_ObjectChanged() { return g_ObjectChangedList; }
PendingInstanceList& InstanceLists_DepthChanged() { return g_DepthChangedList; }
PendingInstanceList& InstanceLists_ActivationChanged() { return g_ActivationChangedList; }

void InstanceLists_Clear() {
    g_ObjectChangedList.Clear();
    g_DepthChangedList.Clear();
    g_ActivationChangedList.Clear();
}

void InstanceLists_QueueParticleDepth(int32_t id) {
    if (std::find(g_ParticleDepthList.begin(), g_ParticleDepthList.end(), id) == g_ParticleDepthList.end())
        g_ParticleDepthList.push_back(id);
}

void InstanceLists_ForgetParticleDepth(int32_t id) {
    auto it = std::find(g_ParticleDepthList.begin(), g_ParticleDepthList.end(), id);
    if (it != g_ParticleDepthList.end()) g_ParticleDepthList.erase(it);
}

int32_t InstanceLists_ParticleDepthCount() { return static_cast<int32_t>(g_ParticleDepthList.size()); }

// Swapping with an empty vector hands the contents over without copying the elements and leaves
// the queue empty. For example, a queue of 4 then 7 is returned as 4, 7, and the count afterwards
// is 0.
std::vector<int32_t> InstanceLists_TakeParticleDepths() {
    std::vector<int32_t> taken;
    taken.swap(g_ParticleDepthList);
    return taken;
}

void InstanceLists_ClearParticleDepths() { g_ParticleDepthList.clear(); }

void PendingInstanceList::AddUnique(CInstance* instance) {
    if (!Contains(instance)) items.push_back(instance);
}

bool PendingInstanceList::Contains(const CInstance* instance) const {
    return std::find(items.begin(), items.end(), instance) != items.end();
}

bool PendingInstanceList::Remove(const CInstance* instance) {
    // std::remove shifts the kept entries forward in their order. Anything at or after the
    // returned end was an equal entry, so found is true exactly when at least one entry was
    // removed.
    auto end = std::remove(items.begin(), items.end(), instance);
    bool found = end != items.end();
    items.erase(end, items.end());
    return found;
}

bool InstanceLists_Forget(CInstance* instance) {
    // && short-circuits, so an empty activation list gives false without searching. The empty
    // checks on the other two lists only skip the work of Remove.
    bool wasActivating = !g_ActivationChangedList.items.empty() && g_ActivationChangedList.Remove(instance);
    if (!g_DepthChangedList.items.empty()) g_DepthChangedList.Remove(instance);
    if (!g_ObjectChangedList.items.empty()) g_ObjectChangedList.Remove(instance);
    return wasActivating;
}
