// Skeleton documents and atlases as a game could add them at run time,
// mutated: numbers swapped for boundary values, objects turned into arrays,
// names swapped, bytes changed, pieces cut or repeated. Each must be read
// without a fault; one the reader accepts is then posed, animated on every
// track, drawn and hit-tested, and an instance of it posed at odd frames.
// Small skeletons with every kind of timeline are also posed and drawn at
// frames and times a script can hand over: not numbers, infinite, negative,
// huge, negative zero. Skeletons with clipping polygons of odd vertex counts
// and shapes (the triangulator's limit and the 16-bit bounds on either side,
// stars, combs, scattered and coincident points, huge coordinates, weighted
// vertices) are read and drawn. The sanitizer step raises the counts through
// OUTSIDE_INPUT_FUZZ_ITERATIONS; each input has the hang guard of
// tests/hang_guard.h, not a time bound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/foundation/timing.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/spine/runtime/animation.h"
#include "engine/spine/runtime/animation_state.h"
#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/skeleton_bounds.h"
#include "engine/spine/runtime/skeleton_data.h"
#include "engine/spine/runtime/triangulator.h"
#include "engine/spine/skeleton_instance.h"
#include "engine/spine/skeleton_sprite.h"
#include "tests/capture_console.h"
#include "tests/hang_guard.h"
#include "tests/spine/skeleton_sprite_fixture.h"

namespace spine_skeleton_fuzz_test {

namespace {

using spine_test_support::Format1Block;
using spine_test_support::HeroAtlas;
using spine_test_support::kHeroJson;
using spine_test_support::Png;

int Iterations() {
    const char* text = std::getenv("OUTSIDE_INPUT_FUZZ_ITERATIONS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 150;
}

// Every kind of attachment, weighted and unweighted vertices, constraints
// and each timeline kind, on the fixture's two regions.
const char kRigJson[] = R"({
  "skeleton": {"hash": "r", "spine": "3.7"},
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "length": 20, "rotation": 30},
            {"name": "hand", "parent": "arm", "x": 20, "transform": "noScale"},
            {"name": "goal", "parent": "root", "x": 30, "y": 10}],
  "slots": [
    {"name": "back", "bone": "root", "attachment": "square"},
    {"name": "skin", "bone": "arm", "attachment": "tri", "dark": "102030"},
    {"name": "clip", "bone": "root", "attachment": "cut"},
    {"name": "box", "bone": "hand", "attachment": "hit"},
    {"name": "rail", "bone": "root", "attachment": "curve"},
    {"name": "tip", "bone": "hand", "attachment": "point", "blend": "screen"}
  ],
  "ik": [{"name": "reach", "bones": ["arm", "hand"], "target": "goal", "mix": 0.5}],
  "transform": [{"name": "copy", "bones": ["goal"], "target": "arm", "rotateMix": 0.5, "x": 3}],
  "path": [{"name": "follow", "bones": ["hand"], "target": "rail", "rotateMode": "chain", "spacingMode": "percent"}],
  "skins": {
    "default": {
      "back": {"square": {"width": 20, "height": 20, "rotation": 15}},
      "skin": {"tri": {"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1, 1, 1], "triangles": [0, 1, 2, 1, 3, 2],
                       "vertices": [1, 1, 0, 0, 1, 1, 1, 10, 0, 1, 2, 1, 0, 10, 0.5, 2, 10, 10, 0.5,
                                    1, 2, 10, 10, 1], "hull": 4, "edges": [0, 2, 2, 4]},
               "link": {"type": "linkedmesh", "path": "tri", "parent": "tri", "deform": false}},
      "clip": {"cut": {"type": "clipping", "end": "rail", "vertexCount": 3, "vertices": [-15, -15, 15, -15, 0, 15]}},
      "box": {"hit": {"type": "boundingbox", "vertexCount": 4, "vertices": [-5, -5, 5, -5, 5, 5, -5, 5]}},
      "rail": {"curve": {"type": "path", "closed": false, "vertexCount": 6,
                         "vertices": [0, 0, 5, 5, 10, 0, 15, -5, 20, 0, 25, 5], "lengths": [30, 60]}},
      "tip": {"point": {"type": "point", "x": 2, "rotation": 45}}
    },
    "extra": {"back": {"square": {"width": 40, "height": 10}}}
  },
  "events": {"tick": {"int": 2, "string": "t"}},
  "animations": {
    "move": {
      "slots": {"back": {"color": [{"time": 0, "color": "ff0000ff", "curve": [0.25, 0, 0.75, 1]},
                                   {"time": 1, "color": "00ff0080"}],
                         "attachment": [{"time": 0.5, "name": null}]},
                "skin": {"twoColor": [{"time": 0, "light": "ffffffff", "dark": "000000", "curve": "stepped"},
                                      {"time": 1, "light": "808080ff", "dark": "ffffff"}]}},
      "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 350}],
                        "translate": [{"time": 0, "x": 1}, {"time": 2, "y": 5}],
                        "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": -2, "y": 0.5}],
                        "shear": [{"time": 0.5, "x": 10}]}},
      "ik": {"reach": [{"time": 0, "mix": 1, "bendPositive": false}, {"time": 1, "mix": 0}]},
      "transform": {"copy": [{"time": 0, "rotateMix": 0}, {"time": 1}]},
      "paths": {"follow": {"position": [{"time": 0, "position": 0.1}, {"time": 1, "position": 0.9}],
                           "spacing": [{"time": 0, "spacing": 0.2}],
                           "mix": [{"time": 0, "rotateMix": 0.5}]}},
      "deform": {"default": {"skin": {"tri": [{"time": 0}, {"time": 1, "offset": 2, "vertices": [1, 2, 3]}]},
                             "box": {"hit": [{"time": 0, "vertices": [1, 1, 1, 1, 1, 1, 1, 1]}]}}},
      "drawOrder": [{"time": 0.5, "offsets": [{"slot": "tip", "offset": -3}]}, {"time": 1}],
      "events": [{"time": 0.25, "name": "tick"}, {"time": 0.75, "name": "tick", "int": 9}]
    },
    "rest": {"bones": {"hand": {"rotate": [{"time": 0, "angle": 10}]}}}
  }
})";

