// Stand-ins for the sprite, background and font calls of start-up and
// shut-down until those resources exist. Each keeps its real name and is a
// plain definition: when the real one is built, delete the stand-in (the
// linker reports the duplicate otherwise).
#pragma once

#include <cstdint>

void Background_InitTextures();
void Sprite_InitTextures();
void Sprite_FreeAll();
void Background_Free();
void Font_Shutdown();
// The resource builtin family.
void InitResourceFunctions();
// Index of the sprite, background or font with exactly that name; -1 when
// none (there are none yet).
int32_t Sprite_FindByName(const char* name);
int32_t Background_FindByName(const char* name);
int32_t Font_FindByName(const char* name);
// How many entries of the resource table are in use (resource report); none yet.
int32_t Sprite_CountUsed();
int32_t Font_CountUsed();
