// Vector sprites drawn on the recording device: the triangles of fills and
// lines, fringes with anti-aliasing on, colour transforms, the stencil
// states of clip objects and of draw_shape sequences, and the shape test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/assets/vector_sprite.h"
#include "engine/assets/vector_sprite_draw.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/vertex_batch.h"
#include "tests/assets/vector_data_writer.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace assets_vector_draw_test {

namespace {

using vector_test::ShapeData;
using vector_test::ShapeSpec;

constexpr double kGLStencilTest = 0x0B90, kGLAlways = 0x0207, kGLEqual = 0x0202;
constexpr double kGLIncr = 0x1E02, kGLDecr = 0x1E03, kGLKeep = 0x1E00;

// What one draw call was made under: vertex count, stencil test on, stencil
// function and reference, pass operation, red colour write.
using DrawState = std::tuple<int, bool, double, double, double, bool>;

std::vector<DrawState> Trace() {
    std::vector<DrawState> out;
    bool enabled = false, colour = true;
    double func = kGLAlways, ref = 0, pass = kGLKeep;
    for (const RecordedCall& c : Recorder().calls) {
        if (c.name == "Enable" && c.args[0] == kGLStencilTest) enabled = true;
        if (c.name == "Disable" && c.args[0] == kGLStencilTest) enabled = false;
        if (c.name == "StencilFunc") func = c.args[0], ref = c.args[1];
        if (c.name == "StencilOp") pass = c.args[2];
        if (c.name == "ColorMask") colour = c.args[0] != 0;
        if (c.name == "DrawArrays") out.emplace_back(static_cast<int>(c.args[2]), enabled, func, ref, pass, colour);
    }
    return out;
}

class VectorDrawTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = MainConsole;
        MainConsole = &console_;
        RecordingDevice_Start(640, 480);
        Graphics_SetVisibleBounds(0, 0, 640, 480, 0);
        VectorDraw_Reset();
        console_.text.clear();
        // Room for a whole sprite in one pending batch.
        Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 16, 3000);
        Batch_Reset();
        Batch_Flush();
        Recorder().ClearCalls();
    }
    void TearDown() override {
        EngineTest::TearDown();
        sprite_.Clear();
        RecordingDevice_Stop();
        MainConsole = saved_;
    }
    void Load(const ShapeSpec& spec) {
        sprite_.Clear();
        const auto bytes = ShapeData(spec);
        ASSERT_TRUE(Sprite_ReadVectorData(&sprite_, bytes.data(), bytes.size(), 0, 0));
        sprite_.vector = true;
    }
    std::vector<ColourVertex> Pending() const {
        const auto* v = reinterpret_cast<const ColourVertex*>(Batch_Memory());
        return std::vector<ColourVertex>(v, v + Batch_VertexCount());
    }
    CSprite sprite_;
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(VectorDrawTest, FillsAndLinesBecomeTrianglesFringesOnlyWithAntiAliasing) {
    Load(ShapeSpec{});
    SpriteDraw(&sprite_, 0xFFFFFF, 0, 100, 50, 1, 1, 0, 1.0f);
    std::vector<ColourVertex> v = Pending();
    // Two fill triangles, then one line triangle.
    ASSERT_EQ(v.size(), 9u);
    EXPECT_EQ(v[0].colour, 0xFE0000FEu);  // 255 x 255 >> 8 = 254 for red and alpha
    EXPECT_EQ(v[6].colour, 0xFE00FE00u);
    // The square of side 200 twentieths: 10 pixels, placed at (100, 50).
    EXPECT_FLOAT_EQ(v[0].x, 100.0f);
    EXPECT_FLOAT_EQ(v[2].x, 110.0f);
    EXPECT_FLOAT_EQ(v[2].y, 60.0f);

    Batch_Reset();
    VectorSprite_SetAntiAlias(true);
    SpriteDraw(&sprite_, 0xFFFFFF, 0, 100, 50, 1, 1, 0, 0.5f);
    v = Pending();
    ASSERT_EQ(v.size(), 4u * 6 + 9);
    // Fringe outer points fade to alpha 0; inner points carry alpha 127.
    EXPECT_EQ(v[0].colour >> 24, 127u * 255 >> 8);
    EXPECT_EQ(v[2].colour >> 24, 0u);

    // Alpha above 1 and below 0 clamp. Mended: one beyond the int range or
    // not a number was converted before the clamp, with undefined behaviour.
    for (auto [alpha, expected] : {std::pair{2.0f, 254u}, std::pair{-1.0f, 0u}, std::pair{1e30f, 254u},
                                   std::pair{-1e30f, 0u}, std::pair{INFINITY, 254u}, std::pair{NAN, 0u}}) {
        Batch_Reset();
        VectorSprite_SetAntiAlias(false);
        SpriteDraw(&sprite_, 0xFFFFFF, 0, 0, 0, 1, 1, 0, alpha);
        EXPECT_EQ(Pending().at(0).colour >> 24, expected);
    }
}

