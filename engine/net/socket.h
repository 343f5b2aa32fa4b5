// One IPv4 socket of the operating system as the network builtins, the
// servers, the reliable-UDP layer and the remote debugger use it. A socket
// owns the buffers that turn the byte stream back into the messages scripts
// sent: the engine's packet header on TCP and UDP (packet_framing.h),
// WebSocket frames on kind-6 sockets (websocket_framing.h). Everything runs on the main thread; sockets are
// non-blocking and polled once per game step, except for the synchronous
// connect and reads.
#pragma once

#include <cstdint>

#include "engine/net/protocols/packet_framing.h"

class Buffer_Standard;
class dvServer;
struct tagIConsole;

namespace SocketKind {
constexpr int32_t Tcp = 0;
constexpr int32_t Udp = 1;
constexpr int32_t Bluetooth = 2;
constexpr int32_t TcpUnbound = 3;
constexpr int32_t TcpDatagram4 = 4;
constexpr int32_t TcpDatagram5 = 5;
constexpr int32_t WebSocket = 6;
}  // namespace SocketKind

// Stream kinds read a byte stream with packet framing; datagram kinds read
// whole datagrams.
inline bool Socket_IsStreamKind(int32_t kind) {
    return kind == SocketKind::Tcp || kind == SocketKind::TcpUnbound || kind == SocketKind::WebSocket;
}

// Server-side states of an accepted socket.
namespace SocketState {
constexpr int32_t None = 0;
constexpr int32_t WaitingLogin = 1;
constexpr int32_t Connected = 2;
constexpr int32_t Disconnected = 3;
constexpr int32_t WaitingUpgrade = 4;
}  // namespace SocketState

// Process-wide network settings (network_set_config).
struct NetworkConfig {
    int32_t connectTimeoutMs = 50000;
    bool nonBlockingConnects = false;
};
NetworkConfig Network_Config();

// "localhost" becomes 127.0.0.1, a dotted address is converted directly,
// anything else is asked of getaddrinfo (IPv4). False on failure (the
// connect calls then answer the resolver's code).
bool Network_Resolve(const char* host, uint32_t* addressOut);
// The resolved address in dotted form as a new memory-manager text, or null.
char* Network_ResolveText(const char* host);
// One line per 16 bytes: offset, the bytes in hex, then as characters.
void Network_HexDump(tagIConsole* console, const uint8_t* bytes, int32_t n);

// What a receive hands on: one message of a socket.
using SocketMessageSink = void (*)(void* context, const uint8_t* bytes, int32_t n);

class dvSocket {
public:
    explicit dvSocket(int32_t kind);
    ~dvSocket();
    dvSocket(const dvSocket&) = delete;
    dvSocket& operator=(const dvSocket&) = delete;

    void CreateSocket();
    int32_t OpenServerSocket();
    int32_t SetTimeouts(int32_t readMs, int32_t writeMs);
    int32_t SetNoLinger();
    int32_t SetNonBlocking(bool on);
    int32_t Bind(const void* address, uint32_t length);
    int32_t BindAny(int32_t port);
    int32_t Listen(int32_t backlog);
    int32_t Accept();
    void ReadPeerAddress();
    int32_t Connect(const char* host, int32_t port);

    int32_t Send(const uint8_t* bytes, int32_t n);
    int32_t SendPacket(const uint8_t* bytes, int32_t n);
    int32_t SendWebSocketFrame(const uint8_t* bytes, int32_t n, bool withHeader);
    // The form a handshake message takes on this socket: one frame on kind 6
    // (past the upgrade), the bytes as they are otherwise.
    int32_t SendHandshakeMessage(const uint8_t* bytes, int32_t n);
    int32_t SendTo(const char* host, int32_t port, const uint8_t* bytes, int32_t n);
    int32_t SendToPacket(const char* host, int32_t port, const uint8_t* bytes, int32_t n, bool withHeader);
    int32_t Broadcast(int32_t port, const uint8_t* bytes, int32_t n);

    int32_t Available() const;
    int32_t ReadAvailable(int32_t count);
    // One step of connect and handshake progress (table sockets).
    void Poll();
    // Reads what waits and hands every packet on (to the server when given,
    // else as data events). False when nothing could be read.
    bool ReceiveStream(dvServer* server);
    void ReceiveDatagrams();
    void PostData(int32_t n, const uint8_t* bytes);
    int32_t ReadSync(int32_t timeoutMs, int32_t count, const uint8_t** out);

    // Parses WebSocket frames from new bytes (after what an earlier call
    // kept) and hands each whole message to the sink; for other kinds, and
    // during the upgrade, the bytes are one message.
    void NextWebSocketMessages(const uint8_t* bytes, int32_t n, SocketMessageSink sink, void* context);
    // Splits a message into packets (after what an earlier call kept).
    void NextPackets(const uint8_t* bytes, int32_t n, SocketMessageSink sink, void* context);

    void Close();
    void Destroy();

    int32_t descriptor = -1;
    int32_t broadcastDescriptor = -1;
    int32_t kind = SocketKind::Tcp;
    int32_t messageFlags = 0;
    int32_t state = SocketState::None;
    bool debugger = false;
    bool connecting = false;
    bool handshakeWanted = false;
    bool engineHandshakeWanted = false;
    bool handshakeRunning = false;
    bool reliable = false;
    int32_t handshakeStep = 0;
    int64_t handshakeStart = 0;
    int64_t connectStart = 0;
    Buffer_Standard* debugBuffer = nullptr;
    uint8_t* receiveBuffer = nullptr;
    int32_t receiveSize = 0;
    uint8_t* sendBuffer = nullptr;
    int32_t sendCapacity = 0;
    uint8_t* copyBuffer = nullptr;
    int32_t copyCapacity = 0;
    uint8_t* packetBuffer = nullptr;
    int32_t packetLength = 0;
    int32_t packetCapacity = 0;
    uint8_t* wsPending = nullptr;
    int32_t wsPendingLength = 0;
    int32_t wsPendingCapacity = 0;
    int32_t id = -1;
    char address[64] = {};
    int32_t port = 0;
    int32_t otherPort = 0;
    int32_t readTimeoutMs = 120;
    int32_t writeTimeoutMs = 120;
    dvServer* server = nullptr;
    // Accepted by a server: its frames go out unmasked, like a server's.
    bool accepted = false;
    uint8_t* wsMessage = nullptr;
    int32_t wsMessageCapacity = 0;
    int32_t wsMessageLength = 0;

    // Set when the socket was destroyed while the receive path was using it:
    // the path stops and the socket is deleted once it has left.
    bool doomed = false;
    // Treats the socket as in the upgrade step for the next reads (the
    // upgrade response arrives as plain bytes).
    bool readPlain = false;
    // Set while the socket's receive path runs (a nested service skips it).
    bool receiving = false;

private:
    // Grows the send buffer to n bytes.
    uint8_t* SendSpace(int32_t n);
    bool ReceiveGrow(int64_t size);
    // A stream of new bytes for the WebSocket parser; false when the
    // connection must end (a close frame, a bad frame).
    void ParseFrames(SocketMessageSink sink, void* context);
    void SendPong(const uint8_t* payload, int32_t n, uint8_t firstByte);
};

// The sockets and servers destroyed while the receive path runs are deleted
// when it leaves (depth back to 0).
void Network_EnterService();
void Network_LeaveService();
bool Network_InService();
// Deletes the socket now, or once the receive path has left.
void Network_DeleteSocket(dvSocket* socket);
// Gives the socket a receive buffer of at least size bytes.
void dvSocket_GiveReceiveBuffer(dvSocket* socket, int32_t size);
