/*
 * Tests CSkeletonInstance, the per-object holder of a Spine skeleton, its bounds and its animation
 * state, built by Setup from skeleton data read from a small atlas and JSON text. Update turns
 * changes of the engine's image index into time steps. The frame rate comes from the sprite, the
 * game clock or the room, and Update then poses the skeleton from a position, scale and angle. The
 * other methods set and query tracks, skins, attachments and slot colours, and read and write bone
 * data through data-structure maps and lists. The fixture counts runtime allocations, and every
 * test must leave none live once the instance, data, reader and atlas are freed.
 */
#include "engine/spine/skeleton_instance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_list.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_services.h"
#include "engine/data/ds_value.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/timing.h"
#include "engine/spine/runtime/atlas.h"
#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/bone_data.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/region_attachment.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/skeleton_data.h"
#include "engine/spine/runtime/skeleton_json.h"
#include "engine/spine/runtime/slot.h"
#include "tests/spine/spine_runtime_support.h"

namespace spine_skeleton_instance_test {

namespace {

using spine_test_support::CountingAllocTest;
using spine_test_support::g_LiveBlocks;

// One 64 by 32 page holding a single 16 by 16 region, "head".
const char kAtlas[] =
    "page.png\n"
    "size: 64, 32\n"
    "format: RGBA8888\n"
    "filter: Linear, Linear\n"
    "repeat: none\n"
    "head\n"
    "  rotate: false\n"
    "  xy: 0, 0\n"
    "  size: 16, 16\n"
    "  orig: 16, 16\n"
    "  offset: 0, 0\n"
    "  index: -1\n";

// Two bones, with the arm at (3, 4), length 5 and turned 30 degrees. Two slots sit on the arm, and
// only "body" has a setup attachment. There is a default skin and a "red" skin. The three
// animations last 2 s, 1 s and 0.5 s, and "walk" comes first.
const char kSkeleton[] = R"({
 'bones': [{'name': 'root'}, {'name': 'arm', 'parent': 'root', 'length': 5, 'x': 3, 'y': 4, 'rotation': 30}],
 'slots': [{'name': 'body', 'bone': 'arm', 'attachment': 'head'}, {'name': 'hand', 'bone': 'arm'}],
 'skins': {
  'default': {'body': {
   'head': {'width': 16, 'height': 16},
   'box': {'type': 'boundingbox', 'vertexCount': 3, 'vertices': [0, 0, 4, 0, 0, 4]}
  }},
  'red': {'body': {'cape': {'type': 'boundingbox', 'vertexCount': 3, 'vertices': [0, 0, 8, 0, 0, 8]}}}
 },
 'animations': {
  'walk': {'bones': {'arm': {'rotate': [{'time': 0, 'angle': 0}, {'time': 2, 'angle': 60}]}}},
  'run': {'bones': {'arm': {'rotate': [{'time': 0, 'angle': 0}, {'time': 1, 'angle': 10}]}}},
  'jump': {'bones': {'arm': {'translate': [{'time': 0, 'x': 0, 'y': 0}, {'time': 0.5, 'x': 0, 'y': 9}]}}}
 }
})";

// The skeleton data read from the fixture texts; instances are made on it
// and freed by the test. Every runtime block must be back at the end.
class SpineSkeletonInstance : public CountingAllocTest {
protected:
    void SetUp() override {
        CountingAllocTest::SetUp();
        // sizeof kAtlas - 1 leaves out the closing NUL.
        atlas = Atlas_Create(kAtlas, static_cast<int32_t>(sizeof kAtlas - 1), "", nullptr);
        ASSERT_NE(atlas, nullptr);
        reader = SkeletonJson_Create(atlas);
        std::string text = kSkeleton;  // single quotes stand for double ones
        for (char& c : text)
            if (c == '\'') c = '"';
        // When reading fails, reader->error holds the message, and the assertion below prints it.
        data = SkeletonJson_ReadSkeletonData(reader, text.c_str());
        ASSERT_NE(data, nullptr) << (reader->error ? reader->error : "");
        inst = new CSkeletonInstance();
        inst->Setup(data);
    }
    void TearDown() override {
        // Freed in the reverse of creation: the instance goes before the data it was set up on,
        // and the data before the reader and the atlas.
        Skeleton_DeleteInstance(inst);
        SkeletonData_Dispose(data);
        SkeletonJson_Dispose(reader);
        Atlas_Dispose(atlas);
        // The animation-state statics are disposed too; otherwise their blocks would count as live
        // in the check below.
        AnimationState_DisposeStatics();
        EXPECT_EQ(g_LiveBlocks, 0);
        CountingAllocTest::TearDown();
    }

