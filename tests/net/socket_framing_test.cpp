/*
 * Tests how dvSocket splits TCP reads into engine packets and turns WebSocket frames back into
 * messages. It also covers refused, close, ping and oversize frames, the frames the socket writes
 * itself, and UDP data events. Packet and Frame build the bytes a peer would send, and Collect
 * appends each delivered chunk to the vector passed as context. Each case feeds its reads in order
 * to a fresh socket. Pair gives the socket one end of a socketpair, so the test can read what was
 * written and see whether the socket closed its end.
 */
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/net/network_debug.h"
#include "tests/net/net_support.h"

namespace net_socket_framing_test {

using namespace net_support;

namespace {

// Three 32-bit header words, then the payload, so "hello" makes a 17-byte packet. The debug dump
// test shows these words laid out little-endian, with the header size as 0x0c.
std::string Packet(const std::string& payload) {
    return Bytes({kPacketMagic, kPacketHeaderSize, static_cast<uint32_t>(payload.size())}) + payload;
}

// A WebSocket frame as a peer writes it; masked frames use the key 1 2 3 4.
std::string Frame(uint8_t first, const std::string& payload, bool masked, int lengthForm = 0) {
    std::string f(1, static_cast<char>(first));
    const uint64_t n = payload.size();
    const uint8_t maskBit = masked ? 0x80 : 0;
    // With lengthForm 0 the shortest form that fits is chosen. A lengthForm of 1 or 2 forces the
    // 7-bit or 16-bit form, and any other non-zero value forces the 64-bit form.
    if ((n <= 125 && lengthForm == 0) || lengthForm == 1) {
        f += static_cast<char>(maskBit | n);
    } else if ((n <= 65535 && lengthForm == 0) || lengthForm == 2) {
        f += static_cast<char>(maskBit | 126);
        // The 16-bit length is written most significant byte first: 126 gives 0x00 0x7E.
        f += static_cast<char>(n >> 8);
        f += static_cast<char>(n);
    } else {
        f += static_cast<char>(maskBit | 127);
        // Eight length bytes, most significant first: 70000 (0x11170) gives 00 00 00 00 00 01 11
        // 70.
        for (int i = 0; i < 8; ++i) f += static_cast<char>(n >> (56 - 8 * i));
    }
    const uint8_t key[4] = {1, 2, 3, 4};
    if (masked) f.append(reinterpret_cast<const char*>(key), 4);
    // Byte i is XORed with key[i mod 4], so the first "s" of "secret" goes out as 's' ^ 1.
    // Unmasked frames XOR with 0 and copy the payload unchanged.
    for (size_t i = 0; i < n; ++i) f += static_cast<char>(payload[i] ^ (masked ? key[i & 3] : 0));
    return f;
}

// Has the callback shape that NextPackets and NextWebSocketMessages take. The context is the
// test's std::vector<std::string>, and each call appends one chunk of n bytes.
void Collect(void* context, const uint8_t* bytes, int32_t n) {
    static_cast<std::vector<std::string>*>(context)->push_back(std::string(reinterpret_cast<const char*>(bytes), n));
}

// A connected pair of stream descriptors: the socket under test owns one end.
struct Pair {
    int ends[2] = {-1, -1};
    // If socketpair fails, both ends stay -1 and the destructor closes nothing.
    Pair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0); }
    ~Pair() {
        // Only the peer end is closed here, because ends[0] is handed to the socket under test as
        // its descriptor.
        if (ends[1] >= 0) close(ends[1]);
    }
    std::string ReadPeer() {
        std::string out;
        // 70000 bytes is enough for the largest write in these tests: 65536 payload bytes plus a
        // 10-byte header.
        char chunk[70000];
        for (;;) {
            // MSG_DONTWAIT makes recv return at once when nothing is buffered. The loop therefore
            // drains what was already written and stops on -1 (nothing left) or 0 (peer closed).
            const ssize_t n = recv(ends[1], chunk, sizeof chunk, MSG_DONTWAIT);
            if (n <= 0) break;
            out.append(chunk, static_cast<size_t>(n));
        }
        return out;
    }
};

using FramingTest = NetTest;

