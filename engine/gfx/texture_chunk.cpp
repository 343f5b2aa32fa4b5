/*
 * Loads the TPAG and TXTR chunks. TPAG_Load remembers the TPAG chunk and registers each entry's
 * address with the texture-page layer, so those addresses resolve as texture arguments. TXTR_Load
 * makes one page per TXTR image and keeps the page ids by file index. It then rewrites the page
 * field of each entry of a remembered TPAG chunk in the file image to the page id, and has the
 * texture groups remap. The TPAG chunk must be remembered first for that rewrite, and
 * TextureChunk_Release clears all of this state.
 */
#include "engine/gfx/texture_chunk.h"

#include <cstddef>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/texture_decoder.h"
#include "engine/gfx/texture_group.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"

namespace {

// Bytes per TPAG entry; its page field is the 16-bit value at bytes 20 and 21.
constexpr uint32_t kTextureChunkEntrySize = 22;

// The remembered "TPAG" chunk.
const uint8_t* s_TpagChunk = nullptr;
uint32_t s_TpagLength = 0;
std::vector<int32_t> s_TextureIds;
// Addresses registered with the texture-page layer, kept so that a reload or a release unregisters
// exactly these.
std::vector<const TexturePageEntry*> s_Issued;

// The TPAG entry at list index i, or null when it lies outside the file.
uint8_t* TpagEntry(uint32_t i) {
    uint32_t offset = 0;
    // Word 1 + i holds the entry's file offset (word 0 is the count); an odd offset fails as well.
    // The const_cast lets TXTR_Load patch the entry in place.
    if (!GameFile_ChunkU32(s_TpagChunk, s_TpagLength, 1 + i, &offset) || (offset & 1u) != 0) return nullptr;
    return const_cast<uint8_t*>(GameFile_Range(offset, kTextureChunkEntrySize));
}

bool TpagCount(uint32_t* count) {
    // The count must fit the words after it: a 16-byte chunk allows at most (16 - 4) / 4 = 3
    // entries.
    return GameFile_ChunkU32(s_TpagChunk, s_TpagLength, 0, count) && *count <= (s_TpagLength - 4) / 4;
}

void ForgetIssued() {
    for (const TexturePageEntry* e : s_Issued) TexturePageEntry_Unregister(e);
    s_Issued.clear();
}

}  // namespace

void TPAG_Remember(const uint8_t* chunk, uint32_t length) {
    s_TpagChunk = chunk;
    s_TpagLength = length;
}

bool TPAG_Load(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    // Old handles are dropped first; if an entry fails midway, those registered before it stay
    // registered.
    ForgetIssued();
    TPAG_Remember(chunk, length);
    uint32_t count = 0;
    if (!TpagCount(&count)) return false;
    s_Issued.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = TpagEntry(i);
        if (e == nullptr) return false;
        const auto* entry = reinterpret_cast<const TexturePageEntry*>(e);
        TexturePageEntry_Register(entry);
        s_Issued.push_back(entry);
    }
    return true;
}

namespace {

// One image of a TXTR chunk.
struct TxtrImage {
    uint32_t flags;
    uint32_t mipLevels;
    const uint8_t* data;
    int32_t bound;  // the bytes from data to the end of the chunk
};

// Calls visit(index, image) for each entry of a TXTR chunk; false when the
// chunk or an entry lies outside the file or points outside the chunk.
template <typename Visit>
bool ForEachTxtrImage(const uint8_t* chunk, uint32_t length, Visit visit) {
    // Above major version 1 an entry is {flags, mips, data offset}, otherwise {flags, data
    // offset}; either way the data offset is the last word.
    const uint32_t words = Header_State().header.majorVersion > 1 ? 3 : 2;
    uint32_t count = 0;
    if (!GameFile_ChunkU32(chunk, length, 0, &count) || count > (length - 4) / 4) return false;
    const uint8_t* image = GameFile_Image();
    if (image == nullptr || chunk < image) return false;
    const uint64_t chunkStart = static_cast<uint64_t>(chunk - image);
    const uint64_t chunkEnd = chunkStart + length;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        GameFile_ChunkU32(chunk, length, 1 + i, &offset);
        const uint8_t* entry = GameFile_Range(offset, 4ull * words);
        if (entry == nullptr) return false;
        const uint32_t dataOffset = GameFile_U32(entry + 4 * (words - 1));
        // The image is read only inside the chunk, whatever its header says.
        if (dataOffset < chunkStart || dataOffset >= chunkEnd) return false;
        // For a chunk at file offset 1000 with length 200 and a data offset of 1050, bound is 1200
        // - 1050 = 150 bytes.
        visit(i, TxtrImage{GameFile_U32(entry), words == 3 ? GameFile_U32(entry + 4) : 0, image + dataOffset,
                           static_cast<int32_t>(chunkEnd - dataOffset)});
    }
    return true;
}

}  // namespace

