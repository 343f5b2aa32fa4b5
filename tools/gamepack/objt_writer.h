// Writer of the object chunk ("OBJT").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepack/form_writer.h"

namespace gamepack {

struct ObjectEventDesc {
    int32_t type = 0;
    int32_t number = 0;
    int32_t codeIndex = -1;  // -1: an entry with no actions
};

struct ObjectDesc {
    bool present = true;  // false: offset 0, no object at this index
    std::string name;
    int32_t sprite = -1;  // the sprite word as written
    bool visible = true;
    bool solid = false;
    int32_t depth = 0;
    bool persistent = false;
    int32_t parent = -1;
    int32_t mask = -1;
    // Physics part (format version 6 on; friction, awake and kinematic from 9).
    bool usesPhysics = false;
    bool sensor = false;
    int32_t shape = 1;
    float density = 0.5f;
    float restitution = 0.1f;
    int32_t collisionGroup = 0;
    float linearDamping = 0.1f;
    float angularDamping = 0.1f;
    float friction = 0.2f;
    bool awake = true;
    bool kinematic = false;
    std::vector<std::pair<float, float>> shapePoints;
    std::vector<ObjectEventDesc> events;
};

// The physics part follows the header format version: none before 6, the
// points at +68 for 6 to 8, friction, awake and kinematic from 9.
void WriteOBJT(FormWriter& w, const std::vector<ObjectDesc>& objects, uint8_t version);

}  // namespace gamepack
