#include "engine/spine/runtime/animation_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/spine/runtime/animation.h"
#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/bone_data.h"
#include "engine/spine/runtime/event.h"
#include "engine/spine/runtime/event_data.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/skeleton_data.h"
#include "engine/spine/runtime/skeleton_json.h"
#include "engine/spine/runtime/slot.h"
#include "tests/spine/spine_runtime_support.h"

namespace spine_animation_state_test {

namespace {

using spine_test_support::CountingAllocTest;
using spine_test_support::g_LiveBlocks;

// One bone "arm" under the root, one slot with two bounding boxes, and
// animations: "turn" (2 s, arm 0 -> 90 degrees, events at 0.5 and 1.5 s),
// "up" (1 s, arm held at 90, x held at 10), "flip" (1 s, slot shows "b",
// event at 0.25 s), "zero" (no keys, duration 0), "swing" (1 s, arm 170 ->
// 190 degrees).
const char kSkeleton[] = R"({
 'bones': [{'name': 'root'}, {'name': 'arm', 'parent': 'root'}],
 'slots': [{'name': 'body', 'bone': 'arm', 'attachment': 'a'}],
 'skins': {'default': {'body': {
   'a': {'type': 'boundingbox', 'vertexCount': 3, 'vertices': [0, 0, 1, 0, 0, 1]},
   'b': {'type': 'boundingbox', 'vertexCount': 3, 'vertices': [0, 0, 2, 0, 0, 2]}
 }}},
 'events': {'step': {'int': 1}},
 'animations': {
  'turn': {
   'bones': {'arm': {'rotate': [{'time': 0, 'angle': 0}, {'time': 2, 'angle': 90}]}},
   'events': [{'time': 0.5, 'name': 'step'}, {'time': 1.5, 'name': 'step', 'int': 2}]
  },
  'up': {'bones': {'arm': {'rotate': [{'time': 0, 'angle': 90}, {'time': 1, 'angle': 90}],
                           'translate': [{'time': 0, 'x': 10, 'y': 0}, {'time': 1, 'x': 10, 'y': 0}]}}},
  'flip': {
   'slots': {'body': {'attachment': [{'time': 0, 'name': 'b'}]}},
   'bones': {'arm': {'rotate': [{'time': 0, 'angle': 0}, {'time': 1, 'angle': 0}]}},
   'events': [{'time': 0.25, 'name': 'step', 'int': 3}]
  },
  'zero': {},
  'swing': {'bones': {'arm': {'rotate': [{'time': 0, 'angle': 170}, {'time': 1, 'angle': 190}]}}}
 }
})";

struct Note {
    std::string text;
};

// Reads the skeleton, makes the mix table and state, and records every
// notification as "<listener> <type> <animation>[ <event int>]".
class SpineAnimationState : public CountingAllocTest {
public:
    void SetUp() override {
        CountingAllocTest::SetUp();
        reader = SkeletonJson_Create(nullptr);
        std::string text = kSkeleton;  // single quotes stand for double ones
        for (char& c : text)
            if (c == '\'') c = '"';
        data = SkeletonJson_ReadSkeletonData(reader, text.c_str());
        ASSERT_NE(data, nullptr) << (reader->error ? reader->error : "");
        skeleton = Skeleton_Create(data);
        table = AnimationStateData_Create(data);
        state = AnimationState_Create(table);
        state->userData = this;
        state->listener = StateListener;
        arm = Skeleton_FindBone(skeleton, "arm");
    }
    void TearDown() override {
        AnimationState_Dispose(state);
        AnimationStateData_Dispose(table);
        Skeleton_Dispose(skeleton);
        SkeletonData_Dispose(data);
        SkeletonJson_Dispose(reader);
        AnimationState_DisposeStatics();
        EXPECT_EQ(g_LiveBlocks, 0);
        CountingAllocTest::TearDown();
    }

