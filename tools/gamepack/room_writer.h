// Writer of the room chunk ("ROOM").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepack/form_writer.h"

namespace gamepack {

struct RoomInstanceDesc {
    int32_t x = 0;
    int32_t y = 0;
    int32_t object = 0;
    int32_t id = 100001;
    int32_t creationCode = -1;
    float xscale = 1.0f;
    float yscale = 1.0f;
    float imageSpeed = 1.0f;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFF;
    float angle = 0.0f;
    int32_t preCreationCode = -1;
};

struct RoomBackgroundDesc {
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;
    int32_t x = 0, y = 0;
    bool tileX = true, tileY = true;
    int32_t hspeed = 0, vspeed = 0;
    bool stretch = false;
};

struct RoomViewDesc {
    bool visible = false;
    int32_t xview = 0, yview = 0, wview = 640, hview = 480;
    int32_t xport = 0, yport = 0, wport = 640, hport = 480;
    int32_t hborder = 32, vborder = 32;
    int32_t hspeed = -1, vspeed = -1;
    int32_t object = -1;
};

// The 48-byte tile record (rooms and asset layers).
struct RoomTileDesc {
    int32_t x = 0, y = 0;
    int32_t background = -1;
    int32_t left = 0, top = 0, width = 16, height = 16;
    int32_t depth = 0;
    int32_t id = 10000001;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
};

// The 44-byte sprite record of an asset layer.
struct LayerSpriteDesc {
    std::string name;
    int32_t sprite = -1;
    int32_t x = 0, y = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;
    float imageIndex = 0.0f;
    float angle = 0.0f;
};

// One layer record: type 1 background, 2 instances, 3 assets, 4 tilemap;
// any other type is written with its header only.
struct RoomLayerDesc {
    std::string name;  // empty: no name (offset 0)
    int32_t id = 0;
    int32_t type = 2;
    int32_t depth = 0;
    float x = 0.0f, y = 0.0f, hspeed = 0.0f, vspeed = 0.0f;
    bool visible = true;
    // Background.
    bool bgVisible = true, bgForeground = false;
    int32_t bgSprite = -1;
    bool htiled = false, vtiled = false, stretch = false;
    uint32_t bgColour = 0xFFFFFFFF;
    float bgImageIndex = 0.0f, bgImageSpeed = 0.0f;
    int32_t bgSpeedType = 0;
    // Instances.
    std::vector<int32_t> instances;
    // Assets.
    std::vector<RoomTileDesc> tiles;
    std::vector<LayerSpriteDesc> sprites;
    // Tilemap.
    int32_t tileset = -1;
    int32_t tilemapWidth = 0, tilemapHeight = 0;
    std::vector<uint32_t> cells;
};

struct RoomDesc {
    bool present = true;  // false: offset 0, no room at this index
    std::string name;
    std::string caption;
    int32_t width = 640;
    int32_t height = 480;
    int32_t speed = 30;
    bool persistent = false;
    uint32_t colour = 0;
    bool showColour = true;
    int32_t creationCode = -1;
    // Bits 0-2 the view flags; bits 16 and up the room format version,
    // raised to 2 when the room has layers.
    uint32_t flags = 0;
    std::vector<RoomBackgroundDesc> backgrounds;
    std::vector<RoomViewDesc> views;
    std::vector<RoomInstanceDesc> instances;
    std::vector<RoomTileDesc> tiles;
    // The physics fields (written for header format version 6 and later).
    bool physicsFields = true;
    bool physicsWorld = false;
    float gravityX = 0.0f, gravityY = 10.0f;
    float pixelsToMetres = 0.1f;
    std::vector<RoomLayerDesc> layers;
};

void WriteROOM(FormWriter& w, const std::vector<RoomDesc>& rooms);

}  // namespace gamepack
