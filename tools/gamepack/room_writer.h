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
    int32_t index = -1;
    int32_t x = 0, y = 0;
    int32_t hspeed = 0, vspeed = 0;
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
    uint32_t flags = 0;
    std::vector<RoomBackgroundDesc> backgrounds;
    std::vector<RoomInstanceDesc> instances;
};

// Entries carry the physics fields (format version 6 and later) and no layers.
void WriteROOM(FormWriter& w, const std::vector<RoomDesc>& rooms);

}  // namespace gamepack
