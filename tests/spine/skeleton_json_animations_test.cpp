/*
 * Tests reading one animation from JSON into typed timelines over the rig's skeleton data, under a
 * counting allocator whose live-block count must end at zero. The fixture parses text with
 * Json_Create, hands the root's first member to SkeletonJson_ReadAnimation with the reader's scale
 * and error reset, then frees the JSON tree and keeps each returned animation for disposal in
 * TearDown. The tests check timeline order and flat frame layouts, event defaults, draw-order
 * offsets, deform values, error messages, key-time checks, curve handling and application to a
 * skeleton. The last test reads a whole document through SkeletonJson_ReadSkeletonData and poses a
 * skeleton with it.
 */
#include "engine/spine/runtime/skeleton_json_animations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/spine/runtime/animation.h"
#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/event.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/json.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/skeleton_json.h"
#include "engine/spine/runtime/slot.h"
#include "tests/spine/animation_rig.h"
#include "tests/spine/spine_runtime_support.h"

namespace spine_skeleton_json_animations_test {

namespace {

using spine_animation_rig::kMeshVertices;
using spine_animation_rig::MakeData;
using spine_test_support::CountingAllocTest;
using spine_test_support::g_LiveBlocks;

// Reads the first member of a JSON object as an animation over the rig's
// skeleton data; every block must be back once the test is done.
class SpineJsonAnimations : public CountingAllocTest {
protected:
    // The base class is set up first; the skeleton data built next is freed in TearDown, so its
    // blocks must balance out in the live-block check.
    void SetUp() override {
        CountingAllocTest::SetUp();
        data = MakeData();
    }
    // Animations, the last error string and the skeleton data are all released before the
    // live-block count is checked, so any block a failed or successful read left behind fails the
    // test.
    void TearDown() override {
        for (Animation* a : animations) Animation_Dispose(a);
        SPINE_FREE(reader.error);
        SkeletonData_Dispose(data);
        EXPECT_EQ(g_LiveBlocks, 0);
        CountingAllocTest::TearDown();
    }
    // Each call resets scale and error on the shared reader, so a value left by an earlier read in
    // a loop never leaks into the next case.
    Animation* Read(const std::string& text, float scale = 1) {
        Json* root = Json_Create(text.c_str());
        EXPECT_NE(root, nullptr) << text;
        if (!root) return nullptr;
        reader.scale = scale;
        SPINE_FREE(reader.error);
        reader.error = nullptr;
        // Only the root's first member is read, and its key becomes the animation's name, as with
        // "dance" or "bad".
        Animation* animation = SkeletonJson_ReadAnimation(&reader, root->child, data);
        // The JSON tree is freed before any check runs, so every name the tests compare later (the
        // animation name, attachment names, event strings) must be held by the animation itself.
        Json_Dispose(root);
        // Only successful reads are kept; a failed read must free its own partial timelines, which
        // TearDown's zero-block check confirms.
        if (animation) animations.push_back(animation);
        return animation;
    }
    // Gives "" when there is no error, so the result can be streamed into failure messages and
    // compared directly.
    std::string Error() const { return reader.error ? reader.error : ""; }

