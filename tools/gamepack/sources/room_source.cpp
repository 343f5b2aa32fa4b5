// gamedata/rooms/<Name>.json (one per room of rooms.def): size, views,
// layers and instances by name, repeat blocks expanded in place, instance ids
// given in order and creation code bound to the ROOMCODE entries.
#include <algorithm>
#include <filesystem>

#include "tools/gamepack/sources/json_source.h"
#include "tools/gamepack/sources/pack_context.h"

namespace gamepack::src {

namespace {

// Instance ids count up from here across all rooms in room order, and the header records the last
// one given.
constexpr int32_t kFirstInstanceId = 100001;

// One element of an instances or sprites array after repeat blocks are
// expanded: the value to read and the offset of its copy.
struct Placed {
    Value value;
    // Offset added to the element's own x and y.
    int32_t dx = 0, dy = 0;
    int32_t copy = -1;  // the copy number within its repeat block, -1 outside one
    std::string where;  // key path for messages about the element as a whole
};

// Elements that are not objects, or that lack a repeat key, pass through with no offset. A repeat
// block becomes count copies of its template, with copy k at column k % columns and row k /
// columns. Example: count 5, columns 2, step_x 16 and step_y 8 give offsets (0,0), (16,0), (0,8),
// (16,8) and (0,16).
std::vector<Placed> Expand(const std::vector<Value>& elements) {
    std::vector<Placed> out;
    for (const Value& e : elements) {
        if (!e.IsObject() || !e.Object().Has("repeat")) {
            out.push_back({e, 0, 0, -1, e.Path()});
            continue;
        }
        Fields f = e.Object();
        Fields r = f.Required("repeat").Object();
        const int32_t count = r.RequiredInt("count", 1, 100000);
        // columns defaults to count, so without it every copy lies in one row.
        const int32_t columns = r.Int("columns", count, 1, 100000);
        const int32_t stepX = r.Int("step_x", 0, -100000, 100000);
        const int32_t stepY = r.Int("step_y", 0, -100000, 100000);
        r.Done();
        // Expansion covers only the top-level array, so the template is not expanded again.
        const Value templ = f.Required("template");
        f.Done();
        for (int32_t k = 0; k < count; ++k)
            out.push_back({templ, (k % columns) * stepX, (k / columns) * stepY, k,
                           e.Path() + " (copy " + std::to_string(k) + ")"});
    }
    return out;
}

int32_t SpeedType(Fields& f) {
    // per_frame gives 1 and per_second, the default, gives 0.
    return f.Word("speed_type", "per_second", {"per_second", "per_frame"}) == "per_frame" ? 1 : 0;
}

// Name and kind word of each layer read so far in the current room. They are used to reject
// duplicate names and to pick an instance's layer.
struct LayerInfo {
    std::string name;
    std::string kind;
};

// Reads one layer into room.layers and appends its info to infos. Both lists keep the same order,
// so an index into infos is an index into room.layers. nextLayerId is shared by all rooms, so
// layer ids never repeat across the game.
void ReadLayer(PackContext& c, const Value& v, RoomDesc& room, std::vector<LayerInfo>& infos, int32_t* nextLayerId) {
    Fields f = v.Object();
    RoomLayerDesc l;
    const Value nameValue = f.Required("name");
    l.name = LayerName(c, nameValue);
    // The duplicate check compares names after LayerName has resolved them.
    for (const LayerInfo& other : infos)
        if (other.name == l.name) nameValue.Fail("the room has a layer \"" + l.name + "\" already");
    const std::string kind = f.Required("kind").Word({"instances", "background", "assets", "tiles"});
    l.id = (*nextLayerId)++;
    l.depth = f.RequiredInt("depth");
    l.visible = f.Bool("visible", true);
    l.x = static_cast<float>(f.Number("x", 0.0, -1e7, 1e7));
    l.y = static_cast<float>(f.Number("y", 0.0, -1e7, 1e7));
    l.hspeed = static_cast<float>(f.Number("speed_x", 0.0, -1e5, 1e5));
    l.vspeed = static_cast<float>(f.Number("speed_y", 0.0, -1e5, 1e5));
    // Layer types: background 1, instances 2, assets 3, tiles 4.
    if (kind == "instances") {
        l.type = 2;
    } else if (kind == "background") {
        l.type = 1;
        // The element's own visibility, apart from its layer's: a layer the
        // room starts hidden shows its background as soon as code shows it.
        l.bgVisible = f.Bool("element_visible", true);
        l.bgSprite = SpriteOrNull(c, f.Optional("sprite"));
        l.bgColour = f.ColourWord("colour", "#FFFFFF");
        l.htiled = f.Bool("tile_x", false);
        l.vtiled = f.Bool("tile_y", false);
        l.stretch = f.Bool("stretch", false);
        l.bgForeground = f.Bool("foreground", false);
        l.bgImageIndex = static_cast<float>(f.Number("image_index", 0.0, 0.0, 1e6));
        l.bgImageSpeed = static_cast<float>(f.Number("image_speed", 0.0, -1e4, 1e4));
        l.bgSpeedType = SpeedType(f);
    } else if (kind == "assets") {
        l.type = 3;
        std::vector<Value> sprites;
        // An assets layer without sprites is allowed and stays empty.
        if (std::optional<Value> list = f.Optional("sprites")) sprites = list->Array();
        for (const Placed& p : Expand(sprites)) {
            Fields s = p.value.Object();
            LayerSpriteDesc d;
            d.sprite = SpriteName(c, s.Required("sprite"));
            d.x = s.RequiredInt("x", -100000, 100000) + p.dx;
            d.y = s.RequiredInt("y", -100000, 100000) + p.dy;
            const std::optional<Value> name = s.Optional("name");
            // A given name gets _k inside a repeat copy, so "tree" in copy 2 becomes "tree_2".
            // Without a name, the layer name and the sprite's position are used, so the fourth
            // sprite of layer "Assets" becomes "Assets_3".
            d.name = name ? name->String() + (p.copy >= 0 ? "_" + std::to_string(p.copy) : "")
                          : l.name + "_" + std::to_string(l.sprites.size());
            d.xscale = static_cast<float>(s.Number("scale_x", 1.0, -1e4, 1e4));
            d.yscale = static_cast<float>(s.Number("scale_y", 1.0, -1e4, 1e4));
            d.angle = static_cast<float>(s.Number("rotation", 0.0, -1e6, 1e6));
            d.colour = s.ColourWord("colour", "#FFFFFF");
            d.imageIndex = static_cast<float>(s.Number("image_index", 0.0, 0.0, 1e6));
            d.imageSpeed = static_cast<float>(s.Number("image_speed", 0.0, -1e4, 1e4));
            d.speedType = SpeedType(s);
            s.Done();
            l.sprites.push_back(d);
        }
    } else {
        l.type = 4;
        const Value tilesetValue = f.Required("tileset");
        // The tileset's position in c.tilesets is also its index into c.game.backgrounds, which
        // supplies the tile count.
        l.tileset = IndexOf(c.tilesets, tilesetValue.String());
        if (l.tileset < 0)
            tilesetValue.Fail("unknown tileset \"" + tilesetValue.String() + "\" (not in tilesets.json)");
        const int32_t count = c.game.backgrounds[static_cast<size_t>(l.tileset)].tileCount;
        const std::vector<Value> rows = f.Required("rows").Array(1);
        l.tilemapHeight = static_cast<int32_t>(rows.size());
        for (const Value& row : rows) {
            const std::vector<Value> cells = row.Array(1);
            // The first row fixes the width, and every later row must match it. Cells are stored
            // row by row, so cell (x, y) sits at y * width + x.
            if (&row == &rows.front()) l.tilemapWidth = static_cast<int32_t>(cells.size());
            if (static_cast<int32_t>(cells.size()) != l.tilemapWidth)
                row.Fail("expected " + std::to_string(l.tilemapWidth) + " cells like the first row, found " +
                         std::to_string(cells.size()));
            // Each cell is read in the range 0 to count - 1, for example 0 to 63 for a tileset of
            // 64 tiles.
            for (const Value& cell : cells) l.cells.push_back(static_cast<uint32_t>(cell.Int(0, count - 1)));
        }
    }
    f.Done();
    // infos grows only after the layer was read in full, keeping it in step with room.layers.
    infos.push_back({l.name, kind});
    room.layers.push_back(std::move(l));
}

}  // namespace

void ReadRooms(PackContext& c) {
    const auto& list = c.id.Lists().rooms;
    c.game.rooms.assign(list.size(), RoomDesc{});
    c.model.rooms.assign(list.size(), RoomFact{});
    {
        // Before any room is read, every .json file in rooms/ must name a listed room. Sorting
        // makes the reported stray the same on every run. A missing or unreadable rooms folder
        // yields no files rather than an error.
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(c.dir / "rooms", ec))
            for (const auto& e : std::filesystem::directory_iterator(c.dir / "rooms", ec)) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& p : files)
            if (p.extension() == ".json" && c.id.Room(p.stem().string()) < 0)
                throw PackError(c.Shown("rooms/" + p.filename().string()), "",
                                "\"" + p.stem().string() + "\" is not in rooms.def");
    }
    // Both counters continue from room to room rather than restarting.
    int32_t nextId = kFirstInstanceId;
    int32_t nextLayerId = 1;
    for (size_t ri = 0; ri < list.size(); ++ri) {
        const auto roomIndex = static_cast<int32_t>(ri);
        const std::string relative = "rooms/" + list[ri].name + ".json";
        const std::string shown = c.Shown(relative);
        if (!std::filesystem::exists(c.dir / relative))
            throw PackError(shown, "", "missing (every room of rooms.def needs a source)");
        const JsonFile file = JsonFile::Load(c.dir / relative, shown);
        Fields f = file.Root().Object();
        RoomDesc& r = c.game.rooms[ri];
        RoomFact& fact = c.model.rooms[ri];
        fact.name = r.name = list[ri].name;
        fact.file = shown;
        r.caption = f.String("caption", "");
        r.width = f.RequiredInt("width", 1, 1000000);
        r.height = f.RequiredInt("height", 1, 1000000);
        r.speed = f.Int("speed", 60, 1, 10000);
        r.persistent = f.Bool("persistent", false);
        r.colour = f.ColourWord("colour", "#000000");
        r.showColour = f.Bool("show_colour", true);
        // bind resolves a ROOMCODE number for this room, fails when the lists have none, and
        // records (room, n, preCreate) for the rule checks. Room and instance creation code pass
        // false, and pre-creation code passes true.
        auto bind = [&](const Value& v, bool preCreate) {
            const int32_t n = v.Int(0);
            const int32_t code = c.id.RoomCode(roomIndex, n, preCreate);
            if (code < 0)
                v.Fail("no ROOMCODE(" + r.name + ", " + std::to_string(n) + ", " +
                       (preCreate ? "PreCreate" : "Create") + ") in the code lists");
            c.model.boundRoomCodes.insert({roomIndex, n, preCreate});
            return code;
        };
        if (std::optional<Value> code = f.Optional("creation_code")) r.creationCode = bind(*code, false);
        const bool viewsEnabled = f.Bool("views_enabled", false);
        const bool clearViews = f.Bool("clear_views", false);
        const bool clearDisplay = f.Bool("clear_display", true);
        // Bit 1 means views enabled, bit 2 means clear views, and bit 4 is set when clear_display
        // is false. The defaults give 0, while views_enabled true with clear_display false gives
        // 5.
        r.flags = (viewsEnabled ? 1u : 0u) | (clearViews ? 2u : 0u) | (clearDisplay ? 0u : 4u);
        if (std::optional<Value> views = f.Optional("views")) {
            // At most 8 views are allowed, and an empty array is accepted.
            for (const Value& v : views->Array(0, 8)) {
                Fields vf = v.Object();
                RoomViewDesc d;
                d.visible = vf.Bool("visible", true);
                d.xview = vf.Int("x", 0);
                d.yview = vf.Int("y", 0);
                d.wview = vf.RequiredInt("width", 1);
                d.hview = vf.RequiredInt("height", 1);
                d.xport = vf.Int("port_x", 0);
                d.yport = vf.Int("port_y", 0);
                // The port size defaults to the view size.
                d.wport = vf.Int("port_width", d.wview, 1);
                d.hport = vf.Int("port_height", d.hview, 1);
                d.hborder = vf.Int("border_x", 32);
                d.vborder = vf.Int("border_y", 32);
                d.hspeed = vf.Int("speed_x", -1);
                d.vspeed = vf.Int("speed_y", -1);
                d.object = ObjectOrNull(c, vf.Optional("follow"));
                vf.Done();
                r.views.push_back(d);
            }
        }
        std::vector<LayerInfo> layers;
        for (const Value& l : f.Required("layers").Array(1)) ReadLayer(c, l, r, layers, &nextLayerId);
        for (const LayerInfo& l : layers) fact.layers.push_back(l.name);
        // opaqueFill takes the colour's top byte as the alpha and requires 255. It also needs a
        // visible background layer and element with no sprite.
        for (const RoomLayerDesc& l : r.layers)
            fact.layerFacts.push_back(
                {l.name, l.depth, l.visible,
                 l.type == 1 && l.visible && l.bgVisible && l.bgSprite < 0 && (l.bgColour >> 24) == 0xFFu});

        std::vector<Value> instances;
        if (std::optional<Value> list2 = f.Optional("instances")) instances = list2->Array();
        for (const Placed& p : Expand(instances)) {
            Fields i = p.value.Object();
            RoomInstanceDesc d;
            d.object = ObjectName(c, i.Required("object"));
            d.x = i.RequiredInt("x", -1000000, 1000000) + p.dx;
            d.y = i.RequiredInt("y", -1000000, 1000000) + p.dy;
            // layers.size() stands for no layer found.
            size_t layer = layers.size();
            if (std::optional<Value> lv = i.Optional("layer")) {
                const std::string name = LayerName(c, *lv);
                // Layer names are unique within a room, so at most one k matches.
                for (size_t k = 0; k < layers.size(); ++k)
                    if (layers[k].name == name) layer = k;
                if (layer == layers.size()) lv->Fail("the room has no layer \"" + name + "\"");
                if (layers[layer].kind != "instances") lv->Fail("the layer \"" + name + "\" is not an instances layer");
            } else {
                // Without a layer key, the instance goes to the first instances layer, and the
                // loop stops once one is found.
                for (size_t k = 0; k < layers.size() && layer == layers.size(); ++k)
                    if (layers[k].kind == "instances") layer = k;
                // Thrown directly with p.where, since no single value is at fault.
                if (layer == layers.size())
                    throw PackError(shown, p.where, "the room has no instances layer to put the instance on");
            }
            d.xscale = static_cast<float>(i.Number("scale_x", 1.0, -1e4, 1e4));
            d.yscale = static_cast<float>(i.Number("scale_y", 1.0, -1e4, 1e4));
            d.angle = static_cast<float>(i.Number("rotation", 0.0, -1e6, 1e6));
            d.colour = i.ColourWord("colour", "#FFFFFF");
            d.imageIndex = i.Int("image_index", 0, 0, 1000000);
            d.imageSpeed = static_cast<float>(i.Number("image_speed", 1.0, -1e4, 1e4));
            if (std::optional<Value> code = i.Optional("creation_code")) d.creationCode = bind(*code, false);
            if (std::optional<Value> code = i.Optional("pre_creation_code")) d.preCreationCode = bind(*code, true);
            i.Done();
            // The id is given only after every field was read, so ids follow source order.
            d.id = nextId++;
            r.instances.push_back(d);
            // The layer stores the instance id, not its position in r.instances.
            r.layers[layer].instances.push_back(d.id);
            // The key path lets rule messages point at the instance or its repeat copy.
            fact.instances.push_back({d.object, d.x, d.y, d.xscale, d.yscale, p.where});
        }
        f.Done();
    }
    // With no instances in any room, this is 100000, one below the first id.
    c.game.header.lastInstanceId = nextId - 1;
}

}  // namespace gamepack::src
