// MD5 message digest (RFC 1321): feed bytes with Update, then Final leaves
// the 16-byte digest in `digest`.
#pragma once

#include <cstdint>

class CMD5 {
public:
    CMD5() { Init(); }

    // Standard initial state, bit count 0.
    void Init();
    // Feeds count bytes, transforming each completed 64-byte block.
    void Update(const void* bytes, uint32_t count);
    // Pads, transforms the last block(s) and stores the digest. Call Init
    // before digesting another message.
    void Final();
    // The digest as 32 lower-case hexadecimal digits and a terminating zero.
    void HexDigest(char out[33]) const;

    uint32_t count[2];    // bit count, low word first
    uint32_t state[4];    // A, B, C, D
    uint8_t buffer[64];   // the block being filled
    uint8_t digest[16];   // written by Final

private:
    void Transform(const uint8_t block[64]);
};
