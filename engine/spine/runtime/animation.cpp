/*
 * Builds, applies and frees animations and the shared parts of their timelines. An animation owns
 * its timelines, and each timeline owns a small operations table set by Timeline_Init. Applying,
 * identifying and disposing all go through that table, so each timeline kind supplies its own
 * functions. Curve timelines add a zero-filled table of 19 floats per frame gap, which SetLinear,
 * SetStepped and SetCurve write and GetCurvePercent reads back.
 */
#include "engine/spine/runtime/animation.h"

#include <cmath>

#include "engine/spine/runtime/extension.h"

// ---- animation ----

Animation* Animation_Create(const char* name, int32_t timelinesCount) {
    Animation* self = SPINE_NEW(Animation);
    self->name = SPINE_COPY_STRING(name);
    self->timelinesCount = timelinesCount;
    // Zero-filled so that an animation the reader abandons half-filled can be
    // disposed with the count it has reached.
    self->timelines = SPINE_CALLOC(Timeline*, timelinesCount > 0 ? timelinesCount : 0);
    return self;
}

void Animation_Dispose(Animation* self) {
    // Null slots are skipped, so an array the reader filled only part-way is still disposed.
    for (int32_t i = 0; i < self->timelinesCount; ++i) {
        if (self->timelines[i]) Timeline_Dispose(self->timelines[i]);
    }
    SPINE_FREE(self->timelines);
    SPINE_FREE(self->name);
    SPINE_FREE(self);
}

void Animation_Apply(const Animation* self, Skeleton* skeleton, float lastTime, float time, int32_t loop,
                     Event** events, int32_t* eventsCount, float alpha, MixBlend blend, MixDirection direction) {
    // A duration of 0 skips wrapping, which keeps fmod from dividing by zero; e.g. duration 2 and
    // time 5.5 become time 1.5.
    if (loop && self->duration != 0) {
        time = std::fmod(time, self->duration);
        if (lastTime > 0) lastTime = std::fmod(lastTime, self->duration);
    }
    for (int32_t i = 0; i < self->timelinesCount; ++i) {
        Timeline_Apply(self->timelines[i], skeleton, lastTime, time, events, eventsCount, alpha, blend, direction);
    }
}

// ---- timeline base ----

void Timeline_Init(Timeline* self, TimelineType type, TimelineDisposeFn dispose, TimelineApplyFn apply,
                   TimelineGetPropertyIdFn getPropertyId) {
    self->type = type;
    // Each timeline gets its own operations table, which Timeline_Deinit frees again, so Init and
    // Deinit must be paired.
    self->ops = SPINE_NEW(TimelineOps);
    self->ops->apply = apply;
    self->ops->getPropertyId = getPropertyId;
    self->ops->dispose = dispose;
}

void Timeline_Deinit(Timeline* self) {
    SPINE_FREE(self->ops);
    self->ops = nullptr;
}

// Dispatches to the kind's dispose, which for BaseTimeline also frees self, so the pointer is dead
// afterwards.
void Timeline_Dispose(Timeline* self) { self->ops->dispose(self); }

void Timeline_Apply(const Timeline* self, Skeleton* skeleton, float lastTime, float time, Event** events,
                    int32_t* eventsCount, float alpha, MixBlend blend, MixDirection direction) {
    self->ops->apply(self, skeleton, lastTime, time, events, eventsCount, alpha, blend, direction);
}

int32_t Timeline_GetPropertyId(const Timeline* self) { return self->ops->getPropertyId(self); }

int32_t Timeline_BinarySearch(const float* values, int32_t valuesLength, float target, int32_t step) {
    // high is the last gap between frames; e.g. step 2 with times 0,1,2,3 (length 8) gives high 2.
    int32_t high = valuesLength / step - 2;
    // Mended: with a single frame (high -1) the halving below never met its
    // end; one frame, like two, answers the frame after the first.
    if (high <= 0) return step;
    int32_t low = 0;
    int32_t current = high >> 1;
    for (;;) {
        if (values[(current + 1) * step] <= target) {
            low = current + 1;
        } else {
            high = current;
        }
        // Continuing the example with target 1.5: time 2 is above it, so high becomes 1; time 1 is
        // not, so low becomes 1; they meet and 4, the record of time 2, is returned.
        if (low == high) return (low + 1) * step;
        current = (low + high) >> 1;
    }
}

// ---- curve timelines ----