// Timelines at the edges of their keys, on the fixture's two regions:
// "once" keys every kind of timeline once (at 0.5 s) and has a lone event
// before its start; "early" fires events at negative times; "empty" has
// empty keyframe arrays; "far" keys up to 1e38 s, longer than a float of
// frames.
const char kEdgeJson[] = R"({
  "skeleton": {"hash": "e", "spine": "3.7"},
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "length": 10},
            {"name": "hand", "parent": "arm", "x": 10}, {"name": "goal", "parent": "root", "x": 5, "y": 5}],
  "slots": [
    {"name": "back", "bone": "root", "attachment": "square"},
    {"name": "skin", "bone": "arm", "attachment": "tri", "dark": "203040"},
    {"name": "clip", "bone": "root", "attachment": "cut"},
    {"name": "box", "bone": "hand", "attachment": "hit"},
    {"name": "rail", "bone": "root", "attachment": "curve"}
  ],
  "ik": [{"name": "reach", "bones": ["arm", "hand"], "target": "goal"}],
  "transform": [{"name": "copy", "bones": ["goal"], "target": "arm", "rotateMix": 0.5}],
  "path": [{"name": "follow", "bones": ["hand"], "target": "rail"}],
  "skins": {"default": {
    "back": {"square": {"width": 10, "height": 10}},
    "skin": {"tri": {"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
                     "vertices": [0, 0, 10, 0, 0, 10], "hull": 3}},
    "clip": {"cut": {"type": "clipping", "end": "box", "vertexCount": 3, "vertices": [-8, -8, 8, -8, 0, 8]}},
    "box": {"hit": {"type": "boundingbox", "vertexCount": 3, "vertices": [0, 0, 5, 0, 0, 5]}},
    "rail": {"curve": {"type": "path", "vertexCount": 6, "vertices": [0, 0, 5, 5, 10, 0, 15, -5, 20, 0, 25, 5],
                       "lengths": [30, 60]}}
  }},
  "events": {"tick": {"int": 1}},
  "animations": {
    "once": {
      "slots": {"back": {"color": [{"time": 0.5, "color": "ff000080"}], "attachment": [{"time": 0.5, "name": null}]},
                "skin": {"twoColor": [{"time": 0.5, "light": "ffffffff", "dark": "000000"}]}},
      "bones": {"arm": {"rotate": [{"time": 0.5, "angle": 45}], "translate": [{"time": 0.5, "x": 2}],
                        "scale": [{"time": 0.5, "x": 2, "y": 2}], "shear": [{"time": 0.5, "x": 5}]}},
      "ik": {"reach": [{"time": 0.5, "mix": 0.5, "bendPositive": false}]},
      "transform": {"copy": [{"time": 0.5, "rotateMix": 1}]},
      "paths": {"follow": {"position": [{"time": 0.5, "position": 0.5}], "spacing": [{"time": 0.5, "spacing": 0.1}],
                           "mix": [{"time": 0.5}]}},
      "deform": {"default": {"skin": {"tri": [{"time": 0.5, "vertices": [1, 1]}]}}},
      "drawOrder": [{"time": 0.5, "offsets": [{"slot": "back", "offset": 1}]}],
      "events": [{"time": -1, "name": "tick"}]
    },
    "early": {
      "bones": {"arm": {"rotate": [{"time": 0, "angle": 10}, {"time": 1, "angle": 20}]}},
      "events": [{"time": -2.5, "name": "tick"}, {"time": -1, "name": "tick"}, {"time": -1, "name": "tick", "int": 2}]
    },
    "empty": {
      "bones": {"arm": {"rotate": [], "translate": [], "scale": [], "shear": []}},
      "slots": {"back": {"color": [], "attachment": []}, "skin": {"twoColor": []}},
      "ik": {"reach": []}, "transform": {"copy": []},
      "paths": {"follow": {"position": [], "spacing": [], "mix": []}},
      "deform": {"default": {"skin": {"tri": []}}},
      "drawOrder": [], "events": []
    },
    "far": {
      "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1e38, "angle": 90}]}},
      "events": [{"time": -1, "name": "tick"}, {"time": 1e37, "name": "tick"}]
    }
  }
})";

