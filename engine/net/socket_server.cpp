/*
 * Runs the engine's servers and the client side of their two handshakes: the engine login exchange
 * (greeting, login, login reply) and the WebSocket upgrade. A dvServer owns a listening dvSocket
 * and a fixed table of slots mirrored in a select bit set; Poll reads what is ready each step,
 * accepting clients or passing their messages to HandleData, which moves each client through
 * WaitingUpgrade, WaitingLogin and Connected and posts connect and disconnect events. Poll
 * brackets its work with Network_EnterService and Network_LeaveService, so sockets destroyed by a
 * handler are deleted only after the loop has left them. Socket_ServiceHandshake steps a table
 * socket's connect one poll at a time, while Network_ConnectSync does the same exchange with
 * blocking reads.
 */
#include "engine/net/socket_server.h"

#include <sys/socket.h>

#include <netinet/in.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/byte_buffer.h"
#include "engine/foundation/base64.h"
#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/sha1.h"
#include "engine/foundation/timing.h"
#include "engine/net/network.h"
#include "engine/net/network_table.h"
#include "engine/net/socket.h"

// The server sends this first, and a client compares kGreetingSize bytes of it byte for byte in
// Handshake_IsGreeting.
const uint8_t kGreeting[kGreetingSize] = {'Q', 'X', ':', 'H', 'a', 'r', 'b', 'o', 'r', '-',
                                          'B', 'e', 'c', 'k', 'o', 'n', 's', 0};

namespace {

// Starting size of the server's shared receive buffer, which PollDatagrams grows on demand.
constexpr int32_t kServerReceiveSize = 65536;
// Receive buffer size each accepted client starts with.
constexpr int32_t kClientReceiveSize = 4096;
// Size of the growable debug buffer a datagram listener gets in Start.
constexpr int32_t kDatagramBufferSize = 131072;
// Per-read limit, in milliseconds, for each blocking handshake read in Network_ConnectSync.
constexpr int32_t kSyncTimeoutMs = 5000;
// The fixed GUID the WebSocket standard appends to the client's key before hashing.
constexpr const char* kWebSocketGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// Compares against the configured connect timeout; the milliseconds are multiplied by 1000 to
// match Timing_Time's units, so the default 50000 becomes 50,000,000.
bool TimedOut(int64_t start) {
    return Timing_Time() - start > static_cast<int64_t>(Network_Config().connectTimeoutMs) * 1000;
}

// The bytes of a text up to the end of its line.
const char* LineEnd(const char* at, const char* end) {
    while (at < end && *at != '\r' && *at != '\n') ++at;
    // Stops at the first CR or LF, or at end when the last line has no terminator; the caller
    // steps over the terminator itself.
    return at;
}

// Case-sensitive byte search bounded by end, not by a terminating zero; "keep-alive, Upgrade"
// contains "Upgrade", but "upgrade" does not.
bool TextContains(const char* begin, const char* end, const char* word) {
    const size_t n = std::strlen(word);
    for (const char* p = begin; p + n <= end; ++p) {
        if (std::memcmp(p, word, n) == 0) return true;
    }
    return false;
}

}  // namespace

// Two fixed words, the message's own size, then a zero word, all written with Net_WriteU32.
void Handshake_Login(uint8_t out[kLoginSize]) {
    Net_WriteU32(out, kLoginWord0);
    Net_WriteU32(out + 4, kLoginWord1);
    Net_WriteU32(out + 8, kLoginSize);
    Net_WriteU32(out + 12, 0);
}

// Only three words; the reply carries its own size as the third.
void Handshake_LoginReply(uint8_t out[kLoginReplySize]) {
    Net_WriteU32(out, kLoginReplyWord0);
    Net_WriteU32(out + 4, kLoginReplyWord1);
    Net_WriteU32(out + 8, kLoginReplySize);
}

bool Handshake_IsGreeting(const uint8_t* bytes, int32_t n) {
    return bytes != nullptr && n >= kGreetingSize && std::memcmp(bytes, kGreeting, kGreetingSize) == 0;
}

// Only the first 12 bytes are compared, so a login longer than kLoginSize still passes.
bool Handshake_IsLogin(const uint8_t* bytes, int32_t n) {
    // Mended: the three words were read whatever the packet's length, past
    // the end of a short one.
    return bytes != nullptr && n >= 12 && Net_ReadU32(bytes) == kLoginWord0 && Net_ReadU32(bytes + 4) == kLoginWord1 &&
           Net_ReadU32(bytes + 8) == static_cast<uint32_t>(kLoginSize);
}

