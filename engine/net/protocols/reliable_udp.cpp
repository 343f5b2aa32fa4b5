/*
 * Adds reliability over plain UDP sends. Each packet starts with a CRC32 word over the rest, then
 * a type word and, except for unreliable packets, a sequence word. Reliable packets and
 * acknowledgements stay in a resend list until an acknowledgement that names their sequence
 * arrives. Rely_Filter checks incoming datagrams, drops repeats using a per-peer ring of seen
 * sequences, and consumes acknowledgements. Rely_Service, which must run regularly, sends
 * acknowledgements and resends stale packets.
 */
#include "engine/net/protocols/reliable_udp.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "engine/data/buffer.h"
#include "engine/foundation/console.h"
#include "engine/foundation/crc32.h"
#include "engine/foundation/timing.h"
#include "engine/net/network_table.h"
#include "engine/net/socket.h"

namespace {

// Ring indices run from 0 to 254 and wrap around; ackStart equal to write means nothing is waiting
// for acknowledgement.
constexpr int32_t kRingSize = 255;
constexpr float kDefaultResendTime = 3.0f;
constexpr float kDefaultAckTime = 1.0f;

struct ResendRecord {
    int32_t sequence;
    int32_t buffer;  // a fast buffer holding the whole packet
    std::string host;
    int32_t port;
    int32_t socketId;
    int64_t sent;
};

// A peer is one address, port and socket. Its ring holds the last 255 sequences received from it,
// and the entries from ackStart to write are those not yet acknowledged.
struct Peer {
    std::string address;
    int32_t port;
    int32_t socketId;
    uint32_t ring[kRingSize];
    uint8_t ackStart;
    uint8_t write;
    int64_t lastAck;
};

int32_t g_Sequence = 1;
float g_ResendTime = kDefaultResendTime;
float g_AckTime = kDefaultAckTime;
// Records are appended in send order, so the front holds the oldest send; Rely_Service relies on
// this to stop early.
std::list<ResendRecord> g_Resends;
std::vector<Peer> g_Peers;

// For example, ackStart 250 and write 3 give (3 - 250 + 255) % 255 = 8 pending.
int32_t PendingCount(const Peer& p) { return (p.write - p.ackStart + kRingSize) % kRingSize; }

void FreeRecordBuffer(const ResendRecord& r) {
    if (Buffer_Get(r.buffer) != nullptr) Buffer_Free(r.buffer);
}

// Writes the check word over word 0 of a whole packet.
void Seal(uint8_t* packet, int32_t n) { Net_WriteU32(packet, CRC32_Buffer(packet + 4, n - 4)); }

// Sends a packet built in a fast buffer and keeps it for resending; the send's result.
int32_t SendAndKeep(int32_t socketId, const char* host, int32_t port, int32_t sequence, int32_t handle, int32_t n) {
    Buffer_Standard* packet = Buffer_Get(handle);
    const int32_t result = Network_SendUdpRaw(socketId, host, port, packet->data, n);
    // The packet is kept for resending whatever the send returned.
    g_Resends.push_back(ResendRecord{sequence, handle, host != nullptr ? host : "", port, socketId, Timing_Time()});
    return result;
}

// Notes q from the peer; false when it was seen already.
bool Record(int32_t socketId, const char* address, int32_t port, uint32_t q) {
    // The whole ring is scanned, so a sequence counts as a repeat for as long as it remains among
    // the last 255 noted.
    for (Peer& p : g_Peers) {
        if (p.port != port || p.socketId != socketId || p.address != address) continue;
        for (uint32_t seen : p.ring) {
            if (seen == q) {
                MainConsole->Output("Already received packet %d from %s:%d\n", static_cast<int32_t>(q), address, port);
                return false;
            }
        }
        p.ring[p.write] = q;
        p.write = static_cast<uint8_t>((p.write + 1) % kRingSize);
        return true;
    }
    Peer p{};
    p.address = address;
    p.port = port;
    p.socketId = socketId;
    p.lastAck = Timing_Time();
    p.ring[0] = q;
    p.write = 1;
    g_Peers.push_back(p);
    return true;
}

}  // namespace

// Builds a packet of n + 12 bytes and returns the payload bytes sent. For example, 112 bytes sent
// for n = 100 returns 100. A negative send result is passed through; 12 bytes or fewer sent, as
// with n = 0, returns -4.
int32_t Rely_SendReliable(int32_t socketId, const char* host, int32_t port, int32_t bufferHandle, int32_t n) {
    Buffer_Standard* source = Buffer_Get(bufferHandle);
    if (source == nullptr || n < 0) return -1;
    // Mended: the size came from the script as it stood, so a size beyond the
    // buffer's end copied memory that was not the buffer's.
    if (n > source->size) n = source->size;
    const int32_t sequence = g_Sequence++;
    const int32_t total = n + 12;
    const int32_t handle = Buffer_New(total, BufferKind::Fast, 1);
    Buffer_Standard* packet = Buffer_Get(handle);
    if (packet == nullptr) return -1;
    Net_WriteU32(packet->data, 0);
    Net_WriteU32(packet->data + 4, RelyType::Reliable);
    Net_WriteU32(packet->data + 8, static_cast<uint32_t>(sequence));
    if (n > 0) std::memcpy(packet->data + 12, source->data, static_cast<size_t>(n));
    packet->usedSize = total;
    Seal(packet->data, total);
    const int32_t sent = SendAndKeep(socketId, host, port, sequence, handle, total);
    if (sent > 12) return sent - 12;
    if (sent < 0) return sent;
    return -4;
}

