/*
 * Script builtins over CDS_Queue objects kept in DsQueue_Table(). Each one resolves its first
 * argument to a queue through Ds_Arg and returns early when that gives null, leaving result as the
 * caller set it. ds_queue_create is the only builtin here that makes a queue, and ds_queue_destroy
 * the only one that deletes one.
 */
#include "engine/data/ds_builtins.h"
#include "engine/data/ds_queue.h"

namespace {

BUILTIN_FUNCTION(ds_queue_create) { Ds_SetReal(result, DsQueue_Table().Insert(new CDS_Queue())); }

BUILTIN_FUNCTION(ds_queue_destroy) {
    if (Ds_Arg(DsQueue_Table(), args, 0) == nullptr) return;
    // Take removes the handle from the table before the delete, so the handle no longer resolves
    // once the queue is gone.
    delete DsQueue_Table().Take(DVGI32(args, 0));
}

BUILTIN_FUNCTION(ds_queue_clear) {
    if (CDS_Queue* q = Ds_Arg(DsQueue_Table(), args, 0)) q->Clear();
}

BUILTIN_FUNCTION(ds_queue_copy) {
    CDS_Queue* dst = Ds_Arg(DsQueue_Table(), args, 0);
    if (dst == nullptr) return;
    CDS_Queue* src = Ds_Arg(DsQueue_Table(), args, 1);
    if (src == nullptr) return;
    dst->Assign(src);
}

BUILTIN_FUNCTION(ds_queue_size) {
    if (CDS_Queue* q = Ds_Arg(DsQueue_Table(), args, 0)) Ds_SetReal(result, q->Size());
}

BUILTIN_FUNCTION(ds_queue_empty) {
    if (CDS_Queue* q = Ds_Arg(DsQueue_Table(), args, 0)) Ds_SetReal(result, q->Empty() ? 1.0 : 0.0);
}

BUILTIN_FUNCTION(ds_queue_enqueue) {
    CDS_Queue* q = Ds_Arg(DsQueue_Table(), args, 0);
    if (q == nullptr) return;
    // Values are enqueued in argument order, so the first value after the handle is the first one
    // dequeued.
    for (int i = 1; i < argc; ++i) q->Enqueue(&args[i]);
}

BUILTIN_FUNCTION(ds_queue_dequeue) {
    CDS_Queue* q = Ds_Arg(DsQueue_Table(), args, 0);
    if (q == nullptr) return;
    // The returned slot is only valid until the queue changes, so it is copied into result at
    // once; an empty queue leaves result untouched.
    if (ScriptValue* v = q->Dequeue()) DsValue_Store(&result, v);
}

BUILTIN_FUNCTION(ds_queue_head) {
    CDS_Queue* q = Ds_Arg(DsQueue_Table(), args, 0);
    if (q == nullptr) return;
    if (ScriptValue* v = q->Head()) DsValue_Store(&result, v);
}

BUILTIN_FUNCTION(ds_queue_tail) {
    CDS_Queue* q = Ds_Arg(DsQueue_Table(), args, 0);
    if (q == nullptr) return;
    if (ScriptValue* v = q->Tail()) DsValue_Store(&result, v);
}

BUILTIN_FUNCTION(ds_queue_write) {
    if (CDS_Queue* q = Ds_Arg(DsQueue_Table(), args, 0)) Ds_SetText(result, q->WriteToString());
}

BUILTIN_FUNCTION(ds_queue_read) {
    CDS_Queue* q = Ds_Arg(DsQueue_Table(), args, 0);
    if (q == nullptr) return;
    bool legacy = Ds_LegacyInt(argc, args);
    // Whether the text parsed is not passed back to the script.
    q->ReadFromString(DVGS(args, 1), legacy);
}

}  // namespace

void DsQueue_RegisterBuiltins() {
    Function_Register("ds_queue_create", ds_queue_create, 0);
    Function_Register("ds_queue_destroy", ds_queue_destroy, 1);
    Function_Register("ds_queue_clear", ds_queue_clear, 1);
    Function_Register("ds_queue_copy", ds_queue_copy, 2);
    Function_Register("ds_queue_size", ds_queue_size, 1);
    Function_Register("ds_queue_empty", ds_queue_empty, 1);
    // Enqueue alone is registered with -1, matching its loop over every argument after the handle.
    Function_Register("ds_queue_enqueue", ds_queue_enqueue, -1);
    Function_Register("ds_queue_dequeue", ds_queue_dequeue, 1);
    Function_Register("ds_queue_head", ds_queue_head, 1);
    Function_Register("ds_queue_tail", ds_queue_tail, 1);
    Function_Register("ds_queue_write", ds_queue_write, 1);
    Function_Register("ds_queue_read", ds_queue_read, 2);
}
