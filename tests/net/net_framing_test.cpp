// The packet and WebSocket framings as pure functions: headers, lengths,
// masks, partial input and lengths a peer announces beyond belief.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/protocols/packet_framing.h"
#include "engine/net/protocols/websocket_framing.h"

namespace net_net_framing_test {

namespace {

using ByteList = std::vector<uint8_t>;

// Writes each word with Net_WriteU32 in its own four bytes and leaves the extra bytes as 'p'
// filler for payload. Words({magic, 12, 5}, 5) is 17 bytes: a header and the five bytes it
// announces.
ByteList Words(std::initializer_list<uint32_t> words, size_t extra = 0) {
    ByteList out(words.size() * 4 + extra, 'p');
    size_t at = 0;
    for (uint32_t w : words) {
        Net_WriteU32(out.data() + at, w);
        at += 4;
    }
    return out;
}

// Takes the bytes by copy and keeps only the first n, so a case can hold a header cut short, such
// as 11 of its 12 bytes.
ByteList Prefix(ByteList bytes, size_t n) {
    bytes.resize(n);
    return bytes;
}

// The header is three words, each little-endian: a fixed first word, the header size 12, then the
// length passed in. So 0x01020304 lands as 4, 3, 2, 1.
TEST(PacketFramingTest, HeaderIsThreeLittleEndianWords) {
    uint8_t out[kPacketHeaderSize];
    Packet_WriteHeader(out, 0x01020304u);
    const ByteList expected = {0xDE, 0xC0, 0xAD, 0xDE, 12, 0, 0, 0, 4, 3, 2, 1};
    EXPECT_EQ(ByteList(out, out + kPacketHeaderSize), expected);
}

// Each case is the start of a stream. Whole and Partial report the full packet length, 12 + 5 = 17
// for an engine header announcing 5, however many bytes follow. Raw reports every byte given,
// since bytes that are too few to judge or hold no believable header pass on as they are.
TEST(PacketFramingTest, CutsThePacketAtTheStartOfTheBytes) {
    // The most an engine header may announce is the message limit less its 12 bytes; that is
    // Partial with length kNetworkMaxMessage. One byte more is Raw, and so is 0xFFFFFFF0, which
    // would wrap a 32-bit sum with the header.
    const uint32_t largestPayload = static_cast<uint32_t>(kNetworkMaxMessage) - kPacketHeaderSize;
    // A debugger header gives its total length, header included, in the third word: 16 bytes of
    // words plus 4 make the 20 it announces. A total below the 12-byte header, or of 0, is Raw.
    struct Case {
        const char* what;
        ByteList bytes;
        PacketCutKind kind;
        int64_t length;
    } cases[] = {
        {"nothing", {}, PacketCutKind::Raw, 0},
        {"fewer bytes than a header", Prefix(Words({kPacketMagic, 12, 5}), 11), PacketCutKind::Raw, 11},
        {"an empty packet", Words({kPacketMagic, 12, 0}), PacketCutKind::Whole, 12},
        {"a whole packet", Words({kPacketMagic, 12, 5}, 5), PacketCutKind::Whole, 17},
        {"a whole packet and more", Words({kPacketMagic, 12, 5}, 9), PacketCutKind::Whole, 17},
        {"a packet whose payload is on its way", Words({kPacketMagic, 12, 5}, 2), PacketCutKind::Partial, 17},
        {"a debugger packet by its total length", Words({kDebugPacketMagic, 44, 20, 7}, 4), PacketCutKind::Whole, 20},
        {"a debugger packet on its way", Words({kDebugPacketMagic, 44, 20, 7}), PacketCutKind::Partial, 20},
        {"a debugger length below the header", Words({kDebugPacketMagic, 44, 11}), PacketCutKind::Raw, 12},
        {"a debugger length of 0", Words({kDebugPacketMagic, 44, 0, 1}), PacketCutKind::Raw, 16},
        {"the engine magic with another header size", Words({kPacketMagic, 13, 0}), PacketCutKind::Raw, 12},
        {"the debugger magic with the engine's tag", Words({kDebugPacketMagic, 12, 12}), PacketCutKind::Raw, 12},
        {"no magic", Words({1, 12, 0}), PacketCutKind::Raw, 12},
        {"the largest payload believed", Words({kPacketMagic, 12, largestPayload}), PacketCutKind::Partial,
         kNetworkMaxMessage},
        {"one byte more is raw", Words({kPacketMagic, 12, largestPayload + 1}), PacketCutKind::Raw, 12},
        {"a length near 2^32 is raw", Words({kPacketMagic, 12, 0xFFFFFFF0u}, 2), PacketCutKind::Raw, 14},
        {"a debugger length beyond the limit", Words({kDebugPacketMagic, 44, 0x7FFFFFFFu}), PacketCutKind::Raw, 12},
    };
    for (const Case& c : cases) {
        const PacketCut cut = Packet_Cut(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
        EXPECT_EQ(cut.kind, c.kind) << c.what;
        EXPECT_EQ(cut.length, c.length) << c.what;
    }
}

// Only an engine header is stripped. The payload starts at 12, and its size is the announced
// length clipped to what arrived, so 5000 announced over 5 bytes gives 5. A debugger packet, or
// the engine magic with another header size, comes back whole from offset 0.
TEST(PacketFramingTest, PayloadIsWhatFollowsTheHeaderAndNeverMoreThanArrived) {
    struct Case {
        const char* what;
        ByteList bytes;
        int32_t offset;
        int32_t size;
    } cases[] = {
        {"raw bytes", ByteList{'r', 'a', 'w'}, 0, 3},
        {"nothing", {}, 0, 0},
        {"a packet", Words({kPacketMagic, 12, 5}, 5), 12, 5},
        {"a header alone", Words({kPacketMagic, 12, 0}), 12, 0},
        {"a header announcing less than arrived", Words({kPacketMagic, 12, 2}, 5), 12, 2},
        {"a header announcing more than arrived", Words({kPacketMagic, 12, 5000}, 5), 12, 5},
        {"a header announcing 2^32 - 1", Words({kPacketMagic, 12, 0xFFFFFFFFu}, 3), 12, 3},
        {"the engine magic with another header size", Words({kPacketMagic, 16, 5}, 5), 0, 17},
        {"a debugger packet is not stripped", Words({kDebugPacketMagic, 44, 16, 1}), 0, 16},
    };
    for (const Case& c : cases) {
        const PacketPayload payload = Packet_Payload(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(payload.offset, c.offset) << c.what;
        EXPECT_EQ(payload.size, c.size) << c.what;
    }
}

// A frame as WebSocket_WriteFrameHeader and WebSocket_Mask write it.
ByteList WriteFrame(uint8_t first, const ByteList& payload, const uint8_t* key) {
    // Sized for the longest header so the writer has room for any length form; the header size it
    // returns is where the payload is copied.
    ByteList out(kWebSocketMaxHeader + payload.size());
    const int32_t at = WebSocket_WriteFrameHeader(out.data(), first, payload.size(), key);
    std::copy(payload.begin(), payload.end(), out.begin() + at);
    // With a key, the payload is masked in place after it is copied, so the wire holds what a
    // masked frame carries.
    if (key != nullptr) WebSocket_Mask(out.data() + at, static_cast<int64_t>(payload.size()), key);
    out.resize(static_cast<size_t>(at) + payload.size());
    return out;
}

// The length takes 7 bits up to 125; the marker 126 plus two big-endian bytes up to 65535; and 127
// plus eight big-endian bytes beyond, so 65536 is 0,0,0,0,0,1,0,0. A key sets the 0x80 bit of the
// second byte and follows the length.
TEST(WebSocketFramingTest, HeadersTakeTheShortestLengthForm) {
    const uint8_t key[4] = {0xA1, 0xB2, 0xC3, 0xD4};
    struct Case {
        uint64_t n;
        bool masked;
        ByteList header;
    } cases[] = {
        {0, false, {0x82, 0x00}},
        {125, false, {0x82, 125}},
        {125, true, {0x82, 0x80 | 125, 0xA1, 0xB2, 0xC3, 0xD4}},
        {126, false, {0x82, 126, 0x00, 126}},
        {65535, true, {0x82, 0x80 | 126, 0xFF, 0xFF, 0xA1, 0xB2, 0xC3, 0xD4}},
        {65536, false, {0x82, 127, 0, 0, 0, 0, 0, 1, 0, 0}},
        {0x0102030405060708ull, true, {0x82, 0x80 | 127, 1, 2, 3, 4, 5, 6, 7, 8, 0xA1, 0xB2, 0xC3, 0xD4}},
    };
    for (const Case& c : cases) {
        uint8_t out[kWebSocketMaxHeader] = {};
        const int32_t size = WebSocket_WriteFrameHeader(out, 0x82, c.n, c.masked ? key : nullptr);
        EXPECT_EQ(ByteList(out, out + size), c.header) << c.n << (c.masked ? " masked" : "");
    }
}

// Byte i is XORed with key[i % 4], so the sixth byte, 0xFF, meets key[1] = 2 and becomes 0xFD.
// XORing again with the same key restores the bytes.
TEST(WebSocketFramingTest, MaskingCyclesTheKeyAndUndoesItself) {
    const uint8_t key[4] = {1, 2, 4, 8};
    ByteList bytes = {0, 0, 0, 0, 0, 0xFF};
    WebSocket_Mask(bytes.data(), static_cast<int64_t>(bytes.size()), key);
    EXPECT_EQ(bytes, (ByteList{1, 2, 4, 8, 1, 0xFD}));
    WebSocket_Mask(bytes.data(), static_cast<int64_t>(bytes.size()), key);
    EXPECT_EQ(bytes, (ByteList{0, 0, 0, 0, 0, 0xFF}));
}

// Header sizes follow the length forms: 2 bytes, plus 2 for 126 to 65535 or 8 beyond, plus 4 with
// a key. So 5 masked is 6, 126 plain is 4, and 70000 masked is 2 + 8 + 4 = 14.
TEST(WebSocketFramingTest, ReadsWhatItWrote) {
    const uint8_t key[4] = {9, 8, 7, 6};
    struct Case {
        uint8_t first;
        size_t n;
        bool masked;
        int32_t headerSize;
    } cases[] = {
        {0x82, 0, false, 2},  {0x81, 5, true, 6},      {0x02, 126, false, 4},
        {0x89, 125, true, 6}, {0x80, 70000, true, 14}, {0x8A, 65535, false, 4},
    };
    for (const Case& c : cases) {
        ByteList payload(c.n);
        // i * 13 cut to a byte gives varied payload bytes, so a wrong mask or a wrong offset shows
        // in the comparison.
        for (size_t i = 0; i < c.n; ++i) payload[i] = static_cast<uint8_t>(i * 13);
        ByteList wire = WriteFrame(c.first, payload, c.masked ? key : nullptr);
        const WebSocketFrame frame = WebSocket_ReadFrame(wire.data(), static_cast<int64_t>(wire.size()));
        ASSERT_EQ(frame.status, WebSocketFrameStatus::Ready) << c.n;
        EXPECT_EQ(frame.firstByte, c.first);
        EXPECT_EQ(frame.fin, (c.first & 0x80) != 0);
        EXPECT_EQ(frame.opcode, c.first & 0x0F);
        EXPECT_EQ(frame.masked, c.masked);
        EXPECT_EQ(frame.headerSize, c.headerSize) << c.n;
        EXPECT_EQ(frame.payloadLength, c.n);
        EXPECT_EQ(frame.frameSize, static_cast<int64_t>(wire.size()));
        if (c.masked) {
            EXPECT_EQ(ByteList(frame.key, frame.key + 4), ByteList(key, key + 4));
            // Unmasking in place with the key the reader found turns the wire payload back into
            // the original before the comparison.
            WebSocket_Mask(wire.data() + frame.headerSize, static_cast<int64_t>(c.n), frame.key);
        }
        EXPECT_EQ(ByteList(wire.begin() + frame.headerSize, wire.end()), payload) << c.n;
    }
}

// Every prefix of a frame, cut anywhere in its header, key or payload, waits
// for more; the whole frame is ready, and so is the frame with more after it.
TEST(WebSocketFramingTest, AnyPrefixOfAFrameIsIncomplete) {
    const uint8_t key[4] = {1, 2, 3, 4};
    for (const size_t n : {size_t{3}, size_t{200}, size_t{66000}}) {
        ByteList wire = WriteFrame(0x82, ByteList(n, 'x'), key);
        // Below 16, every cut is tried, covering the longest header and its key. Past that, the
        // 66000-byte frame is sampled every 997 bytes to keep the loop short.
        const size_t step = n > 1000 ? 997 : 1;
        for (size_t cut = 0; cut < wire.size(); cut += (cut < 16 ? 1 : step)) {
            EXPECT_EQ(WebSocket_ReadFrame(wire.data(), static_cast<int64_t>(cut)).status,
                      WebSocketFrameStatus::Incomplete)
                << n << " cut at " << cut;
        }
        // The stepping may skip the last byte, so the frame one byte short is checked on its own.
        EXPECT_EQ(WebSocket_ReadFrame(wire.data(), static_cast<int64_t>(wire.size()) - 1).status,
                  WebSocketFrameStatus::Incomplete);
        // A trailing byte that starts another frame must not be counted: frameSize stays at this
        // frame's own length.
        wire.push_back(0x82);
        const WebSocketFrame frame = WebSocket_ReadFrame(wire.data(), static_cast<int64_t>(wire.size()));
        EXPECT_EQ(frame.status, WebSocketFrameStatus::Ready) << n;
        EXPECT_EQ(frame.frameSize, static_cast<int64_t>(wire.size()) - 1) << n;
    }
}

// A length beyond what any message may hold is refused as soon as the length
// field has arrived, before any of its payload (or even its key).
TEST(WebSocketFramingTest, OversizedAnnouncementsAreRefusedFromTheLengthAlone) {
    // Builds only the first two bytes and a 64-bit big-endian length, with no key even when the
    // mask bit is set. A refusal here can therefore come from the length alone.
    const auto length64 = [](uint64_t n, bool masked) {
        ByteList out = {0x82, static_cast<uint8_t>((masked ? 0x80 : 0) | 127)};
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(n >> (56 - 8 * i)));
        return out;
    };
    // Oversized means above kNetworkMaxMessage; a length of exactly the limit is believed and
    // waits for its payload.
    const uint64_t max = static_cast<uint64_t>(kNetworkMaxMessage);
    struct Case {
        const char* what;
        ByteList bytes;
        WebSocketFrameStatus status;
    } cases[] = {
        {"2^62 bytes", length64(1ull << 62, false), WebSocketFrameStatus::Oversized},
        {"2^64 - 1 bytes, masked", length64(~0ull, true), WebSocketFrameStatus::Oversized},
        {"one byte over the limit", length64(max + 1, false), WebSocketFrameStatus::Oversized},
        {"exactly the limit waits for its payload", length64(max, false), WebSocketFrameStatus::Incomplete},
        {"the 64-bit form cut short", ByteList{0x82, 127, 0xFF, 0xFF}, WebSocketFrameStatus::Incomplete},
    };
    for (const Case& c : cases) {
        const WebSocketFrame frame = WebSocket_ReadFrame(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
        EXPECT_EQ(frame.status, c.status) << c.what;
    }
    const ByteList over = length64(max + 1, false);
    EXPECT_EQ(WebSocket_ReadFrame(over.data(), static_cast<int64_t>(over.size())).payloadLength, max + 1);
}

}  // namespace

}  // namespace net_net_framing_test
