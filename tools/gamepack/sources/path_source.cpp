// gamedata/paths.json: one path per entry of paths.def.
#include <filesystem>

#include "tools/gamepack/sources/json_source.h"
#include "tools/gamepack/sources/pack_context.h"

namespace gamepack::src {

// Builds one PathDesc per path of the identity lists from paths.json, keyed by path name. A name
// not in the lists fails, and after reading, any listed path without an entry fails. Each entry
// gives a smooth flag (kind 1, else 0), a closed flag, a precision from 0 to 8 defaulting to 4,
// and at least one point.
void ReadPaths(PackContext& c) {
    const auto& list = c.id.Lists().paths;
    const std::string shown = c.Shown("paths.json");
    c.game.paths.assign(list.size(), PathDesc{});
    std::vector<bool> seen(list.size(), false);
    // With no paths listed and no file, nothing is read. An empty list with a file still rejects
    // every entry in that file.
    if (list.empty() && !std::filesystem::exists(c.dir / "paths.json")) return;
    const JsonFile file = JsonFile::Load(c.dir / "paths.json", shown);
    Fields all = file.Root().Object();
    for (auto& [name, value] : all.All()) {
        const int32_t index = c.id.Path(name);
        if (index < 0) value.Fail("unknown path \"" + name + "\" (not in paths.def)");
        seen[static_cast<size_t>(index)] = true;
        Fields f = value.Object();
        PathDesc& p = c.game.paths[static_cast<size_t>(index)];
        p.name = name;
        p.kind = f.Bool("smooth", false) ? 1 : 0;
        p.closed = f.Bool("closed", false);
        p.precision = f.Int("precision", 4, 0, 8);
        for (const Value& point : f.Required("points").Array(1)) {
            // A point is [x, y] or [x, y, speed], and a two-element point keeps PathPointDesc's
            // default speed.
            const std::vector<Value> xys = point.Array(2, 3);
            PathPointDesc pt;
            pt.x = static_cast<float>(xys[0].Number(-1e7, 1e7));
            pt.y = static_cast<float>(xys[1].Number(-1e7, 1e7));
            if (xys.size() == 3) pt.speed = static_cast<float>(xys[2].Number(0.0, 1e6));
            p.points.push_back(pt);
        }
        f.Done();
    }
    for (size_t i = 0; i < list.size(); ++i)
        if (!seen[i]) throw PackError(shown, list[i].name, "missing (every path of paths.def needs an entry)");
}

}  // namespace gamepack::src