TEST_F(VectorDrawTest, ClipObjectsLimitTheObjectsWithinTheirDepth) {
    ShapeSpec spec;
    spec.fringes = false;
    spec.clipDepth = 5;
    spec.extraObjects = {{3, 0}, {4, 0}, {6, 0}};
    Load(spec);
    const int32_t colourWrite = RenderStateCache::GetState(RS_COLORWRITEENABLE);
    SpriteDraw(&sprite_, 0xFFFFFF, 0, 0, 0, 1, 1, 0, 1.0f);
    Batch_Flush();
    const std::vector<DrawState> expected = {
        {9, true, kGLAlways, 0, kGLIncr, false},   // the clip raises the stencil
        {18, true, kGLEqual, 1, kGLKeep, true},    // depths 3 and 4 inside it
        {9, true, kGLAlways, 1, kGLDecr, false},   // closed before depth 6
        {9, false, kGLEqual, 0, kGLKeep, true},    // depth 6 unclipped
    };
    EXPECT_EQ(Trace(), expected);
    // Every state is back as it was.
    EXPECT_EQ(RenderStateCache::GetState(RS_STENCILENABLE), 0);
    EXPECT_EQ(RenderStateCache::GetState(RS_COLORWRITEENABLE), colourWrite);
}

TEST_F(VectorDrawTest, DrawShapeSequencesClipAndRestoreTheStencil) {
    ShapeSpec spec;
    spec.fringes = false;
    Load(spec);
    const int32_t before[3] = {RenderStateCache::GetState(RS_STENCILENABLE),
                               RenderStateCache::GetState(RS_STENCILFUNC), RenderStateCache::GetState(RS_STENCILPASS)};
    Sprite_DrawShape(&sprite_, -1, 0, 0, 0xFFFFFF, 0, 0, 0, 1, 1, 0, 1);
    Sprite_DrawShape(&sprite_, 7, 1, 3, 0xFFFFFF, 0, 0, 0, 1, 1, 0, 1);
    EXPECT_EQ(VectorShape_PendingClips(), 1);
    Sprite_DrawShape(&sprite_, 7, 2, 0, 0xFFFFFF, 0, 0, 0, 1, 1, 0, 1);
    Sprite_DrawShape(&sprite_, 7, 3, 0, 0xFFFFFF, 0, 0, 0, 1, 1, 0, 1);
    // A shape beyond the clip's depth closes it first.
    Sprite_DrawShape(&sprite_, 7, 4, 0, 0xFFFFFF, 0, 0, 0, 1, 1, 0, 1);
    EXPECT_EQ(VectorShape_PendingClips(), 0);
    Sprite_DrawShape(&sprite_, -2, 0, 0, 0xFFFFFF, 0, 0, 0, 1, 1, 0, 1);
    Batch_Flush();
    const std::vector<DrawState> expected = {
        {9, true, kGLAlways, 0, kGLIncr, false},
        {18, true, kGLEqual, 1, kGLKeep, true},
        {9, true, kGLAlways, 1, kGLDecr, false},
        {9, false, kGLEqual, 0, kGLKeep, true},
    };
    EXPECT_EQ(Trace(), expected);
    EXPECT_EQ(RenderStateCache::GetState(RS_STENCILENABLE), before[0]);
    EXPECT_EQ(RenderStateCache::GetState(RS_STENCILFUNC), before[1]);
    EXPECT_EQ(RenderStateCache::GetState(RS_STENCILPASS), before[2]);

    // A sequence that ends with a clip pending lowers it at the end.
    Recorder().ClearCalls();
    Sprite_DrawShape(&sprite_, -1, 0, 0, 0xFFFFFF, 0, 0, 0, 1, 1, 0, 1);
    Sprite_DrawShape(&sprite_, 7, 1, 3, 0xFFFFFF, 0, 0, 0, 1, 1, 0, 1);
    Sprite_DrawShape(&sprite_, -2, 0, 0, 0xFFFFFF, 0, 0, 0, 1, 1, 0, 1);
    Batch_Flush();
    ASSERT_EQ(Trace().size(), 2u);
    EXPECT_EQ(std::get<4>(Trace()[1]), kGLDecr);
    EXPECT_EQ(VectorShape_PendingClips(), 0);
}

