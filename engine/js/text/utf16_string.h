// Text helpers of the object runtime: the one UTF-8 decoding and encoding
// rule every string method shares, UTF-16 code units of one code point, a
// text cursor, and the UTF-16 form of a text through which positions are
// counted as ECMAScript counts them. String objects keep one of their text
// as an owned pointer ("[[PrimitiveValue_UTF16]]"): releasing that value
// deletes it.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

// The runtime's UTF-8 decoding rule: the sequence length comes from the lead
// byte alone (below 0x80 one byte; bit 0x10 set four; else bit 0x20 set
// three; else two) and continuation bytes are not checked. *pos moves past
// the sequence; a sequence cut short by the terminating zero stops on it
// (the missing bytes count as zero bits). A zero code point ends the text.
uint32_t JS_UTF8_Decode(const char** pos);

// Shortest-form UTF-8 of a code point (lone surrogates written like any other
// three-byte value); *out moves past the 1 to 4 bytes written.
void JS_UTF8_Encode(char** out, uint32_t codePoint);

// Writes one unit (the low 16 bits) for a code point up to 0xFFFF, or the
// surrogate pair of a larger one; returns the count (1 or 2).
int32_t UTF16_EncodeCodePoint(uint32_t codePoint, uint16_t* first, uint16_t* second);

// A position in a C string.
struct StringCursor {
    const char* start = nullptr;
    const char* position = nullptr;
    int32_t length = 0;  // bytes
};
void StringCursor_Init(StringCursor* cursor, const char* text);
void StringCursor_Rewind(StringCursor* cursor);

class C_UTF16String : public ScriptOwnedObject {
public:
    // From UTF-8 text (null reads as empty): one unit per code point up to
    // 0xFFFF, a surrogate pair for each code point above.
    explicit C_UTF16String(const char* text);
    ~C_UTF16String() override;
    C_UTF16String(const C_UTF16String&) = delete;
    C_UTF16String& operator=(const C_UTF16String&) = delete;

    // result becomes a new string of units [start, start + count) as UTF-8:
    // a high surrogate followed by a low one combines; a high one followed by
    // another high one gives way to it; a high one followed by anything else
    // is dropped; a lone surrogate ending the run, or a lone low one, is
    // written by itself. The run is clipped to the units there are.
    void CopyToString(ScriptValue* result, int32_t start, int32_t count) const;

    uint16_t* units = nullptr;  // no terminating unit; null when empty
    int32_t count = 0;
};
