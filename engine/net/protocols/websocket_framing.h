// WebSocket frames (RFC 6455) as pure functions over bytes: the header a
// sender writes (7-, 16- or 64-bit length form, masked with a 4-byte key from
// a client, unmasked from a server) and the reading of one frame from the
// start of what arrived.
#pragma once

#include <cstdint>

#include "engine/net/protocols/packet_framing.h"

// The longest frame header: 2 bytes, a 64-bit length, a masking key.
constexpr int32_t kWebSocketMaxHeader = 14;

// Opcodes of the frames the sockets handle.
namespace WebSocketOpcode {
constexpr int32_t Continuation = 0;
constexpr int32_t Text = 1;
constexpr int32_t Binary = 2;
constexpr int32_t Close = 8;
constexpr int32_t Ping = 9;
constexpr int32_t Pong = 10;
}  // namespace WebSocketOpcode

// Writes the header of a frame of n payload bytes (first byte: FIN and
// opcode) and, when key is given, the key after it (the mask bit set);
// answers the header's length, at most kWebSocketMaxHeader.
int32_t WebSocket_WriteFrameHeader(uint8_t* out, uint8_t firstByte, uint64_t n, const uint8_t* key);

// XORs bytes with the 4-byte key, byte i with key[i % 4] (masking and
// unmasking are the same).
void WebSocket_Mask(uint8_t* bytes, int64_t n, const uint8_t* key);

enum class WebSocketFrameStatus {
    Incomplete,  // the header or the payload has not all arrived
    Oversized,   // the length announces more than kNetworkMaxMessage
    Ready,       // the whole frame lies in the bytes
};

// One frame at the start of the bytes. The fields past `status` are known
// once the length field has arrived (Oversized), all of them when Ready.
struct WebSocketFrame {
    WebSocketFrameStatus status = WebSocketFrameStatus::Incomplete;
    uint8_t firstByte = 0;
    bool fin = false;
    int32_t opcode = 0;
    bool masked = false;
    uint8_t key[4] = {0, 0, 0, 0};
    int32_t headerSize = 0;  // the key included
    uint64_t payloadLength = 0;
    int64_t frameSize = 0;  // headerSize + payloadLength
};
WebSocketFrame WebSocket_ReadFrame(const uint8_t* bytes, int64_t n);
