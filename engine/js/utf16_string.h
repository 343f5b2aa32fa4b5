// A text as UTF-16 code units, through which positions are counted as
// ECMAScript counts them. String objects keep one of their text as an owned
// pointer ("[[PrimitiveValue_UTF16]]"): releasing that value deletes it.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

class C_UTF16String : public ScriptOwnedObject {
public:
    // From UTF-8 text (null reads as empty): one unit per code point up to
    // 0xFFFF, a surrogate pair for each code point above.
    explicit C_UTF16String(const char* text);
    ~C_UTF16String() override;
    C_UTF16String(const C_UTF16String&) = delete;
    C_UTF16String& operator=(const C_UTF16String&) = delete;

    // result becomes a new string of units [start, start + count) as UTF-8
    // (a pair combines; a lone surrogate is written by itself). The run is
    // clipped to the units there are.
    void CopyToString(ScriptValue* result, int32_t start, int32_t count) const;

    uint16_t* units = nullptr;  // no terminating unit; null when empty
    int32_t count = 0;
};
