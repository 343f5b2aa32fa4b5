// The image fields of an instance: setters that keep the simple-draw flag
// and mark the bounding box out of date, and the frame index and count of
// plain and skeleton sprites.
#include "engine/assets/sprite.h"
#include "engine/instance/collision.h"
#include "engine/instance/instance.h"
#include "engine/script/value_number.h"
#include "engine/spine/skeleton_instance.h"

namespace {

// The instance moved or changed shape: its box is recomputed when next read,
// and the collision index learns of the change.
void BoundsChanged(CInstance* inst) {
    inst->flags |= InstanceFlag::BBoxDirty;
    Collision_MarkDirty(inst);
}

void ShapeChanged(CInstance* inst) {
    inst->UpdateSimpleDraw();
    BoundsChanged(inst);
}

}  // namespace

void CInstance::SetSpriteIndex(int32_t index) {
    if (index == spriteIndex) return;
    skeletonFrameCount = -1.0f;
    cachedSpriteFrame = -1;
    spriteIndex = index;
    int32_t frames = 0;
    if (const CSprite* sprite = Sprite_Data(index)) {
        frames = sprite->frameCount;
        Skeleton_DeleteInstance(skeleton);
        skeleton = sprite->skeleton ? Skeleton_CreateInstance(index) : nullptr;
    }
    // Mended: an index that is not a number or lies beyond the int range (a
    // script sets any) was converted with undefined behaviour.
    if (Real_TruncToInt32(imageIndex) >= frames) imageIndex = 0.0f;
    BoundsChanged(this);
}

void CInstance::SetMaskIndex(int32_t index) {
    if (index == maskIndex) return;
    maskIndex = index;
    BoundsChanged(this);
}

void CInstance::UpdateSimpleDraw() {
    if (imageXScale == 1.0f && imageYScale == 1.0f && imageAngle == 0.0f && imageBlend == 0xFFFFFFu &&
        imageAlpha == 1.0f) {
        flags |= InstanceFlag::SimpleDraw;
    } else {
        flags &= ~InstanceFlag::SimpleDraw;
    }
}

void CInstance::SetImageXScale(float value) {
    if (value == imageXScale) return;
    imageXScale = value;
    ShapeChanged(this);
}

void CInstance::SetImageYScale(float value) {
    if (value == imageYScale) return;
    imageYScale = value;
    ShapeChanged(this);
}

void CInstance::SetImageAngle(float value) {
    if (value == imageAngle) return;
    imageAngle = value;
    ShapeChanged(this);
}

void CInstance::SetPosition(float newX, float newY) {
    if (!skeleton) GetSkeleton();
    if (newX == x && newY == y && !skeleton) return;
    x = newX;
    y = newY;
    BoundsChanged(this);
}

CSkeletonInstance* CInstance::GetSkeleton() {
    if (!skeleton) {
        const CSprite* sprite = Sprite_Data(spriteIndex);
        if (sprite && sprite->skeleton) skeleton = Skeleton_CreateInstance(spriteIndex);
    }
    return skeleton;
}

float CInstance::GetImageNumber() {
    const CSprite* sprite = Sprite_Data(spriteIndex);
    if (!sprite) return 0.0f;
    if (sprite->skeleton) {
        CSkeletonInstance* s = GetSkeleton();
        return s ? s->GetTrackFrameCount(sprite, 0) : 0.0f;
    }
    return static_cast<float>(sprite->frameCount);
}

float CInstance::GetImageIndex() {
    if (!skeleton) return imageIndex;
    const float n = GetImageNumber();
    if (n > 0.0f) {
        const float c = skeletonFrameCount;
        if (c <= 0.0f) {
            skeletonFrameCount = n;
        } else if (n != c) {
            const float ratio = n / c;
            imageIndex *= ratio;
            skeleton->lastFrame = static_cast<float>(Real_TruncToInt32(ratio * skeleton->lastFrame));
            skeletonFrameCount = n;
        }
    }
    return imageIndex;
}
