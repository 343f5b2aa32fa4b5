// Typed values of a saved-game stream, written to and read from a byte
// buffer at its position: s32, u32 and f32 are 4-byte values, a bool is an
// s32 of 0 or 1 (read back as true above 0.5), a string is zero-terminated.
#pragma once

#include <cstdint>

class IBuffer;

void Save_WriteS32(IBuffer* buffer, int32_t value);
void Save_WriteU32(IBuffer* buffer, uint32_t value);
void Save_WriteF32(IBuffer* buffer, float value);
void Save_WriteF64(IBuffer* buffer, double value);
void Save_WriteBool(IBuffer* buffer, bool value);
// A null text is written as the empty text.
void Save_WriteString(IBuffer* buffer, const char* text);

int32_t Save_ReadS32(IBuffer* buffer);
uint32_t Save_ReadU32(IBuffer* buffer);
float Save_ReadF32(IBuffer* buffer);
double Save_ReadF64(IBuffer* buffer);
bool Save_ReadBool(IBuffer* buffer);
// A new memory-manager text (the caller frees it).
char* Save_ReadString(IBuffer* buffer);

// A count read from the stream, bounded by the data: never below 0 and never
// more than the records of at least `recordBytes` bytes each that the bytes
// left in the buffer can hold.
int32_t Save_BoundCount(IBuffer* buffer, int32_t count, int32_t recordBytes);
