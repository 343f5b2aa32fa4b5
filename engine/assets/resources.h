// The sprite, background and font tables as start-up, shut-down and the
// resource lookups see them.
#pragma once

#include <cstdint>

void Background_InitTextures();
void Sprite_InitTextures();
void Sprite_FreeAll();
void Background_Free();
void Font_Shutdown();

// Index of the sprite, background or font with exactly that name; -1 when
// none (there are none yet).
int32_t Sprite_FindByName(const char* name);
int32_t Background_FindByName(const char* name);
int32_t Font_FindByName(const char* name);

// How many entries of the resource table are in use (resource report); none yet.
int32_t Sprite_CountUsed();
int32_t Font_CountUsed();


// Reads the "BGND" chunk; false when it is malformed.
bool Background_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
// Reads the "SPRT" chunk; false when it is malformed.
bool Sprite_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
// Reads the "FONT" chunk; false when it is malformed.
bool Font_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
// The "EMBI" chunk's reader is the graphics layer's (texture_group.h).
