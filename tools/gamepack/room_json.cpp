/*
 * Builds a RoomDesc from one parsed JSON room. Scalar keys are read through small helpers that
 * take a fallback, so a missing key gets the default written at its call. The "views", "instances"
 * and "layers" arrays become view, instance and layer records, and each layer is filled by Layer.
 * Reading stops with an error when a list key is not an array or a layer type is unknown; the
 * records filled before that point stay in the RoomDesc. The room format version bits of flags are
 * not set here, and WriteROOM raises them when layers are present.
 */
#include "tools/gamepack/room_json.h"

namespace gamepack {

namespace {

// The number becomes int32_t through a plain cast. The fallback is passed to NumberOr, which gives
// back a double.
int32_t Int(const JsonValue& j, const char* key, int32_t fallback) {
    return static_cast<int32_t>(j.NumberOr(key, fallback));
}
float Float(const JsonValue& j, const char* key, float fallback) { return static_cast<float>(j.NumberOr(key, fallback)); }
uint32_t Colour(const JsonValue& j, const char* key, uint32_t fallback) {
    return static_cast<uint32_t>(j.NumberOr(key, fallback));
}
// Only a JSON boolean counts. A key holding any other kind, such as the number 1, gives the
// fallback.
bool Flag(const JsonValue& j, const char* key, bool fallback) {
    const JsonValue* v = j.Get(key);
    return v && v->kind == JsonValue::Kind::Bool ? v->boolean : fallback;
}

// The array member `key` (empty when absent); false when it is not an array.
bool Items(const JsonValue& j, const char* key, const std::vector<JsonValue>** out, std::string* error) {
    // Static, so the pointer handed back for an absent key stays valid after the call. A missing
    // list then reads as an empty one and is not an error.
    static const std::vector<JsonValue> kNone;
    const JsonValue* v = j.Get(key);
    *out = &kNone;
    if (!v) return true;
    if (v->kind != JsonValue::Kind::Array) {
        *error = std::string("\"") + key + "\" is not an array";
        return false;
    }
    *out = &v->items;
    return true;
}

// Every key of a tile is optional. The defaults match RoomTileDesc, so an empty object gives the
// default 16x16 tile.
RoomTileDesc Tile(const JsonValue& j) {
    RoomTileDesc t;
    t.x = Int(j, "x", 0);
    t.y = Int(j, "y", 0);
    t.background = Int(j, "background", -1);
    t.left = Int(j, "left", 0);
    t.top = Int(j, "top", 0);
    t.width = Int(j, "width", 16);
    t.height = Int(j, "height", 16);
    t.depth = Int(j, "depth", 0);
    t.id = Int(j, "id", 10000001);
    t.xscale = Float(j, "xscale", 1.0f);
    t.yscale = Float(j, "yscale", 1.0f);
    t.colour = Colour(j, "colour", 0xFFFFFFFF);
    return t;
}

// Every type-specific key is read whatever the layer type. LayerRecord later writes only the part
// that belongs to the type, so keys of other types have no effect.
bool Layer(const JsonValue& j, RoomLayerDesc* l, std::string* error) {
    l->name = j.TextOr("name", "");
    l->id = Int(j, "id", 0);
    const std::string type = j.TextOr("type", "instances");
    // The names map to the numeric types 1 to 4 that LayerRecord switches on. A missing "type"
    // means an instances layer (2).
    if (type == "background") {
        l->type = 1;
    } else if (type == "instances") {
        l->type = 2;
    } else if (type == "assets") {
        l->type = 3;
    } else if (type == "tilemap") {
        l->type = 4;
    } else {
        *error = "unknown layer type \"" + type + "\"";
        return false;
    }
    l->depth = Int(j, "depth", 0);
    l->x = Float(j, "x", 0.0f);
    l->y = Float(j, "y", 0.0f);
    l->hspeed = Float(j, "hspeed", 0.0f);
    l->vspeed = Float(j, "vspeed", 0.0f);
    l->visible = Flag(j, "visible", true);
    l->bgVisible = Flag(j, "background_visible", true);
    l->bgForeground = Flag(j, "foreground", false);
    l->bgSprite = Int(j, "sprite", -1);
    l->htiled = Flag(j, "htiled", false);
    l->vtiled = Flag(j, "vtiled", false);
    l->stretch = Flag(j, "stretch", false);
    l->bgColour = Colour(j, "colour", 0xFFFFFFFF);
    l->bgImageSpeed = Float(j, "image_speed", 0.0f);
    l->bgSpeedType = Int(j, "speed_type", 0);
    // The same items pointer is reused for each list in turn. Each Items call reassigns it before
    // the loop that reads it.
    const std::vector<JsonValue>* items = nullptr;
    if (!Items(j, "instances", &items, error)) return false;
    // Each element is read as a raw number without a kind check, and the cast truncates toward
    // zero.
    for (const JsonValue& id : *items) l->instances.push_back(static_cast<int32_t>(id.number));
    if (!Items(j, "tiles", &items, error)) return false;
    for (const JsonValue& t : *items) l->tiles.push_back(Tile(t));
    if (!Items(j, "sprites", &items, error)) return false;
    for (const JsonValue& s : *items) {
        LayerSpriteDesc d;
        d.name = s.TextOr("name", "");
        d.sprite = Int(s, "sprite", -1);
        d.x = Int(s, "x", 0);
        d.y = Int(s, "y", 0);
        d.xscale = Float(s, "xscale", 1.0f);
        d.yscale = Float(s, "yscale", 1.0f);
        d.colour = Colour(s, "colour", 0xFFFFFFFF);
        d.imageSpeed = Float(s, "image_speed", 1.0f);
        d.speedType = Int(s, "speed_type", 0);
        d.imageIndex = Float(s, "image_index", 0.0f);
        d.angle = Float(s, "angle", 0.0f);
        l->sprites.push_back(d);
    }
    // These keys matter only for a tilemap layer. "width" and "height" here size the tile grid in
    // cells, while the room's own "width" and "height" are in pixels.
    l->tileset = Int(j, "tileset", -1);
    l->tilemapWidth = Int(j, "width", 0);
    l->tilemapHeight = Int(j, "height", 0);
    if (!Items(j, "cells", &items, error)) return false;
    for (const JsonValue& c : *items) l->cells.push_back(static_cast<uint32_t>(c.number));
    return true;
}

}  // namespace

// A root value that is not an object is rejected before any field is written, so r is untouched in
// that case.
bool RoomFromJson(const JsonValue& j, RoomDesc* r, std::string* error) {
    if (j.kind != JsonValue::Kind::Object) {
        *error = "a room is not an object";
        return false;
    }
    r->name = j.TextOr("name", "");
    r->caption = j.TextOr("caption", "");
    r->width = Int(j, "width", 640);
    r->height = Int(j, "height", 480);
    r->speed = Int(j, "speed", 30);
    r->persistent = Flag(j, "persistent", false);
    r->colour = Colour(j, "colour", 0);
    r->showColour = Flag(j, "show_colour", true);
    // Bit 0 is views enabled and bit 1 is clear views. Bit 2 is set when clear_display is false,
    // so the defaults give 0. For example, views_enabled true with clear_display false gives 1 | 4
    // = 5.
    r->flags = (Flag(j, "views_enabled", false) ? 1u : 0u) | (Flag(j, "clear_views", false) ? 2u : 0u) |
               (Flag(j, "clear_display", true) ? 0u : 4u);
    const std::vector<JsonValue>* items = nullptr;
    if (!Items(j, "views", &items, error)) return false;
    for (const JsonValue& v : *items) {
        RoomViewDesc d;
        d.visible = Flag(v, "visible", false);
        d.xview = Int(v, "x", 0);
        d.yview = Int(v, "y", 0);
        d.wview = Int(v, "width", 640);
        d.hview = Int(v, "height", 480);
        d.xport = Int(v, "port_x", 0);
        d.yport = Int(v, "port_y", 0);
        // The port size falls back to the view size read just above, so those two reads must come
        // first. For example, a view 320 wide with no port_width gets a port 320 wide.
        d.wport = Int(v, "port_width", d.wview);
        d.hport = Int(v, "port_height", d.hview);
        d.hborder = Int(v, "hborder", 32);
        d.vborder = Int(v, "vborder", 32);
        d.hspeed = Int(v, "hspeed", -1);
        d.vspeed = Int(v, "vspeed", -1);
        d.object = Int(v, "object", -1);
        r->views.push_back(d);
    }
    // Only position, object and id are read. The creation codes, scale, speed, image, colour and
    // angle of each instance keep the RoomInstanceDesc defaults.
    if (!Items(j, "instances", &items, error)) return false;
    for (const JsonValue& i : *items) {
        RoomInstanceDesc d;
        d.x = Int(i, "x", 0);
        d.y = Int(i, "y", 0);
        d.object = Int(i, "object", 0);
        d.id = Int(i, "id", 100001);
        r->instances.push_back(d);
    }
    if (!Items(j, "layers", &items, error)) return false;
    for (const JsonValue& l : *items) {
        RoomLayerDesc d;
        // When one layer fails, false is returned at once and the layers before it stay in
        // r->layers.
        if (!Layer(l, &d, error)) return false;
        r->layers.push_back(d);
    }
    return true;
}

}  // namespace gamepack
