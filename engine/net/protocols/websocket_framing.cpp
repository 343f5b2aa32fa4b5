/*
 * Writes and reads WebSocket frame headers as pure functions over bytes. The writer picks the
 * shortest length form for n and appends the masking key when one is given. The reader parses the
 * same layout back. It reports Incomplete until enough bytes are there, Oversized as soon as the
 * length field is known, and Ready once the whole frame lies in the bytes.
 */
#include "engine/net/protocols/websocket_framing.h"

#include <cstring>

int32_t WebSocket_WriteFrameHeader(uint8_t* out, uint8_t firstByte, uint64_t n, const uint8_t* key) {
    out[0] = firstByte;
    const uint8_t maskBit = key != nullptr ? 0x80 : 0;
    int32_t at = 0;
    // The 7-bit form covers lengths 0 to 125; 126 and 127 in the second byte announce the 16-bit
    // and 64-bit forms. For example, n = 300 gives out[1] = maskBit | 126, out[2] = 0x01, out[3] =
    // 0x2C and at = 4.
    if (n <= 125) {
        out[1] = static_cast<uint8_t>(maskBit | n);
        at = 2;
    } else if (n <= 65535) {
        out[1] = maskBit | 126;
        out[2] = static_cast<uint8_t>(n >> 8);
        out[3] = static_cast<uint8_t>(n);
        at = 4;
    } else {
        out[1] = maskBit | 127;
        // Big-endian: byte 2 takes the top 8 bits of n and byte 9 the lowest.
        for (int i = 0; i < 8; ++i) out[2 + i] = static_cast<uint8_t>(n >> (56 - 8 * i));
        at = 10;
    }
    if (key != nullptr) {
        std::memcpy(out + at, key, 4);
        at += 4;
    }
    return at;
}

void WebSocket_Mask(uint8_t* bytes, int64_t n, const uint8_t* key) {
    // For a non-negative i, i & 3 equals i % 4, so the key repeats every four bytes and applying
    // it twice restores the bytes.
    for (int64_t i = 0; i < n; ++i) bytes[i] ^= key[i & 3];
}

WebSocketFrame WebSocket_ReadFrame(const uint8_t* bytes, int64_t n) {
    WebSocketFrame frame;
    // Each early return leaves status Incomplete, so the caller keeps the bytes and waits for
    // more.
    if (n < 2) return frame;
    frame.firstByte = bytes[0];
    frame.fin = (bytes[0] & 0x80) != 0;
    frame.opcode = bytes[0] & 0x0F;
    frame.masked = (bytes[1] & 0x80) != 0;
    uint64_t length = bytes[1] & 0x7F;
    int32_t headerSize = 2;
    if (length == 126) {
        if (n < 4) return frame;
        length = (static_cast<uint64_t>(bytes[2]) << 8) | bytes[3];
        headerSize = 4;
    } else if (length == 127) {
        if (n < 10) return frame;
        length = 0;
        for (int i = 0; i < 8; ++i) length = (length << 8) | bytes[2 + i];
        headerSize = 10;
    }
    frame.payloadLength = length;
    // Mended: a peer's 64-bit length was believed, so a frame claiming more
    // than any buffer can hold overflowed the size sums and read past the
    // bytes that arrived.
    if (length > static_cast<uint64_t>(kNetworkMaxMessage)) {
        frame.status = WebSocketFrameStatus::Oversized;
        return frame;
    }
    if (frame.masked) {
        if (n < headerSize + 4) return frame;
        std::memcpy(frame.key, bytes + headerSize, 4);
        headerSize += 4;
    }
    frame.headerSize = headerSize;
    // headerSize is at most 14 and length is capped above, so for example a masked 300-byte frame
    // gives 4 + 4 + 300 = 308.
    frame.frameSize = headerSize + static_cast<int64_t>(length);
    if (n >= frame.frameSize) frame.status = WebSocketFrameStatus::Ready;
    return frame;
}
