// The object runtime's text form of a number: the shortest decimal digits
// that read back as the same double (or a given count of significant
// digits), laid out in plain, leading-zero or exponent notation.
#pragma once

#include <cstdint>

// Writes x into buffer (size bytes). count <= 0 asks for the shortest
// round-trip digits, otherwise count significant digits. Returns the
// position of the terminating zero, or null when the buffer is too small
// (fewer than count + 10 bytes, or too short for the text).
char* JS_FormatNumber(char* buffer, double x, int32_t count, int32_t size);

// Lays out the digit string d1..dk (digits to digitsEnd, no leading or
// trailing zeros) with decimal exponent n (value 0.d1..dk * 10^n). Returns
// the position of the terminating zero, or null when it does not fit.
char* JS_LayoutDigits(char* buffer, const char* digits, const char* digitsEnd, int32_t n, bool negative,
                      int32_t size);