TEST_F(FramingTest, PacketSplittingAcrossReads) {
    const std::string a = Packet("hello"), b = Packet("world!"), raw = "not a packet at all";
    // The third word, 20, covers the 16 header bytes plus the 4 bytes of "abcd".
    const std::string debugPacket = Bytes({kDebugPacketMagic, kDebugPacketTag, 20, 7}) + "abcd";
    struct Case {
        const char* what;
        std::vector<std::string> reads;
        std::vector<std::string> expected;
    } cases[] = {
        {"two packets in one read", {a + b}, {a, b}},
        {"a packet split over two reads arrives once", {a.substr(0, 12), a.substr(12) + b}, {a, b}},
        // Fewer than 12 bytes at the end of a read cannot be told from raw
        // data: they go out as they are, and so does what follows them.
        {"a read ending inside a header", {a.substr(0, 9), a.substr(9) + b}, {a.substr(0, 9), a.substr(9) + b}},
        {"split inside the payload", {a.substr(0, 14), a.substr(14)}, {a}},
        {"raw data as it arrived", {raw}, {raw}},
        {"fewer than 12 bytes are raw", {"tiny"}, {"tiny"}},
        {"a packet then a short tail", {a + "xyz"}, {a, "xyz"}},
        {"a debugger packet by its length word", {debugPacket + a}, {debugPacket, a}},
        // A length word below its header's size made a packet of no bytes,
        // and the split never advanced.
        {"debugger length 0 is raw", {Bytes({kDebugPacketMagic, kDebugPacketTag, 0, 1})},
         {Bytes({kDebugPacketMagic, kDebugPacketTag, 0, 1})}},
        {"an impossible payload length is raw", {Bytes({kPacketMagic, 12, 0xFFFFFFF0u}) + "zz"},
         {Bytes({kPacketMagic, 12, 0xFFFFFFF0u}) + "zz"}},
    };
    // A fresh socket per case keeps bytes held from one case out of the next. In "split over two
    // reads", the first read is exactly the 12-byte header, which is held until the payload
    // completes packet a.
    for (const Case& c : cases) {
        dvSocket socket(SocketKind::Tcp);
        std::vector<std::string> got;
        for (const std::string& r : c.reads) {
            socket.NextPackets(reinterpret_cast<const uint8_t*>(r.data()), static_cast<int32_t>(r.size()), Collect, &got);
        }
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST_F(FramingTest, WebSocketMessagesFromFrames) {
    // 70000 is over 65535, so this payload needs the 64-bit length form.
    const std::string big(70000, 'q');
    // 126 is the smallest size in the 16-bit form. The first 3-byte read of its masked frame
    // therefore ends inside the extended length, and the 50-byte read ends inside the payload.
    const std::string mid(126, 'm');
    struct Case {
        const char* what;
        std::vector<std::string> reads;
        std::vector<std::string> expected;
    } cases[] = {
        {"one unmasked binary frame", {Frame(0x82, "abc", false)}, {"abc"}},
        {"a masked frame is unmasked", {Frame(0x82, "secret", true)}, {"secret"}},
        {"three fragments make one message",
         {Frame(0x02, "one-", true) + Frame(0x00, "two-", true), Frame(0x80, "three", true)},
         {"one-two-three"}},
        {"a frame split in its header and payload",
         {Frame(0x82, mid, true).substr(0, 3), Frame(0x82, mid, true).substr(3, 50), Frame(0x82, mid, true).substr(53)},
         {mid}},
        {"the 64-bit length form", {Frame(0x82, big, false)}, {big}},
        {"a pong is consumed", {Frame(0x8A, "pp", false) + Frame(0x81, "text", false)}, {"text"}},
        {"two frames in one read", {Frame(0x82, "a", false) + Frame(0x82, "b", true)}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        dvSocket socket(SocketKind::WebSocket);
        std::vector<std::string> got;
        for (const std::string& r : c.reads) {
            socket.NextWebSocketMessages(reinterpret_cast<const uint8_t*>(r.data()), static_cast<int32_t>(r.size()),
                                         Collect, &got);
        }
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST_F(FramingTest, BadWebSocketFramesAreRefused) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* log;
        bool closes;  // the peer sees the connection end
    } cases[] = {
        {"a close frame with a status", Frame(0x88, std::string("\x03\xe9", 2), true) + Frame(0x82, "late", false),
         "Socket(5): Connection closed, error code 1001.\n", false},
        {"a close frame without one", Frame(0x88, "", false), "Socket(5): Connection closed, no error.\n", false},
        {"an unknown opcode", Frame(0x83, "zz", false) + Frame(0x82, "late", false),
         "Socket(5): Unknown WebSocket opcode 3 (header is 0x83, length is 10)\n", false},
        // A 64-bit length beyond any buffer overflowed the size sums.
        {"a frame announcing 2^62 bytes", std::string("\x82\x7f\x40\x00\x00\x00\x00\x00\x00\x00xx", 12),
         "WebSocket frame of 4611686018427387904 bytes refused", true},
    };
    for (const Case& c : cases) {
        // In the unknown-opcode case, the logged length of 10 is the whole read: 4 bytes of the
        // "zz" frame plus 6 of the "late" frame. The close status bytes 0x03 0xE9 read big-endian
        // give 1001.
        console_.text.clear();
        Pair pair;
        dvSocket socket(SocketKind::WebSocket);
        // The socket writes to and may close pair.ends[0]; the test watches ends[1].
        socket.descriptor = pair.ends[0];
        // The id is what the log lines show as Socket(5).
        socket.id = 5;
        std::vector<std::string> got;
        socket.NextWebSocketMessages(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                     static_cast<int32_t>(c.bytes.size()), Collect, &got);
        // Nothing is delivered in any case, not even the "late" data frame that follows a close or
        // an unknown opcode.
        EXPECT_TRUE(got.empty()) << c.what;
        EXPECT_TRUE(Logged(c.log)) << c.what << "\n" << console_.text;
        // However the frame is refused, no partial frame length stays pending.
        EXPECT_EQ(socket.wsPendingLength, 0) << c.what;
        char probe;
        // recv returns 0 only once the other end is closed. An open, empty socketpair gives -1
        // under MSG_DONTWAIT, so this tells a closed connection from an open one.
        EXPECT_EQ(recv(pair.ends[1], &probe, 1, MSG_DONTWAIT) == 0, c.closes) << c.what;
    }
}

TEST_F(FramingTest, FramesWrittenByClientsAndServersClients) {
    struct Case {
        int32_t n;
        bool accepted;  // a server's client writes unmasked
        bool withHeader;
        std::string header;  // bytes 1.. of the frame header before any key
    } cases[] = {
        {125, false, false, std::string("\xfd", 1)},
        {126, false, false, std::string("\xfe\x00\x7e", 3)},
        {126, true, false, std::string("\x7e\x00\x7e", 3)},
        {65536, true, false, std::string("\x7f\x00\x00\x00\x00\x00\x01\x00\x00", 9)},
        {114, true, true, std::string("\x7e\x00\x7e", 3)},  // 12 header bytes push it to the 16-bit form
    };
    for (const Case& c : cases) {
        Pair pair;
        dvSocket socket(SocketKind::WebSocket);
        socket.descriptor = pair.ends[0];
        // An accepted client, on the server side, writes unmasked. Otherwise a 4-byte mask key
        // follows the length bytes.
        socket.accepted = c.accepted;
        std::string payload(static_cast<size_t>(c.n), '\0');
        // The bytes run i * 7 wrapped to 8 bits, so a wrong or missing unmask changes the result
        // of the round trip.
        for (int32_t i = 0; i < c.n; ++i) payload[static_cast<size_t>(i)] = static_cast<char>(i * 7);
        // For example, 125 bytes from a client give 1 + 1 + 4 + 125 = 131. 65536 bytes from an
        // accepted client give 1 + 9 + 0 + 65536 = 65546.
        const int32_t total = static_cast<int32_t>(1 + c.header.size() + (c.accepted ? 0 : 4) + c.n + (c.withHeader ? 12 : 0));
        // withHeader puts the 12-byte packet header in front of the payload inside the frame, so
        // 114 + 12 = 126 needs the 16-bit length form.
        EXPECT_EQ(socket.SendWebSocketFrame(reinterpret_cast<const uint8_t*>(payload.data()), c.n, c.withHeader), total);
        const std::string wire = pair.ReadPeer();
        ASSERT_EQ(static_cast<int32_t>(wire.size()), total) << c.n;
        // 0x82 is FIN set with the binary opcode, as for every frame written here.
        EXPECT_EQ(static_cast<uint8_t>(wire[0]), 0x82);
        EXPECT_EQ(wire.substr(1, c.header.size()), c.header) << c.n;
        // The receiving end of the other side turns it back into the message.
        dvSocket reader(SocketKind::WebSocket);
        std::vector<std::string> got;
        // The whole wire goes to a fresh reader in one call. It unmasks when a key is present and
        // must give back exactly one message.
        reader.NextWebSocketMessages(reinterpret_cast<const uint8_t*>(wire.data()), total, Collect, &got);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], (c.withHeader ? Packet(payload) : payload)) << c.n;
    }
}

TEST_F(FramingTest, PingIsAnsweredWithPong) {
    Pair pair;
    dvSocket socket(SocketKind::WebSocket);
    socket.descriptor = pair.ends[0];
    // As an accepted client the socket answers unmasked, so the pong must equal Frame's unmasked
    // 0x8A frame.
    socket.accepted = true;
    const std::string ping = Frame(0x89, "are you there", true);
    std::vector<std::string> got;
    socket.NextWebSocketMessages(reinterpret_cast<const uint8_t*>(ping.data()), static_cast<int32_t>(ping.size()),
                                 Collect, &got);
    EXPECT_TRUE(got.empty());
    // The pong echoes the ping's payload, already unmasked.
    EXPECT_EQ(pair.ReadPeer(), Frame(0x8A, "are you there", false));
}

TEST_F(FramingTest, DataEventsCarryThePayloadInABufferThatLivesOnlyDuringTheEvent) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string delivered;
    } cases[] = {
        {"a packet loses its header", Packet("payload"), "payload"},
        {"raw bytes as they are", "raw bytes", "raw bytes"},
        // The header's length was believed: it copied from past the datagram.
        {"a header announcing more than arrived", Bytes({kPacketMagic, 12, 5000}) + "short", "short"},
    };
    for (const Case& c : cases) {
        g_Events.clear();
        dvSocket socket(SocketKind::Udp);
        socket.id = -1;
        std::snprintf(socket.address, sizeof socket.address, "%s", "255.255.255.255");
        socket.port = 4321;
        int32_t seenBuffer = -1;
        // The hook runs while the event is being delivered and the buffer still exists. It records
        // the buffer's index so the test can check it afterwards.
        g_OnEvent = [&](const NetEvent& e) { seenBuffer = static_cast<int32_t>(e.Real("buffer")); };
        // A recognised header is stripped, and at most the bytes that arrived after it are
        // delivered: the case announcing 5000 bytes delivers only the 5 bytes "short".
        socket.PostData(static_cast<int32_t>(c.bytes.size()), reinterpret_cast<const uint8_t*>(c.bytes.data()));
        ASSERT_EQ(g_Events.size(), 1u) << c.what;
        EXPECT_EQ(g_Events[0].Type(), 3);
        EXPECT_EQ(g_Events[0].data, c.delivered) << c.what;
        EXPECT_EQ(g_Events[0].Real("size"), static_cast<double>(c.delivered.size()));
        EXPECT_EQ(g_Events[0].texts["ip"], "255.255.255.255");
        EXPECT_EQ(g_Events[0].Real("port"), 4321);
        // Once PostData returns, the buffer index no longer resolves and async_load is back to -1.
        EXPECT_EQ(Buffer_Get(seenBuffer), nullptr) << "the buffer is gone after the event";
        EXPECT_EQ(AsyncLoad_Map(), -1);
    }
}

