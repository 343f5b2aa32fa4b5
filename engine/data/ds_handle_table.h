// Handle tables of the ds containers: one per kind, slots handed out lowest
// free first, growing 16 slots at a time and never shrinking. Every change
// to a table (a slot taken, stored or emptied, the slot array grown) happens
// under DsMutex, so the collector and other threads can walk the tables
// while scripts create and destroy containers.
#pragma once

#include <cstdint>

#include "engine/data/ds_mutex.h"
#include "engine/foundation/memory_manager.h"

class CDS_Stack;
class CDS_Queue;
class CDS_List;
class CDS_Map;
class CDS_Priority;
class CDS_Grid;
struct ScriptValue;

template <typename T>
struct DsHandleTable {
    int32_t capacity = 0;
    T** slots = nullptr;
    int32_t used = 0;

    // Takes the lowest free slot (or a new one) and stores the container
    // there in one locked step; returns its handle.
    int32_t Insert(T* container) {
        DsMutexGuard lock;
        for (int32_t i = 0; i < used; ++i) {
            if (slots[i] == nullptr) {
                slots[i] = container;
                return i;
            }
        }
        if (used >= capacity) {
            int32_t newCapacity = used + 16;
            slots = static_cast<T**>(MemoryManager::ReAlloc(slots, sizeof(T*) * static_cast<uint64_t>(newCapacity),
                                                            __FILE__, __LINE__));
            for (int32_t i = capacity; i < newCapacity; ++i) slots[i] = nullptr;
            capacity = newCapacity;
        }
        slots[used] = container;
        return used++;
    }

    bool InRange(int32_t h) const { return h >= 0 && h < used; }
    // The live container of handle h, or null. The slot array may be grown
    // by another thread, so the read is made under the lock too.
    T* Get(int32_t h) const {
        DsMutexGuard lock;
        return InRange(h) ? slots[h] : nullptr;
    }

    // Empties slot h and returns what it held (null when it was empty).
    T* Take(int32_t h) {
        DsMutexGuard lock;
        if (!InRange(h)) return nullptr;
        T* c = slots[h];
        slots[h] = nullptr;
        return c;
    }

    int32_t CountUsed() const {
        DsMutexGuard lock;
        int32_t n = 0;
        for (int32_t i = 0; i < used; ++i)
            if (slots[i] != nullptr) ++n;
        return n;
    }
};

// The handle tables, one per kind (ds_handle_table.cpp holds them).
DsHandleTable<CDS_Stack>& DsStack_Table();
DsHandleTable<CDS_Queue>& DsQueue_Table();
DsHandleTable<CDS_List>& DsList_Table();
DsHandleTable<CDS_Map>& DsMap_Table();
DsHandleTable<CDS_Priority>& DsPriority_Table();
DsHandleTable<CDS_Grid>& DsGrid_Table();

int32_t DsStack_CountUsed();
int32_t DsQueue_CountUsed();
int32_t DsList_CountUsed();
int32_t DsMap_CountUsed();
int32_t DsPriority_CountUsed();
int32_t DsGrid_CountUsed();

// Writes the live-container counts of every kind on the main console, one
// line each ("DS Lists: %d" ... "DS Stacks: %d"): the ds part of the
// resource report that debug_event("ResourceCounts") prints.
void DsTables_OutputResourceCounts();

// Read-only views of the slot arrays (hold DsMutex while walking them).
CDS_Stack** DsStack_GetTable(int32_t* used);
CDS_Queue** DsQueue_GetTable(int32_t* used);
CDS_Priority** DsPriority_GetTable(int32_t* used);
CDS_Grid** DsGrid_GetTable(int32_t* used);
CDS_List** DsList_GetTable(int32_t* used);
CDS_Map** DsMap_GetTable(int32_t* used);

// A new empty stack in the lowest free slot.
int32_t DsStack_CreateIndex();
// Store an already built list or map in the lowest free slot; its handle.
int32_t DsList_AllocIndex(CDS_List* list);
int32_t DsMap_AllocIndex(CDS_Map* map);
// The live list of a handle, or null after reporting the bad handle.
CDS_List* DsList_Get(int32_t handle);

// Visits every value held by every live container of every kind, under
// DsMutex: the collector's walk over the tables.
using DsValueVisitor = void (*)(ScriptValue* value, void* context);
void DsTables_VisitValues(DsValueVisitor visit, void* context);

// Destroys every live container of every kind (maps, lists, stacks, queues,
// grids, priority queues, in that order), under DsMutex, then sets the held
// handles to -1. Tables keep their size; every handle then fails its check.
void FreeAllDataStructures();

// Handles kept outside the tables (the async_load map, the reusable network
// event map): FreeAllDataStructures sets each registered one to -1. The
// owners register them once; at most eight.
void DsTables_RegisterHeldHandle(int32_t* handle);
