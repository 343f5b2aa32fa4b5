// PATH chunk bytes written by hand, field by field, for the reader's tests:
// a u32 slot count, a u32 image offset per slot (0 for an empty slot), then
// (here) the names, then each entry: name offset, kind, closed, precision,
// point count, and x, y, speed of every point as 32-bit floats.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace path_bytes {

struct Entry {
    bool present = true;
    std::string name;
    int32_t kind = 0, closed = 0, precision = 4;
    std::vector<std::array<float, 3>> points;
};

struct Chunk {
    std::vector<uint8_t> data;
    // Image offsets of each entry (0 for an empty slot) and of its name.
    std::vector<uint32_t> entryAt, nameAt;
};

inline void PutU32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutF32(std::vector<uint8_t>& b, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(b, v);
}
inline void SetU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The chunk's data when it starts `at` bytes into the image.
inline Chunk Build(uint32_t at, const std::vector<Entry>& slots) {
    Chunk c;
    std::vector<uint8_t>& b = c.data;
    PutU32(b, static_cast<uint32_t>(slots.size()));
    const size_t table = b.size();
    b.resize(b.size() + 4 * slots.size(), 0);
    for (const Entry& e : slots) {
        c.nameAt.push_back(e.present ? at + static_cast<uint32_t>(b.size()) : 0);
        if (e.present) b.insert(b.end(), e.name.c_str(), e.name.c_str() + e.name.size() + 1);
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        const Entry& e = slots[i];
        c.entryAt.push_back(e.present ? at + static_cast<uint32_t>(b.size()) : 0);
        SetU32(b, table + 4 * i, c.entryAt.back());
        if (!e.present) continue;
        PutU32(b, c.nameAt[i]);
        PutU32(b, static_cast<uint32_t>(e.kind));
        PutU32(b, static_cast<uint32_t>(e.closed));
        PutU32(b, static_cast<uint32_t>(e.precision));
        PutU32(b, static_cast<uint32_t>(e.points.size()));
        for (const auto& p : e.points)
            for (float f : p) PutF32(b, f);
    }
    return c;
}

}  // namespace path_bytes
