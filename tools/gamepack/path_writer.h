// Writer of the path chunk ("PATH"): per path its name, kind (straight or
// smooth), closed flag, precision and control points.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepack/form_writer.h"

namespace gamepack {

struct PathPointDesc {
    float x = 0.0f, y = 0.0f;
    float speed = 100.0f;  // percent of the normal speed
};

struct PathDesc {
    bool present = true;  // false: an entry offset of 0 (an empty slot)
    std::string name;
    int32_t kind = 0;     // 0 straight, 1 smooth
    bool closed = false;
    int32_t precision = 4;
    std::vector<PathPointDesc> points;
};

// {count, entry offsets}, then each entry: name, kind, closed, precision,
// point count and the points as (x, y, speed) floats.
void WritePATH(FormWriter& w, const std::vector<PathDesc>& paths);

}  // namespace gamepack
