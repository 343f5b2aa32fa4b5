/*
 * Writes the OBJT chunk: a count, then a pointer table with a zero for each absent object, then
 * each present object's fields. The physics fields depend on the version. Each object ends with an
 * event block: a table of per-type lists, each pointing to entries that hold an event number and
 * zero or one action. A label is created when its reference is written and placed where the target
 * starts, so every LabelRef comes before its Place.
 */
#include "tools/gamepack/objt_writer.h"

#include <algorithm>

namespace gamepack {

void WriteOBJT(FormWriter& w, const std::vector<ObjectDesc>& objects, uint8_t version) {
    w.BeginChunk("OBJT");
    w.U32(static_cast<uint32_t>(objects.size()));
    std::vector<Label> entries;
    for (const ObjectDesc& o : objects) {
        Label l = w.NewLabel();
        entries.push_back(l);
        if (o.present) {
            w.LabelRef(l);
        } else {
            w.U32(0);
        }
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        const ObjectDesc& o = objects[i];
        if (!o.present) continue;
        w.Place(entries[i]);
        // An empty name is written as a zero instead of a string reference.
        if (o.name.empty()) {
            w.U32(0);
        } else {
            w.StringRef(o.name);
        }
        w.I32(o.sprite);
        w.U32(o.visible ? 1 : 0);
        w.U32(o.solid ? 1 : 0);
        w.I32(o.depth);
        w.U32(o.persistent ? 1 : 0);
        w.I32(o.parent);
        w.I32(o.mask);
        // Physics fields start at version 6. From version 9, friction, awake and kinematic sit
        // between the point count and the points; version 8 writes the points right after the
        // count.
        if (version >= 6) {
            w.U32(o.usesPhysics ? 1 : 0);
            w.U32(o.sensor ? 1 : 0);
            w.I32(o.shape);
            w.F32(o.density);
            w.F32(o.restitution);
            w.I32(o.collisionGroup);
            w.F32(o.linearDamping);
            w.F32(o.angularDamping);
            w.U32(static_cast<uint32_t>(o.shapePoints.size()));
            if (version >= 9) {
                w.F32(o.friction);
                w.U32(o.awake ? 1 : 0);
                w.U32(o.kinematic ? 1 : 0);
            }
            for (const auto& [px, py] : o.shapePoints) {
                w.F32(px);
                w.F32(py);
            }
        }
        // Event block: one list per type up to the highest type used.
        int32_t types = 0;
        // types is one more than the highest event type. Events of types 0 and 3 give four lists,
        // and types 1 and 2 are written as zero pointers.
        for (const ObjectEventDesc& e : o.events) types = std::max(types, e.type + 1);
        w.U32(static_cast<uint32_t>(types));
        std::vector<Label> lists(static_cast<size_t>(types));
        for (int32_t t = 0; t < types; ++t) {
            bool any = std::any_of(o.events.begin(), o.events.end(), [&](const ObjectEventDesc& e) { return e.type == t; });
            if (any) {
                lists[static_cast<size_t>(t)] = w.NewLabel();
                w.LabelRef(lists[static_cast<size_t>(t)]);
            } else {
                w.U32(0);
            }
        }
        for (int32_t t = 0; t < types; ++t) {
            // Types without events got no label above, so their default Label fails valid() and
            // they are skipped.
            if (!lists[static_cast<size_t>(t)].valid()) continue;
            w.Place(lists[static_cast<size_t>(t)]);
            std::vector<const ObjectEventDesc*> of;
            for (const ObjectEventDesc& e : o.events)
                if (e.type == t) of.push_back(&e);
            w.U32(static_cast<uint32_t>(of.size()));
            std::vector<Label> entryLabels;
            for (size_t k = 0; k < of.size(); ++k) {
                entryLabels.push_back(w.NewLabel());
                w.LabelRef(entryLabels.back());
            }
            for (size_t k = 0; k < of.size(); ++k) {
                w.Place(entryLabels[k]);
                w.I32(of[k]->number);
                // A negative code index marks an entry with no action, so its action count is
                // written as zero.
                if (of[k]->codeIndex < 0) {
                    w.U32(0);
                    continue;
                }
                w.U32(1);
                Label action = w.NewLabel();
                // The action's label is placed right after its own reference, so the action body
                // follows at once: 32 zero bytes, then the code index.
                w.LabelRef(action);
                w.Place(action);
                w.Zeros(32);
                w.I32(of[k]->codeIndex);
            }
        }
    }
}

}  // namespace gamepack
