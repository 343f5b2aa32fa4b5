/*
 * Hashes byte ranges and texts with the 32-bit MurmurHash3 mix, and compares texts for the name
 * maps. Texts that String_Equal finds equal always hash alike, since null hashes as the empty text
 * and only equals null.
 */
#include "engine/foundation/murmur_hash3.h"

#include <cstring>

namespace {

// r must be 1..31, because a shift by 32 is undefined.
inline uint32_t Rotl(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }

// Final mix that spreads each bit of h over the whole word.
inline uint32_t FinalMix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

}  // namespace

uint32_t MurmurHash3(const void* bytes, int32_t count, uint32_t seed) {
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    // A negative count hashes like an empty range.
    const uint32_t len = count > 0 ? static_cast<uint32_t>(count) : 0u;
    const uint32_t c1 = 0xCC9E2D51u;
    const uint32_t c2 = 0x1B873593u;
    uint32_t h = seed;

    const uint32_t blocks = len / 4;
    for (uint32_t i = 0; i < blocks; ++i) {
        const uint8_t* b = data + 4 * i;
        // Bytes are combined little-endian by hand, so the hash is the same whatever the host byte
        // order.
        uint32_t k = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                     (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
        k *= c1;
        k = Rotl(k, 15);
        k *= c2;
        h ^= k;
        h = Rotl(h, 13);
        h = h * 5 + 0xE6546B64u;
    }

    const uint8_t* tail = data + 4 * blocks;
    uint32_t k = 0;
    // The 1 to 3 bytes after the last whole block: a length of 7 mixes one block and 3 tail bytes.
    switch (len & 3) {
        case 3:
            k ^= static_cast<uint32_t>(tail[2]) << 16;
            [[fallthrough]];
        case 2:
            k ^= static_cast<uint32_t>(tail[1]) << 8;
            [[fallthrough]];
        case 1:
            k ^= tail[0];
            k *= c1;
            k = Rotl(k, 15);
            k *= c2;
            h ^= k;
    }

    // Mixing in the length separates inputs whose bytes mix to nothing: a single zero byte leaves
    // k at 0 and differs from the empty range only here.
    h ^= len;
    return FinalMix(h);
}

uint32_t MurmurHash3_String(const char* text) {
    if (text == nullptr) return MurmurHash3("", 0, 0);
    return MurmurHash3(text, static_cast<int32_t>(std::strlen(text)), 0);
}

// Two nulls are equal, and null never equals a text, not even the empty one.
bool String_Equal(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return std::strcmp(a, b) == 0;
}
