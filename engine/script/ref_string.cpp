// Reference-counted immutable strings and the small text helpers they use.
#include <atomic>
#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/script/ref_count_lock.h"
#include "engine/script/script_value.h"

namespace {

// Wraps text in a new block with one reference. The block takes ownership of text, which
// RefString_Release frees with MM_FREE, so text must come from the memory manager. Null text gives
// length 0.
RefString* NewBlock(char* text) {
    // The block itself comes from new rather than the memory manager, and RefString_Release frees
    // it with delete.
    RefString* block = new RefString;
    block->text = text;
    block->refCount = 1;
    block->length = text ? static_cast<int32_t>(std::strlen(text)) : 0;
    return block;
}

}  // namespace

// Null gives null; otherwise the result is an MM_ALLOC copy that includes the terminator.
char* String_Duplicate(const char* s) {
    if (s == nullptr) return nullptr;
    size_t n = std::strlen(s) + 1;
    char* copy = static_cast<char*>(MM_ALLOC(n));
    std::memcpy(copy, s, n);
    return copy;
}

// If either side is null, the result is a copy of the other; if both are null, the result is null.
char* String_Concat(const char* a, const char* b) {
    if (a == nullptr) return String_Duplicate(b);
    if (b == nullptr) return String_Duplicate(a);
    size_t la = std::strlen(a);
    size_t lb = std::strlen(b);
    char* text = static_cast<char*>(MM_ALLOC(la + lb + 1));
    std::memcpy(text, a, la);
    // Copying lb + 1 bytes brings b's terminator along.
    std::memcpy(text + la, b, lb + 1);
    return text;
}

// Example: "ab\0cd" with n 5 gives 2, and a buffer with no zero byte within its first n bytes
// gives n.
int32_t String_BoundedLength(const char* buffer, int32_t n) {
    if (buffer == nullptr || n <= 0) return 0;
    const void* zero = std::memchr(buffer, 0, static_cast<size_t>(n));
    return zero ? static_cast<int32_t>(static_cast<const char*>(zero) - buffer) : n;
}

// Unlike ScriptValue_AdoptString, this does not free v's previous content, so v must hold nothing
// that needs freeing.
void ScriptValue_MakeString(ScriptValue* v, const char* s) {
    v->str = NewBlock(String_Duplicate(s));
    v->flags = 0;
    v->kindWord = static_cast<uint32_t>(ValueKind::String);
}

void ScriptValue_AdoptString(ScriptValue* v, char* text) {
    if (v->needsFree()) ScriptValue_Free(v);
    v->str = NewBlock(text);
    v->flags = 0;
    v->kindWord = static_cast<uint32_t>(ValueKind::String);
}

void ScriptValue_SetString(ScriptValue* v, const char* s) {
    // Copy first: s may be the text of the block being released.
    char* copy = String_Duplicate(s);
    ScriptValue_AdoptString(v, copy);
}

void ScriptValue_SetRefString(ScriptValue* v, RefString* shared) {
    // The reference is added before v is freed, so giving v the block it already holds cannot drop
    // the count to zero in between.
    if (shared) std::atomic_ref<int32_t>(shared->refCount).fetch_add(1, std::memory_order_relaxed);
    if (v->needsFree()) ScriptValue_Free(v);
    v->str = shared;
    v->flags = 0;
    v->kindWord = static_cast<uint32_t>(ValueKind::String);
}

void RefString_Release(RefString* block) {
    if (block == nullptr) return;
    RefCountLockGuard lock;
    // The previous count minus one is the count that remains; only zero goes on to free the text
    // and the block.
    if (std::atomic_ref<int32_t>(block->refCount).fetch_sub(1, std::memory_order_acq_rel) - 1 > 0) return;
    if (block->text) MM_FREE(block->text);
    block->text = nullptr;
    block->length = 0;
    delete block;
}
