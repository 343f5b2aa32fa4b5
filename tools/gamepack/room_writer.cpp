/*
 * Writes the ROOM chunk. The chunk starts with a count and an offset word for each room, then
 * holds each present room's record. A record has a fixed header, then four lists placed one after
 * another: backgrounds, views, instances and tiles. Each list is a count and offsets that ListHead
 * writes, followed by its records. Rooms of format version 2 and up also carry the physics block
 * and a fifth list, of layers, whose records LayerRecord writes by layer type. Every offset is a
 * label that is referenced first and placed later, so each Place must follow the order in which
 * the labels were made.
 */
#include "tools/gamepack/room_writer.h"

#include <initializer_list>

namespace gamepack {

namespace {

// A list {count, offsets} whose records the caller writes after it.
std::vector<Label> ListHead(FormWriter& w, size_t count) {
    w.U32(static_cast<uint32_t>(count));
    std::vector<Label> labels;
    // Each label's reference is written here. The caller must Place label i just before record i,
    // after the whole head has been written.
    for (size_t i = 0; i < count; ++i) {
        labels.push_back(w.NewLabel());
        w.LabelRef(labels.back());
    }
    return labels;
}

// Twelve 4-byte words, 48 bytes in all. The same record is used for room tiles and for asset-layer
// tiles.
void TileRecord(FormWriter& w, const RoomTileDesc& t) {
    w.I32(t.x);
    w.I32(t.y);
    w.I32(t.background);
    w.I32(t.left);
    w.I32(t.top);
    w.I32(t.width);
    w.I32(t.height);
    w.I32(t.depth);
    w.I32(t.id);
    w.F32(t.xscale);
    w.F32(t.yscale);
    w.U32(t.colour);
}

void LayerRecord(FormWriter& w, const RoomLayerDesc& l) {
    // An empty name is written as the word 0 instead of a string reference.
    if (l.name.empty()) {
        w.U32(0);
    } else {
        w.StringRef(l.name);
    }
    w.I32(l.id);
    w.I32(l.type);
    w.I32(l.depth);
    w.F32(l.x);
    w.F32(l.y);
    w.F32(l.hspeed);
    w.F32(l.vspeed);
    w.U32(l.visible ? 1 : 0);
    // After the common header comes a part that depends on the type. An unknown type gets none.
    switch (l.type) {
        case 1:
            w.U32(l.bgVisible ? 1 : 0);
            w.U32(l.bgForeground ? 1 : 0);
            w.I32(l.bgSprite);
            w.U32(l.htiled ? 1 : 0);
            w.U32(l.vtiled ? 1 : 0);
            w.U32(l.stretch ? 1 : 0);
            w.U32(l.bgColour);
            w.F32(l.bgImageIndex);
            w.F32(l.bgImageSpeed);
            w.I32(l.bgSpeedType);
            break;
        case 2:
            w.U32(static_cast<uint32_t>(l.instances.size()));
            for (int32_t id : l.instances) w.I32(id);
            break;
        case 3: {
            // An asset layer holds two offsets. The tiles list is placed right after them and the
            // sprites list right after the tiles, so the placing order must match.
            Label tiles = w.NewLabel();
            Label sprites = w.NewLabel();
            w.LabelRef(tiles);
            w.LabelRef(sprites);
            w.Place(tiles);
            std::vector<Label> t = ListHead(w, l.tiles.size());
            for (size_t i = 0; i < l.tiles.size(); ++i) {
                w.Place(t[i]);
                TileRecord(w, l.tiles[i]);
            }
            w.Place(sprites);
            std::vector<Label> s = ListHead(w, l.sprites.size());
            for (size_t i = 0; i < l.sprites.size(); ++i) {
                const LayerSpriteDesc& d = l.sprites[i];
                // Each sprite record is a name reference followed by ten words, 44 bytes in all.
                w.Place(s[i]);
                w.StringRef(d.name);
                w.I32(d.sprite);
                w.I32(d.x);
                w.I32(d.y);
                w.F32(d.xscale);
                w.F32(d.yscale);
                w.U32(d.colour);
                w.F32(d.imageSpeed);
                w.I32(d.speedType);
                w.F32(d.imageIndex);
                w.F32(d.angle);
            }
            break;
        }
        case 4: {
            w.I32(l.tileset);
            w.I32(l.tilemapWidth);
            w.I32(l.tilemapHeight);
            // The cell count is width times height, with a negative side counted as 0. For
            // example, 3 by 2 gives 6 words. With only 4 cells given, the last two words are 0,
            // and cells beyond 6 are not written.
            const size_t n = static_cast<size_t>(l.tilemapWidth > 0 ? l.tilemapWidth : 0) *
                             static_cast<size_t>(l.tilemapHeight > 0 ? l.tilemapHeight : 0);
            for (size_t i = 0; i < n; ++i) w.U32(i < l.cells.size() ? l.cells[i] : 0u);
            break;
        }
        // Types other than 1 to 4 end right after the common header.
        default: break;
    }
}

}  // namespace

void WriteROOM(FormWriter& w, const std::vector<RoomDesc>& rooms) {
    w.BeginChunk("ROOM");
    w.U32(static_cast<uint32_t>(rooms.size()));
    std::vector<Label> entries;
    for (const RoomDesc& r : rooms) {
        // A label is made even for an absent room, so entries[i] stays paired with rooms[i] in the
        // second loop.
        entries.push_back(w.NewLabel());
        if (r.present) {
            w.LabelRef(entries.back());
        } else {
            w.U32(0);
        }
    }
    for (size_t i = 0; i < rooms.size(); ++i) {
        const RoomDesc& r = rooms[i];
        if (!r.present) continue;
        uint32_t flags = r.flags;
        // Bits 16 and up hold the room format version. A room with layers is raised to at least
        // version 2 and its low 16 flag bits are kept. For example, flags 1 becomes 0x20001. A
        // version already at 2 or above is left as it is.
        if (!r.layers.empty() && (flags >> 16) < 2) flags = (flags & 0xFFFFu) | (2u << 16);
        // The flags are greater than 0x1FFFF exactly when the version bits are 2 or more. Only
        // then are the layer offset and the layer list written.
        const bool layerList = flags > 0x1FFFF;
        w.Place(entries[i]);
        w.StringRef(r.name);
        w.StringRef(r.caption);
        w.I32(r.width);
        w.I32(r.height);
        w.I32(r.speed);
        w.U32(r.persistent ? 1 : 0);
        w.U32(r.colour);
        w.U32(r.showColour ? 1 : 0);
        w.I32(r.creationCode);
        w.U32(flags);
        Label backgrounds = w.NewLabel();
        Label views = w.NewLabel();
        Label instances = w.NewLabel();
        Label tiles = w.NewLabel();
        Label layers = w.NewLabel();
        w.LabelRef(backgrounds);
        w.LabelRef(views);
        w.LabelRef(instances);
        w.LabelRef(tiles);
        // The physics block is written when the room asks for it, and always for a room with a
        // layer list: the world flag, 16 zero bytes, gravity and the scale.
        if (r.physicsFields || layerList) {
            w.U32(r.physicsWorld ? 1 : 0);
            w.Zeros(16);
            w.F32(r.gravityX);
            w.F32(r.gravityY);
            w.F32(r.pixelsToMetres);
        }
        if (layerList) w.LabelRef(layers);

        // The lists are placed in the same order as their offsets were written above: backgrounds,
        // views, instances, tiles and then layers.
        w.Place(backgrounds);
        std::vector<Label> b = ListHead(w, r.backgrounds.size());
        for (size_t k = 0; k < r.backgrounds.size(); ++k) {
            const RoomBackgroundDesc& d = r.backgrounds[k];
            w.Place(b[k]);
            w.U32(d.visible ? 1 : 0);
            w.U32(d.foreground ? 1 : 0);
            w.I32(d.index);
            w.I32(d.x);
            w.I32(d.y);
            w.U32(d.tileX ? 1 : 0);
            w.U32(d.tileY ? 1 : 0);
            w.I32(d.hspeed);
            w.I32(d.vspeed);
            w.U32(d.stretch ? 1 : 0);
        }
        w.Place(views);
        std::vector<Label> v = ListHead(w, r.views.size());
        for (size_t k = 0; k < r.views.size(); ++k) {
            const RoomViewDesc& d = r.views[k];
            w.Place(v[k]);
            w.U32(d.visible ? 1 : 0);
            // After the visible word come 13 int32 words in this fixed order.
            for (int32_t f : {d.xview, d.yview, d.wview, d.hview, d.xport, d.yport, d.wport, d.hport, d.hborder,
                              d.vborder, d.hspeed, d.vspeed, d.object}) {
                w.I32(f);
            }
        }
        w.Place(instances);
        std::vector<Label> in = ListHead(w, r.instances.size());
        for (size_t k = 0; k < r.instances.size(); ++k) {
            const RoomInstanceDesc& d = r.instances[k];
            w.Place(in[k]);
            w.I32(d.x);
            w.I32(d.y);
            w.I32(d.object);
            w.I32(d.id);
            w.I32(d.creationCode);
            w.F32(d.xscale);
            w.F32(d.yscale);
            w.F32(d.imageSpeed);
            w.I32(d.imageIndex);
            w.U32(d.colour);
            w.F32(d.angle);
            w.I32(d.preCreationCode);
        }
        w.Place(tiles);
        std::vector<Label> t = ListHead(w, r.tiles.size());
        for (size_t k = 0; k < r.tiles.size(); ++k) {
            w.Place(t[k]);
            TileRecord(w, r.tiles[k]);
        }
        // The layer label is placed only when its reference was written. Without a layer list, the
        // layers label is made but never used.
        if (layerList) {
            w.Place(layers);
            std::vector<Label> l = ListHead(w, r.layers.size());
            for (size_t k = 0; k < r.layers.size(); ++k) {
                w.Place(l[k]);
                LayerRecord(w, r.layers[k]);
            }
        }
    }
}

}  // namespace gamepack
