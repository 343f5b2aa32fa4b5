/*
 * Holds the six per-kind handle tables as file-level objects and gives the rest of the engine
 * access to them. That access covers references for lookups, live counts for the resource report,
 * raw slot arrays, creation helpers, a value walk for the collector and a full teardown. Each
 * operation acts either on one table or on all six in a fixed order, and the walk and the teardown
 * hold DsMutex for their whole run. Handles kept outside the tables are reset to -1 after
 * teardown, so their owners stop resolving destroyed containers.
 */
#include "engine/data/ds_handle_table.h"

#include "engine/data/ds_grid.h"
#include "engine/data/ds_list.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_priority.h"
#include "engine/data/ds_queue.h"
#include "engine/data/ds_stack.h"
#include "engine/data/ds_value.h"
#include "engine/foundation/console.h"

namespace {

DsHandleTable<CDS_Stack> g_DsStackTable;
DsHandleTable<CDS_Queue> g_DsQueueTable;
DsHandleTable<CDS_List> g_DsListTable;
DsHandleTable<CDS_Map> g_DsMapTable;
DsHandleTable<CDS_Priority> g_DsPriorityTable;
DsHandleTable<CDS_Grid> g_DsGridTable;

}  // namespace

DsHandleTable<CDS_Stack>& DsStack_Table() { return g_DsStackTable; }
DsHandleTable<CDS_Queue>& DsQueue_Table() { return g_DsQueueTable; }
DsHandleTable<CDS_List>& DsList_Table() { return g_DsListTable; }
DsHandleTable<CDS_Map>& DsMap_Table() { return g_DsMapTable; }
DsHandleTable<CDS_Priority>& DsPriority_Table() { return g_DsPriorityTable; }
DsHandleTable<CDS_Grid>& DsGrid_Table() { return g_DsGridTable; }

int32_t DsStack_CountUsed() { return g_DsStackTable.CountUsed(); }
int32_t DsQueue_CountUsed() { return g_DsQueueTable.CountUsed(); }
int32_t DsList_CountUsed() { return g_DsListTable.CountUsed(); }
int32_t DsMap_CountUsed() { return g_DsMapTable.CountUsed(); }
int32_t DsPriority_CountUsed() { return g_DsPriorityTable.CountUsed(); }
int32_t DsGrid_CountUsed() { return g_DsGridTable.CountUsed(); }

void DsTables_OutputResourceCounts() {
    MainConsole->Output("DS Lists: %d\n", DsList_CountUsed());
    MainConsole->Output("DS Maps: %d\n", DsMap_CountUsed());
    MainConsole->Output("DS Queues: %d\n", DsQueue_CountUsed());
    MainConsole->Output("DS Grids: %d\n", DsGrid_CountUsed());
    MainConsole->Output("DS Priority: %d\n", DsPriority_CountUsed());
    MainConsole->Output("DS Stacks: %d\n", DsStack_CountUsed());
}

namespace {
template <typename T>
T** GetTable(DsHandleTable<T>& t, int32_t* used) {
    // used and slots are read without locking; the caller holds DsMutex so that both stay current
    // while it walks them.
    if (used != nullptr) *used = t.used;
    return t.slots;
}

template <typename T>
void VisitTable(DsHandleTable<T>& t, DsValueVisitor visit, void* context) {
    // Empty slots are skipped, and each live container passes the visitor through its own
    // VisitValues.
    for (int32_t i = 0; i < t.used; ++i)
        if (t.slots[i] != nullptr) t.slots[i]->VisitValues(visit, context);
}

template <typename T>
void DeleteAll(DsHandleTable<T>& t) {
    // Take empties each slot before the delete; for an already empty slot it returns null and the
    // delete does nothing.
    for (int32_t i = 0; i < t.used; ++i) delete t.Take(i);
}
}  // namespace

CDS_Stack** DsStack_GetTable(int32_t* used) { return GetTable(g_DsStackTable, used); }
CDS_Queue** DsQueue_GetTable(int32_t* used) { return GetTable(g_DsQueueTable, used); }
CDS_Priority** DsPriority_GetTable(int32_t* used) { return GetTable(g_DsPriorityTable, used); }
CDS_Grid** DsGrid_GetTable(int32_t* used) { return GetTable(g_DsGridTable, used); }
CDS_List** DsList_GetTable(int32_t* used) { return GetTable(g_DsListTable, used); }
CDS_Map** DsMap_GetTable(int32_t* used) { return GetTable(g_DsMapTable, used); }

int32_t DsStack_CreateIndex() { return g_DsStackTable.Insert(new CDS_Stack()); }
int32_t DsList_AllocIndex(CDS_List* list) { return g_DsListTable.Insert(list); }
int32_t DsMap_AllocIndex(CDS_Map* map) { return g_DsMapTable.Insert(map); }

CDS_List* DsList_Get(int32_t handle) {
    CDS_List* l = g_DsListTable.Get(handle);
    // Unlike the table's Get, this reports a bad handle before returning null.
    if (l == nullptr) Ds_ReportBadHandle();
    return l;
}

void DsTables_VisitValues(DsValueVisitor visit, void* context) {
    // One lock spans all six walks, so no container is created or destroyed part way through.
    DsMutexGuard lock;
    VisitTable(g_DsMapTable, visit, context);
    VisitTable(g_DsListTable, visit, context);
    VisitTable(g_DsStackTable, visit, context);
    VisitTable(g_DsQueueTable, visit, context);
    VisitTable(g_DsGridTable, visit, context);
    VisitTable(g_DsPriorityTable, visit, context);
}

namespace {
// Constant-initialised, so owners may register from their static initialisers.
constexpr int kMaxHeldHandles = 8;
int32_t* g_HeldHandles[kMaxHeldHandles] = {};
int g_HeldHandleCount = 0;
}  // namespace

void DsTables_RegisterHeldHandle(int32_t* handle) {
    if (handle == nullptr) return;
    // A pointer that is already registered is ignored, and registrations past eight are dropped
    // without notice.
    for (int i = 0; i < g_HeldHandleCount; ++i)
        if (g_HeldHandles[i] == handle) return;
    if (g_HeldHandleCount < kMaxHeldHandles) g_HeldHandles[g_HeldHandleCount++] = handle;
}

void FreeAllDataStructures() {
    DsMutexGuard lock;
    // Maps and lists first: destroying them also destroys the containers
    // they own, which the walk then finds empty.
    for (int32_t i = 0; i < g_DsMapTable.used; ++i) {
        CDS_Map* m = g_DsMapTable.Take(i);
        if (m != nullptr) {
            m->Destroy();
            delete m;
        }
    }
    DeleteAll(g_DsListTable);
    DeleteAll(g_DsStackTable);
    DeleteAll(g_DsQueueTable);
    DeleteAll(g_DsGridTable);
    DeleteAll(g_DsPriorityTable);
    // The held handles are reset only after every table has been emptied, so their owners see -1
    // rather than a handle to a deleted container.
    for (int i = 0; i < g_HeldHandleCount; ++i) *g_HeldHandles[i] = -1;
}