    TrackEntry* Track(int32_t i) const { return AnimationState_GetCurrent(inst->animationState, i); }
    Bone* BoneNamed(const char* name) const { return Skeleton_FindBone(inst->skeleton, name); }

    Atlas* atlas = nullptr;
    SkeletonJson* reader = nullptr;
    SkeletonData* data = nullptr;
    CSkeletonInstance* inst = nullptr;
};

// A map entry by key: its number, or its text.
const ScriptValue* MapValue(int32_t map, const char* key) {
    // The key is built as a script string and released after the lookup. The returned pointer
    // points into the map's own entry.
    ScriptValue k = ScriptValue::Undefined();
    ScriptValue_MakeString(&k, key);
    MapEntry* entry = DsMap_Get(map)->Find(&k);
    DsValue_Release(&k);
    return entry ? &entry->value : nullptr;
}
double MapReal(int32_t map, const char* key) {
    const ScriptValue* v = MapValue(map, key);
    // -12345 marks an entry that is missing or not a real number, so any comparison with an
    // expected value fails visibly.
    return v && v->is(ValueKind::Real) ? v->real : -12345.0;
}

TEST_F(SpineSkeletonInstance, SetupPlaysTheFirstAnimationInTheDefaultSkin) {
    ASSERT_NE(inst->skeleton, nullptr);
    ASSERT_NE(inst->bounds, nullptr);
    EXPECT_EQ(inst->skeletonData, data);
    // The state's renderer object points back at the instance, and the hook listener is installed
    // on it.
    EXPECT_EQ(inst->animationState->rendererObject, inst);
    EXPECT_EQ(inst->animationState->listener, &SkeletonHook_AnimationListener);
    EXPECT_FLOAT_EQ(inst->rootScaleX, 1);
    EXPECT_STREQ(inst->currentAnimation->name, "walk");
    ASSERT_NE(Track(0), nullptr);
    EXPECT_EQ(Track(0)->loop, 1);
    EXPECT_STREQ(inst->GetAnimationName(0), "walk");
    // A track below 0 or with no entry answers with an empty name, not null.
    for (int32_t track : {-1, 1, 40}) EXPECT_STREQ(inst->GetAnimationName(track), "") << track;
    EXPECT_STREQ(inst->GetSkinName(), "default");
    EXPECT_STREQ(inst->GetAttachment("body"), "head");
    EXPECT_STREQ(inst->GetAttachment("hand"), "");
    EXPECT_STREQ(inst->GetAttachment("missing"), "");

    // Setting up again replaces everything (the block count at the end
    // shows nothing was lost).
    inst->SetSkin("red");
    inst->Setup(data);
    EXPECT_STREQ(inst->GetSkinName(), "default");
    EXPECT_STREQ(inst->GetAnimationName(0), "walk");

    // An empty instance answers without a skeleton.
    CSkeletonInstance empty;
    // Update on an instance that was never set up returns false. Its getters fall back to an empty
    // name and opaque white.
    EXPECT_FALSE(empty.Update(nullptr, nullptr, 1, 0, 0, 1, 1, 0));
    EXPECT_STREQ(empty.GetAnimationName(0), "");
    EXPECT_EQ(empty.GetSlotColour("body"), 0xFFFFFFFFu);
    empty.SetAnimation("walk");
    empty.Free();
}

