/*
 * Debugging aids built on the collector's shared state and the object table view: a text tally
 * held in each generation record, a module-level instance list, an incremental full collection
 * whose progress lives in file-scope variables, per-generation mark rows and two integer
 * recorders. The incremental collection, the mark rows and the unreachability query each call
 * GC_MarkFromRoots and then read its result through GC_IsMarkedAt. The incremental sweep remembers
 * the epoch of its own mark and marks again when the epoch has moved. Only the incremental sweep
 * releases objects.
 */
#include "engine/script/gc_debug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/script/collector/gc_state.h"
#include "engine/script/object.h"

// ---------------------------------------------------------------------------
// Text tally.

int32_t GCTextTally_AddOrCount(GCTextTally* tally, const char* text) {
    if (!tally) return 0;
    for (int32_t i = 0; i < tally->count; ++i) {
        const char* held = tally->entries[i].text;
        // Two nulls match each other and a null never matches a text, so strcmp is reached only
        // when both are non-null.
        const bool same = (held == nullptr || text == nullptr) ? held == text : std::strcmp(held, text) == 0;
        if (same) {
            ++tally->entries[i].count;
            // A match answers the unchanged number of entries, not that entry's count.
            return tally->count;
        }
    }
    if (tally->count >= tally->capacity) {
        // Count has reached capacity here, so doubling the count doubles the capacity: 0, then 1,
        // 2, 4. If the realloc fails, the old array stays and the text goes uncounted.
        const int32_t capacity = tally->capacity == 0 ? 1 : tally->count * 2;
        auto* grown = static_cast<GCTextTallyEntry*>(
            MM_REALLOC(tally->entries, sizeof(GCTextTallyEntry) * static_cast<uint64_t>(capacity)));
        if (!grown) return tally->count;
        tally->entries = grown;
        tally->capacity = capacity;
    }
    // The tally owns a memory-manager copy of the text, which GCTextTally_Clear frees.
    char* copy = nullptr;
    if (text) {
        const size_t length = std::strlen(text) + 1;
        copy = static_cast<char*>(MM_ALLOC(length));
        std::memcpy(copy, text, length);
    }
    tally->entries[tally->count++] = GCTextTallyEntry{copy, 1};
    return tally->count;
}

void GCTextTally_Clear(GCTextTally* tally) {
    if (!tally) return;
    for (int32_t i = 0; i < tally->count; ++i) {
        if (tally->entries[i].text) MM_FREE(tally->entries[i].text);
    }
    // The capacity and the entries array are kept for reuse.
    tally->count = 0;
}

void GCTextTally_Free(GCTextTally* tally) {
    if (!tally) return;
    GCTextTally_Clear(tally);
    if (tally->entries) MM_FREE(tally->entries);
    tally->entries = nullptr;
    tally->capacity = 0;
}

GCTextTally* GC_GenerationTextTally(int32_t generation) {
    if (generation < 0 || generation >= kGCGenerations) return nullptr;
    return &GC_State().generations[generation].textTally;
}

// ---------------------------------------------------------------------------
// Instance list.

namespace {

std::vector<CInstance*>& InstanceList() {
    // The function-local static is built on first use.
    static std::vector<CInstance*> list;
    return list;
}

}  // namespace

void GC_InstanceList_Clear() { InstanceList().clear(); }

void GC_InstanceList_MoveToEnd(CInstance* instance) {
    if (!instance) return;
    std::vector<CInstance*>& list = InstanceList();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == instance) {
            // Only the first occurrence is erased. E.g. {A,B,C} with A becomes {B,C,A}. An
            // instance not in the list is simply appended, so the count grows.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    list.push_back(instance);
}

int32_t GC_InstanceList_Count() { return static_cast<int32_t>(InstanceList().size()); }

void GC_InstanceList_Check(int32_t n) {
    if (GC_InstanceList_Count() == n) {
        MainConsole->Output("CheckInstances %d is okay\n", n);
        return;
    }
    MainConsole->Output("CheckInstances %d is bad!!\n", n);
    // Flushes standard output so buffered text is written before abort ends the process.
    std::fflush(stdout);
    std::abort();
}

int32_t GC_InstanceList_Drain(CInstance** out) {
    std::vector<CInstance*>& list = InstanceList();
    const int32_t count = static_cast<int32_t>(list.size());
    if (out) {
        // The caller's array must hold at least count entries. With a null `out`, the list is
        // still emptied and the count answered.
        for (int32_t i = 0; i < count; ++i) out[i] = list[static_cast<size_t>(i)];
    }
    list.clear();
    return count;
}

// ---------------------------------------------------------------------------
// Incremental full collection.

namespace {

bool g_IncrementalRunning = false;
int32_t g_IncrementalNext = 0;  // next table entry to sweep
uint32_t g_IncrementalEpoch = 0;  // epoch of its mark

}  // namespace

void GC_CollectAllIncremental_Reset() {
    g_IncrementalRunning = false;
    g_IncrementalNext = 0;
}

