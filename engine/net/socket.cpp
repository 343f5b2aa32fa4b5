/*
 * Wraps POSIX sockets for the engine's TCP, UDP and WebSocket connections: dvSocket creates,
 * binds, connects and sends. On receipt, bytes pass through WebSocket frame parsing, then packet
 * cutting, then go to a server's HandleData or to a posted data event. Receiving and event posting
 * run between Network_EnterService and Network_LeaveService. Sockets and servers deleted inside
 * that span are only closed or queued, and are freed when the outermost span ends. Grow enlarges
 * the MemoryManager blocks that hold outgoing, received and pending bytes, and the doomed flag
 * stops the parsing loops once a socket is queued.
 */
#include "engine/net/socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "engine/data/buffer.h"
#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/timing.h"
#include "engine/net/network_debug.h"
#include "engine/net/network_table.h"
#include "engine/net/protocols/reliable_udp.h"
#include "engine/net/protocols/websocket_framing.h"
#include "engine/net/socket_server.h"

namespace {

// The last resolver error (getaddrinfo's code).
int32_t g_NetworkLastError = 0;

// Mended: a send on a connection the peer has closed raised SIGPIPE and
// ended the whole process; every send asks for an error result instead.
constexpr int kSendFlags = MSG_NOSIGNAL;

// Nesting count of service spans; while it is above zero, deletions go to the two lists below
// instead of happening at once.
int32_t g_ServiceDepth = 0;
std::vector<dvSocket*> g_DeadSockets;
std::vector<dvServer*> g_DeadServers;

// Enlarges a MemoryManager block to exactly size bytes and records that as the capacity; it never
// shrinks. It returns false only when size is beyond what an int32_t capacity can hold, leaving
// the block as it was.
bool Grow(uint8_t** block, int32_t* capacity, int64_t size) {
    if (size <= *capacity) return true;
    if (size > 0x7FFFFFFF) return false;
    MemoryManager::SetLength(reinterpret_cast<void**>(block), static_cast<uint64_t>(size), __FILE__, __LINE__);
    *capacity = static_cast<int32_t>(size);
    return true;
}

void DottedAddress(uint32_t networkOrder, char* out, size_t capacity) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&networkOrder);
    std::snprintf(out, capacity, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}

// select's own result is kept in selectResult so the caller can tell a timeout (0) from an error
// (-1). For example, 1500 ms becomes {1 s, 500000 us}.
bool WaitWritable(int fd, int32_t timeoutMs, int* selectResult) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    *selectResult = select(fd + 1, nullptr, &set, nullptr, &tv);
    return *selectResult > 0;
}

// Waits at most a millisecond for the descriptor to become readable.
void WaitReadable(int fd, int32_t microseconds) {
    // FD_SET is only defined for descriptors below FD_SETSIZE, so others are not waited on at all.
    if (fd < 0 || fd >= FD_SETSIZE) return;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv{0, microseconds};
    select(fd + 1, &set, nullptr, nullptr, &tv);
}

// Reads the socket's pending error (SO_ERROR), which after a non-blocking connect tells success
// (0) from refusal; if getsockopt itself fails, errno is returned instead.
int SocketError(int fd) {
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

// A masking key for the frames this end writes as a client.
void ClientMaskKey(uint8_t key[4]) {
    // The low 32 bits of Timing_Time are spread over the four key bytes, least significant first.
    const uint32_t clock = static_cast<uint32_t>(Timing_Time());
    for (int i = 0; i < 4; ++i) key[i] = static_cast<uint8_t>(clock >> (8 * i));
}

}  // namespace

void Network_EnterService() { ++g_ServiceDepth; }

// Only the outermost leave frees anything; inner ones return while the depth stays above zero. The
// clamp to zero keeps an unmatched leave from making the count negative.
void Network_LeaveService() {
    if (--g_ServiceDepth > 0) return;
    g_ServiceDepth = 0;
    // Each pass moves the current lists into locals before deleting, so anything added to the
    // globals during the deletes is handled in a further pass instead of while iterating.
    while (!g_DeadSockets.empty() || !g_DeadServers.empty()) {
        std::vector<dvSocket*> sockets;
        sockets.swap(g_DeadSockets);
        std::vector<dvServer*> servers;
        servers.swap(g_DeadServers);
        for (dvSocket* s : sockets) delete s;
        for (dvServer* s : servers) delete s;
    }
}

bool Network_InService() { return g_ServiceDepth > 0; }

// Inside a service span the socket is closed at once, but its memory lives until
// Network_LeaveService. The doomed flag prevents a second queue entry and tells the receive loops
// to stop. Outside a span the socket is deleted right away.
void Network_DeleteSocket(dvSocket* socket) {
    if (socket == nullptr) return;
    if (g_ServiceDepth > 0) {
        // Mended: a script that destroyed a socket during that socket's own
        // network event freed the buffers the receive loop was still reading.
        socket->Close();
        if (!socket->doomed) {
            socket->doomed = true;
            g_DeadSockets.push_back(socket);
        }
        return;
    }
    delete socket;
}

