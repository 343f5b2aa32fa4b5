// Timelines keying a bone's rotation, translation, scale and shear.
#include <cmath>

#include "engine/spine/runtime/animation.h"
#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/bone_data.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/timeline_support.h"

using spine_timeline::BeforeFirstKey;
using spine_timeline::FindFrameStep;
using spine_timeline::Sign;
using spine_timeline::WrapDegrees;

namespace {

// Offsets from the start of a key: kRotation is the degrees slot after the time. kPrevRotation
// reads the float just before a position, so from framesCount it gives the last key's degrees.
constexpr int32_t kPrevRotation = -1, kRotation = 1;
// The same idea for keys holding a pair: x and y follow the time. kPrevX and kPrevY read two
// floats and one float back, so from framesCount they give the last key's x and y.
constexpr int32_t kPrevX = -2, kPrevY = -1, kX = 1, kY = 2;

// The type goes in the top byte and the bone index in the low 24 bits, so the four kinds get
// different ids for one bone, and two timelines of the same kind on the same bone share one.
int32_t RotatePropertyId(const Timeline* timeline) {
    return static_cast<int32_t>(TimelineType::Rotate) << 24 | static_cast<const BaseTimeline*>(timeline)->index;
}
int32_t TranslatePropertyId(const Timeline* timeline) {
    return static_cast<int32_t>(TimelineType::Translate) << 24 | static_cast<const BaseTimeline*>(timeline)->index;
}
int32_t ScalePropertyId(const Timeline* timeline) {
    return static_cast<int32_t>(TimelineType::Scale) << 24 | static_cast<const BaseTimeline*>(timeline)->index;
}
int32_t ShearPropertyId(const Timeline* timeline) {
    return static_cast<int32_t>(TimelineType::Shear) << 24 | static_cast<const BaseTimeline*>(timeline)->index;
}

void RotateApply(const Timeline* timeline, Skeleton* skeleton, float, float time, Event**, int32_t*, float alpha,
                 MixBlend blend, MixDirection) {
    const BaseTimeline* self = static_cast<const BaseTimeline*>(timeline);
    // A timeline with no keys leaves the bone untouched.
    if (self->framesCount == 0) return;
    Bone* bone = skeleton->bones[self->index];
    const float setup = bone->data->rotation;
    const float* frames = self->frames;

    // Before the first key, Setup resets to the setup rotation, First eases toward it by alpha,
    // and the other blends leave the bone alone.
    if (BeforeFirstKey(time, frames[0])) {
        switch (blend) {
            case MixBlend::Setup:
                bone->rotation = setup;
                return;
            case MixBlend::First:
                bone->rotation += WrapDegrees(setup - bone->rotation) * alpha;
                return;
            default:
                return;
        }
    }

    // At or past the last key, the last keyed value is held with no interpolation.
    if (time >= frames[self->framesCount - kRotateEntries]) {
        const float r = frames[self->framesCount + kPrevRotation];
        switch (blend) {
            case MixBlend::Setup:
                // Keyed rotations are offsets from setup: setup 30, key 20 and alpha 0.5 give 40.
                bone->rotation = setup + r * alpha;
                break;
            case MixBlend::First:
            case MixBlend::Replace:
                // The gap between setup plus key and the current rotation goes through WrapDegrees
                // before alpha scales it.
                bone->rotation += WrapDegrees(r + setup - bone->rotation) * alpha;
                break;
            case MixBlend::Add:
                bone->rotation += r * alpha;
                break;
        }
        return;
    }

    // step.frame is where the key after the time starts, and step.percent is how far the time lies
    // between that key and the one before it.
    const auto step = FindFrameStep(self, time, kRotateEntries);
    const float prev = frames[step.frame + kPrevRotation];
    // The difference between the two keys goes through WrapDegrees before interpolation.
    const float r = prev + WrapDegrees(frames[step.frame + kRotation] - prev) * step.percent;
    switch (blend) {
        case MixBlend::Setup:
            bone->rotation = setup + WrapDegrees(r) * alpha;
            break;
        case MixBlend::First:
        case MixBlend::Replace:
            bone->rotation += WrapDegrees(r + setup - bone->rotation) * alpha;
            break;
        case MixBlend::Add:
            bone->rotation += WrapDegrees(r) * alpha;
            break;
    }
}

// The keyed (x, y) of a translate, scale or shear timeline at a time inside
// or after its keyed range.
void KeyedPair(const BaseTimeline* self, float time, float* x, float* y) {
    const float* frames = self->frames;
    // Past the last key, the last pair is held.
    if (time >= frames[self->framesCount - kTranslateEntries]) {
        *x = frames[self->framesCount + kPrevX];
        *y = frames[self->framesCount + kPrevY];
        return;
    }
    const auto step = FindFrameStep(self, time, kTranslateEntries);
    // The earlier key starts one key width before step.frame.
    const float prevX = frames[step.frame - kTranslateEntries + kX];
    const float prevY = frames[step.frame - kTranslateEntries + kY];
    *x = prevX + (frames[step.frame + kX] - prevX) * step.percent;
    *y = prevY + (frames[step.frame + kY] - prevY) * step.percent;
}

// Translate and shear share their mixing: f is the bone's field, s its setup.
void MixOffsetPair(const BaseTimeline* self, float time, float alpha, MixBlend blend, float* fx, float* fy, float sx,
                   float sy) {
    if (BeforeFirstKey(time, self->frames[0])) {
        switch (blend) {
            case MixBlend::Setup:
                *fx = sx, *fy = sy;
                return;
            case MixBlend::First:
                *fx += (sx - *fx) * alpha, *fy += (sy - *fy) * alpha;
                return;
            default:
                return;
        }
    }
    float x, y;
    KeyedPair(self, time, &x, &y);
    switch (blend) {
        case MixBlend::Setup:
            *fx = sx + x * alpha, *fy = sy + y * alpha;
            break;
        case MixBlend::First:
        case MixBlend::Replace:
            *fx += (sx + x - *fx) * alpha, *fy += (sy + y - *fy) * alpha;
            break;
        case MixBlend::Add:
            *fx += x * alpha, *fy += y * alpha;
            break;
    }
}

void TranslateApply(const Timeline* timeline, Skeleton* skeleton, float, float time, Event**, int32_t*, float alpha,
                    MixBlend blend, MixDirection) {
    const BaseTimeline* self = static_cast<const BaseTimeline*>(timeline);
    if (self->framesCount == 0) return;
    Bone* bone = skeleton->bones[self->index];
    MixOffsetPair(self, time, alpha, blend, &bone->x, &bone->y, bone->data->x, bone->data->y);
}

void ShearApply(const Timeline* timeline, Skeleton* skeleton, float, float time, Event**, int32_t*, float alpha,
                MixBlend blend, MixDirection) {
    const BaseTimeline* self = static_cast<const BaseTimeline*>(timeline);
    if (self->framesCount == 0) return;
    Bone* bone = skeleton->bones[self->index];
    MixOffsetPair(self, time, alpha, blend, &bone->shearX, &bone->shearY, bone->data->shearX, bone->data->shearY);
}

// One scale component: field f, setup s, keyed value v (already times s).
void MixScale(float* f, float s, float v, float alpha, MixBlend blend, MixDirection direction) {
    // At full weight, Add adds only the keyed amount above setup (setup 2 and key 1.5 give v 3, so
    // 1 is added), and every other blend takes v as it is.
    if (alpha == 1) {
        if (blend == MixBlend::Add) {
            *f += v - s;
        } else {
            *f = v;
        }
        return;
    }
    // Mixing out, the size blends toward |v| but keeps the sign of the setup value (Setup) or of
    // the current value, so a keyed flip is not applied while fading out.
    if (direction == MixDirection::Out) {
        switch (blend) {
            case MixBlend::Setup:
                *f = s + (std::fabs(v) * Sign(s) - s) * alpha;
                break;
            case MixBlend::First:
            case MixBlend::Replace: {
                const float b = *f;
                *f = b + (std::fabs(v) * Sign(b) - b) * alpha;
                break;
            }
            case MixBlend::Add: {
                const float b = *f;
                *f = b + (std::fabs(v) * Sign(b) - s) * alpha;
                break;
            }
        }
        return;
    }
    // Mixing in, the start value takes v's sign first, so a keyed flip applies at once and only
    // the size blends by alpha.
    switch (blend) {
        case MixBlend::Setup: {
            const float b = std::fabs(s) * Sign(v);
            *f = b + (v - b) * alpha;
            break;
        }
        case MixBlend::First:
        case MixBlend::Replace: {
            const float b = std::fabs(*f) * Sign(v);
            *f = b + (v - b) * alpha;
            break;
        }
        case MixBlend::Add: {
            const float b = Sign(v);
            *f = std::fabs(*f) * b + (v - std::fabs(s) * b) * alpha;
            break;
        }
    }
}

void ScaleApply(const Timeline* timeline, Skeleton* skeleton, float, float time, Event**, int32_t*, float alpha,
                MixBlend blend, MixDirection direction) {
    const BaseTimeline* self = static_cast<const BaseTimeline*>(timeline);
    if (self->framesCount == 0) return;
    Bone* bone = skeleton->bones[self->index];
    const float sx = bone->data->scaleX;
    const float sy = bone->data->scaleY;
    // Before the first key this matches translate and shear, but after it the scale mix differs,
    // so MixOffsetPair is not used here.
    if (BeforeFirstKey(time, self->frames[0])) {
        switch (blend) {
            case MixBlend::Setup:
                bone->scaleX = sx, bone->scaleY = sy;
                return;
            case MixBlend::First:
                bone->scaleX += (sx - bone->scaleX) * alpha;
                bone->scaleY += (sy - bone->scaleY) * alpha;
                return;
            default:
                return;
        }
    }
    float x, y;
    KeyedPair(self, time, &x, &y);
    // Keyed scales multiply the setup scale: setup 2 and key 1.5 give v 3.
    MixScale(&bone->scaleX, sx, x * sx, alpha, blend, direction);
    MixScale(&bone->scaleY, sy, y * sy, alpha, blend, direction);
}

}  // namespace