TEST_F(SpineSkeletonInstance, ImageIndexStepsBecomeTimeSteps) {
    // 30 frames a second (no room, first format), "walk" lasts 2 s: a loop
    // is 60 frames.
    EXPECT_FLOAT_EQ(inst->GetTrackFrameCount(nullptr, 0), 60);
    struct Case {
        float frame;
        float seconds;  // the time step the frame step made
        int32_t direction;
    };
    // Each row gives the next image index, the time step it makes from the index before, and the
    // direction Update records. Against the 60-frame loop: 58 to 1 steps +3 with no direction. 11
    // to 5 steps +54 round the loop but still records -1, and the next 5 to 2 plays -3. 2 to 33
    // steps +31 with no direction. 59.5 to 0 steps +0.5.
    const Case cases[] = {
        {10, 10 / 30.0f, 1},          // forward
        {39, 29 / 30.0f, 1},          // forward
        {58, 19 / 30.0f, 1},          // forward
        {1, 3 / 30.0f, 0},            // wrapped forward past the end: 58 -> 61
        {11, 10 / 30.0f, 1},          // forward
        {5, 54 / 30.0f, -1},          // back after forward steps: a forward wrap
        {2, -3 / 30.0f, -1},          // back again: played backwards
        {2, 0, -1},                   // the same frame: skipped, nothing changes
        {33, 31 / 30.0f, 0},          // half a loop or more: no direction
        {59.5f, 26.5f / 30.0f, 1},    // forward
        {0, 0.5f / 30.0f, 0},         // within a frame of a whole loop back: 59.5 -> 60
    };
    // Each step is measured as the change in track 0's time between updates, so the track's
    // starting time does not matter.
    float last = Track(0)->trackTime;
    for (const Case& c : cases) {
        EXPECT_TRUE(inst->Update(nullptr, nullptr, c.frame, 0, 0, 1, 1, 0));
        const float now = Track(0)->trackTime;
        EXPECT_NEAR(now - last, c.seconds, 1e-4) << "frame " << c.frame;
        EXPECT_EQ(inst->direction, c.direction) << "frame " << c.frame;
        // lastFrame keeps every frame given, including one that made no step.
        EXPECT_FLOAT_EQ(inst->lastFrame, c.frame);
        last = now;
    }

    // The pose: position, the scales' signs on the skeleton and their sizes
    // on the root, the angle negated.
    inst->Update(nullptr, nullptr, 0, 100, 50, -2, 0.5f, 30);
    EXPECT_FLOAT_EQ(inst->skeleton->x, 100);
    EXPECT_FLOAT_EQ(inst->skeleton->y, 50);
    EXPECT_FLOAT_EQ(inst->skeleton->scaleX, -1);
    EXPECT_FLOAT_EQ(inst->skeleton->scaleY, 1);
    EXPECT_FLOAT_EQ(inst->skeleton->root->scaleX, 2);
    EXPECT_FLOAT_EQ(inst->skeleton->root->scaleY, 0.5f);
    EXPECT_FLOAT_EQ(inst->skeleton->root->rotation, -30);
    EXPECT_TRUE(Bone_IsYDown());
    // Setting a track frame forces the next update even at the same place.
    inst->SetTrackFrame(0, 15);
    EXPECT_TRUE(inst->forceUpdate);
    inst->Update(nullptr, nullptr, 0, 100, 50, -2, 0.5f, 30);
    EXPECT_FALSE(inst->forceUpdate);
    // Frame 15 at 30 a second is 0.5 s, a quarter of walk's 2 s key from 0 to 60 degrees. That
    // gives 15 degrees on top of the arm's setup 30.
    EXPECT_NEAR(BoneNamed("arm")->rotation, 30 + 60 * 0.25f, 1e-3);  // 0.5 s into "walk"
}

// These are globals, and the room speed below is a static, so the captureless lambdas installed as
// hooks can reach them.
int g_AnimationUpdates = 0;
CSprite g_HookSprite;

