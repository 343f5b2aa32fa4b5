// The images the runtime carries inside the executable (a table made when
// the program is built, see tools/builtin_textures); textures are made from
// its entries on request:
//   0      64 x 64 opaque white
//   1-14   64 x 64 white particle shapes drawn by their alpha (shape + 1)
//   15     256 x 128 glyph sheet of the built-in font (white, alpha mask)
//   16     64 x 64 RGBA picture (PNG)
//   17     1920 x 1080 RGB picture (PNG)
// The two pictures are PNGs of exactly 3018 and 112826 bytes.
// Raw entries are "RAW ", width, height, format 0 and RGBA bytes.
#pragma once

#include <cstdint>

#include "engine/gfx/builtin_font_layout.h"

struct GLTexture;

constexpr int kBuiltinTextureCount = 18;
constexpr int kBuiltinFontEntry = 15;

// The table in the program's data (little-endian): the entry count (18) at
// byte 0, each entry's byte size at 4 + 8 i and its offset from the table's
// start at 8 + 8 i, the entries from byte 256 on.
const uint8_t* Texture_BuiltinTable();
// Remembers a table and sums its entry sizes; start-up calls it with the
// program's table before the other subsystems start.
void Texture_InitBuiltins(const uint8_t* table);
void Texture_InitBuiltins();
// The sum of the entry sizes of the remembered table.
uint32_t Texture_BuiltinBytes();
// An entry's bytes inside the table and its size; null (size 0) outside it.
const uint8_t* Texture_BuiltinEntry(int index, int32_t* size);
// A new texture from an entry (the caller owns it, the table keeps its
// bytes); an index past the table makes an empty texture.
GLTexture* Texture_CreateBuiltin(int index);

// Where a glyph of the built-in font lies on the sheet.
// Codes 32 to 136; null for any other.
const BuiltinGlyph* BuiltinFont_Glyph(int code);
