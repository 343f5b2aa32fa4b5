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

// Reads a saved game's values as the readers above do (the same types in
// the same order, so it passes over the same bytes) and keeps none of them:
// a state is checked whole before any of it is applied. A value the data
// cannot hold, or a Refuse by the caller, makes the state fail; once failed
// nothing more is read and every value reads 0.
class SaveCheck {
public:
    explicit SaveCheck(IBuffer* buffer) : buffer_(buffer) {}

    int32_t S32();
    uint32_t U32();
    float F32();
    double F64();
    bool Bool();
    // Passes over a text (a state never ends in one: the value after it
    // finds a text cut short).
    void Text();
    // Passes over n values of 4 bytes (s32, u32, f32 and bool all take 4).
    void Skip32(int32_t n);
    // A number of records of at least recordBytes each: false (and the
    // state refused) when it is negative or more than the data can hold.
    bool Count(int32_t n, int32_t recordBytes);
    // Another typed value of `bytes` bytes, as the buffer's Read gives it.
    double Number(int32_t type, int32_t bytes);

    bool Refuse() {
        ok_ = false;
        return false;
    }
    bool Ok() const { return ok_; }
    IBuffer* Buffer() const { return buffer_; }

private:
    bool Need(int64_t bytes);

    IBuffer* buffer_;
    bool ok_ = true;
};
