// Vector sprite data: the header forms, mesh headers per format version,
// gradients and their textures, run-length masks, what a sprite takes from
// its shape data, and refusal of data whose counts or indices do not fit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/assets/vector_sprite.h"
#include "engine/gfx/texture_page.h"
#include "tests/assets/vector_data_writer.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace assets_vector_data_test {

namespace {

using vector_test::ShapeData;
using vector_test::ShapeSpec;

class VectorDataTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = MainConsole;
        MainConsole = &console_;
        RecordingDevice_Start(64, 64);
    }
    void TearDown() override {
        RecordingDevice_Stop();
        MainConsole = saved_;
        EngineTest::TearDown();
    }
    // Parsed from an exactly sized copy, so any read past the data shows
    // under the sanitizer.
    static std::unique_ptr<VectorData> Parse(const std::vector<uint8_t>& bytes, int32_t entries = 0) {
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        return std::unique_ptr<VectorData>(VectorData_Parse(exact.get(), bytes.size(), entries));
    }
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(VectorDataTest, HeaderFormsAndMeshHeadersFollowTheFormatVersion) {
    struct Case {
        int32_t version;
        uint32_t headerBytes;
        size_t fillEdges;
    } cases[] = {{4, 0, 0}, {5, 0, 8}, {6, 0, 8}, {8, 16, 8}, {6, 10, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ShapeSpec s;
        s.formatVersion = c.version;
        s.headerBytes = c.headerBytes;
        auto v = Parse(ShapeData(s));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->formatVersion, c.version);
        EXPECT_EQ(v->jpegHeader.size(), c.headerBytes);
        ASSERT_EQ(v->items.size(), 1u);
        const VectorMesh& m = v->items[0].subShapes.at(0).meshes.at(0);
        EXPECT_EQ(m.fillVertices.size(), 8u);
        EXPECT_EQ(m.fillTriangles, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
        EXPECT_EQ(m.lineTriangles.size(), 3u);
        EXPECT_EQ(m.fillEdges.size(), c.fillEdges);
        // The frame table follows the mesh at the right place only when the
        // header had the right length.
        ASSERT_EQ(v->frames.size(), 1u);
        EXPECT_FLOAT_EQ(v->bounds[1], 64.5f);
        EXPECT_FLOAT_EQ(v->bounds[3], 32.25f);
    }
}

TEST_F(VectorDataTest, GradientColoursAndTextures) {
    VectorFill f;
    f.kind = 2;
    f.ratios = {0, 255};
    f.stopColours = {0xFF000000u, 0xFFFFFFFFu};
    // t = 128 at ratio 128: channels 127, alpha 127 + 127 = 254.
    EXPECT_EQ(Gradient_ColourAt(f, 128), 0xFE7F7F7Fu);
    EXPECT_EQ(Gradient_ColourAt(f, -5), 0xFF000000u);
    EXPECT_EQ(Gradient_ColourAt(f, 999), 0xFFFFFFFFu);
    VectorFill late = f;
    late.ratios = {100, 200};
    EXPECT_EQ(Gradient_ColourAt(late, 50), 0xFF000000u);
    EXPECT_EQ(Gradient_ColourAt(late, 220), 0xFFFFFFFFu);

    std::vector<uint32_t> px;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(Gradient_Pixels(f, px, &w, &h));
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(px[0], 0xFF000000u);
    EXPECT_EQ(px[255], 0xFFFFFFFFu);
    f.gradientKind = 1;
    ASSERT_TRUE(Gradient_Pixels(f, px, &w, &h));
    ASSERT_EQ(w * h, 64 * 64);
    EXPECT_EQ(px[31 * 64 + 31], 0xFF000000u);
    for (int corner : {0, 63, 63 * 64, 63 * 64 + 63}) EXPECT_EQ(px[static_cast<size_t>(corner)], 0xFFFFFFFFu);
    f.gradientKind = 2;
    EXPECT_FALSE(Gradient_Pixels(f, px, &w, &h));
}

TEST_F(VectorDataTest, RunLengthMasksExpandWithinTheirSize) {
    struct Case {
        std::vector<uint8_t> packed;
        size_t size;
        std::vector<uint8_t> expected;
    } cases[] = {
        {{0x85}, 6, {1, 1, 1, 1, 1, 1}},
        {{0x05}, 6, {0, 0, 0, 0, 0, 0}},
        {{0x81, 0x00, 0x80}, 4, {1, 1, 0, 1}},
        // A run longer than the mask stops at its end.
        {{0xFF, 0xFF}, 5, {1, 1, 1, 1, 1}},
        // Too few runs: the rest is clear.
        {{0x80}, 3, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(c.size + 4, 0xEE);
        VectorMask_Decode(c.packed.data(), c.packed.size(), out.data(), c.size);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + static_cast<long>(c.size)), c.expected);
        EXPECT_EQ(out[c.size], 0xEE) << "written past the mask";
    }
}

