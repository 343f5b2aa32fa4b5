// The set of live heap blocks of the memory manager, by the address handed
// to the caller, with the bytes each one counts for. The manager asks it
// before it reads a block's header, so a pointer it never handed out is
// recognised without touching the memory in front of it; the running totals
// of live blocks and bytes are kept here too.
//
// The set is split into shards by address hash, each an open-addressing
// table (linear probing, deletion by backward shift) with its own totals
// under its own lock, so threads working on unrelated blocks rarely meet.
// Tables come from the system allocator, never from the memory manager.
#pragma once

#include <cstdint>
#include <mutex>

class HeapBlockRegistry {
public:
    constexpr HeapBlockRegistry() = default;
    ~HeapBlockRegistry();
    HeapBlockRegistry(const HeapBlockRegistry&) = delete;
    HeapBlockRegistry& operator=(const HeapBlockRegistry&) = delete;

    struct Totals {
        uint64_t blocks;
        uint64_t bytes;
    };

    // Adds a block that is not in the set, counting bytes for it; false
    // when the system has no memory for a larger table (the set is
    // unchanged then).
    bool Insert(const void* block, uint64_t bytes);
    // Takes a block out of the set; false when it was not in it.
    bool Remove(const void* block);
    bool Contains(const void* block);
    // Blocks in the set and the bytes they count for.
    Totals GetTotals();

private:
    static constexpr uint32_t kShardCount = 64;

    struct Slot {
        uintptr_t key;  // 0 marks an empty slot
        uint64_t bytes;
    };

    struct alignas(64) Shard {
        std::mutex lock;
        Slot* slots = nullptr;
        uint64_t mask = 0;  // slot count - 1, or 0 before the first insert
        uint64_t count = 0;
        uint64_t bytes = 0;
    };

    static uint64_t Hash(uintptr_t key);
    static Shard& ShardOf(Shard* shards, uint64_t hash) { return shards[hash % kShardCount]; }
    // Home slot of a key: the hash bits left once the shard was chosen.
    static uint64_t HomeSlot(uint64_t hash, uint64_t mask) { return (hash / kShardCount) & mask; }
    // Slot holding key, or -1. Under the shard's lock.
    static int64_t Find(const Shard& shard, uintptr_t key, uint64_t hash);
    static bool Grow(Shard& shard);

    Shard m_Shards[kShardCount];
};
