// The maps of an object: its event map (event key to handler) and its child
// map (child object index to child object), both the project's Robin-Hood
// map with their own hashes.
#pragma once

#include <cstdint>

#include "engine/script/robin_hood_map.h"

class CEvent;
class CObject;

// Event key: the type in the upper half, the number sign-extended below it.
inline uint64_t Event_Key(int32_t type, int32_t number) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(type)) << 32) |
           static_cast<uint64_t>(static_cast<int64_t>(number));
}
inline int32_t Event_KeyType(uint64_t key) { return static_cast<int32_t>(key >> 32); }
inline int32_t Event_KeyNumber(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key)); }

// ((key x 0x9E3779B97F4A7C55 modulo 2^64) >> 32) + 1; the map keeps 31 bits.
struct EventKeyPolicy {
    static uint32_t Hash(uint64_t key) {
        return static_cast<uint32_t>((key * 0x9E3779B97F4A7C55ull) >> 32) + 1u;
    }
    static bool Same(uint64_t a, uint64_t b) { return a == b; }
    static bool Matches(uint64_t a, uint64_t b) { return a == b; }
};

constexpr uint32_t kEventMapFirstCapacity = 8;
constexpr uint32_t kChildMapFirstCapacity = 4;

using CEventMap = RobinHoodMap<uint64_t, CEvent*, EventKeyPolicy>;
using CChildMap = RobinHoodMap<int32_t, CObject*, IdKeyPolicy>;
