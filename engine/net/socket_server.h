// A listening socket and the clients it accepted, and the handshakes both
// ends of a connection speak: the engine's connect handshake (greeting,
// login, login reply, or the refusal) and the WebSocket upgrade, each in the
// polled form used while the game runs and the synchronous form of
// network_connect.
#pragma once

#include <sys/select.h>

#include <cstdint>

class dvSocket;
class IBuffer;

// What a debugger server's connections report to the remote debugger (an
// area above this one), which makes the server and sets its link: a
// connection logged in, a connection left, or a debugger packet arrived
// (with the connection's reply buffer). A server without a link tells no one.
enum class DebugLinkEvent { LoggedIn, Left, Packet };
using DebugLinkHook = void (*)(DebugLinkEvent event, dvSocket* connection, IBuffer* reply, const uint8_t* data,
                               int32_t length);

// The engine's connect handshake on the wire.
constexpr int32_t kGreetingSize = 18;  // "QX:Harbor-Beckons" and its zero
extern const uint8_t kGreeting[kGreetingSize];
constexpr int32_t kLoginSize = 16;
constexpr int32_t kLoginReplySize = 12;
constexpr uint32_t kLoginWord0 = 0x5A17C3E9u;
constexpr uint32_t kLoginWord1 = 0x3F61A2D4u;
constexpr uint32_t kLoginReplyWord0 = 0x71C9E58Bu;
constexpr uint32_t kLoginReplyWord1 = 0x4B2E6D17u;
constexpr int32_t kMaxServerClients = 1014;

// The login a client sends and the reply a server sends.
void Handshake_Login(uint8_t out[kLoginSize]);
void Handshake_LoginReply(uint8_t out[kLoginReplySize]);
bool Handshake_IsGreeting(const uint8_t* bytes, int32_t n);
bool Handshake_IsLogin(const uint8_t* bytes, int32_t n);
bool Handshake_IsLoginReply(const uint8_t* bytes, int32_t n);

// The Sec-WebSocket-Accept value of a key (base64 of the SHA-1 of the key
// and the protocol's fixed text); out holds at least 29 characters.
void WebSocket_AcceptKey(const char* key, int32_t keyLength, char* out);
// Sends the client's upgrade request (a fresh key from the clock).
int32_t WebSocket_SendUpgradeRequest(dvSocket* socket);

class dvServer {
public:
    explicit dvServer(bool raw);
    ~dvServer();
    dvServer(const dvServer&) = delete;
    dvServer& operator=(const dvServer&) = delete;

    int32_t Start(int32_t kind, int32_t port, int32_t maxClients, bool debuggerServer);
    void SetId(int32_t id);
    void Poll();
    void HandleData(dvSocket* socket, const uint8_t* bytes, int32_t n);
    bool RemoveSocket(dvSocket* socket);
    bool Contains(const dvSocket* socket) const;
    void Destroy();

    static constexpr int32_t kSetCapacity = 1024;

    dvSocket* listener = nullptr;
    DebugLinkHook debugLink = nullptr;
    int32_t setCount = 0;
    fd_set setBits;
    dvSocket* setSlots[kSetCapacity] = {};
    fd_set workingBits;
    uint8_t* receiveBuffer = nullptr;
    int32_t receiveSize = 0;
    int32_t clientBufferSize = 131072;
    int32_t id = -1;
    bool raw = false;
    int32_t kind = 0;
    int32_t maxClients = kMaxServerClients;
    int32_t clientCount = 0;
    bool started = false;
    // Destroyed while its poll ran: the poll stops and the server is deleted
    // once the receive path has left.
    bool doomed = false;

private:
    void PollStream();
    void PollDatagrams();
    void Accept();
    void Refuse(dvSocket* client);
    bool AddToSet(dvSocket* socket);
    void ClientGone(dvSocket* client);
    void DropClient(dvSocket* client);
    void HandleUpgrade(dvSocket* client, const uint8_t* bytes, int32_t n);
};

// Deletes the server now, or once the receive path has left.
void Network_DeleteServer(dvServer* server);

// One step of a client's polled handshake: 0 failed, 1 in progress, 2 done.
int32_t Socket_ServiceHandshake(dvSocket* socket);
// Reads the upgrade response: 0 failed, 1 read (greeting not yet), 2 the
// greeting came with it and the login went out.
int32_t Socket_ReadUpgradeResponse(dvSocket* socket, int32_t timeoutMs, bool engineHandshake);
// Connect plus the whole handshake (network_connect, and network_connect_raw
// for kind 6); 0 or a negative error.
int32_t Network_ConnectSync(dvSocket* socket, const char* host, int32_t port, bool engineHandshake);
