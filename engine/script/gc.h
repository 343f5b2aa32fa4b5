// The generational garbage collector of script objects: four generations
// (0 youngest, 3 oldest), precise mark and sweep over the object table, with
// a write barrier that records older-to-younger references in per-generation
// remembered sets. Releasing the contents of dead objects is handed to the
// "GC Thread". When the collector is off, every operation returns at once.
#pragma once

#include <cstdint>

struct DVObjectBase;
struct ScriptValue;
class CPointerSet;

constexpr int32_t kGCGenerations = 4;

// A tally of texts: how often each was counted.
struct GCTextTallyEntry {
    char* text;  // memory-manager copy, or null
    int32_t count;
};
struct GCTextTally {
    GCTextTallyEntry* entries;
    int32_t count;
    int32_t capacity;
};

// Objects gathered as roots for a pass of one generation.
struct GCRootList {
    DVObjectBase** objects;
    int32_t count;
    int32_t capacity;
    int32_t generation;
};

struct GCGeneration {
    CPointerSet* remembered;  // objects this generation treats as roots
    GCRootList roots;
    int32_t number;
    int32_t lowestIndex;   // 0x7FFFFFFF when empty
    int32_t highestIndex;  // -1 when empty
    int32_t lastStep;      // -1 before the first collection
    int32_t referenceMarked;
    int32_t lastMarked;
    int32_t lastFreed;
    float freeRatio;
    int32_t referenceAge;
    int32_t greatestAge;
    int32_t targetGeneration;
    int64_t duration;  // microseconds of the last collection
    GCTextTally textTally;  // filled and read only by debugging code
};

// Start-up: creates the four generation records. `enabled` comes from the
// game header's object-model flag.
void GC_Init(bool enabled);
bool GC_IsEnabled();
// The global object: generation 3, a root of every full collection, and in
// generation 3's remembered set while the collector is on.
void GC_SetGlobalObject(DVObjectBase* global);
DVObjectBase* GC_GetGlobalObject();
const GCGeneration& GC_GetGeneration(int32_t generation);
uint32_t GC_Epoch();
int32_t GC_NextGeneration();
int32_t GC_StepCounter();

// The container an object reference is being stored into (null: a root).
DVObjectBase* GC_CurrentContext();
void GC_PushContext(DVObjectBase* object);
void GC_PopContext();
void GC_WriteBarrier(DVObjectBase* container, DVObjectBase* object);

void GC_Step();
void GC_Collect(int32_t generation, int32_t step, bool rebuildRoots);
void GC_CollectAll();
void GC_ResetGenerations();
void GC_FreeAll();

// Marking.
void GC_MarkObject(DVObjectBase* object, uint32_t* markBits, int32_t tableCapacity);
void GC_MarkValue(const ScriptValue* value, uint32_t* markBits, int32_t tableCapacity);
void GC_QueueValue(const ScriptValue* value, GCRootList* roots);
void GC_RootList_Add(GCRootList* roots, DVObjectBase* object, bool force);

// Further roots (data-structure containers and the like). A source calls
// `visit` for every object it holds, taking its own locks.
using GCRootVisitor = void (*)(DVObjectBase* object, void* context);
using GCRootSource = void (*)(GCRootVisitor visit, void* context);
void GC_AddRootSource(GCRootSource source);
void GC_RemoveRootSource(GCRootSource source);

// Called by the object table when an object is entered.
void GC_NoteObjectEntered(DVObjectBase* object);
// Takes an object out of every remembered set (it is being released).
void GC_RemoveFromRemembered(DVObjectBase* object);

// Threaded release.
void GC_SetThreadedRelease(bool requested);  // "MultithreadGCOn" / "MultithreadGCOff"
bool GC_ThreadedReleaseCurrent();
void GC_QueuePending(DVObjectBase* object);
void GC_HandOver();
void GC_WaitForThread();
void GC_TakeBack();
void GC_DeferDispose(DVObjectBase* object);
void GC_RunDeferredDisposes();
int32_t GC_PendingCount();

// The "GC Thread". Without a running thread, handed-over objects are cleared
// on the main thread when they are taken back.
void GC_StartThread();
void GC_StopThread();
bool GC_ThreadRunning();
// One cycle of the thread's work: clears every pending object and counts it
// finished. Used by the thread and, without one, by the main thread.
void GC_ThreadCycle();
