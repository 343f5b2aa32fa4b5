#include "engine/foundation/memory_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/c_bucket.h"
#include "tests/hang_guard.h"

// Under the sanitizers an impossible request must fail like it does without
// them (a null answer) rather than stop the process.
namespace foundation_memory_manager_test {

extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

namespace {

class MemoryManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        saved_ = MemoryManager::FatalErrorHook;
        MemoryManager::FatalErrorHook = nullptr;
    }
    void TearDown() override { MemoryManager::FatalErrorHook = saved_; }
    MemoryManager::FatalHook saved_ = nullptr;
};

TEST_F(MemoryManagerTest, SizesRouteToTheirPoolOrTheHeap) {
    struct Case {
        uint64_t size;
        uint32_t pool;  // 0: heap block
    };
    const Case cases[] = {{1, 8},     {8, 8},     {9, 16},      {16, 16},   {17, 32},     {33, 64},
                          {65, 128},  {129, 256}, {256, 256},   {257, 512}, {512, 512},   {513, 0},
                          {16383, 0}, {16384, 16384}, {16385, 0}, {100000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        MemoryStats before = MemoryManager::GetStats();
        void* p = MM_ALLOC(c.size);
        ASSERT_NE(p, nullptr);
        std::memset(p, 0xAB, c.size);
        EXPECT_EQ(MemoryManager::PoolElementSize(p), c.pool);
        EXPECT_EQ(MemoryManager::IsAllocated(p), c.pool == 0);
        if (c.pool != 0) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.pool, 0u) << "pool elements are aligned to their size";
            EXPECT_EQ(MemoryManager::GetStats().heapBlockCount, before.heapBlockCount);
        } else {
            EXPECT_EQ(MemoryManager::GetSize(p), c.size);
            EXPECT_EQ(MemoryManager::GetStats().heapBlockCount, before.heapBlockCount + 1);
            EXPECT_EQ(MemoryManager::GetStats().totalBytes, before.totalBytes + c.size);
        }
        MM_FREE(p);
        EXPECT_EQ(MemoryManager::GetStats().heapBlockCount, before.heapBlockCount);
        EXPECT_EQ(MemoryManager::GetStats().totalBytes, before.totalBytes);
    }
}

TEST_F(MemoryManagerTest, ZeroSizeAndNullAreHarmless) {
    EXPECT_EQ(MM_ALLOC(0), nullptr);
    EXPECT_EQ(MemoryManager::AllocAligned(0, 64, __FILE__, __LINE__, false), nullptr);
    MM_FREE(nullptr);
    EXPECT_FALSE(MemoryManager::IsAllocated(nullptr));
    EXPECT_EQ(MemoryManager::GetSize(nullptr), 0u);
}

TEST_F(MemoryManagerTest, ClearFlagZeroesPoolElementsAndHeapBlocks) {
    for (uint64_t size : {24u, 700u, 16384u}) {
        // Dirty a block of the same class first so the cleared one is reused memory.
        void* dirty = MM_ALLOC(size);
        std::memset(dirty, 0xFF, size);
        MM_FREE(dirty);
        auto* p = static_cast<unsigned char*>(MM_ALLOC_CLEAR(size));
        for (uint64_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0) << "size " << size << " byte " << i;
        MM_FREE(p);
    }
}

TEST_F(MemoryManagerTest, ReleasedPoolElementsAreReusedFirst) {
    void* a = MM_ALLOC(40);
    MM_FREE(a);
    void* b = MM_ALLOC(40);
    EXPECT_EQ(a, b);
    MM_FREE(b);
}