TEST_F(SpineSkeletonInstance, FrameRatesComeFromTheSpriteTheClockOrTheRoom) {
    // -1 is the value the "no room" cases use.
    static float s_RoomSpeed = -1;
    SkeletonInstanceHooks hooks;
    hooks.roomSpeed = [] { return s_RoomSpeed; };
    hooks.animationUpdate = [](CInstance*) { ++g_AnimationUpdates; };
    hooks.spriteOf = [](CInstance*) -> const CSprite* { return &g_HookSprite; };
    SkeletonInstance_SetHooks(hooks);
    // The clock is saved here and restored at the end, so the rate of 50.5 does not leak into
    // other tests.
    const CGameClock savedClock = GameClock_Get();
    GameClock_SetFrameRate(50.5);
    CSprite perSecond, perFrame;
    perSecond.playbackSpeed = 15, perSecond.playbackSpeedType = 0;
    perFrame.playbackSpeed = 2, perFrame.playbackSpeedType = 1;
    struct Case {
        const char* what;
        bool format2;
        float room;
        const CSprite* sprite;
        float spriteRate, integerRate, timeRate;
    };
    // Under the first format, every rate is the room speed, or 30 with no room. Under the second
    // format, the integer rate is the clock's 50.5 truncated to 50, and the time rate is 50.5
    // itself. The sprite rate is the sprite's own 15 when it counts frames a second, and the time
    // rate when it counts per game frame or there is no sprite.
    const Case cases[] = {
        {"first format, no room", false, -1, &perSecond, 30, 30, 30},
        {"first format, a room of 60", false, 60, &perSecond, 60, 60, 60},
        {"second format, frames a second", true, 60, &perSecond, 15, 50, 50.5f},
        {"second format, frames a game frame", true, 60, &perFrame, 50.5f, 50, 50.5f},
        {"second format, no sprite", true, -1, nullptr, 50.5f, 50, 50.5f},
    };
    for (const Case& c : cases) {
        Header_StateForLoad().format2 = c.format2;
        s_RoomSpeed = c.room;
        EXPECT_FLOAT_EQ(SkeletonInstance_SpriteFrameRate(c.sprite), c.spriteRate) << c.what;
        EXPECT_FLOAT_EQ(SkeletonInstance_IntegerFrameRate(), c.integerRate) << c.what;
        EXPECT_FLOAT_EQ(SkeletonInstance_TimeFrameRate(), c.timeRate) << c.what;
        // A track's frame count is walk's 2 s times the sprite rate.
        EXPECT_FLOAT_EQ(inst->GetTrackFrameCount(c.sprite, 0), c.spriteRate * 2) << c.what;
    }
    // Mended: a rate beyond the int range (room_speed sets one past 2^32) was
    // converted with undefined behaviour; the whole rate is the largest int.
    Header_StateForLoad().format2 = true;
    GameClock_SetFrameRate(4294967297.0);
    EXPECT_EQ(SkeletonInstance_IntegerFrameRate(), static_cast<float>(INT32_MAX));
    GameClock_SetFrameRate(50.5);

    // With an instance: its sprite's rate times the step, and the Animation
    // Update event on every update, moved or not.
    Header_StateForLoad().format2 = true;
    g_HookSprite.playbackSpeed = 10, g_HookSprite.playbackSpeedType = 0;
    auto* owner = reinterpret_cast<CInstance*>(&g_HookSprite);  // only handed back to the hooks
    g_AnimationUpdates = 0;
    const float before = Track(0)->trackTime;
    inst->Update(owner, nullptr, 5, 0, 0, 1, 1, 0);  // 5 frames at 10 a second
    EXPECT_NEAR(Track(0)->trackTime - before, 0.5f, 1e-5);
    inst->Update(owner, nullptr, 5, 0, 0, 1, 1, 0);  // unchanged
    EXPECT_NEAR(Track(0)->trackTime - before, 0.5f, 1e-5);
    // Both updates with an owner raised the event, including the second one, which made no step.
    EXPECT_EQ(g_AnimationUpdates, 2);
    inst->Update(nullptr, nullptr, 5, 0, 0, 1, 1, 0);  // unchanged and no instance: no event
    EXPECT_EQ(g_AnimationUpdates, 2);

    GameClock_Restore(savedClock);
    Header_StateForLoad().format2 = false;
    SkeletonInstance_SetHooks(SkeletonInstanceHooks{});
}

TEST_F(SpineSkeletonInstance, TrackFramesWrapByTheAnimationLength) {
    struct Case {
        float set;
        float frame;
    };
    // Frames wrap by walk's 60-frame loop: 75 becomes 15, -15 becomes 45, and 60 becomes 0.
    const Case cases[] = {{15, 15}, {75, 15}, {-15, 45}, {0, 0}, {60, 0}};
    for (const Case& c : cases) {
        inst->SetTrackFrame(0, c.set);
        EXPECT_NEAR(inst->GetTrackFrame(0), c.frame, 1e-3) << c.set;
    }
    // A track with no entry takes no frame and reads back zero for both its frame and its frame
    // count.
    for (int32_t track : {-1, 1, 9}) {
        inst->SetTrackFrame(track, 5);  // nothing
        EXPECT_FLOAT_EQ(inst->GetTrackFrame(track), 0);
        EXPECT_FLOAT_EQ(inst->GetTrackFrameCount(nullptr, track), 0);
    }
    // At 30 frames a second, run's 1 s is 30 frames and jump's 0.5 s is 15; an unknown animation
    // has 0.
    EXPECT_EQ(inst->GetAnimationFrameCount("run"), 30);
    EXPECT_EQ(inst->GetAnimationFrameCount("jump"), 15);
    EXPECT_EQ(inst->GetAnimationFrameCount("missing"), 0);
    EXPECT_FLOAT_EQ(inst->GetAnimationDuration("jump"), 0.5f);
    EXPECT_FLOAT_EQ(inst->GetAnimationDuration("missing"), 0);
    // This reports track 0's 60 frames, and 0 when there is no instance.
    EXPECT_EQ(Skeleton_GetTrackFrameCount(inst), 60);
    EXPECT_EQ(Skeleton_GetTrackFrameCount(nullptr), 0);
}