    SkeletonData* data = nullptr;
    // Value-initialised rather than created, so error starts null and only scale and error are set
    // by the fixture.
    SkeletonJson reader{};
    std::vector<Animation*> animations;
};

// Casts without checking the type; the tests confirm each timeline's type before relying on a
// cast.
template <typename T>
T* As(Animation* a, int i) {
    return static_cast<T*>(a->timelines[i]);
}

// Frames are flat: each key is its time followed by that timeline's values, so the vector holds
// framesCount floats.
std::vector<float> Frames(const BaseTimeline* t) { return std::vector<float>(t->frames, t->frames + t->framesCount); }

// The scale of 0.5 shows which values scale: translate, fixed path position and deform offsets
// halve, while angles, scales, shears and percent spacing do not.
TEST_F(SpineJsonAnimations, ReadsEveryTimelineKind) {
    Animation* a = Read(R"({"dance": {
        "slots": {
            "A": {
                "attachment": [{"time": 0, "name": "head2"}, {"time": 0.5, "name": null}, {"time": 0.75}],
                "color": [{"time": 0, "color": "ff000080", "curve": "stepped"}, {"time": 1, "color": "00ff00"}],
                "twoColor": [{"time": 0.25, "light": "ffffffff", "dark": "8000ff"}]
            }
        },
        "bones": {
            "arm": {
                "rotate": [{"time": 0, "angle": 45, "curve": [0.25, 0, 0.75, 1]}, {"time": 2, "angle": 90,
                           "curve": "stepped"}],
                "translate": [{"time": 0, "x": 10, "y": -4, "curve": 1}, {"time": 1}],
                "scale": [{"time": 0, "x": 2}],
                "shear": [{"x": 5, "y": 6}]
            }
        },
        "ik": {"ik": [{"time": 0, "bendPositive": false, "compress": true}, {"time": 1, "mix": 0.25,
                       "stretch": true}]},
        "transform": {"tc": [{"time": 0, "rotateMix": 0.5}]},
        "paths": {
            "pc": {
                "position": [{"time": 0, "position": 10}],
                "spacing": [{"time": 0, "spacing": 10}],
                "rotate": [{"time": 9}],
                "mix": [{"time": 3, "translateMix": 0.5}]
            }
        },
        "deform": {"default": {"B": {"mesh": [{"time": 0, "offset": 2, "vertices": [1, 1]}, {"time": 1}]}}},
        "draworder": [{"time": 0.5}],
        "events": [{"time": 1.5, "name": "step"}]
    }})",
                        0.5f);
    ASSERT_NE(a, nullptr) << Error();
    EXPECT_STREQ(a->name, "dance");
    // Timelines come out grouped as slots, bones, ik, transform, paths, deform, draw order and
    // events, and in key order within a slot or bone.
    const TimelineType want[] = {
        TimelineType::Attachment,
        TimelineType::Color,
        TimelineType::TwoColor,
        TimelineType::Rotate,
        TimelineType::Translate,
        TimelineType::Scale,
        TimelineType::Shear,
        TimelineType::IkConstraint,
        TimelineType::TransformConstraint,
        TimelineType::PathConstraintPosition,
        TimelineType::PathConstraintSpacing,
        TimelineType::PathConstraintMix,
        TimelineType::Deform,
        TimelineType::DrawOrder,
        TimelineType::Event,
    };
    ASSERT_EQ(a->timelinesCount, 15);  // the path "rotate" array made none
    for (int i = 0; i < 15; ++i) EXPECT_EQ(a->timelines[i]->type, want[i]) << i;
    // The duration is the latest key time over the made timelines: 3 from the path mix key; the
    // path "rotate" key at 9 made no timeline and adds no time.
    EXPECT_FLOAT_EQ(a->duration, 3);

    auto* attachment = As<AttachmentTimeline>(a, 0);
    EXPECT_EQ(attachment->slotIndex, 0);
    // A "name" of null and an absent name both store a null attachment name, while the key's time
    // is still kept.
    EXPECT_STREQ(attachment->attachmentNames[0], "head2");
    EXPECT_EQ(attachment->attachmentNames[1], nullptr);
    EXPECT_EQ(attachment->attachmentNames[2], nullptr);
    EXPECT_FLOAT_EQ(attachment->frames[2], 0.75f);

    auto* color = As<ColorTimeline>(a, 1);
    // Channels are stored as read: a missing alpha pair is -1.
    EXPECT_EQ(Frames(color), (std::vector<float>{0, 1, 0, 0, 128 / 255.0f, 1, 0, 1, 0, -1}));
    // The stepped curve given on the first key is stored in the first curve slot.
    EXPECT_EQ(color->curves[0], static_cast<float>(CurveType::Stepped));
    // Eight floats per key: time, light r g b a, then dark r g b; "8000ff" gives 128/255, 0, 1.
    EXPECT_EQ(Frames(As<TwoColorTimeline>(a, 2)), (std::vector<float>{0.25f, 1, 1, 1, 1, 128 / 255.0f, 0, 1}));

    auto* rotate = As<RotateTimeline>(a, 3);
    // The index is arm's position in the rig's bones.
    EXPECT_EQ(rotate->index, 1);
    EXPECT_EQ(Frames(rotate), (std::vector<float>{0, 45, 2, 90}));  // angles are never scaled
    // A four-number curve array gives a Bezier curve.
    EXPECT_EQ(rotate->curves[0], static_cast<float>(CurveType::Bezier));
    auto* translate = As<TranslateTimeline>(a, 4);
    EXPECT_EQ(Frames(translate), (std::vector<float>{0, 5, -2, 1, 0, 0}));      // scaled by 0.5
    EXPECT_EQ(translate->curves[0], static_cast<float>(CurveType::Linear));     // a number is no curve
    EXPECT_EQ(Frames(As<ScaleTimeline>(a, 5)), (std::vector<float>{0, 2, 0}));  // y defaults to 0, not scaled
    // A key with no "time" reads time 0, and shear values are not scaled at 0.5.
    EXPECT_EQ(Frames(As<ShearTimeline>(a, 6)), (std::vector<float>{0, 5, 6}));

    auto* ik = As<IkConstraintTimeline>(a, 7);
    EXPECT_EQ(ik->index, 0);
    // Five floats per key: time, mix, bend direction, compress, stretch; key one gives 0, default
    // mix 1, bendPositive false as -1, compress 1, default stretch 0, and key two gives 1, 0.25,
    // default bend 1, 0, 1.
    EXPECT_EQ(Frames(ik), (std::vector<float>{0, 1, -1, 1, 0, 1, 0.25f, 1, 0, 1}));
    // Mixes not given default to 1, so only the rotate mix reads 0.5.
    EXPECT_EQ(Frames(As<TransformConstraintTimeline>(a, 8)), (std::vector<float>{0, 0.5f, 1, 1, 1}));
    // The constraint's position mode is fixed (scaled); its spacing mode is
    // percent (not scaled).
    EXPECT_EQ(Frames(As<PathConstraintPositionTimeline>(a, 9)), (std::vector<float>{0, 5}));
    EXPECT_EQ(Frames(As<PathConstraintSpacingTimeline>(a, 10)), (std::vector<float>{0, 10}));
    // Time 3, rotate mix defaulting to 1, then the given translate mix of 0.5.
    EXPECT_EQ(Frames(As<PathConstraintMixTimeline>(a, 11)), (std::vector<float>{3, 1, 0.5f}));

    auto* deform = As<DeformTimeline>(a, 12);
    EXPECT_EQ(deform->slotIndex, 1);
    // The mesh in slot B is unweighted, so each frame holds all eight setup numbers with the key's
    // scaled deltas added.
    EXPECT_EQ(deform->frameVerticesCount, 8);
    std::vector<float> want0(kMeshVertices, kMeshVertices + 8);
    // Offset 2 starts at the third number: [1, 1] scaled by 0.5 adds 0.5 to entries 2 and 3.
    want0[2] += 0.5f, want0[3] += 0.5f;  // offset 2, vertices [1, 1] at scale 0.5
    EXPECT_EQ(std::vector<float>(deform->frameVertices[0], deform->frameVertices[0] + 8), want0);
    // A key without "vertices" keeps the setup positions unchanged.
    EXPECT_EQ(std::vector<float>(deform->frameVertices[1], deform->frameVertices[1] + 8),
              std::vector<float>(kMeshVertices, kMeshVertices + 8));

    auto* drawOrder = As<DrawOrderTimeline>(a, 13);
    // A key with no "offsets" stores a null order, which leaves the skeleton's order alone; the
    // lower-case "draworder" spelling is read here too.
    EXPECT_EQ(drawOrder->slotsCount, 4);
    EXPECT_EQ(drawOrder->drawOrders[0], nullptr);
    EXPECT_FLOAT_EQ(drawOrder->frames[0], 0.5f);
}

