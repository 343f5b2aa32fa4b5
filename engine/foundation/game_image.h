// The loaded game data file image: a "FORM" container of tagged chunks read
// whole into memory. Strings and tables inside the image are used in place,
// so the image stays loaded (and never changes size) while resources point
// into it.
//
// Chunk readers all have one shape: they get the chunk's data, its length and
// the start of the whole file image (offsets inside chunks count from there).
// A reader answers false when the chunk is malformed; the load then fails.
// Readers must check every offset and count they read against the image with
// the GameFile_* helpers below before following it.
#pragma once

#include <cstdint>

using ChunkReader = bool (*)(const uint8_t* chunk, uint32_t length, const uint8_t* image);

// Makes `data` (size bytes, owned by the caller) the current game image.
// Nothing is parsed.
void GameFile_SetImage(uint8_t* data, uint32_t size);
// Makes `data` (from the memory manager) the current image and takes it: it
// is freed when another image replaces it or on GameFile_ReleaseImage.
void GameFile_TakeImage(uint8_t* data, uint32_t size);
// Forgets the image, freeing it when it was taken.
void GameFile_ReleaseImage();
uint8_t* GameFile_Image();
uint32_t GameFile_Size();

// True when p lies inside the loaded image (base <= p <= end).
bool GameFile_Contains(const void* p);

// Pointer to `size` bytes at `offset` from the start of the image, or null
// when any of them lies outside it.
const uint8_t* GameFile_Range(uint32_t offset, uint64_t size);

// The zero-terminated text at `offset`, or null when the offset is 0, lies
// outside the image, or the text runs off its end.
const char* GameFile_String(uint32_t offset);

// Little-endian reads from a pointer the caller has already bounds-checked.
inline uint32_t GameFile_U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t GameFile_I32(const uint8_t* p) { return static_cast<int32_t>(GameFile_U32(p)); }
inline uint16_t GameFile_U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint64_t GameFile_U64(const uint8_t* p) {
    return static_cast<uint64_t>(GameFile_U32(p)) | (static_cast<uint64_t>(GameFile_U32(p + 4)) << 32);
}

// Reads the u32 at byte `index`*4 past `chunk`, refusing to read beyond
// `length` bytes of it. Answers false when out of range.
bool GameFile_ChunkU32(const uint8_t* chunk, uint32_t length, uint32_t index, uint32_t* out);

// Chunks that list their entries: a u32 count, then that many u32 offsets
// into the image (0 for an empty slot). The count, when the list fits the
// chunk and the chunk lies in the image.
bool GameFile_ChunkListCount(const uint8_t* chunk, uint32_t length, uint32_t* count);
// Entry `index` of such a list: null for an empty slot. False when the
// entry does not start after the list and inside the chunk.
bool GameFile_ChunkListEntry(const uint8_t* chunk, uint32_t length, uint32_t count, uint32_t index,
                             const uint8_t** entry);
