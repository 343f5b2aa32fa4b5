// Loading and releasing a skeleton sprite: the skeleton block of a game data
// entry (scrambled texts followed by page images) or a ".json" file with the
// ".atlas" beside it, read through the runtime's atlas and skeleton readers.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/spine/runtime/animation.h"
#include "engine/spine/runtime/atlas.h"
#include "engine/spine/runtime/bone_data.h"
#include "engine/spine/runtime/skeleton_clipping.h"
#include "engine/spine/runtime/skeleton_data.h"
#include "engine/spine/runtime/skeleton_json.h"
#include "engine/spine/runtime/skin.h"
#include "engine/spine/runtime/slot_data.h"
#include "engine/spine/runtime_io/skeleton_hooks.h"
#include "engine/spine/skeleton_sprite.h"

namespace {

// The text SkeletonSprite_LastError hands out. Only failures write it, and no load clears it, so
// after a successful load it still holds the previous failure.
char s_LastError[kSkeletonLastErrorSize] = "";

// snprintf cuts the text to the buffer and always terminates it. A null text stores an empty
// message.
void SetLastError(const char* text) { std::snprintf(s_LastError, sizeof s_LastError, "%s", text ? text : ""); }

// The key sequence is k*(k+1) kept to 8 bits, e.g. 3 then 12 then 156. Scramble and unscramble
// both start from kSkeletonTextSeed and step the same way, so each undoes the other.
uint8_t NextKey(uint8_t k) { return static_cast<uint8_t>(k * (k + 1)); }

// A file of the save area, else of the bundle; a new memory-manager block
// ending with a zero byte, or null.
char* ReadSaveOrBundle(const char* path, int32_t* length) {
    // The save area is asked first, so a save file at a path hides the bundle file at the same
    // path.
    if (LoadSave_SaveFileExists(path)) return LoadSave_ReadSaveFile(path, length);
    if (LoadSave_BundleFileExists(path)) return LoadSave_ReadBundleFile(path, length);
    return nullptr;
}

// The atlas text, its pages bound to textures by the hook, then the skeleton
// read from the zero-terminated JSON text.
void ParseTexts(CSkeletonSprite* self, const char* jsonText, const char* atlasText, int32_t atlasLength,
                const char* directory) {
    // When the atlas text cannot be read, the function returns before a JSON reader is made, so
    // json and skeletonData both stay null.
    self->atlas = Atlas_Create(atlasText, atlasLength, directory, nullptr);
    if (self->atlas == nullptr) {
        SetLastError("Error: the atlas text could not be read");
        return;
    }
    // The first region and the first page are only logged; nothing here depends on them.
    if (const AtlasRegion* region = self->atlas->regions)
        MainConsole->Output("First region name: %s, x: %d, y: %d\n", region->name ? region->name : "", region->x,
                            region->y);
    if (const AtlasPage* page = self->atlas->pages)
        MainConsole->Output("First page name: %s, size: %d, %d\n", page->name ? page->name : "", page->width,
                            page->height);
    // The reader is kept in self->json so that its error text can be read below and Free can
    // dispose of it later.
    self->json = SkeletonJson_Create(self->atlas);
    // On failure skeletonData stays null, and the reader's error text is both logged and stored as
    // the last error.
    self->skeletonData = SkeletonJson_ReadSkeletonData(self->json, jsonText);
    if (self->skeletonData != nullptr) {
        if (const Skin* skin = self->skeletonData->defaultSkin)
            MainConsole->Output("Default skin name: %s\n", skin->name ? skin->name : "");
    } else {
        const char* error = self->json->error ? self->json->error : "";
        MainConsole->Output("Error: %s\n", error);
        SetLastError(error);
    }
}

// The block's texts unscrambled into private copies: the JSON with a zero
// byte after it, the atlas as it is.
void ParseBlockTexts(CSkeletonSprite* self, const uint8_t* texts, uint32_t jsonLength, uint32_t atlasLength) {
    // Mended: the texts were unscrambled in place inside the game image (a
    // second read of the same entry then garbled them) and the JSON text had
    // no terminator, so a text that never closed its top-level object was
    // parsed on past the end of the block.
    std::string json(reinterpret_cast<const char*>(texts), jsonLength);
    // In the block the atlas text follows the JSON text directly, and the page images follow the
    // atlas.
    std::string atlas(reinterpret_cast<const char*>(texts) + jsonLength, atlasLength);
    // Each text is unscrambled from the seed on its own, so the key sequence starts over for the
    // atlas.
    SkeletonText_Unscramble(reinterpret_cast<uint8_t*>(json.data()), jsonLength);
    SkeletonText_Unscramble(reinterpret_cast<uint8_t*>(atlas.data()), atlasLength);
    // The atlas is given its length, so its copy needs no terminator. c_str() gives the JSON its
    // zero byte. The folder is empty because block images come from the texture queue.
    ParseTexts(self, json.c_str(), atlas.data(), static_cast<int32_t>(atlasLength), "");
}

// memcpy reads a word that may be unaligned, in host byte order.
uint32_t LoadU32At(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

// Byte arithmetic wraps, e.g. byte 250 plus key 12 gives 6, and unscrambling gives 250 back.
void SkeletonText_Scramble(uint8_t* text, uint32_t length) {
    uint8_t k = kSkeletonTextSeed;
    for (uint32_t i = 0; i < length; ++i, k = NextKey(k)) text[i] = static_cast<uint8_t>(text[i] + k);
}

void SkeletonText_Unscramble(uint8_t* text, uint32_t length) {
    uint8_t k = kSkeletonTextSeed;
    for (uint32_t i = 0; i < length; ++i, k = NextKey(k)) text[i] = static_cast<uint8_t>(text[i] - k);
}

// The sprite is emptied first. A null path leaves it empty and sets no error text.
void CSkeletonSprite::LoadFromFile(const char* path) {
    *this = CSkeletonSprite{};
    if (path == nullptr) return;
    // Scanning back from the end: a '.' ends the name, a separator ends the
    // scan; the folder keeps its separator. Without one the folder is empty
    // and the files are looked up by their bare names.
    const size_t n = std::strlen(path);
    size_t nameEnd = n, folderEnd = 0;
    // For example, with "art/hero.v2.json" the last '.' sets nameEnd to 11, the earlier '.' is
    // skipped because nameEnd is already set, and '/' gives folderEnd 4. The folder is then "art/"
    // and the name "hero.v2". A '.' inside the folder is never reached.
    for (size_t i = n; i > 0; --i) {
        const char c = path[i - 1];
        if (c == '/' || c == '\\') {
            folderEnd = i;
            break;
        }
        if (c == '.' && nameEnd == n) nameEnd = i - 1;
    }
    const std::string folder(path, folderEnd);
    const std::string name(path + folderEnd, nameEnd - folderEnd);
    // The queue is emptied before the atlas is read, whereas the data loads fill it first.
    SkeletonTextureQueue_Clear();

    const std::string atlasPath = folder + name + ".atlas";
    const std::string jsonPath = folder + name + ".json";
    int32_t atlasLength = 0, jsonLength = 0;
    // Both files are read before either is checked. When both are missing, the JSON error is the
    // one reported.
    char* atlasText = ReadSaveOrBundle(atlasPath.c_str(), &atlasLength);
    char* jsonText = ReadSaveOrBundle(jsonPath.c_str(), &jsonLength);
    if (jsonText == nullptr) {
        SetLastError("Error: the skeleton JSON file could not be read");
    } else if (atlasText == nullptr) {
        SetLastError("Error: the atlas file could not be read");
    } else {
        ParseTexts(this, jsonText, atlasText, atlasLength, folder.c_str());
    }
    // ParseTexts has finished with both texts, so they are released here whichever branch ran.
    MemoryManager::Free(atlasText);
    MemoryManager::Free(jsonText);
}

void CSkeletonSprite::LoadFromData(const uint8_t* texts, uint32_t jsonLength, uint32_t atlasLength,
                                   uint32_t imageLength, uint32_t width, uint32_t height) {
    *this = CSkeletonSprite{};
    // The single image lies right after the two texts, imageLength bytes for a width by height
    // page. The queue is reserved, filled and started before the texts are parsed.
    SkeletonTextureQueue_Reserve(1);
    SkeletonTextureQueue_Set(0, texts + jsonLength + atlasLength, static_cast<int32_t>(imageLength),
                             static_cast<int32_t>(width), static_cast<int32_t>(height));
    SkeletonTextureQueue_Start(1);
    ParseBlockTexts(this, texts, jsonLength, atlasLength);
}

void CSkeletonSprite::LoadFromDataMulti(const uint8_t* texts, uint32_t jsonLength, uint32_t atlasLength,
                                        uint32_t count) {
    *this = CSkeletonSprite{};
    SkeletonTextureQueue_Reserve(static_cast<int32_t>(count));
    // Each record is width, height and length as 32-bit words, then length image bytes. For
    // example, a record with length 1000 takes 1012 bytes, and the next record starts there.
    const uint8_t* record = texts + jsonLength + atlasLength;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t length = LoadU32At(record + 8);
        SkeletonTextureQueue_Set(static_cast<int32_t>(i), record + 12, static_cast<int32_t>(length),
                                 static_cast<int32_t>(LoadU32At(record)), static_cast<int32_t>(LoadU32At(record + 4)));
        record += 12 + length;
    }
    SkeletonTextureQueue_Start(static_cast<int32_t>(count));
    ParseBlockTexts(this, texts, jsonLength, atlasLength);
}

// The skeleton data and the JSON reader are disposed of before the atlas they were read against.
// The flag is raised only around Atlas_Dispose so that its pages free their textures. The reset at
// the end makes a second Free dispose of nothing.
void CSkeletonSprite::Free() {
    if (skeletonData) SkeletonData_Dispose(skeletonData);
    if (json) SkeletonJson_Dispose(json);
    if (clipper) SkeletonClipping_Dispose(clipper);
    SkeletonHook_FreeTextures = true;
    if (atlas) Atlas_Dispose(atlas);
    SkeletonHook_FreeTextures = false;
    *this = CSkeletonSprite{};
}

// Walks the atlas's linked page list. Without an atlas the count is 0.
int32_t CSkeletonSprite::GetPageCount() const {
    int32_t count = 0;
    if (atlas)
        for (const AtlasPage* p = atlas->pages; p; p = p->next) ++count;
    return count;
}

// An n that is negative or past the last page falls back to the first page. For example, with two
// pages, n = 5 answers page 0's texture. The result is -1 only when there is no atlas or no page.
// The texture id is the integer held in the page's rendererObject.
int32_t CSkeletonSprite::GetPageTexture(int32_t n) const {
    if (!atlas || !atlas->pages) return -1;
    const AtlasPage* page = atlas->pages;
    if (n > 0) {
        const AtlasPage* p = atlas->pages;
        for (int32_t i = 0; p && i < n; ++i) p = p->next;
        if (p) page = p;
    }
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(page->rendererObject));
}

