// Timelines keying the posed settings of IK, transform and path constraints.
#include "engine/spine/runtime/animation.h"
#include "engine/spine/runtime/ik_constraint.h"
#include "engine/spine/runtime/ik_constraint_data.h"
#include "engine/spine/runtime/path_constraint.h"
#include "engine/spine/runtime/path_constraint_data.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/timeline_support.h"
#include "engine/spine/runtime/transform_constraint.h"
#include "engine/spine/runtime/transform_constraint_data.h"

using spine_timeline::BeforeFirstKey;
using spine_timeline::FindFrameStep;

namespace {

// Packs the timeline type into the top eight bits and the constraint index into the low bits, so
// index 3 gives type<<24 | 3 and each constraint of one type gets its own id.
int32_t PropertyId(const Timeline* timeline) {
    return static_cast<int32_t>(timeline->type) << 24 | static_cast<const BaseTimeline*>(timeline)->index;
}

// The keyed values (entries - 1 of them) at a time inside or after the keyed
// range; the frame offset whose discrete settings apply goes to frameOut.
void KeyedValues(const BaseTimeline* self, float time, int32_t entries, float* out, int32_t* frameOut) {
    // Each key is entries floats with its time first, so its values sit at offsets 1 to entries-1.
    const float* frames = self->frames;
    // At or after the last key's time, the last key's values are copied as they are, without
    // interpolation.
    if (time >= frames[self->framesCount - entries]) {
        const int32_t last = self->framesCount - entries;
        for (int32_t i = 1; i < entries; ++i) out[i - 1] = frames[last + i];
        if (frameOut) *frameOut = last;
        return;
    }
    // Otherwise the step names the offset of the key after the time and the fraction toward it:
    // values 0.2 and 0.6 with fraction 0.25 give 0.3.
    const auto step = FindFrameStep(self, time, entries);
    const float* prev = frames + step.frame - entries;
    const float* next = frames + step.frame;
    for (int32_t i = 1; i < entries; ++i) out[i - 1] = prev[i] + (next[i] - prev[i]) * step.percent;
    // The key before the time supplies the discrete settings, so they hold until the next key is
    // reached.
    if (frameOut) *frameOut = step.frame - entries;
}

// The shared rule of the mix-like values: before the first frame Setup
// restores and First mixes back; afterwards Setup mixes from the setup value
// and every other blend from the current one.
void MixValues(const BaseTimeline* self, float time, int32_t entries, float alpha, MixBlend blend, float** fields,
               const float* setups) {
    // The key's time is not mixed, leaving one value per field.
    const int32_t count = entries - 1;
    if (BeforeFirstKey(time, self->frames[0])) {
        if (blend == MixBlend::Setup) {
            for (int32_t i = 0; i < count; ++i) *fields[i] = setups[i];
        } else if (blend == MixBlend::First) {
            // First moves the current value toward setup by alpha: current 1, setup 0.5 and alpha
            // 0.5 give 0.75. Other blends leave the field as it is.
            for (int32_t i = 0; i < count; ++i) *fields[i] += (setups[i] - *fields[i]) * alpha;
        }
        return;
    }
    // v receives entries - 1 values, so no entry count passed here may exceed five.
    float v[4];
    KeyedValues(self, time, entries, v, nullptr);
    for (int32_t i = 0; i < count; ++i) {
        // Setup mixes from the setup value: setup 0.2, keyed 1 and alpha 0.5 give 0.6. Other
        // blends start from the current value instead.
        if (blend == MixBlend::Setup) {
            *fields[i] = setups[i] + (v[i] - setups[i]) * alpha;
        } else {
            *fields[i] += (v[i] - *fields[i]) * alpha;
        }
    }
}

void IkApply(const Timeline* timeline, Skeleton* skeleton, float, float time, Event**, int32_t*, float alpha,
             MixBlend blend, MixDirection direction) {
    const BaseTimeline* self = static_cast<const BaseTimeline*>(timeline);
    // An empty timeline has no first key to read, so it does nothing.
    if (self->framesCount == 0) return;
    IkConstraint* constraint = skeleton->ikConstraints[self->index];
    const IkConstraintData* data = constraint->data;
    // Bend direction, compress and stretch cannot be blended, so they are copied whole rather than
    // mixed by alpha.
    auto takeSetup = [&] {
        constraint->bendDirection = data->bendDirection;
        constraint->compress = data->compress;
        constraint->stretch = data->stretch;
    };
    // Before the first key, only Setup and First touch the constraint.
    if (BeforeFirstKey(time, self->frames[0])) {
        if (blend == MixBlend::Setup) {
            constraint->mix = data->mix;
            takeSetup();
        } else if (blend == MixBlend::First) {
            constraint->mix += (data->mix - constraint->mix) * alpha;
            takeSetup();
        }
        return;
    }
    float v[4];
    int32_t frame = 0;
    // Only the mix in v[0] is used. The key offset lets the discrete settings come from the key at
    // or before the time, not from interpolated values.
    KeyedValues(self, time, kIkConstraintEntries, v, &frame);
    const float* keyed = self->frames + frame;
    auto takeFrame = [&] {
        // Bend direction was stored as a float and is cast back; compress and stretch count as
        // true when nonzero.
        constraint->bendDirection = static_cast<int32_t>(keyed[2]);
        constraint->compress = keyed[3] != 0;
        constraint->stretch = keyed[4] != 0;
    };
    if (blend == MixBlend::Setup) {
        constraint->mix = data->mix + (v[0] - data->mix) * alpha;
        // Mixing out under Setup restores the setup settings; mixing in takes the key's settings.
        if (direction == MixDirection::Out) {
            takeSetup();
        } else {
            takeFrame();
        }
    } else {
        constraint->mix += (v[0] - constraint->mix) * alpha;
        // Under other blends, discrete settings change only when mixing in.
        if (direction == MixDirection::In) takeFrame();
    }
}

void TransformApply(const Timeline* timeline, Skeleton* skeleton, float, float time, Event**, int32_t*, float alpha,
                    MixBlend blend, MixDirection) {
    const BaseTimeline* self = static_cast<const BaseTimeline*>(timeline);
    if (self->framesCount == 0) return;
    TransformConstraint* c = skeleton->transformConstraints[self->index];
    const TransformConstraintData* d = c->data;
    // Fields and setups follow the key's value order (rotate, translate, scale, shear), which
    // KeyedValues fills into matching slots.
    float* fields[4] = {&c->rotateMix, &c->translateMix, &c->scaleMix, &c->shearMix};
    const float setups[4] = {d->rotateMix, d->translateMix, d->scaleMix, d->shearMix};
    MixValues(self, time, kTransformConstraintEntries, alpha, blend, fields, setups);
}

void PathPositionApply(const Timeline* timeline, Skeleton* skeleton, float, float time, Event**, int32_t*, float alpha,
                       MixBlend blend, MixDirection) {
    const BaseTimeline* self = static_cast<const BaseTimeline*>(timeline);
    if (self->framesCount == 0) return;
    PathConstraint* c = skeleton->pathConstraints[self->index];
    float* fields[1] = {&c->position};
    const float setups[1] = {c->data->position};
    MixValues(self, time, kPathConstraintPositionEntries, alpha, blend, fields, setups);
}

void PathSpacingApply(const Timeline* timeline, Skeleton* skeleton, float, float time, Event**, int32_t*, float alpha,
                      MixBlend blend, MixDirection) {
    const BaseTimeline* self = static_cast<const BaseTimeline*>(timeline);
    if (self->framesCount == 0) return;
    PathConstraint* c = skeleton->pathConstraints[self->index];
    float* fields[1] = {&c->spacing};
    const float setups[1] = {c->data->spacing};
    // A spacing key has the position key's layout of a time and one value, so it uses the same
    // entry count.
    MixValues(self, time, kPathConstraintPositionEntries, alpha, blend, fields, setups);
}

void PathMixApply(const Timeline* timeline, Skeleton* skeleton, float, float time, Event**, int32_t*, float alpha,
                  MixBlend blend, MixDirection) {
    const BaseTimeline* self = static_cast<const BaseTimeline*>(timeline);
    if (self->framesCount == 0) return;
    PathConstraint* c = skeleton->pathConstraints[self->index];
    float* fields[2] = {&c->rotateMix, &c->translateMix};
    const float setups[2] = {c->data->rotateMix, c->data->translateMix};
    MixValues(self, time, kPathConstraintMixEntries, alpha, blend, fields, setups);
}

}  // namespace

