/*
 * Writes the sprite and background chunks into a FormWriter. Each chunk begins with an offset
 * table holding one label per present record, or 0 for an empty slot, and the records follow,
 * placed at those labels. Frames point at texture-page entries through the entries' labels.
 * EntryRef makes a label on first use, and WriteTPAG keeps any valid label it finds, so these
 * chunks can be written before or after TPAG. Collision masks are stored one byte per pixel and
 * bit-packed only here.
 */
#include "tools/gamepack/sprite_writer.h"

namespace gamepack {

namespace {

void EntryRef(FormWriter& w, std::vector<TexturePageEntryDesc>& entries, int32_t index) {
    // An index of -1, or any index out of range, writes a null reference.
    if (index < 0 || index >= static_cast<int32_t>(entries.size())) {
        w.U32(0);
        return;
    }
    TexturePageEntryDesc& e = entries[static_cast<size_t>(index)];
    // The label is made once and shared; whichever writer comes later places or refers to the same
    // label.
    if (!e.label.valid()) e.label = w.NewLabel();
    w.LabelRef(e.label);
}

// The offset table of a resource chunk: a label per present slot.
std::vector<Label> OffsetTable(FormWriter& w, const std::vector<bool>& present) {
    // Writes the slot count and then one word per slot; empty slots write 0 and get an invalid
    // Label that is never placed.
    std::vector<Label> labels;
    w.U32(static_cast<uint32_t>(present.size()));
    for (bool p : present) {
        labels.push_back(p ? w.NewLabel() : Label{});
        if (p) {
            w.LabelRef(labels.back());
        } else {
            w.U32(0);
        }
    }
    return labels;
}

}  // namespace

std::vector<uint8_t> PackMask(const std::vector<uint8_t>& mask, int32_t width, int32_t height) {
    // Each row is padded to whole bytes; width 10 gives 2 bytes per row, and x = 9 sets bit 0x40
    // of the row's second byte.
    const size_t row = (static_cast<size_t>(width) + 7) / 8;
    std::vector<uint8_t> out(row * static_cast<size_t>(height), 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (mask[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] != 0)
                out[static_cast<size_t>(y) * row + static_cast<size_t>(x) / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
    return out;
}

void WriteSPRT(FormWriter& w, const std::vector<SpriteDesc>& sprites, std::vector<TexturePageEntryDesc>& entries,
               bool format2) {
    w.BeginChunk("SPRT");
    std::vector<bool> present;
    // Presence flags follow the sprite order, so labels[i] belongs to sprites[i].
    for (const SpriteDesc& s : sprites) present.push_back(!s.empty);
    const std::vector<Label> labels = OffsetTable(w, present);
    for (size_t i = 0; i < sprites.size(); ++i) {
        const SpriteDesc& s = sprites[i];
        if (s.empty) continue;
        Align4(w);
        w.Place(labels[i]);
        w.StringRef(s.name);
        w.I32(s.width);
        w.I32(s.height);
        // The box goes out as left, right, bottom, top, not in the order of the struct fields.
        for (int32_t v : {s.bboxLeft, s.bboxRight, s.bboxBottom, s.bboxTop}) w.I32(v);
        w.U32(s.transparent ? 1 : 0);
        w.U32(s.smooth ? 1 : 0);
        w.U32(s.preload ? 1 : 0);
        w.I32(s.bboxMode);
        w.I32(s.collisionKind);
        w.I32(s.xOrigin);
        w.I32(s.yOrigin);
        // Format 2 adds these fields, which come before the frame count.
        if (format2) {
            w.I32(-1);
            w.U32(1);  // entry version
            w.U32(0);  // bitmap sprite
            w.F32(s.playbackSpeed);
            w.I32(s.playbackSpeedType);
        }
        w.U32(static_cast<uint32_t>(s.frames.size()));
        for (int32_t f : s.frames) EntryRef(w, entries, f);
        w.U32(static_cast<uint32_t>(s.masks.size()));
        for (const auto& m : s.masks) {
            // Every mask is packed with the sprite's own size, so each must hold width x height
            // bytes.
            const std::vector<uint8_t> packed = PackMask(m, s.width, s.height);
            w.Bytes(packed.data(), packed.size());
        }
    }
    Align4(w);
}

void WriteBGND(FormWriter& w, const std::vector<BackgroundDesc>& backgrounds,
               std::vector<TexturePageEntryDesc>& entries, bool format2) {
    w.BeginChunk("BGND");
    std::vector<bool> present;
    for (const BackgroundDesc& b : backgrounds) present.push_back(!b.empty);
    const std::vector<Label> labels = OffsetTable(w, present);
    for (size_t i = 0; i < backgrounds.size(); ++i) {
        const BackgroundDesc& b = backgrounds[i];
        if (b.empty) continue;
        Align4(w);
        w.Place(labels[i]);
        w.StringRef(b.name);
        w.U32(b.transparent ? 1 : 0);
        w.U32(b.smooth ? 1 : 0);
        w.U32(b.preload ? 1 : 0);
        EntryRef(w, entries, b.entry);
        // Format-1 records end after the entry reference.
        if (!format2) continue;
        w.U32(2);  // tileset version
        for (int32_t v : {b.tileWidth, b.tileHeight, b.tileBorderX, b.tileBorderY, b.tileColumns, b.framesPerTile,
                          b.tileCount})
            w.I32(v);
        w.U32(0);
        w.U64(static_cast<uint64_t>(b.frameLength));
        // One id per tile and frame, as many as tileIds holds; the count written above is not
        // checked against it.
        for (uint32_t id : b.tileIds) w.U32(id);
    }
}

}  // namespace gamepack
