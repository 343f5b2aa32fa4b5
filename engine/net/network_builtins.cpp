// The socket table, the network builtins, the per-step socket service and
// the network events (Other event 68).
#include <cstring>

#include "engine/data/buffer.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_mutex.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_services.h"
#include "engine/foundation/memory_manager.h"
#include "engine/net/async_request.h"
#include "engine/net/network.h"
#include "engine/net/network_event_map.h"
#include "engine/net/network_table.h"
#include "engine/net/protocols/reliable_udp.h"
#include "engine/net/socket.h"
#include "engine/net/socket_server.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"

namespace {

// The socket table. A script's socket or server id is the slot's index, and a slot holds a socket,
// a server, or a socket marked serverClient.
NetworkSlot g_NetworkSlots[kNetworkSlotCount];

// The settings network_set_config writes. Network_Config hands out a copy, and Network_ResetConfig
// restores the defaults.
NetworkConfig g_NetworkConfig;

// Receive buffer size given to each socket Network_CreateSocket makes.
constexpr int32_t kSocketReceiveSize = 65536;
constexpr int32_t kNetworkMapBuckets = 8;
// Set by the runner. While it is null, events still fill the map but run nothing.
NetworkEventRunner g_EventRunner = nullptr;

bool ValidIndex(int32_t index) { return index >= 0 && index < kNetworkSlotCount; }

// The socket that sends for a slot: its own, or its server's listening one.
dvSocket* SendingSocket(int32_t index) {
    // Mended: only indices above 63 were refused, so a negative index read
    // before the table.
    if (!ValidIndex(index) || !g_NetworkSlots[index].inUse) return nullptr;
    // A slot's own socket wins. A server slot sends through its listening socket, so a server id
    // works wherever a sending socket is wanted.
    NetworkSlot& slot = g_NetworkSlots[index];
    if (slot.socket != nullptr) return slot.socket;
    if (slot.server != nullptr) return slot.server->listener;
    return nullptr;
}

// The first size bytes of a buffer, or null when the handle names none.
const uint8_t* BufferBytes(int32_t handle, int32_t* size) {
    // Clamps the script's size into 0..buffer size: with a 10-byte buffer, 25 becomes 10 and -3
    // becomes 0. The bytes always start at the buffer's beginning.
    Buffer_Standard* buffer = Buffer_Get(handle);
    if (buffer == nullptr) return nullptr;
    // Mended: the size came from the script as it stood, so a size beyond
    // the buffer's end sent memory that was not the buffer's.
    if (*size > buffer->size) *size = buffer->size;
    if (*size < 0) *size = 0;
    return buffer->data;
}

// Makes the network map ready for one event: created once, emptied for
// every later event.
int32_t ReadyMap() {
    // Mended: a script that destroyed async_load's map during a network event
    // left the next event filling a map that no longer existed.
    int32_t map = NetworkEventMap_Handle();
    if (map >= 0 && DsMap_Get(map) == nullptr) map = -1;
    if (map < 0) {
        map = DsMap_AllocIndex(new CDS_Map(kNetworkMapBuckets));
    } else {
        // Emptied under the data-structure mutex, as every other map change here is made through
        // the Locked helpers.
        DsMutex_Lock();
        DsMap_Get(map)->Clear();
        DsMutex_Unlock();
    }
    // Stored so that RunEvent can point async_load at this map.
    NetworkEventMap_Set(map);
    return map;
}

void RunEvent(bool throughInstanceFilter) {
    // async_load is saved and restored around the runner, so whatever map it named before the
    // event names it again afterwards.
    const int32_t previous = AsyncLoad_Map();
    AsyncLoad_SetMap(NetworkEventMap_Handle());
    if (g_EventRunner != nullptr) g_EventRunner(throughInstanceFilter);
    AsyncLoad_SetMap(previous);
}

// Unbound socket: the port 0 passed here is never used, because no bind happens.
BUILTIN_FUNCTION(F_NetworkCreateSocket) { result.setReal(Network_CreateSocket(DVGI32(args, 0), false, 0)); }

BUILTIN_FUNCTION(F_NetworkCreateSocketExt) {
    result.setReal(Network_CreateSocket(DVGI32(args, 0), true, DVGI32(args, 1)));
}

// The checks run in order, and each failure leaves -1: too many clients, fewer than 1 (maximum 0
// reports this one), Bluetooth, then no free slot.
void CreateServer(ScriptValue& result, ScriptValue* args, bool raw) {
    result.setReal(-1);
    const int32_t kind = DVGI32(args, 0);
    const int32_t port = DVGI32(args, 1);
    const int32_t maximum = DVGI32(args, 2);
    if (maximum > kMaxServerClients) {
        char message[128];
        std::snprintf(message, sizeof message,
                      "Maximum number of clients for server must be less than %d on this platform", kMaxServerClients);
        Error_Report(message, false);
        return;
    }
    if (maximum < 1) {
        Error_Report("Maximum number of clients for server cannot be less than 1", false);
        return;
    }
    if (kind == SocketKind::Bluetooth) {
        Error_Report("Error: Bluetooth not yet implemented", false);
        return;
    }
    const int32_t slot = Network_AllocSlot();
    if (slot < 0) {
        Error_Report("Cannot allocate anymore sockets", false);
        return;
    }
    dvServer* server = new dvServer(raw);
    g_NetworkSlots[slot].server = server;
    // A failed start deletes the server and frees the slot again, so the id is never returned.
    if (server->Start(kind, port, maximum, false) != 0) {
        delete server;
        g_NetworkSlots[slot] = NetworkSlot{};
        return;
    }
    // The server learns its id only after a successful start.
    server->SetId(slot);
    result.setReal(slot);
}

BUILTIN_FUNCTION(F_NetworkCreateServer) { CreateServer(result, args, false); }
BUILTIN_FUNCTION(F_NetworkCreateServerRaw) { CreateServer(result, args, true); }

// The socket a connect builtin names, or null after the error.
dvSocket* ConnectingSocket(int argc, ScriptValue* args) {
    // Both connect builtins insist on exactly three arguments: socket, host and port.
    if (argc != 3) {
        Error_Report("Illegal argument count", false);
        return nullptr;
    }
    const int32_t index = DVGI32(args, 0);
    // Only a slot's own socket can connect; a server id or an empty slot is illegal.
    if (!ValidIndex(index) || g_NetworkSlots[index].socket == nullptr) {
        Error_Report("Illegal socket index", false);
        return nullptr;
    }
    return g_NetworkSlots[index].socket;
}

BUILTIN_FUNCTION(F_NetworkConnect) {
    result.setReal(-1);
    dvSocket* socket = ConnectingSocket(argc, args);
    if (socket == nullptr) return;
    // Events run while the handshake waits; a socket they destroy lives on
    // until the connect has finished with it.
    Network_EnterService();
    result.setReal(Network_ConnectSync(socket, DVGS(args, 1), DVGI32(args, 2), true));
    Network_LeaveService();
}

BUILTIN_FUNCTION(F_NetworkConnectRaw) {
    result.setReal(-1);
    dvSocket* socket = ConnectingSocket(argc, args);
    if (socket == nullptr) return;
    const char* host = DVGS(args, 1);
    const int32_t port = DVGI32(args, 2);
    // A raw WebSocket connect goes through the same synchronous path with the false flag, inside
    // the service bracket. Every other kind calls its socket's Connect without entering the
    // service.
    if (socket->kind == SocketKind::WebSocket) {
        Network_EnterService();
        result.setReal(Network_ConnectSync(socket, host, port, false));
        Network_LeaveService();
    } else {
        result.setReal(socket->Connect(host, port));
    }
}

// network_send_packet (the bytes behind the engine's packet header) and
// network_send_raw (the bytes alone), on a WebSocket inside a frame:
// (socket, buffer, size).
void SendBufferBytes(ScriptValue& result, ScriptValue* args, bool framed) {
    result.setReal(-1);
    dvSocket* socket = SendingSocket(DVGI32(args, 0));
    int32_t size = DVGI32(args, 2);
    const uint8_t* bytes = BufferBytes(DVGI32(args, 1), &size);
    // Both checks come after the size has been clamped; a missing socket or buffer leaves -1.
    if (socket == nullptr || bytes == nullptr) return;
    if (socket->kind == SocketKind::WebSocket) {
        result.setReal(socket->SendWebSocketFrame(bytes, size, framed));
    } else {
        result.setReal(framed ? socket->SendPacket(bytes, size) : socket->Send(bytes, size));
    }
}

BUILTIN_FUNCTION(F_NetworkSendPacket) { SendBufferBytes(result, args, true); }

BUILTIN_FUNCTION(F_NetworkSendRaw) { SendBufferBytes(result, args, false); }

// The arguments are socket, port, buffer and size. A bad buffer reports an error, but a bad socket
// returns -1 silently. A Broadcast result of 0 reports the clamped size, so 12 bytes sent give 12;
// any other value passes through.
BUILTIN_FUNCTION(F_NetworkSendBroadcast) {
    result.setReal(-1);
    int32_t size = DVGI32(args, 3);
    const uint8_t* bytes = BufferBytes(DVGI32(args, 2), &size);
    if (bytes == nullptr) {
        Error_Report("Illegal Buffer ID", false);
        return;
    }
    dvSocket* socket = SendingSocket(DVGI32(args, 0));
    if (socket == nullptr) return;
    const int32_t sent = socket->Broadcast(DVGI32(args, 1), bytes, size);
    result.setReal(sent == 0 ? size : sent);
}

// The arguments are socket, host, port, buffer and size. A socket flagged reliable hands the
// buffer handle and clamped size to the reliable layer instead of the bytes. Otherwise the bytes
// go out with the packet flag true, where network_send_udp_raw passes false.
BUILTIN_FUNCTION(F_NetworkSendUdp) {
    result.setReal(-1);
    const int32_t index = DVGI32(args, 0);
    dvSocket* socket = SendingSocket(index);
    const int32_t handle = DVGI32(args, 3);
    int32_t size = DVGI32(args, 4);
    const uint8_t* bytes = BufferBytes(handle, &size);
    if (socket == nullptr || bytes == nullptr) return;
    if (socket->reliable) {
        result.setReal(Rely_SendReliable(index, DVGS(args, 1), DVGI32(args, 2), handle, size));
    } else {
        result.setReal(socket->SendToPacket(DVGS(args, 1), DVGI32(args, 2), bytes, size, true));
    }
}

BUILTIN_FUNCTION(F_NetworkSendUdpRaw) {
    result.setReal(-1);
    dvSocket* socket = SendingSocket(DVGI32(args, 0));
    int32_t size = DVGI32(args, 4);
    const uint8_t* bytes = BufferBytes(DVGI32(args, 3), &size);
    if (socket == nullptr || bytes == nullptr) return;
    result.setReal(socket->SendToPacket(DVGS(args, 1), DVGI32(args, 2), bytes, size, false));
}

BUILTIN_FUNCTION(F_NetworkResolve) {
    char* text = Network_ResolveText(DVGS(args, 0));
    // A null resolution becomes an empty string.
    ScriptValue_MakeString(&result, text != nullptr ? text : "");
    MemoryManager::Free(text);
}

// Out-of-range ids do nothing, because Network_DestroySlot checks them.
BUILTIN_FUNCTION(F_NetworkDestroy) { Network_DestroySlot(DVGI32(args, 0)); }

BUILTIN_FUNCTION(F_NetworkSetTimeout) {
    // 0 when the id names no sending socket.
    result.setReal(0);
    dvSocket* socket = SendingSocket(DVGI32(args, 0));
    if (socket == nullptr) return;
    result.setReal(socket->SetTimeouts(DVGI32(args, 1), DVGI32(args, 2)));
}

BUILTIN_FUNCTION(F_NetworkSetConfig) {
    result.setReal(0);
    const int32_t parameter = DVGI32(args, 0);
    // 0 sets the connect timeout in ms, and 1 sets the non-blocking-connect switch. 2 and 3 turn a
    // socket's reliable flag on and off, and 4 returns SetNoLinger's result; these three take a
    // socket id as the second argument and leave 0 when it names none. Any other parameter reports
    // an error and returns -1.
    switch (parameter) {
        case 0:
            g_NetworkConfig.connectTimeoutMs = DVGI32(args, 1);
            break;
        case 1:
            g_NetworkConfig.nonBlockingConnects = DVGB(args, 1);
            break;
        case 2:
        case 3:
        case 4: {
            dvSocket* socket = SendingSocket(DVGI32(args, 1));
            if (socket == nullptr) break;
            if (parameter == 4) {
                result.setReal(socket->SetNoLinger());
            } else {
                socket->reliable = parameter == 2;
            }
            break;
        }
        default:
            Error_Report("network_set_config : unknown parameter", false);
            result.setReal(-1);
            break;
    }
}

}  // namespace