TEST_F(MemoryManagerTest, ReAllocGrowsOnlyWhenTheCapacityIsShort) {
    // A 10-byte request lives in a 16-byte element.
    auto* p = static_cast<unsigned char*>(MM_ALLOC(10));
    for (int i = 0; i < 16; ++i) p[i] = static_cast<unsigned char>(i + 1);
    EXPECT_EQ(MM_REALLOC(p, 16), p);
    EXPECT_EQ(MM_REALLOC(p, 3), p) << "a block never shrinks";
    EXPECT_EQ(p[15], 16) << "contents untouched";

    auto* q = static_cast<unsigned char*>(MM_REALLOC(p, 17));
    ASSERT_NE(q, p);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(q[i], i + 1);
    EXPECT_EQ(q[16], 0) << "the grown part is zeroed";

    // Heap blocks compare against their recorded size.
    auto* h = static_cast<unsigned char*>(MM_REALLOC(q, 600));
    std::memset(h + 17, 0x5A, 600 - 17);
    EXPECT_EQ(MM_REALLOC(h, 600), h);
    MemoryStats before = MemoryManager::GetStats();
    auto* g = static_cast<unsigned char*>(MM_REALLOC(h, 5000));
    ASSERT_NE(g, h);
    EXPECT_EQ(g[0], 1);
    EXPECT_EQ(g[599], 0x5A);
    EXPECT_EQ(g[600], 0);
    EXPECT_EQ(MemoryManager::GetStats().heapBlockCount, before.heapBlockCount);
    EXPECT_EQ(MemoryManager::GetStats().totalBytes, before.totalBytes - 600 + 5000);

    EXPECT_EQ(MM_REALLOC(g, 0), nullptr);
    EXPECT_EQ(MemoryManager::GetStats().heapBlockCount, before.heapBlockCount - 1);
}

TEST_F(MemoryManagerTest, ReAllocOfNullIsAClearedAllocation) {
    EXPECT_EQ(MM_REALLOC(nullptr, 0), nullptr);
    auto* p = static_cast<unsigned char*>(MM_REALLOC(nullptr, 64));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0);
    void* block = p;
    EXPECT_EQ(MemoryManager::SetLength(&block, 2000, __FILE__, __LINE__), block);
    EXPECT_NE(block, p);
    EXPECT_TRUE(MemoryManager::IsAllocated(block));
    MM_FREE(block);
}

TEST_F(MemoryManagerTest, ReAllocThroughEveryClassKeepsTheContent) {
    // One block grown step by step from the smallest class through every
    // other one, into heap blocks, through the 16384-byte class and out again.
    const uint64_t steps[] = {1, 8, 9, 16, 17, 32, 33, 64, 65, 128, 129, 256, 257, 512,
                              513, 4000, 16384, 16385, 70000};
    auto* block = static_cast<unsigned char*>(MM_ALLOC(steps[0]));
    block[0] = 1;
    uint64_t filled = 1;
    MemoryStats before = MemoryManager::GetStats();
    for (uint64_t size : steps) {
        SCOPED_TRACE(size);
        block = static_cast<unsigned char*>(MM_REALLOC(block, size));
        ASSERT_NE(block, nullptr);
        ASSERT_GE(MemoryManager::GetSize(block), size);
        for (uint64_t i = 0; i < filled; ++i) ASSERT_EQ(block[i], static_cast<unsigned char>(i * 7 + 1)) << i;
        for (uint64_t i = filled; i < size; ++i) block[i] = static_cast<unsigned char>(i * 7 + 1);
        filled = size;
    }
    EXPECT_EQ(MemoryManager::GetStats().heapBlockCount, before.heapBlockCount + 1);
    MM_FREE(block);
    EXPECT_EQ(MemoryManager::GetStats().heapBlockCount, before.heapBlockCount);
}

TEST_F(MemoryManagerTest, ReAllocOfAnAlignedBlockKeepsTheContent) {
    auto* p = static_cast<unsigned char*>(MemoryManager::AllocAligned(3000, 256, __FILE__, __LINE__, false));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 256, 0u);
    for (int i = 0; i < 3000; ++i) p[i] = static_cast<unsigned char>(i % 251);
    auto* q = static_cast<unsigned char*>(MM_REALLOC(p, 9000));
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(q[i], i % 251) << i;
    MM_FREE(q);
}

// Pointers the manager never handed out, each freshly made, with what it
// takes to give them back.
struct ForeignBlock {
    const char* what;
    void* block;
    void (*release)(void* block);
};

void ReleaseToSystem(void* block) { std::free(block); }
void ReleaseNothing(void*) {}

