#include "engine/foundation/memory/heap_block_registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace foundation_heap_block_registry_test {

namespace {

const void* Address(uintptr_t i) { return reinterpret_cast<const void*>(0x10000 + i * 16); }

TEST(HeapBlockRegistryTest, MembersStayFindableThroughGrowthAndRemoval) {
    // Enough neighbouring addresses that every shard grows several times
    // and probe runs cross each other, then removals out of order: a member
    // that sat behind a removed one must still be found.
    constexpr uintptr_t kCount = 20000;
    HeapBlockRegistry registry;
    uint64_t bytes = 0;
    for (uintptr_t i = 0; i < kCount; ++i) {
        ASSERT_TRUE(registry.Insert(Address(i), i + 1));
        bytes += i + 1;
    }
    EXPECT_EQ(registry.GetTotals().blocks, kCount);
    EXPECT_EQ(registry.GetTotals().bytes, bytes);

    std::vector<bool> present(kCount, true);
    for (uintptr_t n = 0; n < kCount / 2; ++n) {
        uintptr_t i = (n * 7919) % kCount;  // a scrambled half of them
        ASSERT_TRUE(registry.Remove(Address(i))) << i;
        present[i] = false;
        bytes -= i + 1;  // each block takes its own count with it
    }
    EXPECT_EQ(registry.GetTotals().blocks, kCount / 2);
    EXPECT_EQ(registry.GetTotals().bytes, bytes);
    for (uintptr_t i = 0; i < kCount; ++i) ASSERT_EQ(registry.Contains(Address(i)), present[i]) << i;

    EXPECT_FALSE(registry.Remove(Address(0))) << "already removed";
    EXPECT_FALSE(registry.Contains(Address(kCount))) << "never inserted";
    for (uintptr_t i = 0; i < kCount; ++i) {
        if (present[i]) {
            ASSERT_TRUE(registry.Remove(Address(i))) << i;
        }
    }
    EXPECT_EQ(registry.GetTotals().blocks, 0u);
    EXPECT_EQ(registry.GetTotals().bytes, 0u);
    // An emptied registry takes members again.
    EXPECT_TRUE(registry.Insert(Address(5), 100));
    EXPECT_TRUE(registry.Contains(Address(5)));
}

}  // namespace

}  // namespace foundation_heap_block_registry_test
