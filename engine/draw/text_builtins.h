// The script-facing text functions and the entries compiled game code calls
// with native arguments. Each copies its text before the layout writes into it.
#pragma once

#include <cstdint>

struct ScriptValue;

// Registers draw_set_font ... draw_text_ext_transformed_colour.
void InitTextFunctions();

// The text form of any value (strings as they are, numbers and arrays as
// the value printer writes them); the caller frees it with MemoryManager::Free.
char* ScriptValue_ToStringSized(const ScriptValue* value, int32_t startSize);

void Draw_SetFont(int32_t font);
void Draw_SetHalign(int32_t halign);
void Draw_SetValign(int32_t valign);
void Draw_Text(const char* text, float x, float y);
void Draw_TextTransformed(const char* text, float x, float y, float xscale, float yscale, float angle);
void Draw_TextColour(const char* text, float x, float y, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                     float alpha);
void Draw_TextTransformedColour(const char* text, float x, float y, float xscale, float yscale, float angle,
                                uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
void Draw_TextExtColour(const char* text, int32_t separation, int32_t width, uint32_t c1, uint32_t c2, uint32_t c3,
                        uint32_t c4, float x, float y, float alpha);
void Draw_TextExtTransformedColour(const char* text, int32_t separation, int32_t width, float x, float y,
                                   float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                                   uint32_t c4, float alpha);