TEST_F(SpineSkeletonInstance, OddFramesLeaveTheTrackTimeANumber) {
    // An image index that is not a number or is infinite (a script can store
    // one) makes no time step, nor does the step from it; ordinary frames
    // step again afterwards.
    const float before = Track(0)->trackTime;
    for (float frame : {NAN, INFINITY, -INFINITY, NAN}) {
        inst->Update(nullptr, nullptr, frame, 0, 0, 1, 1, 0);
        EXPECT_EQ(Track(0)->trackTime, before) << frame;
        EXPECT_FALSE(std::isnan(BoneNamed("arm")->rotation)) << frame;
    }
    inst->Update(nullptr, nullptr, 10, 0, 0, 1, 1, 0);  // from NaN: no step
    EXPECT_EQ(Track(0)->trackTime, before);
    inst->Update(nullptr, nullptr, 25, 0, 0, 1, 1, 0);  // 15 frames at 30 a second
    EXPECT_NEAR(Track(0)->trackTime - before, 0.5f, 1e-5);
    // A track frame that is not a number or is infinite is not taken.
    for (float frame : {NAN, INFINITY, -INFINITY}) {
        inst->SetTrackFrame(0, frame);
        EXPECT_NEAR(Track(0)->trackTime - before, 0.5f, 1e-5) << frame;
        // The track stays 0.5 s in, which reads back as frame 15.
        EXPECT_NEAR(inst->GetTrackFrame(0), 15, 1e-3) << frame;
    }
}

TEST_F(SpineSkeletonInstance, AnAnimationLongerThanAFloatOfFramesStillSteps) {
    // Keys up to 1e38 s: at 30 frames a second the loop is 3e39 frames, more
    // than a float holds. A step of 30 frames is still one second.
    const char* text = R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root"}],
        "animations": {"long": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1e38, "angle": 90}]}}}}})";
    SkeletonData* longData = SkeletonJson_ReadSkeletonData(reader, text);
    ASSERT_NE(longData, nullptr) << (reader->error ? reader->error : "");
    CSkeletonInstance* longInst = new CSkeletonInstance();
    longInst->Setup(longData);
    const TrackEntry* track = AnimationState_GetCurrent(longInst->animationState, 0);
    ASSERT_NE(track, nullptr);
    // Frame 0 to 30 at 30 frames a second is one second, even though the loop's frame count
    // overflows a float.
    longInst->Update(nullptr, nullptr, 30, 0, 0, 1, 1, 0);
    EXPECT_NEAR(track->trackTime, 1, 1e-5);
    longInst->Update(nullptr, nullptr, 45, 0, 0, 1, 1, 0);
    EXPECT_NEAR(track->trackTime, 1.5f, 1e-5);
    EXPECT_NEAR(longInst->GetTrackFrame(0), 45, 1e-3);
    // Setting frame 60 puts the track exactly 2 s in.
    longInst->SetTrackFrame(0, 60);
    EXPECT_NEAR(track->trackTime, 2, 1e-5);
    // Frame counts beyond the int range saturate.
    EXPECT_EQ(longInst->GetAnimationFrameCount("long"), INT32_MAX);
    EXPECT_EQ(Skeleton_GetTrackFrameCount(longInst), INT32_MAX);
    Skeleton_DeleteInstance(longInst);
    SkeletonData_Dispose(longData);
}

