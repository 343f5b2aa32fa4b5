#include "engine/assets/sprite.h"

#include <vector>

#include "engine/assets/resources.h"

namespace {
std::vector<CSprite> g_Sprites;
std::vector<CBackground> g_Backgrounds;
}  // namespace

const CSprite* Sprite_Data(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(g_Sprites.size())) return nullptr;
    return &g_Sprites[index];
}
bool Sprite_Exists(int32_t index) { return Sprite_Data(index) != nullptr; }
CSprite* Sprite_Get(int32_t index) { return const_cast<CSprite*>(Sprite_Data(index)); }

const CBackground* Background_Get(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(g_Backgrounds.size())) return nullptr;
    return &g_Backgrounds[index];
}
bool Background_Exists(int32_t index) { return Background_Get(index) != nullptr; }

int32_t Sprite_Add(const CSprite& sprite) {
    g_Sprites.push_back(sprite);
    return static_cast<int32_t>(g_Sprites.size()) - 1;
}
int32_t Background_Add(const CBackground& background) {
    g_Backgrounds.push_back(background);
    return static_cast<int32_t>(g_Backgrounds.size()) - 1;
}

void Sprite_FreeAll() { std::vector<CSprite>().swap(g_Sprites); }
void Background_Free() { std::vector<CBackground>().swap(g_Backgrounds); }
int32_t Sprite_CountUsed() { return static_cast<int32_t>(g_Sprites.size()); }