    static const char* TypeName(AnimationEventType type) {
        static const char* const kNames[] = {"start", "interrupt", "end", "complete", "dispose", "event"};
        return kNames[static_cast<int32_t>(type)];
    }
    static void Record(const char* who, AnimationState* state, AnimationEventType type, TrackEntry* entry,
                       Event* event) {
        auto* self = static_cast<SpineAnimationState*>(state->userData);
        std::string text = std::string(who) + " " + TypeName(type) + " " + entry->animation->name;
        if (event) text += " " + std::to_string(event->intValue);
        self->notes.push_back(text);
        if (self->onNote) self->onNote(self, type, entry);
    }
    static void StateListener(AnimationState* s, AnimationEventType type, TrackEntry* entry, Event* event) {
        Record("state", s, type, entry, event);
    }
    static void EntryListener(AnimationState* s, AnimationEventType type, TrackEntry* entry, Event* event) {
        Record("entry", s, type, entry, event);
    }

    Animation* Find(const char* name) { return SkeletonData_FindAnimation(data, name); }
    TrackEntry* Set(int32_t track, const char* name, bool loop = true) {
        return AnimationState_SetAnimation(state, track, Find(name), loop ? 1 : 0);
    }
    void Step(float delta) {
        AnimationState_Update(state, delta);
        AnimationState_Apply(state, skeleton);
    }
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(notes);
        return taken;
    }

    SkeletonJson* reader = nullptr;
    SkeletonData* data = nullptr;
    Skeleton* skeleton = nullptr;
    AnimationStateData* table = nullptr;
    AnimationState* state = nullptr;
    Bone* arm = nullptr;
    std::vector<std::string> notes;
    void (*onNote)(SpineAnimationState* self, AnimationEventType type, TrackEntry* entry) = nullptr;
};

using Notes = std::vector<std::string>;