TEST_F(FramingTest, NetworkDebugDumpsWhatIsWritten) {
    Pair pair;
    dvSocket socket(SocketKind::Tcp);
    socket.descriptor = pair.ends[0];
    // Network_Debug is global, so it is cleared right after the write to keep later writes out of
    // the log.
    Network_Debug = true;
    socket.SendPacket(reinterpret_cast<const uint8_t*>("ABCDEFGHIJ"), 10);
    Network_Debug = false;
    // Each dump line has a hex offset, up to 16 bytes in hex, a tab, then one character per byte,
    // with non-printing bytes shown as dots. Here 12 header bytes, whose third word is 0x0a = 10,
    // are followed by "ABCDEFGHIJ".
    EXPECT_TRUE(Logged("WRI : 00000000 ::  de c0 ad de 0c 00 00 00 0a 00 00 00 41 42 43 44\t . . . . . . . . . . . . A B C D\n"
                       "00000010 ::  45 46 47 48 49 4a\t E F G H I J\n"))
        << console_.text;
    EXPECT_EQ(pair.ReadPeer(), Packet("ABCDEFGHIJ"));
}

TEST(WebSocketKeyTest, TheSampleKeyGivesTheSampleAcceptValue) {
    const char* key = "dGhlIHNhbXBsZSBub25jZQ==";
    char accept[32];
    // The key and expected value are the sample handshake pair from the WebSocket protocol. The
    // 28-character base64 of a 20-byte digest, plus its terminator, fits in 32.
    WebSocket_AcceptKey(key, static_cast<int32_t>(std::strlen(key)), accept);
    EXPECT_STREQ(accept, "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

}  // namespace

}  // namespace net_socket_framing_test
