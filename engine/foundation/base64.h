// Base64 with the standard alphabet (A-Z, a-z, 0-9, '+', '/') and '='
// padding.
#pragma once

#include <cstdint>

// Characters Base64_Encode writes for count bytes, terminator included.
inline int64_t Base64_EncodedSize(int64_t count) { return ((count + 2) / 3) * 4 + 1; }

// Writes 4 characters for every 3 bytes; a last group of 1 or 2 bytes gives
// 2 or 3 characters and "==" or "="; then a terminating zero. out must hold
// Base64_EncodedSize(count) characters.
void Base64_Encode(const void* bytes, int32_t count, char* out);

// Decodes text in groups of four characters; the walk stops at '=', at any
// character outside the alphabet or at the end of the text, and a last
// group of 2 or 3 characters gives 1 or 2 bytes. Bytes are written while
// they fit: with terminate at most capacity - 1 of them and a zero after
// them, otherwise at most capacity. Answers the number of bytes written, the
// terminator not counted.
int32_t Base64_Decode(const char* text, int32_t capacity, uint8_t* out, bool terminate);

// The number of bytes a text decodes to, judged from its last group: with L
// the length and m = (L - 1) rounded down to a multiple of 4, (m / 4) * 3
// plus the alphabet characters from m + 1 up to the end or the first other
// character. 0 for the empty text.
int32_t Base64_DecodedLength(const char* text);
