// The collector's state, shared by the passes (main thread) and the
// "GC Thread". The thread touches only the pending list, its done and cell
// lists and the counters, and only between a hand-over (handed + 1, release)
// and its own finish (finished = handed, release); the main thread touches
// them only after waiting for finished to reach handed (acquire).
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/script/gc.h"

struct ScriptValue;
class Thread;

struct GCState {
    bool on = false;
    uint32_t epoch = 0;
    uint32_t* markBits = nullptr;
    int32_t markWords = 0;
    int32_t markWordCapacity = 0;
    int32_t markCapacity = 0;  // table capacity the bits cover
    int32_t limit = 4;
    bool force = false;
    int32_t marked = 0;
    int32_t nextGeneration = 0;
    int32_t stepCounter = 0;

    DVObjectBase** contexts = nullptr;
    int32_t contextCount = 0;
    int32_t contextCapacity = 0;

    DVObjectBase** work = nullptr;  // marking work list
    int32_t workCount = 0;
    int32_t workCapacity = 0;

    bool threadedRequested = true;
    bool threadedCurrent = true;
    DVObjectBase** pending = nullptr;
    int32_t pendingCount = 0;
    int32_t pendingCapacity = 0;
    std::atomic<uint32_t> handed{0};
    std::atomic<uint32_t> finished{0};
    std::atomic<uint32_t> wake{0};  // changes at every hand-over and stop request
    DVObjectBase* doneHead = nullptr;
    DVObjectBase* doneTail = nullptr;
    ScriptValue* cellHead = nullptr;
    ScriptValue* cellTail = nullptr;

    DVObjectBase** deferred = nullptr;
    int32_t deferredCount = 0;
    int32_t deferredCapacity = 0;

    Thread* thread = nullptr;
    DVObjectBase* globalObject = nullptr;
    GCGeneration generations[kGCGenerations] = {};
};

struct ObjectTable;

// The collector's state (gc.cpp) and the object table it sweeps
// (object.cpp), for the collector's own files.
GCState& GC_State();
ObjectTable& ObjectTable_ForCollector();

// A full mark without generation limit: epoch + 1, mark bits sized to the
// object table and zeroed, then the global object and every root source.
void GC_MarkFromRoots();
// Whether the last mark set the bit of table entry `index`.
bool GC_IsMarkedAt(int32_t index);
// Whether the object was made after the current pass began.
bool GC_CreatedThisPass(const DVObjectBase* object);
