// The animation state: tracks, queued entries, cross-fades, timeline modes,
// rotation mixing and the notification queue.
#include "engine/spine/runtime/animation_state.h"

#include <cmath>
#include <cstring>

#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/bone_data.h"
#include "engine/spine/runtime/event.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/skeleton_data.h"
#include "engine/spine/runtime/timeline_support.h"

namespace {

using spine_timeline::BeforeFirstKey;
using spine_timeline::Sign;
using spine_timeline::WrapDegrees;

// The largest 32-bit signed integer as a float: a track that never ends.
constexpr float kNoTrackEnd = 2147483648.0f;
// Starting slot count of the notification queue; each notification takes two or three slots, so
// this holds at least five before EventQueue_EnsureRoom has to grow it.
constexpr int32_t kQueueInitialCapacity = 16;
// Starting capacity of the state's property id list; AddPropertyId grows it when it is full.
constexpr int32_t kPropertyIdsInitialCapacity = 128;
// Starting capacity of each entry's timelineMode and timelineHoldMix arrays; ComputeHold resizes
// both to the animation's timeline count.
constexpr int32_t kEntryArraysInitialCapacity = 16;

// Shared by every state; made with the first state.
Animation* s_EmptyAnimation = nullptr;

// ---- the notification queue ----

EventQueue* EventQueue_Create(AnimationState* state) {
    EventQueue* self = SPINE_NEW(EventQueue);
    self->state = state;
    self->objectsCount = 0;
    self->objectsCapacity = kQueueInitialCapacity;
    // Slots start zeroed. Each slot is read back through its type, entry or event field, according
    // to its place in a notification.
    self->objects = SPINE_CALLOC(EventQueueItem, kQueueInitialCapacity);
    self->drainDisabled = 0;
    return self;
}

// Frees only the slot array and the queue; entries still named in pending slots are not freed
// here.
void EventQueue_Dispose(EventQueue* self) {
    SPINE_FREE(self->objects);
    SPINE_FREE(self);
}

// Doubles the capacity until count plus `more` fits. For example, count 15, capacity 16 and more 2
// gives 17 > 16, so the capacity becomes 32. The loop needs a positive capacity, which
// EventQueue_Create provides.
void EventQueue_EnsureRoom(EventQueue* self, int32_t more) {
    if (self->objectsCount + more <= self->objectsCapacity) return;
    int32_t capacity = self->objectsCapacity;
    while (self->objectsCount + more > capacity) capacity *= 2;
    self->objects = SPINE_REALLOC(self->objects, EventQueueItem, capacity);
    self->objectsCapacity = capacity;
}

// A plain notification is two consecutive slots, the type and then the entry; Drain steps over
// them in exactly this layout.
void EventQueue_Push(EventQueue* self, AnimationEventType type, TrackEntry* entry) {
    EventQueue_EnsureRoom(self, 2);
    self->objects[self->objectsCount++].type = static_cast<int32_t>(type);
    self->objects[self->objectsCount++].entry = entry;
}

void QueueStart(AnimationState* state, TrackEntry* entry) {
    EventQueue_Push(state->queue, AnimationEventType::Start, entry);
    // Start and End change which entries are live, so the flag makes the next AnimationState_Apply
    // recompute the timeline modes.
    state->animationsChanged = 1;
}
void QueueInterrupt(AnimationState* state, TrackEntry* entry) {
    EventQueue_Push(state->queue, AnimationEventType::Interrupt, entry);
}
void QueueEnd(AnimationState* state, TrackEntry* entry) {
    EventQueue_Push(state->queue, AnimationEventType::End, entry);
    state->animationsChanged = 1;
}
void QueueDispose(AnimationState* state, TrackEntry* entry) {
    EventQueue_Push(state->queue, AnimationEventType::Dispose, entry);
}
void QueueComplete(AnimationState* state, TrackEntry* entry) {
    EventQueue_Push(state->queue, AnimationEventType::Complete, entry);
}
// Event notifications take three slots: type, entry, then the event itself; Drain advances by
// three for them.
void QueueEvent(AnimationState* state, TrackEntry* entry, Event* event) {
    EventQueue* queue = state->queue;
    EventQueue_EnsureRoom(queue, 3);
    queue->objects[queue->objectsCount++].type = static_cast<int32_t>(AnimationEventType::Event);
    queue->objects[queue->objectsCount++].entry = entry;
    queue->objects[queue->objectsCount++].event = event;
}

// Frees the entry's own arrays and the entry; linked entries (next, mixingFrom, mixingTo) are left
// untouched.
void TrackEntry_Dispose(TrackEntry* entry) {
    IntArray_Dispose(entry->timelineMode);
    TrackEntryArray_Dispose(entry->timelineHoldMix);
    SPINE_FREE(entry->timelinesRotation);
    SPINE_FREE(entry);
}

void Notify(AnimationState* state, AnimationStateListener entryListener, AnimationEventType type, TrackEntry* entry,
            Event* event) {
    // The entry's own listener hears each notification before the state-wide listener.
    if (entryListener) entryListener(state, type, entry, event);
    if (state->listener) state->listener(state, type, entry, event);
}

// Delivers the queued notifications in order. A listener may queue more
// (through set, add, clear, update or apply); they are delivered in the same
// pass because the count is read again each time round.
void Drain(AnimationState* state) {
    EventQueue* queue = state->queue;
    // A Drain started from inside a listener returns at once; the outer loop delivers whatever
    // that listener queued, because it re-reads objectsCount on every pass.
    if (queue->drainDisabled) return;
    queue->drainDisabled = 1;
    for (int32_t i = 0; i < queue->objectsCount;) {
        const auto type = static_cast<AnimationEventType>(queue->objects[i].type);
        TrackEntry* entry = queue->objects[i + 1].entry;
        switch (type) {
            case AnimationEventType::Start:
            case AnimationEventType::Interrupt:
            case AnimationEventType::Complete:
                Notify(state, entry->listener, type, entry, nullptr);
                i += 2;
                break;
            // End always goes on to Dispose and frees the entry, so no listener may keep the entry
            // pointer after its Dispose notification.
            case AnimationEventType::End:
                Notify(state, entry->listener, type, entry, nullptr);
                [[fallthrough]];
            case AnimationEventType::Dispose:
                Notify(state, entry->listener, AnimationEventType::Dispose, entry, nullptr);
                TrackEntry_Dispose(entry);
                i += 2;
                break;
            case AnimationEventType::Event: {
                Event* event = queue->objects[i + 2].event;
                Notify(state, entry->listener, type, entry, event);
                i += 3;
                break;
            }
            // An unknown type is skipped as a two-slot notification.
            default:
                i += 2;
                break;
        }
    }
    // The count is cleared only after every item, including ones queued during this pass, has been
    // delivered.
    queue->objectsCount = 0;
    queue->drainDisabled = 0;
}

// ---- entries and tracks ----

TrackEntry* ExpandToIndex(AnimationState* state, int32_t index) {
    // Returns the entry already on the track, or grows the tracks array to index + 1 and returns
    // null. For example, tracksCount 2 and index 4 allocate five slots, copy two, and leave slots
    // 2 to 4 null. The array never shrinks here.
    if (index < state->tracksCount) return state->tracks[index];
    TrackEntry** tracks = SPINE_CALLOC(TrackEntry*, index + 1);
    if (state->tracksCount > 0) std::memcpy(tracks, state->tracks, sizeof(TrackEntry*) * state->tracksCount);
    SPINE_FREE(state->tracks);
    state->tracks = tracks;
    state->tracksCount = index + 1;
    return nullptr;
}

// The -1 last times mark an entry that has never been applied; AnimationState_SetAnimation tests
// nextTrackLast against -1. The cross-fade length comes from the mix table for last → animation,
// or is 0 when nothing plays before it.
TrackEntry* NewTrackEntry(AnimationState* state, int32_t trackIndex, Animation* animation, int32_t loop,
                          TrackEntry* last) {
    TrackEntry* entry = SPINE_NEW(TrackEntry);
    entry->trackIndex = trackIndex;
    entry->animation = animation;
    entry->loop = loop;
    entry->holdPrevious = 0;
    entry->eventThreshold = 0;
    entry->attachmentThreshold = 0;
    entry->drawOrderThreshold = 0;
    entry->animationStart = 0;
    entry->animationEnd = animation->duration;
    entry->animationLast = -1;
    entry->nextAnimationLast = -1;
    entry->delay = 0;
    entry->trackTime = 0;
    entry->trackLast = -1;
    entry->nextTrackLast = -1;
    entry->trackEnd = kNoTrackEnd;
    entry->timeScale = 1;
    entry->alpha = 1;
    entry->interruptAlpha = 1;
    entry->mixTime = 0;
    entry->mixDuration = last ? AnimationStateData_GetMix(state->data, last->animation, animation) : 0;
    entry->mixBlend = MixBlend::Replace;
    entry->timelineMode = IntArray_Create(kEntryArraysInitialCapacity);
    entry->timelineHoldMix = TrackEntryArray_Create(kEntryArraysInitialCapacity);
    return entry;
}

void DisposeNext(AnimationState* state, TrackEntry* entry) {
    // Only queues Dispose for each entry queued after this one; they are freed when the queue
    // drains.
    for (TrackEntry* next = entry->next; next; next = next->next) QueueDispose(state, next);
    entry->next = nullptr;
}

void SetCurrent(AnimationState* state, int32_t index, TrackEntry* current, int32_t interrupt) {
    // `from` is whatever occupied the slot before; it becomes the mixing-out entry of `current`.
    TrackEntry* from = ExpandToIndex(state, index);
    state->tracks[index] = current;
    if (from) {
        if (interrupt) QueueInterrupt(state, from);
        current->mixingFrom = from;
        from->mixingTo = current;
        current->mixTime = 0;
        // Interrupting a cross-fade: keep only the part of it that was shown.
        if (from->mixingFrom && from->mixDuration > 0) {
            // For example, an interrupted cross-fade at mixTime 0.1 of mixDuration 0.4 gives shown
            // 0.25, so the new entry's interruptAlpha is multiplied by 0.25.
            const float shown = from->mixTime / from->mixDuration;
            current->interruptAlpha *= shown < 1 ? shown : 1;
        }
        // A zero count makes the next application of `from` treat itself as a first frame and
        // reset its stored rotation totals.
        from->timelinesRotationCount = 0;
    }
    QueueStart(state, current);
}

// Walks the mixing-out chain below `to`; true when the whole chain has
// finished mixing out.
bool UpdateMixingFrom(AnimationState* state, TrackEntry* to, float delta) {
    // Recursion finishes the deepest (oldest) entry first, then commits this entry's last times
    // recorded by the previous apply.
    TrackEntry* from = to->mixingFrom;
    if (!from) return true;
    const bool finished = UpdateMixingFrom(state, from, delta);
    from->animationLast = from->nextAnimationLast;
    from->trackLast = from->nextTrackLast;
    // The fade into `to` is complete. `from` is unlinked only when the fade had no length or
    // `from` added no alpha on the last apply. Its own mixing-out entry is then relinked under
    // `to`, and `from` gets End.
    if (to->mixTime > 0 && to->mixTime >= to->mixDuration) {
        if (to->mixDuration == 0 || from->totalAlpha == 0) {
            to->mixingFrom = from->mixingFrom;
            if (from->mixingFrom) from->mixingFrom->mixingTo = to;
            to->interruptAlpha = from->interruptAlpha;
            QueueEnd(state, from);
        }
        return finished;
    }
    // While still fading, the outgoing entry keeps playing at its own time scale.
    from->trackTime += delta * from->timeScale;
    // A zero step still advances a cross-fade.
    to->mixTime += delta == 0 ? 0.001f : delta;
    return false;
}

// ---- timeline modes ----

bool AddPropertyId(AnimationState* state, int32_t id) {
    // A linear scan makes the first caller to claim an id the owner. True means newly added and
    // false means a lower or earlier entry already keys that property.
    for (int32_t i = 0; i < state->propertyIDsCount; ++i)
        if (state->propertyIDs[i] == id) return false;
    if (state->propertyIDsCount == state->propertyIDsCapacity) {
        // Growth to (count + 1) * 2, for example 128 to 258.
        const int32_t capacity = (state->propertyIDsCount + 1) * 2;
        state->propertyIDs = SPINE_REALLOC(state->propertyIDs, int32_t, capacity);
        state->propertyIDsCapacity = capacity;
    }
    state->propertyIDs[state->propertyIDsCount++] = id;
    return true;
}

bool HasTimeline(const TrackEntry* entry, int32_t id) {
    // Linear scan over the entry's timelines for one that keys the given property id.
    const Animation* animation = entry->animation;
    for (int32_t i = 0; i < animation->timelinesCount; ++i)
        if (Timeline_GetPropertyId(animation->timelines[i]) == id) return true;
    return false;
}

// Chooses per timeline how an entry is weighted while mixing out. Subsequent means another entry
// already claimed the property. First means no entry mixing in keys it, so it fades from setup.
// Hold means the entry mixing in keys it too, so it is held at full hold alpha. HoldMix means the
// hold fades with the mix of a later entry in the mixingTo chain that does not key it.
void ComputeHold(AnimationState* state, TrackEntry* entry) {
    TrackEntry* to = entry->mixingTo;
    Timeline** timelines = entry->animation->timelines;
    const int32_t n = entry->animation->timelinesCount;
    int32_t* mode = IntArray_SetSize(entry->timelineMode, n)->items;
    // Clearing before resizing leaves no stale holdMix pointers; the loop then nulls every slot.
    TrackEntryArray_Clear(entry->timelineHoldMix);
    TrackEntry** holdMix = TrackEntryArray_SetSize(entry->timelineHoldMix, n)->items;
    for (int32_t i = 0; i < n; ++i) holdMix[i] = nullptr;

    // When the entry mixing in asks to hold the previous one, every timeline is held, but the ids
    // are still registered so later entries see them as claimed.
    if (to && to->holdPrevious) {
        for (int32_t i = 0; i < n; ++i) {
            AddPropertyId(state, Timeline_GetPropertyId(timelines[i]));
            mode[i] = static_cast<int32_t>(TimelineMode::Hold);
        }
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t id = Timeline_GetPropertyId(timelines[i]);
        if (!AddPropertyId(state, id)) {
            mode[i] = static_cast<int32_t>(TimelineMode::Subsequent);
        } else if (!to || !HasTimeline(to, id)) {
            mode[i] = static_cast<int32_t>(TimelineMode::First);
        } else {
            mode[i] = static_cast<int32_t>(TimelineMode::Hold);
            // Skips further entries that also key the property. The first one that does not key it
            // turns the hold into HoldMix only if it is itself fading in (mixDuration > 0); the
            // search stops there either way.
            for (TrackEntry* next = to->mixingTo; next; next = next->mixingTo) {
                if (HasTimeline(next, id)) continue;
                if (next->mixDuration > 0) {
                    mode[i] = static_cast<int32_t>(TimelineMode::HoldMix);
                    holdMix[i] = next;
                }
                break;
            }
        }
    }
}

// Rebuilds the property ownership from scratch. Within each track it walks from the oldest
// mixing-out entry up to the current one, and tracks run in index order, so lower tracks and older
// entries claim properties first.
void AnimationsChanged(AnimationState* state) {
    state->animationsChanged = 0;
    state->propertyIDsCount = 0;
    for (int32_t i = 0; i < state->tracksCount; ++i) {
        TrackEntry* entry = state->tracks[i];
        if (!entry) continue;
        while (entry->mixingFrom) entry = entry->mixingFrom;
        do {
            // An additive entry that is mixing out to another keeps its previous modes; ModeOf
            // covers indices beyond their size.
            if (!entry->mixingTo || entry->mixBlend != MixBlend::Add) ComputeHold(state, entry);
            entry = entry->mixingTo;
        } while (entry);
    }
}

// Mended: an entry whose modes were never computed (one mixing out under an
// additive entry) would have its mode array read past its size; such
// timelines count as the first to key their property.
TimelineMode ModeOf(const TrackEntry* entry, int32_t k) {
    const IntArray* modes = entry->timelineMode;
    return k < modes->size ? static_cast<TimelineMode>(modes->items[k]) : TimelineMode::First;
}

// ---- applying ----

void ResizeRotations(TrackEntry* entry, int32_t timelineCount) {
    // Two floats per timeline: slot i holds the running rotation total and slot i + 1 the last
    // difference, both zeroed. At least one float is allocated so the pointer stays valid for an
    // animation with no timelines.
    const int32_t n = timelineCount * 2;
    entry->timelinesRotation = SPINE_REALLOC(entry->timelinesRotation, float, n > 0 ? n : 1);
    if (n > 0) std::memset(entry->timelinesRotation, 0, sizeof(float) * n);
    entry->timelinesRotationCount = n;
}

// The event timelines append to the scratch array without bounds; make room
// for every key of the animation before it is applied.
void EnsureEventRoom(AnimationState* state, const Animation* animation) {
    // The result is the current count plus every event timeline's key count; for example, count 0
    // and timelines with 3 and 5 keys need 8. The array only grows.
    int32_t needed = state->eventsCount;
    for (int32_t i = 0; i < animation->timelinesCount; ++i) {
        const Timeline* timeline = animation->timelines[i];
        if (timeline->type == TimelineType::Event) needed += static_cast<const EventTimeline*>(timeline)->framesCount;
    }
    if (needed <= state->eventsCapacity) return;
    state->events = SPINE_REALLOC(state->events, Event*, needed);
    state->eventsCapacity = needed;
}

void ApplyRotateTimeline(const Timeline* timeline, Skeleton* skeleton, float time, float alpha, MixBlend blend,
                         float* timelinesRotation, int32_t i, bool firstFrame) {
    // A first frame restarts the accumulated total, so the mix starts from the shortest turn.
    if (firstFrame) timelinesRotation[i] = 0;
    // At full alpha the timeline is applied directly, and the rotation bookkeeping is not updated.
    if (alpha == 1) {
        Timeline_Apply(timeline, skeleton, 0, time, nullptr, nullptr, 1, blend, MixDirection::In);
        return;
    }
    const RotateTimeline* rotate = static_cast<const RotateTimeline*>(timeline);
    // Mended: a rotate timeline read from an empty keyframe array had its
    // first key read from no keys when mixed; like any timeline without keys
    // it now does nothing.
    if (rotate->framesCount == 0) return;
    const float* frames = rotate->frames;
    Bone* bone = skeleton->bones[rotate->index];
    const float setup = bone->data->rotation;
    // Before the first key only the setup blend touches the bone, resetting it to setup.
    if (BeforeFirstKey(time, frames[0])) {
        if (blend == MixBlend::Setup) bone->rotation = setup;
        return;
    }
    float r2;
    // Frames hold a time followed by its rotation. Past the last key the target is the setup
    // rotation plus the last key's value.
    if (time >= frames[rotate->framesCount - kRotateEntries]) {
        r2 = setup + frames[rotate->framesCount - 1];
    } else {
        const int32_t frame = Timeline_BinarySearch(frames, rotate->framesCount, time, kRotateEntries);
        const float prevRotation = frames[frame - 1];
        const float frameTime = frames[frame];
        // Percent through the segment between the previous key time and the found key time. For
        // example, key times 0 and 1 at time 0.25 give 1 - (0.25 - 1) / (0 - 1) = 0.25, which is
        // then shaped by the curve.
        const float percent = CurveTimeline_GetCurvePercent(
            rotate, (frame >> 1) - 1, 1 - (time - frameTime) / (frames[frame - kRotateEntries] - frameTime));
        // Wrapping the key-to-key change makes the interpolation take the shorter way round.
        r2 = WrapDegrees(frames[frame + 1] - prevRotation);
        r2 = prevRotation + r2 * percent + setup;
        r2 = WrapDegrees(r2);
    }

    // The mix starts from setup for the setup blend, otherwise from the bone's current rotation.
    const float r1 = blend == MixBlend::Setup ? setup : bone->rotation;
    float total;
    const float diff = WrapDegrees(r2 - r1);
    // No difference this frame: keep the stored total so the direction chosen earlier persists.
    if (diff == 0) {
        total = timelinesRotation[i];
    } else {
        float lastTotal, lastDiff;
        if (firstFrame) {
            lastTotal = 0;
            lastDiff = diff;
        } else {
            lastTotal = timelinesRotation[i];
            lastDiff = timelinesRotation[i + 1];
        }
        const bool current = diff > 0;
        bool dir = lastTotal >= 0;
        // The difference changed sign without crossing the opposite side:
        // keep the direction the bone was turning in.
        if (Sign(lastDiff) != Sign(diff) && std::fabs(lastDiff) <= 90) {
            if (std::fabs(lastTotal) > 180) lastTotal += 360 * Sign(lastTotal);
            dir = current;
        }
        // Keeps the whole turns already in lastTotal and adds the new difference. For example,
        // lastTotal 370 and diff 20 give 20 + 370 - 10 = 380. When the remembered direction
        // disagrees with the current sign, a full turn is added to keep turning the same way.
        total = diff + lastTotal - std::fmod(lastTotal, 360.0f);
        if (dir != current) total += 360 * Sign(lastTotal);
        timelinesRotation[i] = total;
    }
    timelinesRotation[i + 1] = diff;
    // The applied rotation moves only `alpha` of the accumulated total away from r1.
    bone->rotation = WrapDegrees(r1 + total * alpha);
}

// Queues the events collected in the scratch array during this apply, with a Complete placed
// between events from before the end of the cycle and those after it wrapped. trackLastWrapped is
// the previous track time folded into one cycle.
void QueueEvents(AnimationState* state, TrackEntry* entry, float animationTime) {
    const float animationStart = entry->animationStart, animationEnd = entry->animationEnd;
    const float duration = animationEnd - animationStart;
    const float trackLastWrapped = std::fmod(entry->trackLast, duration);
    Event** events = state->events;
    const int32_t n = state->eventsCount;

    // Events before the end of the animation (wrapped ones come after the
    // completion).
    int32_t i = 0;
    for (; i < n; ++i) {
        Event* event = events[i];
        // Collected events come in time order within a cycle. The first one earlier than the
        // previous position belongs to the next cycle, so the first loop stops there.
        if (event->time < trackLastWrapped) break;
        if (event->time > animationEnd) continue;
        QueueEvent(state, entry, event);
    }

    bool complete;
    if (entry->loop)
        complete = duration == 0 || trackLastWrapped > std::fmod(entry->trackTime, duration);
    else
        complete = animationTime >= animationEnd && entry->animationLast < animationEnd;
    if (complete) QueueComplete(state, entry);

    for (; i < n; ++i) {
        Event* event = events[i];
        if (event->time < animationStart) continue;
        QueueEvent(state, entry, event);
    }
}

// Applies the outgoing entries of `to`, oldest first through recursion, so newer ones blend over
// older ones. Returns how far the fade into `to` has gone, from 0 to 1.
float ApplyMixingFrom(AnimationState* state, TrackEntry* to, Skeleton* skeleton, MixBlend blend) {
    TrackEntry* from = to->mixingFrom;
    if (from->mixingFrom) ApplyMixingFrom(state, from, skeleton, blend);

    float mix;
    // A fade with no length counts as complete; the blend on track 0 switches from First to Setup.
    if (to->mixDuration == 0) {
        mix = 1;
        if (blend == MixBlend::First) blend = MixBlend::Setup;
    } else {
        mix = to->mixTime / to->mixDuration;
        if (mix > 1) mix = 1;
        // On other tracks the outgoing entry blends with its own mixBlend.
        if (blend != MixBlend::First) blend = from->mixBlend;
    }

    // Events, attachments and draw order from the outgoing entry are used only while the fade is
    // below that entry's threshold. For example, eventThreshold 0.5 at mix 0.3 still collects
    // events; a threshold of 0 never does.
    Event** events = mix < from->eventThreshold ? state->events : nullptr;
    const bool attachments = mix < from->attachmentThreshold;
    const bool drawOrder = mix < from->drawOrderThreshold;
    const float animationLast = from->animationLast;
    const float animationTime = TrackEntry_GetAnimationTime(from);
    const int32_t n = from->animation->timelinesCount;
    Timeline** timelines = from->animation->timelines;
    const float alphaHold = from->alpha * to->interruptAlpha;
    // For example, alpha 1, interruptAlpha 1 and mix 0.25 give alphaHold 1 and alphaMix 0.75.
    const float alphaMix = alphaHold * (1 - mix);
    if (events) {
        // Growing may move the scratch array, so the pointer is read again afterwards.
        EnsureEventRoom(state, from->animation);
        events = state->events;
    }

    // Additive mixing applies every timeline at the fading alpha, without modes or rotation
    // bookkeeping.
    if (blend == MixBlend::Add) {
        for (int32_t i = 0; i < n; ++i)
            Timeline_Apply(timelines[i], skeleton, animationLast, animationTime, events, &state->eventsCount, alphaMix,
                           blend, MixDirection::Out);
    } else {
        const bool firstFrame = from->timelinesRotationCount == 0;
        if (firstFrame) ResizeRotations(from, n);
        from->totalAlpha = 0;
        for (int32_t i = 0; i < n; ++i) {
            const Timeline* timeline = timelines[i];
            MixBlend timelineBlend;
            float alpha;
            switch (ModeOf(from, i)) {
                case TimelineMode::Subsequent:
                    // Attachment and draw-order timelines owned by another entry are skipped
                    // unless their threshold allows them.
                    if (!attachments && timeline->type == TimelineType::Attachment) continue;
                    if (!drawOrder && timeline->type == TimelineType::DrawOrder) continue;
                    timelineBlend = blend;
                    alpha = alphaMix;
                    break;
                case TimelineMode::First:
                    timelineBlend = MixBlend::Setup;
                    alpha = alphaMix;
                    break;
                case TimelineMode::Hold:
                    timelineBlend = MixBlend::Setup;
                    alpha = alphaHold;
                    break;
                default: {
                    timelineBlend = MixBlend::Setup;
                    const TrackEntry* holdMix = from->timelineHoldMix->items[i];
                    // The hold fades with the remaining part of the later entry's fade. For
                    // example, mixTime 0.3 of 1.0 leaves 0.7, clamped at 0; no such entry keeps
                    // the full hold.
                    const float rest = holdMix ? 1 - holdMix->mixTime / holdMix->mixDuration : 1;
                    alpha = alphaHold * (rest > 0 ? rest : 0);
                    break;
                }
            }
            // The sum lets UpdateMixingFrom drop an outgoing entry that contributed nothing.
            from->totalAlpha += alpha;
            if (timeline->type == TimelineType::Rotate)
                ApplyRotateTimeline(timeline, skeleton, animationTime, alpha, timelineBlend, from->timelinesRotation,
                                    i << 1, firstFrame);
            else
                Timeline_Apply(timeline, skeleton, animationLast, animationTime, events, &state->eventsCount, alpha,
                               timelineBlend, MixDirection::Out);
        }
    }

    // Events of an outgoing entry are queued only for a fade with length, but the scratch count is
    // always cleared. The next times are committed by the following update.
    if (to->mixDuration > 0) QueueEvents(state, from, animationTime);
    state->eventsCount = 0;
    from->nextAnimationLast = animationTime;
    from->nextTrackLast = from->trackTime;
    return mix;
}

// Frees the entries of a slot (state disposal): along the next chain, each
// entry's mixing-out chain first, then the entry.
void DisposeTrackEntries(AnimationState* state, TrackEntry* entry) {
    while (entry) {
        TrackEntry* next = entry->next;
        TrackEntry* from = entry->mixingFrom;
        while (from) {
            TrackEntry* nextFrom = from->mixingFrom;
            // Dispose for a mixing-out entry is delivered through the listener of the slot entry
            // it hangs under, not its own.
            Notify(state, entry->listener, AnimationEventType::Dispose, from, nullptr);
            TrackEntry_Dispose(from);
            from = nextFrom;
        }
        Notify(state, entry->listener, AnimationEventType::Dispose, entry, nullptr);
        TrackEntry_Dispose(entry);
        entry = next;
    }
}

}  // namespace

