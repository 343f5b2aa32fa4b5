// The draw state and colour builtins: draw colour and alpha, script colours
// made and taken apart, blend modes, colour write mask, alpha test, clears,
// pixel read-back and screen saving.
#pragma once

#include <cstdint>

// red + green x 256 + (blue << 16) on 32-bit integers, unmasked (a channel
// above 255 carries into the next).
int32_t Colour_MakeRGB(int32_t red, int32_t green, int32_t blue);
inline int32_t Colour_GetRed(int32_t c) { return c & 0xFF; }
inline int32_t Colour_GetGreen(int32_t c) { return (c >> 8) & 0xFF; }
inline int32_t Colour_GetBlue(int32_t c) { return (c >> 16) & 0xFF; }
void Draw_SetBlendMode(int32_t mode);
// Clears to a script colour with an alpha of 0..1.
void Draw_ClearAlpha(uint32_t colour, float alpha);
// Every pixel's alpha byte set to 255; bytes 0 and 2 of every pixel swapped.
void Pixels_SetOpaque(uint8_t* pixels, int32_t width, int32_t height);
void Pixels_SwapRedBlue(uint8_t* pixels, int32_t width, int32_t height);

// screen_save: the window's drawn area into a PNG file; an empty or missing
// name is reported and writes nothing.
void Screen_Save(const char* name);

// draw_set_colour ... screen_save_part.
void InitDrawStateFunctions();
// shader_enable_corner_id.
void InitCornerIdFunctions();
