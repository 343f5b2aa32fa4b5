// The chunks of a data file made with the writer library, found by id, so
// that graphics tests can hand them to their readers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/game_image.h"
#include "engine/gfx/texture_page_entry.h"

struct GfxChunks {
    struct Chunk {
        std::string id;
        const uint8_t* data = nullptr;
        uint32_t length = 0;
    };
    std::vector<Chunk> chunks;
    uint8_t* file = nullptr;

    Chunk Find(const std::string& id) const {
        for (const Chunk& c : chunks)
            if (c.id == id) return c;
        return Chunk{};
    }
    // Hands the chunk to a reader; false when it is missing or refused.
    bool Read(const std::string& id, ChunkReader reader) const {
        const Chunk c = Find(id);
        return c.data != nullptr && reader(c.data, c.length, file);
    }
    // The TPAG entries, in list order.
    std::vector<TexturePageEntry*> Entries() const {
        std::vector<TexturePageEntry*> out;
        const Chunk c = Find("TPAG");
        if (c.data == nullptr) return out;
        const uint32_t n = GameFile_U32(c.data);
        for (uint32_t i = 0; i < n; ++i)
            out.push_back(reinterpret_cast<TexturePageEntry*>(file + GameFile_U32(c.data + 4 + 4 * i)));
        return out;
    }
};

inline GfxChunks FindChunks(std::vector<uint8_t>& bytes) {
    GfxChunks out;
    out.file = bytes.data();
    size_t at = 8;
    while (at + 8 <= bytes.size()) {
        GfxChunks::Chunk c;
        c.id.assign(reinterpret_cast<const char*>(bytes.data() + at), 4);
        c.length = GameFile_U32(bytes.data() + at + 4);
        c.data = bytes.data() + at + 8;
        out.chunks.push_back(c);
        at += 8 + c.length;
    }
    return out;
}
