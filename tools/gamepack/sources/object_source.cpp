// gamedata/objects.json: per object its sprite, mask, visibility, solidity and
// depth; parent and persistence from objects.def, events from the code lists.
#include <algorithm>
#include <filesystem>

#include "tools/gamepack/sources/json_source.h"
#include "tools/gamepack/sources/pack_context.h"

namespace gamepack::src {

// Builds one ObjectDesc per object of the identity lists. Sprite, mask, visibility, solidity and
// depth come from objects.json, keyed by object name. Name, persistence, parent and events come
// from the lists. The JSON pass marks each index it fills, and the second pass fails on any listed
// object left unmarked. The rule model also records which sprite each object's hit box uses.
void ReadObjects(PackContext& c) {
    const auto& list = c.id.Lists().objects;
    const std::string shown = c.Shown("objects.json");
    c.game.objects.assign(list.size(), ObjectDesc{});
    c.model.objectSprite.assign(list.size(), -1);
    std::vector<bool> seen(list.size(), false);
    if (!list.empty() || std::filesystem::exists(c.dir / "objects.json")) {
        const JsonFile file = JsonFile::Load(c.dir / "objects.json", shown);
        Fields all = file.Root().Object();
        for (auto& [name, value] : all.All()) {
            const int32_t index = c.id.Object(name);
            if (index < 0) value.Fail("unknown object \"" + name + "\" (not in objects.def)");
            seen[static_cast<size_t>(index)] = true;
            ObjectDesc& o = c.game.objects[static_cast<size_t>(index)];
            Fields f = value.Object();
            o.sprite = SpriteOrNull(c, f.Optional("sprite"));
            o.mask = SpriteOrNull(c, f.Optional("mask"));
            o.visible = f.Bool("visible", true);
            o.solid = f.Bool("solid", false);
            o.depth = f.Int("depth", 0);
            f.Done();
            // The mask takes precedence over the sprite for the hit box. Mask 3 with sprite 5
            // gives 3, mask -1 with sprite 5 gives 5, and both -1 give -1.
            c.model.objectSprite[static_cast<size_t>(index)] = o.mask >= 0 ? o.mask : o.sprite;
        }
    }
    for (size_t i = 0; i < list.size(); ++i) {
        if (!seen[i]) throw PackError(shown, list[i].name, "missing (every object of objects.def needs an entry)");
        ObjectDesc& o = c.game.objects[i];
        o.name = list[i].name;
        o.persistent = list[i].persistent;
        // Only the literal parent "none" means no parent (-1).
        o.parent = list[i].parent == "none" ? -1 : c.id.Object(list[i].parent);
        std::vector<EventEntry> events = c.id.Events()[i];
        // stable_sort orders events by type, then number, and keeps equal pairs in list order.
        std::stable_sort(events.begin(), events.end(), [](const EventEntry& a, const EventEntry& b) {
            return a.type != b.type ? a.type < b.type : a.number < b.number;
        });
        for (const EventEntry& e : events) o.events.push_back({e.type, e.number, e.codeIndex});
    }
}

}  // namespace gamepack::src
