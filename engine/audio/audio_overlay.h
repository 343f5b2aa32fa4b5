// The screen-space drawing the audio debug displays use, handed over by the
// debug overlay above (the runner installs it with its providers).
#pragma once

#include <cstdint>

struct AudioOverlay {
    // Text with a one-pixel outline; answers its width.
    int (*text)(uint32_t outline, uint32_t colour, int x, int y, const char* text);
    void (*rect)(uint32_t colour, float x, float y, float width, float height);
    int32_t (*lineHeight)();
    int (*textWidth)(const char* text);
};

// The overlay's services, or null for none (the displays then draw nothing).
void Audio_SetOverlay(const AudioOverlay* overlay);