// Unlike the login check, this one requires the full reply length before reading the words.
bool Handshake_IsLoginReply(const uint8_t* bytes, int32_t n) {
    return bytes != nullptr && n >= kLoginReplySize && Net_ReadU32(bytes) == kLoginReplyWord0 &&
           Net_ReadU32(bytes + 4) == kLoginReplyWord1 && Net_ReadU32(bytes + 8) == static_cast<uint32_t>(kLoginReplySize);
}

// SHA-1 of the client's key followed by the GUID, Base64-encoded into out; the 20-byte digest
// becomes 28 characters, which fit the 32-byte buffers callers pass.
void WebSocket_AcceptKey(const char* key, int32_t keyLength, char* out) {
    CSHA1 sha;
    sha.Input(key, static_cast<uint32_t>(keyLength));
    sha.Input(kWebSocketGuid, static_cast<uint32_t>(std::strlen(kWebSocketGuid)));
    sha.Result();
    uint8_t digest[20];
    // Each of the five 32-bit digest words is laid out most significant byte first.
    for (int w = 0; w < 5; ++w) {
        for (int b = 0; b < 4; ++b) digest[w * 4 + b] = static_cast<uint8_t>(sha.digest[w] >> (24 - 8 * b));
    }
    Base64_Encode(digest, 20, out);
}

// Sends a minimal GET upgrade request and returns what Send returns; Socket_ReadUpgradeResponse
// then reads the answer.
int32_t WebSocket_SendUpgradeRequest(dvSocket* socket) {
    uint8_t raw[16];
    // The 16 key bytes come from two clock readings, each stored least significant byte first;
    // Base64 turns them into a 24-character key.
    const uint64_t first = static_cast<uint64_t>(Timing_Time());
    const uint64_t second = static_cast<uint64_t>(Timing_Time());
    for (int i = 0; i < 8; ++i) {
        raw[i] = static_cast<uint8_t>(first >> (8 * i));
        raw[8 + i] = static_cast<uint8_t>(second >> (8 * i));
    }
    char key[32];
    Base64_Encode(raw, 16, key);
    char request[256];
    const int n = std::snprintf(request, sizeof request,
                                "GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
                                "%s\r\nSec-WebSocket-Version: 13\r\n\r\n",
                                key);
    return socket->Send(reinterpret_cast<const uint8_t*>(request), n);
}

// Both select sets start empty, and the shared receive buffer is allocated here, not in Start.
dvServer::dvServer(bool raw_) : raw(raw_) {
    FD_ZERO(&setBits);
    FD_ZERO(&workingBits);
    receiveBuffer = static_cast<uint8_t*>(MM_ALLOC_CLEAR(kServerReceiveSize));
    receiveSize = kServerReceiveSize;
}

dvServer::~dvServer() { Destroy(); }

