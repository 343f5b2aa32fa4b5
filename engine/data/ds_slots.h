// Growable arrays of value slots from the memory manager, shared by the ds
// containers: new slots are zero bytes, which read as the real 0.
#pragma once

#include <cstdint>

#include "engine/foundation/memory_manager.h"
#include "engine/script/script_value.h"

// Grows *items from oldCount to newCount slots (never shrinks); new slots are the real 0.
inline void DsSlots_Grow(ScriptValue** items, int32_t oldCount, int32_t newCount) {
    if (newCount <= oldCount && *items != nullptr) return;
    if (newCount <= 0) return;
    auto* p = static_cast<ScriptValue*>(
        MemoryManager::ReAlloc(*items, sizeof(ScriptValue) * static_cast<uint64_t>(newCount), __FILE__, __LINE__));
    for (int32_t i = oldCount < 0 ? 0 : oldCount; i < newCount; ++i) {
        p[i].i64 = 0;
        p[i].flags = 0;
        p[i].kindWord = 0;
    }
    *items = p;
}
