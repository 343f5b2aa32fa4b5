// The images the runtime carries inside the executable, made on request:
//   0      64 x 64 opaque white
//   1-14   64 x 64 white particle shapes drawn by their alpha (shape + 1)
//   15     256 x 128 glyph sheet of the built-in font (white, alpha mask)
//   16     64 x 64 RGBA picture (PNG)
//   17     1920 x 1080 RGB picture (PNG)
// Raw entries are "RAW ", width, height, format 0 and RGBA bytes.
#pragma once

#include <cstdint>

struct GLTexture;

constexpr int kBuiltinTextureCount = 18;
constexpr int kBuiltinFontEntry = 15;

// Registers the table; start-up calls it before the other subsystems start.
void Texture_InitBuiltins();
// The bytes of an entry in a new memory-manager block (the caller frees it);
// null for an index outside the table.
uint8_t* Texture_BuiltinEntry(int index, int* size);
// A new texture from an entry (the caller owns it); null outside the table.
GLTexture* Texture_CreateBuiltin(int index);

// Where a glyph of the built-in font lies on the sheet.
struct BuiltinGlyph {
    uint8_t x, y, width, height;
};
// Codes 32 to 136; null for any other.
const BuiltinGlyph* BuiltinFont_Glyph(int code);