void Network_SetEventRunner(NetworkEventRunner runner) { g_EventRunner = runner; }

// The lowest free slot is reset and claimed: with slots 0 and 1 in use and 2 freed, the next
// allocation gets 2. Returns -1 once all kNetworkSlotCount slots are used.
int32_t Network_AllocSlot() {
    for (int32_t i = 0; i < kNetworkSlotCount; ++i) {
        if (g_NetworkSlots[i].inUse) continue;
        g_NetworkSlots[i] = NetworkSlot{};
        g_NetworkSlots[i].inUse = true;
        return i;
    }
    return -1;
}

int32_t Network_CreateSocket(int32_t kind, bool bound, int32_t port) {
    if (kind == SocketKind::Bluetooth) {
        Error_Report("Error: Bluetooth not yet implemented", false);
        return -1;
    }
    const int32_t slot = Network_AllocSlot();
    if (slot < 0) {
        Error_Report("Cannot allocate any more sockets", false);
        return -1;
    }
    dvSocket* socket = new dvSocket(kind);
    socket->id = slot;
    dvSocket_GiveReceiveBuffer(socket, kSocketReceiveSize);
    // A plain TCP socket gets its descriptor when it connects.
    if (bound || kind == SocketKind::Udp || kind == SocketKind::TcpDatagram4 || kind == SocketKind::TcpDatagram5) {
        socket->CreateSocket();
    }
    g_NetworkSlots[slot].socket = socket;
    // TcpUnbound skips the bind even when bound is set. A failed bind destroys the whole slot,
    // socket included, and returns -1.
    if (bound && kind != SocketKind::TcpUnbound && socket->BindAny(port) != 0) {
        Network_DestroySlot(slot);
        return -1;
    }
    return slot;
}