// Event keys start from their event data's values; only members given in the key replace them.
TEST_F(SpineJsonAnimations, EventsTakeTheirDataDefaults) {
    Animation* a = Read(R"({"steps": {"events": [
        {"time": 0.5, "name": "step", "float": 2.5},
        {"time": 1.25, "name": "boom", "int": 3, "string": "bang", "balance": -0.5},
        {"time": 1.25, "name": "step", "volume": 0.25}
    ]}})");
    ASSERT_NE(a, nullptr) << Error();
    ASSERT_EQ(a->timelinesCount, 1);
    // The duration is the latest event time, 1.25; two events may share one time.
    EXPECT_FLOAT_EQ(a->duration, 1.25f);
    auto* t = As<EventTimeline>(a, 0);
    ASSERT_EQ(t->framesCount, 3);
    const Event* step = t->events[0];
    EXPECT_EQ(step->data, data->events[0]);
    EXPECT_FLOAT_EQ(step->time, 0.5f);
    EXPECT_FLOAT_EQ(t->frames[1], 1.25f);
    // No "int" in the key, so the value 7 comes from the event data.
    EXPECT_EQ(step->intValue, 7);
    EXPECT_FLOAT_EQ(step->floatValue, 2.5f);
    EXPECT_STREQ(step->stringValue, "left");
    EXPECT_NE(step->stringValue, data->events[0]->stringValue);  // a copy
    EXPECT_EQ(step->volume, 0);
    const Event* boom = t->events[1];
    EXPECT_EQ(boom->intValue, 3);
    EXPECT_STREQ(boom->stringValue, "bang");
    EXPECT_FLOAT_EQ(boom->volume, 1);  // audio events: volume 1 unless given
    EXPECT_FLOAT_EQ(boom->balance, -0.5f);
    EXPECT_EQ(t->events[2]->volume, 0);  // no audio: "volume" is not read
}

