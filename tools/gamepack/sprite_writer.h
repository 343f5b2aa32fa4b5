// Writers of the sprite chunk ("SPRT", with packed collision masks) and the
// background chunk ("BGND", with the tileset layout of format-2 files). Both
// name their frames by index into the texture-page entries of the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepack/form_writer.h"
#include "tools/gamepack/texture_writers.h"

namespace gamepack {

struct SpriteDesc {
    std::string name;
    int32_t width = 0, height = 0;
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
    bool transparent = true, smooth = false, preload = true;
    int32_t bboxMode = 0;       // 0 automatic, 1 full image, 2 manual
    int32_t collisionKind = 1;  // 1 precise, 2 rotated rectangle, 0 rectangle
    int32_t xOrigin = 0, yOrigin = 0;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;
    std::vector<int32_t> frames;  // texture-page entry indices (-1: none)
    // Masks of width x height bytes, 1 for solid; packed when written.
    std::vector<std::vector<uint8_t>> masks;
    bool empty = false;  // an empty slot
};

struct BackgroundDesc {
    std::string name;
    bool transparent = false, smooth = false, preload = true;
    int32_t entry = -1;  // texture-page entry index (-1: none)
    // Tileset layout, written in format-2 files (tileset version 2).
    int32_t tileWidth = 0, tileHeight = 0, tileBorderX = 0, tileBorderY = 0;
    int32_t tileColumns = 0, framesPerTile = 0, tileCount = 0;
    int64_t frameLength = 0;
    std::vector<uint32_t> tileIds;  // tileCount x framesPerTile
    bool empty = false;
};

// Rows of (width + 7) / 8 bytes, the leftmost pixel in the top bit.
std::vector<uint8_t> PackMask(const std::vector<uint8_t>& mask, int32_t width, int32_t height);

// format2: extended entries with the playback speed and their own frame
// count. Entries get their labels here when they have none.
void WriteSPRT(FormWriter& w, const std::vector<SpriteDesc>& sprites, std::vector<TexturePageEntryDesc>& entries,
               bool format2);
void WriteBGND(FormWriter& w, const std::vector<BackgroundDesc>& backgrounds,
               std::vector<TexturePageEntryDesc>& entries, bool format2);

}  // namespace gamepack
