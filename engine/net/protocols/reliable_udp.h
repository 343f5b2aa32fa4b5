// Reliable UDP: datagrams of a reliable socket carry a check word (CRC-32 of
// the rest), a type and a sequence number. The receiver drops corrupt and
// repeated packets and acknowledges what it received in periodic
// acknowledgement packets; the sender keeps every packet and sends it again
// until it is acknowledged. Log lines begin with "RELY".
#pragma once

#include <cstdint>

namespace RelyType {
constexpr uint32_t Unreliable = 0;
constexpr uint32_t Reliable = 1;
constexpr uint32_t Ack = 2;
}  // namespace RelyType

// network_send_udp on a reliable socket: the script's buffer's first n
// bytes go out with the header and are kept until acknowledged. The payload
// bytes sent, or a negative error (-4 when no more than the header went out).
int32_t Rely_SendReliable(int32_t socketId, const char* host, int32_t port, int32_t bufferHandle, int32_t n);
// Checks a received datagram: true with the payload to deliver, false when
// it is dropped (corrupt, repeated, an acknowledgement, unknown).
bool Rely_Filter(int32_t socketId, const uint8_t* datagram, int32_t n, const char* address, int32_t port,
                 const uint8_t** payload, int32_t* payloadLength);
// Once per step: acknowledgements that are due, then resends that are due.
void Rely_Service();
// "resend_time" (up to 30 s) and "ack_send_time" (up to 10 s), names in any case.
void Rely_SetOption(const char* name, const char* value);

// Settings and lists, for the tests and the reset.
float Rely_ResendTime();
float Rely_AckTime();
int32_t Rely_PendingResends();
// Whether the packet of that sequence number still waits for its acknowledgement.
bool Rely_IsPending(int32_t sequence);
int32_t Rely_PeerCount();
// Frees every resend record and peer and restores the settings and the counter.
void Rely_Reset();