// ---- the mix table ----

AnimationStateData* AnimationStateData_Create(SkeletonData* skeletonData) {
    // Starts with no pairs and a default mix of 0 seconds.
    AnimationStateData* self = SPINE_NEW(AnimationStateData);
    self->skeletonData = skeletonData;
    self->defaultMix = 0;
    self->entries = nullptr;
    return self;
}

// Accepts null. Frees both levels of the pair lists but not the animations they point to.
void AnimationStateData_Dispose(AnimationStateData* self) {
    if (!self) return;
    AnimationStateDataFromEntry* from = self->entries;
    while (from) {
        AnimationStateDataToEntry* to = from->toEntries;
        while (to) {
            AnimationStateDataToEntry* nextTo = to->next;
            SPINE_FREE(to);
            to = nextTo;
        }
        AnimationStateDataFromEntry* nextFrom = from->next;
        SPINE_FREE(from);
        from = nextFrom;
    }
    SPINE_FREE(self);
}

// Updates an existing from → to pair in place. Otherwise it adds a new pair, inserting new from
// and to records at the head of their lists.
void AnimationStateData_SetMix(AnimationStateData* self, Animation* from, Animation* to, float duration) {
    AnimationStateDataFromEntry* fromEntry = self->entries;
    while (fromEntry && fromEntry->animation != from) fromEntry = fromEntry->next;
    if (fromEntry) {
        for (AnimationStateDataToEntry* toEntry = fromEntry->toEntries; toEntry; toEntry = toEntry->next) {
            if (toEntry->animation == to) {
                toEntry->duration = duration;
                return;
            }
        }
    } else {
        fromEntry = SPINE_NEW(AnimationStateDataFromEntry);
        fromEntry->animation = from;
        fromEntry->next = self->entries;
        self->entries = fromEntry;
    }
    AnimationStateDataToEntry* toEntry = SPINE_NEW(AnimationStateDataToEntry);
    toEntry->animation = to;
    toEntry->duration = duration;
    toEntry->next = fromEntry->toEntries;
    fromEntry->toEntries = toEntry;
}

