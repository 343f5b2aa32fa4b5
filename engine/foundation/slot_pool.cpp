#include "engine/foundation/slot_pool.h"

#include <sys/mman.h>

#include "engine/foundation/memory_manager.h"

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

SlotPool::SlotPool(size_t slotSize, const char* source)
    : slotSize_(RoundSlot(slotSize < sizeof(Chunk) ? sizeof(Chunk) : slotSize)),
      slotsPerChunk_(kChunkBytes / slotSize_),
      source_(source) {}

SlotPool::~SlotPool() {
    while (chunks_ != nullptr) ReleaseChunk(chunks_);
}

SlotPool::Chunk* SlotPool::NewChunk() {
    void* memory = MemoryManager::AllocAligned(kChunkBytes, kChunkBytes, source_, __LINE__, false);
    if (memory == nullptr) return nullptr;
    // Advice only: the kernel may or may not back the chunk with huge pages.
    madvise(memory, kChunkBytes, MADV_HUGEPAGE);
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
    MemoryManager::Free(chunk);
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
