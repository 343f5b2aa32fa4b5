// The remote debugger's wire: requests {0xBE11C0DE, 44, total length,
// command} and replies {0xBE11C0DE, length, command, body}, all
// little-endian; the writers replies are built with and the checked reader
// of request bodies.
#pragma once

#include <cstdint>
#include <string>

class Buffer_Standard;

constexpr uint32_t kDebugReplyMagic = 0xBE11C0DEu;
constexpr int32_t kDebugRequestHeaderSize = 16;
constexpr int32_t kDebugReplyBufferSize = 131072;
constexpr int32_t kDebugDefaultPort = 6502;

// Little-endian writes at the reply buffer's position.
void Dbg_U8(Buffer_Standard* b, uint32_t v);
void Dbg_U16(Buffer_Standard* b, uint32_t v);
void Dbg_U32(Buffer_Standard* b, uint32_t v);
void Dbg_S32(Buffer_Standard* b, int32_t v);
void Dbg_F32(Buffer_Standard* b, float v);
void Dbg_F64(Buffer_Standard* b, double v);
void Dbg_U64(Buffer_Standard* b, uint64_t v);
void Dbg_Bytes(Buffer_Standard* b, const void* bytes, int32_t n);
// Writes a u32 at an earlier offset and returns to the position.
void Dbg_PatchU32(Buffer_Standard* b, int32_t offset, uint32_t v);

// A request body as received. Every read is checked against the bytes that
// arrived: a read past the end gives 0 (or an empty text) and clears ok.
struct DebugReader {
    const uint8_t* data = nullptr;
    int32_t length = 0;
    int32_t pos = 0;
    bool ok = true;

    DebugReader(const uint8_t* d, int32_t n) : data(d), length(n < 0 ? 0 : n) {}
    int32_t Left() const { return length - pos; }
    bool Take(void* out, int32_t n);
    uint32_t U32();
    int32_t S32() { return static_cast<int32_t>(U32()); }
    uint64_t U64();
    double F64();
    // A length-prefixed string: u32 count (the zero included), count bytes.
    // False (text empty) when the count runs past the bytes that arrived.
    bool String(std::string* text);
    // n raw bytes (pointer into the request), or null when they did not arrive.
    const uint8_t* Raw(int32_t n);
};
