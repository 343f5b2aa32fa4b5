#include "engine/foundation/memory_manager.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>

#include "engine/foundation/c_bucket.h"
#include "engine/foundation/console.h"
#include "engine/foundation/memory/heap_block_registry.h"

MemoryManager::FatalHook MemoryManager::FatalErrorHook = nullptr;
bool MemoryManager::FlagBucketError = false;
uint64_t CBucketBase::s_ValidatedElements = 0;

namespace {

// The manager's state outlives every static destructor: allocations and
// releases made while the process exits still find it.
template <typename T>
union ImmortalManager {
    constexpr ImmortalManager() : value() {}
    ~ImmortalManager() {}
    T value;
};

// ---------------------------------------------------------------------------
// Size classes

constexpr uint32_t kClassCount = 8;
constexpr uint32_t kClassSize[kClassCount] = {8, 16, 32, 64, 128, 256, 512, 16384};

constinit ImmortalManager<CBucket<8u, 131072u, true>> s_Pool8;
constinit ImmortalManager<CBucket<16u, 262144u, true>> s_Pool16;
constinit ImmortalManager<CBucket<32u, 262144u, true>> s_Pool32;
constinit ImmortalManager<CBucket<64u, 524288u, true>> s_Pool64;
constinit ImmortalManager<CBucket<128u, 524288u, true>> s_Pool128;
constinit ImmortalManager<CBucket<256u, 1048576u, true>> s_Pool256;
constinit ImmortalManager<CBucket<512u, 2097152u, true>> s_Pool512;
constinit ImmortalManager<CBucket<16384u, 262144u, true>> s_Pool16384;

// Calls f with the pool of class c (by its own type, so no virtual call).
template <typename F>
decltype(auto) WithPool(uint32_t c, F&& f) {
    switch (c) {
        case 0: return f(s_Pool8.value);
        case 1: return f(s_Pool16.value);
        case 2: return f(s_Pool32.value);
        case 3: return f(s_Pool64.value);
        case 4: return f(s_Pool128.value);
        case 5: return f(s_Pool256.value);
        case 6: return f(s_Pool512.value);
        default: return f(s_Pool16384.value);
    }
}

// One lock per class, each on its own cache line.
struct ClassLocks {
    struct alignas(64) Slot {
        std::mutex mutex;
    } slot[kClassCount];
};
constinit ImmortalManager<ClassLocks> s_ClassLocks;

std::mutex& ClassLock(uint32_t c) { return s_ClassLocks.value.slot[c].mutex; }

std::atomic<bool> s_PoolsEnabled{false};

bool IsPooledSize(uint64_t size) { return size <= 512 || size == 16384; }

// Class of a pooled size (1 to 512, or 16384).
uint32_t ClassOf(uint64_t size) {
    if (size == 16384) return 7;
    if (size <= 8) return 0;
    return static_cast<uint32_t>(std::bit_width(size - 1)) - 3;
}

// Class of an exact element size, or kClassCount.
uint32_t ClassOfElementSize(uint64_t size) {
    for (uint32_t c = 0; c < kClassCount; ++c)
        if (kClassSize[c] == size) return c;
    return kClassCount;
}

// ---------------------------------------------------------------------------
// Page map: for every 4 KB granule of the address space that a pool page
// covers, the page's start with its class in the low bits. Pool pages are
// mapped on their own, so a granule never holds anything but that page.
// Entries are only ever added; lookups take no lock.

constexpr unsigned kAddressBits = 48;
constexpr unsigned kGranuleShift = 12;
constexpr unsigned kLeafBits = 18;
constexpr unsigned kRootBits = kAddressBits - kGranuleShift - kLeafBits;
constexpr uintptr_t kLeafEntries = uintptr_t(1) << kLeafBits;
constexpr uintptr_t kEntryClassMask = (uintptr_t(1) << kGranuleShift) - 1;

using PageMapLeaf = std::atomic<uintptr_t>;
constinit std::atomic<PageMapLeaf*> s_PageMap[uintptr_t(1) << kRootBits] = {};
constinit ImmortalManager<std::mutex> s_PageMapLock;  // taken to add entries

struct PoolPage {
    uintptr_t page;  // start of the pool page
    uint32_t c;      // its class
};

// The pool page that covers p, if any.
bool FindPoolPage(const void* p, PoolPage* out) {
    uintptr_t address = reinterpret_cast<uintptr_t>(p);
    if ((address >> kAddressBits) != 0) return false;
    uintptr_t granule = address >> kGranuleShift;
    PageMapLeaf* leaf = s_PageMap[granule >> kLeafBits].load(std::memory_order_acquire);
    if (leaf == nullptr) return false;
    uintptr_t entry = leaf[granule & (kLeafEntries - 1)].load(std::memory_order_acquire);
    if (entry == 0) return false;
    out->page = entry & ~kEntryClassMask;
    out->c = static_cast<uint32_t>(entry & kEntryClassMask) - 1;
    return true;
}

// Enters [page, page + bytes) under class c. False when a map leaf could
// not be made (nothing is entered then).
bool MapPoolPage(uintptr_t page, size_t bytes, uint32_t c) {
    uintptr_t firstGranule = page >> kGranuleShift;
    uintptr_t lastGranule = (page + bytes - 1) >> kGranuleShift;
    if (((page + bytes - 1) >> kAddressBits) != 0) return false;
    std::lock_guard<std::mutex> guard(s_PageMapLock.value);
    for (uintptr_t root = firstGranule >> kLeafBits; root <= lastGranule >> kLeafBits; ++root) {
        if (s_PageMap[root].load(std::memory_order_relaxed) != nullptr) continue;
        void* leaf = mmap(nullptr, sizeof(PageMapLeaf) * kLeafEntries, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (leaf == MAP_FAILED) return false;
        // Fresh anonymous memory reads as zero: every entry starts empty.
        s_PageMap[root].store(static_cast<PageMapLeaf*>(leaf), std::memory_order_release);
    }
    for (uintptr_t granule = firstGranule; granule <= lastGranule; ++granule) {
        PageMapLeaf* leaf = s_PageMap[granule >> kLeafBits].load(std::memory_order_relaxed);
        leaf[granule & (kLeafEntries - 1)].store(page | (c + 1), std::memory_order_release);
    }
    return true;
}

// True when p is the start of an element of the pool page (not a byte
// inside an element, nor the page header).
bool IsPoolElement(const PoolPage& page, const void* p) {
    return WithPool(page.c, [&](auto& pool) {
        return std::remove_reference_t<decltype(pool)>::IsElementOf(reinterpret_cast<const void*>(page.page), p);
    });
}

// ---------------------------------------------------------------------------
// Thread caches: each thread keeps up to kCacheLimit[c] released elements of
// each class on a list of its own, and trades half of that with the pool
// under the class lock when the list runs empty or full. A thread's elements
// go back to the pools when it ends.

constexpr uint32_t kCacheLimit[kClassCount] = {128, 128, 64, 64, 32, 32, 16, 4};

enum : uint32_t { kCacheUnused = 0, kCacheLive = 1, kCacheFinished = 2 };

struct ThreadCache {
    void* head[kClassCount];
    uint32_t count[kClassCount];
    uint32_t state;
};
constinit thread_local ThreadCache t_Cache = {};

void FlushThreadCache(ThreadCache& cache) {
    for (uint32_t c = 0; c < kClassCount; ++c) {
        if (cache.head[c] == nullptr) continue;
        std::lock_guard<std::mutex> guard(ClassLock(c));
        WithPool(c, [&](auto& pool) {
            while (void* e = cache.head[c]) {
                cache.head[c] = *static_cast<void**>(e);
                pool.Free(e);
            }
        });
        cache.count[c] = 0;
    }
}

// Gives the thread's elements back when the thread (or, for the main
// thread, the process) ends; afterwards the thread uses the pools directly.
struct ThreadCacheOwner {
    ThreadCacheOwner() { t_Cache.state = kCacheLive; }
    ~ThreadCacheOwner() {
        FlushThreadCache(t_Cache);
        t_Cache.state = kCacheFinished;
    }
};
thread_local ThreadCacheOwner t_CacheOwner;

// This thread's cache, or null once the thread is ending.
ThreadCache* CacheOfThisThread() {
    ThreadCache* cache = &t_Cache;
    if (cache->state == kCacheLive) [[likely]]
        return cache;
    if (cache->state == kCacheFinished) return nullptr;
    (void)&t_CacheOwner;  // the first use makes the owner, which goes live
    return cache->state == kCacheLive ? cache : nullptr;
}

// One element for an empty cache; up to half the cache's limit more are put
// on its list, as far as the pool has them free (no page is added for them).
void* Refill(ThreadCache& cache, uint32_t c) {
    std::lock_guard<std::mutex> guard(ClassLock(c));
    return WithPool(c, [&](auto& pool) -> void* {
        void* first = pool.Alloc(false);
        if (first == nullptr) return nullptr;
        for (uint32_t n = kCacheLimit[c] / 2 - 1; n > 0 && pool.FreeCount() > 0; --n) {
            void* e = pool.Alloc(false);
            *static_cast<void**>(e) = cache.head[c];
            cache.head[c] = e;
            ++cache.count[c];
        }
        return first;
    });
}

void* PoolAlloc(uint32_t c, bool clear) {
    void* p;
    if (ThreadCache* cache = CacheOfThisThread()) {
        p = cache->head[c];
        if (p != nullptr) {
            cache->head[c] = *static_cast<void**>(p);
            --cache->count[c];
        } else {
            p = Refill(*cache, c);
        }
    } else {
        std::lock_guard<std::mutex> guard(ClassLock(c));
        p = WithPool(c, [](auto& pool) { return pool.Alloc(false); });
    }
    if (p != nullptr && clear) std::memset(p, 0, kClassSize[c]);
    return p;
}

void PoolFree(uint32_t c, void* p) {
    if (ThreadCache* cache = CacheOfThisThread()) {
        *static_cast<void**>(p) = cache->head[c];
        cache->head[c] = p;
        if (++cache->count[c] <= kCacheLimit[c]) return;
        std::lock_guard<std::mutex> guard(ClassLock(c));
        WithPool(c, [&](auto& pool) {
            for (uint32_t n = kCacheLimit[c] / 2; n > 0; --n) {
                void* e = cache->head[c];
                cache->head[c] = *static_cast<void**>(e);
                pool.Free(e);
            }
        });
        cache->count[c] -= kCacheLimit[c] / 2;
        return;
    }
    std::lock_guard<std::mutex> guard(ClassLock(c));
    WithPool(c, [&](auto& pool) { pool.Free(p); });
}

// ---------------------------------------------------------------------------
// Heap blocks: a malloc block with a header right in front of the caller's
// pointer. The header is only read once the registry has confirmed that the
// pointer is a live heap block.

enum : uint32_t {
    kOwnerHeap = 0x48454150u,         // a plain heap block
    kOwnerAlignedHeap = 0x414C4748u,  // a heap block cut to a larger alignment
};

struct HeapHeader {
    void* base;         // what the system allocator returned
    uint64_t size;      // usable bytes from the caller's pointer
    uint64_t span;      // bytes asked for, what the figures count
    uint32_t owner;     // kOwnerHeap or kOwnerAlignedHeap
    uint32_t check;     // CheckWord of the block
};
constexpr uint64_t kHeaderSize = sizeof(HeapHeader);
static_assert(kHeaderSize == 32, "keeps heap blocks 16-byte aligned");

constinit ImmortalManager<HeapBlockRegistry> s_HeapBlocks;
std::atomic<uint64_t> s_FrameCounter{0};

// Ties a header to its block and owner, so an overrun from the block in
// front of it is noticed before the header is trusted.
uint32_t CheckWord(const void* block, uint32_t owner) {
    uintptr_t a = reinterpret_cast<uintptr_t>(block);
    return static_cast<uint32_t>(a >> 4) ^ static_cast<uint32_t>(a >> 36) ^ owner ^ 0x9E3779B9u;
}

HeapHeader* HeaderOf(const void* block) {
    return reinterpret_cast<HeapHeader*>(const_cast<unsigned char*>(static_cast<const unsigned char*>(block)) -
                                         kHeaderSize);
}

// Blocks from this size up (decoded texture pages, render targets' pixels,
// sound data) ask the kernel for huge pages where it offers them on request:
// a fresh 16 MB page image then costs a few dozen page faults instead of
// four thousand, which dominate its first write on a virtual machine.
constexpr uint64_t kHugePageAdviceMin = uint64_t{4} << 20;
constexpr uintptr_t kHugePageSize = uintptr_t{2} << 20;

// A heap block of span bytes whose caller's pointer is cut to the given
// alignment within it (usable size: the span less the bytes skipped); null
// when the system has no memory.
void* HeapAlloc(uint64_t span, uint32_t alignment) {
    if (span > SIZE_MAX - kHeaderSize) return nullptr;
    auto* base = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(span + kHeaderSize)));
    if (base == nullptr) return nullptr;
    if (span >= kHugePageAdviceMin) Memory_AdviseHugePages(base, static_cast<size_t>(span + kHeaderSize));
    uintptr_t start = reinterpret_cast<uintptr_t>(base) + kHeaderSize;
    uintptr_t aligned = (start + alignment - 1) & ~uintptr_t(alignment - 1);
    void* block = reinterpret_cast<void*>(aligned);
    HeapHeader* h = HeaderOf(block);
    h->base = base;
    h->size = span - (aligned - start);
    h->span = span;
    h->owner = aligned == start ? kOwnerHeap : kOwnerAlignedHeap;
    h->check = CheckWord(block, h->owner);
    if (!s_HeapBlocks.value.Insert(block, span)) {
        std::free(base);
        return nullptr;
    }
    return block;
}