TEST_F(VectorDataTest, SpriteTakesSizeBoxAndMasksFromItsData) {
    {
        // No masks: the size is the truncated bounds of all frames.
        CSprite s;
        s.Clear();
        ShapeSpec spec;
        spec.frames = 3;
        const auto bytes = ShapeData(spec);
        ASSERT_TRUE(Sprite_ReadVectorData(&s, bytes.data(), bytes.size(), 10, 5));
        EXPECT_EQ(s.width, 64);
        EXPECT_EQ(s.height, 32);
        EXPECT_EQ(s.frameCount, 3);
        EXPECT_FALSE(s.precise);
        EXPECT_EQ(s.xOrigin, 10);
        EXPECT_EQ(s.bboxRight, 64);
        EXPECT_EQ(s.bboxBottom, 32);
        // Farthest corner from (10, 5): (64, 32), sqrt(54² + 27²) = 60.37.
        EXPECT_EQ(s.cullRadius, 60);
        ASSERT_NE(s.vectorData, nullptr);
    }
    {
        // Masks: mask size, precise on for a sprite loaded at run time.
        CSprite s;
        s.Clear();
        ShapeSpec spec;
        spec.frames = 2;
        spec.maskWidth = 4;
        spec.maskHeight = 2;
        spec.masks = {{0x83, 0x03}, {0x01, 0x85}};
        const auto bytes = ShapeData(spec);
        ASSERT_TRUE(Sprite_ReadVectorData(&s, bytes.data(), bytes.size(), 0, 0));
        EXPECT_EQ(s.width, 4);
        EXPECT_EQ(s.height, 2);
        EXPECT_TRUE(s.precise);
        ASSERT_TRUE(s.masksBuilt);
        ASSERT_EQ(s.masks.size(), 2u);
        EXPECT_EQ(s.masks[0], (std::vector<uint8_t>{1, 1, 1, 1, 0, 0, 0, 0}));
        EXPECT_EQ(s.masks[1], (std::vector<uint8_t>{0, 0, 1, 1, 1, 1, 1, 1}));
    }
    {
        // A game-file sprite without the precise flag keeps its own box.
        CSprite s;
        s.Clear();
        s.vector = true;
        s.precise = false;
        s.bboxRight = 9;
        s.xOrigin = 3;
        const auto bytes = ShapeData(ShapeSpec{});
        ASSERT_TRUE(Sprite_ReadVectorData(&s, bytes.data(), bytes.size(), 40, 40));
        EXPECT_EQ(s.bboxRight, 9);
        EXPECT_EQ(s.xOrigin, 3);
    }
}

TEST_F(VectorDataTest, GradientFillsGetTexturesThatGoWithTheSprite) {
    ShapeSpec spec;
    spec.gradient = true;
    const auto bytes = ShapeData(spec);
    CSprite s;
    s.Clear();
    ASSERT_TRUE(Sprite_ReadVectorData(&s, bytes.data(), bytes.size(), 0, 0));
    const VectorFill& g = s.vectorData->items[0].subShapes[0].fills[1];
    ASSERT_EQ(g.kind, 2);
    ASSERT_GE(g.texture, 0);
    EXPECT_TRUE(TexturePage_Exists(g.texture));
    EXPECT_EQ(TexturePage_Get(g.texture)->width, 256);
    EXPECT_EQ(s.vectorData->items[0].subShapes[0].meshes[0].fillStyle, 1);
    const int32_t page = g.texture;
    s.Clear();
    EXPECT_FALSE(TexturePage_Exists(page));
}

