// The temporary string area: texts that argument getters make from numbers
// live here until the area is emptied (end of frame, end of a bytecode run).
// Texts never move: one stays valid until the next TempString_Reset.
#pragma once

#include <cstdint>

char* TempString_Alloc(int32_t n);
void TempString_Reset();
// Copies a text into the area and returns the copy.
const char* TempString_Copy(const char* text);
