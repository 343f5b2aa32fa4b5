/*
 * Writes the path table in two passes: first the count and one offset word per path, with 0 for an
 * absent slot, then the record of each present path at its label. The entries vector is sized to
 * the path list so that label i always belongs to path i, and absent slots keep an unused default
 * label.
 */
#include "tools/gamepack/path_writer.h"

namespace gamepack {

void WritePATH(FormWriter& w, const std::vector<PathDesc>& paths) {
    w.BeginChunk("PATH");
    w.U32(static_cast<uint32_t>(paths.size()));
    std::vector<Label> entries(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].present) {
            entries[i] = w.NewLabel();
            w.LabelRef(entries[i]);
        } else {
            w.U32(0);
        }
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        const PathDesc& p = paths[i];
        if (!p.present) continue;
        w.Place(entries[i]);
        w.StringRef(p.name);
        w.I32(p.kind);
        w.I32(p.closed ? 1 : 0);
        w.I32(p.precision);
        w.U32(static_cast<uint32_t>(p.points.size()));
        for (const PathPointDesc& pt : p.points) {
            w.F32(pt.x);
            w.F32(pt.y);
            w.F32(pt.speed);
        }
    }
}

}  // namespace gamepack
