// Animated GIFs recorded by scripts: gif_open starts one of a given size,
// gif_add_surface appends a surface's picture as a frame (with a palette
// learnt from it, or the fixed palette), and gif_save or gif_save_buffer
// writes the file through giflib (gif_save on a thread of its own, so the
// game's frames go on while a long recording is written). Every frame
// carries a loop block and its own delay.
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
// Closes the GIF and frees its buffer at once; the GIF itself is encoded
// and written to the save-area file of name on the "GIF Writer" thread,
// saves one after another in the order asked. 0, or -1 for an unknown GIF.
int32_t Gif_Save(int32_t gif, const char* name);
// Waits until every save asked for so far is written (shut-down, tests).
void Gif_FinishPendingSaves();
// Tests: while held, saves wait in their queue (Gif_FinishPendingSaves
// releases them).
void Gif_HoldSaves(bool hold);
// Saves asked for and not yet written.
int32_t Gif_PendingSaves();
// Slots of the table (tests).
int32_t Gif_Capacity();
// Finishes the saves asked for, ends the writer thread and closes every
// open GIF without writing it (shut-down, tests).
void Gif_FreeAll();

void InitGifFunctions();
