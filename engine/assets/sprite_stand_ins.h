// Stand-ins for the sprite and background lookups of the built-in variables
// until sprites and backgrounds are built. Each keeps its real name and is a
// plain definition: when the real one is built, delete the stand-in (the
// linker reports the duplicate otherwise). The stand-in tables start empty;
// Sprite_StandInAdd and Background_StandInAdd fill them for tests.
#pragma once

#include <cstdint>

struct CSprite {
    int32_t width = 0, height = 0;
    int32_t xOrigin = 0, yOrigin = 0;
    int32_t frameCount = 0;
    bool skeleton = false;  // a skeleton (animated bones) sprite
};

struct CBackground {
    int32_t width = 0, height = 0;
};

bool Sprite_Exists(int32_t index);
// The sprite, or null when the index names none.
const CSprite* Sprite_Data(int32_t index);
bool Background_Exists(int32_t index);
const CBackground* Background_Get(int32_t index);
// The font texture page size setting.
extern int32_t g_FontTexturePageSize;

// Test seams of the stand-in tables: the resource gets the next index;
// Reset empties both tables.
int32_t Sprite_StandInAdd(const CSprite& sprite);
int32_t Background_StandInAdd(const CBackground& background);
void SpriteStandIns_Reset();
