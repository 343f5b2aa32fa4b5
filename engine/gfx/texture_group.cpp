/*
 * Loads the TGIN chunk into a list of texture groups. Each record is six words: a name string
 * offset, then the offsets of five int32 lists (pages, sprites, skeleton sprites, fonts and
 * tilesets). The page list is copied into an owned array, with each skeleton sprite's atlas pages
 * appended from the installed source. The other lists stay as pointers into the file.
 * TextureGroup_RemapTextures later rewrites page entries through the TXTR table. The lookups
 * return pointers into the list, which TextureGroup_FreeAll and any new load invalidate.
 */
#include "engine/gfx/texture_group.h"

#include <cstring>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/foundation/game_image.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/texture_chunk.h"

namespace {

constexpr const char* kTextureGroupMemorySource = "Files/Graphics/Graphics_TextureGroup";
constexpr int32_t kMaxSkeletonPages = 64;

std::vector<TextureGroup> s_Groups;
// Installed by TextureGroup_SetSkeletonPageSource; while it is null, skeleton sprites add no
// pages.
int32_t (*s_SkeletonPages)(int32_t sprite, int32_t* out, int32_t max) = nullptr;

// A list at offset: count, then that many int32 values inside the file.
bool ReadList(uint32_t offset, int32_t* count, const uint8_t** values) {
    *count = 0;
    *values = nullptr;
    // Offset 0 stands for an empty list.
    if (offset == 0) return true;
    const uint8_t* head = GameFile_Range(offset, 4);
    if (head == nullptr) return false;
    const uint32_t n = GameFile_U32(head);
    // Bounding n by the file's word count keeps 4 * n within the file size. offset + 4 is clamped
    // so that an offset near UINT32_MAX fails the range check rather than wrapping.
    if (n > GameFile_Size() / 4) return false;
    const uint8_t* list = GameFile_Range(offset + 4ull > UINT32_MAX ? UINT32_MAX : offset + 4, 4ull * n);
    if (list == nullptr) return false;
    *count = static_cast<int32_t>(n);
    *values = list;
    return true;
}

}  // namespace

int32_t TextureGroup_ListValue(const uint8_t* list, int32_t i) { return GameFile_I32(list + 4 * static_cast<size_t>(i)); }

bool TextureGroup_Load(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    TextureGroup_FreeAll();
    uint32_t version = 0, count = 0;
    if (!GameFile_ChunkU32(chunk, length, 0, &version)) return false;
    if (version > 1) {
        // A later layout: nothing of it is read, and the load goes on.
        MainConsole->Output("Texture group chunk version %u skipped\n", version);
        return true;
    }
    // Two header words precede the offsets, hence length - 8: a 20-byte chunk allows at most 3
    // records.
    if (!GameFile_ChunkU32(chunk, length, 1, &count) || count > (length - 8) / 4) return false;
    s_Groups.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        GameFile_ChunkU32(chunk, length, 2 + i, &offset);
        // 24 bytes: the name offset and five list offsets.
        const uint8_t* record = GameFile_Range(offset, 24);
        if (record == nullptr) return false;
        TextureGroup g;
        g.name = GameFile_String(GameFile_U32(record));
        int32_t textureCount = 0;
        const uint8_t* textures = nullptr;
        if (!ReadList(GameFile_U32(record + 4), &textureCount, &textures) ||
            !ReadList(GameFile_U32(record + 8), &g.spriteCount, &g.sprites) ||
            !ReadList(GameFile_U32(record + 12), &g.skeletonSpriteCount, &g.skeletonSprites) ||
            !ReadList(GameFile_U32(record + 16), &g.fontCount, &g.fonts) ||
            !ReadList(GameFile_U32(record + 20), &g.tilesetCount, &g.tilesets))
            return false;
        std::vector<int32_t> ids;
        ids.reserve(static_cast<size_t>(textureCount));
        for (int32_t t = 0; t < textureCount; ++t) ids.push_back(TextureGroup_ListValue(textures, t));
        if (s_SkeletonPages != nullptr) {
            for (int32_t k = 0; k < g.skeletonSpriteCount; ++k) {
                int32_t pages[kMaxSkeletonPages];
                int32_t n = s_SkeletonPages(TextureGroup_ListValue(g.skeletonSprites, k), pages, kMaxSkeletonPages);
                // A count above the array size is clamped so that only written slots are copied.
                if (n > kMaxSkeletonPages) n = kMaxSkeletonPages;
                for (int32_t p = 0; p < n; ++p) ids.push_back(pages[p]);
            }
        }
        // textureCount covers the listed pages plus the appended skeleton pages.
        g.textureCount = static_cast<int32_t>(ids.size());
        if (!ids.empty()) {
            g.textures = static_cast<int32_t*>(
                MemoryManager::Alloc(ids.size() * sizeof(int32_t), kTextureGroupMemorySource, __LINE__, false));
            std::memcpy(g.textures, ids.data(), ids.size() * sizeof(int32_t));
        }
        s_Groups.push_back(g);
    }
    return true;
}

void TextureGroup_RemapTextures() {
    const int32_t tableLength = TXTR_Count();
    for (TextureGroup& g : s_Groups) {
        const int32_t listed = g.textureCount - g.skeletonSpriteCount;
        for (int32_t i = 0; i < listed; ++i) {
            const int32_t id = g.textures[i];
            // Only ids inside the TXTR table are replaced: with a table of 3, id 2 becomes
            // TXTR_TextureId(2) while id 7 is left as it is.
            if (id >= 0 && id < tableLength) g.textures[i] = TXTR_TextureId(id);
        }
    }
}

const TextureGroup* TextureGroup_FindByName(const char* name) {
    if (name == nullptr) return nullptr;
    // The first group whose name matches is returned; a group without a name never matches.
    for (const TextureGroup& g : s_Groups)
        if (g.name != nullptr && std::strcmp(g.name, name) == 0) return &g;
    return nullptr;
}

// The first group listing the page is returned, with skeleton pages included in the search.
const TextureGroup* TextureGroup_FindByTexture(int32_t pageId) {
    for (const TextureGroup& g : s_Groups)
        for (int32_t i = 0; i < g.textureCount; ++i)
            if (g.textures[i] == pageId) return &g;
    return nullptr;
}

int32_t TextureGroup_Count() { return static_cast<int32_t>(s_Groups.size()); }

const TextureGroup* TextureGroup_At(int32_t index) {
    return index >= 0 && index < TextureGroup_Count() ? &s_Groups[static_cast<size_t>(index)] : nullptr;
}

void TextureGroup_FreeAll() {
    // Frees the owned page arrays; every group pointer handed out becomes invalid.
    for (TextureGroup& g : s_Groups)
        if (g.textures != nullptr) MemoryManager::Free(g.textures);
    s_Groups.clear();
    // Asks the vector to release its storage as well.
    s_Groups.shrink_to_fit();
}

void TextureGroup_SetSkeletonPageSource(int32_t (*pages)(int32_t sprite, int32_t* out, int32_t max)) {
    // Takes effect on the next TextureGroup_Load; groups already loaded keep their pages.
    s_SkeletonPages = pages;
}
