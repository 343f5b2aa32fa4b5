// Stepping through zero-terminated UTF-8 text by code points. Sequences are
// not validated: a sequence's length comes from its first byte alone and
// every following byte contributes its low 6 bits. No function reads or
// steps past the terminating zero, even when a sequence is cut short by it.
#pragma once

#include <cstdint>

// Code point at *pos; *pos moves past the sequence (a zero byte decodes as 0
// and moves by one).
uint32_t UTF8_Decode(const char** pos);
inline uint32_t UTF8_Decode(char** pos) {
    const char* p = *pos;
    uint32_t c = UTF8_Decode(&p);
    *pos += p - *pos;
    return c;
}

// Code point at pos, pos unchanged.
uint32_t UTF8_DecodeAt(const char* pos);

// Writes 1 to 4 bytes of c at *out (no terminator) and moves *out past them.
void UTF8_Encode(char** out, uint32_t c);

// Number of bytes UTF8_Encode writes for c.
int32_t UTF8_CodePointSize(uint32_t c);

// Code points before the terminating zero; 0 for null.
int32_t UTF8_Length(const char* text);

// Compares at most n code points; 0 when equal so far or both ended,
// otherwise a's code point minus b's at the first difference (an ended text
// counts as 0).
int32_t UTF8_CompareN(const char* a, const char* b, int32_t n);

// 0 when the texts are equal with code points 0..255 folded through the C
// library's lower-case table; non-zero (no ordering) otherwise.
int32_t UTF8_CompareNoCase(const char* a, const char* b);

// First position in text where pattern occurs, or null. An empty pattern is
// found at the start of a non-empty text; nothing is found in an empty text.
const char* UTF8_FindString(const char* text, const char* pattern);
inline char* UTF8_FindString(char* text, const char* pattern) {
    return const_cast<char*>(UTF8_FindString(static_cast<const char*>(text), pattern));
}

// Last position holding the single-byte character a or b, or null. A zero
// a or b matches the terminating zero.
const char* UTF8_FindLastOf(const char* text, char a, char b);
inline char* UTF8_FindLastOf(char* text, char a, char b) {
    return const_cast<char*>(UTF8_FindLastOf(static_cast<const char*>(text), a, b));
}
