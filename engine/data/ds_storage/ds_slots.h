// Growable arrays of value slots from the memory manager, shared by the ds
// containers: new slots are zero bytes, which read as the real 0.
#pragma once

#include <cstdint>

#include "engine/foundation/memory_manager.h"
#include "engine/script/script_value.h"

// The slot count a container grows to when `needed` slots pass its
// `capacity`: 16 more, or an eighth of the capacity more once that is larger,
// so filling a long container one slot at a time copies it a logarithmic
// number of times rather than once per 16 slots. Held to the int32 range.
inline int32_t DsSlots_GrowTarget(int32_t needed, int32_t capacity) {
    const int64_t growth = capacity / 8 > 16 ? capacity / 8 : 16;
    const int64_t target = static_cast<int64_t>(needed) + growth;
    return target > INT32_MAX ? INT32_MAX : static_cast<int32_t>(target);
}

// Grows *items from oldCount to newCount slots (never shrinks); new slots are
// the real 0. False, with *items unchanged, when the memory manager could not
// provide the block (it has then made its fatal report); callers leave their
// container as it was.
[[nodiscard]] inline bool DsSlots_Grow(ScriptValue** items, int32_t oldCount, int32_t newCount) {
    if (newCount <= oldCount && *items != nullptr) return true;
    if (newCount <= 0) return true;
    auto* p = static_cast<ScriptValue*>(
        MemoryManager::ReAlloc(*items, sizeof(ScriptValue) * static_cast<uint64_t>(newCount), __FILE__, __LINE__));
    if (p == nullptr) return false;
    for (int32_t i = oldCount < 0 ? 0 : oldCount; i < newCount; ++i) {
        p[i].i64 = 0;
        p[i].flags = 0;
        p[i].kindWord = 0;
    }
    *items = p;
    return true;
}
