// Legacy tiles: the 48-byte stored tile record of a room (and of a legacy
// tile-list layer element) and the run-time tile a live room draws.
#pragma once

#include <cstdint>

struct RoomTileRecord {
    int32_t x = 0, y = 0;
    int32_t backgroundIndex = -1;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t depth = 0;
    int32_t id = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;  // blend in the low 24 bits, alpha 0-255 in the top byte
};

struct RoomTile {
    float x = 0.0f, y = 0.0f;
    int32_t backgroundIndex = -1;
    int32_t left = 0, top = 0, width = 0, height = 0;
    float depth = 0.0f;
    int32_t id = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
    bool visible = true;
};

// The run-time tile a stored record makes: positions and depth as floats,
// blend and alpha split from the colour, visible.
inline RoomTile RoomTile_FromRecord(const RoomTileRecord& r) {
    RoomTile t;
    t.x = static_cast<float>(r.x);
    t.y = static_cast<float>(r.y);
    t.backgroundIndex = r.backgroundIndex;
    t.left = r.left;
    t.top = r.top;
    t.width = r.width;
    t.height = r.height;
    t.depth = static_cast<float>(r.depth);
    t.id = r.id;
    t.xscale = r.xscale;
    t.yscale = r.yscale;
    t.blend = r.colour & 0xFFFFFFu;
    t.alpha = static_cast<float>(r.colour >> 24) / 255.0f;
    t.visible = true;
    return t;
}
