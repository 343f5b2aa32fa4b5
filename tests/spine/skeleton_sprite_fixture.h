// A small hand-written skeleton for the skeleton sprite tests: its JSON and
// atlas texts, a tiny PNG page, skeleton blocks of both formats built from
// them (texts scrambled as the game data file stores them), and the fixture
// that brings the device up on the recording GL table.
//
// The skeleton: one root bone; slots in draw order "back" (region "square",
// 20 x 20 about the bone, colour alpha 0.5, additive), "front" (mesh "tri",
// the triangle (0, 0), (10, 0), (0, 10) listed as 0, 2, 1, with a dark tint), "hitbox" (bounding box "box", the square (-10, -10) to
// (10, 10)) and "clip" (empty). Skins "default" and "alt". Animation "idle"
// lasts one second with an event "ping" at 0.1 s; "wave" lasts two.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/gfx/image_codecs.h"
#include "engine/spine/skeleton_sprite.h"
#include "tests/gfx_support/recording_device.h"
#include "tests/spine/spine_runtime_support.h"

namespace spine_test_support {

inline const char* const kHeroJson = R"({
  "skeleton": {"hash": "h", "spine": "3.7", "width": 20, "height": 20},
  "bones": [{"name": "root"}],
  "slots": [
    {"name": "back", "bone": "root", "attachment": "square", "color": "ffffff80", "blend": "additive"},
    {"name": "front", "bone": "root", "attachment": "tri", "dark": "ff0000"},
    {"name": "hitbox", "bone": "root", "attachment": "box"},
    {"name": "clip", "bone": "root"}
  ],
  "skins": {
    "default": {
      "back": {"square": {"width": 20, "height": 20}},
      "front": {"tri": {"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 2, 1],
                        "vertices": [0, 0, 10, 0, 0, 10], "hull": 3, "width": 10, "height": 10}},
      "hitbox": {"box": {"type": "boundingbox", "vertexCount": 4, "vertices": [-10, -10, 10, -10, 10, 10, -10, 10]}}
    },
    "alt": {
      "back": {"square": {"width": 40, "height": 40}}
    }
  },
  "events": {"ping": {"int": 1, "float": 0.5, "string": "data text"}},
  "animations": {
    "idle": {
      "bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 0}]}},
      "events": [{"time": 0.1, "name": "ping", "int": 3, "float": 1.5, "string": "go"}]
    },
    "wave": {
      "bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 2, "angle": 0}]}}
    }
  }
})";

inline std::string PageText(const char* name) {
    return std::string(name) + "\nsize: 16, 16\nformat: RGBA8888\nfilter: Linear, Linear\nrepeat: none\n";
}

inline std::string RegionText(const char* name, int x) {
    return std::string(name) + "\n  rotate: false\n  xy: " + std::to_string(x) +
           ", 0\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n  index: -1\n";
}

// One page holding both regions.
inline std::string HeroAtlas(const char* page = "hero.png") {
    return PageText(page) + RegionText("square", 0) + RegionText("tri", 8);
}

// An encoded PNG of one colour.
inline std::string Png(int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height), 0xFF3366CCu);
    int length = 0;
    uint8_t* bytes = PNG_Encode(pixels.data(), width, height, &length);
    std::string png(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    MemoryManager::Free(bytes);
    return png;
}

inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    const size_t at = out.size();
    out.resize(at + 4);
    std::memcpy(out.data() + at, &v, 4);
}

inline void PutScrambled(std::vector<uint8_t>& out, const std::string& text) {
    const size_t at = out.size();
    out.insert(out.end(), text.begin(), text.end());
    SkeletonText_Scramble(out.data() + at, static_cast<uint32_t>(text.size()));
}

// A format 1 block: header, scrambled texts, one image.
inline std::vector<uint8_t> Format1Block(const std::string& json, const std::string& atlas, const std::string& png) {
    std::vector<uint8_t> out;
    for (uint32_t v : {1u, static_cast<uint32_t>(json.size()), static_cast<uint32_t>(atlas.size()),
                       static_cast<uint32_t>(png.size()), 16u, 16u})
        PutU32(out, v);
    PutScrambled(out, json);
    PutScrambled(out, atlas);
    out.insert(out.end(), png.begin(), png.end());
    return out;
}

// A format 2 block with one record per image.
inline std::vector<uint8_t> Format2Block(const std::string& json, const std::string& atlas,
                                         const std::vector<std::string>& pngs) {
    std::vector<uint8_t> out;
    for (uint32_t v : {2u, static_cast<uint32_t>(json.size()), static_cast<uint32_t>(atlas.size()),
                       static_cast<uint32_t>(pngs.size())})
        PutU32(out, v);
    PutScrambled(out, json);
    PutScrambled(out, atlas);
    // Record i says its image is 16 x (i + 1) pixels wide.
    for (size_t i = 0; i < pngs.size(); ++i) {
        const std::string& png = pngs[i];
        PutU32(out, static_cast<uint32_t>(16 * (i + 1)));
        PutU32(out, 16);
        PutU32(out, static_cast<uint32_t>(png.size()));
        out.insert(out.end(), png.begin(), png.end());
    }
    return out;
}

// The spine area reset and the device up on the recording GL table.
class SkeletonSpriteTest : public SpineAreaTest {
protected:
    void SetUp() override {
        SpineAreaTest::SetUp();
        RecordingDevice_Start(64, 64);
    }
    void TearDown() override {
        RecordingDevice_Stop();
        SpineAreaTest::TearDown();
    }

    // The fixture skeleton loaded from a format 1 block.
    CSkeletonSprite* LoadHero() {
        block_ = Format1Block(kHeroJson, HeroAtlas(), Png(16, 16));
        return SkeletonSprite_CreateFromData(
            block_.data() + 24, static_cast<uint32_t>(std::strlen(kHeroJson)),
            static_cast<uint32_t>(HeroAtlas().size()),
            static_cast<uint32_t>(block_.size() - 24 - std::strlen(kHeroJson) - HeroAtlas().size()), 16, 16);
    }

    std::vector<uint8_t> block_;
};

}  // namespace spine_test_support