TEST_F(SpineSkeletonInstance, AnimationsGoOnTracks) {
    // A step to frame 20 comes first, so SetAnimation's reset of lastFrame to 0 can be seen.
    inst->Update(nullptr, nullptr, 20, 0, 0, 1, 1, 0);
    inst->SetAnimation("run");
    EXPECT_STREQ(inst->GetAnimationName(0), "run");
    EXPECT_STREQ(inst->currentAnimation->name, "run");
    EXPECT_FLOAT_EQ(inst->lastFrame, 0);
    // An unknown name leaves track 0 as it was.
    inst->SetAnimation("missing");
    EXPECT_STREQ(inst->GetAnimationName(0), "run");
    inst->SetAnimation(nullptr);  // the first animation
    EXPECT_STREQ(inst->GetAnimationName(0), "walk");

    // Setting track 2 grows the state to three tracks and leaves track 1 empty.
    inst->SetAnimationOnTrack("jump", 2);
    EXPECT_EQ(inst->animationState->tracksCount, 3);
    EXPECT_STREQ(inst->GetAnimationName(2), "jump");
    EXPECT_STREQ(inst->currentAnimation->name, "walk");  // only track 0 changes it
    inst->SetAnimationOnTrack(nullptr, 1);                // no first animation above track 0
    // A negative track is ignored, so track 1 stays empty.
    inst->SetAnimationOnTrack("run", -1);
    EXPECT_STREQ(inst->GetAnimationName(1), "");
    inst->SetAnimationOnTrack("run", 0);
    EXPECT_STREQ(inst->currentAnimation->name, "run");
    // Jump's 0.5 s at 30 frames a second.
    EXPECT_FLOAT_EQ(inst->GetTrackFrameCount(nullptr, 2), 15);

    inst->ClearTrack(2);
    EXPECT_STREQ(inst->GetAnimationName(2), "");
    // Clearing a track out of range does nothing.
    inst->ClearTrack(-1);
    inst->ClearTrack(7);
    inst->SetMix("walk", "run", 0.3f);
    // A mix that names an unknown animation leaves the walk-to-run mix at 0.3.
    inst->SetMix("walk", "missing", 0.9f);
    EXPECT_FLOAT_EQ(AnimationStateData_GetMix(inst->animationStateData, SkeletonData_FindAnimation(data, "walk"),
                                              SkeletonData_FindAnimation(data, "run")),
                    0.3f);
}

TEST_F(SpineSkeletonInstance, SkinsAndAttachmentsAreLookedUpInOrder) {
    inst->SetSkin("red");
    EXPECT_STREQ(inst->GetSkinName(), "red");
    struct Case {
        const char* slot;
        const char* name;
        bool spriteOnly;
        const char* shown;  // on the slot afterwards
    };
    // Each row sets an attachment and shows what "body" holds afterwards. A name is found in the
    // current skin and then in another skin, and an unknown name leaves the slot as it was. With
    // sprite-only set, only sprite attachments count, and there is no sprite "cape". Null empties
    // the slot. An unknown slot changes nothing, and "body" is still empty from the row before.
    const Case cases[] = {
        {"body", "cape", false, "cape"},   // the current skin
        {"body", "box", false, "box"},     // another skin
        {"body", "nothing", false, "box"}, // unknown: kept
        {"body", "cape", true, "box"},     // sprite attachments only
        {"body", nullptr, false, ""},      // removed
        {"missing", "cape", false, ""},
    };
    for (const Case& c : cases) {
        inst->SetAttachment(c.slot, c.name, c.spriteOnly);
        EXPECT_STREQ(inst->GetAttachment("body"), c.shown) << c.slot << " " << (c.name ? c.name : "(null)");
    }
    // A name is found for a slot in any skin. It is null when no skin has it for that slot, or the
    // slot does not exist.
    EXPECT_STREQ(inst->FindAttachment("body", "cape"), "cape");
    EXPECT_STREQ(inst->FindAttachment("body", "head"), "head");
    EXPECT_EQ(inst->FindAttachment("hand", "cape"), nullptr);
    EXPECT_EQ(inst->FindAttachment("missing", "cape"), nullptr);
    inst->SetSkin(nullptr);  // the default skin, slots back to setup
    EXPECT_STREQ(inst->GetSkinName(), "default");
    EXPECT_STREQ(inst->GetAttachment("body"), "head");
    // An unknown skin name keeps the current skin.
    inst->SetSkin("missing");
    EXPECT_STREQ(inst->GetSkinName(), "default");
}

