// The texture chunks of the game file: "TPAG" (texture-page entries) is
// remembered and its entries issued as handles; "TXTR" makes one texture page
// per entry, rewrites each TPAG entry's page from the file index to the page
// id, and lets the texture groups translate theirs.
#pragma once

#include <cstdint>

bool TPAG_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
// Entries are {flags, image offset} (major version 1 or less) or {flags, mip
// level count, image offset}; flags bit 0: the image may be scaled. Each
// image is read only inside the chunk.
bool TXTR_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
// Starts decoding the chunk's PNG images ahead of their first upload
// (texture_decoder.h); the runner calls it as soon as the file is read,
// before the window opens. Nothing unless decoding ahead is enabled.
void TXTR_DecodeAhead(const uint8_t* chunk, uint32_t length);
// The page ids made by the last TXTR_Load, by file index.
int32_t TXTR_Count();
int32_t TXTR_TextureId(int32_t index);
// Forgets both chunks and the entries they issued, and drops what was
// decoded ahead (the game image goes).
void TextureChunk_Release();

// Remembers a "TPAG" chunk without reading its entries (tests of TXTR_Load,
// which looks its entries up by index).
void TPAG_Remember(const uint8_t* chunk, uint32_t length);