TEST_F(VectorDrawTest, TooManyVerticesSkipOnlyThatMesh) {
    Load(ShapeSpec{});
    VectorMesh& mesh = sprite_.vectorData->items[0].subShapes[0].meshes[0];
    VectorMesh copy = mesh;
    mesh.fillVertices.resize(65537 * 2, 0.0f);
    sprite_.vectorData->items[0].subShapes[0].meshes.push_back(copy);
    SpriteDraw(&sprite_, 0xFFFFFF, 0, 0, 0, 1, 1, 0, 1);
    EXPECT_EQ(console_.text, "SWF subshape has too many verts!!\n");
    EXPECT_EQ(Batch_VertexCount(), 9);  // the second mesh, fill and line
    // 65536 vertices still draw.
    Batch_Reset();
    console_.text.clear();
    sprite_.vectorData->items[0].subShapes[0].meshes[0].fillVertices.resize(65536 * 2);
    SpriteDraw(&sprite_, 0xFFFFFF, 0, 0, 0, 1, 1, 0, 1);
    EXPECT_EQ(console_.text, "");
    EXPECT_EQ(Batch_VertexCount(), 18);
}

TEST_F(VectorDrawTest, PointInShape) {
    Load(ShapeSpec{});
    struct Case {
        float px, py;
        bool inside;
    } cases[] = {{105, 55, true}, {100.5f, 59.5f, true}, {111, 55, false}, {99, 50, false}};
    for (const Case& c : cases) EXPECT_EQ(Sprite_PointInShape(&sprite_, 7, 100, 50, 0, 1, 1, c.px, c.py), c.inside);
    // Doubled scale, and an id that names nothing.
    EXPECT_TRUE(Sprite_PointInShape(&sprite_, 7, 100, 50, 0, 2, 2, 119, 69));
    EXPECT_FALSE(Sprite_PointInShape(&sprite_, 8, 100, 50, 0, 1, 1, 105, 55));
}