void CurveTimeline_Init(CurveTimeline* self, TimelineType type, int32_t frameCount, TimelineDisposeFn dispose,
                        TimelineApplyFn apply, TimelineGetPropertyIdFn getPropertyId) {
    Timeline_Init(self, type, dispose, apply, getPropertyId);
    // Mended: a timeline read from an empty keyframe array asked for a
    // negative curve table and, applied, read the frame before its frames;
    // it now gets no curve entries and every apply does nothing without
    // frames.
    const int32_t gaps = frameCount > 1 ? frameCount - 1 : 0;
    // E.g. 4 frames give 3 gaps and 57 floats; the zero fill makes every gap Linear until it is
    // set.
    self->curves = SPINE_CALLOC(float, gaps* kCurveEntrySize);
}

void CurveTimeline_Deinit(CurveTimeline* self) {
    Timeline_Deinit(self);
    SPINE_FREE(self->curves);
    self->curves = nullptr;
}

void CurveTimeline_SetLinear(CurveTimeline* self, int32_t frame) {
    self->curves[frame * kCurveEntrySize] = static_cast<float>(CurveType::Linear);
}

void CurveTimeline_SetStepped(CurveTimeline* self, int32_t frame) {
    self->curves[frame * kCurveEntrySize] = static_cast<float>(CurveType::Stepped);
}

void CurveTimeline_SetCurve(CurveTimeline* self, int32_t frame, float cx1, float cy1, float cx2, float cy2) {
    // Forward differencing of the cubic with t stepping by 0.1: 0.3 is 3·0.1, 0.03 is 3·0.1²,
    // 0.006 is 6·0.1³ and 0.16666667 is one sixth.
    const float tmpx = (-cx1 * 2 + cx2) * 0.03f;
    const float tmpy = (-cy1 * 2 + cy2) * 0.03f;
    const float dddfx = ((cx1 - cx2) * 3 + 1) * 0.006f;
    const float dddfy = ((cy1 - cy2) * 3 + 1) * 0.006f;
    float ddfx = tmpx * 2 + dddfx;
    float ddfy = tmpy * 2 + dddfy;
    float dfx = cx1 * 0.3f + tmpx + dddfx * 0.16666667f;
    float dfy = cy1 * 0.3f + tmpy + dddfy * 0.16666667f;
    float x = dfx;
    float y = dfy;

    float* entry = self->curves + frame * kCurveEntrySize;
    entry[0] = static_cast<float>(CurveType::Bezier);
    // Nine passes fill entries 1..18 with the points at t = 0.1 to 0.9, advancing the differences
    // after each point.
    for (int32_t i = 1; i < kCurveEntrySize; i += 2) {
        entry[i] = x;
        entry[i + 1] = y;
        dfx += ddfx;
        dfy += ddfy;
        ddfx += dddfx;
        ddfy += dddfy;
        x += dfx;
        y += dfy;
    }
}

float CurveTimeline_GetCurvePercent(const CurveTimeline* self, int32_t frame, float percent) {
    percent = percent < 0 ? 0 : (percent > 1 ? 1 : percent);
    const float* entry = self->curves + frame * kCurveEntrySize;
    const float type = entry[0];
    if (type == static_cast<float>(CurveType::Linear)) return percent;
    // Stepped answers 0, so the value holds at the earlier frame until the next frame is reached.
    if (type == static_cast<float>(CurveType::Stepped)) return 0;
    float prevX = 0, prevY = 0;
    for (int32_t i = 1; i < kCurveEntrySize; i += 2) {
        const float x = entry[i];
        const float y = entry[i + 1];
        // Linear interpolation between neighbouring samples, starting from (0, 0); e.g. a first
        // sample of (0.1, 0.2) and percent 0.05 give 0.1.
        if (x >= percent) return prevY + (y - prevY) * (percent - prevX) / (x - prevX);
        prevX = x;
        prevY = y;
    }
    // Past the ninth sample, the last segment runs up to the end point (1, 1).
    return prevY + (1 - prevY) * (percent - prevX) / (1 - prevX);
}

BaseTimeline* BaseTimeline_Create(int32_t frameCount, TimelineType type, int32_t entriesPerFrame, TimelineApplyFn apply,
                                  TimelineGetPropertyIdFn getPropertyId) {
    BaseTimeline* self = SPINE_NEW(BaseTimeline);
    CurveTimeline_Init(self, type, frameCount, BaseTimeline_Dispose, apply, getPropertyId);
    // E.g. a translate timeline of 4 frames at 3 entries each holds 12 floats; a negative frame
    // count gives none.
    self->framesCount = (frameCount > 0 ? frameCount : 0) * entriesPerFrame;
    self->frames = SPINE_CALLOC(float, self->framesCount);
    return self;
}

void BaseTimeline_Dispose(Timeline* timeline) {
    BaseTimeline* self = static_cast<BaseTimeline*>(timeline);
    // Deinit comes first because it frees the operations table and the curves through self before
    // self itself is freed.
    CurveTimeline_Deinit(self);
    SPINE_FREE(self->frames);
    SPINE_FREE(self);
}
