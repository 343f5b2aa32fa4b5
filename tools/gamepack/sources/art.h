// Art made at pack time: PNG frames read from gamedata/, or frames drawn from
// a recipe of shapes (rectangles, discs, rings, rings of coloured sectors,
// polygons, line patterns, stripes, gradients, checkers, key caps and text
// with FreeType), any shape value optionally varying by frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/gamepack/texture_packer.h"

namespace gamepack::src {

class Value;

// The frames of an "art" object: `frames` images of width x height. PNG
// paths are relative to `folder` and may not climb out of it ("..").
// Throws PackError on a mistake.
std::vector<RgbaImage> MakeArt(const Value& art, int32_t width, int32_t height, int32_t frames,
                               const std::filesystem::path& folder);

// The path of a DejaVu font file named by a source value (a bare file name
// under the system's DejaVu folder); fails when it is not one or is missing.
std::string DejaVuFile(const Value& v);

// The folder the DejaVu files are taken from.
extern const char* const kDejaVuFolder;

}  // namespace gamepack::src