// Returns true only when *payload points at data for the caller. Acknowledgements, repeats and
// packets that fail the checks return false.
bool Rely_Filter(int32_t socketId, const uint8_t* datagram, int32_t n, const char* address, int32_t port,
                 const uint8_t** payload, int32_t* payloadLength) {
    // Mended: a datagram too short for the header was checked and read past
    // its end; it is dropped like any corrupt one.
    if (n < 8 || Net_ReadU32(datagram) != CRC32_Buffer(datagram + 4, n - 4)) {
        MainConsole->Output("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", address, port);
        return false;
    }
    const uint8_t type = datagram[4];
    if (type == RelyType::Unreliable) {
        *payload = datagram + 8;
        *payloadLength = n - 8;
        return true;
    }
    if ((type != RelyType::Reliable && type != RelyType::Ack) || n < 12) {
        MainConsole->Output("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", address, port);
        return false;
    }
    // Acknowledgement sequences are noted too, so acknowledgement packets are themselves
    // acknowledged, which takes them off the sender's resend list.
    if (!Record(socketId, address, port, Net_ReadU32(datagram + 8))) return false;
    if (type == RelyType::Reliable) {
        *payload = datagram + 12;
        *payloadLength = n - 12;
        return true;
    }
    if (n >= 16) {
        // Each whole 4-byte word names one acknowledged sequence and removes the first matching
        // record; trailing bytes shorter than a word are ignored.
        for (int32_t at = 12; at + 4 <= n; at += 4) {
            const int32_t acknowledged = static_cast<int32_t>(Net_ReadU32(datagram + at));
            for (auto it = g_Resends.begin(); it != g_Resends.end(); ++it) {
                if (it->sequence != acknowledged) continue;
                FreeRecordBuffer(*it);
                g_Resends.erase(it);
                break;
            }
        }
    }
    return false;
}

void Rely_Service() {
    const int64_t now = Timing_Time();
    for (size_t i = 0; i < g_Peers.size(); ++i) {
        Peer& p = g_Peers[i];
        const int32_t pending = PendingCount(p);
        // For example, 3 pending sequences, once the ack time has passed, produce a 12 + 4 * 3 =
        // 24-byte packet.
        if (static_cast<float>(now - p.lastAck) / 1000000.0f <= g_AckTime || pending <= 0) continue;
        const int32_t sequence = g_Sequence++;
        const int32_t total = 12 + 4 * pending;
        const int32_t handle = Buffer_New(total, BufferKind::Fast, 1);
        Buffer_Standard* packet = Buffer_Get(handle);
        if (packet == nullptr) continue;
        Net_WriteU32(packet->data + 4, RelyType::Ack);
        Net_WriteU32(packet->data + 8, static_cast<uint32_t>(sequence));
        int32_t at = 12;
        for (int32_t k = p.ackStart; k != p.write; k = (k + 1) % kRingSize, at += 4) {
            Net_WriteU32(packet->data + at, p.ring[k]);
        }
        packet->usedSize = total;
        Seal(packet->data, total);
        const std::string address = p.address;
        const int32_t port = p.port;
        const int32_t socketId = p.socketId;
        // Everything up to write counts as acknowledged once this packet is sent.
        p.ackStart = p.write;
        p.lastAck = now;
        SendAndKeep(socketId, address.c_str(), port, sequence, handle, total);
    }
    // A resent record moves to the back with a fresh send time. A failed send drops both the
    // record and its buffer.
    while (!g_Resends.empty()) {
        ResendRecord& head = g_Resends.front();
        if (static_cast<float>(now - head.sent) / 1000000.0f <= g_ResendTime) break;
        ResendRecord record = head;
        g_Resends.pop_front();
        Buffer_Standard* packet = Buffer_Get(record.buffer);
        if (packet == nullptr) continue;
        const int32_t result =
            Network_SendUdpRaw(record.socketId, record.host.c_str(), record.port, packet->data, packet->size);
        if (result >= 0) {
            record.sent = now;
            g_Resends.push_back(record);
        } else {
            FreeRecordBuffer(record);
        }
    }
}

// Names are matched without regard to case and values are in seconds. Values above the caps are
// ignored, and text that does not parse reads as 0.
void Rely_SetOption(const char* name, const char* value) {
    if (name == nullptr || value == nullptr) return;
    const float seconds = std::strtof(value, nullptr);
    if (strcasecmp(name, "resend_time") == 0) {
        if (seconds <= 30.0f) g_ResendTime = seconds;
    } else if (strcasecmp(name, "ack_send_time") == 0) {
        if (seconds <= 10.0f) g_AckTime = seconds;
    }
}

float Rely_ResendTime() { return g_ResendTime; }
float Rely_AckTime() { return g_AckTime; }
int32_t Rely_PendingResends() { return static_cast<int32_t>(g_Resends.size()); }
bool Rely_IsPending(int32_t sequence) {
    for (const ResendRecord& r : g_Resends) {
        if (r.sequence == sequence) return true;
    }
    return false;
}
int32_t Rely_PeerCount() { return static_cast<int32_t>(g_Peers.size()); }

void Rely_Reset() {
    for (const ResendRecord& r : g_Resends) FreeRecordBuffer(r);
    g_Resends.clear();
    g_Peers.clear();
    g_Sequence = 1;
    g_ResendTime = kDefaultResendTime;
    g_AckTime = kDefaultAckTime;
}
