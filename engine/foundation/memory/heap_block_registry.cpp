/*
 * Keeps the registry's set of live blocks. Insert, Remove and Contains hash the address, choose
 * one of the 64 shards by hash, lock that shard and probe its table starting from the key's home
 * slot. Grow doubles a shard's table, starting at 16 slots, and re-places every key. A shard's
 * count and bytes change only under its own lock.
 */
#include "engine/foundation/memory/heap_block_registry.h"

#include <cstdlib>

namespace {

// Must be a power of two, so that capacity - 1 works as the probe mask.
constexpr uint64_t kFirstCapacity = 16;

}  // namespace

HeapBlockRegistry::~HeapBlockRegistry() {
    for (Shard& shard : m_Shards) std::free(shard.slots);
}

uint64_t HeapBlockRegistry::Hash(uintptr_t key) {
    // Blocks are at least 16-byte aligned; mix the remaining bits so that
    // neighbouring blocks land in different shards and slots.
    uint64_t h = static_cast<uint64_t>(key) >> 4;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

int64_t HeapBlockRegistry::Find(const Shard& shard, uintptr_t key, uint64_t hash) {
    if (shard.slots == nullptr) return -1;
    // The probe always ends, because Insert keeps at least half of the slots empty.
    for (uint64_t i = HomeSlot(hash, shard.mask);; i = (i + 1) & shard.mask) {
        uintptr_t slot = shard.slots[i].key;
        if (slot == key) return static_cast<int64_t>(i);
        if (slot == 0) return -1;
    }
}

bool HeapBlockRegistry::Grow(Shard& shard) {
    // Tables go 16, 32, 64 and so on, keeping the mask all ones.
    uint64_t capacity = shard.slots == nullptr ? kFirstCapacity : (shard.mask + 1) * 2;
    auto* slots = static_cast<Slot*>(std::calloc(capacity, sizeof(Slot)));
    if (slots == nullptr) return false;
    uint64_t mask = capacity - 1;
    if (shard.slots != nullptr) {
        for (uint64_t i = 0; i <= shard.mask; ++i) {
            const Slot& slot = shard.slots[i];
            if (slot.key == 0) continue;
            // Home slots are recomputed because they depend on the mask, which has changed.
            uint64_t at = HomeSlot(Hash(slot.key), mask);
            while (slots[at].key != 0) at = (at + 1) & mask;
            slots[at] = slot;
        }
        std::free(shard.slots);
    }
    shard.slots = slots;
    shard.mask = mask;
    return true;
}

bool HeapBlockRegistry::Insert(const void* block, uint64_t bytes) {
    uintptr_t key = reinterpret_cast<uintptr_t>(block);
    uint64_t hash = Hash(key);
    Shard& shard = ShardOf(m_Shards, hash);
    std::lock_guard<std::mutex> guard(shard.lock);
    // Keep the table at most half full so probe runs stay short.
    if ((shard.count + 1) * 2 > (shard.slots == nullptr ? 0 : shard.mask + 1) && !Grow(shard)) return false;
    uint64_t at = HomeSlot(hash, shard.mask);
    while (shard.slots[at].key != 0) at = (at + 1) & shard.mask;
    shard.slots[at] = Slot{key, bytes};
    ++shard.count;
    shard.bytes += bytes;
    return true;
}

bool HeapBlockRegistry::Remove(const void* block) {
    uintptr_t key = reinterpret_cast<uintptr_t>(block);
    uint64_t hash = Hash(key);
    Shard& shard = ShardOf(m_Shards, hash);
    std::lock_guard<std::mutex> guard(shard.lock);
    int64_t found = Find(shard, key, hash);
    if (found < 0) return false;
    // Backward shift: later members of the probe run whose home slot does
    // not lie in (hole, member] move into the hole, so every key stays
    // reachable from its home slot without tombstones.
    uint64_t hole = static_cast<uint64_t>(found);
    shard.bytes -= shard.slots[hole].bytes;
    --shard.count;
    for (uint64_t i = (hole + 1) & shard.mask; shard.slots[i].key != 0; i = (i + 1) & shard.mask) {
        uint64_t home = HomeSlot(Hash(shard.slots[i].key), shard.mask);
        // Distances are taken modulo the table size. For example, with mask 15, hole 14, i 1 and
        // home 15: (1-15)&15 = 2 and (1-14)&15 = 3. Since 2 < 3, the home lies after the hole and
        // the member stays where it is.
        bool homeAfterHole = ((i - home) & shard.mask) < ((i - hole) & shard.mask);
        if (homeAfterHole) continue;
        shard.slots[hole] = shard.slots[i];
        hole = i;
    }
    shard.slots[hole] = Slot{0, 0};
    return true;
}

bool HeapBlockRegistry::Contains(const void* block) {
    uintptr_t key = reinterpret_cast<uintptr_t>(block);
    uint64_t hash = Hash(key);
    Shard& shard = ShardOf(m_Shards, hash);
    std::lock_guard<std::mutex> guard(shard.lock);
    return Find(shard, key, hash) >= 0;
}

// Shards are locked one at a time, so the sums are not one instant's snapshot across all shards.
HeapBlockRegistry::Totals HeapBlockRegistry::GetTotals() {
    Totals totals{0, 0};
    for (Shard& shard : m_Shards) {
        std::lock_guard<std::mutex> guard(shard.lock);
        totals.blocks += shard.count;
        totals.bytes += shard.bytes;
    }
    return totals;
}