// Frames and times a script can hand over.
const double kOddNumbers[] = {NAN,   INFINITY, -INFINITY, -0.0, 0,   -1, -2.5, 1e38, -1e38,
                              1e300, -1e300,   1e9,       -1e9, 0.5, 3,  29.5, 59,   60};

// Mutates a text as a hand editing it, or a damaged download, might.
std::string Mutate(const std::string& seed, std::mt19937& rng) {
    static const char* const kNumbers[] = {"2147483647", "-2147483648", "4294967295", "65535", "65536", "1e30",
                                           "-1e30", "1e999", "-1e999", "0e999", "1e38", "0", "-1", "0.0001", "3"};
    static const char* const kNames[] = {"root", "arm", "hand", "goal", "back", "skin", "tri", "square", "hit",
                                         "default", "extra", "tick", "move", "nope", "", "vertices", "triangles"};
    std::string text = seed;
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
        const size_t at = rng() % text.size();
        switch (rng() % 8) {
            case 0: {  // the next number becomes a boundary value
                size_t start = text.find_first_of("-0123456789", at);
                if (start == std::string::npos) break;
                size_t end = text.find_first_not_of("-0123456789.e", start);
                if (end == std::string::npos) end = text.size();
                text.replace(start, end - start, kNumbers[rng() % (sizeof kNumbers / sizeof kNumbers[0])]);
                break;
            }
            case 1: {  // an object becomes an array, or the other way round
                const size_t open = text.find_first_of("{[", at);
                if (open == std::string::npos) break;
                text[open] = text[open] == '{' ? '[' : '{';
                const size_t close = text.find_first_of("}]", open);
                if (close != std::string::npos && rng() % 2 == 0) text[close] = text[close] == '}' ? ']' : '}';
                break;
            }
            case 2: {  // the next quoted name becomes another
                const size_t open = text.find('"', at);
                if (open == std::string::npos) break;
                const size_t close = text.find('"', open + 1);
                if (close == std::string::npos) break;
                text.replace(open + 1, close - open - 1, kNames[rng() % (sizeof kNames / sizeof kNames[0])]);
                break;
            }
            case 3:
                text[at] = static_cast<char>(rng() % 256);
                break;
            case 4:
                text.erase(at, 1 + rng() % 40);
                break;
            case 5:
                text.insert(at, text.substr(rng() % text.size(), 1 + rng() % 60));
                break;
            case 6:
                text.resize(at);
                break;
            default:  // a value becomes null, a text or an empty array
                text.insert(at, rng() % 2 ? "null," : "[],");
                break;
        }
    }
    return text;
}

