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
    // Replaces the overlay's whole flags word (audio_debug and
    // audio_sync_group_debug switch the displays with it).
    void (*setFlags)(uint32_t flags);
};

// Replaces the overlay's flags word through the installed overlay (nothing
// without one).
void Audio_SetOverlayFlags(uint32_t flags);

// The overlay's services, or null for none (the displays then draw nothing).
void Audio_SetOverlay(const AudioOverlay* overlay);
