/*
 * Implements copy-on-write two-dimensional arrays whose rows grow on demand. Reads find an element
 * by splitting a packed index into row and column. Writes first go through MakeWritable, which
 * gives a non-array value a new block, or clones a shared block that the writer does not own. Each
 * block counts its references and records one owning value, and that owner writes in place even
 * while the count is above 1. A failed index lookup records its details in g_ArrayIndexError.
 * Releases run under the reference-count lock, and the last one frees every element, every row and
 * the block.
 */
#include "engine/script/ref_array.h"

#include <atomic>
#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/script/ref_count_lock.h"
#include "engine/script/runtime_error.h"

// Filled by SetIndexError; this file only ever sets failed to true and never sets it back to
// false.
ArrayIndexError g_ArrayIndexError;

namespace {

// Views the plain int32 count as atomic, so that a copy can add to it without the lock while
// releases subtract from it under the lock.
std::atomic_ref<int32_t> Count(RefArray* block) { return std::atomic_ref<int32_t>(block->refCount); }

// Records which index failed and the shape of the array; rowCount is 0 for a null block.
void SetIndexError(const RefArray* block, int32_t row, int32_t column) {
    g_ArrayIndexError.failed = true;
    g_ArrayIndexError.row = row;
    g_ArrayIndexError.column = column;
    g_ArrayIndexError.rowCount = block ? block->rowCount : 0;
    g_ArrayIndexError.rowLength =
        (block && row >= 0 && row < block->rowCount) ? block->rows[row].length : -1;
}

// Grows the row table to at least `rows` rows; new rows are empty.
void GrowRows(RefArray* block, int32_t rows) {
    // Never shrinks: asking for no more than the current count does nothing.
    if (rows <= block->rowCount) return;
    size_t bytes = sizeof(RefArrayRow) * static_cast<size_t>(rows);
    // Realloc keeps each row's values pointer and length, so element pointers stay valid, but any
    // pointer to a RefArrayRow is stale afterwards.
    block->rows = static_cast<RefArrayRow*>(block->rows ? MM_REALLOC(block->rows, bytes) : MM_ALLOC(bytes));
    // Example: growing from 2 rows to 5 zeroes rows 2 to 4, which leaves each with null values and
    // length 0.
    std::memset(block->rows + block->rowCount, 0, sizeof(RefArrayRow) * static_cast<size_t>(rows - block->rowCount));
    block->rowCount = rows;
}

// Grows a row to at least `length` elements; new elements are real 0.
void GrowRow(RefArrayRow* row, int32_t length) {
    if (length <= row->length) return;
    size_t bytes = sizeof(ScriptValue) * static_cast<size_t>(length);
    // Realloc can move this row's elements, so a pointer into the row, such as one returned by
    // ScriptValue_ElementForRead, is stale afterwards.
    row->values = static_cast<ScriptValue*>(row->values ? MM_REALLOC(row->values, bytes) : MM_ALLOC(bytes));
    std::memset(static_cast<void*>(row->values + row->length), 0,
                sizeof(ScriptValue) * static_cast<size_t>(length - row->length));
    row->length = length;
}

// Ownership is claimed lazily: the first value that reads or stores through a block with no owner
// becomes its owner, and can then write in place without a clone.
void TakeOwnerIfNone(RefArray* block, const ScriptValue* v) {
    if (block->owner == nullptr) block->owner = const_cast<ScriptValue*>(v);
}

// Gives v a block it may write: a new one when v holds none, a private copy
// when the block is shared and v is not its owner.
RefArray* MakeWritable(ScriptValue* v) {
    // A non-array, or an array with no block, gets a new empty block that it owns; its old content
    // is freed first so that the content is not leaked.
    if (!v->is(ValueKind::Array) || v->arr == nullptr) {
        if (v->needsFree()) ScriptValue_Free(v);
        v->arr = RefArray_Create(v);
        // flags is reset together with the kind, so no flag from the old content carries over.
        v->flags = 0;
        v->kindWord = static_cast<uint32_t>(ValueKind::Array);
        return v->arr;
    }
    RefArray* block = v->arr;
    // Clones only when another holder could see the write: the writer is not the owner and the
    // count shows more than one holder. A count of 1 lets even a value that is not the owner write
    // in place.
    if (block->owner != v && Count(block).load(std::memory_order_acquire) != 1) {
        // RefArray_Clone also drops v's reference on the old block.
        v->arr = RefArray_Clone(block, v);
    }
    return v->arr;
}

}  // namespace