bool TXTR_Load(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    uint32_t count = 0;
    if (!GameFile_ChunkU32(chunk, length, 0, &count) || count > (length - 4) / 4) return false;
    // Indices whose image is never reached keep -1.
    s_TextureIds.assign(count, -1);
    const bool read = ForEachTxtrImage(chunk, length, [](uint32_t i, const TxtrImage& t) {
        const int32_t id = TexturePage_LoadImage(t.data, t.bound, (t.flags & 1) != 0);
        s_TextureIds[i] = id;
        if (t.mipLevels != 0) {
            if (GLTexture* texture = TexturePage_GetTexture(id)) texture->flags |= kTextureFlagWantMips;
        }
    });
    if (!read) return false;
    if (s_TpagChunk != nullptr) {
        uint32_t entries = 0;
        if (!TpagCount(&entries)) return false;
        for (uint32_t i = 0; i < entries; ++i) {
            uint8_t* e = TpagEntry(i);
            if (e == nullptr) return false;
            // This field holds a TXTR file index. It is overwritten little-endian with the low 16
            // bits of the page id. An index outside the table leaves the entry unchanged and logs
            // a console line.
            const int16_t page = static_cast<int16_t>(GameFile_U16(e + 20));
            if (page >= 0 && static_cast<uint32_t>(page) < count) {
                const auto id = static_cast<uint16_t>(s_TextureIds[static_cast<size_t>(page)]);
                e[20] = static_cast<uint8_t>(id);
                e[21] = static_cast<uint8_t>(id >> 8);
            } else {
                MainConsole->Output("what!!!!\n");
            }
        }
    }
    // This must follow the table fill, because the groups translate through TXTR_TextureId.
    TextureGroup_RemapTextures();
    return true;
}

void TXTR_DecodeAhead(const uint8_t* chunk, uint32_t length) {
    if (!TextureDecoder_Enabled()) return;
    std::vector<const uint8_t*> images;
    std::vector<int32_t> lengths;
    // A chunk that does not read whole decodes nothing: TXTR_Load refuses it.
    if (!ForEachTxtrImage(chunk, length, [&](uint32_t, const TxtrImage& t) {
            // TextureDecoder_Take matches images by this address, and these are the same pointers
            // TXTR_Load gives TexturePage_LoadImage.
            images.push_back(t.data);
            lengths.push_back(t.bound);
        }))
        return;
    TextureDecoder_Start(images.data(), lengths.data(), static_cast<int32_t>(images.size()));
}

int32_t TXTR_Count() { return static_cast<int32_t>(s_TextureIds.size()); }

int32_t TXTR_TextureId(int32_t index) {
    return index >= 0 && index < TXTR_Count() ? s_TextureIds[static_cast<size_t>(index)] : -1;
}

void TextureChunk_Release() {
    // This runs first because the decoder's workers read image data inside the chunk; Reset joins
    // them and frees any pixels not handed out.
    TextureDecoder_Reset();
    ForgetIssued();
    s_TpagChunk = nullptr;
    s_TpagLength = 0;
    s_TextureIds.clear();
}
