// Packs images onto texture pages with a shelf packer, and reads and writes
// the PNG files the pages and the art sources are kept in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepack/texture_writers.h"

namespace gamepack {

// RGBA bytes, rows top first.
struct RgbaImage {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    uint32_t Pixel(int32_t x, int32_t y) const;
};

bool ReadPng(const std::string& path, RgbaImage* image, std::string* error);
bool DecodePng(const std::vector<uint8_t>& data, RgbaImage* image, std::string* error);
std::vector<uint8_t> EncodePng(const RgbaImage& image);

// Places each image on a page of at most pageSize x pageSize at x and y
// multiples of 4, tallest first, in rows, with at least `gutter` empty
// pixels between neighbours; appends one entry per image (crop and full size
// equal to the image) and one PNG texture per page. Answers the index of each
// image's entry, or an empty list when an image is larger than a page.
std::vector<int32_t> PackImages(const std::vector<RgbaImage>& images, int32_t pageSize, TextureSetDesc* set,
                                int32_t gutter = 0);

}  // namespace gamepack
