/*
 * Registers ds_set_precision, ds_exists and every container family's builtins, and makes the
 * values held in ds containers collector roots. DsRootSource walks each stored value through
 * DsTables_VisitValues. It hands every object or accessor value with a non-null object to the
 * collector's visitor.
 */
#include "engine/data/ds_builtins.h"

#include "engine/data/ds_grid.h"
#include "engine/data/ds_list.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_priority.h"
#include "engine/data/ds_queue.h"
#include "engine/data/ds_stack.h"
#include "engine/script/gc.h"

namespace {

BUILTIN_FUNCTION(ds_set_precision) { DsPrecision_Set(DVGR(args, 0)); }

// ds_exists(handle, type): type 1 map, 2 list, 3 stack, 4 queue, 5 grid,
// 6 priority; never reports.
BUILTIN_FUNCTION(ds_exists) {
    // The lookups run under the ds mutex; an unknown type number leaves the answer at 0.
    DsMutexGuard lock;
    int32_t h = DVGI32(args, 0);
    bool live = false;
    switch (DVGI32(args, 1)) {
        case 1: live = DsMap_Table().Get(h) != nullptr; break;
        case 2: live = DsList_Table().Get(h) != nullptr; break;
        case 3: live = DsStack_Table().Get(h) != nullptr; break;
        case 4: live = DsQueue_Table().Get(h) != nullptr; break;
        case 5: live = DsGrid_Table().Get(h) != nullptr; break;
        case 6: live = DsPriority_Table().Get(h) != nullptr; break;
        default: break;
    }
    Ds_SetReal(result, live ? 1.0 : 0.0);
}

// Carries the visitor and its context through the single context pointer that the captureless
// callback of DsTables_VisitValues receives.
struct RootWalk {
    GCRootVisitor visit;
    void* context;
};

// Every object held in any container is a root of the collector.
void DsRootSource(GCRootVisitor visit, void* context) {
    RootWalk walk{visit, context};
    DsTables_VisitValues(
        [](ScriptValue* v, void* c) {
            ValueKind k = v->kind();
            // Only object or accessor values with an object pointer are roots; reals, strings and
            // null objects are passed over.
            if ((k == ValueKind::Object || k == ValueKind::Accessor) && v->obj != nullptr) {
                auto* w = static_cast<RootWalk*>(c);
                w->visit(v->obj, w->context);
            }
        },
        &walk);
}

}  // namespace

void DataStructures_Init() { GC_AddRootSource(DsRootSource); }

void DataStructures_RegisterBuiltins() {
    DataStructures_Init();
    Function_Register("ds_set_precision", ds_set_precision, 1);
    Function_Register("ds_exists", ds_exists, 2);
    DsStack_RegisterBuiltins();
    DsQueue_RegisterBuiltins();
    DsList_RegisterBuiltins();
    DsMap_RegisterBuiltins();
    DsPriority_RegisterBuiltins();
    DsGrid_RegisterBuiltins();
}
