// Stand-ins for the sprite, background and font chunk readers: they accept
// their chunk until the resources are built.
#include "engine/assets/resources.h"

bool Background_Load(const uint8_t*, uint32_t, const uint8_t*) { return true; }
bool Sprite_Load(const uint8_t*, uint32_t, const uint8_t*) { return true; }
bool Font_Load(const uint8_t*, uint32_t, const uint8_t*) { return true; }
