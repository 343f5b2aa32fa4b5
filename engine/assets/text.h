// Text layout and drawing in the current font.
#pragma once

#include <cstdint>

// Draws text as draw_text does with the current drawing settings; -1 for the
// line separation and the width means the defaults.
void Text_Draw(const char* text, float lineSeparation, float width, float x, float y);

// The width of the widest line of the text in the current font.
float Text_Width(const char* text, float lineSeparation, float width);