// A skeleton whose clipping polygon (vertex count `corners`, of the shape
// `shape`, weighted or not) cuts a region and a mesh drawn after it. A
// `short` polygon gives one vertex fewer than it declares.
std::string ClippingDocument(int32_t corners, uint32_t shape, bool weighted, bool shortOfOne, std::mt19937& rng) {
    std::string points;
    const int32_t given = shortOfOne && corners > 0 ? corners - 1 : corners;
    std::uniform_real_distribution<float> scatter(-30.0f, 30.0f);
    for (int32_t i = 0; i < given; ++i) {
        const double a = 2 * M_PI * i / (corners > 0 ? corners : 1);
        std::string x, y;
        switch (shape) {
            case 0:  // convex
                x = std::to_string(20 * std::cos(a)), y = std::to_string(20 * std::sin(a));
                break;
            case 1:  // star
                x = std::to_string((i % 2 ? 4 : 25) * std::cos(a)), y = std::to_string((i % 2 ? 4 : 25) * std::sin(a));
                break;
            case 2:  // comb: teeth along the bottom, a straight top
                x = std::to_string(i < given / 2 ? i : given - i), y = std::to_string(i < given / 2 ? (i % 2) * 9 : 20);
                break;
            case 3:  // scattered points, crossing edges
                x = std::to_string(scatter(rng)), y = std::to_string(scatter(rng));
                break;
            case 4:  // every point the same
                x = "3", y = "3";
                break;
            case 5:  // on one line
                x = std::to_string(i), y = std::to_string(2 * i);
                break;
            default:  // huge and infinite coordinates among ordinary ones
            {
                static const char* const kHuge[] = {"1e30", "-1e38", "3.4e38", "1e999", "-1e999", "0", "1e-40"};
                x = i % 3 == 0 ? kHuge[rng() % 7] : std::to_string(scatter(rng));
                y = i % 5 == 1 ? kHuge[rng() % 7] : std::to_string(scatter(rng));
                break;
            }
        }
        if (!points.empty()) points += ", ";
        // A weighted vertex: one bone (the root), its offset, weight 1.
        points += weighted ? "1, 0, " + x + ", " + y + ", 1" : x + ", " + y;
    }
    static const char* const kEnds[] = {"", R"("end": "back", )", R"("end": "skin", )", R"("end": "clip", )"};
    return R"({"skeleton": {"hash": "c", "spine": "3.7"}, "bones": [{"name": "root"}],
  "slots": [{"name": "clip", "bone": "root", "attachment": "cut"},
            {"name": "back", "bone": "root", "attachment": "square"},
            {"name": "skin", "bone": "root", "attachment": "tri"}],
  "skins": {"default": {
    "clip": {"cut": {"type": "clipping", )" +
           std::string(kEnds[rng() % 4]) + R"("vertexCount": )" + std::to_string(corners) + R"(, "vertices": [)" + points +
           R"(]}},
    "back": {"square": {"width": 40, "height": 30, "rotation": 10}},
    "skin": {"tri": {"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1, 1, 1], "triangles": [0, 1, 2, 1, 3, 2],
                     "vertices": [-20, -20, 20, -20, -20, 20, 20, 20], "hull": 4}}}},
  "animations": {"turn": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}],
                                              "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": -2, "y": 0}]}}}}
})";
}

