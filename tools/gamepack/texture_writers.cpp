/*
 * Writes the texture chunks: page entries (TPAG), the texture group lists (TGIN), the PNG pages
 * (TXTR) and the named embedded images (EMBI). Each chunk writes a count and a table of label
 * references first, then the records placed at those labels. The entries' labels are shared state:
 * WriteTPAG gives every entry a label, and WriteEMBI only refers to labels. WriteTextureSet writes
 * TPAG first for that reason.
 */
#include "tools/gamepack/texture_writers.h"

namespace gamepack {

namespace {

// Places the label, then writes the count followed by the values.
void List(FormWriter& w, const std::vector<int32_t>& values, Label at) {
    w.Place(at);
    w.U32(static_cast<uint32_t>(values.size()));
    for (int32_t v : values) w.I32(v);
}

}  // namespace

void WriteTPAG(FormWriter& w, std::vector<TexturePageEntryDesc>& entries) {
    w.BeginChunk("TPAG");
    w.U32(static_cast<uint32_t>(entries.size()));
    for (TexturePageEntryDesc& e : entries) {
        // Labels made earlier by the sprite and background writers are kept, so their references
        // land on these records.
        if (!e.label.valid()) e.label = w.NewLabel();
        w.LabelRef(e.label);
    }
    for (const TexturePageEntryDesc& e : entries) {
        Align4(w);
        w.Place(e.label);
        // Eleven 16-bit fields per entry, in this order.
        for (int16_t v : {e.x, e.y, e.width, e.height, e.xOffset, e.yOffset, e.cropWidth, e.cropHeight, e.fullWidth,
                          e.fullHeight, e.page})
            w.U16(static_cast<uint16_t>(v));
    }
}

void WriteTXTR(FormWriter& w, const std::vector<TextureDesc>& textures, int32_t majorVersion) {
    w.BeginChunk("TXTR");
    w.U32(static_cast<uint32_t>(textures.size()));
    // Each texture has two labels: one for its record and one for its PNG bytes.
    std::vector<Label> entries, images;
    for (size_t i = 0; i < textures.size(); ++i) {
        entries.push_back(w.NewLabel());
        images.push_back(w.NewLabel());
        w.LabelRef(entries.back());
    }
    for (size_t i = 0; i < textures.size(); ++i) {
        w.Place(entries[i]);
        w.U32(textures[i].flags);
        // The mip level count is written only when the major version is above 1.
        if (majorVersion > 1) w.U32(textures[i].mipLevels);
        w.LabelRef(images[i]);
    }
    for (size_t i = 0; i < textures.size(); ++i) {
        // The image data of every page starts on a 4-byte boundary.
        Align4(w);
        w.Place(images[i]);
        w.Bytes(textures[i].image.data(), textures[i].image.size());
    }
}

void WriteTGIN(FormWriter& w, const std::vector<TextureGroupDesc>& groups, uint32_t version) {
    w.BeginChunk("TGIN");
    w.U32(version);
    w.U32(static_cast<uint32_t>(groups.size()));
    std::vector<Label> records;
    for (size_t i = 0; i < groups.size(); ++i) {
        records.push_back(w.NewLabel());
        w.LabelRef(records.back());
    }
    for (size_t i = 0; i < groups.size(); ++i) {
        const TextureGroupDesc& g = groups[i];
        // Five list labels per group; the record refers to all five, and the lists follow right
        // after it in the same order.
        Label lists[5] = {w.NewLabel(), w.NewLabel(), w.NewLabel(), w.NewLabel(), w.NewLabel()};
        w.Place(records[i]);
        w.StringRef(g.name);
        for (Label l : lists) w.LabelRef(l);
        List(w, g.textures, lists[0]);
        List(w, g.sprites, lists[1]);
        List(w, g.skeletonSprites, lists[2]);
        List(w, g.fonts, lists[3]);
        List(w, g.tilesets, lists[4]);
    }
}

void WriteEMBI(FormWriter& w, const std::vector<EmbeddedImageDesc>& images,
               const std::vector<TexturePageEntryDesc>& entries, uint32_t version) {
    w.BeginChunk("EMBI");
    w.U32(version);
    w.U32(static_cast<uint32_t>(images.size()));
    for (const EmbeddedImageDesc& image : images) {
        w.StringRef(image.name);
        // A valid entry index must already have a label from WriteTPAG; any other index writes 0.
        if (image.entry >= 0 && static_cast<size_t>(image.entry) < entries.size())
            w.LabelRef(entries[static_cast<size_t>(image.entry)].label);
        else
            w.U32(0);
    }
}

void WriteTextureSet(FormWriter& w, TextureSetDesc& set, int32_t majorVersion) {
    // TPAG goes first, so every entry has a label before EMBI refers to it.
    WriteTPAG(w, set.entries);
    // The group chunk is written only when there are groups, using the default version.
    if (!set.groups.empty()) WriteTGIN(w, set.groups);
    WriteTXTR(w, set.textures, majorVersion);
    if (!set.embedded.empty()) WriteEMBI(w, set.embedded, set.entries);
}

}  // namespace gamepack
