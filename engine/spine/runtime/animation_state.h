// The animation state: numbered tracks of animations played on a skeleton,
// with queued follow-up entries, cross-fades out of replaced entries, and
// start / interrupt / end / complete / dispose / user-event notifications
// delivered to listeners once the state is consistent again. The mix table
// (AnimationStateData) says how long to cross-fade between two animations.
//
// Each frame the owner calls AnimationState_Update with the time step, then
// AnimationState_Apply to pose the skeleton. Entries are freed only when
// their Dispose notification is drained, or with the state.
#pragma once

#include <cstdint>

#include "engine/spine/runtime/animation.h"
#include "engine/spine/runtime/arrays.h"

struct Event;
struct Skeleton;
struct SkeletonData;

// ---- the mix table ----

struct AnimationStateDataToEntry {
    Animation* animation;  // the "to" animation (not owned)
    float duration;        // seconds
    AnimationStateDataToEntry* next;
};

struct AnimationStateDataFromEntry {
    Animation* animation;  // the "from" animation (not owned)
    AnimationStateDataToEntry* toEntries;  // newest first
    AnimationStateDataFromEntry* next;
};

struct AnimationStateData {
    SkeletonData* skeletonData;  // not owned
    float defaultMix;            // seconds, 0 after creation
    AnimationStateDataFromEntry* entries;  // newest first
};

AnimationStateData* AnimationStateData_Create(SkeletonData* skeletonData);
// Frees every entry and the table, not the skeleton data.
void AnimationStateData_Dispose(AnimationStateData* self);
void AnimationStateData_SetMix(AnimationStateData* self, Animation* from, Animation* to, float duration);
// Nothing when either name names no animation of the skeleton data.
void AnimationStateData_SetMixByName(AnimationStateData* self, const char* fromName, const char* toName,
                                     float duration);
// The duration set for the pair, else the default mix.
float AnimationStateData_GetMix(const AnimationStateData* self, const Animation* from, const Animation* to);

// ---- track entries ----

enum class TimelineMode : int32_t { Subsequent = 0, First = 1, Hold = 2, HoldMix = 3 };

enum class AnimationEventType : int32_t { Start = 0, Interrupt = 1, End = 2, Complete = 3, Dispose = 4, Event = 5 };

struct AnimationState;
struct TrackEntry;

using AnimationStateListener = void (*)(AnimationState* state, AnimationEventType type, TrackEntry* entry,
                                        Event* event);

struct TrackEntry {
    Animation* animation;  // not owned
    TrackEntry* next;        // queued to follow on the same track
    TrackEntry* mixingFrom;  // the entry this one cross-fades out of
    TrackEntry* mixingTo;    // the entry cross-fading out of this one
    AnimationStateListener listener;
    int32_t trackIndex;
    int32_t loop;
    int32_t holdPrevious;
    float eventThreshold, attachmentThreshold, drawOrderThreshold;
    float animationStart, animationEnd;
    float animationLast, nextAnimationLast;  // -1 at creation
    float delay;
    float trackTime;
    float trackLast, nextTrackLast;  // -1 at creation; nextTrackLast -1: never applied
    float trackEnd;
    float timeScale;
    float alpha;
    float mixTime;
    float mixDuration;
    float interruptAlpha;
    float totalAlpha;
    MixBlend mixBlend;
    IntArray* timelineMode;             // one TimelineMode per timeline
    TrackEntryArray* timelineHoldMix;   // one entry (or none) per timeline
    float* timelinesRotation;           // two floats per timeline
    int32_t timelinesRotationCount;     // 0: the first frame of a mix
    void* rendererObject;
    void* userData;
};

// The time within the animation the entry is at (wrapped when it loops).
float TrackEntry_GetAnimationTime(const TrackEntry* self);

// ---- the state ----

struct EventQueueItem {
    union {
        int32_t type;
        TrackEntry* entry;
        Event* event;
    };
};

struct EventQueue {
    AnimationState* state;
    EventQueueItem* objects;
    int32_t objectsCount;
    int32_t objectsCapacity;  // 16 at creation, doubled when full
    int32_t drainDisabled;
};

constexpr int32_t kAnimationStateEventsCapacity = 128;

struct AnimationState {
    AnimationStateData* data;  // not owned
    int32_t tracksCount;
    TrackEntry** tracks;  // slots may be empty
    AnimationStateListener listener;
    float timeScale;
    void* rendererObject;
    void* userData;
    int32_t eventsCount;
    Event** events;  // the events the timelines fire while one entry is applied
    int32_t eventsCapacity;  // kAnimationStateEventsCapacity, more for animations with more keys
    EventQueue* queue;
    int32_t* propertyIDs;
    int32_t propertyIDsCount;
    int32_t propertyIDsCapacity;
    int32_t animationsChanged;
};

AnimationState* AnimationState_Create(AnimationStateData* data);
// Frees every entry (with Dispose notifications), the tracks, the queue and
// the state.
void AnimationState_Dispose(AnimationState* self);
// Disposes the shared empty animation.
void AnimationState_DisposeStatics();

void AnimationState_Update(AnimationState* self, float delta);
// -1 when at least one track was applied, else 0.
int32_t AnimationState_Apply(AnimationState* self, Skeleton* skeleton);

void AnimationState_ClearTracks(AnimationState* self);
void AnimationState_ClearTrack(AnimationState* self, int32_t trackIndex);

TrackEntry* AnimationState_SetAnimation(AnimationState* self, int32_t trackIndex, Animation* animation, int32_t loop);
TrackEntry* AnimationState_SetAnimationByName(AnimationState* self, int32_t trackIndex, const char* animationName,
                                              int32_t loop);
TrackEntry* AnimationState_AddAnimation(AnimationState* self, int32_t trackIndex, Animation* animation, int32_t loop,
                                        float delay);
TrackEntry* AnimationState_AddAnimationByName(AnimationState* self, int32_t trackIndex, const char* animationName,
                                              int32_t loop, float delay);
TrackEntry* AnimationState_SetEmptyAnimation(AnimationState* self, int32_t trackIndex, float mixDuration);
TrackEntry* AnimationState_AddEmptyAnimation(AnimationState* self, int32_t trackIndex, float mixDuration,
                                             float delay);
void AnimationState_SetEmptyAnimations(AnimationState* self, float mixDuration);

// The slot's entry; null when the index is at or past the tracks count.
TrackEntry* AnimationState_GetCurrent(const AnimationState* self, int32_t trackIndex);

void AnimationState_ClearListenerNotifications(AnimationState* self);
void AnimationState_DisableQueue(AnimationState* self);
void AnimationState_EnableQueue(AnimationState* self);