class SkeletonFuzz : public spine_test_support::SkeletonSpriteTest {
protected:
    void SetUp() override {
        SkeletonSpriteTest::SetUp();
        saved_ = MainConsole;
        MainConsole = &quiet_;
        png_ = Png(16, 16);
    }
    void TearDown() override {
        Batch_Reset();
        MainConsole = saved_;
        SkeletonSpriteTest::TearDown();
    }

    // Loads the texts as a skeleton sprite; when they read, poses, animates,
    // draws and tests the skeleton.
    void Exercise(const std::string& json, const std::string& atlas) {
        const std::vector<uint8_t> block = Format1Block(json, atlas, png_);
        CSkeletonSprite* sprite = SkeletonSprite_CreateFromData(
            block.data() + 24, static_cast<uint32_t>(json.size()), static_cast<uint32_t>(atlas.size()),
            static_cast<uint32_t>(png_.size()), 16, 16);
        if (SkeletonSprite_IsLoaded(sprite)) {
            ++loaded_;
            SkeletonData* data = sprite->skeletonData;
            Skeleton* skeleton = Skeleton_Create(data);
            Skeleton_SetSkinByName(skeleton, "default");
            Skeleton_SetSlotsToSetupPose(skeleton);
            Bone_SetYDown(1);
            AnimationStateData* mixes = AnimationStateData_Create(data);
            mixes->defaultMix = 0.2f;
            AnimationState* state = AnimationState_Create(mixes);
            for (int32_t i = 0; i < data->animationsCount && i < 3; ++i)
                AnimationState_SetAnimation(state, i, data->animations[i], 1);
            SkeletonBounds* bounds = SkeletonBounds_Create();
            for (float step : {0.0f, 0.3f, 0.45f, 1.7f}) {
                AnimationState_Update(state, step);
                AnimationState_Apply(state, skeleton);
                Skeleton_UpdateWorldTransform(skeleton);
                sprite->DrawSkeleton(skeleton, 0xFFFFFF, 1.0f);
                Batch_Flush();
                SkeletonBounds_Update(bounds, skeleton, 1);
                SkeletonBounds_ContainsPoint(bounds, 1, 1);
                SkeletonBounds_IntersectsSegment(bounds, -50, -50, 50, 50);
            }
            if (data->skinsCount > 1) Skeleton_SetSkin(skeleton, data->skins[1]);
            Skeleton_UpdateWorldTransform(skeleton);
            sprite->DrawSkeleton(skeleton, 0xFFFFFF, 0.5f);
            Batch_Flush();
            SkeletonBounds_Dispose(bounds);
            AnimationState_Dispose(state);
            AnimationStateData_Dispose(mixes);
            Skeleton_Dispose(skeleton);
            PoseAtOddFrames(sprite, 6);
        }
        SkeletonSprite_Free(sprite);
        Recorder().ClearCalls();
        quiet_.text.clear();
    }

    // A number for a frame, a time or a mix: an odd one half of the time,
    // else an ordinary one.
    float OddNumber() {
        if (odd_() % 2 == 0)
            return static_cast<float>(kOddNumbers[odd_() % (sizeof kOddNumbers / sizeof kOddNumbers[0])]);
        return std::uniform_real_distribution<float>(-100.0f, 100.0f)(odd_);
    }

    // An animation name of the data, null (the first) or a missing one.
    const char* AnimationName(const SkeletonData* data) {
        const uint32_t n = static_cast<uint32_t>(data->animationsCount);
        const uint32_t pick = odd_() % (n + 2);
        if (pick < n) return data->animations[pick]->name;
        return pick == n ? nullptr : "missing";
    }