TEST_F(SpineAnimationState, TheMixTableKeepsOneDurationPerPairAndFallsBackToTheDefault) {
    Animation *turn = Find("turn"), *up = Find("up"), *flip = Find("flip");
    EXPECT_FLOAT_EQ(AnimationStateData_GetMix(table, turn, up), 0);
    table->defaultMix = 0.2f;
    AnimationStateData_SetMix(table, turn, up, 0.5f);
    AnimationStateData_SetMix(table, turn, flip, 0.75f);
    AnimationStateData_SetMixByName(table, "up", "turn", 1.25f);
    AnimationStateData_SetMix(table, turn, up, 0.4f);               // overwrites
    AnimationStateData_SetMixByName(table, "up", "missing", 9.0f);  // nothing
    AnimationStateData_SetMixByName(table, "missing", "up", 9.0f);
    struct Case {
        Animation *from, *to;
        float mix;
    };
    const Case cases[] = {{turn, up, 0.4f}, {turn, flip, 0.75f}, {up, turn, 1.25f}, {up, flip, 0.2f},
                          {flip, turn, 0.2f}, {turn, turn, 0.2f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(AnimationStateData_GetMix(table, c.from, c.to), c.mix) << c.from->name << "->" << c.to->name;
    // Newest first: the "up" row came after the "turn" row; inside the
    // "turn" row "flip" came after "up".
    ASSERT_NE(table->entries, nullptr);
    EXPECT_EQ(table->entries->animation, up);
    ASSERT_NE(table->entries->next, nullptr);
    EXPECT_EQ(table->entries->next->toEntries->animation, flip);
    EXPECT_EQ(table->entries->next->next, nullptr);

    // An entry takes its mix duration from the table when it replaces one.
    Set(0, "turn");
    TrackEntry* next = Set(0, "up");
    EXPECT_FLOAT_EQ(next->mixDuration, 0);  // "turn" was never applied: not mixed from
    Step(0.1f);
    next = Set(0, "turn");
    EXPECT_FLOAT_EQ(next->mixDuration, 1.25f);
}

TEST_F(SpineAnimationState, TracksGrowOnDemandAndBadIndexesAreRefused) {
    EXPECT_EQ(AnimationState_GetCurrent(state, 0), nullptr);
    TrackEntry* entry = Set(5, "turn", false);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(state->tracksCount, 6);
    EXPECT_EQ(AnimationState_GetCurrent(state, 5), entry);
    EXPECT_EQ(AnimationState_GetCurrent(state, 4), nullptr);
    EXPECT_EQ(AnimationState_GetCurrent(state, 6), nullptr);
    EXPECT_EQ(AnimationState_GetCurrent(state, -1), nullptr);
    // A new entry's fields.
    EXPECT_EQ(entry->trackIndex, 5);
    EXPECT_EQ(entry->loop, 0);
    EXPECT_FLOAT_EQ(entry->animationEnd, 2);
    EXPECT_FLOAT_EQ(entry->trackEnd, 2147483648.0f);
    EXPECT_FLOAT_EQ(entry->nextTrackLast, -1);
    EXPECT_FLOAT_EQ(entry->alpha, 1);
    EXPECT_EQ(entry->mixBlend, MixBlend::Replace);
    // A missing animation, a negative track: no entry, nothing written.
    EXPECT_EQ(AnimationState_SetAnimationByName(state, 0, "missing", 1), nullptr);
    EXPECT_EQ(AnimationState_AddAnimationByName(state, 0, "missing", 1, 0), nullptr);
    EXPECT_EQ(Set(-1, "turn"), nullptr);
    EXPECT_EQ(AnimationState_AddAnimation(state, -2, Find("turn"), 1, 0), nullptr);
    AnimationState_ClearTrack(state, -1);
    AnimationState_ClearTrack(state, 99);
    EXPECT_EQ(state->tracksCount, 6);
    EXPECT_EQ(Take(), (Notes{"state start turn"}));
}

TEST_F(SpineAnimationState, ACrossFadeInterruptsThenEndsAndDisposesTheOldEntry) {
    AnimationStateData_SetMixByName(table, "turn", "up", 0.5f);
    TrackEntry* turn = Set(0, "turn");
    turn->listener = EntryListener;
    Step(0);
    EXPECT_NEAR(arm->rotation, 0, 1e-4);
    Step(1.0f);
    EXPECT_NEAR(arm->rotation, 45, 1e-4);
    // The entry's listener came after its start was delivered.
    EXPECT_EQ(Take(), (Notes{"state start turn", "entry event turn 1", "state event turn 1"}));

    TrackEntry* up = Set(0, "up");
    EXPECT_EQ(up->mixingFrom, turn);
    EXPECT_EQ(turn->mixingTo, up);
    EXPECT_FLOAT_EQ(up->mixDuration, 0.5f);
    EXPECT_EQ(Take(), (Notes{"entry interrupt turn", "state interrupt turn", "state start up"}));
    // Halfway through the cross-fade "turn" (at 45 + its step) is held and
    // "up" (90) comes in by half: the rotation lies halfway.
    Step(0.25f);
    EXPECT_FLOAT_EQ(up->mixTime, 0.25f);
    const float from = 90.0f * 1.25f / 2.0f;  // "turn" at 1.25 s
    EXPECT_NEAR(arm->rotation, from + (90 - from) * 0.5f, 1e-3);
    EXPECT_EQ(Take(), (Notes{}));
    Step(0.25f);
    Step(0.25f);  // the mix is full: "turn" leaves with End then Dispose
    EXPECT_EQ(up->mixingFrom, nullptr);
    EXPECT_NEAR(arm->rotation, 90, 1e-4);
    EXPECT_EQ(Take(), (Notes{"entry end turn", "state end turn", "entry dispose turn", "state dispose turn"}));
}

TEST_F(SpineAnimationState, AnEntryReplacedBeforeItWasAppliedIsNotMixedFrom) {
    TrackEntry* turn = Set(0, "turn");
    Step(0.5f);
    Take();
    Set(0, "up");  // never applied
    TrackEntry* flip = Set(0, "flip");
    EXPECT_EQ(flip->mixingFrom, turn);
    EXPECT_EQ(turn->mixingTo, flip);
    EXPECT_EQ(Take(), (Notes{"state interrupt turn", "state start up", "state interrupt up", "state end up",
                             "state dispose up", "state start flip"}));
}

TEST_F(SpineAnimationState, ZeroStepsStillAdvanceACrossFadeAndAZeroMixEndsOnTheSecondUpdate) {
    AnimationStateData_SetMixByName(table, "turn", "up", 1.0f);
    Set(0, "turn");
    Step(0.1f);
    TrackEntry* up = Set(0, "up");
    Step(0);
    EXPECT_FLOAT_EQ(up->mixTime, 0.001f);
    Step(0);
    EXPECT_FLOAT_EQ(up->mixTime, 0.002f);

    // A zero mix: the first update makes the mix time positive, the second
    // ends the old entry.
    TrackEntry* flip = Set(0, "flip");
    EXPECT_FLOAT_EQ(flip->mixDuration, 0);
    Take();
    TrackEntry* turn = up->mixingFrom;
    ASSERT_NE(turn, nullptr);
    Step(0.1f);
    EXPECT_EQ(flip->mixingFrom, up);
    EXPECT_EQ(Take(), (Notes{}));
    Step(0.1f);
    // "up" goes; "turn", which "up" was still mixing out, is now mixed out
    // by "flip" and goes on the next update.
    EXPECT_EQ(flip->mixingFrom, turn);
    EXPECT_EQ(turn->mixingTo, flip);
    EXPECT_EQ(Take(), (Notes{"state end up", "state dispose up"}));
    Step(0.1f);
    EXPECT_EQ(flip->mixingFrom, nullptr);
    EXPECT_EQ(Take(), (Notes{"state end turn", "state dispose turn", "state event flip 3"}));
}

TEST_F(SpineAnimationState, AddedEntriesWaitForTheirDelay) {
    AnimationStateData_SetMixByName(table, "turn", "up", 0.25f);
    struct Case {
        const char* what;
        const char* first;
        bool loop;
        float playedFor;
        float delay;
        float expected;
    };
    const Case cases[] = {
        {"after a loop of 2 s at 3.5 s", "turn", true, 3.5f, 0, 2 * (1 + 1) - 0.25f},
        {"after a loop, negative delay", "turn", true, 0.5f, -1, -1 + 2 - 0.25f},
        {"after a one-shot not yet done", "turn", false, 0.5f, 0, 2 - 0.25f},
        {"after a one-shot played past its end", "turn", false, 3.0f, 0, 3 - 0.25f},
        {"after a zero-length animation", "zero", true, 0.75f, 0, 0.75f},
        {"a positive delay is kept", "turn", true, 3.5f, 0.3f, 0.3f},
    };
    for (const Case& c : cases) {
        AnimationState_ClearTracks(state);
        TrackEntry* first = Set(0, c.first, c.loop);
        first->trackTime = c.playedFor;
        TrackEntry* added = AnimationState_AddAnimation(state, 0, Find("up"), 0, c.delay);
        EXPECT_EQ(first->next, added) << c.what;
        EXPECT_NEAR(added->delay, c.expected, 1e-5) << c.what;
    }
    AnimationState_ClearTracks(state);
    Take();

    // A queued entry becomes current once the track has played its delay.
    TrackEntry* first = Set(0, "turn", false);
    TrackEntry* added = AnimationState_AddAnimation(state, 0, Find("up"), 0, 0);
    EXPECT_FLOAT_EQ(added->delay, 1.75f);
    Step(1.0f);
    Step(1.0f);
    EXPECT_EQ(AnimationState_GetCurrent(state, 0), first);
    Step(0.5f);  // track last 2 >= 1.75: "up" starts, 0.25 s in plus this step
    EXPECT_EQ(AnimationState_GetCurrent(state, 0), added);
    EXPECT_EQ(added->mixingFrom, first);
    EXPECT_NEAR(added->trackTime, 0.25f + 0.5f, 1e-5);
    const Notes notes = Take();
    ASSERT_GE(notes.size(), 3u);
    EXPECT_EQ((Notes(notes.end() - 2, notes.end())), (Notes{"state interrupt turn", "state start up"}));
}

TEST_F(SpineAnimationState, AFinishedOneShotReturnsToSetupOnceThenItsTrackIsCleared) {
    arm->data->rotation = 5;
    Set(0, "up", false);
    Step(0);
    Step(0.6f);
    Step(0.6f);
    EXPECT_NEAR(arm->rotation, 95, 1e-4);  // keyed relative to the setup rotation
    Take();
    // The step that reaches the track end applies it with mix 0.
    TrackEntry* entry = AnimationState_GetCurrent(state, 0);
    entry->trackEnd = 1.3f;
    Step(0.1f);
    EXPECT_NEAR(arm->rotation, 5, 1e-4);  // applied with mix 0: back to setup
    EXPECT_EQ(AnimationState_GetCurrent(state, 0), entry);
    Step(0.1f);
    EXPECT_EQ(AnimationState_GetCurrent(state, 0), nullptr);
    EXPECT_EQ(Take(), (Notes{"state end up", "state dispose up"}));
}

TEST_F(SpineAnimationState, EventsAndCompletionsFollowTheLoop) {
    Set(0, "turn");
    struct Case {
        float step;
        Notes expected;
    };
    const Case cases[] = {
        {0, {"state start turn"}},
        {0.4f, {}},
        {0.2f, {"state event turn 1"}},            // 0.6: passed 0.5
        {0.8f, {}},                                // 1.4
        {1.2f, {"state event turn 2", "state complete turn", "state event turn 1"}},  // 2.6: wrapped
        {1.0f, {"state event turn 2"}},            // 3.6
        {0.5f, {"state complete turn"}},           // 4.1: wrapped, 0.1 is before 0.5
    };
    for (const Case& c : cases) {
        Step(c.step);
        EXPECT_EQ(Take(), c.expected) << "after a step of " << c.step;
    }
    // A one-shot completes once, at its end.
    Set(0, "turn", false);
    Take();
    for (int i = 0; i < 4; ++i) Step(0.75f);
    const Notes notes = Take();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "state complete turn"), 1);
}