TEST_F(SpineSkeletonInstance, SpriteAttachmentsAndMixesSurviveACopy) {
    const Color tint{1, 0.5f, 0.25f, 0.75f};
    inst->AddAttachment("patch", "sheet", 0, 8, 4, 0, 0, 0.5f, 0.25f, 1, 2, 1.5f, 1, 45, tint);
    ASSERT_EQ(inst->spriteAttachmentCount, 1);
    RegionAttachment* patch = inst->spriteAttachments[0];
    EXPECT_STREQ(patch->name, "patch");
    EXPECT_FLOAT_EQ(patch->width, 8);
    EXPECT_FLOAT_EQ(patch->height, 4);
    EXPECT_FLOAT_EQ(patch->rotation, 45);
    EXPECT_FLOAT_EQ(patch->color.b, 0.25f);
    // Each sprite attachment has its own atlas beside it, with one page named after the sheet.
    EXPECT_STREQ(inst->spriteAttachmentAtlases[0]->pages->name, "sheet");
    // A sprite attachment is found for any slot, not only for slots that carry it in a skin.
    EXPECT_STREQ(inst->FindAttachment("hand", "patch"), "patch");
    inst->SetAttachment("hand", "patch", true);
    EXPECT_STREQ(inst->GetAttachment("hand"), "patch");

    // A sprite without texture-page entries cannot become an attachment.
    CSprite vector;
    vector.name = "shape";
    // Nothing is added, so the count stays at 1.
    inst->AddSpriteAttachment("shape", &vector, 0, 0xFFFFFF, 0, 0, 1, 1, 0, 1);
    EXPECT_EQ(inst->spriteAttachmentCount, 1);

    inst->SetSkin("red");
    inst->SetAttachment("body", "cape", false);
    inst->SetAttachment("hand", "patch", true);
    inst->SetAnimation("run");
    inst->SetMix("run", "jump", 0.4f);
    inst->drawCollision = true;
    // Frame 12 and position (30, 40) give the copy's lastFrame and skeleton position something to
    // match.
    inst->Update(nullptr, nullptr, 12, 30, 40, 1, 1, 0);

    CSkeletonInstance* copy = Skeleton_CopyInstance(inst);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->spriteAttachmentCount, 1);
    EXPECT_STREQ(copy->GetAttachment("hand"), "patch");
    // The copy holds its own attachment object, not the source's.
    EXPECT_NE(copy->spriteAttachments[0], inst->spriteAttachments[0]);
    EXPECT_STREQ(copy->GetAttachment("body"), "cape");
    EXPECT_STREQ(copy->GetSkinName(), "red");
    EXPECT_STREQ(copy->GetAnimationName(0), "run");
    EXPECT_TRUE(copy->drawCollision);
    EXPECT_FLOAT_EQ(copy->lastFrame, 12);
    EXPECT_FLOAT_EQ(copy->skeleton->x, 30);
    EXPECT_FLOAT_EQ(copy->skeleton->y, 40);
    EXPECT_EQ(copy->direction, 0);
    EXPECT_FLOAT_EQ(AnimationStateData_GetMix(copy->animationStateData, SkeletonData_FindAnimation(data, "run"),
                                              SkeletonData_FindAnimation(data, "jump")),
                    0.4f);
    Skeleton_DeleteInstance(copy);
    // Copying null gives null.
    EXPECT_EQ(Skeleton_CopyInstance(nullptr), nullptr);

    // A root bone with a setup scale, posed mirrored and rotated: the copy
    // stands exactly as the source does.
    data->bones[0]->scaleX = 2;
    data->bones[0]->scaleY = 0.5f;
    inst->rootScaleX = 2;  // what the source's set-up read of the same data
    inst->rootScaleY = 0.5f;
    // Mirrored by -1.5 in x, scaled by 3 in y and turned 30 degrees, so the sign, the size and the
    // angle each have to come through the copy.
    inst->Update(nullptr, nullptr, 14, 10, 20, -1.5f, 3, 30);
    copy = Skeleton_CopyInstance(inst);
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->skeleton->root->scaleX, inst->skeleton->root->scaleX);
    EXPECT_FLOAT_EQ(copy->skeleton->root->scaleY, inst->skeleton->root->scaleY);
    EXPECT_FLOAT_EQ(copy->skeleton->scaleX, inst->skeleton->scaleX);
    EXPECT_FLOAT_EQ(copy->skeleton->scaleY, inst->skeleton->scaleY);
    EXPECT_FLOAT_EQ(copy->skeleton->root->rotation, inst->skeleton->root->rotation);
    Skeleton_DeleteInstance(copy);
}

