// The event timeline, which reports the events whose time was passed, and
// the draw-order timeline, which reorders the slots.
#include <cstring>

#include "engine/spine/runtime/animation.h"
#include "engine/spine/runtime/event.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/timeline_support.h"

using spine_timeline::BeforeFirstKey;

namespace {

// ---- event timeline ----

// The end of an animation's events when it wraps: the largest 32-bit signed
// integer as a float.
constexpr float kEventsEnd = 2147483648.0f;

int32_t EventPropertyId(const Timeline*) { return static_cast<int32_t>(TimelineType::Event) << 24; }

void EventApply(const Timeline* timeline, Skeleton* skeleton, float lastTime, float time, Event** firedEvents,
                int32_t* eventsCount, float alpha, MixBlend blend, MixDirection direction) {
    const EventTimeline* self = static_cast<const EventTimeline*>(timeline);
    if (!firedEvents) return;
    if (self->framesCount == 0) return;
    const float* frames = self->frames;
    const int32_t count = self->framesCount;

    if (lastTime > time) {
        // The animation wrapped: fire what is left up to its end, then go on
        // from its start. Mended: a last time at or past the end (a key time
        // that large, or infinity) made this call itself again without end;
        // nothing is left after such a time.
        if (lastTime < kEventsEnd)
            EventApply(timeline, skeleton, lastTime, kEventsEnd, firedEvents, eventsCount, alpha, blend, direction);
        lastTime = -1;
    } else if (lastTime >= frames[count - 1]) {
        return;
    }
    // A time that is not a number fires nothing; a last time that is not one
    // counts from the first key.
    if (BeforeFirstKey(time, frames[0])) return;

    int32_t frame;
    if (BeforeFirstKey(lastTime, frames[0])) {
        frame = 0;
    } else {
        // Mended: after a wrap (last time -1) a lone key at -1 or earlier was
        // searched for the key after it, past the keys. As the search answers
        // the last key when none lies after the time, a lone key is its own
        // answer.
        frame = count > 1 ? Timeline_BinarySearch(frames, count, lastTime, 1) : 0;
        const float frameTime = frames[frame];
        while (frame > 0 && frames[frame - 1] == frameTime) --frame;
    }
    for (; frame < count && time >= frames[frame]; ++frame) {
        firedEvents[(*eventsCount)++] = self->events[frame];
    }
}

void EventDispose(Timeline* timeline) {
    EventTimeline* self = static_cast<EventTimeline*>(timeline);
    Timeline_Deinit(self);
    for (int32_t i = 0; i < self->framesCount; ++i) {
        if (self->events[i]) Event_Dispose(self->events[i]);
    }
    SPINE_FREE(self->events);
    SPINE_FREE(self->frames);
    SPINE_FREE(self);
}

// ---- draw-order timeline ----

int32_t DrawOrderPropertyId(const Timeline*) { return static_cast<int32_t>(TimelineType::DrawOrder) << 24; }

void RestoreSetupOrder(Skeleton* skeleton) {
    std::memcpy(skeleton->drawOrder, skeleton->slots, sizeof(Slot*) * skeleton->slotsCount);
}

void DrawOrderApply(const Timeline* timeline, Skeleton* skeleton, float, float time, Event**, int32_t*, float,
                    MixBlend blend, MixDirection direction) {
    const DrawOrderTimeline* self = static_cast<const DrawOrderTimeline*>(timeline);
    if (direction == MixDirection::Out && blend == MixBlend::Setup) {
        RestoreSetupOrder(skeleton);
        return;
    }
    if (self->framesCount == 0) return;
    const float* frames = self->frames;
    if (BeforeFirstKey(time, frames[0])) {
        if (blend == MixBlend::Setup || blend == MixBlend::First) RestoreSetupOrder(skeleton);
        return;
    }
    int32_t frame;
    if (time >= frames[self->framesCount - 1]) {
        frame = self->framesCount - 1;
    } else {
        frame = Timeline_BinarySearch(frames, self->framesCount, time, 1) - 1;
    }
    const int32_t* order = self->drawOrders[frame];
    if (!order) {
        RestoreSetupOrder(skeleton);
        return;
    }
    // The timeline was made for the skeleton data's slot count.
    const int32_t n = self->slotsCount < skeleton->slotsCount ? self->slotsCount : skeleton->slotsCount;
    for (int32_t i = 0; i < n; ++i) skeleton->drawOrder[i] = skeleton->slots[order[i]];
}

void DrawOrderDispose(Timeline* timeline) {
    DrawOrderTimeline* self = static_cast<DrawOrderTimeline*>(timeline);
    Timeline_Deinit(self);
    for (int32_t i = 0; i < self->framesCount; ++i) SPINE_FREE(self->drawOrders[i]);
    SPINE_FREE(self->drawOrders);
    SPINE_FREE(self->frames);
    SPINE_FREE(self);
}

}  // namespace

EventTimeline* EventTimeline_Create(int32_t frameCount) {
    EventTimeline* self = SPINE_NEW(EventTimeline);
    Timeline_Init(self, TimelineType::Event, EventDispose, EventApply, EventPropertyId);
    self->framesCount = frameCount > 0 ? frameCount : 0;
    self->frames = SPINE_CALLOC(float, self->framesCount);
    self->events = SPINE_CALLOC(Event*, self->framesCount);
    return self;
}

void EventTimeline_SetFrame(EventTimeline* self, int32_t frame, Event* event) {
    self->frames[frame] = event->time;
    // Mended: the record stored before was released with a plain free,
    // leaking its string value; it is disposed whole now.
    if (self->events[frame]) Event_Dispose(self->events[frame]);
    self->events[frame] = event;
}

DrawOrderTimeline* DrawOrderTimeline_Create(int32_t frameCount, int32_t slotsCount) {
    DrawOrderTimeline* self = SPINE_NEW(DrawOrderTimeline);
    Timeline_Init(self, TimelineType::DrawOrder, DrawOrderDispose, DrawOrderApply, DrawOrderPropertyId);
    self->framesCount = frameCount > 0 ? frameCount : 0;
    self->frames = SPINE_CALLOC(float, self->framesCount);
    self->drawOrders = SPINE_CALLOC(int32_t*, self->framesCount);
    self->slotsCount = slotsCount;
    return self;
}

void DrawOrderTimeline_SetFrame(DrawOrderTimeline* self, int32_t frame, float time, const int32_t* drawOrder) {
    self->frames[frame] = time;
    SPINE_FREE(self->drawOrders[frame]);
    if (!drawOrder) {
        self->drawOrders[frame] = nullptr;
        return;
    }
    self->drawOrders[frame] = SPINE_MALLOC(int32_t, self->slotsCount);
    std::memcpy(self->drawOrders[frame], drawOrder, sizeof(int32_t) * self->slotsCount);
}
