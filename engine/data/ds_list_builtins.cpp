/*
 * Binds the ds_list script functions to CDS_List methods. Most builtins turn argument 0 into a
 * list through Ds_Arg on DsList_Table() and simply return on a null, leaving the result as it was
 * unless they set a default first. The lists are created and destroyed here through the handle
 * table, and DsList_RegisterBuiltins publishes every builtin under its script name with its
 * argument count.
 */
#include "engine/data/ds_builtins.h"
#include "engine/data/ds_list.h"
#include "engine/foundation/console.h"

namespace {

BUILTIN_FUNCTION(ds_list_create) { Ds_SetReal(result, DsList_AllocIndex(new CDS_List())); }

// Holds DsMutexGuard so that taking the list out of the table and deleting it cannot interleave
// with other table users; only a handle outside the table's range is reported.
BUILTIN_FUNCTION(ds_list_destroy) {
    int32_t h = DVGI32(args, 0);
    DsMutexGuard lock;
    if (!DsList_Table().InRange(h)) {
        Ds_ReportBadHandle();
        return;
    }
    // An already destroyed list is passed over silently.
    delete DsList_Table().Take(h);
}

BUILTIN_FUNCTION(ds_list_clear) {
    if (CDS_List* l = Ds_Arg(DsList_Table(), args, 0)) l->Clear();
}

BUILTIN_FUNCTION(ds_list_copy) {
    CDS_List* dst = Ds_Arg(DsList_Table(), args, 0);
    if (dst == nullptr) return;
    CDS_List* src = Ds_Arg(DsList_Table(), args, 1);
    if (src == nullptr) return;
    dst->Assign(src);
}

BUILTIN_FUNCTION(ds_list_size) {
    // Preset so that a bad handle answers 0; ds_list_empty has no such preset and leaves the
    // result untouched then.
    Ds_SetReal(result, 0.0);
    if (CDS_List* l = Ds_Arg(DsList_Table(), args, 0)) Ds_SetReal(result, l->Size());
}

BUILTIN_FUNCTION(ds_list_empty) {
    if (CDS_List* l = Ds_Arg(DsList_Table(), args, 0)) Ds_SetReal(result, l->Empty() ? 1.0 : 0.0);
}

BUILTIN_FUNCTION(ds_list_add) {
    // Registered with -1, so the count is checked here; each argument after the handle is appended
    // in order, so ds_list_add(l, a, b) leaves a before b.
    if (argc < 2) {
        Ds_ReportBadHandle();
        return;
    }
    CDS_List* l = Ds_Arg(DsList_Table(), args, 0);
    if (l == nullptr) return;
    for (int i = 1; i < argc; ++i) l->Add(&args[i]);
}

BUILTIN_FUNCTION(ds_list_insert) {
    if (CDS_List* l = Ds_Arg(DsList_Table(), args, 0)) l->Insert(DVGI32(args, 1), &args[2]);
}

BUILTIN_FUNCTION(ds_list_set) {
    int32_t h = DVGI32(args, 0);
    CDS_List* l = Ds_Arg(DsList_Table(), args, 0);
    if (l == nullptr) return;
    int32_t pos = DVGI32(args, 1);
    // Rejecting a negative position here prints a console line naming the handle, so CDS_List::Set
    // never raises its runtime error from this builtin.
    if (pos < 0) {
        MainConsole->Output("LIST %d index is negative (%d)\n", h, pos);
        return;
    }
    l->Set(pos, &args[2]);
}

BUILTIN_FUNCTION(ds_list_set_pre) {
    CDS_List* l = Ds_Arg(DsList_Table(), args, 0);
    if (l == nullptr) return;
    l->Set(DVGI32(args, 1), &args[2]);
    // The result is the value passed in, whatever Set did with it.
    DsValue_Store(&result, &args[2]);
}

BUILTIN_FUNCTION(ds_list_set_post) {
    CDS_List* l = Ds_Arg(DsList_Table(), args, 0);
    if (l == nullptr) return;
    // Passing the result as Set's old slot makes the builtin answer the element that was at pos
    // before; past the old size that is whatever the spare slot held.
    l->Set(DVGI32(args, 1), &args[2], &result);
}

BUILTIN_FUNCTION(ds_list_replace) {
    if (CDS_List* l = Ds_Arg(DsList_Table(), args, 0)) l->Replace(DVGI32(args, 1), &args[2]);
}

BUILTIN_FUNCTION(ds_list_delete) {
    if (CDS_List* l = Ds_Arg(DsList_Table(), args, 0)) l->Delete(DVGI32(args, 1));
}

BUILTIN_FUNCTION(ds_list_find_index) {
    // FindIndex answers -1 when no element compares equal, and the index is returned as a real.
    if (CDS_List* l = Ds_Arg(DsList_Table(), args, 0)) Ds_SetReal(result, l->FindIndex(&args[1]));
}

BUILTIN_FUNCTION(ds_list_find_value) {
    CDS_List* l = Ds_Arg(DsList_Table(), args, 0);
    if (l == nullptr) return;
    // GetItem is null for a position outside 0..size-1, and the result is then left unchanged.
    if (ScriptValue* v = l->GetItem(DVGI32(args, 1))) DsValue_CopyOut(&result, v);
}

// Shared by the two mark builtins. It answers -1 for a bad handle or position. Otherwise it ORs
// the mark into the stored element, so that the list now owns the container the element's handle
// names and Clear destroys it, and it returns a copy of the marked element.
void MarkElement(ScriptValue& result, ScriptValue* args, uint32_t mark) {
    Ds_SetReal(result, -1.0);
    CDS_List* l = Ds_Arg(DsList_Table(), args, 0);
    if (l == nullptr) return;
    ScriptValue* v = l->GetItem(DVGI32(args, 1));
    if (v == nullptr) return;
    v->kindWord |= mark;
    DsValue_CopyOut(&result, v);
}

BUILTIN_FUNCTION(ds_list_mark_as_list) { MarkElement(result, args, KindMark::List); }
BUILTIN_FUNCTION(ds_list_mark_as_map) { MarkElement(result, args, KindMark::Map); }

BUILTIN_FUNCTION(ds_list_sort) {
    // The second argument is read as a boolean; true sorts ascending.
    if (CDS_List* l = Ds_Arg(DsList_Table(), args, 0)) l->Sort(DVGB(args, 1));
}

BUILTIN_FUNCTION(ds_list_shuffle) {
    if (CDS_List* l = Ds_Arg(DsList_Table(), args, 0)) l->Shuffle();
}

BUILTIN_FUNCTION(ds_list_write) {
    if (CDS_List* l = Ds_Arg(DsList_Table(), args, 0)) Ds_SetText(result, l->WriteToString());
}

BUILTIN_FUNCTION(ds_list_read) {
    CDS_List* l = Ds_Arg(DsList_Table(), args, 0);
    if (l == nullptr) return;
    bool legacy = Ds_LegacyInt(argc, args);
    const char* text = DVGS(args, 1);
    // An empty or missing string returns before ReadFromString, so the list keeps its contents
    // instead of being cleared.
    if (text == nullptr || text[0] == '\0') return;
    l->ReadFromString(text, legacy);
}

}  // namespace