// Returns 0 when listening (or bound, for datagram kinds); otherwise -1, or the nonzero code from
// BindAny or Listen, with listener left null.
int32_t dvServer::Start(int32_t kind_, int32_t port, int32_t maxClients_, bool debuggerServer) {
    maxClients = maxClients_;
    kind = kind_;
    // Accepts kinds 0 to 6 except Bluetooth.
    if (kind < 0 || kind > SocketKind::WebSocket || kind == SocketKind::Bluetooth) return -1;
    delete listener;
    // A WebSocket server listens on a plain TCP socket; kinds 3 to 5 have no
    // server form.
    listener = new dvSocket(kind == SocketKind::WebSocket ? SocketKind::Tcp : kind);
    listener->debugger = debuggerServer;
    // The socket is created as plain TCP for a WebSocket server; kind is set back to WebSocket
    // just below, so accepted clients and reads see the real kind.
    listener->OpenServerSocket();
    if (listener->descriptor < 0) {
        MainConsole->Output("Error: Can't open main server socket\n");
        delete listener;
        listener = nullptr;
        return -1;
    }
    listener->kind = kind;
    const int32_t bound = listener->BindAny(port);
    if (bound != 0) {
        MainConsole->Output("cannot bind port %d\n", port);
        delete listener;
        listener = nullptr;
        return bound;
    }
    if (Socket_IsStreamKind(kind)) {
        const int32_t listening = listener->Listen(5);
        if (listening != 0) {
            MainConsole->Output("cannot listen on selected port %d\n", listening);
            delete listener;
            listener = nullptr;
            return listening;
        }
    } else {
        // A datagram server reads on the listener itself, so the listener gets the debug buffer
        // that stream clients get on accept.
        listener->debugBuffer = new Buffer_Standard(kDatagramBufferSize, BufferKind::Grow, 1);
    }
    // The port asked for, or the one the system chose for port 0.
    sockaddr_in local{};
    socklen_t length = sizeof local;
    listener->port = port;
    if (getsockname(listener->descriptor, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
        listener->port = ntohs(local.sin_port);
    }
    // After a restart, the set holds only the new listener; clients from an earlier start are
    // unlinked, not freed.
    FD_ZERO(&setBits);
    std::memset(setSlots, 0, sizeof setSlots);
    setCount = 0;
    AddToSet(listener);
    FD_ZERO(&workingBits);
    started = true;
    return 0;
}

void dvServer::SetId(int32_t id_) {
    id = id_;
    if (listener != nullptr) listener->id = id_;
}

// Takes the first free slot and sets the descriptor's select bit. Returns false when the
// descriptor cannot be represented in an fd_set or all kSetCapacity slots are taken.
bool dvServer::AddToSet(dvSocket* socket) {
    // Mended: a descriptor of 1024 or more was set in the 1024-bit select set,
    // writing past its end.
    if (socket->descriptor < 0 || socket->descriptor >= FD_SETSIZE) return false;
    for (int32_t i = 0; i < kSetCapacity; ++i) {
        if (setSlots[i] != nullptr) continue;
        setSlots[i] = socket;
        FD_SET(socket->descriptor, &setBits);
        ++setCount;
        return true;
    }
    return false;
}

// Decrements both setCount and clientCount. A socket not in the set changes nothing and gives
// false.
bool dvServer::RemoveSocket(dvSocket* socket) {
    for (int32_t i = 0; i < kSetCapacity; ++i) {
        if (setSlots[i] != socket) continue;
        setSlots[i] = nullptr;
        if (socket->descriptor >= 0 && socket->descriptor < FD_SETSIZE) FD_CLR(socket->descriptor, &setBits);
        --setCount;
        --clientCount;
        return true;
    }
    return false;
}

bool dvServer::Contains(const dvSocket* socket) const {
    for (const dvSocket* s : setSlots) {
        if (s == socket) return true;
    }
    return false;
}

// A doomed server does nothing. The service bracket defers deletion of any socket or server
// destroyed by the handlers below.
void dvServer::Poll() {
    if (!started || listener == nullptr || doomed) return;
    Network_EnterService();
    if (Socket_IsStreamKind(kind)) {
        PollStream();
    } else {
        PollDatagrams();
    }
    Network_LeaveService();
}

// One non-blocking select over every slot. A ready listener means a pending connection; any other
// ready socket has bytes or has hung up.
void dvServer::PollStream() {
    int maxDescriptor = -1;
    for (const dvSocket* s : setSlots) {
        if (s != nullptr && s->descriptor > maxDescriptor) maxDescriptor = s->descriptor;
    }
    if (maxDescriptor < 0) return;
    // select overwrites its set, so it works on a copy; setBits keeps the membership.
    workingBits = setBits;
    timeval tv{0, 0};
    if (select(maxDescriptor + 1, &workingBits, nullptr, nullptr, &tv) <= 0) return;
    // Rechecked each pass because a handler may destroy this server mid-loop.
    for (int32_t i = 0; i < kSetCapacity && !doomed; ++i) {
        dvSocket* s = setSlots[i];
        if (s == nullptr || s->descriptor < 0 || !FD_ISSET(s->descriptor, &workingBits)) continue;
        FD_CLR(s->descriptor, &workingBits);
        if (s == listener) {
            Accept();
        } else if (!s->ReceiveStream(this)) {
            // When the receive path already removed or destroyed the socket (doomed, or the slot
            // now holds something else), ClientGone must not run a second time on it.
            if (!s->doomed && setSlots[i] == s) ClientGone(s);
        }
    }
}

// Drains every datagram waiting on the listener in one call, passing each to HandleData with the
// listener as the socket. The loop ends on no data, on an error, or when the server or listener
// goes away.
void dvServer::PollDatagrams() {
    const int fd = listener->descriptor;
    if (fd < 0 || fd >= FD_SETSIZE) return;
    for (;;) {
        if (doomed || listener == nullptr || listener->descriptor < 0) return;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval tv{0, 0};
        if (select(fd + 1, &readable, nullptr, nullptr, &tv) <= 0) return;
        const int32_t waiting = listener->Available();
        // Grows the buffer to the waiting size plus 32768 spare bytes; for example, 70000 waiting
        // gives 102768.
        if (receiveSize < waiting) {
            MemoryManager::SetLength(reinterpret_cast<void**>(&receiveBuffer),
                                     static_cast<uint64_t>(waiting) + 32768, __FILE__, __LINE__);
            receiveSize = waiting + 32768;
        }
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got = recvfrom(fd, receiveBuffer, static_cast<size_t>(receiveSize), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0) return;
        // An empty datagram is skipped and the next one is tried.
        if (got == 0) continue;
        // s_addr is in network order, so its bytes in memory already read as the dotted form's
        // first to last part.
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&from.sin_addr.s_addr);
        std::snprintf(listener->address, sizeof listener->address, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
        listener->port = ntohs(from.sin_port);
        listener->otherPort = listener->port;
        HandleData(listener, receiveBuffer, static_cast<int32_t>(got));
    }
}

// Tells the client "KR:BYE", then closes and deletes it. The caller must not touch client
// afterwards.
void dvServer::Refuse(dvSocket* client) {
    client->ReadPeerAddress();
    MainConsole->Output("Client Refused: %s\n", client->address);
    if (client->Send(reinterpret_cast<const uint8_t*>("KR:BYE"), 6) < 6) MainConsole->Output("send error\n");
    client->Close();
    Network_DeleteSocket(client);
}

// Order matters: the client limit is checked first, then a table slot is taken, then the set slot.
// Each later failure undoes the earlier steps before Refuse.
void dvServer::Accept() {
    const int fd = listener->Accept();
    if (fd < 0) return;
    dvSocket* client = new dvSocket(kind);
    client->descriptor = fd;
    client->server = this;
    client->accepted = true;
    // Given before any refusal so that every path works with a complete socket.
    dvSocket_GiveReceiveBuffer(client, kClientReceiveSize);
    if (clientCount >= maxClients) {
        Refuse(client);
        return;
    }
    int32_t slot = -1;
    // Debugger clients get no socket-table slot (id -1), so Destroy and DropClient free them
    // directly.
    if (listener->debugger) {
        client->debugger = true;
        client->id = -1;
    } else {
        slot = Network_AllocSlot();
        if (slot < 0) {
            Refuse(client);
            return;
        }
        Network_SetSlotSocket(slot, client, true);
        client->id = slot;
    }
    ++clientCount;
    if (!AddToSet(client)) {
        --clientCount;
        if (slot >= 0) Network_ClearSlot(slot);
        Refuse(client);
        return;
    }
    client->ReadPeerAddress();
    MainConsole->Output("Client(%d) Connected: %s\n", client->id, client->address);
    // Clients report the listener's port, not their own.
    client->port = listener->port;
    // A plain non-raw server greets at once and then waits for the login. A WebSocket server
    // greets only after the upgrade, inside HandleUpgrade.
    if (!raw && kind != SocketKind::WebSocket) {
        client->state = SocketState::WaitingLogin;
        if (client->Send(kGreeting, kGreetingSize) < kGreetingSize) {
            MainConsole->Output("send error\n");
            RemoveSocket(client);
            Network_ReleaseSocket(client);
            return;
        }
    }
    if (client->debugger) client->debugBuffer = new Buffer_Standard(clientBufferSize, BufferKind::Grow, 1);
    // A raw server skips the login, so its clients are Connected and announced (event 1) straight
    // away.
    if (kind == SocketKind::WebSocket) {
        client->state = SocketState::WaitingUpgrade;
    } else if (raw) {
        client->state = SocketState::Connected;
        Network_PostConnectEvent(1, id, client->id, client->port, client->otherPort, client->address);
    }
}

// The client is read before Network_ReleaseSocket, because afterwards it may no longer be usable;
// the event is built from these copies.
void dvServer::ClientGone(dvSocket* client) {
    MainConsole->Output("Client(%d) Disconnected: %s\n", client->id, client->address);
    const int32_t socketId = client->id;
    const int32_t clientPort = client->port;
    const int32_t clientOtherPort = client->otherPort;
    char address[64];
    std::memcpy(address, client->address, sizeof address);
    if (client->debugger && debugLink != nullptr) debugLink(DebugLinkEvent::Left, client, nullptr, nullptr, 0);
    const int32_t stateBefore = client->state;
    // Removal also takes the client off the count, so a new client can take its place in the same
    // poll.
    RemoveSocket(client);
    client->Close();
    client->state = SocketState::Disconnected;
    if (client->debugger) {
        Network_DeleteSocket(client);
        return;
    }
    Network_ReleaseSocket(client);
    // Only states numbered Connected or above post the disconnect event (2), so a client that
    // never got past login leaves silently.
    if (stateBefore >= SocketState::Connected) {
        Network_PostConnectEvent(2, id, socketId, clientPort, clientOtherPort, address);
    }
}

// Unlike ClientGone, nothing is printed and no event is posted; used when a handshake fails.
void dvServer::DropClient(dvSocket* client) {
    RemoveSocket(client);
    if (client->debugger) {
        Network_DeleteSocket(client);
    } else {
        Network_ReleaseSocket(client);
    }
}

// Routes one message by the client's state. States other than the three handled here drop it.
void dvServer::HandleData(dvSocket* socket, const uint8_t* bytes, int32_t n) {
    const bool datagramServer = !Socket_IsStreamKind(kind);
    if (datagramServer || socket->state == SocketState::Connected) {
        // A debugger packet starts with two fixed words. The debug buffer is rewound before each
        // one, so every packet is read from its start.
        if (socket->debugger && socket->debugBuffer != nullptr && n >= 8 && Net_ReadU32(bytes) == kDebugPacketMagic &&
            Net_ReadU32(bytes + 4) == kDebugPacketTag) {
            socket->debugBuffer->Seek(BufferSeek::Start, 0);
            if (debugLink != nullptr) debugLink(DebugLinkEvent::Packet, socket, socket->debugBuffer, bytes, n);
        } else {
            socket->PostData(n, bytes);
        }
        return;
    }
    // A failed login drops the client. Success sends the reply (framed on kind 6 by
    // SendHandshakeMessage) and announces the client, or tells the debug link it logged in.
    if (socket->state == SocketState::WaitingLogin) {
        if (!Handshake_IsLogin(bytes, n)) {
            MainConsole->Output("ERROR: login failed\n");
            DropClient(socket);
            return;
        }
        uint8_t reply[kLoginReplySize];
        Handshake_LoginReply(reply);
        socket->SendHandshakeMessage(reply, kLoginReplySize);
        socket->state = SocketState::Connected;
        if (socket->debugger) {
            if (debugLink != nullptr) debugLink(DebugLinkEvent::LoggedIn, socket, nullptr, nullptr, 0);
        } else {
            Network_PostConnectEvent(1, id, socket->id, socket->port, socket->otherPort, socket->address);
        }
        return;
    }
    if (socket->state == SocketState::WaitingUpgrade) HandleUpgrade(socket, bytes, n);
}

// Checks the HTTP upgrade request in one message and answers 101 with the accept key. Any failure
// drops the client.
void dvServer::HandleUpgrade(dvSocket* client, const uint8_t* bytes, int32_t n) {
    const char* failure = nullptr;
    std::string key;
    bool haveKey = false;
    bool haveConnection = false;
    bool haveUpgrade = false;
    // A non-request is dumped byte by byte for diagnosis: codes 32 to 127 print as characters,
    // others as two hex digits.
    if (n < 4 || std::memcmp(bytes, "GET", 3) != 0) {
        failure = "first packet isn't a HTTP request";
        MainConsole->Output("Socket(%d): WS handshake failed (%s).\n", client->id, failure);
        MainConsole->Output("Request data:");
        for (int32_t i = 0; i < n; ++i) {
            if (bytes[i] >= 32 && bytes[i] <= 127) {
                MainConsole->Output(" %c", bytes[i]);
            } else {
                MainConsole->Output(" %02x", bytes[i]);
            }
        }
        MainConsole->Output("\n");
        DropClient(client);
        return;
    }
    const char* at = reinterpret_cast<const char*>(bytes);
    const char* end = at + n;
    // Header names must match exactly, including case. Each value is taken as starting two
    // characters after the colon, so "Name: value" is the expected form.
    while (at < end && failure == nullptr) {
        const char* lineEnd = LineEnd(at, end);
        const char* colon = static_cast<const char*>(std::memchr(at, ':', static_cast<size_t>(lineEnd - at)));
        if (colon != nullptr) {
            const std::string name(at, colon);
            // Mended: the value was taken two characters past the colon even
            // when the line ended there, reading past the request.
            const char* value = colon + 2 <= lineEnd ? colon + 2 : lineEnd;
            if (name == "Sec-WebSocket-Key") {
                key.assign(value, lineEnd);
                haveKey = true;
            } else if (name == "Connection") {
                // Containment, not equality, so "Connection: keep-alive, Upgrade" is accepted.
                if (!TextContains(value, lineEnd, "Upgrade")) {
                    failure = "'Connection' does not contain 'Upgrade'";
                } else {
                    haveConnection = true;
                }
            } else if (name == "Upgrade") {
                // The value must begin with "websocket" in lower case; anything after those nine
                // characters is ignored.
                if (lineEnd - value < 9 || std::memcmp(value, "websocket", 9) != 0) {
                    failure = "'Upgrade' is not 'websocket'";
                } else {
                    haveUpgrade = true;
                }
            }
        }
        // Steps over a CRLF, a lone CR or a lone LF, so all three line endings work.
        at = lineEnd;
        if (at < end && *at == '\r') {
            ++at;
            if (at < end && *at == '\n') ++at;
        } else if (at < end) {
            ++at;
        }
    }
    // Missing headers are reported in this order, and only the first one found is printed.
    if (failure == nullptr && !haveKey) failure = "'Sec-WebSocket-Key' was not sent";
    if (failure == nullptr && !haveConnection) failure = "'Connection' was not sent";
    if (failure == nullptr && !haveUpgrade) failure = "'Upgrade' was not sent";
    if (failure != nullptr) {
        MainConsole->Output("Socket(%d): WS handshake failed (%s).\n", client->id, failure);
        DropClient(client);
        return;
    }
    char accept[32];
    WebSocket_AcceptKey(key.data(), static_cast<int32_t>(key.size()), accept);
    char response[256];
    const int length = std::snprintf(response, sizeof response,
                                     "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
                                     "Upgrade\r\nSec-WebSocket-Accept: %s\r\n\r\n",
                                     accept);
    client->Send(reinterpret_cast<const uint8_t*>(response), length);
    MainConsole->Output("Socket(%d): WebSocket handshake completed, switching to WS protocol.\n", client->id);
    // A raw server is Connected now. Otherwise the engine login follows inside WebSocket frames,
    // and the greeting goes out as the first frame.
    if (raw) {
        client->state = SocketState::Connected;
        Network_PostConnectEvent(1, id, client->id, client->port, client->otherPort, client->address);
    } else {
        client->state = SocketState::WaitingLogin;
        client->SendWebSocketFrame(kGreeting, kGreetingSize, false);
    }
}

// Only debugger clients (id below 0) are deleted here; table clients are unlinked and left to the
// socket table. The listener itself is skipped in the loop and deleted afterwards.
void dvServer::Destroy() {
    // Mended: a debugger's clients belong to no slot of the socket table,
    // so nothing else frees them: they went with the set, unfreed.
    for (dvSocket*& client : setSlots) {
        if (client != nullptr && client != listener && client->debugger && client->id < 0) {
            client->Close();
            Network_DeleteSocket(client);
        }
        client = nullptr;
    }
    delete listener;
    listener = nullptr;
    std::memset(setSlots, 0, sizeof setSlots);
    FD_ZERO(&setBits);
    FD_ZERO(&workingBits);
    setCount = 0;
    MemoryManager::Free(receiveBuffer);
    receiveBuffer = nullptr;
    receiveSize = 0;
    started = false;
}

// One step of a table socket's connect handshake. Returns 1 while waiting, 2 when done, and 0 on
// failure with the socket closed. handshakeStep goes 0, then 1 and 3 for the engine login, or 4
// for the WebSocket upgrade (which may lead on to 1 or 3).
int32_t Socket_ServiceHandshake(dvSocket* s) {
    const uint8_t* got = nullptr;
    switch (s->handshakeStep) {
        // Starts the timeout clock. A socket wanting neither handshake is done at once.
        case 0:
            s->handshakeStart = Timing_Time();
            if (s->kind == SocketKind::WebSocket) {
                MainConsole->Output("Starting WebSocket handshake for socket(%d) at t=%lld\n", s->id,
                                    static_cast<long long>(s->handshakeStart));
                WebSocket_SendUpgradeRequest(s);
                s->handshakeStep = 4;
                return 1;
            }
            if (!s->engineHandshakeWanted) return 2;
            MainConsole->Output("Starting KRS handshake for socket(%d) at t=%lld\n", s->id,
                                static_cast<long long>(s->handshakeStart));
            s->handshakeStep = 1;
            return 1;
        case 1: {
            // Nothing is read until the whole greeting is waiting, so ReadSync with a zero timeout
            // does not block here.
            const int32_t waiting = s->Available();
            MainConsole->Output("Socket(%d): Waiting for handshake step 1 (have %d, need %d)\n", s->id, waiting,
                                kGreetingSize);
            if (waiting < kGreetingSize) {
                if (!TimedOut(s->handshakeStart)) return 1;
                MainConsole->Output("Socket(%d): Handshake step 1 timed out (start=%lld, now=%lld).\n", s->id,
                                    static_cast<long long>(s->handshakeStart), static_cast<long long>(Timing_Time()));
                s->Close();
                return 0;
            }
            const int32_t n = s->ReadSync(0, kGreetingSize, &got);
            if (!Handshake_IsGreeting(got, n)) {
                MainConsole->Output("Socket(%d): Handshake step 1 failed (format mismatch).\n", s->id);
                s->Close();
                return 0;
            }
            uint8_t login[kLoginSize];
            Handshake_Login(login);
            s->SendHandshakeMessage(login, kLoginSize);
            MainConsole->Output("Socket(%d): Handshake step 1 completed.\n", s->id);
            s->handshakeStart = Timing_Time();
            // The clock restarts so that the login reply gets a full timeout of its own.
            s->handshakeStep = 3;
            return 1;
        }
        case 3: {
            const int32_t waiting = s->Available();
            MainConsole->Output("Socket(%d): Waiting for handshake step 2 (have %d, need %d)\n", s->id, waiting,
                                kLoginReplySize);
            if (waiting < kLoginReplySize) {
                if (!TimedOut(s->handshakeStart)) return 1;
                MainConsole->Output("Socket(%d): Handshake step 2 timed out (start=%lld, now=%lld).\n", s->id,
                                    static_cast<long long>(s->handshakeStart), static_cast<long long>(Timing_Time()));
                s->Close();
                return 0;
            }
            const int32_t n = s->ReadSync(0, kLoginReplySize, &got);
            if (!Handshake_IsLoginReply(got, n)) {
                MainConsole->Output("Socket(%d): Handshake step 2 failed (format mismatch).\n", s->id);
                s->Close();
                return 0;
            }
            MainConsole->Output("Socket(%d): Handshake completed.\n", s->id);
            return 2;
        }
        case 4: {
            const int32_t waiting = s->Available();
            // Waits for 13 bytes, more than the 12 the status check in Socket_ReadUpgradeResponse
            // compares.
            MainConsole->Output("Socket(%d): Waiting for websocket handshake (have %d, need %d)\n", s->id, waiting, 13);
            if (waiting < 13) {
                if (!TimedOut(s->handshakeStart)) return 1;
                MainConsole->Output("Socket(%d): WebSocket handshake expired (start=%lld, now=%lld).\n", s->id,
                                    static_cast<long long>(s->handshakeStart), static_cast<long long>(Timing_Time()));
                s->Close();
                return 0;
            }
            // A result of 0 has already closed the socket. A result of 2 means the greeting came
            // in the same read and the login is already sent, so only the reply remains (step 3).
            const int32_t result = Socket_ReadUpgradeResponse(s, 0, s->engineHandshakeWanted);
            if (result == 0) return 0;
            MainConsole->Output("Socket(%d): WebSocket handshake completed.\n", s->id);
            if (!s->engineHandshakeWanted) return 2;
            s->handshakeStart = Timing_Time();
            if (result == 2) {
                MainConsole->Output("Socket(%d): Handshake step 1 completed (was after WS handshake).\n", s->id);
                s->handshakeStep = 3;
            } else {
                s->handshakeStep = 1;
            }
            return 1;
        }
        // An unknown step fails without closing the socket.
        default:
            return 0;
    }
}

// Reads the server's upgrade answer. Returns 0 (socket closed) when it is not a 101, 2 when the
// engine greeting arrived behind it and the login was sent, and 1 otherwise.
int32_t Socket_ReadUpgradeResponse(dvSocket* s, int32_t timeoutMs, bool engineHandshake) {
    const uint8_t* got = nullptr;
    // readPlain stops ReadSync from parsing the HTTP text as frames; it is cleared right after so
    // later reads are parsed.
    s->readPlain = true;
    const int32_t n = s->ReadSync(timeoutMs, 65536, &got);
    s->readPlain = false;
    if (n < 12 || std::memcmp(got, "HTTP/1.1 101", 12) != 0) {
        s->Close();
        return 0;
    }
    const char* text = reinterpret_cast<const char*>(got);
    int32_t body = -1;
    for (int32_t i = 0; i + 4 <= n; ++i) {
        if (std::memcmp(text + i, "\r\n\r\n", 4) == 0) {
            body = i + 4;
            break;
        }
    }
    // Without the blank line that ends the headers, no frames are looked for, and the upgrade
    // still counts as done.
    if (body < 0) return 1;
    struct Found {
        dvSocket* socket;
        bool engine;
        bool greeted;
    } found{s, engineHandshake, false};
    // Bytes after the headers are frames that arrived with the answer. The capture-less lambda
    // converts to SocketMessageSink and reaches its state through context.
    s->NextWebSocketMessages(
        got + body, n - body,
        [](void* c, const uint8_t* bytes, int32_t length) {
            auto* f = static_cast<Found*>(c);
            // During the engine handshake, only a message of exactly the greeting's size is looked
            // at, and other messages are dropped. Without the engine handshake, every message
            // becomes a data event.
            if (f->engine) {
                if (length == kGreetingSize && Handshake_IsGreeting(bytes, length)) f->greeted = true;
            } else {
                f->socket->PostData(length, bytes);
            }
        },
        &found);
    if (found.greeted) {
        uint8_t login[kLoginSize];
        Handshake_Login(login);
        s->SendHandshakeMessage(login, kLoginSize);
        return 2;
    }
    return 1;
}

// Returns Connect's code when the connect fails, -1 when a handshake fails, and 0 otherwise.
int32_t Network_ConnectSync(dvSocket* s, const char* host, int32_t port, bool engineHandshake) {
    const int32_t connected = s->Connect(host, port);
    if (connected != 0) return connected;
    // In non-blocking mode, only the wanted handshakes are recorded; Poll then drives them through
    // Socket_ServiceHandshake.
    if (Network_Config().nonBlockingConnects) {
        s->handshakeWanted = true;
        s->engineHandshakeWanted = engineHandshake;
        return 0;
    }
    bool greeted = false;
    // Each blocking read below waits at most kSyncTimeoutMs, so the whole exchange can take a few
    // of those periods.
    if (s->kind == SocketKind::WebSocket) {
        WebSocket_SendUpgradeRequest(s);
        const int32_t result = Socket_ReadUpgradeResponse(s, kSyncTimeoutMs, engineHandshake);
        if (result == 0) {
            MainConsole->Output("Socket(%d): synchronous WebSocket handshake failed.\n", s->id);
            return -1;
        }
        MainConsole->Output("Socket(%d): synchronous WebSocket handshake completed.\n", s->id);
        greeted = result == 2;
    }
    if (!engineHandshake) return 0;
    const uint8_t* got = nullptr;
    // When the greeting arrived behind the upgrade answer, the login was already sent, so only the
    // reply is read.
    if (!greeted) {
        const int32_t n = s->ReadSync(kSyncTimeoutMs, kGreetingSize, &got);
        if (!Handshake_IsGreeting(got, n)) {
            MainConsole->Output("Socket(%d): synchronous handshake step 1 failed.\n", s->id);
            s->Close();
            return -1;
        }
        uint8_t login[kLoginSize];
        Handshake_Login(login);
        s->SendHandshakeMessage(login, kLoginSize);
    }
    MainConsole->Output("Socket(%d): synchronous handshake step 1 completed.\n", s->id);
    const int32_t n = s->ReadSync(kSyncTimeoutMs, kLoginReplySize, &got);
    if (!Handshake_IsLoginReply(got, n)) {
        MainConsole->Output("Socket(%d): synchronous handshake step 2 failed.\n", s->id);
        s->Close();
        return -1;
    }
    MainConsole->Output("Socket(%d): synchronous handshake step 2 completed.\n", s->id);
    return 0;
}
