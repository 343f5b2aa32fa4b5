// Fixed-size slots in large chunks, for records that code walks in the order
// it made them. A chunk is 2 MB on a 2 MB boundary, mapped from the system
// on its own (every chunk after the first offered to the kernel for huge
// pages), and hands its slots out in address order, so records made one
// after another lie one after another: a walk over them reads memory in a
// steady stride that the processor fetches ahead, through few pages. A freed
// slot is reused first; a chunk whose last slot is freed goes back to the
// system, but for one kept for the next chunk wanted; all go with the pool.
// Thread safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

class SlotPool {
public:
    // slotSize is rounded up to a multiple of 64 (every slot is 64-byte
    // aligned); a chunk holds at least one slot, so at most 1 MB.
    explicit SlotPool(size_t slotSize);
    ~SlotPool();
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    // A slot of slotSize bytes, uncleared; null when the system has no
    // chunk to give.
    void* Take();
    // Returns a slot from Take; null is ignored.
    void Give(void* slot);

    size_t SlotSize() const { return slotSize_; }
    size_t SlotsPerChunk() const { return slotsPerChunk_ - 1; }  // usable ones
    uint32_t LiveCount() const;
    uint32_t ChunkCount() const;

    static constexpr size_t kChunkBytes = size_t{2} << 20;

private:
    struct Chunk;
    Chunk* NewChunk();
    void ReleaseChunk(Chunk* chunk);

    size_t slotSize_;
    size_t slotsPerChunk_;
    Chunk* chunks_ = nullptr;  // every chunk, most recent first
    Chunk* spare_ = nullptr;   // an emptied chunk kept for reuse, unlinked
    Chunk* current_ = nullptr; // where Take looks first
    uint32_t live_ = 0;
    uint32_t chunkCount_ = 0;
    mutable std::mutex mutex_;
};