std::vector<ForeignBlock> MakeForeignBlocks() {
    alignas(64) static unsigned char staticBuffer[256];
    std::vector<ForeignBlock> blocks;
    blocks.push_back({"a string of the C library", strdup("made by the C library"), ReleaseToSystem});
    blocks.push_back({"a small system block", std::malloc(24), ReleaseToSystem});
    // Large system blocks sit on pages of their own, with nothing mapped
    // in front of them.
    blocks.push_back({"a 1 MB system block", std::malloc(size_t(1) << 20), ReleaseToSystem});
    blocks.push_back({"a 3 MB system block", std::malloc(size_t(3) << 20), ReleaseToSystem});
    blocks.push_back({"static memory", staticBuffer + 64, ReleaseNothing});
    return blocks;
}

TEST_F(MemoryManagerTest, ForeignBlocksAreRecognisedWithoutReadingThem) {
    // Under the address sanitizer any read in front of these blocks is
    // reported, so this also shows that the queries only go by address.
    for (const ForeignBlock& f : MakeForeignBlocks()) {
        SCOPED_TRACE(f.what);
        ASSERT_NE(f.block, nullptr);
        EXPECT_FALSE(MemoryManager::IsAllocated(f.block));
        EXPECT_EQ(MemoryManager::PoolElementSize(f.block), 0u);
        EXPECT_EQ(MemoryManager::GetSize(f.block), 0u);
        f.release(f.block);
    }
}

// Addresses inside blocks of the manager: releasing one must never put a
// piece of a live block on a free list or hand a wrong address to the system.
struct InnerAddress {
    const char* what;
    uint64_t size;
    size_t offset;
};
const InnerAddress kInnerAddresses[] = {
    {"inside a pool element", 64, 16},
    {"inside a 16384-byte element", 16384, 4096},
    {"inside a heap block", 1000, 16},
    {"inside a heap block, past its start by a header", 1000, 32},
};

#ifndef NDEBUG
TEST(MemoryManagerDeathTest, ReleasingForeignMemoryStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MemoryManager::Init();
    for (const ForeignBlock& f : MakeForeignBlocks()) {
        SCOPED_TRACE(f.what);
        EXPECT_DEATH(MM_FREE(f.block), "was not allocated by the memory manager");
        f.release(f.block);
    }
    for (const InnerAddress& c : kInnerAddresses) {
        SCOPED_TRACE(c.what);
        auto* p = static_cast<unsigned char*>(MM_ALLOC(c.size));
        EXPECT_DEATH(MM_FREE(p + c.offset), "was not allocated by the memory manager");
        MM_FREE(p);
    }
}

TEST(MemoryManagerDeathTest, AnOverwrittenHeapHeaderStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto* p = static_cast<unsigned char*>(MM_ALLOC(1000));
    EXPECT_DEATH(
        {
            std::memset(p - 16, 0x41, 16);  // what an underrun of the block would do
            MM_FREE(p);
        },
        "has been overwritten");
    MM_FREE(p);
}
#else
TEST_F(MemoryManagerTest, ReleasingForeignMemoryIsReportedAndLeftAlone) {
    for (const ForeignBlock& f : MakeForeignBlocks()) {
        SCOPED_TRACE(f.what);
        testing::internal::CaptureStderr();
        MM_FREE(f.block);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("was not allocated by the memory manager"),
                  std::string::npos);
        f.release(f.block);  // still the owner's to release
    }
    for (const InnerAddress& c : kInnerAddresses) {
        SCOPED_TRACE(c.what);
        MemoryStats before = MemoryManager::GetStats();
        auto* p = static_cast<unsigned char*>(MM_ALLOC(c.size));
        std::memset(p, 0x3C, c.size);
        testing::internal::CaptureStderr();
        MM_FREE(p + c.offset);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("was not allocated by the memory manager"),
                  std::string::npos);
        // Nothing of the block was handed out again or released.
        void* a = MM_ALLOC(c.size);
        void* b = MM_ALLOC(c.size);
        for (void* q : {a, b}) {
            auto* at = static_cast<unsigned char*>(q);
            EXPECT_TRUE(at + c.size <= p || at >= p + c.size) << "a new block overlaps the live one";
        }
        for (uint64_t i = 0; i < c.size; ++i) ASSERT_EQ(p[i], 0x3C);
        MM_FREE(a);
        MM_FREE(b);
        MM_FREE(p);
        EXPECT_EQ(MemoryManager::GetStats().heapBlockCount, before.heapBlockCount);
    }
}
#endif

