/*
 * Keeps the game's fonts in a table of slots, each slot owning its CFontKR and holding the slot's
 * name. Font_Load fills the table from the FONT chunk's list of entry offsets, reading each entry
 * through the game image and emptying the whole table at the first entry it cannot read. The add
 * functions append a font named "__newfont<index>", and the replace functions swap a slot's font
 * but keep its name. Capacity is kept apart from the slot count and never falls below it.
 */
#include "engine/assets/font_table.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/font.h"
#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/assets/truetype_font.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/foundation/utf8.h"


namespace {

// The page size that Font_TexturePageSize reports, 1024 until Font_SetTexturePageSize changes it.
int32_t g_FontTexturePageSize = 1024;

struct FontSlot {
    std::unique_ptr<CFontKR> font;
    std::string name;
};

struct FontTable {
    std::vector<FontSlot> slots;  // size = count
    int32_t capacity = 0;
} s_Fonts;

int32_t Append(std::unique_ptr<CFontKR> font) {
    const auto index = static_cast<int32_t>(s_Fonts.slots.size());
    // Capacity grows by five past the new index only when the index reaches it. After loading 3
    // fonts the capacity is 3, appending index 3 raises it to 8, indices 4 to 7 leave it alone,
    // and index 8 raises it to 13.
    if (index >= s_Fonts.capacity) s_Fonts.capacity = index + 5;
    char name[32];
    // 32 bytes hold "__newfont" plus any int32 index and the terminator.
    std::snprintf(name, sizeof name, "__newfont%d", index);
    s_Fonts.slots.push_back({std::move(font), name});
    return index;
}

// The map of consecutive characters from `first`, one per frame.
std::string ConsecutiveMap(int32_t sprite, int32_t first) {
    const CSprite* s = Sprite_Data(sprite);
    std::string map;
    // A sprite that Sprite_Data does not find gives an empty map.
    const int32_t frames = s != nullptr ? s->frameCount : 0;
    for (int32_t i = 0; i < frames; ++i) {
        char bytes[8] = {};
        char* out = bytes;
        // Unsigned: a first character near the top of the int range overflowed.
        UTF8_Encode(&out, static_cast<uint32_t>(first) + static_cast<uint32_t>(i));
        map.append(bytes, static_cast<size_t>(out - bytes));
    }
    return map;
}

std::unique_ptr<CFontKR> SpriteFont(int32_t sprite, const char* map, bool proportional, int32_t separation) {
    auto font = std::make_unique<CFontKR>();
    font->InitFromSprite(sprite, map, proportional, separation);
    return font;
}

// Slots emptied by Font_Delete still count as in range, so the replace functions can refill a
// deleted index, while Font_Exists also needs a font.
bool InRange(int32_t index) { return index >= 0 && index < Font_Count(); }

}  // namespace

void Font_Init() {
    Font_InitFreeType();
    s_Fonts.slots.clear();
    s_Fonts.slots.shrink_to_fit();
    s_Fonts.capacity = 0;
}

bool Font_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image) {
    Font_Init();
    uint32_t count = 0;
    if (!GameFile_ChunkU32(chunk, length, 0, &count)) return false;
    // Each offset is one 4-byte word after the count word. A 20-byte chunk therefore allows at
    // most 4 fonts.
    if (count > (length - 4) / 4) return false;
    const bool newLayout = Header_State().header.version > 16;
    const uint32_t entryBytes = newLayout ? 48 : 44;
    // The table is sized to the count first, so each font keeps its chunk index and a zero offset
    // leaves an empty slot there.
    s_Fonts.slots.resize(count);
    s_Fonts.capacity = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = GameFile_U32(chunk + 4 + 4 * i);
        if (offset == 0) continue;
        const uint8_t* e = GameFile_Range(offset, entryBytes);
        if (e == nullptr || image == nullptr) {
            // Any failure empties the whole table, so a malformed chunk never leaves a partly
            // loaded set of fonts.
            Font_Init();
            return false;
        }
        auto font = std::make_unique<CFontKR>();
        const uint32_t nameOffset = GameFile_U32(e);
        // A name offset of 0 gives an empty name, while a nonzero offset that GameFile_String
        // cannot resolve fails the load.
        const char* name = nameOffset != 0 ? GameFile_String(nameOffset) : "";
        if (name == nullptr || !font->LoadFromChunk(e, newLayout)) {
            Font_Init();
            return false;
        }
        s_Fonts.slots[i] = {std::move(font), name};
    }
    return true;
}

