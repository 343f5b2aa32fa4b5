/*
 * Script builtins over CDS_Stack objects in DsStack_Table(). Each resolves its first argument
 * through Ds_Arg and returns early on null, so result stays as the caller set it;
 * DsStack_RegisterBuiltins exposes them by name.
 */
#include "engine/data/ds_builtins.h"
#include "engine/data/ds_stack.h"

namespace {

BUILTIN_FUNCTION(ds_stack_create) { Ds_SetReal(result, DsStack_CreateIndex()); }

BUILTIN_FUNCTION(ds_stack_destroy) {
    if (Ds_Arg(DsStack_Table(), args, 0) == nullptr) return;
    // Take unregisters the handle before the delete, so the handle no longer resolves.
    delete DsStack_Table().Take(DVGI32(args, 0));
}

BUILTIN_FUNCTION(ds_stack_clear) {
    if (CDS_Stack* s = Ds_Arg(DsStack_Table(), args, 0)) s->Clear();
}

BUILTIN_FUNCTION(ds_stack_copy) {
    CDS_Stack* dst = Ds_Arg(DsStack_Table(), args, 0);
    if (dst == nullptr) return;
    CDS_Stack* src = Ds_Arg(DsStack_Table(), args, 1);
    if (src == nullptr) return;
    dst->Assign(src);
}

BUILTIN_FUNCTION(ds_stack_size) {
    if (CDS_Stack* s = Ds_Arg(DsStack_Table(), args, 0)) Ds_SetReal(result, s->Size());
}

BUILTIN_FUNCTION(ds_stack_empty) {
    if (CDS_Stack* s = Ds_Arg(DsStack_Table(), args, 0)) Ds_SetReal(result, s->Empty() ? 1.0 : 0.0);
}

BUILTIN_FUNCTION(ds_stack_push) {
    // This is checked before the handle lookup: a call with no value to push is reported as a bad
    // handle.
    if (argc < 2) {
        Ds_ReportBadHandle();
        return;
    }
    CDS_Stack* s = Ds_Arg(DsStack_Table(), args, 0);
    if (s == nullptr) return;
    // Values are pushed in argument order, so the last argument ends on top and is popped first.
    for (int i = 1; i < argc; ++i) s->Push(&args[i]);
}

BUILTIN_FUNCTION(ds_stack_pop) {
    CDS_Stack* s = Ds_Arg(DsStack_Table(), args, 0);
    if (s == nullptr) return;
    // The popped slot is only valid until the stack changes, so it is copied into result at once;
    // an empty stack leaves result untouched.
    if (ScriptValue* v = s->Pop()) DsValue_Store(&result, v);
}

BUILTIN_FUNCTION(ds_stack_top) {
    CDS_Stack* s = Ds_Arg(DsStack_Table(), args, 0);
    if (s == nullptr) return;
    if (ScriptValue* v = s->Top()) DsValue_Store(&result, v);
}

BUILTIN_FUNCTION(ds_stack_write) {
    if (CDS_Stack* s = Ds_Arg(DsStack_Table(), args, 0)) Ds_SetText(result, s->WriteToString());
}

BUILTIN_FUNCTION(ds_stack_read) {
    CDS_Stack* s = Ds_Arg(DsStack_Table(), args, 0);
    if (s == nullptr) return;
    bool legacy = Ds_LegacyInt(argc, args);
    // The read's success is not passed back. A failed read leaves the stack as it was, or empty
    // when growing fails after Clear.
    s->ReadFromString(DVGS(args, 1), legacy);
}

}  // namespace

void DsStack_RegisterBuiltins() {
    Function_Register("ds_stack_create", ds_stack_create, 0);
    Function_Register("ds_stack_destroy", ds_stack_destroy, 1);
    Function_Register("ds_stack_clear", ds_stack_clear, 1);
    Function_Register("ds_stack_copy", ds_stack_copy, 2);
    Function_Register("ds_stack_size", ds_stack_size, 1);
    Function_Register("ds_stack_empty", ds_stack_empty, 1);
    Function_Register("ds_stack_push", ds_stack_push, -1);
    Function_Register("ds_stack_pop", ds_stack_pop, 1);
    Function_Register("ds_stack_top", ds_stack_top, 1);
    Function_Register("ds_stack_write", ds_stack_write, 1);
    Function_Register("ds_stack_read", ds_stack_read, 2);
}
