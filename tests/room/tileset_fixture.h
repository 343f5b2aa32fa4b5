// A textured tileset for tests that draw tilemaps on the recording device:
// 64 x 64 pixels of 16 x 16 tiles, 4 columns, 16 tiles of one frame each,
// tile t showing image t. Needs the device started; answers its index.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/assets/background.h"
#include "engine/gfx/texture_page.h"

namespace test_support {

inline int32_t AddTestTileset() {
    static uint32_t ids[16];
    for (uint32_t i = 0; i < 16; ++i) ids[i] = i;
    std::vector<uint8_t> pixels(64 * 64 * 4, 0xFF);
    CBackground b;
    b.width = b.height = 64;
    b.textureId = TexturePage_Create(64, 64, pixels.data(), static_cast<int32_t>(pixels.size()));
    b.tileWidth = b.tileHeight = 16;
    b.tileColumns = 4;
    b.framesPerTile = 1;
    b.tileCount = 16;
    b.tileIds = ids;
    return Background_Add(std::move(b));
}

}  // namespace test_support
