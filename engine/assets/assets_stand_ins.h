// Stand-ins for the sprite, background and font calls of start-up and
// shut-down until those resources exist. Each keeps its real name and is a
// plain definition: when the real one is built, delete the stand-in (the
// linker reports the duplicate otherwise).
#pragma once

void Background_InitTextures();
void Sprite_InitTextures();
void Sprite_FreeAll();
void Background_Free();
void Font_Shutdown();
// The resource builtin family.
void InitResourceFunctions();
