// A game file of the second format with one DejaVu font rasterised and
// packed by gamepack, for the tests of packed fonts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepack/font_writer.h"
#include "tools/gamepack/game_writer.h"
#include "tools/gamepack/texture_packer.h"

namespace drawtest {

constexpr const char* kDejaVuFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The font `name` of characters 32 to `last` at `size`, on a page of
// `pageSize` with something else on it first, so that the font's entry does
// not start at the page's corner.
inline std::vector<uint8_t> PackedFontGame(const char* name, int size, int last, int pageSize) {
    gamepack::GameDescription game;
    game.header.majorVersion = 2;
    gamepack::FontDesc font;
    font.name = name;
    font.face = "DejaVuSans";
    font.size = size;
    gamepack::RgbaImage sheet;
    std::string error;
    EXPECT_TRUE(gamepack::RasteriseFont(kDejaVuFace, size, 32, last, &sheet, &font.glyphs, &error)) << error;
    gamepack::RgbaImage block;
    block.width = block.height = 8;
    block.pixels.assign(8 * 8 * 4, 0xFF);
    const std::vector<int32_t> entries = gamepack::PackImages({block, sheet}, pageSize, &game.textures);
    EXPECT_EQ(entries.size(), 2u);
    font.entry = entries.size() == 2 ? entries[1] : -1;
    game.fonts.push_back(font);
    return gamepack::WriteGame(game);
}

}  // namespace drawtest
