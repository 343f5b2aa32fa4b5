// Handing one chunk of a game file made by the writer library to its reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/game_image.h"

namespace test_support {

// Gives the chunk `id` of a game file to `reader`; false when the file has
// no such chunk or the reader refuses it.
inline bool ReadChunk(const std::vector<uint8_t>& file, const char* id, ChunkReader reader) {
    for (size_t at = 8; at + 8 <= file.size();) {
        const uint32_t n = GameFile_U32(file.data() + at + 4);
        if (std::string(reinterpret_cast<const char*>(file.data() + at), 4) == id)
            return reader(file.data() + at + 8, n, file.data());
        at += 8 + n;
    }
    return false;
}

}  // namespace test_support
