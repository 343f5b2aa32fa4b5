// The sprite and background drawing builtins (draw_self, the draw_sprite
// family, draw_sprite_pos, the vector-shape builtins, the draw_background
// family) and the direct entries compiled code calls. The entries behave as
// their builtins but drop the fraction of a negative image index rather than
// rounding it down, and a missing sprite ends the game with "Unable to
// render sprite %d".
#pragma once

#include <cstdint>

class CInstance;

void Draw_Self(CInstance* self);
void Draw_Sprite(CInstance* self, int32_t sprite, float subimg, float x, float y);
void Draw_SpriteExt(CInstance* self, int32_t sprite, float subimg, float x, float y, float xscale, float yscale,
                    float angle, uint32_t colour, float alpha);
void Draw_SpritePart(CInstance* self, int32_t sprite, float subimg, float left, float top, float width, float height,
                     float x, float y);

void InitSpriteDrawFunctions();
