/*
 * Keeps the handle table of byte buffers: an array of slot pointers and its slot count, both
 * published atomically so readers can look up handles without the lock. Creating a buffer takes
 * three steps: Buffer_AllocIndex reserves a slot under the lock, the buffer is built outside it,
 * and Buffer_Store then fills the slot. Buffer_Get and Buffer_FindByAddress read through View
 * without locking. Freeing clears the slot under the lock and deletes the buffer afterwards.
 * Replaced arrays pile up in a list that only Buffer_FreeAll empties.
 */
#include "engine/data/buffer.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/foundation/mutex.h"
#include "engine/script/runtime_error.h"

namespace {

// Marks a slot taken before its buffer is stored.
Buffer_Standard* const kReserved = reinterpret_cast<Buffer_Standard*>(static_cast<uintptr_t>(1));

// The array is published before its slot count, and a grown table keeps the
// arrays it replaced until Buffer_FreeAll, so a thread that reads a handle
// while another grows the table never reads freed memory.
std::atomic<Buffer_Standard**> g_BufferArray{nullptr};
std::atomic<int32_t> g_BufferCount{0};
// Only changed while the allocation lock is held, by Buffer_AllocIndex and Buffer_FreeAll.
std::vector<Buffer_Standard**> g_RetiredArrays;

struct TableView {
    Buffer_Standard** slots;
    int32_t count;
};
TableView View() {
    // The count is loaded before the array, the reverse of the order growth stores them in. A
    // reader that sees the new count is therefore sure to see the new array, and any array it sees
    // has at least as many slots as the count it read.
    const int32_t count = g_BufferCount.load(std::memory_order_acquire);
    return {g_BufferArray.load(std::memory_order_acquire), count};
}

Mutex& AllocMutex() {
    static Mutex mutex("Buffer_Alloc");
    return mutex;
}

// A reserved slot holds no buffer yet, so lookups treat it like an empty one.
bool Live(Buffer_Standard* b) { return b != nullptr && b != kReserved; }

}  // namespace

int32_t Buffer_AllocIndex() {
    MutexGuard guard(AllocMutex());
    const TableView t = View();
    for (int32_t i = 0; i < t.count; ++i) {
        if (t.slots[i] == nullptr) {
            t.slots[i] = kReserved;
            return i;
        }
    }
    const int32_t old = t.count;
    // Table sizes run 32, 64, 128 and so on. A full 32-slot table hands out index 32 in a new
    // 64-slot array.
    const int32_t grown = old == 0 ? 32 : old * 2;
    auto** table = static_cast<Buffer_Standard**>(MM_ALLOC_CLEAR(sizeof(Buffer_Standard*) * grown));
    if (old > 0) std::memcpy(table, t.slots, sizeof(Buffer_Standard*) * old);
    table[old] = kReserved;
    // The old array is kept rather than freed, because a reader may still be indexing it.
    if (t.slots != nullptr) g_RetiredArrays.push_back(t.slots);
    g_BufferArray.store(table, std::memory_order_release);
    g_BufferCount.store(grown, std::memory_order_release);
    // The first new slot sits just past the copied ones, so the reserved index equals the old
    // count.
    return old;
}

void Buffer_Store(int32_t handle, Buffer_Standard* buffer) {
    MutexGuard guard(AllocMutex());
    const TableView t = View();
    // A handle outside the table is ignored.
    if (handle >= 0 && handle < t.count) t.slots[handle] = buffer;
}

void Buffer_ReleaseIndex(int32_t handle) {
    MutexGuard guard(AllocMutex());
    const TableView t = View();
    // Only a still-reserved slot is cleared, so a slot that already holds a buffer is never
    // dropped here.
    if (handle >= 0 && handle < t.count && t.slots[handle] == kReserved) t.slots[handle] = nullptr;
}

Buffer_Standard* Buffer_Get(int32_t handle) {
    const TableView t = View();
    if (handle < 0 || handle >= t.count) return nullptr;
    Buffer_Standard* b = t.slots[handle];
    return Live(b) ? b : nullptr;
}

Buffer_Standard* Buffer_FindByAddress(const void* data) {
    if (data == nullptr) return nullptr;
    const TableView t = View();
    for (int32_t i = 0; i < t.count; ++i) {
        if (Live(t.slots[i]) && t.slots[i]->data == data) return t.slots[i];
    }
    return nullptr;
}

int32_t Buffer_New(int32_t size, int32_t kind, int32_t alignment) {
    const int32_t handle = Buffer_AllocIndex();
    Buffer_Standard* buffer = nullptr;
    switch (kind) {
        case BufferKind::Fixed:
        case BufferKind::Grow:
        case BufferKind::Wrap:
        case BufferKind::VBuffer:
            buffer = new Buffer_Standard(size, kind, alignment);
            break;
        case BufferKind::Fast:
            buffer = new Buffer_Fast(size, alignment);
            break;
        default:
            Error_Runtime(
                "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
                "buffer_vbuffer");
            // The slot was reserved before the kind was checked, so it must be given back on this
            // path.
            Buffer_ReleaseIndex(handle);
            return -1;
    }
    Buffer_Store(handle, buffer);
    return handle;
}

int32_t Buffer_CreateWrapped(uint8_t* memory, int32_t size, bool owns) {
    const int32_t handle = Buffer_AllocIndex();
    auto* buffer = new Buffer_Standard(memory, size, BufferKind::Fixed, 1, owns);
    // The wrapped memory counts as fully written, so reads and saves see all of it.
    buffer->usedSize = buffer->size;
    Buffer_Store(handle, buffer);
    return handle;
}

void Buffer_Free(int32_t handle) {
    Buffer_Standard* b = Buffer_Get(handle);
    if (b == nullptr) return;
    {
        MutexGuard guard(AllocMutex());
        View().slots[handle] = nullptr;
    }
    // The buffer is deleted after the lock is released. Its slot is already free and can be reused
    // at once.
    delete b;
}

void Buffer_FreeAll() {
    MutexGuard guard(AllocMutex());
    const TableView t = View();
    for (int32_t i = 0; i < t.count; ++i) {
        Buffer_Standard* b = t.slots[i];
        t.slots[i] = nullptr;
        if (Live(b)) delete b;
    }
    // Freeing the retired arrays is safe only here, under the lock; the current array stays in
    // place.
    for (Buffer_Standard** old : g_RetiredArrays) MM_FREE(old);
    g_RetiredArrays.clear();
}

int32_t Buffer_CountUsed() {
    const TableView t = View();
    int32_t n = 0;
    // Reserved slots count as used, as does any non-null entry.
    for (int32_t i = 0; i < t.count; ++i) n += t.slots[i] != nullptr ? 1 : 0;
    return n;
}

int32_t Buffer_TableSize() { return View().count; }

int32_t Buffer_WriteAt(int32_t handle, int32_t type, const ScriptValue* value) {
    Buffer_Standard* b = Buffer_Get(handle);
    if (b == nullptr) {
        Error_Runtime("Illegal Buffer Index %d", handle);
        return -1;
    }
    return b->WriteTyped(type, value);
}

int32_t Buffer_WriteBlockAt(int32_t handle, const uint8_t* bytes, int32_t count) {
    Buffer_Standard* b = Buffer_Get(handle);
    if (b == nullptr) {
        Error_Runtime("Illegal Buffer Index %d", handle);
        return -1;
    }
    return b->WriteBlock(BufferType::U8, bytes, count);
}
