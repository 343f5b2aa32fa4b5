/*
 * Computes reflected CRC-32 values through a 256-entry table that is filled at compile time from
 * Entry, and that can be rebuilt, read, changed and checked while the program runs. Each hash
 * routine passes its bytes one at a time through Step, which reads the shared table, so a changed
 * entry alters every result. The Continue forms take and return the running value, letting a
 * caller hash data in pieces.
 */
#include "engine/foundation/crc32.h"

#include <array>

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;

constexpr uint32_t Entry(uint32_t n) {
    // Eight shift-and-xor rounds, one per bit of the index byte; Entry(0) stays 0 because no low
    // bit is ever set.
    for (int k = 0; k < 8; ++k) n = (n & 1u) ? (n >> 1) ^ kPolynomial : n >> 1;
    return n;
}

constexpr std::array<uint32_t, 256> BuildTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) t[n] = Entry(n);
    return t;
}

// Filled at compile time so that hashing before the start-up sequence builds
// the table still gives the right values.
uint32_t g_CRC32Table[256] = {
#define E(n) Entry(n), Entry(n + 1), Entry(n + 2), Entry(n + 3), Entry(n + 4), Entry(n + 5), Entry(n + 6), Entry(n + 7)
#define E64(n) E(n), E(n + 8), E(n + 16), E(n + 24), E(n + 32), E(n + 40), E(n + 48), E(n + 56)
    E64(0), E64(64), E64(128), E64(192)
#undef E64
#undef E
};
bool g_CRC32TableReady = false;

// The low byte of crc xor the input selects the entry, and the rest of crc moves down one byte.
inline uint32_t Step(uint32_t crc, uint8_t byte) { return (crc >> 8) ^ g_CRC32Table[(crc ^ byte) & 0xFFu]; }

}  // namespace

bool CRC32_TableReady() { return g_CRC32TableReady; }
// Masking with 0xFF keeps any n inside the table: 256 reads entry 0 and -1 reads entry 255.
uint32_t CRC32_TableEntry(int32_t n) { return g_CRC32Table[n & 0xFF]; }
void CRC32_SetTableEntry(int32_t n, uint32_t value) { g_CRC32Table[n & 0xFF] = value; }

void CRC32_InitTable() {
    // The copy is made at compile time, so rebuilding also restores any entry changed through
    // CRC32_SetTableEntry.
    constexpr auto table = BuildTable();
    for (int n = 0; n < 256; ++n) g_CRC32Table[n] = table[n];
    g_CRC32TableReady = true;
}

bool CRC32_CheckTable() {
    for (uint32_t n = 0; n < 256; ++n)
        if (g_CRC32Table[n] != Entry(n)) return false;
    return true;
}

uint32_t CRC32_StringContinue(const char* text, uint32_t crc) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) crc = Step(crc, *p);
    return crc;
}

uint32_t CRC32_StringUnchecked(const char* text) { return CRC32_StringContinue(text, 0xFFFFFFFFu); }

uint32_t CRC32_String(const char* text) {
    // A null text answers the same start value as an empty one.
    if (text == nullptr) return 0xFFFFFFFFu;
    return CRC32_StringUnchecked(text);
}

uint32_t CRC32_BufferContinue(const void* bytes, int32_t count, uint32_t crc) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    // A count of zero or less runs no steps and answers crc unchanged.
    for (int32_t i = 0; i < count; ++i) crc = Step(crc, p[i]);
    return crc;
}

uint32_t CRC32_Buffer(const void* bytes, int32_t count) { return CRC32_BufferContinue(bytes, count, 0xFFFFFFFFu); }

uint32_t CRC32_Key32(uint32_t key) {
    uint32_t crc = 0xFFFFFFFFu;
    // Bytes go least significant first: key 0x01020304 hashes 04, 03, 02, 01.
    for (int i = 0; i < 4; ++i) crc = Step(crc, static_cast<uint8_t>(key >> (8 * i)));
    return crc;
}

uint32_t CRC32_Key64(uint64_t key) {
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = 0; i < 8; ++i) crc = Step(crc, static_cast<uint8_t>(key >> (8 * i)));
    return crc;
}