IkConstraintTimeline* IkConstraintTimeline_Create(int32_t frameCount) {
    // The base timeline gets the floats per key plus the apply and property-id callbacks, and
    // holds frameCount keys.
    return BaseTimeline_Create(frameCount, TimelineType::IkConstraint, kIkConstraintEntries, IkApply, PropertyId);
}

void IkConstraintTimeline_SetFrame(IkConstraintTimeline* self, int32_t frame, float time, float mix,
                                   int32_t bendDirection, int32_t compress, int32_t stretch) {
    // frame is a key number, not a time: key 2 starts at offset 2 times kIkConstraintEntries.
    float* f = self->frames + frame * kIkConstraintEntries;
    f[0] = time, f[1] = mix, f[2] = static_cast<float>(bendDirection);
    // Booleans are stored as 1 or 0 so the key stays all floats; IkApply reads any nonzero value
    // as true.
    f[3] = compress ? 1.0f : 0.0f, f[4] = stretch ? 1.0f : 0.0f;
}

TransformConstraintTimeline* TransformConstraintTimeline_Create(int32_t frameCount) {
    return BaseTimeline_Create(frameCount, TimelineType::TransformConstraint, kTransformConstraintEntries,
                               TransformApply, PropertyId);
}

void TransformConstraintTimeline_SetFrame(TransformConstraintTimeline* self, int32_t frame, float time, float rotateMix,
                                          float translateMix, float scaleMix, float shearMix) {
    float* f = self->frames + frame * kTransformConstraintEntries;
    // The values are stored in the order TransformApply lists its fields, so each mix lands on its
    // own field.
    f[0] = time, f[1] = rotateMix, f[2] = translateMix, f[3] = scaleMix, f[4] = shearMix;
}