    // An instance of the sprite's skeleton with animations on three tracks,
    // taken through `steps` operations at odd frames and times: updates and
    // draws, track frames, draws at a frame, at a time, of a copy and of the
    // bounding boxes, new animations and frame counts.
    void PoseAtOddFrames(CSkeletonSprite* sprite, int steps) {
        const SkeletonData* data = sprite->skeletonData;
        CSkeletonInstance inst(sprite);
        for (int32_t track = 0; track < 3; ++track) inst.SetAnimationOnTrack(AnimationName(data), track);
        const char* from = AnimationName(data);
        const char* to = AnimationName(data);
        if (from != nullptr && to != nullptr) inst.SetMix(from, to, OddNumber());
        for (int step = 0; step < steps; ++step) {
            const float frame = OddNumber();
            const float x = std::uniform_real_distribution<float>(-50.0f, 50.0f)(odd_);
            const float y = std::uniform_real_distribution<float>(-50.0f, 50.0f)(odd_);
            const float scale = odd_() % 2 == 0 ? 1.0f : -0.5f;
            const float angle = std::uniform_real_distribution<float>(0.0f, 360.0f)(odd_);
            const float alpha = odd_() % 4 == 0 ? OddNumber() : 1.0f;
            const int32_t track = static_cast<int32_t>(odd_() % 4) - 1;
            switch (odd_() % 8) {
                case 0:
                case 1:
                case 2:
                    inst.Update(nullptr, nullptr, frame, x, y, scale, 1.0f, angle);
                    sprite->DrawSkeleton(inst.skeleton, 0xFFFFFF, alpha);
                    break;
                case 3:
                    inst.SetTrackFrame(track, frame);
                    inst.GetTrackFrame(track);
                    inst.GetTrackFrameCount(nullptr, track);
                    break;
                case 4:
                    sprite->DrawFrame(AnimationName(data), nullptr, 0x00FF00, nullptr, frame, x, y, scale, 1.0f, angle,
                                      alpha);
                    break;
                case 5:
                    sprite->DrawTime(AnimationName(data), nullptr, 0xFF0000, frame, x, y, scale, 1.0f, angle, alpha);
                    break;
                case 6:
                    sprite->DrawInstanceCopy(&inst, AnimationName(data), nullptr, 0xFFFFFF, frame, x, y, 1.0f, scale,
                                             angle, alpha);
                    break;
                default:
                    sprite->DrawCollision(AnimationName(data), nullptr, frame, x, y, scale, 1.0f, angle);
                    inst.SetAnimationOnTrack(AnimationName(data), track);
                    inst.GetAnimationFrameCount(AnimationName(data));
                    break;
            }
            Batch_Flush();
        }
        inst.Free();
    }

    // Runs each mutation of the seed texts, each short of the hang guard.
    void Fuzz(const std::string& json, const std::string& atlas, uint32_t salt) {
        Exercise(json, atlas);
        ASSERT_EQ(loaded_, 1) << "the seed itself must read";
        std::mt19937 rng(0x5B1E0000u + salt);
        const int n = Iterations();
        for (int i = 0; i < n; ++i) {
            const bool both = rng() % 4 == 0;
            const std::string mutatedJson = rng() % 5 != 0 ? Mutate(json, rng) : json;
            const std::string mutatedAtlas = both || mutatedJson == json ? Mutate(atlas, rng) : atlas;
            const int64_t start = Timing_Time();
            Exercise(mutatedJson, mutatedAtlas);
            const int64_t took = Timing_Time() - start;
            ASSERT_LT(took, test_support::HangGuardMicroseconds()) << "input " << i << " took " << took << " us:\n"
                                                                   << mutatedJson << "\n"
                                                                   << mutatedAtlas;
        }
        EXPECT_GT(loaded_, 1) << "some mutations must still read";
    }

