// The ds string form: a little-endian byte stream of value records, carried
// as upper-case hexadecimal text. Writers append typed items; readers never
// fail: missing bytes read as zeros, and every count taken from the text is
// checked against what the text can hold before anything is allocated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/script/script_value.h"

enum class ReadMode : int32_t {
    Current = 0,
    Legacy = 1,
    FirstVersion = 2,
};

class DsWriteStream {
public:
    void WriteInt32(int32_t v);
    void WriteInt64(int64_t v);
    void WriteReal(double v);
    // int32 length then the bytes, no terminator; null text has length 0.
    void WriteString(const char* text);
    // Upper-case hex pairs of every byte written.
    std::string ToHex() const;
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

class DsReadStream {
public:
    // Decodes the leading hex pairs of text (either case), stopping before
    // the first pair holding another character.
    explicit DsReadStream(const char* text);
    DsReadStream(const uint8_t* bytes, size_t length);

    int32_t ReadInt32();
    int64_t ReadInt64();
    double ReadReal();
    // Length-prefixed text; false with an empty out when the length is 0 or
    // negative (no text). A length beyond the data takes the bytes present.
    bool ReadString(std::string& out);

    size_t Remaining() const { return m_pos < m_bytes.size() ? m_bytes.size() - m_pos : 0; }
    size_t Length() const { return m_bytes.size(); }

    // Count checks: the upper bound for any count read from this stream (the
    // text's length) and a budget of values still allowed to be made.
    int64_t Budget() const { return m_budget; }
    void SetBudget(int64_t b) { m_budget = b; }
    bool Spend(int64_t n);

private:
    std::vector<uint8_t> m_bytes;
    size_t m_pos = 0;
    int64_t m_budget = 0;
    int32_t m_depth = 0;
    friend struct DsReadNesting;
};

// Tests: the number reads made so far (of any stream) that found the data
// already used up.
uint64_t DsReadStream_ReadsPastTheEnd();

// Appends the value record of v (kind, then the payload of the kind).
void WriteValue(DsWriteStream& s, const ScriptValue* v);
// Reads one value record into dst, releasing what dst held.
void ReadValue(ScriptValue* dst, DsReadStream& s, ReadMode mode);
// True when the text holds at least one hex pair; the read builtins use it
// to tell "no text" from text.
bool DsText_HasHex(const char* text);