// Linear search over every slot, used or not; -1 for null or an unknown socket.
int32_t Network_FindSocket(const dvSocket* socket) {
    if (socket == nullptr) return -1;
    for (int32_t i = 0; i < kNetworkSlotCount; ++i) {
        if (g_NetworkSlots[i].socket == socket) return i;
    }
    return -1;
}

// Empties the socket's slot and deletes any server it held, then deletes the socket even when no
// slot held it. Returns the slot index or -1.
int32_t Network_ReleaseSocket(dvSocket* socket) {
    const int32_t index = Network_FindSocket(socket);
    if (index >= 0) {
        dvServer* server = g_NetworkSlots[index].server;
        g_NetworkSlots[index] = NetworkSlot{};
        Network_DeleteServer(server);
    }
    Network_DeleteSocket(socket);
    return index;
}

// Tears down in a fixed order. A server first detaches each serverClient socket it held, clearing
// the flag and the socket's server pointer, and is then deleted; those sockets stay in their own
// slots. A socket is then removed from every server, closed, marked disconnected and deleted, and
// the slot is reset last.
void Network_DestroySlot(int32_t index) {
    if (!ValidIndex(index)) return;
    NetworkSlot& slot = g_NetworkSlots[index];
    slot.inUse = false;
    slot.serverClient = false;
    if (slot.server != nullptr) {
        dvServer* server = slot.server;
        for (NetworkSlot& other : g_NetworkSlots) {
            if (!other.serverClient || other.socket == nullptr) continue;
            if (server->RemoveSocket(other.socket)) {
                other.serverClient = false;
                // Mended: the client kept a pointer to the server it outlived.
                other.socket->server = nullptr;
            }
        }
        slot.server = nullptr;
        Network_DeleteServer(server);
    }
    if (slot.socket != nullptr) {
        dvSocket* socket = slot.socket;
        for (NetworkSlot& other : g_NetworkSlots) {
            if (other.server != nullptr) other.server->RemoveSocket(socket);
        }
        socket->Close();
        socket->state = SocketState::Disconnected;
        slot.socket = nullptr;
        Network_DeleteSocket(socket);
    }
    slot = NetworkSlot{};
}

