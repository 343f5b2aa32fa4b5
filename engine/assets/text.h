// Text state of the drawing context (current font, alignments, the built-in
// default font) and the layout that turns UTF-8 text into lines and draws or
// measures them. A separation below 0 means the font's line height; a width
// below 0 means no wrapping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CFontKR;

// The lines of a laid-out text: each start indexes a zero-terminated run of
// code points in `buffer`.
struct TextLines {
    std::vector<uint32_t> buffer;
    std::vector<uint32_t> starts;
    int32_t Count() const { return static_cast<int32_t>(starts.size()); }
    const uint32_t* Line(int32_t i) const { return buffer.data() + starts[static_cast<size_t>(i)]; }
};

// Splits text into lines, wrapping at `width` pixels of the font's advances.
void Text_SplitLines(const char* text, int32_t width, const CFontKR* font, TextLines* out);

void Text_SetFont(int32_t font);
int32_t Text_GetFont();
void Text_SetHAlign(int32_t align);
void Text_SetVAlign(int32_t align);
int32_t Text_GetHAlign();
int32_t Text_GetVAlign();
// The font a text operation uses now: the current font, else the default.
const CFontKR* Text_DrawingFont();

int32_t Text_Width(const char* text, int32_t separation, int32_t width);
int32_t Text_Height(const char* text, int32_t separation, int32_t width);
void Text_Draw(const char* text, int32_t separation, int32_t width, float x, float y);
void Text_DrawTransformed(const char* text, int32_t separation, int32_t width, float x, float y, float xscale,
                          float yscale, float angle);
void Text_DrawColour(const char* text, int32_t separation, int32_t width, uint32_t c1, uint32_t c2, uint32_t c3,
                     uint32_t c4, float x, float y, float alpha);
void Text_DrawTransformedColour(const char* text, int32_t separation, int32_t width, float x, float y, float xscale,
                                float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                float alpha);

// Current font -1, alignments 0, draw colour opaque black (game end).
void Text_Reset();
// Deletes the default font, then as Text_Reset (shut-down).
void Text_Shutdown();
