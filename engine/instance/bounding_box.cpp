#include "engine/instance/bounding_box.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/sprite.h"
#include "engine/instance/instance.h"

// The box of the mask (else the sprite) around the origin, scaled and
// rotated; a point at the position when the instance has no shape.
void Compute_BoundingBox(CInstance* instance, bool) {
    instance->flags &= ~InstanceFlag::BBoxDirty;
    const int32_t shape = instance->maskIndex >= 0 ? instance->maskIndex : instance->spriteIndex;
    const CSprite* sprite = Sprite_Data(shape);
    if (!sprite) {
        instance->bboxLeft = instance->bboxRight = static_cast<int32_t>(instance->x);
        instance->bboxTop = instance->bboxBottom = static_cast<int32_t>(instance->y);
        return;
    }
    const float left = -static_cast<float>(sprite->xOrigin) * instance->imageXScale;
    const float right = static_cast<float>(sprite->width - sprite->xOrigin) * instance->imageXScale;
    const float top = -static_cast<float>(sprite->yOrigin) * instance->imageYScale;
    const float bottom = static_cast<float>(sprite->height - sprite->yOrigin) * instance->imageYScale;
    const float a = -instance->imageAngle * 3.1415927f / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    const float xs[4] = {left, right, right, left};
    const float ys[4] = {top, top, bottom, bottom};
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int i = 0; i < 4; ++i) {
        const float px = instance->x + xs[i] * c - ys[i] * s;
        const float py = instance->y + xs[i] * s + ys[i] * c;
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    instance->bboxLeft = static_cast<int32_t>(std::floor(minX));
    instance->bboxTop = static_cast<int32_t>(std::floor(minY));
    instance->bboxRight = static_cast<int32_t>(std::ceil(maxX)) - 1;
    instance->bboxBottom = static_cast<int32_t>(std::ceil(maxY)) - 1;
}
