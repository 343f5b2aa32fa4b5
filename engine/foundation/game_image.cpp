/*
 * Holds the one loaded game image in file-scope state and hands out bounds-checked views into it.
 * SetImage and TakeImage differ only in ownership: a taken image is freed when it is replaced or
 * released, and a set one is not. The chunk helpers read u32 slots and list offsets and refuse
 * anything past the chunk length or the list.
 */
#include "engine/foundation/game_image.h"

#include <cstring>

#include "engine/foundation/memory_manager.h"

namespace {
uint8_t* g_Image = nullptr;
uint32_t g_Size = 0;
bool g_ImageOwned = false;
}  // namespace

void GameFile_SetImage(uint8_t* data, uint32_t size) {
    // Setting the same pointer again does not free it, so re-setting an owned image keeps the
    // buffer alive.
    if (g_ImageOwned && g_Image && g_Image != data) MM_FREE(g_Image);
    g_Image = data;
    g_Size = data ? size : 0;
    g_ImageOwned = false;
}

void GameFile_TakeImage(uint8_t* data, uint32_t size) {
    GameFile_SetImage(data, size);
    g_ImageOwned = data != nullptr;
}

void GameFile_ReleaseImage() {
    if (g_ImageOwned && g_Image) MM_FREE(g_Image);
    g_Image = nullptr;
    g_Size = 0;
    g_ImageOwned = false;
}

uint8_t* GameFile_Image() { return g_Image; }
uint32_t GameFile_Size() { return g_Size; }

bool GameFile_Contains(const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return g_Image && b >= g_Image && b <= g_Image + g_Size;
}

const uint8_t* GameFile_Range(uint32_t offset, uint64_t size) {
    // size is compared with the room left after offset, not with offset + size, so the sum cannot
    // overflow.
    if (!g_Image || offset > g_Size || size > g_Size - offset) return nullptr;
    return g_Image + offset;
}

const char* GameFile_String(uint32_t offset) {
    if (!g_Image || offset == 0 || offset >= g_Size) return nullptr;
    if (!std::memchr(g_Image + offset, 0, g_Size - offset)) return nullptr;
    return reinterpret_cast<const char*>(g_Image + offset);
}

bool GameFile_ChunkU32(const uint8_t* chunk, uint32_t length, uint32_t index, uint32_t* out) {
    uint64_t at = 4ull * index;
    if (at + 4 > length) return false;
    *out = GameFile_U32(chunk + at);
    return true;
}

bool GameFile_ChunkListCount(const uint8_t* chunk, uint32_t length, uint32_t* count) {
    // (length - 4) / 4 is the most offsets the chunk can hold after its count; it is only reached
    // once ChunkU32 has shown that length is at least 4.
    if (!GameFile_ChunkU32(chunk, length, 0, count) || *count > (length - 4) / 4) return false;
    const uint8_t* image = GameFile_Image();
    return image != nullptr && chunk >= image;
}

bool GameFile_ChunkListEntry(const uint8_t* chunk, uint32_t length, uint32_t count, uint32_t index,
                             const uint8_t** entry) {
    *entry = nullptr;
    uint32_t offset = 0;
    GameFile_ChunkU32(chunk, length, 1 + index, &offset);
    if (offset == 0) return true;
    const uint8_t* image = GameFile_Image();
    const uint64_t chunkStart = static_cast<uint64_t>(chunk - image);
    // Offsets count from the image start and must land after the count and the whole offset list,
    // and before the chunk's end.
    if (offset < chunkStart + 4 + 4ull * count || offset >= chunkStart + length) return false;
    *entry = image + offset;
    return true;
}