int32_t Font_Count() { return static_cast<int32_t>(s_Fonts.slots.size()); }
int32_t Font_Capacity() { return s_Fonts.capacity; }

bool Font_Exists(int32_t index) { return InRange(index) && s_Fonts.slots[static_cast<size_t>(index)].font != nullptr; }

CFontKR* Font_Get(int32_t index) { return InRange(index) ? s_Fonts.slots[static_cast<size_t>(index)].font.get() : nullptr; }

const char* Font_GetName(int32_t index) {
    return Font_Exists(index) ? s_Fonts.slots[static_cast<size_t>(index)].name.c_str() : "<undefined>";
}

int32_t Font_Find(const char* name) {
    if (name == nullptr) return -1;
    for (size_t i = 0; i < s_Fonts.slots.size(); ++i)
        if (s_Fonts.slots[i].font != nullptr && s_Fonts.slots[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

int32_t Font_FindByName(const char* name) { return Font_Find(name); }

int32_t Font_CountUsed() {
    int32_t n = 0;
    for (const FontSlot& s : s_Fonts.slots) n += s.font != nullptr ? 1 : 0;
    return n;
}

// The table takes ownership of the pointer and deletes the font when the slot is replaced, deleted
// or cleared.
int32_t Font_AddFont(CFontKR* font) { return Append(std::unique_ptr<CFontKR>(font)); }

int32_t Font_AddTrueType(const char* file, bool bold, bool italic, int32_t first, int32_t last, float size) {
    auto font = std::make_unique<CFontKR>();
    font->InitFromTrueType(file, bold, italic, first, last, size);
    return Append(std::move(font));
}

bool Font_ReplaceTrueType(int32_t index, const char* file, int32_t size, bool bold, bool italic, int32_t first,
                          int32_t last) {
    if (!InRange(index)) return false;
    auto font = std::make_unique<CFontKR>();
    font->InitFromTrueType(file, bold, italic, first, last, static_cast<float>(size));
    // The old font is destroyed here, and the slot keeps its old name.
    s_Fonts.slots[static_cast<size_t>(index)].font = std::move(font);
    return true;
}

int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    return Append(SpriteFont(sprite, ConsecutiveMap(sprite, first).c_str(), proportional, separation));
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* map, bool proportional, int32_t separation) {
    return Append(SpriteFont(sprite, map, proportional, separation));
}

bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    if (!InRange(index)) return false;
    s_Fonts.slots[static_cast<size_t>(index)].font =
        SpriteFont(sprite, ConsecutiveMap(sprite, first).c_str(), proportional, separation);
    return true;
}

bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* map, bool proportional, int32_t separation) {
    if (!InRange(index)) return false;
    s_Fonts.slots[static_cast<size_t>(index)].font = SpriteFont(sprite, map, proportional, separation);
    return true;
}

bool Font_Delete(int32_t index) {
    if (!Font_Exists(index)) return false;
    FontSlot& s = s_Fonts.slots[static_cast<size_t>(index)];
    // The slot itself stays, so later indices keep their fonts and Font_Count does not drop.
    s.font.reset();
    s.name.clear();
    return true;
}

void Font_ReleaseTextures() {
    for (FontSlot& s : s_Fonts.slots)
        if (s.font != nullptr) s.font->FreeTexture();
}

void Font_Shutdown() {
    // Textures are freed while the fonts still exist, before Font_Init destroys them.
    Font_ReleaseTextures();
    Font_Init();
}

int32_t Font_TexturePageSize() { return g_FontTexturePageSize; }
void Font_SetTexturePageSize(int32_t size) { g_FontTexturePageSize = size; }
