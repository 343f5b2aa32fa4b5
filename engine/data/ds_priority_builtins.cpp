/*
 * Script builtins for priority queues. Each builtin resolves its first argument through
 * DsPriority_Table with Ds_Arg and forwards the call to the matching CDS_Priority method, writing
 * any answer into result. For a handle that Ds_Arg refuses, result is not touched here.
 * DsPriority_RegisterBuiltins binds each script name with its argument count.
 */
#include "engine/data/ds_builtins.h"
#include "engine/data/ds_priority.h"

namespace {

// The table keeps the new queue and answers its handle.
BUILTIN_FUNCTION(ds_priority_create) { Ds_SetReal(result, DsPriority_Table().Insert(new CDS_Priority())); }

BUILTIN_FUNCTION(ds_priority_destroy) {
    // The handle is checked first so that Take is reached only for a live queue; delete then runs
    // the destructor, which clears every slot.
    if (Ds_Arg(DsPriority_Table(), args, 0) == nullptr) return;
    delete DsPriority_Table().Take(DVGI32(args, 0));
}

BUILTIN_FUNCTION(ds_priority_clear) {
    if (CDS_Priority* p = Ds_Arg(DsPriority_Table(), args, 0)) p->Clear();
}

BUILTIN_FUNCTION(ds_priority_copy) {
    CDS_Priority* dst = Ds_Arg(DsPriority_Table(), args, 0);
    if (dst == nullptr) return;
    CDS_Priority* src = Ds_Arg(DsPriority_Table(), args, 1);
    // Both handles must be live; a bad source returns before Assign, so dst is left unchanged.
    if (src == nullptr) return;
    dst->Assign(src);
}

BUILTIN_FUNCTION(ds_priority_size) {
    if (CDS_Priority* p = Ds_Arg(DsPriority_Table(), args, 0)) Ds_SetReal(result, p->Size());
}

BUILTIN_FUNCTION(ds_priority_empty) {
    if (CDS_Priority* p = Ds_Arg(DsPriority_Table(), args, 0)) Ds_SetReal(result, p->Empty() ? 1.0 : 0.0);
}

BUILTIN_FUNCTION(ds_priority_add) {
    if (CDS_Priority* p = Ds_Arg(DsPriority_Table(), args, 0)) p->Add(&args[1], &args[2]);
}

BUILTIN_FUNCTION(ds_priority_change_priority) {
    if (CDS_Priority* p = Ds_Arg(DsPriority_Table(), args, 0)) p->ChangePriority(&args[1], &args[2]);
}

BUILTIN_FUNCTION(ds_priority_find_priority) {
    CDS_Priority* p = Ds_Arg(DsPriority_Table(), args, 0);
    if (p == nullptr) return;
    // An absent value leaves result untouched; a found priority is stored into result.
    if (ScriptValue* v = p->FindPriority(&args[1])) DsValue_Store(&result, v);
}

BUILTIN_FUNCTION(ds_priority_delete_value) {
    if (CDS_Priority* p = Ds_Arg(DsPriority_Table(), args, 0)) p->DeleteValue(&args[1]);
}

BUILTIN_FUNCTION(ds_priority_delete_min) {
    // DeleteMin releases result itself and answers the real 0 for an empty queue.
    if (CDS_Priority* p = Ds_Arg(DsPriority_Table(), args, 0)) p->DeleteMin(&result);
}

BUILTIN_FUNCTION(ds_priority_delete_max) {
    if (CDS_Priority* p = Ds_Arg(DsPriority_Table(), args, 0)) p->DeleteMax(&result);
}

BUILTIN_FUNCTION(ds_priority_find_min) {
    CDS_Priority* p = Ds_Arg(DsPriority_Table(), args, 0);
    if (p == nullptr) return;
    // An empty queue leaves result as it was.
    if (ScriptValue* v = p->FindMin()) DsValue_Store(&result, v);
}

BUILTIN_FUNCTION(ds_priority_find_max) {
    CDS_Priority* p = Ds_Arg(DsPriority_Table(), args, 0);
    if (p == nullptr) return;
    if (ScriptValue* v = p->FindMax()) DsValue_Store(&result, v);
}

BUILTIN_FUNCTION(ds_priority_write) {
    if (CDS_Priority* p = Ds_Arg(DsPriority_Table(), args, 0)) Ds_SetText(result, p->WriteToString());
}

BUILTIN_FUNCTION(ds_priority_read) {
    CDS_Priority* p = Ds_Arg(DsPriority_Table(), args, 0);
    if (p == nullptr) return;
    // When a third argument is given, it selects the legacy reading mode.
    bool legacy = argc == 3 && DVGB(args, 2);
    // A refused text leaves the queue as it was, or empty when the failure comes after the count
    // check.
    p->ReadFromString(DVGS(args, 1), legacy);
}

}  // namespace

void DsPriority_RegisterBuiltins() {
    // ds_priority_read also looks at argc for its optional legacy flag.
    Function_Register("ds_priority_create", ds_priority_create, 0);
    Function_Register("ds_priority_destroy", ds_priority_destroy, 1);
    Function_Register("ds_priority_clear", ds_priority_clear, 1);
    Function_Register("ds_priority_copy", ds_priority_copy, 2);
    Function_Register("ds_priority_size", ds_priority_size, 1);
    Function_Register("ds_priority_empty", ds_priority_empty, 1);
    Function_Register("ds_priority_add", ds_priority_add, 3);
    Function_Register("ds_priority_change_priority", ds_priority_change_priority, 3);
    Function_Register("ds_priority_find_priority", ds_priority_find_priority, 2);
    Function_Register("ds_priority_delete_value", ds_priority_delete_value, 2);
    Function_Register("ds_priority_delete_min", ds_priority_delete_min, 1);
    Function_Register("ds_priority_delete_max", ds_priority_delete_max, 1);
    Function_Register("ds_priority_find_min", ds_priority_find_min, 1);
    Function_Register("ds_priority_find_max", ds_priority_find_max, 1);
    Function_Register("ds_priority_write", ds_priority_write, 1);
    Function_Register("ds_priority_read", ds_priority_read, 2);
}