// With slots A, B, C, D at indices 0 to 3, each offset moves its slot to index + offset and the
// unmoved slots fill the free places in order; "C" at -2 lands on 0 and A, B, D fill 1, 2, 3.
TEST_F(SpineJsonAnimations, DrawOrderOffsetsBuildTheOrder) {
    struct Case {
        const char* offsets;
        // Each case yields an animation; an order the reader cannot build is stored as null rather
        // than failing the read.
        std::vector<int> want;  // empty: the frame keeps no order
    } cases[] = {
        {R"([{"slot": "C", "offset": -2}])", {2, 0, 1, 3}},
        {R"([{"slot": "A", "offset": 3}])", {1, 2, 3, 0}},
        {R"([{"slot": "A", "offset": 1}, {"slot": "B", "offset": -1}])", {1, 0, 2, 3}},
        {R"([{"slot": "B", "offset": 1}, {"slot": "D", "offset": -3}])", {3, 0, 1, 2}},
        {"[]", {0, 1, 2, 3}},
        // Orders the reader cannot build: past the slots, two slots on one
        // place, offsets out of slot order.
        {R"([{"slot": "D", "offset": 1}])", {}},
        {R"([{"slot": "A", "offset": 1}, {"slot": "B", "offset": 0}])", {}},
        {R"([{"slot": "C", "offset": 0}, {"slot": "A", "offset": 0}])", {}},
        {R"([{"slot": "A", "offset": -1}])", {}},
        {R"([{"slot": "B", "offset": 2147483647}])", {}},
        {R"([{"slot": "D", "offset": -2147483648}])", {}},
    };
    for (const Case& c : cases) {
        // The key sits at time 2, so each animation's duration is 2.
        Animation* a = Read(std::string(R"({"d": {"drawOrder": [{"time": 2, "offsets": )") + c.offsets + "}]}}");
        ASSERT_NE(a, nullptr) << Error();
        ASSERT_EQ(a->timelinesCount, 1);
        EXPECT_FLOAT_EQ(a->duration, 2);
        const int32_t* order = As<DrawOrderTimeline>(a, 0)->drawOrders[0];
        if (c.want.empty()) {
            EXPECT_EQ(order, nullptr) << c.offsets;
        } else {
            ASSERT_NE(order, nullptr) << c.offsets;
            EXPECT_EQ(std::vector<int>(order, order + 4), c.want) << c.offsets;
        }
    }
}