bool GC_CollectAllIncremental() {
    if (!GC_State().on) return true;
    // Any other pass since the mark reused the mark bits: mark again.
    if (!g_IncrementalRunning || g_IncrementalEpoch != GC_State().epoch) {
        GC_MarkFromRoots();
        g_IncrementalRunning = true;
        g_IncrementalNext = 0;
        g_IncrementalEpoch = GC_State().epoch;
    }
    // The table may have grown or shrunk since the mark: entries beyond the
    // marked range were not judged and are left alone.
    const int32_t end = ObjectTable_View().capacity < GC_State().markCapacity ? ObjectTable_View().capacity : GC_State().markCapacity;
    // The stop position is computed in 64 bits so it cannot overflow. Each call covers at most 256
    // × 10 = 2560 entries; e.g. starting at 5000 it sweeps entries 5000..7559.
    const int64_t stop = static_cast<int64_t>(g_IncrementalNext) + int64_t{kGCSliceEntries} * kGCSlicesPerCall;
    int32_t i = g_IncrementalNext;
    for (; i < end && i < stop; ++i) {
        DVObjectBase* object = ObjectTable_View().entries[i];
        // Skips empty slots, marked objects and any object GC_CreatedThisPass reports, since the
        // mark did not judge those.
        if (object == nullptr || GC_IsMarkedAt(i) || GC_CreatedThisPass(object)) continue;
        // Aligns the object's own index with the slot it was found in before it is released.
        if (object->tableIndex != i) object->tableIndex = i;
        DVObjectBase_Free(object, true);
    }
    // Progress is saved even when the slice stops early, so the next call resumes here.
    g_IncrementalNext = i;
    // Reset clears the running flag, so the following call marks afresh.
    if (i >= end) {
        GC_CollectAllIncremental_Reset();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Per-generation mark rows.

namespace {

std::vector<uint32_t> g_Rows[kGCGenerations];

}  // namespace

void GC_MarkGenerationRows() {
    GC_MarkFromRoots();
    // Rounds up to whole 32-bit words; a mark capacity of 70 needs 3 words.
    const int32_t words = (GC_State().markCapacity + 31) / 32;
    for (std::vector<uint32_t>& row : g_Rows) row.assign(static_cast<size_t>(words), 0);
    for (int32_t i = 0; i < GC_State().markCapacity && i < ObjectTable_View().capacity; ++i) {
        DVObjectBase* object = ObjectTable_View().entries[i];
        if (!object || !GC_IsMarkedAt(i)) continue;
        // Generations outside 0..3 are clamped into range rather than dropped.
        int32_t g = object->generation;
        if (g < 0) g = 0;
        if (g >= kGCGenerations) g = kGCGenerations - 1;
        // Index 70 sets bit 6 of word 2 in its generation's row.
        g_Rows[g][static_cast<size_t>(i >> 5)] |= 1u << (i & 31);
    }
}

bool GC_GenerationRowMarked(int32_t generation, int32_t index) {
    if (generation < 0 || generation >= kGCGenerations || index < 0) return false;
    const std::vector<uint32_t>& row = g_Rows[generation];
    const size_t word = static_cast<size_t>(index >> 5);
    // Indexes beyond the rows' last size answer false instead of reading past the row.
    return word < row.size() && (row[word] & (1u << (index & 31))) != 0;
}

// ---------------------------------------------------------------------------
// Unreachability query.

bool GC_IsUnreachable(DVObjectBase* object) {
    // Only an object actually held at its own table slot is judged. A stale or foreign pointer
    // answers false without marking.
    if (!object || object->tableIndex < 0 || object->tableIndex >= ObjectTable_View().capacity ||
        ObjectTable_View().entries[object->tableIndex] != object)
        return false;
    GC_MarkFromRoots();
    // Every query runs a whole mark pass.
    return !GC_IsMarkedAt(object->tableIndex);
}

// ---------------------------------------------------------------------------
// Integer recorders.

namespace {

std::vector<int32_t> g_Recorders[2];
int32_t g_Selected = 0;

}  // namespace

void GC_Recorder_Select(int32_t recorder) {
    // Any other value leaves the selection unchanged.
    if (recorder == 0 || recorder == 1) g_Selected = recorder;
}

void GC_Recorder_Append(int32_t value) { g_Recorders[g_Selected].push_back(value); }
void GC_Recorder_Clear() { g_Recorders[g_Selected].clear(); }

int32_t GC_Recorder_Count(int32_t recorder) {
    return recorder == 0 || recorder == 1 ? static_cast<int32_t>(g_Recorders[recorder].size()) : 0;
}

int32_t GC_Recorder_Compare() {
    const std::vector<int32_t>& a = g_Recorders[0];
    const std::vector<int32_t>& b = g_Recorders[1];
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        // E.g. {1,2,3} against {1,5} answers 1; {1,2} against {1,2,4} answers 2.
        if (a[i] != b[i]) return static_cast<int32_t>(i);
    }
    return a.size() == b.size() ? -1 : static_cast<int32_t>(common);
}

void GC_Recorder_Reset() {
    // Swapping with an empty vector releases the storage, which clear alone would keep.
    for (std::vector<int32_t>& r : g_Recorders) std::vector<int32_t>().swap(r);
    g_Selected = 0;
}