TEST_F(SpineAnimationState, AnEntryBeingMixedOutFiresEventsOnlyBelowItsThreshold) {
    AnimationStateData_SetMixByName(table, "flip", "turn", 1.0f);
    for (float threshold : {0.0f, 1.0f}) {
        AnimationState_ClearTracks(state);
        TrackEntry* flip = Set(0, "flip");
        flip->eventThreshold = threshold;
        Step(0);
        Step(0.1f);  // flip at 0.1; its key is at 0.25
        Set(0, "turn");
        Take();
        Step(0.3f);  // flip passes its key while mixing out at a third of the way
        const Notes notes = Take();
        const bool fired = std::count(notes.begin(), notes.end(), "state event flip 3") == 1;
        EXPECT_EQ(fired, threshold > 0) << "threshold " << threshold;
    }
}

TEST_F(SpineAnimationState, AlphaWeighsAHigherTrackOverTheLowerOnes) {
    Set(0, "turn");
    TrackEntry* up = Set(1, "up");
    up->alpha = 0.5f;
    Step(0);
    Step(1.0f);  // "turn" at 1 s: 45 degrees
    // Rotation: keyed by track 0 first, so track 1 mixes over it; x: keyed
    // only by track 1, mixed from the setup pose.
    EXPECT_NEAR(arm->rotation, 45 + (90 - 45) * 0.5f, 1e-3);
    EXPECT_NEAR(arm->x, 5, 1e-4);
    EXPECT_EQ(up->timelineMode->items[0], static_cast<int32_t>(TimelineMode::Subsequent));
    EXPECT_EQ(up->timelineMode->items[1], static_cast<int32_t>(TimelineMode::First));
    // An additive higher track.
    up->mixBlend = MixBlend::Add;
    up->alpha = 1;
    arm->x = 3;
    Step(0.1f);
    EXPECT_NEAR(arm->x, 10, 1e-4);  // First timelines blend from the setup pose
}