// Clears every slot without deleting sockets or servers. Network_RegisterBuiltins calls it so the
// table starts empty.
void Network_ResetTable() {
    for (NetworkSlot& slot : g_NetworkSlots) slot = NetworkSlot{};
}

void Network_Shutdown() {
    for (int32_t i = 0; i < kNetworkSlotCount; ++i) Network_DestroySlot(i);
}

// No range check here: the caller must pass 0..kNetworkSlotCount-1.
const NetworkSlot& Network_Slot(int32_t index) { return g_NetworkSlots[index]; }

dvSocket* Network_SlotSocket(int32_t index) {
    // Null for an out-of-range or unused slot, unlike Network_Slot.
    if (index < 0 || index >= kNetworkSlotCount || !g_NetworkSlots[index].inUse) return nullptr;
    return g_NetworkSlots[index].socket;
}

// Sets the socket and the flag only; inUse and the server stay as they were, and the index is not
// checked.
void Network_SetSlotSocket(int32_t index, dvSocket* socket, bool serverClient) {
    g_NetworkSlots[index].socket = socket;
    g_NetworkSlots[index].serverClient = serverClient;
}

void Network_ClearSlot(int32_t index) { g_NetworkSlots[index] = NetworkSlot{}; }

void Network_ResetConfig() { g_NetworkConfig = NetworkConfig{}; }
NetworkConfig Network_Config() { return g_NetworkConfig; }