// The cleared allocation leaves rows null and rowCount 0, an empty array, and the creator holds
// the only reference.
RefArray* RefArray_Create(ScriptValue* owner) {
    RefArray* block = static_cast<RefArray*>(MM_ALLOC_CLEAR(sizeof(RefArray)));
    block->refCount = 1;
    block->owner = owner;
    return block;
}

RefArray* RefArray_Clone(RefArray* block, ScriptValue* newOwner) {
    if (block == nullptr) return nullptr;
    // The copy is owned by newOwner from the start, so later writes through newOwner do not clone
    // again.
    RefArray* copy = RefArray_Create(newOwner);
    if (block->rowCount > 0) {
        GrowRows(copy, block->rowCount);
        for (int32_t r = 0; r < block->rowCount; ++r) {
            const RefArrayRow& from = block->rows[r];
            RefArrayRow& to = copy->rows[r];
            GrowRow(&to, from.length);
            // Each element is copied with ScriptValue_Copy into a slot that GrowRow has just
            // zeroed.
            for (int32_t c = 0; c < from.length; ++c) ScriptValue_Copy(&to.values[c], &from.values[c]);
        }
    }
    // The source was shared, so this normally only drops a count; releasing
    // properly keeps a concurrent last release from leaking it.
    RefArray_Release(block, newOwner);
    return copy;
}

void RefArray_Release(RefArray* block, const ScriptValue* holder) {
    if (block == nullptr) return;
    RefCountLockGuard lock;
    // fetch_sub returns the count from before the drop, so 1 means this was the last reference;
    // for example, a count of 3 becomes 2 and the function returns early.
    int32_t before = Count(block).fetch_sub(1, std::memory_order_acq_rel);
    // The owner mark is cleared even when other holders remain, so a later read or store can
    // record a new owner.
    if (block->owner == holder) block->owner = nullptr;
    if (before > 1) return;
    for (int32_t r = 0; r < block->rowCount; ++r) {
        RefArrayRow& row = block->rows[r];
        for (int32_t c = 0; c < row.length; ++c) {
            ScriptValue* e = &row.values[c];
            if (e->needsFree()) {
                ScriptValue_Free(e);
                // The slot is left undefined, so nothing in it needs freeing before the row
                // storage is freed.
                e->setUndefined();
            }
        }
        if (row.values) MM_FREE(row.values);
        row.values = nullptr;
        row.length = 0;
    }
    if (block->rows) MM_FREE(block->rows);
    block->rows = nullptr;
    block->rowCount = 0;
    MM_FREE(block);
}

// Returns false only for an array indexed out of range, after recording the error and setting dst
// to real 0. A non-array given an index raises a runtime error; if Error_Runtime returns, the
// whole value is still copied to dst at the end.
bool ScriptValue_GetElement(ScriptValue* dst, const ScriptValue* a, int32_t p) {
    if (a->is(ValueKind::Array) && a->arr != nullptr) {
        RefArray* block = a->arr;
        TakeOwnerIfNone(block, a);
        // kNoArrayIndex asks for the whole value, which the copy at the end handles.
        if (p != kNoArrayIndex) {
            int32_t row = ArrayIndex_Row(p);
            int32_t column = ArrayIndex_Column(p);
            if (row >= 0 && row < block->rowCount && column >= 0 && column < block->rows[row].length) {
                // Copied from the element in place, so that a nested block
                // without owner takes the element (not a temporary) as owner;
                // the new reference is taken before dst's release can drop
                // the last one.
                ScriptValue copy;
                ScriptValue_Copy(&copy, &block->rows[row].values[column]);
                if (dst->needsFree()) ScriptValue_Free(dst);
                *dst = copy;
                return true;
            }
            SetIndexError(block, row, column);
            if (dst->needsFree()) ScriptValue_Free(dst);
            dst->setReal(0.0);
            return false;
        }
    } else if (p != kNoArrayIndex && !a->is(ValueKind::Array)) {
        Error_Runtime("trying to index a variable which is not an array");
    }
    if (dst == a) return true;
    ScriptValue copy;
    ScriptValue_Copy(&copy, a);
    if (dst->needsFree()) ScriptValue_Free(dst);
    *dst = copy;
    return true;
}

