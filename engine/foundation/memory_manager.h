// The engine's one allocator: size-class pools for small blocks, marked heap
// blocks for the rest. Every allocation names its source file and line.
#pragma once

#include <cstddef>
#include <cstdint>

class MemoryManager {
public:
    using FatalHook = void (*)(const char* message, int code);

    static void* Alloc(uint64_t size, const char* file, int line, bool clear);
    static void* AllocAligned(uint64_t size, uint32_t alignment, const char* file, int line, bool clear);
    static void Free(void* block);
    static void* ReAlloc(void* block, uint64_t newSize, const char* file, int line);
    static void* SetLength(void** block, uint64_t newSize, const char* file, int line);
    static bool IsAllocated(const void* block);
    static uint64_t GetSize(const void* block);
    static void Init();
    static void DumpMemory();
    static void PushTag(const char* tag);
    static void PopTag();
    static void NotePoolPage(uint32_t pageCapacity, uint32_t elementSize);
    static void ReportStats();
    static void Tick();

    static FatalHook FatalErrorHook;
};

void MemoryTrace_Event(const char* format, ...);

#define MM_ALLOC(size) MemoryManager::Alloc((size), __FILE__, __LINE__, false)
#define MM_ALLOC_CLEAR(size) MemoryManager::Alloc((size), __FILE__, __LINE__, true)
#define MM_REALLOC(block, size) MemoryManager::ReAlloc((block), (size), __FILE__, __LINE__)
#define MM_FREE(block) MemoryManager::Free(block)