// Polls servers only; Network_Service polls them too, along with the sockets.
void Network_ServiceServers() {
    for (NetworkSlot& slot : g_NetworkSlots) {
        if (slot.inUse && slot.server != nullptr) slot.server->Poll();
    }
}

int32_t Network_SendUdpRaw(int32_t socketId, const char* host, int32_t port, const uint8_t* bytes, int32_t n) {
    dvSocket* socket = SendingSocket(socketId);
    if (socket == nullptr) return -1;
    return socket->SendToPacket(host, port, bytes, n, false);
}

void Network_Service() {
    // The same service bracket as the connect builtins, held over every slot and the reliable
    // layer.
    Network_EnterService();
    for (int32_t i = 0; i < kNetworkSlotCount; ++i) {
        NetworkSlot& slot = g_NetworkSlots[i];
        if (!slot.inUse) continue;
        if (slot.server != nullptr) {
            // A server slot is polled and never read from directly.
            slot.server->Poll();
            continue;
        }
        dvSocket* socket = slot.socket;
        if (socket == nullptr) continue;
        socket->Poll();
        // The slot is read again after Poll. If it now holds a different socket, or this one is
        // doomed, no receive follows this step.
        if (g_NetworkSlots[i].socket != socket || socket->doomed) continue;
        // No receive for a socket with no buffer, one marked serverClient, or one still connecting
        // or in its handshake.
        if (socket->receiveBuffer == nullptr || g_NetworkSlots[i].serverClient || socket->connecting ||
            socket->handshakeRunning) {
            continue;
        }
        if (Socket_IsStreamKind(socket->kind)) {
            socket->ReceiveStream(nullptr);
        } else {
            socket->ReceiveDatagrams();
        }
    }
    // Reliable UDP is serviced once, after every slot.
    Rely_Service();
    Network_LeaveService();
}

