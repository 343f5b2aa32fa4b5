// The sprite table: slots by index with their names, the name lookup, the
// "SPRT" chunk reader, texture preparation at graphics start and release.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/foundation/game_image.h"

namespace {

// The sprites and names vectors run in parallel by slot index. A slot may hold a null sprite, a
// null name, or both, after a delete or an empty chunk entry.
struct SpriteTable {
    std::vector<std::unique_ptr<CSprite>> sprites;
    std::vector<std::unique_ptr<char[]>> names;
    // Whole names to indices; the keys view the names above. Two sprites of
    // one name: the lower index answers.
    std::unordered_map<std::string_view, int32_t> byName;
};

SpriteTable s_SpriteTableTable;

// Each name is a separate heap block. When the names vector grows it moves only the owning
// pointers, so the string_view keys in byName and each sprite's name pointer stay valid.
std::unique_ptr<char[]> SpriteTableCopyName(const char* text) {
    const size_t n = std::strlen(text);
    auto copy = std::make_unique<char[]>(n + 1);
    std::memcpy(copy.get(), text, n + 1);
    return copy;
}

// Takes the slot's name out of the lookup. If that slot was the one answering, the name passes to
// the lowest other slot with the same name. For example, with "a" in slots 2 and 5 and byName
// mapping "a" to 2, forgetting slot 2 makes "a" map to 5.
void ForgetName(int32_t index) {
    char* name = s_SpriteTableTable.names[static_cast<size_t>(index)].get();
    if (name == nullptr) return;
    auto it = s_SpriteTableTable.byName.find(name);
    if (it != s_SpriteTableTable.byName.end() && it->second == index) {
        s_SpriteTableTable.byName.erase(it);
        // Another slot of the same name now answers for it.
        for (size_t i = 0; i < s_SpriteTableTable.names.size(); ++i) {
            if (static_cast<int32_t>(i) != index && s_SpriteTableTable.names[i] && std::strcmp(s_SpriteTableTable.names[i].get(), name) == 0) {
                s_SpriteTableTable.byName.emplace(s_SpriteTableTable.names[i].get(), static_cast<int32_t>(i));
                break;
            }
        }
    }
    // The chars are freed only after the map no longer has a key viewing them.
    s_SpriteTableTable.names[static_cast<size_t>(index)].reset();
}

// Puts a sprite and its name in slot `index`.
void Fill(int32_t index, std::unique_ptr<CSprite> sprite, const char* name) {
    // Runs first, so that overwriting a filled slot does not leave a key viewing the freed old
    // name.
    ForgetName(index);
    s_SpriteTableTable.names[static_cast<size_t>(index)] = SpriteTableCopyName(name);
    const char* kept = s_SpriteTableTable.names[static_cast<size_t>(index)].get();
    sprite->name = kept;
    s_SpriteTableTable.sprites[static_cast<size_t>(index)] = std::move(sprite);
    // emplace keeps an existing key, so a name already answered by another slot keeps that slot.
    // In the ascending order of Sprite_Load, that slot is the lower index.
    s_SpriteTableTable.byName.emplace(kept, index);
}

}  // namespace

void Sprite_Init() {
    s_SpriteTableTable.byName.clear();
    s_SpriteTableTable.sprites.clear();
    s_SpriteTableTable.names.clear();
}

// Clears the table, then sizes both vectors to the chunk's entry count so that entry i becomes
// slot i. A null entry leaves an empty slot. Any failed read returns false and keeps the slots
// filled so far.
bool Sprite_Load(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    Sprite_Init();
    uint32_t count = 0;
    if (!GameFile_ChunkListCount(chunk, length, &count)) return false;
    s_SpriteTableTable.sprites.resize(count);
    s_SpriteTableTable.names.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Every entry lies inside the chunk.
        const uint8_t* entry = nullptr;
        if (!GameFile_ChunkListEntry(chunk, length, count, i, &entry)) return false;
        if (entry == nullptr) continue;
        auto sprite = std::make_unique<CSprite>();
        if (!sprite->LoadFromChunk(entry, chunk + length)) return false;
        const uint32_t nameOffset = GameFile_U32(entry);
        // An offset of 0 gives the empty name rather than a string lookup.
        const char* name = nameOffset == 0 ? "" : GameFile_String(nameOffset);
        if (name == nullptr) return false;
        Fill(static_cast<int32_t>(i), std::move(sprite), name);
    }
    return true;
}

// Returns null both for an index out of range and for an empty slot.
CSprite* Sprite_Get(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(s_SpriteTableTable.sprites.size())) return nullptr;
    return s_SpriteTableTable.sprites[static_cast<size_t>(index)].get();
}
const CSprite* Sprite_Data(int32_t index) { return Sprite_Get(index); }
bool Sprite_Exists(int32_t index) { return Sprite_Get(index) != nullptr; }

const char* Sprite_GetName(int32_t index) {
    return Sprite_Exists(index) ? s_SpriteTableTable.names[static_cast<size_t>(index)].get() : "<undefined>";
}