// Unweighted meshes store setup positions plus deltas; weighted ones store only the deltas, since
// their numbers are not positions.
TEST_F(SpineJsonAnimations, DeformValuesAreOffsetsOrPositions) {
    struct Case {
        const char* slot;
        const char* attachment;
        const char* keyframe;
        float scale;
        std::vector<float> want;
    } cases[] = {
        {"B", "mesh", R"({"vertices": [1, 2, 3]})", 1, {1, 2, 13, 0, 10, 10, 0, 10}},
        {"B", "mesh", R"({"offset": 7, "vertices": [5, 9, 9]})", 1, {0, 0, 10, 0, 10, 10, 0, 15}},
        {"B", "mesh", R"({"offset": -1, "vertices": [5, 9]})", 1, {9, 0, 10, 0, 10, 10, 0, 10}},
        {"C", "wmesh", R"({"offset": 1, "vertices": [2, 4]})", 2, {0, 4, 8, 0}},
        {"C", "wmesh", "{}", 1, {0, 0, 0, 0}},
        // Offsets far outside the int range place every number outside.
        {"B", "mesh", R"({"offset": 1e10, "vertices": [5, 9]})", 1, {0, 0, 10, 0, 10, 10, 0, 10}},
        {"B", "mesh", R"({"offset": -1e10, "vertices": [5, 9]})", 1, {0, 0, 10, 0, 10, 10, 0, 10}},
    };
    for (const Case& c : cases) {
        // The keyframe sits under skin "default", then the slot, then the attachment name.
        const std::string text = std::string(R"({"d": {"deform": {"default": {")") + c.slot + R"(": {")" +
                                 c.attachment + R"(": [)" + c.keyframe + "]}}}}}";
        Animation* a = Read(text, c.scale);
        ASSERT_NE(a, nullptr) << Error();
        auto* t = As<DeformTimeline>(a, 0);
        ASSERT_EQ(t->frameVerticesCount, static_cast<int32_t>(c.want.size())) << c.keyframe;
        EXPECT_EQ(std::vector<float>(t->frameVertices[0], t->frameVertices[0] + c.want.size()), c.want) << c.keyframe;
    }
}

// Each failing read returns null and leaves a message naming the unknown item or the animation.
TEST_F(SpineJsonAnimations, FailuresNameWhatWasNotFound) {
    const std::string longName(300, 'x');
    struct Case {
        std::string body;
        // Timeline kind names are matched exactly: "colour" and "Color" are both rejected.
        std::string error;
    } cases[] = {
        {R"("slots": {"Z": {"color": []}})", "Slot not found: Z"},
        {R"("slots": {"A": {"colour": []}})", "Invalid timeline type for a slot: colour"},
        {R"("slots": {"A": {"Color": []}})", "Invalid timeline type for a slot: Color"},
        {R"("bones": {"leg": {"rotate": []}})", "Bone not found: leg"},
        {R"("bones": {"arm": {"spin": []}})", "Invalid timeline type for a bone: spin"},
        {R"("paths": {"nope": {"mix": []}})", "Path constraint not found: nope"},
        {R"("deform": {"default": {"B": {"cape": [{}]}}})", "Attachment not found: cape"},
        {R"("deform": {"other": {"B": {"mesh": [{}]}}})", "Attachment not found: mesh"},
        {R"("deform": {"default": {"A": {"head": [{}]}}})", "Attachment not found: head"},
        {R"("drawOrder": [{"offsets": [{"slot": "Q", "offset": 1}]}])", "Slot not found: Q"},
        {R"("events": [{"time": 1, "name": "step"}, {"name": "jump"}])", "Event not found: jump"},
        {R"("bones": {")" + longName + R"(": {}})", ("Bone not found: " + longName).substr(0, 255)},
        // Groups looked up by name must be objects at every named level.
        {R"("slots": [{"color": []}])", "Invalid animation: bad"},
        {R"("slots": {"A": [[]]})", "Invalid animation: bad"},
        {R"("bones": [{"rotate": []}])", "Invalid animation: bad"},
        {R"("ik": [[{}]])", "Invalid animation: bad"},
        {R"("transform": [[{}]])", "Invalid animation: bad"},
        {R"("paths": {"p": [[]]})", "Invalid animation: bad"},
        {R"("deform": {"default": [{"mesh": [{}]}]})", "Invalid animation: bad"},
        {R"("deform": {"default": {"B": [[{}]]}})", "Invalid animation: bad"},
        // A failure after timelines were made disposes them too.
        {R"("slots": {"A": {"color": [{"color": "ffffffff"}]}}, "bones": {"arm": {"rotate": [{}]}},
            "events": [{"name": "nothing"}])",
         "Event not found: nothing"},
    };
    for (const Case& c : cases) {
        // The animation is named "bad", which is the name that the generic "Invalid animation"
        // message carries.
        Animation* a = Read("{\"bad\": {" + c.body + "}}");
        EXPECT_EQ(a, nullptr) << c.body;
        EXPECT_EQ(Error(), c.error) << c.body;
    }
}

