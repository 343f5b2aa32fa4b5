// The socket table: scripts see sockets and servers as indices 0 to 63 of
// one table. A slot holds a socket or a server; a socket a server accepted
// takes its own slot, marked as the server's client (the server reads it).
// Network events (Other event 68) are delivered from here the moment the
// step's socket service sees them, with one ds map kept for all of them.
#pragma once

#include <cstdint>

class dvServer;
class dvSocket;

constexpr int32_t kNetworkSlotCount = 64;

struct NetworkSlot {
    bool inUse = false;
    bool serverClient = false;
    dvSocket* socket = nullptr;
    dvServer* server = nullptr;
};

// The slot at index 0-63 as it stands.
const NetworkSlot& Network_Slot(int32_t index);
// The socket of a slot in use; null for an index outside 0 to 63, a free
// slot or one holding only a server.
dvSocket* Network_SlotSocket(int32_t index);

// The first free slot, now in use, or -1 when all 64 are taken.
int32_t Network_AllocSlot();
// Puts a socket into a slot taken with Network_AllocSlot (serverClient: a
// client a server accepted, which the server reads).
void Network_SetSlotSocket(int32_t index, dvSocket* socket, bool serverClient);
// Frees a slot without destroying what it held.
void Network_ClearSlot(int32_t index);
// A new socket of the kind in a new slot (network_create_socket); with
// `bound`, its descriptor is made at once and, unless the kind is the
// unbound TCP one, bound to the port (network_create_socket_ext). The slot,
// or -1 after the error report (Bluetooth, a full table) or a failed bind.
int32_t Network_CreateSocket(int32_t kind, bool bound, int32_t port);
// Frees the slot holding the socket and destroys the socket (and the
// slot's server); the slot index, or -1.
int32_t Network_ReleaseSocket(dvSocket* socket);
int32_t Network_FindSocket(const dvSocket* socket);
// The body of network_destroy; an index outside 0 to 63 does nothing.
void Network_DestroySlot(int32_t index);
// Clears every slot without destroying anything.
void Network_ResetTable();
// Polls every server of the table (the synchronous reads call it while they wait).
void Network_ServiceServers();
// The plain UDP send of a table socket (or of its server's listening socket);
// the datagram's length or a negative error, -1 for a slot not in use.
int32_t Network_SendUdpRaw(int32_t socketId, const char* host, int32_t port, const uint8_t* bytes, int32_t n);

// Network events. Type 1 connect and 2 disconnect of a server's client.
void Network_PostConnectEvent(int32_t type, int32_t serverId, int32_t socketId, int32_t port, int32_t otherPort,
                              const char* ip);
// Type 3: a message of the socket, in the buffer handle.
void Network_PostDataEvent(const dvSocket* socket, int32_t bufferHandle, int32_t size);
// Type 4: a non-blocking connect (and its handshake) finished.
void Network_PostConnectResultEvent(const dvSocket* socket, bool succeeded);

// Network settings and the table back to their first state (tests and restarts).
void Network_ResetConfig();