PathConstraintPositionTimeline* PathConstraintPositionTimeline_Create(int32_t frameCount) {
    return BaseTimeline_Create(frameCount, TimelineType::PathConstraintPosition, kPathConstraintPositionEntries,
                               PathPositionApply, PropertyId);
}

PathConstraintSpacingTimeline* PathConstraintSpacingTimeline_Create(int32_t frameCount) {
    return BaseTimeline_Create(frameCount, TimelineType::PathConstraintSpacing, kPathConstraintPositionEntries,
                               PathSpacingApply, PropertyId);
}

void PathConstraintPositionTimeline_SetFrame(PathConstraintPositionTimeline* self, int32_t frame, float time,
                                             float value) {
    float* f = self->frames + frame * kPathConstraintPositionEntries;
    f[0] = time, f[1] = value;
}

PathConstraintMixTimeline* PathConstraintMixTimeline_Create(int32_t frameCount) {
    return BaseTimeline_Create(frameCount, TimelineType::PathConstraintMix, kPathConstraintMixEntries, PathMixApply,
                               PropertyId);
}

void PathConstraintMixTimeline_SetFrame(PathConstraintMixTimeline* self, int32_t frame, float time, float rotateMix,
                                        float translateMix) {
    float* f = self->frames + frame * kPathConstraintMixEntries;
    // Rotate mix comes first, then translate mix, matching PathMixApply's field order.
    f[0] = time, f[1] = rotateMix, f[2] = translateMix;
}