TEST_F(SpineSkeletonInstance, SlotColoursPackIntoEngineColours) {
    // An unknown slot reads as opaque white with alpha 1.
    EXPECT_EQ(inst->GetSlotColour("missing"), 0xFFFFFFFFu);
    EXPECT_EQ(inst->GetSlotColour("body"), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(inst->GetSlotAlpha("missing"), 1);
    inst->SetSlotAlpha("body", 0.5f);
    inst->SetSlotColour("body", 0x00FF00);
    EXPECT_EQ(inst->GetSlotColour("body"), 0xFF00FF00u);  // alpha is not packed
    EXPECT_FLOAT_EQ(inst->GetSlotAlpha("body"), 0.5f);
    Slot* body = Skeleton_FindSlot(inst->skeleton, "body");
    body->color.r = 2;  // clamped when packed, kept in the slot
    body->color.b = -1;
    // Red 2 clamps to FF in the lowest byte and blue -1 to 00 in the third byte, with green's FF
    // between them.
    EXPECT_EQ(inst->GetSlotColour("body"), 0xFF00FFFFu);
    EXPECT_FLOAT_EQ(body->color.r, 2);
    // Setting the colour of an unknown slot does nothing.
    inst->SetSlotColour("missing", 0);
}

TEST_F(SpineSkeletonInstance, BonesAndSlotsGoThroughDsMapsAndLists) {
    // The containers are made and filled directly (the data area's lifecycle
    // reset frees them).
    const int32_t map = DsMap_AllocIndex(new CDS_Map());
    CDS_Map* contents = DsMap_Get(map);
    // The setup values go into the map, with the rotation under "angle" and the scales under
    // "xscale" and "yscale".
    ASSERT_TRUE(inst->GetBoneData("arm", map));
    EXPECT_EQ((std::vector<double>{MapReal(map, "length"), MapReal(map, "x"), MapReal(map, "y"),
                                   MapReal(map, "angle"), MapReal(map, "xscale"), MapReal(map, "yscale")}),
              (std::vector<double>{5, 3, 4, 30, 1, 1}));
    ASSERT_NE(MapValue(map, "parent"), nullptr);
    ASSERT_TRUE(inst->GetBoneData("root", map));
    const ScriptValue* parent = MapValue(map, "parent");
    ASSERT_NE(parent, nullptr);
    EXPECT_TRUE(parent->is(ValueKind::String));

    // An update at (10, 20) puts the root's world position there for GetBoneState to read.
    inst->Update(nullptr, nullptr, 0, 10, 20, 1, 1, 0);
    ASSERT_TRUE(inst->GetBoneState("root", map));
    EXPECT_EQ(MapValue(map, "parent"), nullptr);
    EXPECT_DOUBLE_EQ(MapReal(map, "worldX"), 10);
    EXPECT_DOUBLE_EQ(MapReal(map, "worldY"), 20);
    ASSERT_TRUE(inst->GetBoneState("arm", map));
    EXPECT_NE(MapValue(map, "parent"), nullptr);
    EXPECT_DOUBLE_EQ(MapReal(map, "x"), 3);

    // Writing: numbers only; what the map lacks stays.
    contents->Clear();
    contents->AddByName("x", nullptr, 7);
    // A string under "angle" is skipped, so the setup rotation stays 30.
    contents->AddByName("angle", "ninety", 0);
    ASSERT_TRUE(inst->SetBoneData("arm", map));
    EXPECT_FLOAT_EQ(BoneNamed("arm")->data->x, 7);
    EXPECT_FLOAT_EQ(BoneNamed("arm")->data->rotation, 30);
    EXPECT_FLOAT_EQ(BoneNamed("arm")->data->y, 4);
    // The map still holds x = 7, so SetBoneState sets the posed x and the new scale together.
    contents->AddByName("xscale", nullptr, 2);
    ASSERT_TRUE(inst->SetBoneState("arm", map));
    EXPECT_FLOAT_EQ(BoneNamed("arm")->x, 7);
    EXPECT_FLOAT_EQ(BoneNamed("arm")->scaleX, 2);
    EXPECT_FALSE(inst->GetBoneData("missing", map));
    // An index with no map behind it makes the call fail.
    EXPECT_FALSE(inst->SetBoneState("arm", map + 1000));

    const int32_t list = DsList_AllocIndex(new CDS_List());
    // ListSlots adds one map per slot, in slot order, holding the name, bone and attachment as
    // text. A slot with no attachment shows "(none)".
    inst->ListSlots(list);
    CDS_List* slots = DsList_Get(list);
    ASSERT_EQ(slots->Size(), 2);
    const std::vector<const char*> expected[] = {{"body", "arm", "head"}, {"hand", "arm", "(none)"}};
    for (int32_t i = 0; i < 2; ++i) {
        // Each list item holds its map's index as a real number.
        const int32_t slotMap = static_cast<int32_t>(slots->GetItem(i)->real);
        const char* keys[] = {"name", "bone", "attachment"};
        for (int32_t k = 0; k < 3; ++k) {
            const ScriptValue* v = MapValue(slotMap, keys[k]);
            ASSERT_NE(v, nullptr);
            EXPECT_STREQ(ScriptValue_Text(v), expected[i][k]) << keys[k];
        }
    }
}

}  // namespace

}  // namespace spine_skeleton_instance_test
