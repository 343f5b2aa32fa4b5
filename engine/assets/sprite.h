// Sprite and background records: sizes, origins and frame counts, held in
// their tables by index.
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
    // As a tileset: animation frames and the length of one in microseconds.
    int32_t frameCount = 1;
    int64_t frameLength = 0;
};

bool Sprite_Exists(int32_t index);

// The sprite, or null when the index names none.
const CSprite* Sprite_Data(int32_t index);
bool Background_Exists(int32_t index);
const CBackground* Background_Get(int32_t index);

// Adds a record at the end of its table; answers its index.
int32_t Sprite_Add(const CSprite& sprite);
int32_t Background_Add(const CBackground& background);