TEST_F(SpineAnimationState, TimelineModesFollowWhatTheNewerEntriesKey) {
    AnimationStateData_SetMixByName(table, "turn", "up", 1.0f);
    AnimationStateData_SetMixByName(table, "up", "zero", 1.0f);
    TrackEntry* turn = Set(0, "turn");
    Step(0.1f);
    TrackEntry* up = Set(0, "up");
    Step(0.1f);
    TrackEntry* zero = Set(0, "zero");
    Step(0.1f);
    auto modes = [](const TrackEntry* e) { return std::vector<int32_t>(e->timelineMode->items,
                                                                       e->timelineMode->items + e->timelineMode->size); };
    const auto kFirst = static_cast<int32_t>(TimelineMode::First), kHold = static_cast<int32_t>(TimelineMode::Hold),
               kHoldMix = static_cast<int32_t>(TimelineMode::HoldMix);
    const auto kSubsequent = static_cast<int32_t>(TimelineMode::Subsequent);
    // "turn" rotates the arm; "up" (mixing it out) does too, "zero" (mixing
    // "up" out) does not: "turn" holds its rotation while "zero" mixes in.
    // Its events are keyed by nothing newer; "up"'s rotation was keyed first
    // by "turn".
    EXPECT_EQ(modes(turn), (std::vector<int32_t>{kHoldMix, kFirst}));
    EXPECT_EQ(turn->timelineHoldMix->items[0], zero);
    EXPECT_EQ(modes(up), (std::vector<int32_t>{kSubsequent, kFirst}));
    // An entry that holds the previous one: everything below it holds.
    zero->holdPrevious = 1;
    state->animationsChanged = 1;
    Step(0.1f);
    EXPECT_EQ(modes(up), (std::vector<int32_t>{kHold, kHold}));
    EXPECT_EQ(modes(turn), (std::vector<int32_t>{kHoldMix, kFirst}));
}

