/*
 * Drives the script-facing network builtins end to end over loopback. Sockets and servers of
 * several kinds are made by name through Call, with numbers passed as reals, and data is sent from
 * fixed buffers. Each case then pumps Network_Service with ServeUntil until the recorded events
 * show what it expects. A server's port is read back with ServerPort and a datagram socket's with
 * SocketPort. Events are told apart by type: 1 carries an accepted socket, 2 a disconnect, 3 data
 * with its bytes, and 4 the outcome of a connect finished in the service; captured console lines
 * check refusals and failures.
 */
#include <sys/socket.h>

#include <netinet/in.h>

#include <string>
#include <vector>

#include "engine/foundation/crc32.h"
#include "engine/net/network_event_map.h"
#include "engine/net/protocols/reliable_udp.h"
#include "tests/net/net_support.h"

namespace net_network_builtins_test {

using namespace net_support;

namespace {

using NetworkBuiltinsTest = NetTest;

// Returns the slot index of the new socket, or -1, as the kind and slot checks in
// ErrorsAndDefaults show.
int32_t Socket(int kind) { return static_cast<int32_t>(Call("network_create_socket", {Num(kind)})); }
// The datagram sockets here come from network_create_socket_ext with 1 and 0; their bound port is
// read with SocketPort.
int32_t UdpSocket() { return static_cast<int32_t>(Call("network_create_socket_ext", {Num(1), Num(0)})); }
// Port 0 leaves the choice of port to the system; tests read it back with ServerPort.
int32_t Server(int kind, int maximum, bool raw = false) {
    return static_cast<int32_t>(
        Call(raw ? "network_create_server_raw" : "network_create_server", {Num(kind), Num(0), Num(maximum)}));
}
double Connect(int32_t socket, int32_t port, bool raw = false) {
    return Call(raw ? "network_connect_raw" : "network_connect", {Num(socket), Text("127.0.0.1"), Num(port)});
}
// Each send gets a new buffer holding exactly the bytes. The count returned includes the 12-byte
// header a framed send adds, 17 for "first", while a raw send returns the bytes alone.
double SendPacket(int32_t socket, const std::string& bytes, bool raw = false) {
    const int32_t buffer = BufferOf(bytes);
    return Call(raw ? "network_send_raw" : "network_send_packet",
                {Num(socket), Num(buffer), Num(static_cast<double>(bytes.size()))});
}
// A framed datagram likewise counts its header: 11 bytes of text return 23.
double SendUdp(int32_t socket, int32_t port, const std::string& bytes, bool raw = false) {
    const int32_t buffer = BufferOf(bytes);
    return Call(raw ? "network_send_udp_raw" : "network_send_udp",
                {Num(socket), Text("127.0.0.1"), Num(port), Num(buffer), Num(static_cast<double>(bytes.size()))});
}

// The data events of one socket id, their payloads in order.
std::vector<std::string> DataOf(int32_t id) {
    std::vector<std::string> out;
    for (const NetEvent& e : g_Events) {
        if (e.Type() == 3 && e.Real("id") == id) out.push_back(e.data);
    }
    return out;
}

TEST_F(NetworkBuiltinsTest, EngineHandshakeThenPacketsBothWays) {
    const int32_t server = Server(0, 4);
    ASSERT_GE(server, 0);
    const int32_t client = Socket(0);
    // A blocking connect returns 0 only once the handshake has finished, so the accept event is
    // already recorded when it returns.
    ASSERT_EQ(Connect(client, ServerPort(server)), 0) << console_.text;
    // The server's side of the handshake ran while the client waited.
    const std::vector<NetEvent> connects = EventsOfType(1);
    ASSERT_EQ(connects.size(), 1u) << console_.text;
    // The accept event names the new server-side socket under socket and the server under id; port
    // is the server's own port.
    const int32_t accepted = static_cast<int32_t>(connects[0].Real("socket"));
    EXPECT_EQ(connects[0].Real("id"), server);
    EXPECT_EQ(connects[0].Real("port"), ServerPort(server));
    EXPECT_EQ(connects[0].texts.at("ip"), "127.0.0.1");
    EXPECT_GT(connects[0].Real("other_port"), 0);
    EXPECT_TRUE(Network_Slot(accepted).serverClient);
    EXPECT_TRUE(Logged("Socket(" + std::to_string(client) + "): synchronous handshake step 2 completed.\n"));

    // Two packets sent one after the other arrive as two events.
    EXPECT_EQ(SendPacket(client, "first"), 17);
    // The string is built with length 6, so the embedded NUL is sent, giving 6 + 12 = 18, and the
    // event's copy keeps all six bytes.
    EXPECT_EQ(SendPacket(client, std::string("sec\0nd", 6)), 18);
    // Data only moves while Network_Service runs, so every wait pumps the service until the
    // condition holds or the hang guard expires.
    ASSERT_TRUE(ServeUntil([&] { return DataOf(accepted).size() == 2; })) << console_.text;
    EXPECT_EQ(DataOf(accepted), (std::vector<std::string>{"first", std::string("sec\0nd", 6)}));

    EXPECT_EQ(SendPacket(accepted, "reply"), 17);
    ASSERT_TRUE(ServeUntil([&] { return DataOf(client).size() == 1; }));
    EXPECT_EQ(DataOf(client)[0], "reply");
    const NetEvent data = EventsOfType(3).back();
    EXPECT_EQ(data.texts.at("ip"), "127.0.0.1");
    // On the client, a data event's port is its peer's, the server port.
    EXPECT_EQ(data.Real("port"), ServerPort(server));

    // Every network event reuses one map, which outlives them.
    for (const NetEvent& e : g_Events) EXPECT_EQ(e.map, NetworkEventMap_Handle());
    EXPECT_NE(DsMap_Get(NetworkEventMap_Handle()), nullptr);

    // The client leaves: the server posts the disconnect and frees the slot.
    Call("network_destroy", {Num(client)});
    ASSERT_TRUE(ServeUntil([&] { return EventsOfType(2).size() == 1; }));
    // The disconnect names the server-side socket, whose slot is then free and no longer counted
    // by the server.
    EXPECT_EQ(EventsOfType(2)[0].Real("socket"), accepted);
    EXPECT_FALSE(Network_Slot(accepted).inUse);
    EXPECT_EQ(Network_Slot(server).server->clientCount, 0);
}

TEST_F(NetworkBuiltinsTest, AWrongLoginIsDroppedWithoutEvents) {
    const int32_t server = Server(0, 4);
    const int32_t client = Socket(0);
    // A raw connect skips the client's handshake, so the server's greeting arrives as ordinary
    // data: 18 bytes, ending in a NUL.
    ASSERT_EQ(Connect(client, ServerPort(server), true), 0);
    ASSERT_TRUE(ServeUntil([&] { return DataOf(client).size() == 1; }));
    EXPECT_EQ(DataOf(client)[0], std::string("QX:Harbor-Beckons\0", 18));
    // A login of the right length and the wrong words.
    SendPacket(client, Bytes({0x5A17C3E9u, 0x3F61A2D5u, 16, 0}), true);
    ASSERT_TRUE(ServeUntil([&] { return Logged("ERROR: login failed\n"); }));
    // The extra 30 ms of service lets any late accept or disconnect event appear before the
    // checks.
    ServeFor(30);
    EXPECT_TRUE(EventsOfType(1).empty());
    EXPECT_TRUE(EventsOfType(2).empty());
    EXPECT_EQ(Network_Slot(server).server->clientCount, 0);
    int used = 0;
    // Only the server and the client hold slots once the refused connection is gone.
    for (int32_t i = 0; i < kNetworkSlotCount; ++i) used += Network_Slot(i).inUse ? 1 : 0;
    EXPECT_EQ(used, 2) << "the dropped client's slot is free again";
}

TEST_F(NetworkBuiltinsTest, AFullServerRefusesAndKeepsItsClient) {
    const int32_t server = Server(0, 1);
    const int32_t first = Socket(0);
    ASSERT_EQ(Connect(first, ServerPort(server)), 0);
    const int32_t second = Socket(0);
    // With one client allowed, the second connect fails at step 1 and returns -1, while the first
    // connection stays counted.
    EXPECT_EQ(Connect(second, ServerPort(server)), -1);
    EXPECT_TRUE(Logged("Client Refused: 127.0.0.1\n"));
    EXPECT_TRUE(Logged("Socket(" + std::to_string(second) + "): synchronous handshake step 1 failed.\n"));
    EXPECT_EQ(Network_Slot(server).server->clientCount, 1);
    EXPECT_EQ(EventsOfType(1).size(), 1u);
    // The first client still talks to the server.
    SendPacket(first, "still here");
    const int32_t accepted = static_cast<int32_t>(EventsOfType(1)[0].Real("socket"));
    ASSERT_TRUE(ServeUntil([&] { return DataOf(accepted).size() == 1; }));
    EXPECT_EQ(DataOf(accepted)[0], "still here");
}

TEST_F(NetworkBuiltinsTest, RawServerAndRawSockets) {
    const int32_t server = Server(0, 3, true);
    const int32_t client = Socket(0);
    // Neither side handshakes, so the accept happens in the service and is waited for rather than
    // checked at once.
    ASSERT_EQ(Connect(client, ServerPort(server), true), 0);
    ASSERT_TRUE(ServeUntil([&] { return EventsOfType(1).size() == 1; }));
    const int32_t accepted = static_cast<int32_t>(EventsOfType(1)[0].Real("socket"));
    // A raw send returns just the 14 bytes, and the raw server delivers them exactly as they came.
    EXPECT_EQ(SendPacket(client, "no header here", true), 14);
    ASSERT_TRUE(ServeUntil([&] { return !DataOf(accepted).empty(); }));
    EXPECT_EQ(DataOf(accepted)[0], "no header here");
    // A packet sent to a raw peer still loses its header on arrival.
    SendPacket(accepted, "framed");
    ASSERT_TRUE(ServeUntil([&] { return !DataOf(client).empty(); }));
    EXPECT_EQ(DataOf(client)[0], "framed");
    // Destroying the server leaves its client as an ordinary table socket.
    Call("network_destroy", {Num(server)});
    // After the server goes, the accepted socket keeps its slot but has no server link, and it
    // still receives data.
    EXPECT_TRUE(Network_Slot(accepted).inUse);
    EXPECT_FALSE(Network_Slot(accepted).serverClient);
    EXPECT_EQ(Network_Slot(accepted).socket->server, nullptr);
    SendPacket(client, "after");
    ASSERT_TRUE(ServeUntil([&] { return DataOf(accepted).size() == 2; }));
    EXPECT_EQ(DataOf(accepted)[1], "after");
}

TEST_F(NetworkBuiltinsTest, UdpPacketsAndRawDatagrams) {
    const int32_t a = UdpSocket();
    const int32_t b = UdpSocket();
    ASSERT_GE(b, 0);
    // The framed datagram counts 11 + 12 = 23 bytes and the raw one 4; both arrive as the bare
    // text.
    EXPECT_EQ(SendUdp(a, SocketPort(b), "with header"), 23);
    EXPECT_EQ(SendUdp(a, SocketPort(b), "bare", true), 4);
    ASSERT_TRUE(ServeUntil([&] { return DataOf(b).size() == 2; }));
    EXPECT_EQ(DataOf(b), (std::vector<std::string>{"with header", "bare"}));
    const NetEvent last = EventsOfType(3).back();
    EXPECT_EQ(last.texts.at("ip"), "127.0.0.1");
    EXPECT_EQ(last.Real("port"), SocketPort(a)) << "a datagram reports its sender";

    // A datagram server posts its datagrams under its own id.
    const int32_t server = Server(1, 4);
    ASSERT_GE(server, 0) << console_.text;
    EXPECT_EQ(SendUdp(a, ServerPort(server), "to the server"), 25);
    ASSERT_TRUE(ServeUntil([&] { return DataOf(server).size() == 1; }));
    EXPECT_EQ(DataOf(server)[0], "to the server");
    // The server's data event still reports the sending socket a's port, just as a table socket's
    // does.
    EXPECT_EQ(EventsOfType(3).back().Real("port"), SocketPort(a));
}

TEST_F(NetworkBuiltinsTest, WebSocketClientsOfWebSocketServers) {
    struct Case {
        bool rawServer;
        bool rawConnect;
    } cases[] = {{false, false}, {true, true}};
    // Each case pairs matching flavours: a framed WebSocket server with a framed connect, or raw
    // with raw.
    for (const Case& c : cases) {
        // Events from the previous case are cleared, so the single accept counted here belongs to
        // this case.
        g_Events.clear();
        const int32_t server = Server(6, 2, c.rawServer);
        ASSERT_GE(server, 0) << console_.text;
        const int32_t client = Socket(6);
        ASSERT_EQ(Connect(client, ServerPort(server), c.rawConnect), 0) << console_.text;
        ASSERT_TRUE(ServeUntil([&] { return EventsOfType(1).size() == 1; }));
        const int32_t accepted = static_cast<int32_t>(EventsOfType(1)[0].Real("socket"));
        EXPECT_TRUE(Logged("WebSocket handshake completed, switching to WS protocol."));
        // 70000 bytes exceed 65535, so a frame carrying them needs the 64-bit length form. Each
        // send must still come out as one data event.
        const std::string big(70000, 'w');
        SendPacket(client, "masked packet");
        SendPacket(client, big, true);
        ASSERT_TRUE(ServeUntil([&] { return DataOf(accepted).size() == 2; }));
        EXPECT_EQ(DataOf(accepted)[0], "masked packet");
        EXPECT_EQ(DataOf(accepted)[1], big);
        SendPacket(accepted, "from the server");
        ASSERT_TRUE(ServeUntil([&] { return DataOf(client).size() == 1; }));
        EXPECT_EQ(DataOf(client)[0], "from the server");
        // All three are destroyed so the next case starts with free slots and no leftover server.
        Call("network_destroy", {Num(client)});
        Call("network_destroy", {Num(server)});
        Call("network_destroy", {Num(accepted)});
    }
}

TEST_F(NetworkBuiltinsTest, BadUpgradeRequestsAreRefused) {
    // Each request goes raw from a plain socket to a raw WebSocket server, which expects an HTTP
    // upgrade as its first data.
    const int32_t server = Server(6, 8, true);
    struct Case {
        std::string request;
        const char* reason;
    } cases[] = {
        {"GET / HTTP/1.1\r\nUpgrade: WebSocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: abc\r\n\r\n",
         "'Upgrade' is not 'websocket'"},
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: keep-alive\r\nSec-WebSocket-Key: abc\r\n\r\n",
         "'Connection' does not contain 'Upgrade'"},
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n", "'Sec-WebSocket-Key' was not sent"},
        {"GET / HTTP/1.1\r\nConnection: Upgrade\r\nSec-WebSocket-Key: abc\r\n\r\n", "'Upgrade' was not sent"},
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nSec-WebSocket-Key: abc\r\n\r\n", "'Connection' was not sent"},
        {"PUT this", "first packet isn't a HTTP request"},
        {"GET / HTTP/1.1\r\nUpgrade:", "'Upgrade' is not 'websocket'"},
    };
    // The first case shows the Upgrade value is matched case by case, so WebSocket is refused. A
    // request cut right after "Upgrade:" is refused for the same reason.
    for (const Case& c : cases) {
        // The console is cleared for each case, so the logged reason matched belongs to this
        // request.
        console_.text.clear();
        const int32_t client = Socket(0);
        ASSERT_EQ(Connect(client, ServerPort(server), true), 0);
        SendPacket(client, c.request, true);
        ASSERT_TRUE(ServeUntil([&] { return Logged("WS handshake failed"); })) << c.reason;
        EXPECT_TRUE(Logged(std::string("WS handshake failed (") + c.reason + ").\n")) << console_.text;
        Call("network_destroy", {Num(client)});
    }
    ServeFor(20);
    // None of the refused requests produced an accept or a counted client.
    EXPECT_TRUE(EventsOfType(1).empty());
    EXPECT_EQ(Network_Slot(server).server->clientCount, 0);
}

TEST_F(NetworkBuiltinsTest, NonBlockingConnectsFinishInTheService) {
    // Parameter 1 set to 1 makes connect return 0 at once; the outcome is posted later as a type 4
    // event from the service.
    Call("network_set_config", {Num(1), Num(1)});
    struct Case {
        int kind;
        bool rawServer;
        bool rawConnect;
        bool succeeds;
    } cases[] = {
        {0, false, false, true},  // engine handshake polled step by step
        {6, false, false, true},  // WebSocket upgrade, then the engine handshake in frames
        {6, true, true, true},
        {0, true, true, true},    // a plain connect
    };
    for (const Case& c : cases) {
        g_Events.clear();
        const int32_t server = Server(c.kind, 4, c.rawServer);
        const int32_t client = Socket(c.kind);
        ASSERT_EQ(Connect(client, ServerPort(server), c.rawConnect), 0);
        ASSERT_TRUE(ServeUntil([&] { return !EventsOfType(4).empty(); })) << c.kind << "\n" << console_.text;
        // Serving 20 ms more checks that the outcome is posted only once.
        ServeFor(20);
        ASSERT_EQ(EventsOfType(4).size(), 1u);
        const NetEvent e = EventsOfType(4)[0];
        EXPECT_EQ(e.Real("succeeded"), 1) << c.kind << " " << console_.text;
        EXPECT_EQ(e.Real("socket"), client);
        // A connect result names the client itself as both socket and id, together with the
        // server's port and address.
        EXPECT_EQ(e.Real("id"), client);
        EXPECT_EQ(e.Real("port"), ServerPort(server));
        EXPECT_EQ(e.texts.at("ip"), "127.0.0.1");
        SendPacket(client, "after connect");
        ASSERT_TRUE(ServeUntil([&] { return EventsOfType(3).size() == 1; }));
        EXPECT_EQ(EventsOfType(3)[0].data, "after connect");
        Call("network_destroy", {Num(client)});
        Call("network_destroy", {Num(server)});
    }
}

TEST_F(NetworkBuiltinsTest, FailedNonBlockingConnectsPostOneFailure) {
    Call("network_set_config", {Num(1), Num(1)});
    // Parameter 0 is set to 300 as well; the silent server's case ends only when the handshake
    // times out.
    Call("network_set_config", {Num(0), Num(300)});
    // A raw server whose clients are greeted wrongly, one that never greets,
    // and a port nobody listens on.
    const int32_t wrongGreeting = Server(0, 4, true);
    // Inside its accept event, every client the wrongGreeting server accepts is answered with a
    // raw greeting that the connecting side rejects.
    g_OnEvent = [&](const NetEvent& e) {
        if (e.Type() == 1 && e.Real("id") == wrongGreeting) SendPacket(static_cast<int32_t>(e.Real("socket")), "KR:BYE-----------!", true);
    };
    const int32_t silent = Server(0, 4, true);
    // Nothing listens for stream connections on a datagram socket's port, so this connect fails
    // and no log line is checked.
    const int32_t closedPort = UdpSocket();
    struct Case {
        int32_t port;
        const char* log;
    } cases[] = {
        {ServerPort(wrongGreeting), "Handshake step 1 failed (format mismatch)."},
        {ServerPort(silent), "Handshake step 1 timed out"},
        {SocketPort(closedPort), nullptr},
    };
    for (const Case& c : cases) {
        g_Events.clear();
        const int32_t client = Socket(0);
        ASSERT_EQ(Connect(client, c.port), 0);
        ASSERT_TRUE(ServeUntil([&] { return !EventsOfType(4).empty(); }));
        // 50 ms more of service confirm a single failure event per connect.
        ServeFor(50);
        ASSERT_EQ(EventsOfType(4).size(), 1u) << c.port;
        EXPECT_EQ(EventsOfType(4)[0].Real("succeeded"), 0);
        if (c.log != nullptr) {
            EXPECT_TRUE(Logged(c.log)) << console_.text;
        }
        Call("network_destroy", {Num(client)});
    }
}

// A reliable datagram as a peer builds it.
std::string Reliable(uint32_t type, uint32_t sequence, const std::string& payload) {
    // Three words precede the payload: a zero for the checksum, the type and the sequence. The
    // CRC32 of everything after the first word then overwrites that zero.
    std::string p = Bytes({0, type, sequence}) + payload;
    Net_WriteU32(reinterpret_cast<uint8_t*>(p.data()), CRC32_Buffer(p.data() + 4, static_cast<int32_t>(p.size() - 4)));
    return p;
}

TEST_F(NetworkBuiltinsTest, ReliableUdpResendsADroppedPacketUntilAcknowledged) {
    const int32_t sender = UdpSocket();
    const int32_t receiver = UdpSocket();
    // Both ends are passed to parameter 2 before the send, and the send that follows is tracked
    // for resending, as Rely_PendingResends shows.
    Call("network_set_config", {Num(2), Num(sender)});
    Call("network_set_config", {Num(2), Num(receiver)});
    // Not due again until the test says so, however slowly it runs.
    Rely_SetOption("RESEND_TIME", "30");
    // The send reports the 100 payload bytes and leaves one entry awaiting acknowledgement.
    EXPECT_EQ(SendUdp(sender, SocketPort(receiver), std::string(100, 'r')), 100);
    EXPECT_EQ(Rely_PendingResends(), 1);
    // The first copy is lost on the way.
    char sink[512];
    const int fd = Network_Slot(receiver).socket->descriptor;
    // The test reads the first copy off the receiver's descriptor itself, without blocking, before
    // the service can take it, so the engine never sees it.
    ASSERT_TRUE(ServeUntil([&] { return recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0; }));
    ServeFor(20);
    EXPECT_TRUE(DataOf(receiver).empty());
    // Resent once due; acknowledged at once.
    Rely_SetOption("RESEND_TIME", "0.05");
    Rely_SetOption("ack_send_time", "0");
    ASSERT_TRUE(ServeUntil([&] { return DataOf(receiver).size() == 1; }));
    EXPECT_EQ(DataOf(receiver)[0], std::string(100, 'r'));
    // The receiver's acknowledgement takes the packet off the sender's list
    // (the acknowledgements are themselves numbered and acknowledged).
    ASSERT_TRUE(ServeUntil([&] { return !Rely_IsPending(1); })) << console_.text;
    // 150 ms more of service check that the resent copy is delivered once and nothing else arrives
    // as data.
    ServeFor(150);
    EXPECT_EQ(DataOf(receiver).size(), 1u) << "delivered once";
    EXPECT_TRUE(EventsOfType(3).size() == 1) << "acknowledgements are not delivered";
}

TEST_F(NetworkBuiltinsTest, ReliableUdpFiltersRepeatsAndCorruption) {
    const int32_t receiver = UdpSocket();
    const int32_t peer = UdpSocket();
    Call("network_set_config", {Num(2), Num(receiver)});
    // One type 1 datagram with sequence 77 is used twice, delivered and then repeated; flipping a
    // bit of its last byte breaks the checksum.
    const std::string good = Reliable(1, 77, "payload");
    std::string corrupt = good;
    corrupt.back() ^= 1;
    struct Case {
        std::string datagram;
        const char* delivered;  // null: nothing
        const char* log;
    } cases[] = {
        {good, "payload", nullptr},
        {good, nullptr, "Already received packet 77 from 127.0.0.1:"},
        {corrupt, nullptr, "RELY: crc on incoming packet from 127.0.0.1:"},
        {Reliable(0, 0, "unreliable"), "\0\0\0\0unreliable", nullptr},
        {Reliable(9, 1, "x"), nullptr, "RELY: malformed packet from 127.0.0.1:"},
        {"abc", nullptr, "RELY: crc on incoming packet"},
    };
    // Cases share the receiver and run in order, so the repeat of sequence 77 is caught only
    // because the first case delivered it. A type 0 datagram comes through as 14 bytes, four zeros
    // then the text. Type 9 is logged as malformed, and three bytes fail the checksum.
    for (const Case& c : cases) {
        g_Events.clear();
        console_.text.clear();
        SendUdp(peer, SocketPort(receiver), c.datagram, true);
        if (c.delivered != nullptr) {
            ASSERT_TRUE(ServeUntil([&] { return DataOf(receiver).size() == 1; }));
            // A delivered string starting with NUL marks that 14-byte case, which a C string
            // cannot hold, so the expected bytes are built with their length.
            const std::string expected = c.delivered[0] == '\0' ? std::string("\0\0\0\0unreliable", 14) : c.delivered;
            EXPECT_EQ(DataOf(receiver)[0], expected);
        } else {
            ASSERT_TRUE(ServeUntil([&] { return Logged(c.log); })) << c.log << "\n" << console_.text;
            EXPECT_TRUE(DataOf(receiver).empty());
        }
    }
}

TEST_F(NetworkBuiltinsTest, ReliableOptions) {
    // Cases run in order, and each expects what the earlier ones left. Names match in any letter
    // case, 40 for the resend time and 11 for the acknowledgement time leave the values unchanged,
    // and an unknown name changes nothing.
    struct Case {
        const char* name;
        const char* value;
        float resend, ack;
    } cases[] = {
        {"RESEND_TIME", "5", 5, 1}, {"resend_time", "40", 5, 1}, {"Ack_Send_Time", "2.5", 5, 2.5f},
        {"ack_send_time", "11", 5, 2.5f}, {"other", "1", 5, 2.5f},
    };
    for (const Case& c : cases) {
        Rely_SetOption(c.name, c.value);
        EXPECT_FLOAT_EQ(Rely_ResendTime(), c.resend) << c.name << " " << c.value;
        EXPECT_FLOAT_EQ(Rely_AckTime(), c.ack) << c.name << " " << c.value;
    }
}

TEST_F(NetworkBuiltinsTest, ErrorsAndDefaults) {
    EXPECT_EQ(test_support::CallText("network_resolve", {Text("localhost")}), "127.0.0.1");
    EXPECT_EQ(test_support::CallText("network_resolve", {Text("10.1.2.3")}), "10.1.2.3");
    // Parameter 5 is unknown, so the call returns -1 and logs it.
    EXPECT_EQ(Call("network_set_config", {Num(5), Num(0)}), -1);
    EXPECT_TRUE(Logged("network_set_config : unknown parameter"));
    // The client maximum must lie in 1 to 1014: 1015 and 0 are refused with their own messages,
    // and 1014 is accepted.
    EXPECT_EQ(Call("network_create_server", {Num(0), Num(0), Num(1015)}), -1);
    EXPECT_TRUE(Logged("Maximum number of clients for server must be less than 1014 on this platform"));
    EXPECT_EQ(Call("network_create_server", {Num(0), Num(0), Num(0)}), -1);
    EXPECT_TRUE(Logged("Maximum number of clients for server cannot be less than 1"));
    const double big = Call("network_create_server", {Num(0), Num(0), Num(1014)});
    EXPECT_GE(big, 0);
    Call("network_destroy", {Num(big)});
    // Kind 2 is refused at once, and a server of kind 3 cannot open its socket.
    EXPECT_EQ(Call("network_create_socket", {Num(2)}), -1);
    EXPECT_TRUE(Logged("Error: Bluetooth not yet implemented"));
    EXPECT_EQ(Call("network_create_server", {Num(3), Num(0), Num(4)}), -1);
    EXPECT_TRUE(Logged("Error: Can't open main server socket\n"));
    // Slot 40 holds no socket here, so connecting it is refused; sends on -1 and 64 are refused as
    // well.
    EXPECT_EQ(Call("network_connect", {Num(40), Text("127.0.0.1"), Num(1)}), -1);
    EXPECT_TRUE(Logged("Illegal socket index"));
    EXPECT_EQ(Call("network_send_packet", {Num(-1), Num(0), Num(1)}), -1);
    EXPECT_EQ(Call("network_send_packet", {Num(64), Num(0), Num(1)}), -1);
    const int32_t udp = UdpSocket();
    // Buffer 999 does not exist, so the broadcast is refused with the illegal buffer message.
    EXPECT_EQ(Call("network_send_broadcast", {Num(udp), Num(9), Num(999), Num(1)}), -1);
    EXPECT_TRUE(Logged("Illegal Buffer ID"));
    // A size beyond the buffer sends only the buffer.
    const int32_t peer = UdpSocket();
    // A size of 1000 over a four-byte buffer sends the four bytes and returns 4.
    EXPECT_EQ(Call("network_send_udp_raw", {Num(udp), Text("127.0.0.1"), Num(SocketPort(peer)), Num(BufferOf("four")),
                                            Num(1000)}),
              4);

    std::vector<int32_t> made;
    // udp and peer hold two slots, so creating sockets from 2 up fills every other slot, the last
    // being 63. One more is refused, and freeing slot 20 lets the next socket take 20.
    for (int i = 2; i < kNetworkSlotCount; ++i) made.push_back(Socket(0));
    EXPECT_EQ(made.back(), 63);
    EXPECT_EQ(Socket(0), -1);
    EXPECT_TRUE(Logged("Cannot allocate any more sockets"));
    Call("network_destroy", {Num(20)});
    EXPECT_EQ(Socket(0), 20);
}

// The hook destroys the accepted socket from inside its first data event. Three packets were sent,
// yet only one event may follow, and the slot must end up free.
TEST_F(NetworkBuiltinsTest, DestroyingASocketInsideItsOwnEventIsSafe) {
    const int32_t server = Server(0, 4, true);
    const int32_t client = Socket(0);
    ASSERT_EQ(Connect(client, ServerPort(server), true), 0);
    ASSERT_TRUE(ServeUntil([&] { return EventsOfType(1).size() == 1; }));
    const int32_t accepted = static_cast<int32_t>(EventsOfType(1)[0].Real("socket"));
    int destroyed = 0;
    g_OnEvent = [&](const NetEvent& e) {
        if (e.Type() == 3 && e.Real("id") == accepted) {
            Call("network_destroy", {Num(accepted)});
            ++destroyed;
        }
    };
    SendPacket(client, "one");
    SendPacket(client, "two");
    SendPacket(client, "three");
    ASSERT_TRUE(ServeUntil([&] { return destroyed > 0; }));
    ServeFor(30);
    EXPECT_EQ(destroyed, 1) << "nothing more is read from a destroyed socket";
    EXPECT_FALSE(Network_Slot(accepted).inUse);
}

}  // namespace

}  // namespace net_network_builtins_test