void AnimationStateData_SetMixByName(AnimationStateData* self, const char* fromName, const char* toName,
                                     float duration) {
    Animation* from = SkeletonData_FindAnimation(self->skeletonData, fromName);
    // Does nothing when either name is not found in the skeleton data.
    if (!from) return;
    Animation* to = SkeletonData_FindAnimation(self->skeletonData, toName);
    if (!to) return;
    AnimationStateData_SetMix(self, from, to, duration);
}

// The first matching from record decides; any missing pair falls back to defaultMix.
float AnimationStateData_GetMix(const AnimationStateData* self, const Animation* from, const Animation* to) {
    for (const AnimationStateDataFromEntry* fromEntry = self->entries; fromEntry; fromEntry = fromEntry->next) {
        if (fromEntry->animation != from) continue;
        for (const AnimationStateDataToEntry* toEntry = fromEntry->toEntries; toEntry; toEntry = toEntry->next)
            if (toEntry->animation == to) return toEntry->duration;
    }
    return self->defaultMix;
}

// ---- entries ----

float TrackEntry_GetAnimationTime(const TrackEntry* self) {
    // A looping entry folds track time into one cycle. For example, start 1, end 3 and trackTime 5
    // give fmod(5, 2) + 1 = 2. A zero-length loop stays at its start.
    if (self->loop) {
        const float duration = self->animationEnd - self->animationStart;
        if (duration == 0) return self->animationStart;
        return std::fmod(self->trackTime, duration) + self->animationStart;
    }
    const float time = self->trackTime + self->animationStart;
    // A non-looping entry clamps at its end; the same numbers give 6, clamped to 3.
    return time < self->animationEnd ? time : self->animationEnd;
}