TEST_F(SpineAnimationState, AMixedRotationKeepsTurningTheWayItStarted) {
    Set(0, "flip");  // holds the arm at 0
    TrackEntry* swing = Set(1, "swing", false);
    swing->alpha = 0.5f;
    Step(0);
    EXPECT_NEAR(arm->rotation, 85, 1e-3);  // half of 170
    Step(1.0f);
    // 190 is -170 the short way round; the mix keeps going the long way it
    // was turning: half of 190.
    EXPECT_NEAR(arm->rotation, 95, 1e-3);
    EXPECT_FLOAT_EQ(swing->timelinesRotation[0], 190);
    EXPECT_FLOAT_EQ(swing->timelinesRotation[1], -170);
}

TEST_F(SpineAnimationState, ListenersHearEachEntryBeforeTheStateAndMayActDuringTheDrain) {
    TrackEntry* turn = Set(0, "turn");
    turn->listener = EntryListener;
    AnimationState_AddAnimation(state, 0, Find("up"), 1, 5)->listener = EntryListener;
    Step(0.1f);
    Take();
    // A listener that sets another animation when "turn" ends: its
    // notifications join the drain that is running.
    onNote = [](SpineAnimationState* self, AnimationEventType type, TrackEntry* entry) {
        if (type == AnimationEventType::End && std::string(entry->animation->name) == "turn") {
            self->onNote = nullptr;
            AnimationState_SetAnimation(self->state, 1, self->Find("flip"), 0);
        }
    };
    AnimationState_ClearTrack(state, 0);
    EXPECT_EQ(AnimationState_GetCurrent(state, 0), nullptr);
    EXPECT_NE(AnimationState_GetCurrent(state, 1), nullptr);
    // End goes on straight to Dispose; the listener's start follows what
    // was already queued.
    EXPECT_EQ(Take(), (Notes{"entry end turn", "state end turn", "entry dispose turn", "state dispose turn",
                             "entry dispose up", "state dispose up", "state start flip"}));
}

TEST_F(SpineAnimationState, DisposingTheStateDisposesEveryEntryInOrder) {
    AnimationStateData_SetMixByName(table, "turn", "up", 1.0f);
    TrackEntry* turn = Set(0, "turn");
    Step(0.1f);
    TrackEntry* up = Set(0, "up");
    up->listener = EntryListener;
    turn->listener = nullptr;
    AnimationState_AddAnimation(state, 0, Find("flip"), 0, 0);
    Set(2, "zero");
    Take();
    AnimationState_Dispose(state);
    state = AnimationState_Create(table);
    // The mixing-out entry first (through the listener of the entry that
    // mixes it out), then the entry, then its queue.
    EXPECT_EQ(notes, (Notes{"entry dispose turn", "state dispose turn", "entry dispose up", "state dispose up",
                            "state dispose flip", "state dispose zero"}));

    // Entries whose End is still queued (draining held off) go with the
    // state too: the allocation count at the end of the test shows it.
    Set(0, "turn");
    Step(0.1f);
    AnimationState_DisableQueue(state);
    AnimationState_ClearTrack(state, 0);
    EXPECT_EQ(AnimationState_GetCurrent(state, 0), nullptr);
    EXPECT_EQ(state->queue->objectsCount, 2);
}

