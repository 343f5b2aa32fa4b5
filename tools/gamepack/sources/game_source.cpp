// gamedata/game.json: the header, the options, the texture and audio groups.
#include "tools/gamepack/sources/json_source.h"
#include "tools/gamepack/sources/pack_context.h"

namespace gamepack::src {

// Linear search that returns the position of the first equal name, or -1 when none matches; for
// example, {"Default", "ui"} with "ui" gives 1.
int32_t IndexOf(const std::vector<std::string>& names, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int32_t>(i);
    return -1;
}

// Turns a string value into an object index through the identity maps. An unknown name throws
// through Value::Fail, which is noreturn and carries the value's file and key path, so -1 never
// comes back from here.
int32_t ObjectName(const PackContext& c, const Value& v) {
    const std::string name = v.String();
    const int32_t i = c.id.Object(name);
    if (i < 0) v.Fail("unknown object \"" + name + "\"");
    return i;
}

int32_t SpriteName(const PackContext& c, const Value& v) {
    const std::string name = v.String();
    const int32_t i = c.id.Sprite(name);
    if (i < 0) v.Fail("unknown sprite \"" + name + "\"");
    return i;
}

// An absent key and a JSON null both mean no sprite and give -1. Only a present, non-null value
// must name a known sprite.
int32_t SpriteOrNull(const PackContext& c, const std::optional<Value>& v) {
    return !v || v->IsNull() ? -1 : SpriteName(c, *v);
}

int32_t ObjectOrNull(const PackContext& c, const std::optional<Value>& v) {
    return !v || v->IsNull() ? -1 : ObjectName(c, *v);
}

// Returns the name itself rather than an index, because layers are kept as a name set (HasLayer)
// with no position.
std::string LayerName(const PackContext& c, const Value& v) {
    const std::string name = v.String();
    if (!c.id.HasLayer(name)) v.Fail("unknown layer \"" + name + "\" (not in layers.def)");
    return name;
}

// An absent key picks group 0, the first texture group ("Default" when game.json lists none).
// c.textureGroups must already be filled by ReadGame before this is called.
int32_t TextureGroupOrDefault(const PackContext& c, const std::optional<Value>& v) {
    if (!v) return 0;
    const std::string name = v->String();
    const int32_t i = IndexOf(c.textureGroups, name);
    if (i < 0) v->Fail("unknown texture group \"" + name + "\" (not in game.json texture_groups)");
    return i;
}

namespace {

// An absent key gives the fallback list. A present key must be an array of at least one distinct,
// non-empty string, so index 0 always exists either way.
std::vector<std::string> GroupNames(Fields& f, const char* key, const std::vector<std::string>& fallback) {
    const std::optional<Value> v = f.Optional(key);
    if (!v) return fallback;
    std::vector<std::string> names;
    for (const Value& e : v->Array(1)) {
        const std::string name = e.String();
        if (name.empty()) e.Fail("expected a group name, found an empty string");
        if (IndexOf(names, name) >= 0) e.Fail("the group \"" + name + "\" is listed twice");
        names.push_back(name);
    }
    return names;
}

}  // namespace

// Reads game.json into the header and options, then sets the texture and audio group lists that
// later lookups index into. c.images gets one slot per texture group, and roomOrder lists every
// room of rooms.def in list order.
void ReadGame(PackContext& c) {
    const JsonFile file = JsonFile::Load(c.dir / "game.json", c.Shown("game.json"));
    Fields f = file.Root().Object();
    HeaderDesc& h = c.game.header;
    h.version = 15;
    h.majorVersion = 2;
    h.gameName = h.projectName = f.RequiredString("name");
    h.displayName = f.String("display_name", h.gameName);
    h.configName = f.String("config", "Default");
    h.gameId = f.Int("game_id", 0);
    h.windowWidth = f.Int("window_width", 1280, 1, 16384);
    h.windowHeight = f.Int("window_height", 720, 1, 16384);
    h.gameSpeed = static_cast<float>(f.Number("game_speed", 60.0, 1.0, 1000.0));
    h.steamAppId = static_cast<uint32_t>(f.Int("steam_app_id", 0, 0));
    // The flag is stored inverted: "debug_output": true gives 0, and an absent key gives 1.
    h.debugOutputDisabled = f.Bool("debug_output", false) ? 0 : 1;
    const bool fullscreen = f.Bool("start_fullscreen", false);
    // Bit 0 is start_fullscreen, 1 vsync, 6 resizable, 7 f11_fullscreen (on unless turned off) and
    // 15 object_model. For example, start_fullscreen and vsync alone give 0x83, because
    // f11_fullscreen defaults to true.
    h.infoFlags = (fullscreen ? 1u : 0u) | (f.Bool("vsync", false) ? 1u << 1 : 0u) |
                  (f.Bool("resizable", false) ? 1u << 6 : 0u) | (f.Bool("f11_fullscreen", true) ? 1u << 7 : 0u) |
                  (f.Bool("object_model", false) ? 1u << 15 : 0u);

    OptionsDesc o;
    o.flags = (fullscreen ? 1ull : 0ull) | 1ull << 2;  // the new audio engine, always
    // These defaults hold when there is no options object, so bit 4 (show_cursor) is still set
    // then.
    bool showCursor = true, abortOnErrors = false, variableDefault = false;
    if (std::optional<Value> options = f.Optional("options")) {
        Fields of = options->Object();
        showCursor = of.Bool("show_cursor", true);
        abortOnErrors = of.Bool("abort_on_all_errors", false);
        variableDefault = of.Bool("variable_default", false);
        // Masking keeps the low 24 bits of the 0xAABBGGRR word, which are blue, green and red, and
        // drops alpha; the default #FFFFFF gives 0xFFFFFF.
        o.windowColour = static_cast<int32_t>(of.ColourWord("window_colour", "#FFFFFF") & 0xFFFFFFu);
        if (std::optional<Value> constants = of.Optional("constants"))
            for (auto& [name, value] : constants->Object().All()) o.constants.emplace_back(name, value.String());
        // Fails on any key in options other than the ones read above.
        of.Done();
    }
    o.flags |= (showCursor ? 1ull << 4 : 0ull) | (abortOnErrors ? 1ull << 21 : 0ull) |
               (variableDefault ? 1ull << 22 : 0ull);
    c.game.options = o;

    c.textureGroups = GroupNames(f, "texture_groups", {"Default"});
    c.audioGroups = GroupNames(f, "audio_groups", {"audiogroup_default"});
    // Runs after every allowed top-level key has been read, so any other key in game.json is an
    // error.
    f.Done();

    // Replaces any earlier contents with one empty image list per texture group.
    c.images.assign(c.textureGroups.size(), {});
    c.game.audioGroups.clear();
    for (const std::string& g : c.audioGroups) c.game.audioGroups.push_back({g});
    h.roomOrder.clear();
    for (size_t i = 0; i < c.id.Lists().rooms.size(); ++i) h.roomOrder.push_back(static_cast<int32_t>(i));
}

}  // namespace gamepack::src