// Same deferral as for sockets, except that the server is not closed first.
void Network_DeleteServer(dvServer* server) {
    if (server == nullptr) return;
    if (g_ServiceDepth > 0) {
        if (!server->doomed) {
            server->doomed = true;
            g_DeadServers.push_back(server);
        }
        return;
    }
    delete server;
}

// Resolves to an IPv4 address in network byte order. Dotted text is parsed directly; anything else
// goes to getaddrinfo, restricted to AF_INET, and the first result is taken. On failure
// g_NetworkLastError gets the resolver code (EAI_NONAME when no result came back) and false is
// returned.
bool Network_Resolve(const char* host, uint32_t* addressOut) {
    if (host == nullptr) return false;
    if (std::strcmp(host, "localhost") == 0) host = "127.0.0.1";
    in_addr direct{};
    if (inet_pton(AF_INET, host, &direct) == 1) {
        *addressOut = direct.s_addr;
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host, nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
        g_NetworkLastError = rc != 0 ? rc : EAI_NONAME;
        return false;
    }
    *addressOut = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

// Answers a zeroed 16-byte MemoryManager block holding the dotted address (at most 15 characters
// plus the terminator), or nullptr when resolving fails.
char* Network_ResolveText(const char* host) {
    uint32_t address = 0;
    if (!Network_Resolve(host, &address)) return nullptr;
    char* text = static_cast<char*>(MM_ALLOC_CLEAR(16));
    DottedAddress(address, text, 16);
    return text;
}

// Prints 16 bytes per line: an 8-digit hex offset, the bytes in hex, then the same bytes as
// characters, with anything other than a digit or letter shown as a dot; the last line may be
// shorter.
void Network_HexDump(tagIConsole* console, const uint8_t* bytes, int32_t n) {
    for (int32_t line = 0; line < n; line += 16) {
        const int32_t count = std::min(16, n - line);
        console->Output("%08x :: ", line);
        for (int32_t i = 0; i < count; ++i) console->Output(" %02x", bytes[line + i]);
        console->Output("\t");
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t c = bytes[line + i];
            const bool shown = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            console->Output(" %c", shown ? c : '.');
        }
        console->Output("\n");
    }
}

dvSocket::dvSocket(int32_t kind_) : kind(kind_) {}

dvSocket::~dvSocket() { Destroy(); }

// A descriptor is made only once; UDP sockets get SOCK_DGRAM and every other kind gets a stream.
void dvSocket::CreateSocket() {
    if (descriptor >= 0) return;
    descriptor = socket(AF_INET, kind == SocketKind::Udp ? SOCK_DGRAM : SOCK_STREAM, 0);
}

int32_t dvSocket::SetNonBlocking(bool on) {
    int enable = on ? 1 : 0;
    return ioctl(descriptor, FIONBIO, &enable);
}

// Prepares a TCP or UDP descriptor for serving. TCP gets TCP_NODELAY, and with a debugger attached
// linger is on with zero time, so close resets the connection. The socket is then made
// non-blocking and the stored timeouts are applied; failing to go non-blocking is logged but still
// returns 0.
int32_t dvSocket::OpenServerSocket() {
    if (kind != SocketKind::Tcp && kind != SocketKind::Udp) return -1;
    CreateSocket();
    if (descriptor < 0) {
        MainConsole->Output("Error: Can't create socket\n");
        return -1;
    }
    if (kind == SocketKind::Tcp) {
        int one = 1;
        setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        linger l{debugger ? 1 : 0, 0};
        setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    if (SetNonBlocking(true) != 0) MainConsole->Output("Error: Can't put socket into ASYNC mode\n");
    SetTimeouts(readTimeoutMs, writeTimeoutMs);
    return 0;
}

// The values are stored even when applying them fails, and the write timeout is not applied when
// the read one fails. For example, 2500 ms becomes {2 s, 500000 us}.
int32_t dvSocket::SetTimeouts(int32_t readMs, int32_t writeMs) {
    readTimeoutMs = readMs;
    writeTimeoutMs = writeMs;
    timeval r{readMs / 1000, (readMs % 1000) * 1000};
    timeval w{writeMs / 1000, (writeMs % 1000) * 1000};
    const int a = setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &r, sizeof r);
    if (a != 0) return a;
    return setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &w, sizeof w);
}

int32_t dvSocket::SetNoLinger() {
    linger l{0, 0};
    return setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

int32_t dvSocket::Bind(const void* address, uint32_t length) {
    const int result = bind(descriptor, static_cast<const sockaddr*>(address), length);
    if (result != 0) MainConsole->Output("Error: Socket %d Can't bind port %d -- %d\n", descriptor, result, errno);
    return result;
}

// Binds to every local interface; on success port records the port actually bound.
int32_t dvSocket::BindAny(int32_t bindPort) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(static_cast<uint16_t>(bindPort));
    const int32_t result = Bind(&a, sizeof a);
    if (result == 0) {
        // The port asked for, or the one the system chose for port 0.
        sockaddr_in local{};
        socklen_t length = sizeof local;
        port = getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &length) == 0 ? ntohs(local.sin_port)
                                                                                             : bindPort;
    }
    return result;
}