TEST_F(SpineAnimationState, ClearingAndEmptyAnimations) {
    AnimationStateData_SetMixByName(table, "turn", "up", 1.0f);
    Set(0, "turn");
    Step(0.1f);
    Set(0, "up");
    AnimationState_AddAnimation(state, 0, Find("flip"), 0, 0);
    Step(0.1f);
    Take();
    AnimationState_ClearTrack(state, 0);
    EXPECT_EQ(Take(), (Notes{"state end up", "state dispose up", "state dispose flip", "state end turn",
                             "state dispose turn"}));

    // An empty animation mixes the track out and then ends it.
    Set(0, "turn");
    Set(1, "up");
    Step(0.1f);
    AnimationState_SetEmptyAnimations(state, 0.5f);
    TrackEntry* empty = AnimationState_GetCurrent(state, 1);
    EXPECT_STREQ(empty->animation->name, "<empty>");
    EXPECT_FLOAT_EQ(empty->mixDuration, 0.5f);
    EXPECT_FLOAT_EQ(empty->trackEnd, 0.5f);
    for (int i = 0; i < 8; ++i) Step(0.25f);
    EXPECT_EQ(AnimationState_GetCurrent(state, 0), nullptr);
    EXPECT_EQ(AnimationState_GetCurrent(state, 1), nullptr);
    TrackEntry* added = AnimationState_AddEmptyAnimation(state, 0, 0.5f, 0);
    EXPECT_FLOAT_EQ(added->delay, -0.5f);
    AnimationState_ClearTracks(state);
    EXPECT_EQ(state->tracksCount, 0);
}

TEST_F(SpineAnimationState, MoreEventsThanTheScratchArrayHoldsAreAllDelivered) {
    // 300 keys fired in one application.
    Animation* many = Animation_Create("many", 1);
    EventTimeline* timeline = EventTimeline_Create(300);
    for (int32_t i = 0; i < 300; ++i) {
        Event* event = Event_Create(0, data->events[0]);
        event->intValue = i;
        event->time = 0.001f * static_cast<float>(i);
        EventTimeline_SetFrame(timeline, i, event);
    }
    many->timelines[0] = timeline;
    many->duration = 1;
    AnimationState_SetAnimation(state, 0, many, 0);
    Step(0);  // fires the key at 0
    Step(0.5f);
    const Notes notes = Take();
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(),
                            [](const std::string& n) { return n.rfind("state event many", 0) == 0; }),
              300);
    AnimationState_ClearTracks(state);
    Animation_Dispose(many);
}

TEST_F(SpineAnimationState, AMixedRotationWithoutKeysOrAtAnOddTimeStaysInsideItsKeys) {
    // A rotation mixed in at half alpha on track 1 from a looping 2 s
    // animation whose rotate timeline has no keys (an empty keyframe array)
    // or one key at 1 s (40 degrees), its entry's time set directly. No keys:
    // the arm is left alone. One key: before it the setup rotation (0), after
    // it half of 40; a time that is not a number (what an infinite one loops
    // to as well) counts as one before it.
    struct Case {
        int32_t keys;
        float trackTime;
        float want;
    } cases[] = {
        {0, 1.5f, 33}, {0, NAN, 33}, {1, 1.5f, 20}, {1, 0.5f, 0}, {1, NAN, 0}, {1, -INFINITY, 0}, {1, INFINITY, 0},
    };
    const int32_t armIndex = arm->data->index;
    for (const Case& c : cases) {
        Animation* bare = Animation_Create("bare", 1);
        RotateTimeline* rotate = RotateTimeline_Create(c.keys);
        rotate->index = armIndex;
        if (c.keys > 0) RotateTimeline_SetFrame(rotate, 0, 1, 40);
        bare->timelines[0] = rotate;
        bare->duration = 2;
        TrackEntry* entry = AnimationState_SetAnimation(state, 1, bare, 1);
        entry->alpha = 0.5f;
        entry->trackTime = c.trackTime;
        arm->rotation = 33;
        AnimationState_Apply(state, skeleton);
        EXPECT_NEAR(arm->rotation, c.want, 1e-3) << c.keys << " keys at " << c.trackTime;
        AnimationState_ClearTracks(state);
        Animation_Dispose(bare);
    }
}

}  // namespace

}  // namespace spine_animation_state_test
