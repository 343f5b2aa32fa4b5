#include "engine/assets/sprite_stand_ins.h"

#include <vector>

#define STAND_IN

namespace {
std::vector<CSprite> g_Sprites;
std::vector<CBackground> g_Backgrounds;
}  // namespace

STAND_IN int32_t g_FontTexturePageSize = 1024;

STAND_IN const CSprite* Sprite_Data(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(g_Sprites.size())) return nullptr;
    // The pointer is into the vector, so a later add that makes push_back reallocate leaves
    // earlier pointers dangling.
    return &g_Sprites[index];
}
STAND_IN bool Sprite_Exists(int32_t index) { return Sprite_Data(index) != nullptr; }

STAND_IN const CBackground* Background_Get(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(g_Backgrounds.size())) return nullptr;
    return &g_Backgrounds[index];
}
STAND_IN bool Background_Exists(int32_t index) { return Background_Get(index) != nullptr; }

STAND_IN int32_t Sprite_StandInAdd(const CSprite& sprite) {
    g_Sprites.push_back(sprite);
    return static_cast<int32_t>(g_Sprites.size()) - 1;
}
STAND_IN int32_t Background_StandInAdd(const CBackground& background) {
    g_Backgrounds.push_back(background);
    return static_cast<int32_t>(g_Backgrounds.size()) - 1;
}
STAND_IN void SpriteStandIns_Reset() {
    g_Sprites.clear();
    g_Backgrounds.clear();
}
