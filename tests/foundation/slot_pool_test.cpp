#include "engine/foundation/slot_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>


namespace foundation_slot_pool_test {

namespace {

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(SlotPoolTest, SlotsComeAlignedAndOneAfterAnother) {
    struct Case {
        size_t asked, slot;
    };
    for (const Case c : {Case{1, 64}, Case{64, 64}, Case{100, 128}, Case{512, 512}, Case{520, 576}}) {
        SlotPool pool(c.asked);
        EXPECT_EQ(pool.SlotSize(), c.slot) << c.asked;
        EXPECT_EQ(pool.SlotsPerChunk(), SlotPool::kChunkBytes / c.slot - 1) << c.asked;
        void* first = pool.Take();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(Address(first) % 64, 0u) << c.asked;
        for (int i = 1; i < 10; ++i) {
            void* next = pool.Take();
            EXPECT_EQ(Address(next), Address(first) + i * c.slot) << c.asked << " slot " << i;
            std::memset(next, 0xA5, c.slot);  // the whole slot is the caller's
        }
        EXPECT_EQ(pool.LiveCount(), 10u);
    }
}

TEST(SlotPoolTest, AFreedSlotIsTakenAgainFirst) {
    SlotPool pool(512);
    void* a = pool.Take();
    void* b = pool.Take();
    void* c = pool.Take();
    pool.Give(b);
    pool.Give(nullptr);  // ignored
    EXPECT_EQ(pool.LiveCount(), 2u);
    EXPECT_EQ(pool.Take(), b);
    void* d = pool.Take();
    EXPECT_EQ(Address(d), Address(c) + 512) << "then the untouched slots, in order";
    for (void* p : {a, b, c, d}) pool.Give(p);
    EXPECT_EQ(pool.LiveCount(), 0u);
}

// A full chunk opens another; a chunk whose last slot comes back is released
// (the first one released is kept for the next chunk wanted), and the pool
// takes from chunks with room before opening new ones.
TEST(SlotPoolTest, ChunksOpenWhenFullAndCloseWhenEmpty) {
    {
        SlotPool pool(4096);
        const size_t perChunk = pool.SlotsPerChunk();
        std::vector<void*> slots;
        for (size_t i = 0; i < perChunk + 1; ++i) slots.push_back(pool.Take());
        EXPECT_EQ(pool.ChunkCount(), 2u);
        EXPECT_EQ(std::set<void*>(slots.begin(), slots.end()).size(), slots.size()) << "no slot handed out twice";
        // One slot back in the first chunk. The second fills up first; then
        // the first chunk's free slot is taken rather than a third chunk.
        pool.Give(slots[3]);
        std::vector<void*> second;
        for (size_t i = 1; i < perChunk; ++i) second.push_back(pool.Take());
        EXPECT_EQ(pool.Take(), slots[3]);
        EXPECT_EQ(pool.ChunkCount(), 2u);
        for (void* p : second) pool.Give(p);
        // Emptying the first chunk releases it.
        for (size_t i = 0; i < perChunk; ++i) pool.Give(slots[i]);
        EXPECT_EQ(pool.ChunkCount(), 1u);
        EXPECT_EQ(pool.LiveCount(), 1u);
        pool.Give(slots.back());
        EXPECT_EQ(pool.ChunkCount(), 0u);
        // And the pool starts again from nothing, in the chunk it kept.
        void* fresh = pool.Take();
        EXPECT_EQ(fresh, slots[0]) << "the first chunk emptied is used again";
        EXPECT_EQ(pool.ChunkCount(), 1u);
        EXPECT_EQ(pool.Take(), slots[1]) << "from its first slot on, as a new chunk";
    }  // the pool's going frees the chunks still held
}

TEST(SlotPoolTest, ThreadsTakeAndGiveWithoutSharingASlot) {
    SlotPool pool(128);
    constexpr int kThreads = 4, kRounds = 2000;
    std::vector<std::vector<void*>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&pool, &kept, t] {
            for (int i = 0; i < kRounds; ++i) {
                void* p = pool.Take();
                *static_cast<int*>(p) = t;
                if (i % 2 == 0) {
                    pool.Give(p);
                } else {
                    kept[t].push_back(p);
                }
            }
        });
    }
    for (std::thread& th : threads) th.join();
    std::set<void*> all;
    for (int t = 0; t < kThreads; ++t) {
        for (void* p : kept[t]) {
            EXPECT_EQ(*static_cast<int*>(p), t);
            all.insert(p);
        }
    }
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kRounds / 2));
    EXPECT_EQ(pool.LiveCount(), all.size());
    for (void* p : all) pool.Give(p);
    EXPECT_EQ(pool.ChunkCount(), 0u);
}

}  // namespace

}  // namespace foundation_slot_pool_test
