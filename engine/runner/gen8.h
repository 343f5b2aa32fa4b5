// Reading the header chunk in the two passes over the game data file.
#pragma once

#include <cstdint>

#include "engine/foundation/game_header.h"

// First pass (Code_Load): names, flags, then every builtin family registers.
bool Header_CodeLoad(const uint8_t* chunk, uint32_t length, const uint8_t* image, uint32_t imageSize);
// Chunk walk (LoadGameData).
bool Header_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
// Frees the heap copies and forgets the header.
void Header_Release();

// Registers every builtin family (the start-up sequence's registrar).
void Builtins_RegisterAll();