TEST_F(MemoryManagerTest, AlignedBlocks) {
    struct Case {
        uint64_t size;
        uint32_t alignment;
    };
    for (const Case& c : {Case{1000, 128}, Case{1000, 4096}, Case{100, 64}, Case{10, 16}, Case{20000, 32}}) {
        SCOPED_TRACE(c.alignment);
        MemoryStats before = MemoryManager::GetStats();
        auto* p = static_cast<unsigned char*>(MemoryManager::AllocAligned(c.size, c.alignment, __FILE__, __LINE__, true));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.alignment, 0u);
        for (uint64_t i = 0; i < c.size; ++i) ASSERT_EQ(p[i], 0);
        std::memset(p, 0x77, c.size);
        if (MemoryManager::PoolElementSize(p) == 0) {
            EXPECT_TRUE(MemoryManager::IsAllocated(p));
            EXPECT_GE(MemoryManager::GetSize(p), c.size);
        }
        MM_FREE(p);
        EXPECT_EQ(MemoryManager::GetStats().heapBlockCount, before.heapBlockCount);
        EXPECT_EQ(MemoryManager::GetStats().totalBytes, before.totalBytes);
    }
}

struct HookRecord {
    std::string message;
    int code = 0;
    int calls = 0;
    bool allocatorUsableFromOtherThread = false;
};
HookRecord g_Hook;

void RecordingHook(const char* message, int code) {
    g_Hook.message = message;
    g_Hook.code = code;
    ++g_Hook.calls;
    // A reporter may log or allocate on another thread; that must not wait
    // for a lock held by the failing allocation.
    // Detached, so a lock wrongly held here fails the test instead of hanging it.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([done] {
        void* p = MM_ALLOC(700);
        MM_FREE(p);
        done->set_value();
    }).detach();
    g_Hook.allocatorUsableFromOtherThread = finished.wait_for(test_support::HangGuard()) == std::future_status::ready;
}

TEST_F(MemoryManagerTest, FailedAllocationsReachTheHookWithoutTheLock) {
    struct Case {
        uint64_t size;
        const char* message;
    };
    const Case cases[] = {
        {uint64_t(1) << 62, "Memory allocation failed: Attempting to allocate 4611686018427387904 bytes\n"},
        // Adding the header to this size must not wrap around to a tiny block.
        {UINT64_MAX - 8, "Memory allocation failed: Attempting to allocate 18446744073709551607 bytes\n"},
    };
    MemoryManager::FatalErrorHook = RecordingHook;
    for (const Case& c : cases) {
        g_Hook = HookRecord{};
        EXPECT_EQ(MM_ALLOC(c.size), nullptr);
        EXPECT_EQ(g_Hook.calls, 1);
        EXPECT_EQ(g_Hook.message, c.message);
        EXPECT_EQ(g_Hook.code, 1);
        EXPECT_TRUE(g_Hook.allocatorUsableFromOtherThread);
    }
    g_Hook = HookRecord{};
    EXPECT_EQ(MemoryManager::AllocAligned(UINT64_MAX - 2, 64, __FILE__, __LINE__, false), nullptr);
    EXPECT_EQ(g_Hook.calls, 1);
}

TEST_F(MemoryManagerTest, FailedGrowthKeepsTheOldBlock) {
    MemoryManager::FatalErrorHook = RecordingHook;
    g_Hook = HookRecord{};
    auto* p = static_cast<unsigned char*>(MM_ALLOC(600));
    std::memset(p, 0x42, 600);
    // The low 32 bits of this size are below the capacity; the block must
    // still not be handed back as if it were big enough.
    uint64_t huge = (uint64_t(1) << 62) + 50;
    EXPECT_EQ(MM_REALLOC(p, huge), nullptr);
    EXPECT_EQ(g_Hook.calls, 1);
    EXPECT_EQ(p[599], 0x42);
    EXPECT_EQ(MemoryManager::GetSize(p), 600u);
    EXPECT_TRUE(MemoryManager::IsAllocated(p));
    MM_FREE(p);
}

void ExitingHook(const char* message, int code) {
    std::fputs(message, stderr);
    std::exit(code);
}

TEST(MemoryManagerDeathTest, FailedAllocationEndsTheProcessThroughTheHook) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            MemoryManager::Init();
            MemoryManager::FatalErrorHook = ExitingHook;
            MM_ALLOC(uint64_t(1) << 62);
        },
        ::testing::ExitedWithCode(1), "Memory allocation failed: Attempting to allocate 4611686018427387904 bytes");
}

