/*
 * Computes SHA-1 digests incrementally. Input gathers bytes into the 64-byte block and compresses
 * it into the five state words each time the block fills. Result then pads the tail with the bit
 * length and compresses the last one or two blocks. Reset must come before a new message; after
 * Result, any further nonempty Input only marks the state corrupted. The length is a 64-bit bit
 * count held in two 32-bit halves.
 */
#include "engine/foundation/sha1.h"

#include <cstdio>
#include <cstring>

namespace {

// n must be 1..31.
inline uint32_t Sha1RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

void CSHA1::Reset() {
    lengthLow = 0;
    lengthHigh = 0;
    blockIndex = 0;
    std::memset(block, 0, sizeof block);
    digest[0] = 0x67452301u;
    digest[1] = 0xEFCDAB89u;
    digest[2] = 0x98BADCFEu;
    digest[3] = 0x10325476u;
    digest[4] = 0xC3D2E1F0u;
    computed = false;
    corrupted = false;
}

void CSHA1::Input(const void* bytes, uint32_t count) {
    // An empty input changes nothing, even after Result.
    if (count == 0) return;
    if (computed || corrupted) {
        corrupted = true;
        return;
    }
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    while (count-- && !corrupted) {
        block[blockIndex++] = *p++;
        lengthLow += 8;
        // lengthLow wraps after 2^32 bits, that is every 512 MB of input, and carries into
        // lengthHigh.
        if (lengthLow == 0) {
            ++lengthHigh;
            if (lengthHigh == 0) corrupted = true;  // message longer than 2^64 bits
        }
        // A full block is compressed at once.
        if (blockIndex == 64) ProcessBlock();
    }
}

bool CSHA1::Result() {
    if (corrupted) return false;
    if (!computed) {
        PadMessage();
        std::memset(block, 0, sizeof block);  // the message may be sensitive
        lengthLow = 0;
        lengthHigh = 0;
        // Marking the state computed means a later Result does not pad again, and Input refuses
        // more bytes.
        computed = true;
    }
    return true;
}

void CSHA1::HexDigest(char out[41]) const {
    // Each word becomes 8 digits, most significant first. The words are the message's digest only
    // after Result has answered true.
    for (int i = 0; i < 5; ++i) std::snprintf(out + i * 8, 9, "%08x", digest[i]);
    out[40] = 0;
}

void CSHA1::ProcessBlock() {
    static const uint32_t K[4] = {0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xCA62C1D6u};
    uint32_t w[80];
    // The block's bytes form 16 big-endian words, which the rotate-xor rule below expands to 80.
    for (int t = 0; t < 16; ++t)
        w[t] = (static_cast<uint32_t>(block[t * 4]) << 24) | (static_cast<uint32_t>(block[t * 4 + 1]) << 16) |
               (static_cast<uint32_t>(block[t * 4 + 2]) << 8) | static_cast<uint32_t>(block[t * 4 + 3]);
    for (int t = 16; t < 80; ++t) w[t] = Sha1RotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    uint32_t a = digest[0], b = digest[1], c = digest[2], d = digest[3], e = digest[4];
    // Four groups of 20 rounds, each group with its own function of b, c and d and its own
    // constant of the standard.
    for (int t = 0; t < 80; ++t) {
        uint32_t f, k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = K[0];
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = K[1];
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = K[2];
        } else {
            f = b ^ c ^ d;
            k = K[3];
        }
        uint32_t temp = Sha1RotateLeft(a, 5) + f + e + w[t] + k;
        e = d;
        d = c;
        c = Sha1RotateLeft(b, 30);
        b = a;
        a = temp;
    }
    // The round output is added to the state, not stored over it.
    digest[0] += a;
    digest[1] += b;
    digest[2] += c;
    digest[3] += d;
    digest[4] += e;
    // Emptying the block lets the next bytes start a fresh one; PadMessage relies on this after
    // the first of two padding blocks.
    blockIndex = 0;
}

void CSHA1::PadMessage() {
    // 0x80, zeros, then the 64-bit big-endian bit length in the last 8 bytes
    // of a block (a second block when fewer than 8 bytes are left).
    block[blockIndex++] = 0x80;
    // Example: 55 message bytes leave blockIndex at 56 after the 0x80 byte and fit one block. 56
    // bytes make it 57, so that block is zero-filled and compressed, and the length goes into a
    // second block.
    if (blockIndex > 56) {
        while (blockIndex < 64) block[blockIndex++] = 0;
        ProcessBlock();
    }
    while (blockIndex < 56) block[blockIndex++] = 0;
    // The length is stored big-endian, high half first.
    block[56] = static_cast<uint8_t>(lengthHigh >> 24);
    block[57] = static_cast<uint8_t>(lengthHigh >> 16);
    block[58] = static_cast<uint8_t>(lengthHigh >> 8);
    block[59] = static_cast<uint8_t>(lengthHigh);
    block[60] = static_cast<uint8_t>(lengthLow >> 24);
    block[61] = static_cast<uint8_t>(lengthLow >> 16);
    block[62] = static_cast<uint8_t>(lengthLow >> 8);
    block[63] = static_cast<uint8_t>(lengthLow);
    ProcessBlock();
}
