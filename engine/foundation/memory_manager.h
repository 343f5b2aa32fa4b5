// The engine's one allocator: size-class pools for small blocks, marked heap
// blocks for the rest. Every allocation names its source file and line.
//
// Requests of 1 to 512 bytes and of exactly 16384 bytes come from the pools
// (once Init has run); every other size is a heap block behind a 32-byte
// header that carries two marker words, so Free tells pool elements, heap
// blocks, aligned blocks and plain system blocks (for example a string from
// strdup) apart without a side table. Reallocation only grows. All calls are
// thread-safe under one recursive mutex, "MemoryManagerMutex".
#pragma once

#include <cstddef>
#include <cstdint>

// Running figures of heap blocks (pool elements are not counted).
struct MemoryStats {
    uint64_t totalBytes;       // bytes of live heap blocks (the figure DumpMemory prints)
    uint64_t totalBytesAlt;    // a second running total, kept alongside
    uint32_t heapBlockCount;   // live heap blocks
    uint32_t totalBytes32;     // 32-bit running total
    uint64_t frameCounter;     // advanced by Tick
};

class MemoryManager {
public:
    // Receives the failure message of an allocation the system could not
    // satisfy, and 1. The start-up sequence points it at the runtime-error
    // reporter. It is called without the allocator lock held.
    using FatalHook = void (*)(const char* message, int code);

    // Size 0 gives null. With clear the block is zeroed.
    static void* Alloc(uint64_t size, const char* file, int line, bool clear);
    // alignment is a power of two. Size 0 gives null.
    static void* AllocAligned(uint64_t size, uint32_t alignment, const char* file, int line, bool clear);
    static void Free(void* block);
    // Grow-only: a block whose capacity already covers newSize comes back
    // unchanged; newSize 0 releases the block and gives null; a null block
    // is a cleared allocation. On failure the old block stays valid.
    static void* ReAlloc(void* block, uint64_t newSize, const char* file, int line);
    static void* SetLength(void** block, uint64_t newSize, const char* file, int line);
    // True for heap blocks (plain or aligned); false for null, pool
    // elements and foreign memory.
    static bool IsAllocated(const void* block);
    // The recorded size of a heap block (the usable size behind an aligned
    // block, the element size of a pool element); 0 for null.
    static uint64_t GetSize(const void* block);
    // Enables the pools; called at the start of every pass of the restart loop.
    static void Init();
    static void DumpMemory();
    static void PushTag(const char* tag);
    static void PopTag();
    static void NotePoolPage(uint32_t pageCapacity, uint32_t elementSize);
    static void ReportStats();
    static void Tick();

    static MemoryStats GetStats();
    // Pages held by the registered pool of the given element size (8 to 512
    // or 16384); 0 for any other size.
    static uint32_t PoolPageCount(uint32_t elementSize);
    // Element size of the registered pool that holds the block, or 0.
    static uint32_t PoolElementSize(const void* block);

    static FatalHook FatalErrorHook;
    // Set when a pool's free list was found pointing outside the pool.
    static bool FlagBucketError;
};

void MemoryTrace_Event(const char* format, ...) __attribute__((format(printf, 1, 2)));

#define MM_ALLOC(size) MemoryManager::Alloc((size), __FILE__, __LINE__, false)
#define MM_ALLOC_CLEAR(size) MemoryManager::Alloc((size), __FILE__, __LINE__, true)
#define MM_REALLOC(block, size) MemoryManager::ReAlloc((block), (size), __FILE__, __LINE__)
#define MM_FREE(block) MemoryManager::Free(block)