    std::string png_;
    int loaded_ = 0;
    std::mt19937 odd_{0x0DDF4A3Eu};
    test_support::CaptureConsole quiet_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(SkeletonFuzz, MutatedFixtureSkeleton) { Fuzz(kHeroJson, HeroAtlas(), 1); }

TEST_F(SkeletonFuzz, MutatedRigWithEveryAttachmentAndTimeline) { Fuzz(kRigJson, HeroAtlas(), 2); }

TEST_F(SkeletonFuzz, MutatedEdgeTimelines) { Fuzz(kEdgeJson, HeroAtlas(), 3); }

TEST_F(SkeletonFuzz, ClippingPolygonsOfOddVertexCounts) {
    // Around the triangulator's limit, and where 16-bit float offsets and
    // vertex numbers overflow (long texts: one input in 16).
    static const int32_t kCounts[] = {0, 1, 2, 3, 4, 5, 7, 64, kTriangulatorMaxVertices - 1, kTriangulatorMaxVertices,
                                      kTriangulatorMaxVertices + 1, 1024};
    static const int32_t kLongCounts[] = {16383, 16384, 32767, 32768, 33000, 65535, 65536};
    std::mt19937 rng(0xC11B0000u);
    const std::string atlas = HeroAtlas();
    // Each input is read and drawn whole, a long one in about a second.
    const int n = Iterations() / 3;
    for (int i = 0; i < n; ++i) {
        // Otherwise half the inputs take a count from the table, the other
        // half any count the triangulator takes.
        const uint32_t pick = rng() % 16;
        const int32_t corners = pick == 0  ? kLongCounts[rng() % (sizeof kLongCounts / sizeof kLongCounts[0])]
                                 : pick < 8 ? kCounts[rng() % (sizeof kCounts / sizeof kCounts[0])]
                                            : 3 + static_cast<int32_t>(rng() % (kTriangulatorMaxVertices - 2));
        const uint32_t shape = rng() % 7;
        const bool weighted = rng() % 4 == 0;
        const bool shortOfOne = rng() % 8 == 0;
        const std::string json = ClippingDocument(corners, shape, weighted, shortOfOne, rng);
        const int before = loaded_;
        const int64_t start = Timing_Time();
        Exercise(json, atlas);
        const int64_t took = Timing_Time() - start;
        ASSERT_LT(took, test_support::HangGuardMicroseconds())
            << "input " << i << ": " << corners << " vertices, shape " << shape << ", took " << took << " us";
        // The reader refuses a polygon longer than the triangulator takes
        // and one short of its declared count (beyond the lenient count 0),
        // and takes every other.
        const bool refused = corners > kTriangulatorMaxVertices || (shortOfOne && corners > 0);
        EXPECT_EQ(loaded_ - before, refused ? 0 : 1)
            << "input " << i << ": " << corners << " vertices, shape " << shape << (weighted ? ", weighted" : "")
            << (shortOfOne ? ", one short" : "");
    }
    EXPECT_GT(loaded_, 0);
}

TEST_F(SkeletonFuzz, InstancesPosedAtOddFramesAndTimes) {
    const std::string atlas = HeroAtlas();
    const std::string seeds[] = {kRigJson, kEdgeJson, kHeroJson};
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<CSkeletonSprite*> sprites;
    for (const std::string& json : seeds) {
        blocks.push_back(Format1Block(json, atlas, png_));
        CSkeletonSprite* sprite = SkeletonSprite_CreateFromData(
            blocks.back().data() + 24, static_cast<uint32_t>(json.size()), static_cast<uint32_t>(atlas.size()),
            static_cast<uint32_t>(png_.size()), 16, 16);
        sprites.push_back(sprite);
        ASSERT_TRUE(SkeletonSprite_IsLoaded(sprite)) << json;
    }
    const int n = Iterations();
    uint64_t drawn = 0;
    for (int i = 0; i < n; ++i) {
        const int64_t start = Timing_Time();
        PoseAtOddFrames(sprites[static_cast<size_t>(i) % sprites.size()], 12);
        const int64_t took = Timing_Time() - start;
        ASSERT_LT(took, test_support::HangGuardMicroseconds()) << "input " << i << " took " << took << " us";
        drawn += Recorder().drawnVertices;
        Recorder().ClearCalls();
        quiet_.text.clear();
    }
    for (CSkeletonSprite* sprite : sprites) SkeletonSprite_Free(sprite);
    EXPECT_GT(drawn, 0u) << "the posed skeletons must draw";
}

}  // namespace

}  // namespace spine_skeleton_fuzz_test
