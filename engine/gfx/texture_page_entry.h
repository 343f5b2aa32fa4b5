// Where an image lies on a texture page.
#pragma once

#include <cstdint>

struct TexturePageEntry {
    int16_t x, y, width, height;
    int16_t xOffset, yOffset;
    int16_t cropWidth, cropHeight;
    int16_t fullWidth, fullHeight;
    int16_t texturePage;
};
