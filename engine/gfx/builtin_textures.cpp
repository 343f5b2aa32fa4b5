/*
 * Reads the build-time texture table through a remembered pointer, so Texture_InitBuiltins must
 * run first. Until then, or after it is given null, every entry lookup fails and the byte total is
 * 0. Each lookup re-reads the count and the size and offset pairs from the table as little-endian
 * 32-bit words.
 */
#include "engine/gfx/builtin_textures.h"

#include "engine/gfx/gl/gl_texture.h"

// The table, made when the program is built (tools/builtin_textures): it
// lies in the program's data, so start-up neither draws nor compresses it.
extern const uint8_t g_BuiltinTextureTable[];

namespace {

uint32_t Load32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

const uint8_t* s_Table = nullptr;
uint32_t s_TableBytes = 0;

}  // namespace

const uint8_t* Texture_BuiltinTable() { return g_BuiltinTextureTable; }

void Texture_InitBuiltins(const uint8_t* table) {
    s_Table = table;
    s_TableBytes = 0;
    if (table == nullptr) return;
    const uint32_t count = Load32(table);
    for (uint32_t i = 0; i < count; ++i) s_TableBytes += Load32(table + 4 + 8 * i);
}

void Texture_InitBuiltins() { Texture_InitBuiltins(Texture_BuiltinTable()); }

uint32_t Texture_BuiltinBytes() { return s_TableBytes; }

const uint8_t* Texture_BuiltinEntry(int index, int32_t* size) {
    int32_t ignored = 0;
    // A null size is redirected to a local, so callers may ask for the bytes alone.
    if (size == nullptr) size = &ignored;
    *size = 0;
    if (s_Table == nullptr || index < 0 || static_cast<uint32_t>(index) >= Load32(s_Table)) return nullptr;
    *size = static_cast<int32_t>(Load32(s_Table + 4 + 8 * index));
    return s_Table + Load32(s_Table + 8 + 8 * index);
}

GLTexture* Texture_CreateBuiltin(int index) {
    int32_t size = 0;
    const uint8_t* entry = Texture_BuiltinEntry(index, &size);
    return GLTexture_CreateFromData(entry, size, nullptr, 0, true);
}

const BuiltinGlyph* BuiltinFont_Glyph(int code) {
    // Codes 32..136 map to glyph slots 0..104.
    return code >= 32 && code <= 136 ? &kBuiltinGlyphs[code - 32] : nullptr;
}