// ---- the state ----

AnimationState* AnimationState_Create(AnimationStateData* data) {
    // The shared empty animation has zero duration and serves every empty entry of every state.
    if (!s_EmptyAnimation) s_EmptyAnimation = Animation_Create("<empty>", 0);
    AnimationState* self = SPINE_NEW(AnimationState);
    self->data = data;
    self->timeScale = 1;
    self->eventsCount = 0;
    self->eventsCapacity = kAnimationStateEventsCapacity;
    self->events = SPINE_CALLOC(Event*, kAnimationStateEventsCapacity);
    self->queue = EventQueue_Create(self);
    self->propertyIDsCapacity = kPropertyIdsInitialCapacity;
    self->propertyIDs = SPINE_CALLOC(int32_t, kPropertyIdsInitialCapacity);
    self->propertyIDsCount = 0;
    return self;
}

void AnimationState_Dispose(AnimationState* self) {
    if (!self) return;
    // Slot entries go first. Then End and Dispose items still in the queue free entries that are
    // already off the tracks, stepping three slots over Event items and two over others.
    for (int32_t i = 0; i < self->tracksCount; ++i) DisposeTrackEntries(self, self->tracks[i]);
    // Mended: entries already taken off the tracks whose End or Dispose was
    // still waiting (a state disposed while its queue could not drain) were
    // never freed.
    EventQueue* queue = self->queue;
    for (int32_t i = 0; i < queue->objectsCount;) {
        const auto type = static_cast<AnimationEventType>(queue->objects[i].type);
        if (type == AnimationEventType::End || type == AnimationEventType::Dispose)
            TrackEntry_Dispose(queue->objects[i + 1].entry);
        i += type == AnimationEventType::Event ? 3 : 2;
    }
    SPINE_FREE(self->tracks);
    EventQueue_Dispose(queue);
    SPINE_FREE(self->events);
    SPINE_FREE(self->propertyIDs);
    SPINE_FREE(self);
}

