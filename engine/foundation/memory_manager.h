// The engine's one allocator: size-class pools for small blocks, heap blocks
// for the rest. Every allocation names its source file and line.
//
// Requests of 1 to 512 bytes and of exactly 16384 bytes come from the pools
// (once Init has run); every other size is a heap block behind a 32-byte
// header that records its size and owner. The manager knows its blocks by
// address before it reads anything about them: pool pages are mapped on
// their own and entered in a page map, and live heap blocks are kept in a
// registry. A pointer it did not hand out is therefore recognised without
// reading the memory in front of it; releasing one is reported, and stops
// the process in builds with assertions. Reallocation only grows.
//
// All calls are thread-safe. Each size class has its own lock, and every
// thread keeps a few released elements of each class to hand out again
// without taking it; heap blocks lock only a shard of the registry.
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
    // reporter. It is called without any allocator lock held.
    using FatalHook = void (*)(const char* message, int code);

    // Size 0 gives null. With clear the block is zeroed.
    static void* Alloc(uint64_t size, const char* file, int line, bool clear);
    // alignment is a power of two. Size 0 gives null.
    static void* AllocAligned(uint64_t size, uint32_t alignment, const char* file, int line, bool clear);
    // Releases a block of the manager. Null is ignored; any other pointer
    // the manager did not hand out is reported on stderr and left alone (in
    // builds with assertions the report stops the process).
    static void Free(void* block);
    // Grow-only: a block whose capacity already covers newSize comes back
    // unchanged; newSize 0 releases the block and gives null; a null block
    // is a cleared allocation. On failure the old block stays valid. A
    // block the manager did not hand out stops the process with a message.
    static void* ReAlloc(void* block, uint64_t newSize, const char* file, int line);
    static void* SetLength(void** block, uint64_t newSize, const char* file, int line);
    // True for heap blocks (plain or aligned); false for null, pool
    // elements and foreign memory. Safe on any pointer.
    static bool IsAllocated(const void* block);
    // The recorded size of a heap block (the usable size behind an aligned
    // block, the element size for any address in a pool page); 0 for null
    // and foreign memory.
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

// Advises huge pages for the whole 2 MB spans inside [start, start + bytes).
// Only advice: where the kernel has none to give, nothing changes.
void Memory_AdviseHugePages(void* start, size_t bytes);

void MemoryTrace_Event(const char* format, ...) __attribute__((format(printf, 1, 2)));

#define MM_ALLOC(size) MemoryManager::Alloc((size), __FILE__, __LINE__, false)
#define MM_ALLOC_CLEAR(size) MemoryManager::Alloc((size), __FILE__, __LINE__, true)
#define MM_REALLOC(block, size) MemoryManager::ReAlloc((block), (size), __FILE__, __LINE__)
#define MM_FREE(block) MemoryManager::Free(block)
