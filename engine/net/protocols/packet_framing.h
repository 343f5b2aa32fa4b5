// The engine's packet framing, as pure functions over bytes: every packet a
// stream or datagram socket sends starts with a 12-byte header of
// little-endian words {magic, 12, payload length}; the remote debugger's
// packets start {magic, 44, total length, command}. A receiver cuts its
// stream into packets with Packet_Cut, keeping a partial packet until the
// rest arrives; bytes that hold no known header are raw data.
#pragma once

#include <cstdint>

// The engine packet header in front of every packet (little-endian words).
constexpr uint32_t kPacketMagic = 0xDEADC0DEu;
constexpr uint32_t kPacketHeaderSize = 12;
// The remote debugger's packets: magic, 44, total length, command.
constexpr uint32_t kDebugPacketMagic = 0xBE11C0DEu;
constexpr uint32_t kDebugPacketTag = 44;

// The largest packet or WebSocket message a peer may announce. A header that
// announces more is not believed (the packet is raw data, the WebSocket
// frame ends the connection).
constexpr int64_t kNetworkMaxMessage = 64ll * 1024 * 1024;

// Little-endian words in a byte stream.
inline uint32_t Net_ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline void Net_WriteU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Writes the engine header for a payload of `payloadLength` bytes into the
// first kPacketHeaderSize bytes of out.
void Packet_WriteHeader(uint8_t* out, uint32_t payloadLength);

// What the start of a stream's bytes holds.
enum class PacketCutKind {
    Raw,      // no packet: fewer bytes than a header, no known header, or a
              // length below the header's size or above kNetworkMaxMessage
    Whole,    // a packet of `length` bytes (header included), all there
    Partial,  // a packet of `length` bytes whose end has not arrived yet
};
struct PacketCut {
    PacketCutKind kind = PacketCutKind::Raw;
    int64_t length = 0;
};
PacketCut Packet_Cut(const uint8_t* bytes, int64_t n);

// The payload of a received message: the bytes after the engine header when
// the message starts with one (never more than arrived), else all of it.
struct PacketPayload {
    int32_t offset = 0;
    int32_t size = 0;
};
PacketPayload Packet_Payload(const uint8_t* bytes, int32_t n);
