#include "tools/gamepack/room_writer.h"

namespace gamepack {

namespace {

// A list {count, offsets} whose records the caller writes after it.
std::vector<Label> ListHead(FormWriter& w, size_t count) {
    w.U32(static_cast<uint32_t>(count));
    std::vector<Label> labels;
    for (size_t i = 0; i < count; ++i) {
        labels.push_back(w.NewLabel());
        w.LabelRef(labels.back());
    }
    return labels;
}

}  // namespace

void WriteROOM(FormWriter& w, const std::vector<RoomDesc>& rooms) {
    w.BeginChunk("ROOM");
    w.U32(static_cast<uint32_t>(rooms.size()));
    std::vector<Label> entries;
    for (const RoomDesc& r : rooms) {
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
        w.U32(r.flags);
        Label backgrounds = w.NewLabel();
        Label views = w.NewLabel();
        Label instances = w.NewLabel();
        Label tiles = w.NewLabel();
        w.LabelRef(backgrounds);
        w.LabelRef(views);
        w.LabelRef(instances);
        w.LabelRef(tiles);
        w.U32(0);  // physics world
        w.Zeros(16);
        w.F32(0.0f);
        w.F32(10.0f);
        w.F32(0.1f);

        w.Place(backgrounds);
        std::vector<Label> b = ListHead(w, r.backgrounds.size());
        for (size_t k = 0; k < r.backgrounds.size(); ++k) {
            const RoomBackgroundDesc& d = r.backgrounds[k];
            w.Place(b[k]);
            w.U32(d.visible ? 1 : 0);
            w.U32(0);
            w.I32(d.index);
            w.I32(d.x);
            w.I32(d.y);
            w.U32(1);
            w.U32(1);
            w.I32(d.hspeed);
            w.I32(d.vspeed);
            w.U32(0);
        }
        w.Place(views);
        w.U32(0);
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
        w.U32(0);
    }
}

}  // namespace gamepack