// False, with a report, when the header of a live heap block no longer
// names it (something wrote in front of the block).
bool HeaderIntact(const void* block) {
    const HeapHeader* h = HeaderOf(block);
    bool ok = (h->owner == kOwnerHeap || h->owner == kOwnerAlignedHeap) && h->check == CheckWord(block, h->owner);
    if (!ok) {
        std::fprintf(stderr, "MemoryManager: the header of block %p has been overwritten\n", block);
        assert(!"heap block header overwritten");
    }
    return ok;
}

// Capacity of a live heap block, or false when block is not one (or its
// size can no longer be trusted).
bool HeapCapacity(const void* block, uint64_t* capacity) {
    if (!s_HeapBlocks.value.Contains(block) || !HeaderIntact(block)) return false;
    *capacity = HeaderOf(block)->size;
    return true;
}

// Releases a live heap block; false when block is not one.
bool HeapRelease(void* block) {
    if (!s_HeapBlocks.value.Remove(block)) return false;
    // A damaged header cannot be trusted to name the system block: the
    // block is left alone rather than handing a wrong address to free.
    if (HeaderIntact(block)) std::free(HeaderOf(block)->base);
    return true;
}

// ---------------------------------------------------------------------------

void ReportFailure(uint64_t size) {
    // Never under an allocator lock: the hook may report, log and exit.
    MemoryManager::FatalHook hook = MemoryManager::FatalErrorHook;
    if (hook == nullptr) return;
    char message[1024];
    std::snprintf(message, sizeof message, "Memory allocation failed: Attempting to allocate %llu bytes\n",
                  static_cast<unsigned long long>(size));
    hook(message, 1);
}