// Returns a pointer into the block with no copy or clone, so the caller must not write through it.
// Null means the value is not an array or the index is out of range, and an unset value also
// raises a runtime error.
ScriptValue* ScriptValue_ElementForRead(const ScriptValue* v, int32_t p) {
    if (v->is(ValueKind::Unset)) {
        Error_Runtime("ARRAY argument is unset");
        return nullptr;
    }
    if (!v->is(ValueKind::Array) || v->arr == nullptr) return nullptr;
    int32_t row = ArrayIndex_Row(p);
    int32_t column = ArrayIndex_Column(p);
    RefArray* block = v->arr;
    if (row < 0 || row >= block->rowCount || column < 0 || column >= block->rows[row].length) return nullptr;
    return &block->rows[row].values[column];
}

ScriptValue* ScriptValue_ElementForWrite(ScriptValue* v, int32_t p) {
    // MakeWritable runs even for an invalid index, so v may become an empty array or get a private
    // clone before null is returned.
    RefArray* block = MakeWritable(v);
    int32_t row = ArrayIndex_Row(p);
    int32_t column = ArrayIndex_Column(p);
    if (p == kNoArrayIndex || row < 0 || column < 0) return nullptr;
    // Example: index (3, 5) on an empty block grows it to 4 rows and row 3 to 6 elements, and
    // returns the last slot of that row.
    GrowRows(block, row + 1);
    GrowRow(&block->rows[row], column + 1);
    return &block->rows[row].values[column];
}

// With kNoArrayIndex the whole value is replaced; otherwise one element is stored, and t becomes
// an array first if needed.
void ScriptValue_SetElement(ScriptValue* t, const ScriptValue* s, int32_t p) {
    if (p == kNoArrayIndex) {
        if (t == s) return;
        // A source block with no owner takes s as its owner first, so s can still write in place
        // while t shares the block.
        if (s->is(ValueKind::Array) && s->arr) TakeOwnerIfNone(s->arr, s);
        ScriptValue copy;
        ScriptValue_Copy(&copy, s);
        if (t->needsFree()) ScriptValue_Free(t);
        *t = copy;
        return;
    }
    RefArray* block = MakeWritable(t);
    TakeOwnerIfNone(block, s);
    RefArray_SetElement(t, s, p);
}

// Expects t to hold an array already. A null block, or a negative row or column, records an index
// error and stores nothing.
void RefArray_SetElement(ScriptValue* t, const ScriptValue* s, int32_t p) {
    RefArray* block = t->arr;
    int32_t row = ArrayIndex_Row(p);
    int32_t column = ArrayIndex_Column(p);
    if (block == nullptr || row < 0 || column < 0) {
        SetIndexError(block, row, column);
        return;
    }
    // Copy the source before anything moves: s may live inside this block.
    ScriptValue copy;
    ScriptValue_Copy(&copy, s);
    GrowRows(block, row + 1);
    GrowRow(&block->rows[row], column + 1);
    // e is taken only after both grows, because either one can move the storage it points into.
    ScriptValue* e = &block->rows[row].values[column];
    // The old element is released before the copy replaces it, so its reference is not leaked.
    if (e->needsFree()) ScriptValue_Free(e);
    *e = copy;
}
