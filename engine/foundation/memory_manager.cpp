#include "engine/foundation/memory_manager.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/foundation/c_bucket.h"
#include "engine/foundation/console.h"
#include "engine/foundation/mutex.h"

MemoryManager::FatalHook MemoryManager::FatalErrorHook = nullptr;
bool MemoryManager::FlagBucketError = false;
uint64_t CBucketBase::s_ValidatedElements = 0;

namespace {

constexpr uint32_t kHeapMarkerA = 0xDEADC0DEu;
constexpr uint32_t kHeapMarkerB = 0xBAADB00Bu;
constexpr uint32_t kAlignMarker = 0x1234ABCDu;
constexpr uint32_t kAlignDistanceBit = 0x80000000u;
constexpr uint64_t kHeaderSize = 32;

// Heap block header, 32 bytes in front of the caller's pointer.
struct HeapHeader {
    uint64_t zero;
    uint32_t sizeLow;
    uint32_t markerA;
    uint32_t markerB;
    uint32_t sizeHigh;  // keeps sizes of 4 GB and more exact
    uint64_t reserved;
};
static_assert(sizeof(HeapHeader) == kHeaderSize);

// The pools outlive every static destructor: allocations made while the
// process exits still find them.
template <typename T>
union Immortal {
    constexpr Immortal() : value() {}
    ~Immortal() {}
    T value;
};

constinit Immortal<CBucket<8u, 131072u, true>> s_Pool8;
constinit Immortal<CBucket<16u, 262144u, true>> s_Pool16;
constinit Immortal<CBucket<32u, 262144u, true>> s_Pool32;
constinit Immortal<CBucket<64u, 524288u, true>> s_Pool64;
constinit Immortal<CBucket<128u, 524288u, true>> s_Pool128;
constinit Immortal<CBucket<256u, 1048576u, true>> s_Pool256;
constinit Immortal<CBucket<512u, 2097152u, true>> s_Pool512;
constinit Immortal<CBucket<16384u, 262144u, true>> s_Pool16384;

bool s_PoolsEnabled = false;

// Sorted {first byte, last byte} pairs of every registered pool page.
uintptr_t* s_PageTable = nullptr;
uint32_t s_PageCount = 0;
uint32_t s_PageCapacity = 0;

MemoryStats s_Stats{};

Mutex& Lock() {
    // Created on first use from the system allocator and never destroyed.
    static Mutex* mutex = new Mutex("MemoryManagerMutex");
    return *mutex;
}

struct Locked {
    Locked() { Lock().Lock(); }
    ~Locked() { Lock().Unlock(); }
};

void EnsurePageTable() {
    if (s_PageTable != nullptr) return;
    s_PageCapacity = 16;
    s_PageTable = static_cast<uintptr_t*>(std::malloc(sizeof(uintptr_t) * 2 * s_PageCapacity));
    s_PageCount = 0;
    s_Pool8.value.Reset();
    s_Pool16.value.Reset();
    s_Pool32.value.Reset();
    s_Pool64.value.Reset();
    s_Pool128.value.Reset();
    s_Pool256.value.Reset();
    s_Pool512.value.Reset();
    s_Pool16384.value.Reset();
}

// The pool whose page holds p, or null.
CBucketBase* FindPool(const void* p) {
    if (s_PageTable == nullptr || s_PageCount == 0) return nullptr;
    uintptr_t key = reinterpret_cast<uintptr_t>(p);
    // First address not below the pointer; an odd position lies inside a page.
    uint32_t lo = 0, hi = s_PageCount * 2;
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (s_PageTable[mid] < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo >= s_PageCount * 2 || (lo & 1) == 0) return nullptr;
    uintptr_t pageStart = s_PageTable[lo - 1];
    return *reinterpret_cast<CBucketBase**>(pageStart + 8);
}

void* PoolAlloc(uint64_t size, bool clear) {
    EnsurePageTable();
    if (size <= 8) return s_Pool8.value.Alloc(clear);
    if (size <= 16) return s_Pool16.value.Alloc(clear);
    if (size <= 32) return s_Pool32.value.Alloc(clear);
    if (size <= 64) return s_Pool64.value.Alloc(clear);
    if (size <= 128) return s_Pool128.value.Alloc(clear);
    if (size <= 256) return s_Pool256.value.Alloc(clear);
    if (size <= 512) return s_Pool512.value.Alloc(clear);
    return s_Pool16384.value.Alloc(clear);
}

// True when the n bytes in front of p can be read: they share p's page, or
// the page before it is mapped. A foreign block may start right at a page
// boundary (large blocks of the C library are mapped on their own).
bool BytesBeforeReadable(const void* p, uintptr_t n) {
    static const uintptr_t pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t addr = reinterpret_cast<uintptr_t>(p);
    if (addr < n) return false;
    if ((addr & (pageSize - 1)) >= n) return true;
    unsigned char vec;
    void* previous = reinterpret_cast<void*>((addr & ~(pageSize - 1)) - pageSize);
    return mincore(previous, pageSize, &vec) == 0;
}

// Reads a marker word in front of a block that may not be ours: the bytes
// can belong to the C library's bookkeeping or a released neighbour, which
// the sanitizers would otherwise report.
__attribute__((no_sanitize("address", "thread", "hwaddress"))) uint32_t PeekWord(const void* p, uintptr_t back) {
    const volatile unsigned char* b = static_cast<const unsigned char*>(p) - back;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

HeapHeader* HeaderOf(const void* p) {
    return reinterpret_cast<HeapHeader*>(const_cast<unsigned char*>(static_cast<const unsigned char*>(p)) - kHeaderSize);
}

bool HasHeapMarkers(const void* p) {
    return BytesBeforeReadable(p, 20) && PeekWord(p, 20) == kHeapMarkerA && PeekWord(p, 16) == kHeapMarkerB;
}

uint64_t HeaderSize(const HeapHeader* h) { return (uint64_t(h->sizeHigh) << 32) | h->sizeLow; }

// For an aligned block: the ordinary block it was cut from, or null.
void* AlignedBase(const void* p, uint32_t* distance) {
    if (!BytesBeforeReadable(p, 8)) return nullptr;
    uint32_t word = PeekWord(p, 4);
    if ((word & kAlignDistanceBit) == 0 || PeekWord(p, 8) != kAlignMarker) return nullptr;
    uint32_t d = word & ~kAlignDistanceBit;
    const unsigned char* base = static_cast<const unsigned char*>(p) - d;
    if (reinterpret_cast<uintptr_t>(base) < kHeaderSize || !HasHeapMarkers(base)) return nullptr;
    if (distance) *distance = d;
    return const_cast<unsigned char*>(base);
}

void HeapRelease(void* p) {
    HeapHeader* h = HeaderOf(p);
    uint64_t size = HeaderSize(h);
    s_Stats.totalBytes -= size;
    s_Stats.totalBytesAlt -= size;
    s_Stats.totalBytes32 -= static_cast<uint32_t>(size);
    s_Stats.heapBlockCount -= 1;
    std::free(h);
}

// Under the lock. Null with *failed set when the system has no memory.
void* AllocLocked(uint64_t size, bool clear, bool* failed) {
    *failed = false;
    if (s_PoolsEnabled && (size <= 512 || size == 16384)) {
        void* p = PoolAlloc(size, clear);
        if (p == nullptr) *failed = true;
        return p;
    }
    if (size > SIZE_MAX - kHeaderSize) {
        *failed = true;
        return nullptr;
    }
    HeapHeader* h = static_cast<HeapHeader*>(std::malloc(static_cast<size_t>(size + kHeaderSize)));
    if (h == nullptr) {
        *failed = true;
        return nullptr;
    }
    h->zero = 0;
    h->sizeLow = static_cast<uint32_t>(size);
    h->markerA = kHeapMarkerA;
    h->markerB = kHeapMarkerB;
    h->sizeHigh = static_cast<uint32_t>(size >> 32);
    h->reserved = 0;
    s_Stats.totalBytes += size;
    s_Stats.totalBytesAlt += size;
    s_Stats.totalBytes32 += static_cast<uint32_t>(size);
    s_Stats.heapBlockCount += 1;
    void* p = h + 1;
    if (clear) std::memset(p, 0, static_cast<size_t>(size));
    return p;
}

void ReportFailure(uint64_t size) {
    // Never under the allocator lock: the hook may report, log and exit.
    MemoryManager::FatalHook hook = MemoryManager::FatalErrorHook;
    if (hook == nullptr) return;
    char message[1024];
    std::snprintf(message, sizeof message, "Memory allocation failed: Attempting to allocate %llu bytes\n",
                  static_cast<unsigned long long>(size));
    hook(message, 1);
}

// Capacity of a live block, or false when the manager does not know it.
bool CapacityLocked(const void* p, uint64_t* capacity) {
    if (CBucketBase* pool = FindPool(p)) {
        *capacity = pool->ElementSize();
        return true;
    }
    if (HasHeapMarkers(p)) {
        *capacity = HeaderSize(HeaderOf(p));
        return true;
    }
    uint32_t distance = 0;
    if (void* base = AlignedBase(p, &distance)) {
        uint64_t size = HeaderSize(HeaderOf(base));
        *capacity = size > distance ? size - distance : 0;
        return true;
    }
    return false;
}

}  // namespace

void CBucketBase::RegisterPage(void* first, void* last) {
    EnsurePageTable();
    if (s_PageCount + 1 >= s_PageCapacity) {
        uint32_t capacity = s_PageCapacity + s_PageCapacity / 2;
        void* grown = std::realloc(s_PageTable, sizeof(uintptr_t) * 2 * capacity);
        if (grown == nullptr) {
            std::fputs("MemoryManager: out of memory for the pool page table\n", stderr);
            std::abort();
        }
        s_PageTable = static_cast<uintptr_t*>(grown);
        s_PageCapacity = capacity;
    }
    uintptr_t a = reinterpret_cast<uintptr_t>(first);
    uint32_t at = 0;
    while (at < s_PageCount && s_PageTable[at * 2] < a) ++at;
    std::memmove(&s_PageTable[(at + 1) * 2], &s_PageTable[at * 2], sizeof(uintptr_t) * 2 * (s_PageCount - at));
    s_PageTable[at * 2] = a;
    s_PageTable[at * 2 + 1] = reinterpret_cast<uintptr_t>(last);
    ++s_PageCount;
}

void CBucketBase::FailValidation(const void* element) {
    MemoryManager::FlagBucketError = true;
    std::fprintf(stderr, "MemoryManager: pool free list points outside the pool (%p)\n", element);
    std::abort();
}

void* MemoryManager::Alloc(uint64_t size, const char*, int, bool clear) {
    if (size == 0) return nullptr;
    bool failed;
    void* p;
    {
        Locked lock;
        p = AllocLocked(size, clear, &failed);
    }
    if (failed) ReportFailure(size);
    return p;
}

void* MemoryManager::AllocAligned(uint64_t size, uint32_t alignment, const char* file, int line, bool clear) {
    if (size == 0) return nullptr;
    if (alignment == 0) alignment = 1;
    if (size > UINT64_MAX - alignment) {
        ReportFailure(size);
        return nullptr;
    }
    unsigned char* block = static_cast<unsigned char*>(Alloc(size + alignment - 1, file, line, false));
    if (block == nullptr) return nullptr;
    unsigned char* aligned;
    {
        Locked lock;
        uintptr_t a = (reinterpret_cast<uintptr_t>(block) + alignment - 1) & ~uintptr_t(alignment - 1);
        aligned = reinterpret_cast<unsigned char*>(a);
        if (aligned != block) {
            uint32_t words[2] = {kAlignMarker, static_cast<uint32_t>(aligned - block) ^ kAlignDistanceBit};
            std::memcpy(aligned - 8, words, sizeof words);
        }
    }
    if (clear) std::memset(aligned, 0, static_cast<size_t>(size));
    return aligned;
}

void MemoryManager::Free(void* block) {
    if (block == nullptr) return;
    Locked lock;
    if (CBucketBase* pool = FindPool(block)) {
        pool->Free(block);
        return;
    }
    if (HasHeapMarkers(block)) {
        HeapRelease(block);
        return;
    }
    if (void* base = AlignedBase(block, nullptr)) {
        HeapRelease(base);
        return;
    }
    std::free(block);
}

void* MemoryManager::ReAlloc(void* block, uint64_t newSize, const char* file, int line) {
    if (block == nullptr) return Alloc(newSize, file, line, true);
    uint64_t capacity = 0;
    {
        Locked lock;
        if (!CapacityLocked(block, &capacity)) {
            MainConsole->Output("Why are we reallocing a block that we didn't alloc?!\n");
            std::fflush(stdout);
            std::_Exit(1);
        }
    }
    if (newSize == 0) {
        Free(block);
        return nullptr;
    }
    // Full 64-bit sizes: a request whose low 32 bits happen to fit the
    // capacity must still grow the block.
    if (capacity >= newSize) return block;
    void* grown = Alloc(newSize, file, line, true);
    if (grown == nullptr) return nullptr;
    std::memcpy(grown, block, static_cast<size_t>(capacity));
    Free(block);
    return grown;
}

void* MemoryManager::SetLength(void** block, uint64_t newSize, const char* file, int line) {
    *block = ReAlloc(*block, newSize, file, line);
    return *block;
}

bool MemoryManager::IsAllocated(const void* block) {
    if (block == nullptr) return false;
    Locked lock;
    if (FindPool(block) != nullptr) return false;
    return HasHeapMarkers(block) || AlignedBase(block, nullptr) != nullptr;
}

uint64_t MemoryManager::GetSize(const void* block) {
    if (block == nullptr) return 0;
    Locked lock;
    uint64_t capacity = 0;
    return CapacityLocked(block, &capacity) ? capacity : 0;
}

void MemoryManager::Init() {
    Locked lock;
    s_PoolsEnabled = true;
}

void MemoryManager::DumpMemory() {
    uint64_t total = GetStats().totalBytes;
    MainConsole->Output("Total memory used = %ld(0x%08lx) bytes\n", static_cast<long>(total),
                        static_cast<unsigned long>(total));
}

void MemoryManager::PushTag(const char*) {}
void MemoryManager::PopTag() {}
void MemoryManager::NotePoolPage(uint32_t, uint32_t) {}
void MemoryManager::ReportStats() {}

void MemoryManager::Tick() {
    Locked lock;
    ++s_Stats.frameCounter;
}

MemoryStats MemoryManager::GetStats() {
    Locked lock;
    return s_Stats;
}

uint32_t MemoryManager::PoolPageCount(uint32_t elementSize) {
    Locked lock;
    switch (elementSize) {
        case 8: return s_Pool8.value.PageCount();
        case 16: return s_Pool16.value.PageCount();
        case 32: return s_Pool32.value.PageCount();
        case 64: return s_Pool64.value.PageCount();
        case 128: return s_Pool128.value.PageCount();
        case 256: return s_Pool256.value.PageCount();
        case 512: return s_Pool512.value.PageCount();
        case 16384: return s_Pool16384.value.PageCount();
        default: return 0;
    }
}

uint32_t MemoryManager::PoolElementSize(const void* block) {
    if (block == nullptr) return 0;
    Locked lock;
    CBucketBase* pool = FindPool(block);
    return pool ? pool->ElementSize() : 0;
}

void MemoryTrace_Event(const char*, ...) {}