TEST(MemoryManagerDeathTest, ReallocatingForeignMemoryStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alignas(16) static char local[64] = {};
            MemoryManager::ReAlloc(local + 32, 1000, __FILE__, __LINE__);
        },
        ::testing::ExitedWithCode(1), "");
    // Size 0 too: an unknown block is never handed to the system's free.
    for (uint64_t size : {uint64_t(0), uint64_t(4)}) {
        SCOPED_TRACE(size);
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);  // the console writes to standard output
                alignas(16) static char local[64] = {};
                MemoryManager::ReAlloc(local + 32, size, __FILE__, __LINE__);
            },
            ::testing::ExitedWithCode(1), "Why are we reallocing a block that we didn't alloc\\?!");
    }
}

// Runs in a fresh process (a death-test child), where nothing has enabled the
// pools yet. Each failed check names itself on stderr and exits non-zero.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "failed: %s\n", what);
        std::exit(2);
    }
}

void PoolsStartWithInit() {
    const uint32_t classes[] = {8, 16, 32, 64, 128, 256, 512, 16384};
    void* early = MM_ALLOC(8);
    Check(MemoryManager::IsAllocated(early), "before Init a small request is a heap block");
    for (uint32_t size : classes) Check(MemoryManager::PoolPageCount(size) == 0, "no page before Init");

    MemoryManager::Init();
    uint32_t heapBlocks = MemoryManager::GetStats().heapBlockCount;
    for (uint32_t size : classes) {
        void* a = MM_ALLOC(size);
        void* b = MM_ALLOC(size);
        Check(MemoryManager::PoolElementSize(a) == size, "served by its own class");
        Check(MemoryManager::PoolPageCount(size) == 1, "the first use makes exactly one page");
        MM_FREE(a);
        MM_FREE(b);
    }
    Check(MemoryManager::GetStats().heapBlockCount == heapBlocks, "pool use leaves the heap count alone");
    MM_FREE(early);
    Check(MemoryManager::GetStats().heapBlockCount == heapBlocks - 1, "an early heap block is released later");
    std::exit(0);
}

TEST(MemoryManagerDeathTest, PoolsStartWithInitAndEachClassTakesOnePage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PoolsStartWithInit(), ::testing::ExitedWithCode(0), "");
}

TEST_F(MemoryManagerTest, ElementsOfManyPagesFindTheirPool) {
    // 15 elements fit a page of the 16384-byte class, so this spreads over
    // dozens of pages and the page table has to grow past its first 16 entries.
    std::vector<void*> blocks;
    for (int i = 0; i < 15 * 40; ++i) {
        void* p = MM_ALLOC(16384);
        ASSERT_NE(p, nullptr);
        static_cast<unsigned char*>(p)[16383] = static_cast<unsigned char>(i);
        blocks.push_back(p);
    }
    EXPECT_GE(MemoryManager::PoolPageCount(16384), 40u);
    for (void* p : blocks) {
        ASSERT_EQ(MemoryManager::PoolElementSize(p), 16384u);
        ASSERT_FALSE(MemoryManager::IsAllocated(p));
        // The first byte of an element is inside a page, as is its last one.
        ASSERT_EQ(MemoryManager::PoolElementSize(static_cast<unsigned char*>(p) + 16383), 16384u);
    }
    uint32_t pages = MemoryManager::PoolPageCount(16384);
    MemoryStats before = MemoryManager::GetStats();
    // Release in an order unrelated to the addresses, then take them all again:
    // every element went back to its pool, so no page is added.
    for (size_t i = 0; i < blocks.size(); ++i) MM_FREE(blocks[(i * 7) % blocks.size()]);
    for (void*& p : blocks) p = MM_ALLOC(16384);
    EXPECT_EQ(MemoryManager::PoolPageCount(16384), pages);
    EXPECT_EQ(MemoryManager::GetStats().heapBlockCount, before.heapBlockCount);
    for (void* p : blocks) MM_FREE(p);
}

