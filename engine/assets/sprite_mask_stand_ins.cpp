#include "engine/assets/sprite.h"

#define STAND_IN

// Until sprites carry their masks every pixel of a frame counts as set: the
// callers have already found the shape inside the instance's box.
STAND_IN bool CSprite::CollisionPoint(const SpriteMaskPose&, int32_t, int32_t) const { return frameCount > 0; }
STAND_IN bool CSprite::CollisionRectangle(const SpriteMaskPose&, int32_t, int32_t, int32_t, int32_t) const {
    return frameCount > 0;
}
STAND_IN bool CSprite::CollisionEllipse(const SpriteMaskPose&, int32_t, int32_t, int32_t, int32_t) const {
    return frameCount > 0;
}
STAND_IN bool CSprite::CollisionLine(const SpriteMaskPose&, int32_t, int32_t, int32_t, int32_t) const {
    return frameCount > 0;
}
STAND_IN bool PreciseCollision(const CSprite* a, const SpriteMaskPose&, const CSprite* b, const SpriteMaskPose&) {
    return a && b && a->frameCount > 0 && b->frameCount > 0;
}
