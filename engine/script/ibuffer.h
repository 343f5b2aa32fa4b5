// The typed read and write of a byte buffer, as value records and save
// states use them. Numbers pass through the buffer's scratch value.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

// Buffer data types used by value records.
constexpr int32_t kBufferS16 = 4;
constexpr int32_t kBufferS32 = 6;
constexpr int32_t kBufferF64 = 9;
constexpr int32_t kBufferString = 11;
constexpr int32_t kBufferU64 = 12;

class IBuffer {
public:
    virtual ~IBuffer() = default;
    // Converts the value to the data type and writes it at the position, then advances.
    virtual void Write(int32_t type, const ScriptValue* value) = 0;
    // Reads a value of the data type at the position into out (a number as a
    // Real, or an Int64 for buffer_u64), then advances; past the end reads 0.
    virtual void Read(int32_t type, ScriptValue* out) = 0;
    // A zero-terminated text at the position.
    virtual void WriteString(const char* text) = 0;
    // A new memory-manager copy of the zero-terminated text at the position
    // (the caller frees it); an empty text past the end.
    virtual char* ReadString() = 0;
    // Bytes between the position and the end of the data.
    virtual int64_t BytesLeft() const = 0;
    // The read position as a mark, and a return to a mark taken earlier: a
    // saved game is read once to check it and again to apply it.
    virtual int64_t Mark() const = 0;
    virtual void ReturnTo(int64_t mark) = 0;

    ScriptValue scratch = ScriptValue::Undefined();
};