// The simple path draws a vector frame untinted, unscaled and opaque about
// the sprite's origin, whatever the draw state; the recording table sees
// the same triangles reach GL.
TEST_F(VectorDrawTest, TheSimplePathDrawsTheFrameWhiteAtScaleOneAboutTheOrigin) {
    Load(ShapeSpec{});
    sprite_.xOrigin = 4;
    sprite_.yOrigin = 2;
    SpriteDrawSimple(&sprite_, 5, 100, 50);  // one frame: any index wraps to it
    std::vector<ColourVertex> simple = Pending();
    ASSERT_EQ(simple.size(), 9u);
    EXPECT_FLOAT_EQ(simple[0].x, 96.0f);
    EXPECT_FLOAT_EQ(simple[0].y, 48.0f);
    EXPECT_FLOAT_EQ(simple[2].x, 106.0f);
    EXPECT_EQ(simple[0].colour, 0xFE0000FEu);
    // The same as the general draw in white at scale 1, angle 0, alpha 1.
    Batch_Reset();
    SpriteDraw(&sprite_, 0xFFFFFF, 0, 100, 50, 1, 1, 0, 1.0f);
    std::vector<ColourVertex> general = Pending();
    ASSERT_EQ(general.size(), simple.size());
    for (size_t i = 0; i < simple.size(); ++i) {
        EXPECT_FLOAT_EQ(general[i].x, simple[i].x) << i;
        EXPECT_FLOAT_EQ(general[i].y, simple[i].y) << i;
        EXPECT_EQ(general[i].colour, simple[i].colour) << i;
    }
    Batch_Reset();
    Recorder().ClearCalls();
    SpriteDrawSimple(&sprite_, 0, 100, 50);
    Batch_Flush();
    int drawn = 0;
    for (const RecordedCall& c : Recorder().calls)
        if (c.name == "DrawArrays") drawn += static_cast<int>(c.args[2]);
    EXPECT_EQ(drawn, 9);
    // Culled by the unscaled radius: not drawn once the radius no longer
    // reaches the visible rectangle.
    Batch_Reset();
    SpriteDrawSimple(&sprite_, 0, -static_cast<float>(sprite_.cullRadius) - 1.0f, 50);
    EXPECT_EQ(Batch_VertexCount(), 0);
}

TEST_F(VectorDrawTest, StretchedAndTiledVectorFramesAreDrawnByTheVectorRenderer) {
    Load(ShapeSpec{});
    sprite_.width = sprite_.height = 10;
    sprite_.xOrigin = sprite_.yOrigin = 5;
    // Stretched: top-left at (x, y) whatever the origin, scales 2 and 0.5.
    sprite_.DrawStretched(0, 0xFFFFFF, 30, 40, 20, 5, 1.0f);
    std::vector<ColourVertex> v = Pending();
    ASSERT_EQ(v.size(), 9u);
    EXPECT_FLOAT_EQ(v[0].x, 30.0f);
    EXPECT_FLOAT_EQ(v[0].y, 40.0f);
    EXPECT_FLOAT_EQ(v[2].x, 50.0f);
    EXPECT_FLOAT_EQ(v[2].y, 45.0f);
    Batch_Reset();
    sprite_.DrawStretched(0, 0xFFFFFF, 30, 40, 0, 5, 1.0f);
    EXPECT_EQ(Batch_VertexCount(), 0);

    // Tiled across only: ceil(100 / 10) + 1 copies in one row at y; the
    // leftmost copy's left edge at or before the area's and within a cell.
    sprite_.DrawTiled(0, true, false, 0xFFFFFF, 37, 60, 1, 1, 0, 0, 100, 100, 1.0f);
    v = Pending();
    ASSERT_EQ(v.size(), 11u * 9);
    float left = 1e9f;
    for (size_t i = 0; i < v.size(); i += 9) {
        left = std::min(left, v[i].x);
        EXPECT_FLOAT_EQ(v[i].y, 55.0f) << i;  // the row at y less the origin
    }
    EXPECT_LE(left, 0.0f);
    EXPECT_GT(left, -10.0f);
    EXPECT_FLOAT_EQ(left, -8.0f);  // one copy's edge at 37 - 5 = 32, on the grid of 10 at -8
    // Both ways doubles the cells; a scale of 0 draws nothing.
    Batch_Reset();
    sprite_.DrawTiled(0, true, true, 0xFFFFFF, 0, 0, 2, 2, 0, 0, 40, 40, 1.0f);
    EXPECT_EQ(Batch_VertexCount(), 3 * 3 * 9);
    Batch_Reset();
    sprite_.DrawTiled(0, true, true, 0xFFFFFF, 0, 0, 0, 1, 0, 0, 40, 40, 1.0f);
    EXPECT_EQ(Batch_VertexCount(), 0);
}

}  // namespace

}  // namespace assets_vector_draw_test
