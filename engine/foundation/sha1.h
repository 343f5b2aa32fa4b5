// SHA-1 message digest (FIPS 180-1): Reset, feed bytes with Input, then
// Result pads the message; the digest is the five state words.
#pragma once

#include <cstdint>

class CSHA1 {
public:
    CSHA1() { Reset(); }

    // Standard initial words, length 0, both flags clear.
    void Reset();
    // Feeds count bytes. After Result, or once the state is corrupted, it
    // only marks the state corrupted. The state is also corrupted when the
    // message grows past 2^64 bits.
    void Input(const void* bytes, uint32_t count);
    // False when corrupted; otherwise pads and processes the message once
    // (later calls change nothing) and answers true.
    bool Result();
    // The five state words as 40 lower-case hexadecimal digits and a zero.
    void HexDigest(char out[41]) const;

    uint32_t digest[5];        // the state words
    uint32_t lengthLow;        // message length in bits
    uint32_t lengthHigh;
    uint8_t block[64];
    int32_t blockIndex;        // bytes of block filled
    bool computed;
    bool corrupted;

private:
    void ProcessBlock();
    void PadMessage();
};