int32_t dvSocket::Listen(int32_t backlog) {
    const int result = listen(descriptor, backlog);
    if (result != 0) MainConsole->Output("Error: Can't listen to socket\n");
    return result;
}

// Returns the new descriptor or -1; the peer's address is not collected here.
int32_t dvSocket::Accept() { return accept(descriptor, nullptr, nullptr); }

// Fills address and otherPort from the connected peer; when getpeername fails, both keep their
// values.
void dvSocket::ReadPeerAddress() {
    sockaddr_in a{};
    socklen_t length = sizeof a;
    if (getpeername(descriptor, reinterpret_cast<sockaddr*>(&a), &length) != 0) return;
    DottedAddress(a.sin_addr.s_addr, address, sizeof address);
    otherPort = ntohs(a.sin_port);
}

// Starts a non-blocking TCP connect. With nonBlockingConnects configured it returns 0 at once and
// Poll finishes the connect; otherwise it waits up to connectTimeoutMs for the descriptor to
// become writable. Returns the resolver code when the host can't be resolved, 0 on success, -1 on
// a socket, connect or refusal error, -5 on timeout and -6 when select fails. Every failure after
// resolving closes the descriptor.
int32_t dvSocket::Connect(const char* host, int32_t connectPort) {
    port = connectPort;
    uint32_t resolved = 0;
    if (!Network_Resolve(host, &resolved)) return g_NetworkLastError;
    DottedAddress(resolved, address, sizeof address);
    if (descriptor < 0) descriptor = socket(AF_INET, SOCK_STREAM, 0);
    if (descriptor < 0) {
        MainConsole->Output("socket error connecting %d\n", errno);
        return -1;
    }
    const int previousFlags = fcntl(descriptor, F_GETFL, 0);
    fcntl(descriptor, F_SETFL, previousFlags | O_NONBLOCK);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = resolved;
    a.sin_port = htons(static_cast<uint16_t>(connectPort));
    // EINPROGRESS is the normal answer of a non-blocking connect still under way.
    if (connect(descriptor, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
        MainConsole->Output("socket error connecting %d\n", errno);
        Close();
        return -1;
    }
    if (Network_Config().nonBlockingConnects) {
        connecting = true;
        connectStart = Timing_Time();
        return 0;
    }
    int selected = 0;
    if (WaitWritable(descriptor, Network_Config().connectTimeoutMs, &selected)) {
        const int error = SocketError(descriptor);
        if (error != 0) {
            // Mended: a refused connection counted as connected, and every
            // later send on it failed without a word.
            MainConsole->Output("socket error connecting %d\n", error);
            Close();
            return -1;
        }
        // Only the waiting path restores the earlier flags; a deferred connect stays non-blocking.
        fcntl(descriptor, F_SETFL, previousFlags);
        return 0;
    }
    if (selected == 0) {
        MainConsole->Output("Socket timeout connecting\n");
        Close();
        return -5;
    }
    MainConsole->Output("Socket error selecting %d\n", errno);
    Close();
    return -6;
}

// Returns the shared send buffer grown to at least n bytes. Every Send method builds its data
// here, so the pointer's contents last only until the next send.
uint8_t* dvSocket::SendSpace(int32_t n) {
    Grow(&sendBuffer, &sendCapacity, n);
    return sendBuffer;
}

int32_t dvSocket::Send(const uint8_t* bytes, int32_t n) {
    // A negative n sends zero bytes; the result is send's byte count or -1.
    return static_cast<int32_t>(send(descriptor, bytes, static_cast<size_t>(std::max(n, 0)), messageFlags | kSendFlags));
}

// Prefixes the payload with the packet header recording n and sends both in one call; the count
// returned includes the header.
int32_t dvSocket::SendPacket(const uint8_t* bytes, int32_t n) {
    if (n < 0) return -1;
    const int32_t total = n + static_cast<int32_t>(kPacketHeaderSize);
    uint8_t* out = SendSpace(total);
    Packet_WriteHeader(out, static_cast<uint32_t>(n));
    if (n > 0) std::memcpy(out + kPacketHeaderSize, bytes, static_cast<size_t>(n));
    if (Network_Debug) {
        MainConsole->Output("WRI : ");
        Network_HexDump(MainConsole, out, total);
    }
    return Send(out, total);
}

// Sends one final binary frame (first byte 0x82: FIN and opcode 2). An end that was not accepted
// masks its frames; an accepted end sends them unmasked. With withHeader the packet header goes
// inside the frame payload, so a 10-byte message becomes a payload of 10 + kPacketHeaderSize.
int32_t dvSocket::SendWebSocketFrame(const uint8_t* bytes, int32_t n, bool withHeader) {
    if (n < 0) return -1;
    const bool masked = !accepted;
    const int64_t payload = n + (withHeader ? kPacketHeaderSize : 0);
    uint8_t* out = SendSpace(static_cast<int32_t>(payload + kWebSocketMaxHeader));
    uint8_t key[4];
    if (masked) ClientMaskKey(key);
    const int32_t at = WebSocket_WriteFrameHeader(out, 0x82, static_cast<uint64_t>(payload), masked ? key : nullptr);
    uint8_t* body = out + at;
    if (withHeader) Packet_WriteHeader(body, static_cast<uint32_t>(n));
    if (n > 0) std::memcpy(body + (withHeader ? kPacketHeaderSize : 0), bytes, static_cast<size_t>(n));
    // The packet header is part of the frame payload, so it is masked too; the frame header stays
    // plain.
    if (masked) WebSocket_Mask(body, payload, key);
    const int32_t total = at + static_cast<int32_t>(payload);
    if (Network_Debug) {
        MainConsole->Output("WRI : ");
        Network_HexDump(MainConsole, out, total);
    }
    return Send(out, total);
}

// Handshake data on a WebSocket goes out as a frame without the packet header; other kinds send it
// raw.
int32_t dvSocket::SendHandshakeMessage(const uint8_t* bytes, int32_t n) {
    if (kind == SocketKind::WebSocket) return SendWebSocketFrame(bytes, n, false);
    return Send(bytes, n);
}

// Answers a Ping with a Pong carrying the same payload. It keeps the ping's top four bits (FIN and
// reserved) and replaces the opcode; the send result is ignored.
void dvSocket::SendPong(const uint8_t* payload, int32_t n, uint8_t firstByte) {
    const bool masked = !accepted;
    uint8_t* out = SendSpace(n + kWebSocketMaxHeader);
    uint8_t key[4];
    if (masked) ClientMaskKey(key);
    const int32_t at = WebSocket_WriteFrameHeader(out, static_cast<uint8_t>((firstByte & 0xF0) | WebSocketOpcode::Pong),
                                                  static_cast<uint64_t>(n), masked ? key : nullptr);
    if (n > 0) std::memcpy(out + at, payload, static_cast<size_t>(n));
    if (masked) WebSocket_Mask(out + at, n, key);
    Send(out, at + n);
}

// Returns 0 when every byte went out, -2 when sendto fails, -3 on a short send, or the resolver
// code when the host can't be resolved.
int32_t dvSocket::SendTo(const char* host, int32_t toPort, const uint8_t* bytes, int32_t n) {
    uint32_t resolved = 0;
    if (!Network_Resolve(host, &resolved)) return g_NetworkLastError;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = resolved;
    a.sin_port = htons(static_cast<uint16_t>(toPort));
    const ssize_t sent = sendto(descriptor, bytes, static_cast<size_t>(std::max(n, 0)), messageFlags | kSendFlags,
                                reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (sent < 0) return -2;
    if (sent < n) return -3;
    return 0;
}

// Builds the datagram in the send buffer, reserving at least one byte so an empty datagram still
// has storage. On success it returns the total length; a positive resolver code is negated, so
// every failure is negative.
int32_t dvSocket::SendToPacket(const char* host, int32_t toPort, const uint8_t* bytes, int32_t n, bool withHeader) {
    if (n < 0) return -1;
    const int32_t total = n + (withHeader ? static_cast<int32_t>(kPacketHeaderSize) : 0);
    uint8_t* out = SendSpace(std::max(total, 1));
    int32_t at = 0;
    if (withHeader) {
        Packet_WriteHeader(out, static_cast<uint32_t>(n));
        at = kPacketHeaderSize;
    }
    if (n > 0) std::memcpy(out + at, bytes, static_cast<size_t>(n));
    if (Network_Debug) {
        MainConsole->Output("WRI : ");
        Network_HexDump(MainConsole, out, total);
    }
    const int32_t result = SendTo(host, toPort, out, total);
    if (result != 0) return result < 0 ? result : -result;
    return total;
}

// Broadcasts through a separate UDP descriptor made on first use and kept until Close; failing to
// enable SO_BROADCAST is only logged. Results are 0, -1 when the descriptor can't be made, -2 when
// sendto fails and -3 on a short send.
int32_t dvSocket::Broadcast(int32_t toPort, const uint8_t* bytes, int32_t n) {
    if (broadcastDescriptor < 0) {
        broadcastDescriptor = socket(AF_INET, SOCK_DGRAM, 0);
        if (broadcastDescriptor < 0) return -1;
        int one = 1;
        if (setsockopt(broadcastDescriptor, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0) {
            MainConsole->Output("Error setting SO_BROADCAST\n");
        }
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    a.sin_port = htons(static_cast<uint16_t>(toPort));
    const ssize_t sent = sendto(broadcastDescriptor, bytes, static_cast<size_t>(std::max(n, 0)), kSendFlags,
                                reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (sent < 0) return -2;
    if (sent < n) return -3;
    return 0;
}

// Bytes ready to read as FIONREAD reports them; 0 when there is no descriptor or the query fails.
int32_t dvSocket::Available() const {
    if (descriptor < 0) return 0;
    int waiting = 0;
    if (ioctl(descriptor, FIONREAD, &waiting) != 0) return 0;
    return waiting;
}

bool dvSocket::ReceiveGrow(int64_t size) { return Grow(&receiveBuffer, &receiveSize, size); }

// Reads what is waiting into the start of receiveBuffer, each recv asking for at most count bytes
// and no more than the room left. The buffer grows to fit what waits plus 16384 spare bytes. The
// loop stops when nothing waits, the buffer can't grow, recv fails or returns 0, or one recv
// returned exactly count. Returns the bytes read in this call only.
int32_t dvSocket::ReadAvailable(int32_t count) {
    if (receiveBuffer == nullptr || descriptor < 0) return 0;
    int32_t have = 0;
    for (;;) {
        const int32_t waiting = Available();
        if (waiting <= 0) break;
        const int64_t room = static_cast<int64_t>(receiveSize) - have;
        if (waiting > room && !ReceiveGrow(static_cast<int64_t>(receiveSize) + (waiting - room) + 16384)) break;
        const int32_t want = std::min(count, receiveSize - have);
        if (want <= 0) break;
        const ssize_t got = recv(descriptor, receiveBuffer + have, static_cast<size_t>(want), messageFlags);
        if (got <= 0) break;
        have += static_cast<int32_t>(got);
        if (got == count) break;
    }
    return have;
}

namespace {

// Passed through the sinks as a void pointer: the socket being read and, when set, the server
// whose HandleData takes the packets.
struct StreamContext {
    dvSocket* socket;
    dvServer* server;
};

// Last stage: each cut packet goes to the server, or out as this socket's data event; nothing is
// delivered once the socket is doomed.
void DeliverPacket(void* context, const uint8_t* bytes, int32_t n) {
    auto* c = static_cast<StreamContext*>(context);
    if (c->socket->doomed) return;
    if (c->server != nullptr) {
        c->server->HandleData(c->socket, bytes, n);
    } else {
        c->socket->PostData(n, bytes);
    }
}

// Middle stage: each whole WebSocket message, or the raw bytes of other kinds, is cut into
// packets.
void DeliverMessage(void* context, const uint8_t* bytes, int32_t n) {
    auto* c = static_cast<StreamContext*>(context);
    if (c->socket->doomed) return;
    c->socket->NextPackets(bytes, n, DeliverPacket, context);
}

}  // namespace

// Reads what is waiting and pushes it through messages, then packets, then delivery; it returns
// false when nothing was waiting or readable.
bool dvSocket::ReceiveStream(dvServer* owner) {
    // A synchronous read inside an event of this socket services the servers
    // again; the socket is already being read, so it counts as alive.
    if (receiving) return true;
    if (Available() == 0) return false;
    const int32_t got = ReadAvailable(0x7FFFFFFF);
    if (got <= 0) return false;
    // The service span covers all of the delivery, so a script deleting this socket from its event
    // only queues it, and the buffers being parsed stay allocated.
    receiving = true;
    Network_EnterService();
    StreamContext context{this, owner};
    NextWebSocketMessages(receiveBuffer, got, DeliverMessage, &context);
    receiving = false;
    Network_LeaveService();
    return true;
}

void dvSocket::NextWebSocketMessages(const uint8_t* bytes, int32_t n, SocketMessageSink sink, void* context) {
    // Bytes pass straight to the sink for non-WebSocket kinds, before the upgrade completes, and
    // while readPlain is set.
    if (kind != SocketKind::WebSocket || state == SocketState::WaitingUpgrade || readPlain) {
        if (n > 0) sink(context, bytes, n);
        return;
    }
    if (n <= 0) return;
    // New bytes are appended to wsPending so a frame split across reads is joined; if the block
    // can't grow, everything pending is dropped.
    if (!Grow(&wsPending, &wsPendingCapacity, static_cast<int64_t>(wsPendingLength) + n)) {
        wsPendingLength = 0;
        return;
    }
    std::memcpy(wsPending + wsPendingLength, bytes, static_cast<size_t>(n));
    wsPendingLength += n;
    ParseFrames(sink, context);
}

// Walks the complete frames at the start of wsPending. Data frames are unmasked in place: an
// unfragmented one goes to the sink directly, and fragments collect in wsMessage until the FIN
// frame. Pings are answered and pongs ignored. A close, an unknown opcode, or an oversized frame
// or message ends parsing and discards what is pending; the oversized cases also shut the
// descriptor down.
void dvSocket::ParseFrames(SocketMessageSink sink, void* context) {
    int32_t at = 0;
    bool stop = false;
    while (!stop && !doomed) {
        const int64_t left = static_cast<int64_t>(wsPendingLength) - at;
        const WebSocketFrame frame = WebSocket_ReadFrame(wsPending + at, left);
        if (frame.status == WebSocketFrameStatus::Incomplete) break;
        if (frame.status == WebSocketFrameStatus::Oversized) {
            MainConsole->Output("Socket(%d): WebSocket frame of %llu bytes refused, closing.\n", id,
                                static_cast<unsigned long long>(frame.payloadLength));
            if (descriptor >= 0) shutdown(descriptor, SHUT_RDWR);
            at = wsPendingLength;
            wsMessageLength = 0;
            break;
        }
        uint8_t* payload = wsPending + at + frame.headerSize;
        const int32_t n = static_cast<int32_t>(frame.payloadLength);
        at += static_cast<int32_t>(frame.frameSize);
        switch (frame.opcode) {
            case WebSocketOpcode::Continuation:
            case WebSocketOpcode::Text:
            case WebSocketOpcode::Binary:
                if (frame.masked) WebSocket_Mask(payload, n, frame.key);
                // A Text or Binary frame with FIN set is a whole message. A non-final first frame
                // starts wsMessage at offset 0, and a Continuation appends at wsMessageLength. For
                // example, a 100-byte first fragment and a final 50-byte continuation deliver 150
                // bytes.
                if (frame.opcode != WebSocketOpcode::Continuation && frame.fin) {
                    sink(context, payload, n);
                    break;
                }
                {
                    const int64_t offset = frame.opcode == WebSocketOpcode::Continuation ? wsMessageLength : 0;
                    // The limit is checked on the joined length, so small fragments can't add up
                    // past kNetworkMaxMessage.
                    if (offset + n > kNetworkMaxMessage) {
                        MainConsole->Output("Socket(%d): WebSocket message of more than %lld bytes refused, closing.\n",
                                            id, static_cast<long long>(kNetworkMaxMessage));
                        if (descriptor >= 0) shutdown(descriptor, SHUT_RDWR);
                        at = wsPendingLength;
                        wsMessageLength = 0;
                        stop = true;
                        break;
                    }
                    Grow(&wsMessage, &wsMessageCapacity, std::max<int64_t>(offset + n, 1));
                    if (n > 0) std::memcpy(wsMessage + offset, payload, static_cast<size_t>(n));
                    wsMessageLength = static_cast<int32_t>(offset + n);
                    if (frame.fin) {
                        const int32_t whole = wsMessageLength;
                        // The length is reset before the sink runs, so any fragment parsed from
                        // within the sink starts a fresh message.
                        wsMessageLength = 0;
                        sink(context, wsMessage, whole);
                    }
                }
                break;
            case WebSocketOpcode::Ping:
                if (frame.masked) WebSocket_Mask(payload, n, frame.key);
                SendPong(payload, n, frame.firstByte);
                break;
            case WebSocketOpcode::Pong:
                break;
            case WebSocketOpcode::Close:
                // The close code is the first two payload bytes, big-endian; only those two are
                // unmasked because only they are read.
                if (n >= 2) {
                    if (frame.masked) WebSocket_Mask(payload, 2, frame.key);
                    MainConsole->Output("Socket(%d): Connection closed, error code %d.\n", id,
                                        (payload[0] << 8) | payload[1]);
                } else {
                    MainConsole->Output("Socket(%d): Connection closed, no error.\n", id);
                }
                at = wsPendingLength;
                stop = true;
                break;
            default:
                MainConsole->Output("Socket(%d): Unknown WebSocket opcode %d (header is 0x%x, length is %d)\n", id,
                                    frame.opcode, frame.firstByte, static_cast<int32_t>(left));
                at = wsPendingLength;
                stop = true;
                break;
        }
    }
    // Once doomed, the pending bytes are left untouched.
    if (doomed) return;
    // What is left is the start of a frame still on its way.
    const int32_t rest = wsPendingLength - std::min(at, wsPendingLength);
    // For example, 20 pending bytes of which 12 were parsed leave the last 8 moved to the front,
    // with wsPendingLength 8.
    if (rest > 0 && at > 0) std::memmove(wsPending, wsPending + at, static_cast<size_t>(rest));
    wsPendingLength = rest;
}

// Cuts bytes into packets with Packet_Cut, after first joining any partial packet left by an
// earlier call with the new bytes in packetBuffer. Bytes that Packet_Cut reports as Raw go to the
// sink whole. A trailing partial packet is kept in packetBuffer, with packetLength holding its
// size, until more bytes arrive.
void dvSocket::NextPackets(const uint8_t* bytes, int32_t n, SocketMessageSink sink, void* context) {
    const uint8_t* source = bytes;
    int32_t length = n;
    if (packetLength > 0) {
        if (!Grow(&packetBuffer, &packetCapacity, static_cast<int64_t>(packetLength) + n)) {
            packetLength = 0;
            return;
        }
        std::memcpy(packetBuffer + packetLength, bytes, static_cast<size_t>(n));
        length = packetLength + n;
        // packetLength is cleared here and set again only if a partial packet remains after
        // cutting.
        packetLength = 0;
        source = packetBuffer;
    }
    int32_t at = 0;
    while (at < length && !doomed) {
        const int32_t left = length - at;
        const uint8_t* p = source + at;
        const PacketCut cut = Packet_Cut(p, left);
        if (cut.kind == PacketCutKind::Raw) {
            sink(context, p, left);
            break;
        }
        if (cut.kind == PacketCutKind::Partial) {
            // Kept until the rest of the packet arrives.
            if (source == packetBuffer) {
                // The bytes are already in packetBuffer, so the tail only slides to the front.
                if (at > 0) std::memmove(packetBuffer, packetBuffer + at, static_cast<size_t>(left));
            } else {
                Grow(&packetBuffer, &packetCapacity, left);
                std::memcpy(packetBuffer, p, static_cast<size_t>(left));
            }
            packetLength = left;
            break;
        }
        at += static_cast<int32_t>(cut.length);
        sink(context, p, static_cast<int32_t>(cut.length));
    }
}

// Drains every datagram ready now, using select with a zero timeout so the check never blocks. The
// buffer grows to the reported size plus 32768, and address and port are overwritten with each
// sender's. On a reliable socket Rely_Filter decides what is delivered and strips its header;
// otherwise the whole datagram is posted.
void dvSocket::ReceiveDatagrams() {
    if (descriptor < 0 || receiveBuffer == nullptr) return;
    Network_EnterService();
    receiving = true;
    for (;;) {
        // These checks come before FD_SET on every pass, because a data event may close or delete
        // the socket between datagrams.
        if (doomed || descriptor < 0 || descriptor >= FD_SETSIZE) break;
        fd_set set;
        FD_ZERO(&set);
        FD_SET(descriptor, &set);
        timeval tv{0, 0};
        if (select(descriptor + 1, &set, nullptr, nullptr, &tv) <= 0) break;
        const int32_t waiting = Available();
        if (receiveSize < waiting) ReceiveGrow(static_cast<int64_t>(waiting) + 32768);
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // Mended: the loop asked only how many bytes waited, so an empty
        // datagram (0 waiting) stopped every later datagram of the socket.
        const ssize_t got = recvfrom(descriptor, receiveBuffer, static_cast<size_t>(receiveSize),
                                     messageFlags | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0) break;
        if (got == 0) continue;
        DottedAddress(from.sin_addr.s_addr, address, sizeof address);
        port = ntohs(from.sin_port);
        if (reliable) {
            const uint8_t* payload = nullptr;
            int32_t payloadLength = 0;
            if (Rely_Filter(id, receiveBuffer, static_cast<int32_t>(got), address, port, &payload, &payloadLength)) {
                PostData(payloadLength, payload);
            }
        } else {
            PostData(static_cast<int32_t>(got), receiveBuffer);
        }
    }
    receiving = false;
    Network_LeaveService();
}

// Copies the bytes into copyBuffer, lets Packet_Payload choose the part to hand over, and posts a
// new fixed buffer holding that part with Network_PostDataEvent inside a service span. A negative
// n posts nothing.
void dvSocket::PostData(int32_t n, const uint8_t* bytes) {
    if (n < 0) return;
    if (Network_Debug) {
        MainConsole->Output("RCV : ");
        Network_HexDump(MainConsole, bytes, n);
    }
    Grow(&copyBuffer, &copyCapacity, std::max(n, 1));
    if (n > 0) std::memcpy(copyBuffer, bytes, static_cast<size_t>(n));
    const PacketPayload framed = Packet_Payload(copyBuffer, n);
    const uint8_t* payload = copyBuffer + framed.offset;
    const int32_t size = framed.size;
    const int32_t handle = Buffer_New(size, BufferKind::Fixed, 1);
    Buffer_Standard* buffer = Buffer_Get(handle);
    // If no buffer exists for the new handle, nothing is posted.
    if (buffer == nullptr) return;
    if (size > 0 && buffer->data != nullptr) std::memcpy(buffer->data, payload, static_cast<size_t>(size));
    buffer->usedSize = size;
    Network_EnterService();
    Network_PostDataEvent(this, handle, size);
    Network_LeaveService();
    // The event may have deleted the buffer already (and a new one may hold
    // the handle): only the buffer made here is freed.
    if (Buffer_Get(handle) == buffer) Buffer_Free(handle);
}

// Tries to read until timeoutMs passes. On a framed WebSocket the first whole message is copied to
// copyBuffer; otherwise the raw bytes read stay in receiveBuffer. *out points at whichever holds
// them and their count is returned, or 0 on timeout. Between attempts the servers are serviced and
// the descriptor is waited on for up to 1000 microseconds.
int32_t dvSocket::ReadSync(int32_t timeoutMs, int32_t count, const uint8_t** out) {
    const int64_t start = Timing_Time();
    const bool framed = kind == SocketKind::WebSocket && state != SocketState::WaitingUpgrade && !readPlain;
    for (;;) {
        if (framed) {
            // Room for the frame header of a count-byte frame on top of count: 2 bytes below 126,
            // 4 below 65536.
            const int32_t headerSize = count < 126 ? 2 : (count < 65536 ? 4 : 6);
            const int32_t got = ReadAvailable(count + headerSize);
            if (got > 0) {
                struct Capture {
                    dvSocket* socket;
                    int32_t length;
                } capture{this, -1};
                NextWebSocketMessages(
                    receiveBuffer, got,
                    [](void* c, const uint8_t* bytes, int32_t n) {
                        auto* cap = static_cast<Capture*>(c);
                        // Only the first message is kept; later ones parsed from the same read are
                        // dropped.
                        if (cap->length >= 0) return;
                        Grow(&cap->socket->copyBuffer, &cap->socket->copyCapacity, std::max(n, 1));
                        if (n > 0) std::memcpy(cap->socket->copyBuffer, bytes, static_cast<size_t>(n));
                        cap->length = n;
                    },
                    &capture);
                if (capture.length >= 0) {
                    *out = copyBuffer;
                    return capture.length;
                }
            }
        } else {
            const int32_t got = ReadAvailable(count);
            if (got > 0) {
                *out = receiveBuffer;
                return got;
            }
        }
        // timeoutMs times 1000 is compared with the Timing_Time difference, so 250 allows 250000.
        // A timeout of 0 gives up after one attempt without logging.
        if (Timing_Time() - start > static_cast<int64_t>(timeoutMs) * 1000) {
            if (timeoutMs > 0) MainConsole->Output("Socket(%d): Synchronous read timed out.\n", id);
            return 0;
        }
        Network_ServiceServers();
        WaitReadable(descriptor, 1000);
    }
}

// Called repeatedly to finish a deferred connect and then the handshake. The connect is done once
// the descriptor is writable: a socket error closes it and posts a failed result; otherwise the
// handshake starts or success is posted. Past connectTimeoutMs without writability, the connect
// fails. During the handshake, Socket_ServiceHandshake returning 2 posts success, 0 posts failure,
// and any other value keeps it running.
void dvSocket::Poll() {
    if (connecting) {
        int selected = 0;
        if (descriptor >= 0 && WaitWritable(descriptor, 0, &selected)) {
            connecting = false;
            if (SocketError(descriptor) != 0) {
                // Mended: a refused connection left the socket waiting for
                // ever with no event; it is reported as a failed connect.
                Close();
                Network_PostConnectResultEvent(this, false);
                return;
            }
            if (handshakeWanted) {
                handshakeStep = 0;
                handshakeRunning = true;
            } else {
                Network_PostConnectResultEvent(this, true);
            }
        } else if (Timing_Time() - connectStart > static_cast<int64_t>(Network_Config().connectTimeoutMs) * 1000) {
            connecting = false;
            Close();
            Network_PostConnectResultEvent(this, false);
            return;
        }
    }
    if (handshakeRunning && !doomed) {
        const int32_t result = Socket_ServiceHandshake(this);
        if (result == 2) {
            handshakeRunning = false;
            Network_PostConnectResultEvent(this, true);
        } else if (result == 0) {
            handshakeRunning = false;
            Network_PostConnectResultEvent(this, false);
        }
    }
}

// Both descriptors are set to -1 afterwards, so a second call closes nothing.
void dvSocket::Close() {
    if (descriptor >= 0) {
        shutdown(descriptor, SHUT_RDWR);
        close(descriptor);
    }
    if (broadcastDescriptor >= 0) close(broadcastDescriptor);
    descriptor = -1;
    broadcastDescriptor = -1;
}

// Closes the descriptors, frees every owned block and the debug buffer, and zeroes all lengths and
// capacities.
void dvSocket::Destroy() {
    Close();
    MemoryManager::Free(receiveBuffer);
    MemoryManager::Free(sendBuffer);
    MemoryManager::Free(copyBuffer);
    MemoryManager::Free(packetBuffer);
    MemoryManager::Free(wsPending);
    MemoryManager::Free(wsMessage);
    delete debugBuffer;
    receiveBuffer = sendBuffer = copyBuffer = packetBuffer = wsPending = wsMessage = nullptr;
    debugBuffer = nullptr;
    receiveSize = sendCapacity = copyCapacity = packetLength = packetCapacity = 0;
    wsPendingLength = wsPendingCapacity = wsMessageCapacity = wsMessageLength = 0;
}

// Grows the socket's receive buffer to size bytes; ReadAvailable and ReceiveDatagrams read nothing
// while receiveBuffer is null.
void dvSocket_GiveReceiveBuffer(dvSocket* socket, int32_t size) {
    Grow(&socket->receiveBuffer, &socket->receiveSize, size);
}