// A sprite is returned even when loading failed. Check it with SkeletonSprite_IsLoaded and release
// it with SkeletonSprite_Free.
CSkeletonSprite* SkeletonSprite_CreateFromData(const uint8_t* data, uint32_t jsonLength, uint32_t atlasLength,
                                               uint32_t imageLength, uint32_t pageWidth, uint32_t pageHeight) {
    auto* sprite = new CSkeletonSprite;
    sprite->LoadFromData(data, jsonLength, atlasLength, imageLength, pageWidth, pageHeight);
    return sprite;
}

CSkeletonSprite* SkeletonSprite_CreateFromPages(const uint8_t* data, uint32_t jsonLength, uint32_t atlasLength,
                                                uint32_t pageCount) {
    auto* sprite = new CSkeletonSprite;
    sprite->LoadFromDataMulti(data, jsonLength, atlasLength, pageCount);
    return sprite;
}

CSkeletonSprite* SkeletonSprite_CreateFromFile(const char* path) {
    auto* sprite = new CSkeletonSprite;
    sprite->LoadFromFile(path);
    return sprite;
}

bool SkeletonSprite_IsLoaded(const CSkeletonSprite* skeleton) { return skeleton != nullptr && skeleton->IsLoaded(); }

SkeletonData* SkeletonSprite_GetSkeletonData(const CSkeletonSprite* skeleton) {
    return skeleton ? skeleton->skeletonData : nullptr;
}

