// What the source readers share while one game is packed: the identity, the
// description being filled, the images waiting to be packed, and the facts
// the rule table checks (PackModel).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tools/gamepack/game_writer.h"
#include "tools/gamepack/sources/identity.h"
#include "tools/gamepack/texture_packer.h"

namespace gamepack::src {

// ---- Facts for the rule table ----------------------------------------------

struct InstanceFact {
    int32_t object = 0;
    int32_t x = 0, y = 0;
    double scaleX = 1.0, scaleY = 1.0;
    std::string path;  // key path in the room file
};

// A layer as the rules see it: whether it is drawn at the start, and
// whether it then covers the whole view with one opaque colour (a visible
// background with no sprite and an alpha of 255), hiding every layer behind.
struct LayerFact {
    std::string name;
    int32_t depth = 0;
    bool visible = true;
    bool opaqueFill = false;
};

struct RoomFact {
    std::string name;
    std::string file;
    std::vector<std::string> layers;
    std::vector<LayerFact> layerFacts;  // the same layers, in the same order
    std::vector<InstanceFact> instances;
};

struct SpriteFact {
    std::string file;
    int32_t frames = 0;
    int32_t width = 0, height = 0, xOrigin = 0, yOrigin = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // the box, inclusive
};

struct ShaderFact {
    std::string file;
    std::vector<std::string> uniforms;  // in order of declaration, vertex file first
};

struct PackModel {
    const Identity* identity = nullptr;
    std::vector<RoomFact> rooms;        // by room index
    std::vector<SpriteFact> sprites;    // by sprite index
    std::vector<int32_t> objectSprite;  // by object index: the sprite its hit box comes from (-1 none)
    std::vector<ShaderFact> shaders;    // by shader index
    std::set<std::tuple<int32_t, int32_t, bool>> boundRoomCodes;  // (room, n, preCreate)
};

// ---- The state of one pack -------------------------------------------------

struct PendingImage {
    enum class Owner { Sprite, Tileset, Font };
    RgbaImage image;
    Owner owner = Owner::Sprite;
    int32_t index = 0;  // sprite, tileset or font index
    int32_t frame = 0;
};

struct BundleFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

struct PackContext {
    PackContext(std::filesystem::path d, std::string s, const Identity& i)
        : dir(std::move(d)), shown(std::move(s)), id(i) {
        model.identity = &id;
    }
    std::filesystem::path dir;  // the gamedata folder
    std::string shown;          // how messages name it
    const Identity& id;
    GameDescription game;
    PackModel model;
    std::vector<BundleFile> files;

    std::vector<std::string> textureGroups = {"Default"};
    std::vector<std::string> audioGroups = {"audiogroup_default"};
    std::vector<std::vector<PendingImage>> images;  // by texture group
    std::vector<std::string> tilesets;              // by tileset index

    std::string Shown(const std::string& relative) const { return shown + "/" + relative; }
};

// The readers, one per source kind, in the order the pack runs them. Each
// throws PackError on the first mistake.
void ReadGame(PackContext& c);      // game.json
void ReadObjects(PackContext& c);   // objects.json
void ReadSprites(PackContext& c);   // sprites/<name>.json
void ReadTilesets(PackContext& c);  // tilesets.json
void ReadFonts(PackContext& c);     // fonts.json
void ReadSounds(PackContext& c);    // sounds.json
void ReadPaths(PackContext& c);     // paths.json
void ReadShaders(PackContext& c);   // shaders/<name>.vsh, .fsh
void ReadExtensions(PackContext& c);  // extensions.json (optional)
void ReadRooms(PackContext& c);     // rooms/<Name>.json

class Value;

// Names resolved through the identity lists; an unknown name fails with
// "unknown <kind> "<name>"". The OrNull forms take null (and an absent
// key) as -1.
int32_t ObjectName(const PackContext& c, const Value& v);
int32_t SpriteName(const PackContext& c, const Value& v);
int32_t SpriteOrNull(const PackContext& c, const std::optional<Value>& v);
int32_t ObjectOrNull(const PackContext& c, const std::optional<Value>& v);
std::string LayerName(const PackContext& c, const Value& v);
int32_t TextureGroupOrDefault(const PackContext& c, const std::optional<Value>& v);

// The index of a name in a list of names (texture groups, audio groups,
// tilesets); -1 when absent.
int32_t IndexOf(const std::vector<std::string>& names, const std::string& name);

}  // namespace gamepack::src
