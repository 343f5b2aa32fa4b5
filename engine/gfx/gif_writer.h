// Animated GIFs recorded by scripts: gif_open starts one of a given size,
// gif_add_surface appends a surface's picture as a frame (with a palette
// learnt from it, or the fixed palette), and gif_save or gif_save_buffer
// writes the file through giflib. Every frame carries a loop block and its
// own delay.
#pragma once

#include <cstdint>

// The fixed palette's entry for a colour.
inline int32_t Gif_FixedPaletteIndex(int32_t red, int32_t green, int32_t blue) {
    return (blue * 4 / 256) + (green * 8 / 256) * 4 + (red * 8 / 256) * 32;
}

// A new GIF of width x height (background: a colour, red in the low byte,
// or -1 for entry 0); its id, or -1.
int32_t Gif_Open(int32_t width, int32_t height, int64_t background);
// Appends the surface as a frame; 0, or -1 for an unknown GIF or surface.
int32_t Gif_AddSurface(int32_t gif, int32_t surface, int32_t delay, int32_t xOffset, int32_t yOffset, bool quantise);
// Writes the GIF into its byte buffer and closes it; the buffer's id, or -1.
int32_t Gif_Finish(int32_t gif);
// Slots of the table (tests).
int32_t Gif_Capacity();
// Closes every open GIF without writing it (the restart loop, tests).
void Gif_FreeAll();

void InitGifFunctions();