// A null sprite or a sprite without skeleton data counts 0 names of every kind.
int32_t SkeletonSprite_NameCount(const CSkeletonSprite* skeleton, SkeletonNames which) {
    const SkeletonData* data = SkeletonSprite_GetSkeletonData(skeleton);
    if (data == nullptr) return 0;
    switch (which) {
        case SkeletonNames::Animations: return data->animationsCount;
        case SkeletonNames::Skins: return data->skinsCount;
        case SkeletonNames::Bones: return data->bonesCount;
        case SkeletonNames::Slots: return data->slotsCount;
    }
    return 0;
}

const char* SkeletonSprite_Name(const CSkeletonSprite* skeleton, SkeletonNames which, int32_t i) {
    // Because the index is checked against the count, a null or unloaded sprite (count 0) answers
    // null before skeleton is dereferenced.
    if (i < 0 || i >= SkeletonSprite_NameCount(skeleton, which)) return nullptr;
    const SkeletonData* data = skeleton->skeletonData;
    switch (which) {
        case SkeletonNames::Animations: return data->animations[i]->name;
        case SkeletonNames::Skins: return data->skins[i]->name;
        case SkeletonNames::Bones: return data->bones[i]->name;
        case SkeletonNames::Slots: return data->slots[i]->name;
    }
    return nullptr;
}

bool SkeletonSprite_SlotSetup(const CSkeletonSprite* skeleton, int32_t i, const char** bone,
                              const char** attachment) {
    // bone and attachment are written only when the index is in range. Otherwise they keep what
    // the caller put there.
    if (i < 0 || i >= SkeletonSprite_NameCount(skeleton, SkeletonNames::Slots)) return false;
    const SlotData* slot = skeleton->skeletonData->slots[i];
    *bone = slot->boneData->name;
    *attachment = slot->attachmentName;
    return true;
}

// A null sprite is ignored. Otherwise its runtime objects are disposed of before the object itself
// is deleted.
void SkeletonSprite_Free(CSkeletonSprite* skeleton) {
    if (skeleton == nullptr) return;
    skeleton->Free();
    delete skeleton;
}

int32_t SkeletonSprite_GetPageCount(const CSkeletonSprite* skeleton) { return skeleton ? skeleton->GetPageCount() : 0; }

int32_t SkeletonSprite_GetPageTexture(const CSkeletonSprite* skeleton, int32_t page) {
    return skeleton ? skeleton->GetPageTexture(page) : -1;
}

// Returns the shared buffer itself, which the next failed load overwrites.
char* SkeletonSprite_LastError() { return s_LastError; }
