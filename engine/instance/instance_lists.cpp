#include "engine/instance/instance_lists.h"

#include <algorithm>

PendingInstanceList g_ObjectChangedList;
PendingInstanceList g_DepthChangedList;
PendingInstanceList g_ActivationChangedList;
std::vector<int32_t> g_ParticleDepthList;

void PendingInstanceList::AddUnique(CInstance* instance) {
    if (!Contains(instance)) items.push_back(instance);
}

bool PendingInstanceList::Contains(const CInstance* instance) const {
    return std::find(items.begin(), items.end(), instance) != items.end();
}

bool PendingInstanceList::Remove(const CInstance* instance) {
    auto end = std::remove(items.begin(), items.end(), instance);
    bool found = end != items.end();
    items.erase(end, items.end());
    return found;
}

bool InstanceLists_Forget(CInstance* instance) {
    bool wasActivating = !g_ActivationChangedList.items.empty() && g_ActivationChangedList.Remove(instance);
    if (!g_DepthChangedList.items.empty()) g_DepthChangedList.Remove(instance);
    if (!g_ObjectChangedList.items.empty()) g_ObjectChangedList.Remove(instance);
    return wasActivating;
}
