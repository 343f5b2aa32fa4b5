#include "engine/data/buffer.h"

#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/foundation/mutex.h"
#include "engine/script/runtime_error.h"

namespace {

// Marks a slot taken before its buffer is stored.
Buffer_Standard* const kReserved = reinterpret_cast<Buffer_Standard*>(static_cast<uintptr_t>(1));

Buffer_Standard** g_Buffers = nullptr;
int32_t g_BufferSlots = 0;

Mutex& AllocMutex() {
    static Mutex mutex("Buffer_Alloc");
    return mutex;
}

bool Live(Buffer_Standard* b) { return b != nullptr && b != kReserved; }

}  // namespace

int32_t Buffer_AllocIndex() {
    MutexGuard guard(AllocMutex());
    for (int32_t i = 0; i < g_BufferSlots; ++i) {
        if (g_Buffers[i] == nullptr) {
            g_Buffers[i] = kReserved;
            return i;
        }
    }
    const int32_t old = g_BufferSlots;
    const int32_t grown = old == 0 ? 32 : old * 2;
    auto** table = static_cast<Buffer_Standard**>(MM_ALLOC_CLEAR(sizeof(Buffer_Standard*) * grown));
    if (old > 0) std::memcpy(table, g_Buffers, sizeof(Buffer_Standard*) * old);
    MM_FREE(g_Buffers);
    g_Buffers = table;
    g_BufferSlots = grown;
    g_Buffers[old] = kReserved;
    return old;
}

void Buffer_Store(int32_t handle, Buffer_Standard* buffer) {
    MutexGuard guard(AllocMutex());
    if (handle >= 0 && handle < g_BufferSlots) g_Buffers[handle] = buffer;
}

void Buffer_ReleaseIndex(int32_t handle) {
    MutexGuard guard(AllocMutex());
    if (handle >= 0 && handle < g_BufferSlots && g_Buffers[handle] == kReserved) g_Buffers[handle] = nullptr;
}

Buffer_Standard* Buffer_Get(int32_t handle) {
    if (handle < 0 || handle >= g_BufferSlots) return nullptr;
    Buffer_Standard* b = g_Buffers[handle];
    return Live(b) ? b : nullptr;
}

Buffer_Standard* Buffer_FindByAddress(const void* data) {
    if (data == nullptr) return nullptr;
    for (int32_t i = 0; i < g_BufferSlots; ++i) {
        if (Live(g_Buffers[i]) && g_Buffers[i]->data == data) return g_Buffers[i];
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
            Buffer_ReleaseIndex(handle);
            return -1;
    }
    Buffer_Store(handle, buffer);
    return handle;
}

int32_t Buffer_CreateWrapped(uint8_t* memory, int32_t size, bool owns) {
    const int32_t handle = Buffer_AllocIndex();
    auto* buffer = new Buffer_Standard(memory, size, BufferKind::Fixed, 1, owns);
    buffer->usedSize = buffer->size;
    Buffer_Store(handle, buffer);
    return handle;
}

void Buffer_Free(int32_t handle) {
    Buffer_Standard* b = Buffer_Get(handle);
    if (b == nullptr) return;
    {
        MutexGuard guard(AllocMutex());
        g_Buffers[handle] = nullptr;
    }
    delete b;
}

void Buffer_FreeAll() {
    for (int32_t i = 0; i < g_BufferSlots; ++i) {
        Buffer_Standard* b = g_Buffers[i];
        g_Buffers[i] = nullptr;
        if (Live(b)) delete b;
    }
}

int32_t Buffer_CountUsed() {
    int32_t n = 0;
    for (int32_t i = 0; i < g_BufferSlots; ++i) n += g_Buffers[i] != nullptr ? 1 : 0;
    return n;
}

int32_t Buffer_TableSize() { return g_BufferSlots; }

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
