/*
 * Exercises the skeletal runtime's animation timelines against a small rig. It covers curve
 * sampling, frame search, animation looping and property ids, and how each timeline kind mixes its
 * keyed values into bones, slots, draw order and constraints under each blend and direction. Every
 * test creates its timelines through the fixture, which registers them for disposal at teardown.
 * The counting allocation hooks then check that disposing the timelines and the skeleton data gave
 * every block back. Most tests are tables of cases: a start value, a time, an alpha and a blend,
 * and the pose they should produce, with the rig's setup values noted beside the timeline index.
 * The last group drives every kind with non-numeric, infinite and huge times to check that reads
 * stay inside the keys and the pose keeps numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/spine/runtime/animation.h"
#include "engine/spine/runtime/event.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/timeline_support.h"
#include "tests/spine/animation_rig.h"
#include "tests/spine/spine_runtime_support.h"

namespace spine_timelines_test {

namespace {

using spine_animation_rig::kMeshVertices;
using spine_animation_rig::MakeData;
using spine_animation_rig::Rig;
using spine_test_support::CountingAllocTest;
using spine_test_support::g_LiveBlocks;

// Short names for the blends and directions, so that each case table stays one line per case.
constexpr MixBlend kSetup = MixBlend::Setup, kFirst = MixBlend::First, kReplace = MixBlend::Replace,
                   kAdd = MixBlend::Add;
constexpr MixDirection kIn = MixDirection::In, kOut = MixDirection::Out;

// Every test builds its timelines over the rig and checks at the end that
// disposing them and the data gave every block back.
class SpineTimelines : public CountingAllocTest {
protected:
    // The base SetUp installs the counting hooks and zeroes the live count first, so the data and
    // rig built here are counted like everything the test makes.
    void SetUp() override {
        CountingAllocTest::SetUp();
        data = MakeData();
        rig = new Rig(data);
    }
    // Timelines, then the rig, then the data are disposed before the live-block check. That check
    // runs before the base TearDown resets the areas and puts the default hooks back.
    void TearDown() override {
        for (Timeline* t : owned) Timeline_Dispose(t);
        delete rig;
        SkeletonData_Dispose(data);
        EXPECT_EQ(g_LiveBlocks, 0);
        CountingAllocTest::TearDown();
    }
    // Registers a timeline for disposal at teardown and hands it back, so a test can create and
    // register it in one expression.
    template <typename T>
    T* Own(T* timeline) {
        owned.push_back(timeline);
        return timeline;
    }
    // Applies one timeline to the rig's skeleton with no event array or count, so an event
    // timeline reports nothing through here. The last time defaults to -1.
    void Apply(const Timeline* t, float time, float alpha, MixBlend blend, MixDirection direction = kIn,
               float lastTime = -1) {
        Timeline_Apply(t, &rig->skeleton, lastTime, time, nullptr, nullptr, alpha, blend, direction);
    }

    SkeletonData* data = nullptr;
    Rig* rig = nullptr;
    // Timelines disposed in TearDown. One handed to an Animation must be taken out of this list,
    // because Animation_Dispose disposes it too.
    std::vector<Timeline*> owned;
};

// ---- curves, search and the animation ----

TEST_F(SpineTimelines, BezierSamplesAndCurvePercent) {
    // Four frames: frame 0 gets a straight bezier, frame 1 is made stepped, frame 2 gets an eased
    // bezier, and frame 3 is left as created.
    RotateTimeline* t = Own(RotateTimeline_Create(4));
    // Control points on the diagonal make a straight line: every sample has
    // x equal to y. Points at thirds also space the samples evenly (the
    // curve at t = 0.1 .. 0.9); points at quarters bunch them toward the ends
    // (the curve at t = 0.1 is 3 x 0.81 x 0.1 x 0.25 + 3 x 0.9 x 0.01 x 0.75 +
    // 0.001 = 0.082).
    CurveTimeline_SetCurve(t, 0, 1 / 3.0f, 1 / 3.0f, 2 / 3.0f, 2 / 3.0f);
    // Each frame owns a block of 19 curve floats: a leading value, which SetCurve sets to 2 here,
    // then nine (x, y) samples. Frame 2's block therefore starts at index 2 x 19 = 38.
    EXPECT_EQ(t->curves[0], 2.0f);
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(t->curves[1 + 2 * i], 0.1f * (i + 1), 1e-5f) << "x " << i;
        EXPECT_NEAR(t->curves[2 + 2 * i], 0.1f * (i + 1), 1e-5f) << "y " << i;
    }
    // Quarter control points still lie on the diagonal, so the samples keep x equal to y but are
    // no longer evenly spaced.
    RotateTimeline* quarters = Own(RotateTimeline_Create(2));
    CurveTimeline_SetCurve(quarters, 0, 0.25f, 0.25f, 0.75f, 0.75f);
    EXPECT_NEAR(quarters->curves[1], 0.082f, 1e-5f);
    // By symmetry the fifth sample, at t = 0.5, lands at x = 0.5.
    EXPECT_NEAR(quarters->curves[9], 0.5f, 1e-5f);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(quarters->curves[1 + 2 * i], quarters->curves[2 + 2 * i], 1e-6f) << i;
    // Whatever the spacing, a straight curve maps 0.3 to 0.3, since the lookup interpolates
    // between samples that all lie on the diagonal.
    EXPECT_NEAR(CurveTimeline_GetCurvePercent(quarters, 0, 0.3f), 0.3f, 1e-5f);
    // Frame 1 becomes stepped, and frame 2 an ease curve whose samples start at index 2 x 19 + 1 =
    // 39.
    CurveTimeline_SetStepped(t, 1);
    CurveTimeline_SetCurve(t, 2, 0.25f, 0, 0.75f, 1);  // ease in and out, symmetric
    EXPECT_NEAR(t->curves[2 * 19 + 9], 0.5f, 1e-5f);   // fifth sample is t = 0.5
    EXPECT_NEAR(t->curves[2 * 19 + 10], 0.5f, 1e-5f);

    // The straight frame 0 returns the percent clamped to 0..1, so 1.5 gives 1 and -1 gives 0. The
    // stepped frame 1 gives 0 at 0.7 and at 1. The symmetric ease passes through 0.5 at 0.5.
    struct Case {
        int frame;
        float percent, want;
    } cases[] = {
        {0, 0.35f, 0.35f}, {0, 0.05f, 0.05f}, {0, 0.95f, 0.95f}, {0, 1.5f, 1.0f},
        {0, -1.0f, 0.0f},  {1, 0.7f, 0.0f},   {1, 1.0f, 0.0f},   {2, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CurveTimeline_GetCurvePercent(t, c.frame, c.percent), c.want, 1e-5f)
            << "frame " << c.frame << " percent " << c.percent;
    }
    // The eased curve lags behind the straight one early and leads it late,
    // and interpolates from (0, 0) before its first sample and to (1, 1)
    // after its last.
    const float x1 = t->curves[2 * 19 + 1], y1 = t->curves[2 * 19 + 2];
    // Halfway to the first sample, the lookup interpolates linearly from (0, 0) and gives y1 / 2.
    EXPECT_NEAR(CurveTimeline_GetCurvePercent(t, 2, x1 / 2), y1 / 2, 1e-6f);
    const float x9 = t->curves[2 * 19 + 17], y9 = t->curves[2 * 19 + 18];
    // This point lies halfway between the last sample and x = 1; the expected value interpolates
    // linearly from (x9, y9) to (1, 1).
    const float p = (x9 + 1) / 2;
    EXPECT_NEAR(CurveTimeline_GetCurvePercent(t, 2, p), y9 + (1 - y9) * (p - x9) / (1 - x9), 1e-6f);
    EXPECT_LT(CurveTimeline_GetCurvePercent(t, 2, 0.2f), 0.2f);
    EXPECT_GT(CurveTimeline_GetCurvePercent(t, 2, 0.8f), 0.8f);
    // Switched back to linear, frame 1 returns the percent unchanged.
    CurveTimeline_SetLinear(t, 1);
    EXPECT_FLOAT_EQ(CurveTimeline_GetCurvePercent(t, 1, 0.7f), 0.7f);
}

TEST_F(SpineTimelines, BinarySearchFindsTheFrameAfterTheTarget) {
    const float times[] = {0, 1, 2, 3};
    const float pairs[] = {0, 9, 1, 9, 2, 9, 3, 9};
    const float two[] = {0, 1};
    // The result is the index of the first element, taken every `step` floats, that is greater
    // than the target, so a target equal to a time moves on to the next (1.0 gives 2). With step 2
    // over times 0..3 stored at indexes 0, 2, 4 and 6, a target of 1.5 gives index 4, the time 2.
    struct Case {
        const float* values;
        int length, step;
        float target;
        int want;
    } cases[] = {
        {times, 4, 1, 0.0f, 1},  {times, 4, 1, 0.5f, 1},
        {times, 4, 1, 1.0f, 2},  {times, 4, 1, 2.5f, 3},
        {times, 4, 1, 2.99f, 3}, {pairs, 8, 2, 0.0f, 2},
        {pairs, 8, 2, 1.5f, 4},  {pairs, 8, 2, 2.0f, 6},
        {two, 2, 1, 0.0f, 1},    {two, 2, 1, 0.5f, 1},
        {two, 2, 1, 0.999f, 1},  {times, 1, 1, 5.0f, 1},  // one frame: answers at once instead of searching forever
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Timeline_BinarySearch(c.values, c.length, c.target, c.step), c.want)
            << "length " << c.length << " step " << c.step << " target " << c.target;
    }
}

// What RecordingApply last received; reset before each case.
struct Seen {
    float lastTime = -99, time = -99;
    int calls = 0;
};
Seen g_Seen;

// Only records the times it is given and counts its calls, so the test sees what Animation_Apply
// passes down after wrapping.
void RecordingApply(const Timeline*, Skeleton*, float lastTime, float time, Event**, int32_t*, float, MixBlend,
                    MixDirection) {
    g_Seen.lastTime = lastTime, g_Seen.time = time, ++g_Seen.calls;
}
// A fixed id, so the test can see GetPropertyId reach the function given at init.
int32_t RecordingId(const Timeline*) { return 42; }
// Deinits the base and frees with SPINE_FREE, pairing with the SPINE_NEW allocation below; the
// teardown check expects the live count back at zero.
void RecordingDispose(Timeline* t) {
    Timeline_Deinit(t);
    SPINE_FREE(t);
}

TEST_F(SpineTimelines, AnimationApplyWrapsLoopingTimesAndDisposesItsTimelines) {
    // A named animation with room for two timelines, starting with duration 0.
    Animation* animation = Animation_Create("walk", 2);
    EXPECT_STREQ(animation->name, "walk");
    EXPECT_EQ(animation->duration, 0);
    for (int i = 0; i < 2; ++i) {
        // Built by hand with the recording functions. The animation owns these, so they are not
        // passed to Own.
        Timeline* t = SPINE_NEW(Timeline);
        Timeline_Init(t, TimelineType::Rotate, RecordingDispose, RecordingApply, RecordingId);
        animation->timelines[i] = t;
    }
    EXPECT_EQ(Timeline_GetPropertyId(animation->timelines[0]), 42);
    // With loop set and a positive duration, times are wrapped by the duration: 3 and 5 over
    // duration 2 both become 1, and 2.5 and 4.25 become 0.5 and 0.25. A last time of 0 or -1 is
    // passed as given, and a zero duration or no loop leaves both times alone.
    struct Case {
        int loop;
        float duration, lastTime, time, wantLast, wantTime;
    } cases[] = {
        {1, 2, 3, 5, 1, 1}, {1, 2, 0, 5, 0, 1}, {1, 2, -1, 5, -1, 1},
        {1, 0, 3, 5, 3, 5}, {0, 2, 3, 5, 3, 5}, {1, 2, 2.5f, 4.25f, 0.5f, 0.25f},
    };
    for (const Case& c : cases) {
        animation->duration = c.duration;
        g_Seen = Seen{};
        // Each case must reach both timelines.
        Animation_Apply(animation, &rig->skeleton, c.lastTime, c.time, c.loop, nullptr, nullptr, 1, kSetup, kIn);
        EXPECT_EQ(g_Seen.calls, 2);
        EXPECT_FLOAT_EQ(g_Seen.lastTime, c.wantLast) << c.loop << " " << c.duration << " " << c.lastTime;
        EXPECT_FLOAT_EQ(g_Seen.time, c.wantTime) << c.loop << " " << c.duration << " " << c.time;
    }
    Animation_Dispose(animation);
}

TEST_F(SpineTimelines, PropertyIdsTellTheAnimatedPropertiesApart) {
    // Index 3 shows up in the low bits of every indexed id below.
    auto withIndex = [](BaseTimeline* t) {
        t->index = 3;
        return t;
    };
    // Attachment and deform timelines key on their slotIndex rather than index, and deform also
    // adds the attachment's id.
    AttachmentTimeline* attachment = Own(AttachmentTimeline_Create(1));
    attachment->slotIndex = 3;
    auto* mesh = static_cast<VertexAttachment*>(rig->Find(1, "mesh"));
    DeformTimeline* deform = Own(DeformTimeline_Create(1, 8));
    deform->slotIndex = 3;
    deform->attachment = mesh;
    // An id puts the kind number above the index: translate is 1 << 24 plus 3 = 0x1000003, while
    // deform uses 6 << 27 plus the mesh id plus the slot index. Event and draw-order ids carry no
    // index.
    struct Case {
        Timeline* timeline;
        int32_t want;
        TimelineType type;
    } cases[] = {
        {Own(withIndex(RotateTimeline_Create(1))), 3, TimelineType::Rotate},
        {Own(withIndex(TranslateTimeline_Create(1))), 0x1000003, TimelineType::Translate},
        {Own(withIndex(ScaleTimeline_Create(1))), 0x2000003, TimelineType::Scale},
        {Own(withIndex(ShearTimeline_Create(1))), 0x3000003, TimelineType::Shear},
        {attachment, 0x4000003, TimelineType::Attachment},
        {Own(withIndex(ColorTimeline_Create(1))), 0x5000003, TimelineType::Color},
        {deform, (6 << 27) + mesh->id + 3, TimelineType::Deform},
        {Own(EventTimeline_Create(1)), 0x7000000, TimelineType::Event},
        {Own(DrawOrderTimeline_Create(1, 4)), 0x8000000, TimelineType::DrawOrder},
        {Own(withIndex(IkConstraintTimeline_Create(1))), 0x9000003, TimelineType::IkConstraint},
        {Own(withIndex(TransformConstraintTimeline_Create(1))), 0xA000003, TimelineType::TransformConstraint},
        {Own(withIndex(PathConstraintPositionTimeline_Create(1))), 0xB000003, TimelineType::PathConstraintPosition},
        {Own(withIndex(PathConstraintSpacingTimeline_Create(1))), 0xC000003, TimelineType::PathConstraintSpacing},
        {Own(withIndex(PathConstraintMixTimeline_Create(1))), 0xD000003, TimelineType::PathConstraintMix},
        {Own(withIndex(TwoColorTimeline_Create(1))), 0xE000003, TimelineType::TwoColor},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Timeline_GetPropertyId(c.timeline), c.want) << static_cast<int>(c.type);
        EXPECT_EQ(c.timeline->type, c.type);
    }
    // Frame arrays hold frame count x entries floats, zero-filled.
    EXPECT_EQ(static_cast<BaseTimeline*>(cases[0].timeline)->framesCount, 2);
    EXPECT_EQ(static_cast<BaseTimeline*>(cases[14].timeline)->framesCount, 8);
}

// ---- bone timelines ----

TEST_F(SpineTimelines, RotateWrapsAndMixesByBlend) {
    // Frames key angles that are added to the arm's setup rotation of 10.
    RotateTimeline* t = Own(RotateTimeline_Create(2));
    t->index = 1;  // arm, setup rotation 10
    RotateTimeline_SetFrame(t, 0, 1, 170);
    RotateTimeline_SetFrame(t, 1, 2, -170);
    Bone& arm = rig->bones[1];
    // Past the last frame the key is -170. Setup at alpha 0.5 gives 10 + -170 x 0.5 = -75, and Add
    // from 20 gives 20 - 85 = -65. Replace at alpha 1 from 0 takes -170 + 10 - 0 = -160. First
    // from 720 wraps -880 to -160 and lands at 560. Before the first frame, First turns 350 by
    // half of the wrapped 10 - 350 = 20, reaching 360.
    struct Case {
        float time, alpha;
        MixBlend blend;
        float start, want;
    } cases[] = {
        {0, 0.5f, kSetup, 99, 10},
        {0, 0.5f, kFirst, 350, 360},
        {0, 0.5f, kReplace, 350, 350},
        {0, 0.5f, kAdd, 350, 350},
        {3, 0.5f, kSetup, 99, -75},
        {3, 0.5f, kAdd, 20, -65},
        {3, 1, kReplace, 0, -160},
        {3, 1, kFirst, 720, 560},
        // Halfway from 170 to -170 passes 180 (wrapped to -180), not 0.
        {1.5f, 1, kSetup, 0, -170},
        {1.5f, 0.5f, kAdd, 0, -90},
        {1.25f, 1, kReplace, 10, 185},
    };
    // At 1.25 the key is 170 + 20 x 0.25 = 175. Replace from 10 adds 175 + 10 - 10 and gives 185:
    // the bone's own rotation is not wrapped.
    for (const Case& c : cases) {
        arm.rotation = c.start;
        Apply(t, c.time, c.alpha, c.blend);
        EXPECT_NEAR(arm.rotation, c.want, 1e-3f) << "time " << c.time << " blend " << static_cast<int>(c.blend);
    }
    // A single frame holds from its time on.
    RotateTimeline* one = Own(RotateTimeline_Create(1));
    one->index = 1;
    // Key 30 at 0.5 over the setup 10 gives 40, both at its time and long after it.
    RotateTimeline_SetFrame(one, 0, 0.5f, 30);
    for (float time : {0.5f, 7.0f}) {
        Apply(one, time, 1, kSetup);
        EXPECT_FLOAT_EQ(arm.rotation, 40) << time;
    }
}

TEST_F(SpineTimelines, HugeAndNonNumberAnglesWrapWithoutOverflow) {
    // Keys far beyond a whole number of turns a 32-bit count can hold are
    // applied with every blend (the sanitizer build checks the arithmetic);
    // ordinary angles keep their exact wrap.
    RotateTimeline* t = Own(RotateTimeline_Create(2));
    t->index = 1;
    Bone& arm = rig->bones[1];
    // Each key is paired with its negation, so interpolation spans the whole range. The bone
    // restarts at 1e30, so Replace and Add also work from a huge angle.
    for (float key : {1e30f, -1e30f, 3e38f, INFINITY, NAN}) {
        RotateTimeline_SetFrame(t, 0, 0, key);
        RotateTimeline_SetFrame(t, 1, 1, -key);
        for (MixBlend blend : {kSetup, kReplace, kAdd}) {
            for (float time : {0.5f, 2.0f}) {
                arm.rotation = 1e30f;
                Apply(t, time, 0.5f, blend);
            }
        }
    }
    // Ordinary wraps: 765 less two turns is 45, and -190 plus one turn is 170. Huge inputs still
    // come out finite, and NaN stays NaN.
    EXPECT_FLOAT_EQ(spine_timeline::WrapDegrees(720.0f + 45.0f), 45.0f);
    EXPECT_FLOAT_EQ(spine_timeline::WrapDegrees(-190.0f), 170.0f);
    EXPECT_TRUE(std::isfinite(spine_timeline::WrapDegrees(1e30f)));
    EXPECT_TRUE(std::isfinite(spine_timeline::WrapDegrees(-1e30f)));
    EXPECT_TRUE(std::isnan(spine_timeline::WrapDegrees(NAN)));
}

TEST_F(SpineTimelines, TranslateAndShearMixAgainstTheSetupValues) {
    TranslateTimeline* translate = Own(TranslateTimeline_Create(2));
    ShearTimeline* shear = Own(ShearTimeline_Create(2));
    // Translate and shear share TranslateTimeline_SetFrame, keying (10, 20) at 0 and (30, 40) at 1
    // as offsets from the setup.
    for (BaseTimeline* t : {translate, shear}) {
        t->index = 1;
        TranslateTimeline_SetFrame(t, 0, 0, 10, 20);
        TranslateTimeline_SetFrame(t, 1, 1, 30, 40);
    }
    Bone& arm = rig->bones[1];  // setup x, y = 1, 2; shear 3, 4
    // At 0.5 the key is (20, 30). Setup gives 1 + 20 x 0.5 = 11 and 2 + 15 = 17. Replace moves
    // from (5, 6) toward setup plus key: 5 + (21 - 5) x 0.5 = 13 and 6 + (32 - 6) x 0.5 = 19. Add
    // adds half the key, giving 15 and 21. Before the first frame, First goes halfway back to the
    // setup: 5 + (1 - 5) x 0.5 = 3.
    struct Case {
        float time, alpha;
        MixBlend blend;
        float startX, startY, wantX, wantY;
    } cases[] = {
        {-1, 0.5f, kSetup, 5, 6, 1, 2},     {-1, 0.5f, kFirst, 5, 6, 3, 4},       {-1, 0.5f, kReplace, 5, 6, 5, 6},
        {0.5f, 0.5f, kSetup, 5, 6, 11, 17}, {0.5f, 0.5f, kReplace, 5, 6, 13, 19}, {0.5f, 0.5f, kAdd, 5, 6, 15, 21},
        {5, 1, kSetup, 5, 6, 31, 42},       {5, 1, kAdd, 5, 6, 35, 46},
    };
    for (const Case& c : cases) {
        arm.x = c.startX, arm.y = c.startY;
        Apply(translate, c.time, c.alpha, c.blend);
        EXPECT_NEAR(arm.x, c.wantX, 1e-4f) << "time " << c.time << " blend " << static_cast<int>(c.blend);
        EXPECT_NEAR(arm.y, c.wantY, 1e-4f) << "time " << c.time << " blend " << static_cast<int>(c.blend);
    }
    // Shear from zero under Setup gives 3 + 20 x 0.5 = 13 and 4 + 30 x 0.5 = 19.
    arm.shearX = arm.shearY = 0;
    Apply(shear, 0.5f, 0.5f, kSetup);
    EXPECT_FLOAT_EQ(arm.shearX, 3 + 10);
    EXPECT_FLOAT_EQ(arm.shearY, 4 + 15);
    EXPECT_FLOAT_EQ(arm.x, 35);  // the shear timeline leaves the position alone
}

TEST_F(SpineTimelines, ScaleKeysFactorsAndFlipsSignAtOnce) {
    ScaleTimeline* t = Own(ScaleTimeline_Create(1));
    t->index = 1;                                // arm: setup scale (2, -1)
    TranslateTimeline_SetFrame(t, 0, 0, -1, 2);  // keyed values v = (-2, -2)
    Bone& arm = rig->bones[1];
    // With Out, the current sign is kept and magnitudes are mixed: Setup keeps x at 2, and y goes
    // -1 + (2 x -1 - -1) x 0.5 = -1.5. With In, the keyed sign is taken at once: Replace from (1,
    // 4) starts at (-1, -4) and goes halfway to (-2, -2), giving (-1.5, -3). At alpha 1, Add adds
    // key minus setup: 1 + (-2 - 2) = -3 and 4 + (-2 + 1) = 3. Replace at alpha 1 copies the key
    // even with Out.
    struct Case {
        float time, alpha;
        MixBlend blend;
        MixDirection direction;
        float startX, startY, wantX, wantY;
    } cases[] = {
        {1, 0.5f, kSetup, kOut, 1, 4, 2, -1.5f},   {1, 0.5f, kSetup, kIn, 1, 4, -2, -1.5f},
        {1, 0.5f, kReplace, kIn, 1, 4, -1.5f, -3}, {1, 0.5f, kReplace, kOut, 1, 4, 1.5f, 3},
        {1, 0.5f, kFirst, kOut, -1, 4, -1.5f, 3},  {1, 0.5f, kAdd, kOut, 1, 4, 1, 5.5f},
        {1, 0.5f, kAdd, kIn, 1, 4, -1, -4.5f},     {1, 1, kAdd, kIn, 1, 4, -3, 3},
        {1, 1, kReplace, kOut, 1, 4, -2, -2},      {-1, 0.5f, kFirst, kIn, 1, 4, 1.5f, 1.5f},
        {-1, 0.5f, kSetup, kIn, 1, 4, 2, -1},      {-1, 0.5f, kAdd, kIn, 1, 4, 1, 4},
    };
    for (const Case& c : cases) {
        arm.scaleX = c.startX, arm.scaleY = c.startY;
        Apply(t, c.time, c.alpha, c.blend, c.direction);
        EXPECT_NEAR(arm.scaleX, c.wantX, 1e-5f) << "blend " << static_cast<int>(c.blend) << " direction "
                                                << static_cast<int>(c.direction) << " alpha " << c.alpha;
        EXPECT_NEAR(arm.scaleY, c.wantY, 1e-5f) << "blend " << static_cast<int>(c.blend) << " direction "
                                                << static_cast<int>(c.direction) << " alpha " << c.alpha;
    }
}

// ---- slot timelines ----

TEST_F(SpineTimelines, ColorMixesAndClamps) {
    ColorTimeline* t = Own(ColorTimeline_Create(2));
    t->index = 0;  // slot A: setup (0.5, 0.5, 0.5, 1)
    // Colour frames hold absolute channels, not offsets: opaque red at 0, half-transparent green
    // at 1.
    ColorTimeline_SetFrame(t, 0, 0, 1, 0, 0, 1);
    ColorTimeline_SetFrame(t, 1, 1, 0, 1, 0, 0.5f);
    // A key outside 0..1 shows that applied channels are clamped: (2, -1, 0.5, 1) becomes (1, 0,
    // 0.5, 1).
    ColorTimeline* bright = Own(ColorTimeline_Create(1));
    ColorTimeline_SetFrame(bright, 0, 0, 2, -1, 0.5f, 1);
    Color& color = rig->slots[0].color;
    // At alpha 1 the interpolated colour is set whatever the blend; halfway it is (0.5, 0.5, 0,
    // 0.75). At alpha 0.5 past the end, Setup mixes from the setup: red 0.5 + (0 - 0.5) x 0.5 =
    // 0.25 and alpha 1 + (0.5 - 1) x 0.5 = 0.75. Replace and Add mix from the current zeros.
    // Before the first frame, First goes halfway to the setup and Add leaves the colour alone.
    struct Case {
        const Timeline* timeline;
        float time, alpha;
        MixBlend blend;
        Color start, want;
    } cases[] = {
        {t, 0.5f, 1, kAdd, {0, 0, 0, 0}, {0.5f, 0.5f, 0, 0.75f}},
        {bright, 3, 1, kReplace, {0, 0, 0, 0}, {1, 0, 0.5f, 1}},
        {t, 5, 0.5f, kSetup, {0, 0, 0, 0}, {0.25f, 0.75f, 0.25f, 0.75f}},
        {t, 5, 0.5f, kReplace, {0, 0, 0, 0}, {0, 0.5f, 0, 0.25f}},
        {t, 5, 0.5f, kAdd, {0, 0, 0, 0}, {0, 0.5f, 0, 0.25f}},
        {t, -1, 0.5f, kFirst, {0, 0, 0, 0}, {0.25f, 0.25f, 0.25f, 0.5f}},
        {t, -1, 0.5f, kSetup, {0, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 1}},
        {t, -1, 0.5f, kAdd, {0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.3f, 0.4f}},
    };
    for (const Case& c : cases) {
        color = c.start;
        Apply(c.timeline, c.time, c.alpha, c.blend);
        const float got[4] = {color.r, color.g, color.b, color.a};
        const float want[4] = {c.want.r, c.want.g, c.want.b, c.want.a};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-5f)
                << "time " << c.time << " blend " << static_cast<int>(c.blend) << " channel " << i;
    }
}

TEST_F(SpineTimelines, TwoColorSetsLightAndDarkAndSparesSlotsWithoutDark) {
    TwoColorTimeline* t = Own(TwoColorTimeline_Create(1));
    t->index = 0;  // slot A: light (0.5, 0.5, 0.5, 1), dark (0.25, 0.25, 0.25, 1)
    // One frame at 0: light white, dark (0, 0.5, 1).
    TwoColorTimeline_SetFrame(t, 0, 0, 1, 1, 1, 1, 0, 0.5f, 1);
    Slot& a = rig->slots[0];
    a.color = {0, 0, 0, 0};
    *a.darkColor = {0.9f, 0.9f, 0.9f, 0.3f};
    // At alpha 1 both colours take the key, and the dark alpha becomes 1.
    Apply(t, 1, 1, kReplace);
    EXPECT_EQ(a.color.r, 1);
    EXPECT_EQ(a.color.a, 1);
    EXPECT_EQ(a.darkColor->r, 0);
    EXPECT_EQ(a.darkColor->g, 0.5f);
    EXPECT_EQ(a.darkColor->b, 1);
    EXPECT_EQ(a.darkColor->a, 1);

    *a.darkColor = {0.9f, 0.9f, 0.9f, 0.3f};
    // Setup at half alpha gives light red 0.5 + (1 - 0.5) x 0.5 = 0.75, dark red 0.25 + (0 - 0.25)
    // x 0.5 = 0.125, dark green 0.375 and dark blue 0.625.
    Apply(t, 1, 0.5f, kSetup);
    EXPECT_FLOAT_EQ(a.color.r, 0.75f);
    EXPECT_FLOAT_EQ(a.darkColor->r, 0.125f);
    EXPECT_FLOAT_EQ(a.darkColor->g, 0.375f);
    EXPECT_FLOAT_EQ(a.darkColor->b, 0.625f);
    EXPECT_FLOAT_EQ(a.darkColor->a, 1);  // copied from the setup, not mixed

    // Keyed only at time 1, so time 0 lies before its first frame.
    TwoColorTimeline* later = Own(TwoColorTimeline_Create(1));
    later->index = 0;
    TwoColorTimeline_SetFrame(later, 0, 1, 1, 1, 1, 1, 0, 0, 0);
    *a.darkColor = {0.75f, 0.75f, 0.75f, 0.3f};
    Apply(later, 0, 0.5f, kFirst);  // before the first frame: back toward the setup
    // Dark red goes halfway from 0.75 to the setup 0.25, while the dark alpha stays 0.3.
    EXPECT_FLOAT_EQ(a.darkColor->r, 0.5f);
    EXPECT_FLOAT_EQ(a.darkColor->a, 0.3f);

    // Slot B has no dark colour: only its light colour is keyed.
    t->index = 1;
    rig->slots[1].color = {0, 0, 0, 0};
    Apply(t, 1, 1, kReplace);
    EXPECT_EQ(rig->slots[1].color.r, 1);
    EXPECT_EQ(rig->slots[1].darkColor, nullptr);
}

TEST_F(SpineTimelines, AttachmentShowsTheKeyedNameOrRestoresTheSetup) {
    // Frames key a name at each time. A null name empties the slot, and the name "missing" finds
    // no attachment, so the slot is left empty.
    AttachmentTimeline* t = Own(AttachmentTimeline_Create(4));
    t->slotIndex = 0;  // slot A: setup "head"
    AttachmentTimeline_SetFrame(t, 0, 0.5f, "head2");
    AttachmentTimeline_SetFrame(t, 1, 1, nullptr);
    AttachmentTimeline_SetFrame(t, 2, 2, "head");
    AttachmentTimeline_SetFrame(t, 3, 3, "missing");
    AttachmentTimeline_SetFrame(t, 0, 0.5f, "head2");  // replacing a name frees the old copy
    Slot& a = rig->slots[0];
    Attachment* head = rig->Find(0, "head");
    Attachment* head2 = rig->Find(0, "head2");
    // Replace shows the name from the frame at or before the time, even with Out. Setup with Out,
    // and Setup or First before the first frame, restore the setup head. Replace and Add before
    // the first frame leave the slot as it is.
    struct Case {
        float time;
        MixBlend blend;
        MixDirection direction;
        Attachment* start;
        Attachment* want;
    } cases[] = {
        {0.75f, kReplace, kIn, head, head2},   {1.5f, kReplace, kIn, head, nullptr},
        {2.5f, kReplace, kIn, nullptr, head},  {9, kReplace, kIn, head, nullptr},
        {1.5f, kSetup, kOut, head2, head},     {0.75f, kSetup, kOut, nullptr, head},
        {0, kSetup, kIn, nullptr, head},       {0, kFirst, kIn, head2, head},
        {0, kReplace, kIn, head2, head2},      {0, kAdd, kIn, nullptr, nullptr},
        {1.5f, kReplace, kOut, head, nullptr},
    };
    for (const Case& c : cases) {
        a.attachment = c.start;
        Apply(t, c.time, 1, c.blend, c.direction);
        EXPECT_EQ(a.attachment, c.want) << "time " << c.time << " blend " << static_cast<int>(c.blend) << " direction "
                                        << static_cast<int>(c.direction);
    }
    // Setting an attachment restarts its clock and drops the deform values.
    rig->skeleton.time = 4;
    a.attachment = head;
    a.deformCount = 3;
    // head2 replaces head, so attachmentTime takes the skeleton's 4 and deformCount drops to 0.
    Apply(t, 0.75f, 1, kReplace);
    EXPECT_EQ(a.attachmentTime, 4);
    EXPECT_EQ(a.deformCount, 0);
}

TEST_F(SpineTimelines, DeformMixesVertexValues) {
    auto* mesh = static_cast<VertexAttachment*>(rig->Find(1, "mesh"));
    DeformTimeline* t = Own(DeformTimeline_Create(2, 8));
    t->slotIndex = 1;
    t->attachment = mesh;
    // The keyed vertices are the setup mesh plus 1 at time 0 and plus 3 at time 1.
    std::vector<float> plus1(8), plus3(8);
    for (int i = 0; i < 8; ++i) plus1[i] = kMeshVertices[i] + 1, plus3[i] = kMeshVertices[i] + 3;
    DeformTimeline_SetFrame(t, 0, 0, plus1.data());
    DeformTimeline_SetFrame(t, 1, 1, plus3.data());
    Slot& b = rig->slots[1];
    b.attachment = mesh;
    auto expectOffset = [&](float offset, const char* what) {
        ASSERT_EQ(b.deformCount, 8) << what;
        for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(b.deformVertices[i], kMeshVertices[i] + offset) << what << " " << i;
    };
    // No deform values yet: any blend is taken as Setup.
    Apply(t, 0.5f, 0.5f, kReplace);
    expectOffset(1, "first application mixes from the setup");
    EXPECT_EQ(b.deformCapacity, 8);
    // +1 moves halfway to +3, giving +2.
    Apply(t, 1, 0.5f, kReplace);
    expectOffset(2, "replace mixes from the current values");
    // Add at alpha 1 adds key minus setup, 3, giving +5. Past the end at alpha 0.5 it adds 1.5,
    // giving +6.5.
    Apply(t, 1, 1, kAdd);
    expectOffset(5, "add at alpha 1 adds the offset from the setup");
    Apply(t, 7, 0.5f, kAdd);
    expectOffset(6.5f, "add at alpha 0.5");
    // First at alpha 1 sets +2. Before the first frame at alpha 0.5 it halves back to +1, and at
    // alpha 1 it empties the deform.
    Apply(t, 0.5f, 1, kFirst);
    expectOffset(2, "alpha 1 copies the keyed values");
    Apply(t, -1, 0.5f, kFirst);
    expectOffset(1, "before the first frame First mixes back toward the setup");
    Apply(t, -1, 1, kFirst);
    EXPECT_EQ(b.deformCount, 0);
    Apply(t, 0.5f, 1, kReplace);
    // Setup before the first frame empties the deform even at alpha 0.5.
    Apply(t, -1, 0.5f, kSetup);
    EXPECT_EQ(b.deformCount, 0);
    // Set +2 again; Replace before the first frame keeps it.
    Apply(t, 0.5f, 1, kReplace);
    Apply(t, -1, 0.5f, kReplace);
    expectOffset(2, "replace before the first frame changes nothing");

    // A linked mesh inheriting deforms follows its parent's timeline; one that
    // does not, a region and an empty slot are left alone.
    struct Shown {
        Attachment* attachment;
        bool driven;
    } shown[] = {{rig->Find(1, "linked"), true},
                 {rig->Find(1, "loner"), false},
                 {rig->Find(0, "head"), false},
                 {nullptr, false}};
    // Each case starts from no deform values, so only a driven slot shows a count of 8 afterwards.
    for (const Shown& s : shown) {
        b.attachment = s.attachment;
        b.deformCount = 0;
        Apply(t, 1, 1, kReplace);
        EXPECT_EQ(b.deformCount, s.driven ? 8 : 0) << (s.attachment ? s.attachment->name : "none");
    }

    // A frame holding no vertex array stands for the setup vertices.
    DeformTimeline_SetFrame(t, 1, 1, nullptr);
    b.attachment = mesh;
    Apply(t, 1, 1, kReplace);
    expectOffset(0, "empty frame");
}

TEST_F(SpineTimelines, WeightedDeformKeepsOffsets) {
    auto* wmesh = static_cast<VertexAttachment*>(rig->Find(2, "wmesh"));
    DeformTimeline* t = Own(DeformTimeline_Create(1, 4));
    t->slotIndex = 2;
    t->attachment = wmesh;
    // Weighted meshes key offsets, so the setup counts as zeros. Setup at half alpha gives 0.5,
    // Add at alpha 1 then gives 1.5, and Add at half alpha gives 2.
    const float ones[4] = {1, 1, 1, 1};
    DeformTimeline_SetFrame(t, 0, 0, ones);
    Slot& c = rig->slots[2];
    c.attachment = wmesh;
    Apply(t, 1, 0.5f, kSetup);
    ASSERT_EQ(c.deformCount, 4);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(c.deformVertices[i], 0.5f);
    Apply(t, 1, 1, kAdd);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(c.deformVertices[i], 1.5f);
    Apply(t, 1, 0.5f, kAdd);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(c.deformVertices[i], 2.0f);
    DeformTimeline* later = Own(DeformTimeline_Create(1, 4));
    later->slotIndex = 2;
    later->attachment = wmesh;
    DeformTimeline_SetFrame(later, 0, 5, ones);
    Apply(later, 0, 0.25f, kFirst);  // weighted values shrink toward no offset
    // First at alpha 0.25 before the key moves 2 a quarter of the way to zero, giving 1.5.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(c.deformVertices[i], 1.5f);
}

// ---- event, draw-order and constraint timelines ----

TEST_F(SpineTimelines, EventsFireInTheTimeWindow) {
    // Three events share 0.5, and one sits at 0.95.
    const float times[] = {0, 0.5f, 0.5f, 0.5f, 0.95f};
    EventTimeline* t = Own(EventTimeline_Create(5));
    for (int i = 0; i < 5; ++i) EventTimeline_SetFrame(t, i, Event_Create(times[i], data->events[0]));
    // Frame 0 briefly holds an event with an extra string copy. Replacing it must free both, or
    // the teardown count stays above zero.
    Event* replaced = Event_Create(0, data->events[0]);
    replaced->stringValue = SPINE_COPY_STRING("gone");
    Event* kept = t->events[0];
    t->events[0] = replaced;
    EventTimeline_SetFrame(t, 0, kept);  // the replaced event is disposed whole
    // An event fires when lastTime < its time <= time: 0.4 to 0.5 fires the three at 0.5, and 0.5
    // to 0.9 fires none. When time is below lastTime the range wraps: 0.9 to 0.1 fires the 0.95
    // event, then the one at 0 from the start. A lastTime of -1 lets the event at 0 fire.
    struct Case {
        float lastTime, time;
        std::vector<int> want;
    } cases[] = {
        {0.4f, 0.5f, {1, 2, 3}},
        {0.5f, 0.9f, {}},
        {0.9f, 0.1f, {4, 0}},
        {-1, 0, {0}},
        {0.95f, 1.0f, {}},
        {0, 0.5f, {1, 2, 3}},
        {0.2f, 0.3f, {}},
        {-1, 2, {0, 1, 2, 3, 4}},
        {0.6f, 0.55f, {4, 0, 1, 2, 3}},
        // Times that are not ordinary: a last time past the end mark (or
        // infinite) has nothing after it and goes on from the start; a last
        // time that is not a number counts from the start, a time that is not
        // one fires nothing.
        {3e9f, 0.5f, {0, 1, 2, 3}},
        {INFINITY, 0.1f, {0}},
        {NAN, 0.5f, {0, 1, 2, 3}},
        {0.4f, NAN, {}},
        {-INFINITY, 0.5f, {0, 1, 2, 3}},
        {0.9f, -INFINITY, {4}},
        {0.2f, INFINITY, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        Event* fired[16] = {};
        int32_t count = 0;
        Timeline_Apply(t, &rig->skeleton, c.lastTime, c.time, fired, &count, 1, kReplace, kIn);
        // Fired pointers are mapped back to frame indexes, so the order of firing is compared too.
        std::vector<int> got;
        for (int i = 0; i < count; ++i) {
            for (int k = 0; k < 5; ++k)
                if (fired[i] == t->events[k]) got.push_back(k);
        }
        EXPECT_EQ(got, c.want) << "from " << c.lastTime << " to " << c.time;
    }
    // Without an events array nothing is reported.
    int32_t count = 0;
    Timeline_Apply(t, &rig->skeleton, -1, 2, nullptr, &count, 1, kReplace, kIn);
    EXPECT_EQ(count, 0);

    // Through a looping animation the times are wrapped first.
    Animation* animation = Animation_Create("loop", 1);
    animation->duration = 1;
    animation->timelines[0] = t;
    // The animation now owns the event timeline and disposes it, so the fixture must not dispose
    // it again.
    owned.clear();
    Event* fired[16] = {};
    count = 0;
    Animation_Apply(animation, &rig->skeleton, 1.9f, 2.1f, 1, fired, &count, 1, kReplace, kIn);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(fired[0], t->events[4]);
    EXPECT_EQ(fired[1], t->events[0]);
    Animation_Dispose(animation);
}

TEST_F(SpineTimelines, DrawOrderFollowsKeyedOrdersOrTheSetup) {
    // Frame 0 keys the reversed order; frame 1 holds no order, which stands for the setup order.
    DrawOrderTimeline* t = Own(DrawOrderTimeline_Create(2, 4));
    const int32_t reversed[4] = {3, 2, 1, 0};
    DrawOrderTimeline_SetFrame(t, 0, 0.5f, reversed);
    DrawOrderTimeline_SetFrame(t, 1, 1, nullptr);
    const std::vector<int> setup = {0, 1, 2, 3}, back = {3, 2, 1, 0}, mixed = {1, 0, 3, 2};
    // Each case starts from the mixed order. Past frame 1 the setup order returns, and Setup with
    // Out restores it too. Before the first frame, Setup and First restore it while Replace leaves
    // the mixed order. Add with Out still applies the reversed key.
    struct Case {
        float time;
        MixBlend blend;
        MixDirection direction;
        std::vector<int> want;
    } cases[] = {
        {0.75f, kReplace, kIn, back}, {1.5f, kReplace, kIn, setup}, {0.75f, kSetup, kOut, setup},
        {0, kSetup, kIn, setup},      {0, kFirst, kIn, setup},      {0, kReplace, kIn, mixed},
        {0.75f, kAdd, kOut, back},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i) rig->drawOrder[i] = rig->slotPtrs[mixed[i]];
        Apply(t, c.time, 1, c.blend, c.direction);
        std::vector<int> got;
        // Orders are compared through each slot's data index.
        for (int i = 0; i < 4; ++i) got.push_back(rig->drawOrder[i]->data->index);
        EXPECT_EQ(got, c.want) << "time " << c.time << " blend " << static_cast<int>(c.blend);
    }
}

TEST_F(SpineTimelines, IkTimelineMixesAndTakesDiscreteSettings) {
    IkConstraintTimeline* t = Own(IkConstraintTimeline_Create(2));
    t->index = 0;  // setup: mix 0.5, bend 1, compress 0, stretch 1
    // Frame 0 keys mix 1, bend -1, compress 1, stretch 0; frame 1 keys mix 0 and the opposite
    // settings.
    IkConstraintTimeline_SetFrame(t, 0, 0, 1, -1, 1, 0);
    IkConstraintTimeline_SetFrame(t, 1, 1, 0, 1, 0, 1);
    // Bend is stored as the third float of a frame.
    EXPECT_EQ(t->frames[2], -1);
    IkConstraint& ik = rig->ik;
    // The mix interpolates; bend, compress and stretch come whole from the frame at or before the
    // time. At 0.5 the mix is 0.5. Setup with Out puts the discrete settings back to the setup.
    // First with Out leaves them at 7 and mixes 1 + (0.5 - 1) x 0.5 = 0.75. Past the end, Setup at
    // half alpha gives 0.5 + (0 - 0.5) x 0.5 = 0.25. Before the first frame, First goes halfway to
    // the setup and Add changes nothing.
    struct Case {
        float time, alpha;
        MixBlend blend;
        MixDirection direction;
        float wantMix;
        int wantBend, wantCompress, wantStretch;
    } cases[] = {
        {0.5f, 1, kSetup, kIn, 0.5f, -1, 1, 0},     {0.5f, 1, kSetup, kOut, 0.5f, 1, 0, 1},
        {0.5f, 0.5f, kFirst, kOut, 0.75f, 7, 7, 7}, {0.5f, 0.5f, kReplace, kIn, 0.75f, -1, 1, 0},
        {2, 1, kReplace, kIn, 0, 1, 0, 1},          {2, 0.5f, kSetup, kIn, 0.25f, 1, 0, 1},
        {-1, 0.5f, kSetup, kIn, 0.5f, 1, 0, 1},     {-1, 0.5f, kFirst, kIn, 0.75f, 1, 0, 1},
        {-1, 0.5f, kAdd, kIn, 1, 7, 7, 7},
    };
    for (const Case& c : cases) {
        // The value 7 marks which settings a case leaves untouched.
        ik.mix = 1, ik.bendDirection = 7, ik.compress = 7, ik.stretch = 7;
        Apply(t, c.time, c.alpha, c.blend, c.direction);
        EXPECT_FLOAT_EQ(ik.mix, c.wantMix) << "time " << c.time << " blend " << static_cast<int>(c.blend);
        EXPECT_EQ(ik.bendDirection, c.wantBend) << "time " << c.time << " blend " << static_cast<int>(c.blend);
        EXPECT_EQ(ik.compress, c.wantCompress) << "time " << c.time << " blend " << static_cast<int>(c.blend);
        EXPECT_EQ(ik.stretch, c.wantStretch) << "time " << c.time << " blend " << static_cast<int>(c.blend);
    }
}

TEST_F(SpineTimelines, TransformAndPathTimelinesMixTheirValues) {
    // All four mixes go from 0 at time 0 to 1 at time 1, so each is 0.5 at 0.5.
    TransformConstraintTimeline* tc = Own(TransformConstraintTimeline_Create(2));
    TransformConstraintTimeline_SetFrame(tc, 0, 0, 0, 0, 0, 0);
    TransformConstraintTimeline_SetFrame(tc, 1, 1, 1, 1, 1, 1);
    TransformConstraint& c = rig->tc;  // setup mixes (1, 0.5, 0.25, 0)
    // Setup at half alpha moves each setup mix halfway to 0.5, so 1 gives 0.75 and 0.25 gives
    // 0.375. Replace and Add both move from the current zeros to 0.25. Before the first frame,
    // First goes halfway to the setup and Replace keeps the zeros.
    struct Case {
        float time, alpha;
        MixBlend blend;
        float want[4];
    } cases[] = {
        {0.5f, 0.5f, kSetup, {0.75f, 0.5f, 0.375f, 0.25f}},
        {0.5f, 0.5f, kReplace, {0.25f, 0.25f, 0.25f, 0.25f}},
        {0.5f, 0.5f, kAdd, {0.25f, 0.25f, 0.25f, 0.25f}},
        {3, 1, kSetup, {1, 1, 1, 1}},
        {-1, 0.5f, kSetup, {1, 0.5f, 0.25f, 0}},
        {-1, 0.5f, kFirst, {0.5f, 0.25f, 0.125f, 0}},
        {-1, 0.5f, kReplace, {0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        c.rotateMix = c.translateMix = c.scaleMix = c.shearMix = 0;
        Apply(tc, k.time, k.alpha, k.blend);
        const float got[4] = {c.rotateMix, c.translateMix, c.scaleMix, c.shearMix};
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(got[i], k.want[i]) << "time " << k.time << " blend " << static_cast<int>(k.blend);
    }

    PathConstraintPositionTimeline* position = Own(PathConstraintPositionTimeline_Create(1));
    PathConstraintSpacingTimeline* spacing = Own(PathConstraintSpacingTimeline_Create(1));
    PathConstraintMixTimeline* mix = Own(PathConstraintMixTimeline_Create(1));
    PathConstraintPositionTimeline_SetFrame(position, 0, 0, 10);
    // Spacing frames are written with the position setter, which shares their layout.
    PathConstraintPositionTimeline_SetFrame(spacing, 0, 0, 10);
    PathConstraintMixTimeline_SetFrame(mix, 0, 0, 0.5f, 0.25f);
    PathConstraint& p = rig->pc;  // setup position 4, spacing 2, mixes 1, 1
    // Position from 0 under Setup gives 4 + (10 - 4) x 0.5 = 7, so the mix starts from the setup,
    // not from the current value.
    p.position = 0;
    Apply(position, 1, 0.5f, kSetup);
    EXPECT_FLOAT_EQ(p.position, 7);
    Apply(spacing, 1, 0.5f, kAdd);  // Add mixes from the current value like Replace
    EXPECT_FLOAT_EQ(p.spacing, 6);
    Apply(mix, 1, 1, kReplace);
    EXPECT_FLOAT_EQ(p.rotateMix, 0.5f);
    EXPECT_FLOAT_EQ(p.translateMix, 0.25f);
    // Before its key, First moves both path mixes halfway back to 1, giving 0.75 and 0.625. The
    // position, left at 7, shows that the mix timeline does not touch it.
    Apply(mix, -1, 0.5f, kFirst);
    EXPECT_FLOAT_EQ(p.rotateMix, 0.75f);
    EXPECT_FLOAT_EQ(p.translateMix, 0.625f);
    EXPECT_FLOAT_EQ(p.position, 7);
}

// ---- times that are not ordinary numbers ----

// One timeline of every kind over the rig, each keyed `keys` times (at 1, 2,
// ...) away from the setup pose: rotate 40, translate (5, 6), scale (3, 4),
// shear (7, 8) on the arm; colour and two-colour on slot A, which is shown
// "head2"; a deform of the mesh on slot B; events; the reversed draw order;
// the IK, transform and path constraints.
std::vector<Timeline*> EveryKind(SkeletonData* data, int32_t keys) {
    RotateTimeline* rotate = RotateTimeline_Create(keys);
    TranslateTimeline* translate = TranslateTimeline_Create(keys);
    ScaleTimeline* scale = ScaleTimeline_Create(keys);
    ShearTimeline* shear = ShearTimeline_Create(keys);
    // Bone timelines drive the arm; the colour timelines drive slot A.
    rotate->index = translate->index = scale->index = shear->index = 1;
    ColorTimeline* color = ColorTimeline_Create(keys);
    TwoColorTimeline* twoColor = TwoColorTimeline_Create(keys);
    color->index = twoColor->index = 0;
    AttachmentTimeline* attachment = AttachmentTimeline_Create(keys);
    attachment->slotIndex = 0;
    DeformTimeline* deform = DeformTimeline_Create(keys, 8);
    deform->slotIndex = 1;
    // Only the data is at hand here, so the mesh is looked up in its default skin.
    deform->attachment = static_cast<VertexAttachment*>(Skin_GetAttachment(data->defaultSkin, 1, "mesh"));
    EventTimeline* events = EventTimeline_Create(keys);
    DrawOrderTimeline* drawOrder = DrawOrderTimeline_Create(keys, 4);
    IkConstraintTimeline* ik = IkConstraintTimeline_Create(keys);
    TransformConstraintTimeline* transform = TransformConstraintTimeline_Create(keys);
    PathConstraintPositionTimeline* position = PathConstraintPositionTimeline_Create(keys);
    PathConstraintSpacingTimeline* spacing = PathConstraintSpacingTimeline_Create(keys);
    PathConstraintMixTimeline* pathMix = PathConstraintMixTimeline_Create(keys);
    const float moved[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    const int32_t reversed[4] = {3, 2, 1, 0};
    // Every key repeats the same value, so with two keys the pose holds steady between times 1 and
    // 2.
    for (int32_t k = 0; k < keys; ++k) {
        const float time = 1.0f + static_cast<float>(k);
        RotateTimeline_SetFrame(rotate, k, time, 40);
        TranslateTimeline_SetFrame(translate, k, time, 5, 6);
        TranslateTimeline_SetFrame(scale, k, time, 3, 4);
        TranslateTimeline_SetFrame(shear, k, time, 7, 8);
        ColorTimeline_SetFrame(color, k, time, 1, 0, 0, 1);
        TwoColorTimeline_SetFrame(twoColor, k, time, 0, 1, 0, 1, 1, 1, 1);
        AttachmentTimeline_SetFrame(attachment, k, time, "head2");
        DeformTimeline_SetFrame(deform, k, time, moved);
        EventTimeline_SetFrame(events, k, Event_Create(time, data->events[0]));
        DrawOrderTimeline_SetFrame(drawOrder, k, time, reversed);
        // IK keys mix 0, bend -1, compress 1 and stretch 0, all away from the setup.
        IkConstraintTimeline_SetFrame(ik, k, time, 0, -1, 1, 0);
        TransformConstraintTimeline_SetFrame(transform, k, time, 0, 0, 0, 0);
        PathConstraintPositionTimeline_SetFrame(position, k, time, 9);
        PathConstraintPositionTimeline_SetFrame(spacing, k, time, 9);
        PathConstraintMixTimeline_SetFrame(pathMix, k, time, 0, 0);
    }
    return {rotate, translate, scale, shear,     color,    twoColor, attachment, deform,
            events, drawOrder, ik,    transform, position, spacing,  pathMix};
}

// Whether every posed number of the rig is a number.
bool PoseIsNumbers(const Rig& rig) {
    // Dark alpha is not collected, and deform values are read only up to the slot's count.
    std::vector<float> values;
    for (const Bone& b : rig.bones)
        values.insert(values.end(), {b.x, b.y, b.rotation, b.scaleX, b.scaleY, b.shearX, b.shearY});
    for (const Slot& s : rig.slots) {
        values.insert(values.end(), {s.color.r, s.color.g, s.color.b, s.color.a});
        if (s.darkColor) values.insert(values.end(), {s.darkColor->r, s.darkColor->g, s.darkColor->b});
        for (int32_t i = 0; i < s.deformCount; ++i) values.push_back(s.deformVertices[i]);
    }
    values.insert(values.end(), {rig.ik.mix, rig.tc.rotateMix, rig.tc.translateMix, rig.tc.scaleMix, rig.tc.shearMix,
                                 rig.pc.position, rig.pc.spacing, rig.pc.rotateMix, rig.pc.translateMix});
    for (float v : values)
        if (std::isnan(v)) return false;
    return true;
}

TEST_F(SpineTimelines, EveryKindStaysInsideItsKeysAtAnyTime) {
    // Applied at times that are not numbers, infinite, huge or negative, from
    // such last times, in every blend and direction and at full and half
    // alpha, every timeline looks inside its keys (the sanitizer build checks
    // each read) and leaves numbers in the pose.
    const float odd[] = {NAN, INFINITY, -INFINITY, -0.0f, 1e38f, -1e38f, 1.5f, 2.0f};
    const MixBlend blends[] = {kSetup, kFirst, kReplace, kAdd};
    for (int32_t keys : {1, 2}) {
        std::vector<Timeline*> timelines = EveryKind(data, keys);
        owned.insert(owned.end(), timelines.begin(), timelines.end());
        int bad = 0;
        std::string firstBad;
        for (const Timeline* t : timelines) {
            for (float time : odd) {
                for (float lastTime : odd) {
                    for (MixBlend blend : blends) {
                        for (MixDirection direction : {kIn, kOut}) {
                            for (float alpha : {1.0f, 0.5f}) {
                                // Each application starts from the setup pose, so one result does
                                // not feed the next.
                                rig->ToSetup();
                                // Slot B shows the mesh so the deform timeline finds its
                                // attachment.
                                rig->slots[1].attachment = rig->Find(1, "mesh");
                                Event* fired[4] = {};
                                int32_t count = 0;
                                Timeline_Apply(t, &rig->skeleton, lastTime, time, fired, &count, alpha, blend,
                                               direction);
                                // A pose holding NaN, or more events fired than keys, counts as
                                // bad; only the first bad case is described.
                                if (!PoseIsNumbers(*rig) || count > keys) {
                                    if (bad++ == 0)
                                        firstBad = "type " + std::to_string(static_cast<int>(t->type)) + " time " +
                                                   std::to_string(time) + " last " + std::to_string(lastTime);
                                }
                            }
                        }
                    }
                }
            }
        }
        EXPECT_EQ(bad, 0) << keys << " keys, first: " << firstBad;

        // A time that is not a number counts as one before the first key: in
        // the Setup blend every kind puts the setup pose back, and no event
        // fires.
        rig->ToSetup();
        Bone& arm = rig->bones[1];
        // Every value is moved off the setup so each timeline's restore can be seen.
        arm.rotation = arm.x = arm.y = arm.scaleX = arm.scaleY = arm.shearX = arm.shearY = 99;
        rig->slots[0].color = Color{0, 0, 0, 0};
        *rig->slots[0].darkColor = Color{1, 1, 1, 1};
        rig->slots[0].attachment = rig->Find(0, "head2");
        rig->slots[1].attachment = rig->Find(1, "mesh");
        for (int i = 0; i < 4; ++i) rig->drawOrder[i] = rig->slotPtrs[3 - i];
        rig->ik.mix = 0, rig->tc.rotateMix = 0, rig->pc.position = 0, rig->pc.spacing = 0, rig->pc.rotateMix = 0;
        Event* fired[4] = {};
        int32_t count = 0;
        // The count accumulates over all the timelines and must still be 0.
        for (const Timeline* t : timelines) Timeline_Apply(t, &rig->skeleton, -1, NAN, fired, &count, 1, kSetup, kIn);
        EXPECT_EQ(count, 0);
        // Arm setup: rotation 10, position (1, 2), scale (2, -1), shear (3, 4).
        EXPECT_EQ(arm.rotation, 10);
        EXPECT_EQ(arm.x, 1);
        EXPECT_EQ(arm.y, 2);
        EXPECT_EQ(arm.scaleX, 2);
        EXPECT_EQ(arm.scaleY, -1);
        EXPECT_EQ(arm.shearX, 3);
        EXPECT_EQ(arm.shearY, 4);
        EXPECT_EQ(rig->slots[0].color.r, 0.5f);
        EXPECT_EQ(rig->slots[0].darkColor->r, 0.25f);
        EXPECT_EQ(rig->slots[0].attachment, rig->Find(0, "head"));
        EXPECT_EQ(rig->slots[1].deformCount, 0);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(rig->drawOrder[i], rig->slotPtrs[i]) << i;
        // Constraint setups: IK mix 0.5, transform rotate mix 1, path position 4, spacing 2 and
        // rotate mix 1.
        EXPECT_EQ(rig->ik.mix, 0.5f);
        EXPECT_EQ(rig->tc.rotateMix, 1);
        EXPECT_EQ(rig->pc.position, 4);
        EXPECT_EQ(rig->pc.spacing, 2);
        EXPECT_EQ(rig->pc.rotateMix, 1);
    }
}

TEST_F(SpineTimelines, EventsBeforeTheStartFireOnAWrapInsideTheirKeys) {
    // A looping animation that wraps goes on from -1: events keyed at -1 or
    // earlier are then at or before that time. A lone one behaves as a pair
    // at the same time does.
    struct Case {
        std::vector<float> times;
        std::vector<int> want;
    } cases[] = {
        {{-1}, {0}},
        {{-1, -1}, {0, 1}},
        {{-3}, {0}},
        {{-3, -3}, {0, 1}},
    };
    for (const Case& c : cases) {
        // Each case builds its own event timeline inside an animation that disposes it, so Own is
        // not used.
        const int32_t n = static_cast<int32_t>(c.times.size());
        EventTimeline* t = EventTimeline_Create(n);
        for (int32_t i = 0; i < n; ++i) EventTimeline_SetFrame(t, i, Event_Create(c.times[i], data->events[0]));
        Animation* animation = Animation_Create("loop", 1);
        animation->duration = 1;
        animation->timelines[0] = t;
        Event* fired[4] = {};
        int32_t count = 0;
        // Duration 1 turns 0.9 to 1.1 into a wrap. The events keyed at or before -1 then fire,
        // once for each key.
        Animation_Apply(animation, &rig->skeleton, 0.9f, 1.1f, 1, fired, &count, 1, kReplace, kIn);
        std::vector<int> got;
        for (int32_t i = 0; i < count; ++i)
            for (int32_t k = 0; k < n; ++k)
                if (fired[i] == t->events[k]) got.push_back(k);
        EXPECT_EQ(got, c.want) << "first key at " << c.times[0] << ", " << n << " keys";
        Animation_Dispose(animation);
    }
}

}  // namespace

}  // namespace spine_timelines_test
