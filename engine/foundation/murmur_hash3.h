// MurmurHash3, x86 32-bit form; hashes names for the name maps.
#pragma once

#include <cstdint>

uint32_t MurmurHash3(const void* bytes, int32_t count, uint32_t seed);
// Of the text's bytes (strlen) with seed 0; null hashes as "".
uint32_t MurmurHash3_String(const char* text);
// Key comparer of the name maps: true when the texts are equal.
bool String_Equal(const char* a, const char* b);