// Fills a fresh network map with type, id (the server), socket, port, other_port and ip (empty
// when null). It then runs the event through each instance's own event, honouring the room-change
// filter.
void Network_PostConnectEvent(int32_t type, int32_t serverId, int32_t socketId, int32_t port, int32_t otherPort,
                              const char* ip) {
    const int32_t map = ReadyMap();
    DsMap_AddRealLocked(map, "type", type);
    DsMap_AddRealLocked(map, "id", serverId);
    DsMap_AddRealLocked(map, "socket", socketId);
    DsMap_AddRealLocked(map, "port", port);
    DsMap_AddRealLocked(map, "other_port", otherPort);
    DsMap_AddStringLocked(map, "ip", ip != nullptr ? ip : "");
    RunEvent(true);
}

void Network_PostDataEvent(const dvSocket* socket, int32_t bufferHandle, int32_t size) {
    // The address of the slot's socket, or of its server's listening socket;
    // a socket without a slot (a debugger connection) reports its own.
    const dvSocket* source = socket;
    if (ValidIndex(socket->id) && g_NetworkSlots[socket->id].inUse) {
        const NetworkSlot& slot = g_NetworkSlots[socket->id];
        if (slot.socket != nullptr) {
            source = slot.socket;
        } else if (slot.server != nullptr && slot.server->listener != nullptr) {
            source = slot.server->listener;
        }
    }
    const int32_t map = ReadyMap();
    DsMap_AddRealLocked(map, "type", 3);
    // id is the socket's own, even when ip and port come from a server's listener.
    DsMap_AddRealLocked(map, "id", socket->id);
    DsMap_AddRealLocked(map, "buffer", bufferHandle);
    DsMap_AddRealLocked(map, "size", size);
    DsMap_AddStringLocked(map, "ip", source->address);
    DsMap_AddRealLocked(map, "port", source->port);
    // false: data events go through PerformEvent with the instance's object.
    RunEvent(false);
}

void Network_PostConnectResultEvent(const dvSocket* socket, bool succeeded) {
    const int32_t map = ReadyMap();
    DsMap_AddRealLocked(map, "type", 4);
    // The socket id is written under both socket and id.
    DsMap_AddRealLocked(map, "socket", socket->id);
    DsMap_AddRealLocked(map, "id", socket->id);
    DsMap_AddRealLocked(map, "succeeded", succeeded ? 1 : 0);
    DsMap_AddStringLocked(map, "ip", socket->address);
    DsMap_AddRealLocked(map, "port", socket->port);
    RunEvent(true);
}

void Network_RegisterBuiltins() {
    Network_ResetTable();
    Function_Register("network_create_socket", F_NetworkCreateSocket, 1);
    Function_Register("network_create_socket_ext", F_NetworkCreateSocketExt, 2);
    Function_Register("network_create_server", F_NetworkCreateServer, 3);
    Function_Register("network_create_server_raw", F_NetworkCreateServerRaw, 3);
    Function_Register("network_connect", F_NetworkConnect, 3);
    Function_Register("network_connect_raw", F_NetworkConnectRaw, 3);
    Function_Register("network_send_packet", F_NetworkSendPacket, 3);
    Function_Register("network_send_raw", F_NetworkSendRaw, 3);
    Function_Register("network_send_broadcast", F_NetworkSendBroadcast, 4);
    Function_Register("network_send_udp", F_NetworkSendUdp, 5);
    Function_Register("network_send_udp_raw", F_NetworkSendUdpRaw, 5);
    Function_Register("network_resolve", F_NetworkResolve, 1);
    Function_Register("network_destroy", F_NetworkDestroy, 1);
    Function_Register("network_set_timeout", F_NetworkSetTimeout, 3);
    Function_Register("network_set_config", F_NetworkSetConfig, 2);
}