// A pointer the manager did not hand out reached Free. Handing it to the
// system allocator or a pool could corrupt either, so it is left alone.
void ReportForeignFree(const void* block) {
    std::fprintf(stderr, "MemoryManager: %p was not allocated by the memory manager; it is not released\n", block);
    assert(!"Free of a block the memory manager did not allocate");
}

// Capacity of a block handed out by the manager, or false for anything else
// (including an address inside a block).
bool CapacityOf(const void* block, uint64_t* capacity) {
    PoolPage page;
    if (FindPoolPage(block, &page)) {
        if (!IsPoolElement(page, block)) return false;
        *capacity = kClassSize[page.c];
        return true;
    }
    return HeapCapacity(block, capacity);
}

}  // namespace

void Memory_AdviseHugePages(void* start, size_t bytes) {
    const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + kHugePageSize - 1) & ~(kHugePageSize - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(kHugePageSize - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

void* CBucketBase::NewRegisteredPage(size_t bytes, CBucketBase* owner) {
    uint32_t c = ClassOfElementSize(owner->ElementSize());
    if (c == kClassCount) return nullptr;
    static const size_t systemPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t mapped = (bytes + systemPage - 1) / systemPage * systemPage;
    void* page = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return nullptr;
    // Small pages: a pool page is touched as its elements are handed out
    // (CBucket), and a huge page would fault 2 MB at its first element.
    if (!MapPoolPage(reinterpret_cast<uintptr_t>(page), mapped, c)) {
        munmap(page, mapped);
        return nullptr;
    }
    return page;
}

void CBucketBase::FailValidation(const void* element) {
    MemoryManager::FlagBucketError = true;
    std::fprintf(stderr, "MemoryManager: pool free list points outside the pool (%p)\n", element);
    std::abort();
}

void* MemoryManager::Alloc(uint64_t size, const char*, int, bool clear) {
    if (size == 0) return nullptr;
    void* p;
    if (IsPooledSize(size) && s_PoolsEnabled.load(std::memory_order_relaxed)) {
        p = PoolAlloc(ClassOf(size), clear);
    } else {
        p = HeapAlloc(size, 1);
        if (p != nullptr && clear) std::memset(p, 0, static_cast<size_t>(size));
    }
    if (p == nullptr) ReportFailure(size);
    return p;
}

void* MemoryManager::AllocAligned(uint64_t size, uint32_t alignment, const char*, int, bool clear) {
    if (size == 0) return nullptr;
    if (alignment == 0) alignment = 1;
    assert((alignment & (alignment - 1)) == 0 && "alignment is a power of two");
    if (size > UINT64_MAX - alignment) {
        ReportFailure(size);
        return nullptr;
    }
    // Room for the alignment is asked for as a block of its own size, as the
    // figures count it; a pool element of that size is aligned to its size
    // and so to any alignment that fits in it.
    uint64_t span = size + alignment - 1;
    void* p;
    if (IsPooledSize(span) && s_PoolsEnabled.load(std::memory_order_relaxed)) {
        p = PoolAlloc(ClassOf(span), false);
    } else {
        p = HeapAlloc(span, alignment);
    }
    if (p == nullptr) {
        ReportFailure(span);
        return nullptr;
    }
    assert((reinterpret_cast<uintptr_t>(p) & (alignment - 1)) == 0);
    if (clear) std::memset(p, 0, static_cast<size_t>(size));
    return p;
}

void MemoryManager::Free(void* block) {
    if (block == nullptr) return;
    PoolPage page;
    if (FindPoolPage(block, &page)) {
        if (IsPoolElement(page, block))
            PoolFree(page.c, block);
        else
            ReportForeignFree(block);
        return;
    }
    if (!HeapRelease(block)) ReportForeignFree(block);
}

void* MemoryManager::ReAlloc(void* block, uint64_t newSize, const char* file, int line) {
    if (block == nullptr) return Alloc(newSize, file, line, true);
    uint64_t capacity = 0;
    if (!CapacityOf(block, &capacity)) {
        MainConsole->Output("Why are we reallocing a block that we didn't alloc?!\n");
        std::fflush(stdout);
        std::_Exit(1);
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
    PoolPage page;
    if (FindPoolPage(block, &page)) return false;
    return s_HeapBlocks.value.Contains(block);
}

uint64_t MemoryManager::GetSize(const void* block) {
    if (block == nullptr) return 0;
    PoolPage page;
    if (FindPoolPage(block, &page)) return kClassSize[page.c];
    uint64_t capacity = 0;
    return HeapCapacity(block, &capacity) ? capacity : 0;
}

void MemoryManager::Init() { s_PoolsEnabled.store(true, std::memory_order_relaxed); }

void MemoryManager::DumpMemory() {
    uint64_t total = GetStats().totalBytes;
    MainConsole->Output("Total memory used = %ld(0x%08lx) bytes\n", static_cast<long>(total),
                        static_cast<unsigned long>(total));
}

void MemoryManager::PushTag(const char*) {}
void MemoryManager::PopTag() {}
void MemoryManager::NotePoolPage(uint32_t, uint32_t) {}
void MemoryManager::ReportStats() {}

void MemoryManager::Tick() { s_FrameCounter.fetch_add(1, std::memory_order_relaxed); }

MemoryStats MemoryManager::GetStats() {
    // The registry keeps the totals of heap blocks; the other running
    // figures follow from them (the 32-bit ones wrap as they always did).
    HeapBlockRegistry::Totals totals = s_HeapBlocks.value.GetTotals();
    MemoryStats stats{};
    stats.totalBytes = totals.bytes;
    stats.totalBytesAlt = totals.bytes;
    stats.heapBlockCount = static_cast<uint32_t>(totals.blocks);
    stats.totalBytes32 = static_cast<uint32_t>(totals.bytes);
    stats.frameCounter = s_FrameCounter.load(std::memory_order_relaxed);
    return stats;
}

uint32_t MemoryManager::PoolPageCount(uint32_t elementSize) {
    uint32_t c = ClassOfElementSize(elementSize);
    if (c == kClassCount) return 0;
    std::lock_guard<std::mutex> guard(ClassLock(c));
    return WithPool(c, [](auto& pool) { return pool.PageCount(); });
}

uint32_t MemoryManager::PoolElementSize(const void* block) {
    if (block == nullptr) return 0;
    PoolPage page;
    return FindPoolPage(block, &page) ? kClassSize[page.c] : 0;
}

void MemoryTrace_Event(const char*, ...) {}
