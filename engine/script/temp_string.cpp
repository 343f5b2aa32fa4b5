#include "engine/script/temp_string.h"

#include <cstring>

#include "engine/foundation/memory_manager.h"

// The area is a chain of chunks that never move, so a text handed out stays
// where it is until the area is emptied, however many texts follow it.
// Emptying keeps the largest chunk for the next frame and frees the rest.
namespace {

struct Chunk {
    Chunk* previous;
    int64_t capacity;
    int64_t used;
    char* Data() { return reinterpret_cast<char*>(this + 1); }
};

constexpr int64_t kFirstChunkBytes = 16384;

Chunk* g_Current = nullptr;

Chunk* NewChunk(int64_t capacity, Chunk* previous) {
    Chunk* c = static_cast<Chunk*>(MM_ALLOC(sizeof(Chunk) + static_cast<uint64_t>(capacity)));
    c->previous = previous;
    c->capacity = capacity;
    c->used = 0;
    return c;
}

}  // namespace

char* TempString_Alloc(int32_t n) {
    if (n < 0) n = 0;
    if (g_Current == nullptr || g_Current->capacity - g_Current->used < n) {
        int64_t capacity = g_Current ? g_Current->capacity * 3 / 2 : kFirstChunkBytes;
        if (capacity < n) capacity = n;
        g_Current = NewChunk(capacity, g_Current);
    }
    char* p = g_Current->Data() + g_Current->used;
    g_Current->used += n;
    return p;
}

void TempString_Reset() {
    if (g_Current == nullptr) return;
    // The newest chunk is the largest: keep it.
    Chunk* older = g_Current->previous;
    while (older != nullptr) {
        Chunk* previous = older->previous;
        MM_FREE(older);
        older = previous;
    }
    g_Current->previous = nullptr;
    g_Current->used = 0;
}

const char* TempString_Copy(const char* text) {
    if (text == nullptr) text = "";
    size_t n = std::strlen(text) + 1;
    char* p = TempString_Alloc(static_cast<int32_t>(n));
    std::memcpy(p, text, n);
    return p;
}