// States must no longer play the empty animation; a state created afterwards makes a new one.
void AnimationState_DisposeStatics() {
    if (s_EmptyAnimation) Animation_Dispose(s_EmptyAnimation);
    s_EmptyAnimation = nullptr;
}

void AnimationState_Update(AnimationState* self, float delta) {
    // A track's step is the state's scaled delta times the entry's own time scale.
    delta *= self->timeScale;
    const int32_t count = self->tracksCount;
    for (int32_t i = 0; i < count; ++i) {
        TrackEntry* current = self->tracks[i];
        if (!current) continue;
        current->animationLast = current->nextAnimationLast;
        current->trackLast = current->nextTrackLast;
        float currentDelta = delta * current->timeScale;

        // A delay is consumed first, and the entry advances only by what is left. For example,
        // delay 0.1 and a step of 0.3 leave a delay of -0.2, so the step becomes 0.2.
        if (current->delay > 0) {
            current->delay -= currentDelta;
            if (current->delay > 0) continue;
            currentDelta = -current->delay;
            current->delay = 0;
        }

        TrackEntry* next = current->next;
        if (next) {
            // The next entry starts once this one has played past its delay.
            const float nextTime = current->trackLast - next->delay;
            if (nextTime >= 0) {
                next->delay = 0;
                // The next entry starts with the overshoot converted to its own time. For example,
                // trackLast 2.5, next delay 2 and time scales 1 give 0.5 + delta. Its fresh mixing
                // chain also gets this step's mix time.
                next->trackTime = (nextTime / current->timeScale + delta) * next->timeScale;
                current->trackTime += currentDelta;
                SetCurrent(self, i, next, 1);
                while (next->mixingFrom) {
                    next->mixTime += delta;
                    next = next->mixingFrom;
                }
                continue;
            }
        } else if (current->trackLast >= current->trackEnd && !current->mixingFrom) {
            self->tracks[i] = nullptr;
            QueueEnd(self, current);
            DisposeNext(self, current);
            continue;
        }
        // UpdateMixingFrom returning true means every outgoing entry has finished, so the whole
        // chain is unlinked and each entry gets End.
        if (current->mixingFrom && UpdateMixingFrom(self, current, delta)) {
            // Every entry being mixed out has finished.
            TrackEntry* from = current->mixingFrom;
            current->mixingFrom = nullptr;
            if (from) from->mixingTo = nullptr;
            while (from) {
                QueueEnd(self, from);
                from = from->mixingFrom;
            }
        }
        current->trackTime += currentDelta;
    }
    // Notifications from every track are delivered once, after all tracks have advanced.
    Drain(self);
}

