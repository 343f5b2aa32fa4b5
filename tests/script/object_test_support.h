// Shared set-up of the object and collector tests: a small variable-name
// table behind the object services, and a clean object table per test.
#pragma once

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/script/gc.h"
#include "engine/script/object.h"

namespace objtest {

inline std::vector<std::string>& Names() {
    static std::vector<std::string> names;
    return names;
}

// The slot of each name in Names(): a String object of a long text adds a
// name per character, which a walk through the list made slow.
inline std::unordered_map<std::string, int32_t>& NameSlots() {
    static std::unordered_map<std::string, int32_t> slots;
    return slots;
}

inline int32_t FindSlot(const char* name) {
    auto& slots = NameSlots();
    const auto& names = Names();
    if (slots.size() != names.size()) {
        slots.clear();
        for (size_t i = 0; i < names.size(); ++i) slots.emplace(names[i], static_cast<int32_t>(i));
    }
    const auto found = slots.find(name);
    return found != slots.end() ? found->second : -1;
}

inline const char* SlotName(int32_t slot) {
    const auto& names = Names();
    return slot >= 0 && static_cast<size_t>(slot) < names.size() ? names[static_cast<size_t>(slot)].c_str() : nullptr;
}

inline int32_t FindOrAddSlot(const char* name) {
    const int32_t id = FindSlot(name);
    if (id >= 0) return id;
    Names().push_back(name);
    const auto slot = static_cast<int32_t>(Names().size() - 1);
    NameSlots().emplace(name, slot);
    return slot;
}

// Releases every object and empties the table and the recycled lists.
inline void ReleaseEverything() {
    GC_StopThread();
    GC_FreeAll();
    GC_ResetGenerations();
    DVObjectBase_FreeRecycled();
    ObjectTable_Finalise();
}

inline void StartClean(bool collectorOn) {
    ReleaseEverything();
    Names().clear();
    NameSlots().clear();
    ObjectServices services;
    services.findSlot = FindSlot;
    services.findOrAddSlot = FindOrAddSlot;
    services.slotName = SlotName;
    Object_SetServices(services);
    GC_Init(collectorOn);
}

inline void Finish() {
    ReleaseEverything();
    GC_Init(false);
    Object_SetServices(ObjectServices{});
}

inline void SetObject(ScriptValue* slot, DVObjectBase* object) {
    slot->obj = object;
    slot->flags = 0;
    slot->kindWord = static_cast<uint32_t>(ValueKind::Object);
}

// Stores an object into a variable of a container as compiled code does.
inline void Store(DVObjectBase* container, const char* name, DVObjectBase* object) {
    SetObject(container->GetOrAddProperty(name), object);
    GC_WriteBarrier(container, object);
}

}  // namespace objtest
