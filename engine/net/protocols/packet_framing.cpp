#include "engine/net/protocols/packet_framing.h"

#include <algorithm>

void Packet_WriteHeader(uint8_t* out, uint32_t payloadLength) {
    Net_WriteU32(out, kPacketMagic);
    Net_WriteU32(out + 4, kPacketHeaderSize);
    Net_WriteU32(out + 8, payloadLength);
}

PacketCut Packet_Cut(const uint8_t* bytes, int64_t n) {
    // Fewer than 12 bytes cannot be told from raw data.
    if (n < static_cast<int64_t>(kPacketHeaderSize)) return {PacketCutKind::Raw, n};
    const uint32_t w0 = Net_ReadU32(bytes);
    const uint32_t w1 = Net_ReadU32(bytes + 4);
    const uint32_t w2 = Net_ReadU32(bytes + 8);
    int64_t total = -1;
    if (w0 == kPacketMagic && w1 == kPacketHeaderSize) {
        total = static_cast<int64_t>(kPacketHeaderSize) + w2;
    } else if (w0 == kDebugPacketMagic && w1 == kDebugPacketTag) {
        total = w2;
    }
    // Mended: a length below the header's own size made a packet of no bytes
    // (a split never advanced), and a huge one grew the reassembly buffer
    // without end; both are taken as raw data.
    if (total < static_cast<int64_t>(kPacketHeaderSize) || total > kNetworkMaxMessage) return {PacketCutKind::Raw, n};
    return {total > n ? PacketCutKind::Partial : PacketCutKind::Whole, total};
}

PacketPayload Packet_Payload(const uint8_t* bytes, int32_t n) {
    if (n < static_cast<int32_t>(kPacketHeaderSize) || Net_ReadU32(bytes) != kPacketMagic ||
        Net_ReadU32(bytes + 4) != kPacketHeaderSize) {
        return {0, std::max(n, 0)};
    }
    // Mended: the payload length came from the peer's header as it stood, so
    // a message announcing more than it held copied bytes from past its end;
    // only the bytes that arrived are the payload.
    const uint32_t announced = Net_ReadU32(bytes + 8);
    const uint32_t arrived = static_cast<uint32_t>(n) - kPacketHeaderSize;
    return {static_cast<int32_t>(kPacketHeaderSize), static_cast<int32_t>(std::min(announced, arrived))};
}