TEST_F(SpineJsonAnimations, KeyTimesMustBeFiniteNumbers) {
    // A key time beyond the float range ("1e999") or not a number (0 times
    // that) fails the animation, in every kind of timeline.
    const char* const bodies[] = {
        R"("bones": {"arm": {"rotate": [{"time": 0}, {"time": 1e999}]}})",
        R"("bones": {"arm": {"translate": [{"time": -1e999}]}})",
        R"("bones": {"arm": {"scale": [{"time": 0e999}]}})",
        R"("bones": {"arm": {"shear": [{"time": 1e999}]}})",
        R"("slots": {"A": {"color": [{"time": 1e999, "color": "ffffffff"}]}})",
        R"("slots": {"A": {"twoColor": [{"time": 0e999, "light": "ffffffff", "dark": "ffffff"}]}})",
        R"("slots": {"A": {"attachment": [{"time": 1e999, "name": null}]}})",
        R"("ik": {"ik": [{"time": 1e999}]})",
        R"("transform": {"tc": [{"time": -1e999}]})",
        R"("paths": {"pc": {"position": [{"time": 1e999}]}})",
        R"("paths": {"pc": {"spacing": [{"time": 1e999}]}})",
        R"("paths": {"pc": {"mix": [{"time": 0e999}]}})",
        R"("deform": {"default": {"B": {"mesh": [{"time": 1e999}]}}})",
        R"("drawOrder": [{"time": 1e999}])",
        R"("events": [{"time": 0, "name": "step"}, {"time": -1e999, "name": "step"}])",
    };
    for (const char* body : bodies) {
        Animation* a = Read(std::string(R"({"bad": {)") + body + "}}");
        EXPECT_EQ(a, nullptr) << body;
        EXPECT_EQ(Error(), "Invalid animation: bad") << body;
    }
    // Huge finite times and negative ones read.
    Animation* a = Read(R"({"far": {"bones": {"arm": {"rotate": [{"time": -1}, {"time": 1e38}]}},
                                    "events": [{"time": -2, "name": "step"}]}})");
    ASSERT_NE(a, nullptr) << Error();
    EXPECT_FLOAT_EQ(a->duration, 1e38f);
}

