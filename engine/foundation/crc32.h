// Table-driven CRC-32 over the reflected polynomial 0xEDB88320. The engine
// never applies the final complement: every value here is the bitwise
// complement of the usual CRC-32 checksum of the same bytes.
#pragma once

#include <cstdint>

// The table is filled when the program is built; CRC32_InitTable builds it
// again and marks it ready.
void CRC32_InitTable();
bool CRC32_TableReady();
// Entry n (0..255) of the table; the setter lets a test spoil one.
uint32_t CRC32_TableEntry(int32_t n);
void CRC32_SetTableEntry(int32_t n, uint32_t value);
// True when every table entry equals a fresh computation.
bool CRC32_CheckTable();

// From 0xFFFFFFFF over the bytes before the terminator; null or "" give
// 0xFFFFFFFF.
uint32_t CRC32_String(const char* text);
// As CRC32_String for a text known not to be null.
uint32_t CRC32_StringUnchecked(const char* text);
uint32_t CRC32_StringContinue(const char* text, uint32_t crc);

// From 0xFFFFFFFF over count bytes; count <= 0 gives 0xFFFFFFFF.
uint32_t CRC32_Buffer(const void* bytes, int32_t count);
uint32_t CRC32_BufferContinue(const void* bytes, int32_t count, uint32_t crc);

// Over the bytes of the integer, least significant first.
uint32_t CRC32_Key32(uint32_t key);
uint32_t CRC32_Key64(uint64_t key);