void DsList_RegisterBuiltins() {
    Function_Register("ds_list_create", ds_list_create, 0);
    Function_Register("ds_list_destroy", ds_list_destroy, 1);
    Function_Register("ds_list_clear", ds_list_clear, 1);
    Function_Register("ds_list_copy", ds_list_copy, 2);
    Function_Register("ds_list_size", ds_list_size, 1);
    Function_Register("ds_list_empty", ds_list_empty, 1);
    // -1 marks the variable argument count that ds_list_add checks itself.
    Function_Register("ds_list_add", ds_list_add, -1);
    Function_Register("ds_list_insert", ds_list_insert, 3);
    Function_Register("ds_list_set", ds_list_set, 3);
    Function_Register("ds_list_set_pre", ds_list_set_pre, 3);
    Function_Register("ds_list_set_post", ds_list_set_post, 3);
    Function_Register("ds_list_replace", ds_list_replace, 3);
    Function_Register("ds_list_delete", ds_list_delete, 2);
    Function_Register("ds_list_find_index", ds_list_find_index, 2);
    Function_Register("ds_list_find_value", ds_list_find_value, 2);
    Function_Register("ds_list_mark_as_list", ds_list_mark_as_list, 2);
    Function_Register("ds_list_mark_as_map", ds_list_mark_as_map, 2);
    Function_Register("ds_list_sort", ds_list_sort, 2);
    Function_Register("ds_list_shuffle", ds_list_shuffle, 1);
    Function_Register("ds_list_write", ds_list_write, 1);
    Function_Register("ds_list_read", ds_list_read, 2);
}