// Unknown ik and transform constraint names are skipped quietly, unlike unknown path constraints,
// which fail the read.
TEST_F(SpineJsonAnimations, UnknownConstraintNamesAndOddCurvesAreTolerated) {
    Animation* a = Read(R"({"odd": {
        "ik": {"missing": [{"time": 4}], "ik": [{"time": 1, "curve": [0.5, 0.5]}, {"time": 2}]},
        "transform": {"gone": [{"time": 8}]},
        "bones": {"arm": {"rotate": []}}
    }})");
    ASSERT_NE(a, nullptr) << Error();
    // An empty rotate array still makes a rotate timeline, and bone timelines precede ik timelines
    // though ik comes first in the text.
    ASSERT_EQ(a->timelinesCount, 2);  // the unknown constraints made no timeline
    EXPECT_EQ(a->timelines[0]->type, TimelineType::Rotate);
    EXPECT_EQ(a->timelines[1]->type, TimelineType::IkConstraint);
    // A curve array of only two numbers is not a Bezier and leaves the curve linear.
    EXPECT_EQ(As<IkConstraintTimeline>(a, 1)->curves[0], static_cast<float>(CurveType::Linear));
    EXPECT_FLOAT_EQ(a->duration, 2);  // an empty keyframe array adds no time

    // A read timeline drives a skeleton like a hand-made one.
    spine_animation_rig::Rig rig(data);
    // At time 1.5 both ik keys carry the default mix of 1, so the blended mix is 1; the rotate
    // timeline has no frames and bone 1 is expected at 10.
    Animation_Apply(a, &rig.skeleton, -1, 1.5f, 0, nullptr, nullptr, 1, MixBlend::Setup, MixDirection::In);
    EXPECT_FLOAT_EQ(rig.ik.mix, 1);
    EXPECT_FLOAT_EQ(rig.bones[1].rotation, 10);
}

// A document read fails as a whole when any one of its animations fails, reporting that
// animation's error.
TEST_F(SpineJsonAnimations, DocumentReaderReadsAnimationsThatPoseASkeleton) {
    const char* document = R"({
        "skeleton": {"spine": "3.8"},
        "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "rotation": 10}],
        "slots": [{"name": "hand", "bone": "arm"}],
        "events": {"step": {"int": 4}},
        "animations": {
            "wave": {
                "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}},
                "slots": {"hand": {"color": [{"time": 0.5, "color": "ff0000ff"}]}},
                "events": [{"time": 0.75, "name": "step"}]
            },
            "broken": {"bones": {"leg": {"rotate": []}}}
        }
    })";
    SkeletonJson* json = SkeletonJson_CreateWithLoader(nullptr);
    EXPECT_EQ(SkeletonJson_ReadSkeletonData(json, document), nullptr);
    EXPECT_STREQ(json->error, "Bone not found: leg");

    // Cuts out the comma and the "broken" animation so the rest stays valid JSON.
    const std::string good = std::string(document).replace(std::string(document).find(R"(,
            "broken")"),
                                                           std::strlen(R"(,
            "broken": {"bones": {"leg": {"rotate": []}}})"),
                                                           "");
    SkeletonData* read = SkeletonJson_ReadSkeletonData(json, good.c_str());
    ASSERT_NE(read, nullptr) << (json->error ? json->error : "");
    ASSERT_EQ(read->animationsCount, 1);
    Animation* wave = read->animations[0];
    EXPECT_STREQ(wave->name, "wave");
    EXPECT_FLOAT_EQ(wave->duration, 1);

    Skeleton* skeleton = Skeleton_Create(read);
    Event* fired[4] = {};
    int32_t count = 0;
    // Looping with duration 1 maps time 2.5 to 0.5; rotate runs linearly from 0 to 90 over one
    // second, so 45 is added to arm's setup 10.
    Animation_Apply(wave, skeleton, 0.25f, 2.5f, 1, fired, &count, 1, MixBlend::Setup, MixDirection::In);
    EXPECT_FLOAT_EQ(skeleton->bones[1]->rotation, 10 + 45);  // looped to 0.5
    // The single colour key "ff0000ff" holds from its time on, so green is 0.
    EXPECT_FLOAT_EQ(skeleton->slots[0]->color.g, 0);
    ASSERT_EQ(count, 0);  // 0.25 .. 0.5 passes no event
    // The span from 0.5 to 0.75 takes in the key at 0.75, and its int of 4 comes from the
    // document's "step" event data.
    Animation_Apply(wave, skeleton, 0.5f, 0.75f, 1, fired, &count, 1, MixBlend::Setup, MixDirection::In);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(fired[0]->intValue, 4);
    // The skeleton is released before the data it was built from, and the reader last.
    Skeleton_Dispose(skeleton);
    SkeletonData_Dispose(read);
    SkeletonJson_Dispose(json);
}

}  // namespace

}  // namespace spine_skeleton_json_animations_test
