/*
 * Reads the embedded-image chunk: a version word, an image count, then one pair of 32-bit words
 * per image holding a name offset and an entry offset into the game file. Names resolve to
 * game-file strings. Entries are 22-byte texture-page entries read in place and registered with
 * the texture-page entry table. Each load first frees the previous list and unregisters its
 * entries. Lookups return the first image in load order whose name matches exactly or contains the
 * query.
 */
#include <cstring>
#include <vector>

#include "engine/foundation/game_image.h"
#include "engine/gfx/texture_group.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"

namespace {

// The byte range GameFile_Range must cover for one texture-page entry.
constexpr uint32_t kEntrySize = 22;

std::vector<EmbeddedImage> s_Images;

}  // namespace

bool EmbeddedImage_Load(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    EmbeddedImage_FreeAll();
    uint32_t version = 0, count = 0;
    if (!GameFile_ChunkU32(chunk, length, 0, &version)) return false;
    // Any other version leaves the list empty and still counts as success.
    if (version != 1) return true;  // another layout: ignored
    // The cap keeps every pair inside the chunk: word index 3 + 2i ends at byte 8 + 8(i + 1), at
    // most length. For example, length 24 allows at most 2 images.
    if (!GameFile_ChunkU32(chunk, length, 1, &count) || count > (length - 8) / 8) return false;
    s_Images.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t nameOffset = 0, entryOffset = 0;
        GameFile_ChunkU32(chunk, length, 2 + 2 * i, &nameOffset);
        GameFile_ChunkU32(chunk, length, 3 + 2 * i, &entryOffset);
        // An offset of 0 leaves that field null: an image may have no name or no entry.
        EmbeddedImage image{nullptr, nullptr};
        if (nameOffset != 0) {
            image.name = GameFile_String(nameOffset);
            // On a bad offset the load stops with false; images already pushed stay listed and
            // registered until the next load or FreeAll.
            if (image.name == nullptr) return false;
        }
        if (entryOffset != 0) {
            // Entries hold 16-bit fields: an odd offset is no entry.
            if ((entryOffset & 1u) != 0) return false;
            const uint8_t* entry = GameFile_Range(entryOffset, kEntrySize);
            if (entry == nullptr) return false;
            image.entry = reinterpret_cast<const TexturePageEntry*>(entry);
            TexturePageEntry_Register(image.entry);
        }
        s_Images.push_back(image);
    }
    return true;
}

const EmbeddedImage* EmbeddedImage_Find(const char* name, bool substring) {
    if (name == nullptr) return nullptr;
    for (const EmbeddedImage& image : s_Images) {
        // Nameless images can never be found by name.
        if (image.name == nullptr) continue;
        if (substring ? std::strstr(image.name, name) != nullptr : std::strcmp(image.name, name) == 0) return &image;
    }
    return nullptr;
}

int32_t EmbeddedImage_Count() { return static_cast<int32_t>(s_Images.size()); }

void EmbeddedImage_FreeAll() {
    // Every listed image's entry is unregistered, whether or not it has one.
    for (const EmbeddedImage& image : s_Images) TexturePageEntry_Unregister(image.entry);
    s_Images.clear();
    s_Images.shrink_to_fit();
}