RotateTimeline* RotateTimeline_Create(int32_t frameCount) {
    // Rotate keys hold kRotateEntries floats each; the other three kinds use kTranslateEntries.
    return BaseTimeline_Create(frameCount, TimelineType::Rotate, kRotateEntries, RotateApply, RotatePropertyId);
}

void RotateTimeline_SetFrame(RotateTimeline* self, int32_t frame, float time, float degrees) {
    // The key number becomes the float index of that key's time.
    frame *= kRotateEntries;
    self->frames[frame] = time;
    self->frames[frame + kRotation] = degrees;
}

TranslateTimeline* TranslateTimeline_Create(int32_t frameCount) {
    return BaseTimeline_Create(frameCount, TimelineType::Translate, kTranslateEntries, TranslateApply,
                               TranslatePropertyId);
}

void TranslateTimeline_SetFrame(TranslateTimeline* self, int32_t frame, float time, float x, float y) {
    frame *= kTranslateEntries;
    self->frames[frame] = time;
    self->frames[frame + kX] = x;
    self->frames[frame + kY] = y;
}

ScaleTimeline* ScaleTimeline_Create(int32_t frameCount) {
    // Scale and shear keys share the time, x, y layout of translate, and no set-frame function of
    // their own appears here.
    return BaseTimeline_Create(frameCount, TimelineType::Scale, kTranslateEntries, ScaleApply, ScalePropertyId);
}

ShearTimeline* ShearTimeline_Create(int32_t frameCount) {
    return BaseTimeline_Create(frameCount, TimelineType::Shear, kTranslateEntries, ShearApply, ShearPropertyId);
}