// Word offsets into the default shape (format 6, no header block, no
// gradient) of the counts and indices that must be checked.
TEST_F(VectorDataTest, CountsAndIndicesThatDoNotFitAreRefused) {
    const auto good = ShapeData(ShapeSpec{});
    ASSERT_NE(Parse(good), nullptr);
    auto word = [&](size_t index, uint32_t value) {
        std::vector<uint8_t> b(good);
        std::memcpy(b.data() + index * 4, &value, 4);
        return b;
    };
    // Layout: 0 header, 1 version, 2 item count, 3 type, 4 id, 5-8 unused,
    // 9 sub-shapes, 10 fills, 11 lines, 12 meshes, 13-14 fill, 15 line
    // style, 16 mesh start: 17 fill style, 18 line style, 19 Vf, 20 P,
    // 21 Tf, 22 Vl, 23 Tl, 24 Ef, 25 Af, 26 El, 27 Al, 28.. vertices,
    // 36-37 pair, 38-43 triangles.
    struct Case {
        const char* what;
        size_t index;
        uint32_t value;
    } cases[] = {
        {"header block past the end", 0, 0x80000000u | 0x7FFFFFF0u},
        {"item count", 2, 0x40000000u},
        {"sub-shape count", 9, 0xFFFFFFFFu},
        {"fill style count", 10, 0x10000000u},
        {"line style count", 11, 0x7FFFFFFFu},
        {"mesh count", 12, 0x20000000u},
        {"fill style index", 17, 1},
        {"fill style index below -1", 17, static_cast<uint32_t>(-2)},
        {"line style index", 18, 5},
        {"fill vertex count", 19, 0x80000000u},
        {"index pair count", 20, 0xFFFFFFFFu},
        {"fill triangle count", 21, 0x55555556u},
        {"line vertex count", 22, 0x40000000u},
        {"fringe edge count", 24, 0x7FFFFFFFu},
        {"fringe offset count", 25, 0xFFFFFFFFu},
        {"fill triangle index", 40, 4},
        {"fill triangle index in the high bits only", 41, 0x00010004u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Parse(word(c.index, c.value)), nullptr);
    }
    // The low 16 bits of an index word are what counts.
    EXPECT_NE(Parse(word(40, 0xABCD0002u)), nullptr);

    // The frame table and the masks: from the end of the data.
    const size_t words = good.size() / 4;
    const size_t frameTable = words - 1 - 5 - 25 - 6 - 2;
    ShapeSpec spec;
    auto fromFrames = [&](size_t offset, uint32_t value) { return word(frameTable + offset, value); };
    EXPECT_EQ(Parse(fromFrames(1, 0x7FFFFFFFu)), nullptr) << "frame count";
    EXPECT_EQ(Parse(fromFrames(6, 0x40000000u)), nullptr) << "mask count";
    EXPECT_EQ(Parse(fromFrames(9, 0x10000000u)), nullptr) << "object count";
    EXPECT_EQ(Parse(fromFrames(15, 1)), nullptr) << "object item index";
    EXPECT_NE(Parse(fromFrames(15, 0)), nullptr);
    // Truncated anywhere: refused, never read past.
    for (size_t cut = 0; cut < good.size(); cut += 4) {
        std::vector<uint8_t> b(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_EQ(Parse(b), nullptr) << cut;
    }
    (void)spec;
}

TEST_F(VectorDataTest, EntryIndicesMustNameTheSpritesEntries) {
    ShapeSpec spec;
    spec.formatVersion = 8;
    spec.gradient = true;
    auto bytes = ShapeData(spec);
    ASSERT_NE(Parse(bytes, 0), nullptr);
    // The gradient's entry index: -1 becomes 2 with two entries and three.
    // Words: 13-14 the solid fill, 15 the gradient's fill kind, 16 its
    // gradient kind, 17 the entry index.
    const uint32_t two = 2;
    std::memcpy(bytes.data() + 17 * 4, &two, 4);
    EXPECT_EQ(Parse(bytes, 2), nullptr);
    EXPECT_NE(Parse(bytes, 3), nullptr);
}

int MutationIterations() {
    const char* text = std::getenv("VECTOR_FUZZ_ITERATIONS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 300;
}

// Mutated shape data: whatever loads is read whole, masks decoded and
// textures made; the sanitizer build sees any read or write outside.
TEST_F(VectorDataTest, MutatedShapeDataNeverFaults) {
    ShapeSpec spec;
    spec.gradient = true;
    spec.frames = 2;
    spec.maskWidth = 3;
    spec.maskHeight = 3;
    spec.masks = {{0x88}, {0x02, 0x85}};
    spec.extraObjects = {{2, 0}, {3, 0}};
    spec.clipDepth = 3;
    const auto seed = ShapeData(spec);
    std::mt19937 rng(24);
    int loaded = 0;
    for (int i = 0; i < MutationIterations(); ++i) {
        std::vector<uint8_t> b(seed);
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % b.size();
            switch (rng() % 4) {
                case 0: b[at] = static_cast<uint8_t>(rng()); break;
                case 1: b[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
                case 2: b.resize(at); break;
                default: {
                    const uint32_t v = rng() % 3 == 0 ? 0xFFFFFFFFu : rng() % 70000;
                    if (at + 4 <= b.size()) std::memcpy(b.data() + (at & ~size_t{3}), &v, 4);
                }
            }
            if (b.empty()) break;
        }
        std::unique_ptr<uint8_t[]> exact(new uint8_t[b.size() + 1]);
        std::copy(b.begin(), b.end(), exact.get());
        CSprite s;
        s.Clear();
        if (Sprite_ReadVectorData(&s, exact.get(), b.size(), 1, 1)) ++loaded;
    }
    EXPECT_GT(loaded, 0);
}

}  // namespace

}  // namespace assets_vector_data_test
