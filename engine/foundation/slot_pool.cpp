#include "engine/foundation/slot_pool.h"

#include <sys/mman.h>

// A chunk keeps its bookkeeping in its own first slot; the others are the
// slots. Slots past `untouched` have never been handed out; freed ones sit on
// the chunk's free list (the link in the slot's first bytes).
struct SlotPool::Chunk {
    Chunk* next = nullptr;
    Chunk* previous = nullptr;
    void* freeList = nullptr;
    size_t untouched = 1;  // index of the next never-used slot
    uint32_t live = 0;
};

namespace {

constexpr size_t kAlign = 64;

size_t RoundSlot(size_t size) { return (size + kAlign - 1) & ~(kAlign - 1); }

}  // namespace

SlotPool::SlotPool(size_t slotSize)
    : slotSize_(RoundSlot(slotSize < sizeof(Chunk) ? sizeof(Chunk) : slotSize)),
      slotsPerChunk_(kChunkBytes / slotSize_) {}

SlotPool::~SlotPool() {
    while (chunks_ != nullptr) ReleaseChunk(chunks_);
    if (spare_ != nullptr) munmap(spare_, kChunkBytes);
}

namespace {

// 2 MB of address space on a 2 MB boundary, mapped on its own: a chunk costs
// only the pages its slots touch (a heap block would also fault the pages of
// its headers on either side). Huge pages only when asked for: the first 2 MB
// page faulted costs as much as hundreds of small ones.
void* MapChunk(bool hugePages) {
    constexpr size_t k = SlotPool::kChunkBytes;
    void* raw = mmap(nullptr, 2 * k, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t at = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = (at + k - 1) & ~(uintptr_t{k} - 1);
    // The mapping's ends around the aligned 2 MB (the one above is never empty).
    if (start > at) munmap(raw, start - at);
    munmap(reinterpret_cast<void*>(start + k), k - (start - at));
    // Advice only: the kernel may or may not back the chunk with huge pages.
    if (hugePages) madvise(reinterpret_cast<void*>(start), k, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
}

}  // namespace

SlotPool::Chunk* SlotPool::NewChunk() {
    void* memory = spare_;
    spare_ = nullptr;
    // The first chunk serves most games whole, in small pages; a game with
    // more records than one chunk holds walks them through huge pages.
    if (memory == nullptr) memory = MapChunk(chunkCount_ > 0);
    if (memory == nullptr) return nullptr;
    auto* chunk = new (memory) Chunk();
    chunk->next = chunks_;
    if (chunks_ != nullptr) chunks_->previous = chunk;
    chunks_ = chunk;
    ++chunkCount_;
    return chunk;
}

void SlotPool::ReleaseChunk(Chunk* chunk) {
    if (chunk->previous != nullptr) chunk->previous->next = chunk->next;
    else chunks_ = chunk->next;
    if (chunk->next != nullptr) chunk->next->previous = chunk->previous;
    if (current_ == chunk) current_ = chunks_;
    --chunkCount_;
    chunk->~Chunk();
    // One empty chunk is kept for the next one wanted (a room ends, all its
    // instances go, and the next room makes its own at once).
    if (spare_ == nullptr) {
        spare_ = chunk;
    } else {
        munmap(chunk, kChunkBytes);
    }
}

void* SlotPool::Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    auto hasRoom = [this](const Chunk* c) { return c->freeList != nullptr || c->untouched < slotsPerChunk_; };
    if (current_ == nullptr || !hasRoom(current_)) {
        current_ = nullptr;
        for (Chunk* c = chunks_; c != nullptr; c = c->next) {
            if (hasRoom(c)) {
                current_ = c;
                break;
            }
        }
        if (current_ == nullptr) current_ = NewChunk();
        if (current_ == nullptr) return nullptr;
    }
    Chunk* c = current_;
    void* slot;
    if (c->freeList != nullptr) {
        slot = c->freeList;
        c->freeList = *static_cast<void**>(slot);
    } else {
        slot = reinterpret_cast<uint8_t*>(c) + c->untouched * slotSize_;
        ++c->untouched;
    }
    ++c->live;
    ++live_;
    return slot;
}

void SlotPool::Give(void* slot) {
    if (slot == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Chunks sit on chunk boundaries: the slot's chunk is its address rounded down.
    auto* c = reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(slot) & ~(uintptr_t{kChunkBytes} - 1));
    *static_cast<void**>(slot) = c->freeList;
    c->freeList = slot;
    --c->live;
    --live_;
    if (c->live == 0) ReleaseChunk(c);
}

uint32_t SlotPool::LiveCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return live_;
}

uint32_t SlotPool::ChunkCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return chunkCount_;
}