TEST_F(MemoryManagerTest, DumpMemoryPrintsTheHeapTotal) {
    void* p = MM_ALLOC(1000);
    uint64_t total = MemoryManager::GetStats().totalBytes;
    testing::internal::CaptureStdout();
    MemoryManager::DumpMemory();
    std::string out = testing::internal::GetCapturedStdout();
    char expected[128];
    std::snprintf(expected, sizeof expected, "Total memory used = %ld(0x%08lx) bytes\n", long(total), (unsigned long)total);
    EXPECT_EQ(out, expected);
    MM_FREE(p);
}

TEST_F(MemoryManagerTest, ConcurrentUseKeepsTheFiguresBalanced) {
    MemoryStats before = MemoryManager::GetStats();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            std::vector<void*> held;
            for (int i = 0; i < 2000; ++i) {
                uint64_t size = 1 + ((i * 37 + t * 101) % 1200);
                void* p = MM_ALLOC(size);
                std::memset(p, t, size);
                held.push_back(p);
                if (i % 3 == 0) held[i / 2] = MM_REALLOC(held[i / 2], size + 300);
            }
            for (void* p : held) MM_FREE(p);
        });
    }
    for (auto& th : threads) th.join();
    MemoryStats after = MemoryManager::GetStats();
    EXPECT_EQ(after.heapBlockCount, before.heapBlockCount);
    EXPECT_EQ(after.totalBytes, before.totalBytes);
}

// Blocks made on one thread and released on another, while other threads
// do the same: no element is ever handed to two owners at once, and the
// elements a thread kept for itself come back when it ends.
TEST_F(MemoryManagerTest, BlocksMoveBetweenThreads) {
    constexpr int kPairs = 3;
    constexpr int kBlocks = 3000;
    const uint64_t sizes[] = {8, 24, 64, 200, 512, 16384, 700};
    MemoryStats before = MemoryManager::GetStats();
    struct Channel {
        std::mutex lock;
        std::vector<std::pair<unsigned char*, uint64_t>> blocks;
        bool done = false;
    };
    std::vector<Channel> channels(kPairs);
    std::vector<std::thread> threads;
    std::atomic<int> damaged{0};
    for (int t = 0; t < kPairs; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kBlocks; ++i) {
                uint64_t size = sizes[(i + t) % std::size(sizes)];
                auto* p = static_cast<unsigned char*>(MM_ALLOC(size));
                std::memset(p, t * 16 + i % 16, size);
                std::lock_guard<std::mutex> guard(channels[t].lock);
                channels[t].blocks.emplace_back(p, size);
            }
            std::lock_guard<std::mutex> guard(channels[t].lock);
            channels[t].done = true;
        });
        threads.emplace_back([&, t] {
            int seen = 0;
            for (;;) {
                std::vector<std::pair<unsigned char*, uint64_t>> taken;
                bool done;
                {
                    std::lock_guard<std::mutex> guard(channels[t].lock);
                    taken.swap(channels[t].blocks);
                    done = channels[t].done;
                }
                for (auto [p, size] : taken) {
                    unsigned char expected = static_cast<unsigned char>(t * 16 + seen++ % 16);
                    for (uint64_t i = 0; i < size; ++i) {
                        if (p[i] != expected) {
                            ++damaged;
                            break;
                        }
                    }
                    MM_FREE(p);
                }
                if (done && taken.empty()) break;
                std::this_thread::yield();
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(damaged.load(), 0) << "an element was handed out twice";
    EXPECT_EQ(MemoryManager::GetStats().heapBlockCount, before.heapBlockCount);
    EXPECT_EQ(MemoryManager::GetStats().totalBytes, before.totalBytes);
}

TEST_F(MemoryManagerTest, EndedThreadsGiveTheirElementsBack) {
    // Each short-lived thread leaves elements it released behind in its own
    // keeping; unless they return to the pool when it ends, every round
    // costs new pages.
    auto round = [] {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([] {
                void* held[8];
                for (void*& p : held) p = MM_ALLOC(16384);
                for (void* p : held) MM_FREE(p);
            });
        }
        for (auto& th : threads) th.join();
    };
    round();
    uint32_t pages = MemoryManager::PoolPageCount(16384);
    for (int i = 0; i < 100; ++i) round();
    // Four threads hold at most 32 elements at once: about three pages.
    EXPECT_LE(MemoryManager::PoolPageCount(16384), pages + 3);
}

TEST(CBucketTest, PagesAreCarvedTopDownWithOneElementLess) {
    using Pool = CBucket<64u, 4096u, false>;
    static_assert(Pool::kElementsPerPage == 63);
    Pool pool;
    pool.Reset();
    EXPECT_EQ(pool.PageCount(), 0u);
    auto* first = static_cast<unsigned char*>(pool.Alloc(false));
    auto* second = static_cast<unsigned char*>(pool.Alloc(false));
    EXPECT_EQ(pool.PageCount(), 1u);
    EXPECT_EQ(first - second, 64) << "a fresh page is handed out from its top downward";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 64, 0u);
    EXPECT_EQ(pool.UsedCount(), 2u);
    EXPECT_EQ(pool.FreeCount(), 61u);

    std::vector<void*> rest;
    for (int i = 0; i < 61; ++i) rest.push_back(pool.Alloc(true));
    EXPECT_EQ(pool.PageCount(), 1u);
    void* next = pool.Alloc(false);
    EXPECT_EQ(pool.PageCount(), 2u);
    pool.ValidateFreeList();

    EXPECT_TRUE(pool.Free(second));
    EXPECT_EQ(pool.Alloc(false), second);
    (void)next;
    pool.ReleasePages();
    EXPECT_EQ(pool.PageCount(), 0u);
    EXPECT_EQ(pool.UsedCount(), 0u);
}

