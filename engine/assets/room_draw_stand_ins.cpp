/*
 * STAND_IN expands to nothing, so each line is an ordinary definition of a sprite or background
 * draw method. Every body is empty, so a call returns at once without drawing.
 */
#include "engine/assets/sprite.h"

#define STAND_IN

STAND_IN void CSprite::DrawInstance(CInstance*) const {}
STAND_IN void CSprite::DrawInstanceSimple(CInstance*) const {}
STAND_IN void CSprite::DrawPart(int32_t, uint32_t, float, float, float, float, float, float, float, float, float) const {}
STAND_IN void CSprite::DrawTiled(int32_t, bool, bool, uint32_t, float, float, float, float, float, float, float, float,
                                 float) const {}
// The free SpriteDraw function is defined the same way, so draws that go through it also produce
// nothing.
STAND_IN void SpriteDraw(const CSprite*, uint32_t, float, float, float, float, float, float, float) {}
STAND_IN void CBackground::DrawPart(uint32_t, float, float, float, float, float, float, float, float, float) const {}
STAND_IN void CBackground::DrawGeneral(uint32_t, uint32_t, uint32_t, uint32_t, float, float, float, float, float, float,
                                       float, float, float, float) const {}
STAND_IN void CBackground::DrawTiled(bool, bool, uint32_t, float, float, float, float, float, float, float, float,
                                     float) const {}
