// Debugging aids of the collector that nothing in the running game
// schedules: the per-generation text tally, the instance list used for
// consistency checks, an incremental full collection, a marker that keeps
// one row of mark bits per generation, an unreachability query and two
// integer recorders for comparing collector runs.
#pragma once

#include <cstdint>

#include "engine/script/gc.h"

class CInstance;

// Text tally. Adds 1 to the entry whose text equals `text` (a null text
// matches an entry with a null text) or appends a new entry with a copy of
// the text and count 1 (the array grows to 1 entry, then twice the count).
// Answers the number of entries.
int32_t GCTextTally_AddOrCount(GCTextTally* tally, const char* text);
// Frees every entry's text; the count becomes 0 and the array is kept.
void GCTextTally_Clear(GCTextTally* tally);
// Clear, then the array is released too.
void GCTextTally_Free(GCTextTally* tally);
// The tally of generation g (0..3), null outside.
GCTextTally* GC_GenerationTextTally(int32_t generation);

// Instance list for consistency checks.
void GC_InstanceList_Clear();
// Takes the instance out of the list if it is there and appends it.
void GC_InstanceList_MoveToEnd(CInstance* instance);
int32_t GC_InstanceList_Count();
// "CheckInstances %d is okay\n" when the list holds n instances; otherwise
// "CheckInstances %d is bad!!\n" and the process stops.
void GC_InstanceList_Check(int32_t n);
// Stores every member in `out` (room for GC_InstanceList_Count() entries),
// empties the list and answers how many were stored.
int32_t GC_InstanceList_Drain(CInstance** out);

// Incremental full collection: the first call marks everything reachable;
// each call then sweeps at most 10 slices of the object table, resuming
// where the previous call stopped, releasing unmarked objects. Answers true
// when the collection finished with this call (the next call starts anew).
constexpr int32_t kGCSliceEntries = 256;
constexpr int32_t kGCSlicesPerCall = 10;
bool GC_CollectAllIncremental();
// Abandons an incremental collection in progress.
void GC_CollectAllIncremental_Reset();

// Marks everything reachable (no generation limit) and keeps, per
// generation, a row of mark bits holding the objects of that generation.
void GC_MarkGenerationRows();
// Whether the last GC_MarkGenerationRows marked table entry `index` in the
// row of `generation`.
bool GC_GenerationRowMarked(int32_t generation, int32_t index);

// Whether nothing reachable refers to the object (a full mark; nothing is
// freed). False for null or an object that is not in the table.
bool GC_IsUnreachable(DVObjectBase* object);

// Two integer recorders; appends and clears go to the selected one (0 at
// start).
void GC_Recorder_Select(int32_t recorder);
void GC_Recorder_Append(int32_t value);
void GC_Recorder_Clear();
int32_t GC_Recorder_Count(int32_t recorder);
// The first position at which the two recordings differ (a position that
// only one of them has counts as a difference), or -1 when they are equal.
int32_t GC_Recorder_Compare();
// Empties both recorders, frees their storage and selects recorder 0.
void GC_Recorder_Reset();