// Elements are carved off a page as they are handed out; each must still
// read as the page threaded whole used to leave it: the filler 'x' under a
// link to the element below (none below the lowest), and the bytes in front
// of the first element and above the last filled too.
TEST(CBucketTest, CarvedElementsReadAsAPageThreadedWhole) {
    using Pool = CBucket<64u, 4096u, false>;
    Pool pool;
    pool.Reset();
    std::vector<unsigned char*> got;
    for (uint32_t i = 0; i < Pool::kElementsPerPage; ++i) got.push_back(static_cast<unsigned char*>(pool.Alloc(false)));
    EXPECT_EQ(pool.PageCount(), 1u);
    EXPECT_EQ(pool.FreeCount(), 0u);
    for (size_t i = 0; i < got.size(); ++i) {
        void* link = nullptr;
        std::memcpy(&link, got[i], sizeof link);
        void* below = i + 1 < got.size() ? got[i + 1] : nullptr;
        EXPECT_EQ(link, below) << "element " << i;
        for (size_t b = sizeof link; b < 64; ++b) ASSERT_EQ(got[i][b], 'x') << "element " << i << " byte " << b;
    }
    unsigned char* lowest = got.back();
    // The page starts 16 to 80 bytes below its lowest element, where its
    // header names the pool.
    unsigned char* page = lowest - 16;
    for (CBucketBase* owner = nullptr; page > lowest - 96; --page) {
        std::memcpy(&owner, page + 8, sizeof owner);
        if (owner == &pool) break;
    }
    ASSERT_GT(page, lowest - 96);
    for (unsigned char* b = page + 16; b < lowest; ++b) ASSERT_EQ(*b, 'x') << "gap byte " << (b - page);
    for (unsigned char* b = got.front() + 64; b < page + Pool::kPageBytes; ++b)
        ASSERT_EQ(*b, 'x') << "tail byte " << (b - page);

    // Released elements come back first, the newest first; then a new page.
    pool.Free(got[5]);
    pool.Free(got[9]);
    EXPECT_EQ(pool.Alloc(false), got[9]);
    EXPECT_EQ(pool.Alloc(false), got[5]);
    EXPECT_EQ(pool.PageCount(), 1u);
    pool.Alloc(false);
    EXPECT_EQ(pool.PageCount(), 2u);
    pool.ValidateFreeList();
    pool.ReleasePages();
}

}  // namespace

namespace {

using SmallPool = CBucket<32u, 4096u, false>;

TEST(CBucketDeathTest, AStrayFreeElementStopsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SmallPool pool;
            pool.Reset();
            pool.Free(pool.Alloc(false));
            pool.ValidateFreeList();  // sound so far
            alignas(32) static unsigned char stray[32];
            pool.Free(stray);
            pool.ValidateFreeList();
        },
        "outside the pool");
}

}  // namespace

}  // namespace foundation_memory_manager_test