// Matches whole names exactly and returns -1 for a null or unknown name.
int32_t Sprite_Find(const char* name) {
    if (name == nullptr) return -1;
    auto it = s_SpriteTableTable.byName.find(name);
    return it != s_SpriteTableTable.byName.end() ? it->second : -1;
}
int32_t Sprite_FindByName(const char* name) { return Sprite_Find(name); }

int32_t Sprite_Count() { return static_cast<int32_t>(s_SpriteTableTable.sprites.size()); }
// Counts only non-null slots. After Sprite_Delete, Sprite_Count stays the same while this count
// drops.
int32_t Sprite_CountLoaded() {
    int32_t n = 0;
    for (const auto& s : s_SpriteTableTable.sprites) n += s != nullptr;
    return n;
}
int32_t Sprite_CountUsed() { return Sprite_CountLoaded(); }

// Always appends a new slot. A null name gets a made-up one, so index 7 is named "__newsprite7".
// The local buffer lives until Fill has copied it.
int32_t Sprite_Add(CSprite&& sprite, const char* name) {
    const auto index = static_cast<int32_t>(s_SpriteTableTable.sprites.size());
    char made[64];
    if (name == nullptr) {
        std::snprintf(made, sizeof made, "__newsprite%d", index);
        name = made;
    }
    s_SpriteTableTable.sprites.emplace_back();
    s_SpriteTableTable.names.emplace_back();
    Fill(index, std::make_unique<CSprite>(std::move(sprite)), name);
    return index;
}

// Builds a fresh sprite from the listed fields of r. The frames are copied only when r.owned has
// no entries, and owned itself is not taken from r.
int32_t Sprite_Add(const CSprite& r, const char* name) {
    CSprite c;
    c.width = r.width;
    c.height = r.height;
    c.xOrigin = r.xOrigin;
    c.yOrigin = r.yOrigin;
    c.frameCount = r.frameCount;
    c.skeleton = r.skeleton;
    c.bboxLeft = r.bboxLeft;
    c.bboxTop = r.bboxTop;
    c.bboxRight = r.bboxRight;
    c.bboxBottom = r.bboxBottom;
    c.precise = r.precise;
    c.rotatedRect = r.rotatedRect;
    c.vector = r.vector;
    c.transparent = r.transparent;
    c.smooth = r.smooth;
    c.preload = r.preload;
    c.bboxMode = r.bboxMode;
    c.cullRadius = r.cullRadius;
    c.playbackSpeed = r.playbackSpeed;
    c.playbackSpeedType = r.playbackSpeedType;
    if (r.owned.entries.empty()) c.frames = r.frames;
    c.fileMasks = r.fileMasks;
    c.fileMaskCount = r.fileMaskCount;
    c.masks = r.masks;
    c.masksBuilt = r.masksBuilt;
    return Sprite_Add(std::move(c), name);
}

// Undoes only the most recent add. With 5 slots, only index 4 succeeds and any other index returns
// false.
bool Sprite_DiscardNew(int32_t index) {
    if (index < 0 || index + 1 != static_cast<int32_t>(s_SpriteTableTable.sprites.size())) return false;
    ForgetName(index);
    s_SpriteTableTable.sprites.pop_back();
    s_SpriteTableTable.names.pop_back();
    return true;
}

int32_t Sprite_AddNew() { return Sprite_Add(CSprite{}); }

// Returns the existing sprite if there is one. Otherwise it fills the empty slot with a default
// sprite, keeping the slot's old name or making one from the index.
CSprite* Sprite_MakeSlot(int32_t index) {
    if (index < 0 || index >= Sprite_Count()) return nullptr;
    if (CSprite* s = s_SpriteTableTable.sprites[static_cast<size_t>(index)].get()) return s;
    char made[256];
    const char* name = s_SpriteTableTable.names[static_cast<size_t>(index)].get();
    if (name == nullptr) {
        std::snprintf(made, sizeof made, "__newsprite%d", index);
        name = made;
    }
    // The name is copied out first, because Fill calls ForgetName, which frees the chars that name
    // points to before Fill copies them.
    const std::string kept(name);
    Fill(index, std::make_unique<CSprite>(), kept.c_str());
    return s_SpriteTableTable.sprites[static_cast<size_t>(index)].get();
}

// The slot stays in place as null, so later indices keep their positions.
bool Sprite_Delete(int32_t index) {
    if (!Sprite_Exists(index)) return false;
    ForgetName(index);
    s_SpriteTableTable.sprites[static_cast<size_t>(index)].reset();
    return true;
}

// Builds textures and page entries for every loaded sprite and skips empty slots.
void Sprite_InitTextures() {
    for (const auto& s : s_SpriteTableTable.sprites) {
        if (!s) continue;
        s->CreateTextures();
        s->CreateTexturePageEntries();
    }
}

// The map is cleared before the names it views are freed, and textures are freed while their
// sprites still exist.
void Sprite_FreeAll() {
    s_SpriteTableTable.byName.clear();
    s_SpriteTableTable.names.clear();
    for (const auto& s : s_SpriteTableTable.sprites)
        if (s) s->owned.FreeTextures();
    s_SpriteTableTable.sprites.clear();
    s_SpriteTableTable.sprites.shrink_to_fit();
    s_SpriteTableTable.names.shrink_to_fit();
}
