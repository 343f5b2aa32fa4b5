// Writers of the texture chunks: "TPAG" (where each image lies on a page),
// "TXTR" (the pages' encoded images, inside the chunk), "TGIN" (texture
// groups) and "EMBI" (named texture-page entries).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepack/form_writer.h"

namespace gamepack {

struct TexturePageEntryDesc {
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t xOffset = 0, yOffset = 0;
    int16_t cropWidth = 0, cropHeight = 0;
    int16_t fullWidth = 0, fullHeight = 0;
    int16_t page = 0;  // the page's index in TXTR
    Label label;       // placed on the entry when it is written (made when invalid)
};
// Entries are written 4-byte aligned, after the offset table.
void WriteTPAG(FormWriter& w, std::vector<TexturePageEntryDesc>& entries);

struct TextureDesc {
    uint32_t flags = 0;      // bit 0: the image may be scaled
    uint32_t mipLevels = 0;  // written with major version above 1
    std::vector<uint8_t> image;  // PNG or "RAW " data
};
void WriteTXTR(FormWriter& w, const std::vector<TextureDesc>& textures, int32_t majorVersion);

struct TextureGroupDesc {
    std::string name;
    std::vector<int32_t> textures, sprites, skeletonSprites, fonts, tilesets;
};
void WriteTGIN(FormWriter& w, const std::vector<TextureGroupDesc>& groups, uint32_t version = 1);

struct EmbeddedImageDesc {
    std::string name;
    int32_t entry = -1;  // index into the TPAG entries already written (-1: offset 0)
};
void WriteEMBI(FormWriter& w, const std::vector<EmbeddedImageDesc>& images,
               const std::vector<TexturePageEntryDesc>& entries, uint32_t version = 1);

// Everything the texture chunks of one file hold, written TPAG, TGIN, TXTR,
// EMBI (the order the readers need).
struct TextureSetDesc {
    std::vector<TexturePageEntryDesc> entries;
    std::vector<TextureDesc> textures;
    std::vector<TextureGroupDesc> groups;
    std::vector<EmbeddedImageDesc> embedded;
    bool empty() const { return entries.empty() && textures.empty() && groups.empty() && embedded.empty(); }
};
void WriteTextureSet(FormWriter& w, TextureSetDesc& set, int32_t majorVersion);

}  // namespace gamepack