int32_t AnimationState_Apply(AnimationState* self, Skeleton* skeleton) {
    // Modes are recomputed only after a Start or End since the last apply.
    if (self->animationsChanged) AnimationsChanged(self);
    bool applied = false;
    for (int32_t i = 0; i < self->tracksCount; ++i) {
        TrackEntry* current = self->tracks[i];
        if (!current || current->delay > 0) continue;
        applied = true;
        // Track 0 uses First blending; higher tracks use each entry's own mixBlend.
        const MixBlend blend = i == 0 ? MixBlend::First : current->mixBlend;

        // The entry's alpha is scaled by how far its fade in has gone.
        float mix = current->alpha;
        if (current->mixingFrom)
            mix *= ApplyMixingFrom(self, current, skeleton, blend);
        else if (current->trackTime >= current->trackEnd && !current->next)
            mix = 0;  // the last application returns to the setup pose

        const float animationLast = current->animationLast;
        const float animationTime = TrackEntry_GetAnimationTime(current);
        const int32_t n = current->animation->timelinesCount;
        Timeline** timelines = current->animation->timelines;
        // Room for this animation's event keys is made before any timeline can append to the
        // scratch array.
        EnsureEventRoom(self, current->animation);
        // Track 0 at full weight, or additive, applies every timeline directly. Otherwise each
        // timeline gets a blend from its mode, and rotations use the accumulated-turn mixing.
        if (i == 0 && (mix == 1 || blend == MixBlend::Add)) {
            for (int32_t k = 0; k < n; ++k)
                Timeline_Apply(timelines[k], skeleton, animationLast, animationTime, self->events, &self->eventsCount,
                               mix, blend, MixDirection::In);
        } else {
            const bool firstFrame = current->timelinesRotationCount == 0;
            if (firstFrame) ResizeRotations(current, n);
            for (int32_t k = 0; k < n; ++k) {
                const Timeline* timeline = timelines[k];
                const MixBlend timelineBlend =
                    ModeOf(current, k) == TimelineMode::Subsequent ? blend : MixBlend::Setup;
                if (timeline->type == TimelineType::Rotate)
                    ApplyRotateTimeline(timeline, skeleton, animationTime, mix, timelineBlend,
                                        current->timelinesRotation, k << 1, firstFrame);
                else
                    Timeline_Apply(timeline, skeleton, animationLast, animationTime, self->events, &self->eventsCount,
                                   mix, timelineBlend, MixDirection::In);
            }
        }
        QueueEvents(self, current, animationTime);
        self->eventsCount = 0;
        current->nextAnimationLast = animationTime;
        current->nextTrackLast = current->trackTime;
    }
    Drain(self);
    // Returns -1 when any track was applied and 0 when none was.
    return applied ? -1 : 0;
}

