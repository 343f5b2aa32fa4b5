// Small stateless helpers shared across the engine: integers in any base,
// the old "#" line-break convention, line counting, code points, powers of
// two, byte-case and 16-bit text conversions, and the data-structure
// precision.
#pragma once

#include <cstdint>

// Writes value in base 2..36 (lower-case digits, "-" for negatives) into
// buffer and returns it; other bases write "". Base 2 needs 34 bytes.
char* IntToString(int32_t value, char* buffer, int32_t base);

// Whether text follows the old convention in which "#" is a line break:
// true for game files of major version 1 or less (and before any game file
// is read). The game-file header reader sets it from the major version.
bool String_HashIsNewline();
void String_SetHashIsNewline(bool on);

// With the old convention on, rewrites the UTF-8 text in place: "#" becomes a line
// feed and "\#" becomes "#". Answers the number of code points of the
// result (0 for null).
int32_t String_HashToNewline(char* text);

// Lines in text; a carriage return absorbs the returns and line feeds that
// directly follow it. 0 for null or "".
int32_t String_CountLines(const char* text);

// The code point at pos (pos unchanged) and the number of bytes a code point
// takes in UTF-8, by the rules of the UTF-8 helpers (engine/foundation/utf8.h).
uint32_t String_CodePointAt(const char* pos);
int32_t String_CodePointSize(uint32_t c);

// Smallest power of two not below n; 0 for n = 0 and for n above 2^31.
uint32_t NextPowerOfTwo(uint32_t n);

// Byte-wise case change in place (C library classes); returns text.
char* String_ToLowerInPlace(char* text);
char* String_ToUpperInPlace(char* text);

// New memory-manager blocks: each byte sign-extended to 16 bits and a 16-bit
// zero; and back, keeping the low byte of each unit. Null gives null.
uint16_t* String_ToWide16(const char* text);
char* String_FromWide16(const uint16_t* text);

// Tolerance for value comparisons in data structures (1e-8 at start, never
// negative).
double Ds_Precision();
// Stores |x| as the precision and returns it.
double Ds_SetPrecision(double x);
