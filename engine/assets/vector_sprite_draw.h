// Drawing vector sprites: a frame's display list with clip masks kept in the
// stencil buffer, shapes with their colour transforms, solid, gradient and
// bitmap fills, lines and anti-aliasing fringes; the draw_shape sequence of
// single shapes and the point test of one shape.
#pragma once

#include <cstdint>

struct CSprite;

// Anti-aliasing fringes (draw_enable_swf_aa) and their level (1 at start).
bool VectorSprite_AntiAlias();
void VectorSprite_SetAntiAlias(bool on);
float VectorSprite_AALevel();
void VectorSprite_SetAALevel(float level);

// One frame at (x, y); the frame is wrapped into the frame count. Render
// states are left as they were found.
void Sprite_DrawVector(const CSprite* sprite, int32_t frame, uint32_t colour, float xOrigin, float yOrigin, float x,
                       float y, float xscale, float yscale, float angle, float alpha);
// The calls of a draw_shape sequence: shape id -1 begins it, -2 ends it,
// any other id draws the shape item with that id (a clip when clipDepth is
// 1 or more).
void Sprite_DrawShape(const CSprite* sprite, int32_t shapeId, int32_t depth, int32_t clipDepth, uint32_t colour,
                      uint32_t colour2, float x, float y, float xscale, float yscale, float angle, float alpha);
// True when (px, py) lies in a filled triangle of the shape placed at (x, y).
bool Sprite_PointInShape(const CSprite* sprite, int32_t shapeId, float x, float y, float angle, float xscale,
                         float yscale, float px, float py);
// Pending clips of draw_shape (tests).
int32_t VectorShape_PendingClips();
// Forgets the pending clips and the anti-aliasing settings.
void VectorDraw_Reset();