void AnimationState_ClearTracks(AnimationState* self) {
    // Draining is held off so every notification from every track is delivered once at the end.
    // The caller's previous setting is restored.
    const int32_t oldDrainDisabled = self->queue->drainDisabled;
    self->queue->drainDisabled = 1;
    for (int32_t i = 0, n = self->tracksCount; i < n; ++i) AnimationState_ClearTrack(self, i);
    // The tracks array is kept but counted empty; ExpandToIndex replaces it on the next set or
    // add.
    self->tracksCount = 0;
    self->queue->drainDisabled = oldDrainDisabled;
    Drain(self);
}

// Ends the current entry and its whole mixing chain, unlinking them, and disposes the entries
// queued after it. Drain then frees them.
void AnimationState_ClearTrack(AnimationState* self, int32_t trackIndex) {
    // Mended: a negative index read before the tracks array.
    if (trackIndex < 0 || trackIndex >= self->tracksCount) return;
    TrackEntry* current = self->tracks[trackIndex];
    if (!current) return;
    QueueEnd(self, current);
    DisposeNext(self, current);
    TrackEntry* entry = current;
    for (;;) {
        TrackEntry* from = entry->mixingFrom;
        if (!from) break;
        QueueEnd(self, from);
        entry->mixingFrom = nullptr;
        entry->mixingTo = nullptr;
        entry = from;
    }
    self->tracks[current->trackIndex] = nullptr;
    Drain(self);
}

TrackEntry* AnimationState_SetAnimation(AnimationState* self, int32_t trackIndex, Animation* animation, int32_t loop) {
    // Mended: a missing animation (a name that was not found) or a negative
    // track made an entry that read through null or wrote before the tracks.
    if (!animation || trackIndex < 0) return nullptr;
    int32_t interrupt = 1;
    TrackEntry* current = ExpandToIndex(self, trackIndex);
    if (current) {
        // An entry set but never applied is replaced outright. The slot falls back to the entry it
        // was mixing from, and the new entry mixes from that without an extra Interrupt.
        if (current->nextTrackLast == -1) {
            // Never applied: replace it outright, mixing from what it was
            // mixing from.
            self->tracks[trackIndex] = current->mixingFrom;
            QueueInterrupt(self, current);
            QueueEnd(self, current);
            DisposeNext(self, current);
            current = current->mixingFrom;
            interrupt = 0;
        } else {
            DisposeNext(self, current);
        }
    }
    // Uses the remaining current entry, if any, to look up the cross-fade length in the mix table.
    TrackEntry* entry = NewTrackEntry(self, trackIndex, animation, loop, current);
    SetCurrent(self, trackIndex, entry, interrupt);
    Drain(self);
    // The returned entry stays valid until its Dispose notification has been delivered.
    return entry;
}

TrackEntry* AnimationState_SetAnimationByName(AnimationState* self, int32_t trackIndex, const char* animationName,
                                              int32_t loop) {
    // A name that is not found gives a null animation, so the set returns null.
    Animation* animation = SkeletonData_FindAnimation(self->data->skeletonData, animationName);
    return AnimationState_SetAnimation(self, trackIndex, animation, loop);
}

TrackEntry* AnimationState_AddAnimation(AnimationState* self, int32_t trackIndex, Animation* animation, int32_t loop,
                                        float delay) {
    if (!animation || trackIndex < 0) return nullptr;  // Mended: as in set
    // Finds the last entry queued on the track, or null when the track is empty or new.
    TrackEntry* last = ExpandToIndex(self, trackIndex);
    if (last)
        while (last->next) last = last->next;
    TrackEntry* entry = NewTrackEntry(self, trackIndex, animation, loop, last);
    // An empty track starts the entry right away.
    if (!last) {
        SetCurrent(self, trackIndex, entry, 1);
        Drain(self);
    } else {
        last->next = entry;
        // A non-positive delay is taken as an offset from when `last` ends, in `last`'s track
        // time, minus the cross-fade. For example, a loop of duration 2 at trackTime 3.5 ends its
        // cycle at 4; with a mix of 0.2 the delay becomes 3.8.
        if (delay <= 0) {
            const float duration = last->animationEnd - last->animationStart;
            if (duration != 0) {
                if (last->loop)
                    delay += duration * static_cast<float>(1 + static_cast<int32_t>(last->trackTime / duration));
                else
                    delay += duration > last->trackTime ? duration : last->trackTime;
                delay -= AnimationStateData_GetMix(self->data, last->animation, animation);
            } else {
                // A zero-length `last` makes the entry start at `last`'s current track time, and
                // the given offset is discarded.
                delay = last->trackTime;
            }
        }
    }
    entry->delay = delay;
    return entry;
}

TrackEntry* AnimationState_AddAnimationByName(AnimationState* self, int32_t trackIndex, const char* animationName,
                                              int32_t loop, float delay) {
    // A name that is not found gives a null animation, so the add returns null.
    Animation* animation = SkeletonData_FindAnimation(self->data->skeletonData, animationName);
    return AnimationState_AddAnimation(self, trackIndex, animation, loop, delay);
}

TrackEntry* AnimationState_SetEmptyAnimation(AnimationState* self, int32_t trackIndex, float mixDuration) {
    TrackEntry* entry = AnimationState_SetAnimation(self, trackIndex, s_EmptyAnimation, 0);
    if (!entry) return nullptr;
    // The given fade length overrides the mix table, and the entry ends once the fade is done.
    entry->mixDuration = mixDuration;
    entry->trackEnd = mixDuration;
    return entry;
}

TrackEntry* AnimationState_AddEmptyAnimation(AnimationState* self, int32_t trackIndex, float mixDuration,
                                             float delay) {
    // A non-positive delay is moved earlier by the fade length, so the fade to empty ends where
    // `last` ends.
    if (delay <= 0) delay -= mixDuration;
    TrackEntry* entry = AnimationState_AddAnimation(self, trackIndex, s_EmptyAnimation, 0, delay);
    if (!entry) return nullptr;
    entry->mixDuration = mixDuration;
    entry->trackEnd = mixDuration;
    return entry;
}

void AnimationState_SetEmptyAnimations(AnimationState* self, float mixDuration) {
    // Drain is held off across all tracks, so notifications are delivered once at the end.
    const int32_t oldDrainDisabled = self->queue->drainDisabled;
    self->queue->drainDisabled = 1;
    for (int32_t i = 0; i < self->tracksCount; ++i) {
        TrackEntry* current = self->tracks[i];
        if (current) AnimationState_SetEmptyAnimation(self, current->trackIndex, mixDuration);
    }
    self->queue->drainDisabled = oldDrainDisabled;
    Drain(self);
}

TrackEntry* AnimationState_GetCurrent(const AnimationState* self, int32_t trackIndex) {
    // Any out-of-range index gives null rather than an error.
    if (trackIndex < 0 || trackIndex >= self->tracksCount) return nullptr;
    return self->tracks[trackIndex];
}

// Drops pending notifications without delivering them.
void AnimationState_ClearListenerNotifications(AnimationState* self) { self->queue->objectsCount = 0; }

// Notifications accumulate while disabled; enabling does not drain, so delivery waits for the next
// call that drains.
void AnimationState_DisableQueue(AnimationState* self) { self->queue->drainDisabled = 1; }

void AnimationState_EnableQueue(AnimationState* self) { self->queue->drainDisabled = 0; }
