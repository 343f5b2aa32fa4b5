/*
 * Exercises the graphics core's global drawing state while the recording device runs. It covers
 * the view area and the visible rectangle derived from it and the world matrix, the 2D projection,
 * the packed draw colour and alpha, and corner-ID colours. It also covers the render and sampler
 * states the fixed-function setters request, start-up and shutdown, and clipped screen grabs.
 * These settings are process-wide, so TearDown resets corner IDs, alpha, colour and 3D mode before
 * the device stops, and each table case resets the render state cache first.
 */
#include "engine/gfx/graphics_core.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/foundation/matrix4.h"
#include "engine/gfx/colour_alpha.h"
#include "engine/gfx/gl/gl_shader.h"
#include "engine/gfx/gl/gl_state.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/t_bitmap.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace gfx_graphics_core_test {

namespace {

class GraphicsCoreTest : public EngineTest {
protected:
    void SetUp() override { EngineTest::SetUp(); RecordingDevice_Start(); }
    void TearDown() override {
        Graphics_SetCornerId(false);
        Draw_SetAlpha(1.0f);
        Draw_SetColour(0);
        Graphics_Set3DMode(false);
        RecordingDevice_Stop();
        EngineTest::TearDown();
    }
    // Returns the bounds as left, top, right and bottom, which is how the cases below read them.
    static std::vector<int32_t> Visible() {
        int32_t v[4];
        Graphics_GetVisibleBounds(v);
        return {v[0], v[1], v[2], v[3]};
    }
};

TEST_F(GraphicsCoreTest, ViewAreaGivesTheVisibleRectangle) {
    struct Case {
        float angle;
        std::vector<int32_t> rectangle;
    };
    // 180 degrees: the tiny negative edges truncate to 0. 90 degrees: the
    // single-precision left edge lies a hair below 80.
    const Case cases[] = {{0.0f, {0, 0, 640, 480}}, {180.0f, {0, 0, 640, 480}}, {90.0f, {79, -80, 560, 560}}};
    for (const Case& c : cases) {
        Graphics_SetViewArea(0.0f, 0.0f, 640.0f, 480.0f, c.angle);
        EXPECT_EQ(Visible(), c.rectangle) << c.angle;
    }
}

TEST_F(GraphicsCoreTest, TwoDViewAreaMapsTheAreaOntoClipSpace) {
    Graphics_SetViewArea(100.0f, 50.0f, 200.0f, 100.0f, 0.0f);
    Matrix4 m;
    Graphics_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, m);
    // Applies the column-major matrix to (x, y, 0, 1) and keeps clip x and y, ignoring z and w.
    auto clip = [&](float x, float y) {
        const float cx = x * m[0] + y * m[4] + m[12];
        const float cy = x * m[1] + y * m[5] + m[13];
        return std::vector<float>{cx, cy};
    };
    // The top-left of the area is the top-left of the window.
    EXPECT_NEAR(clip(100.0f, 50.0f)[0], -1.0f, 1e-5f);
    EXPECT_NEAR(clip(100.0f, 50.0f)[1], 1.0f, 1e-5f);
    // The bottom-right corner, (100 + 200, 50 + 100), goes to (1, -1).
    EXPECT_NEAR(clip(300.0f, 150.0f)[0], 1.0f, 1e-5f);
    EXPECT_NEAR(clip(300.0f, 150.0f)[1], -1.0f, 1e-5f);
}

TEST_F(GraphicsCoreTest, VisibleBoundsFollowTheInverseWorldMatrix) {
    Graphics_SetViewArea(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    Matrix4 world;
    Matrix_SetIdentity(world);
    world[12] = 100.0f;  // the world moves right: the visible part of it moves left
    Graphics_SetMatrix(MATRIX_WORLD, world);
    // An update without an invalidation keeps the cached bounds, as the next line checks.
    Graphics_UpdateVisibleBounds();
    EXPECT_EQ(Visible(), (std::vector<int32_t>{0, 0, 640, 480}));  // not invalidated yet
    Graphics_InvalidateVisibleBounds();
    Graphics_UpdateVisibleBounds();
    // After the invalidation the bounds come from the inverse world matrix: 0 - 100 = -100 and 640
    // - 100 = 540.
    EXPECT_EQ(Visible(), (std::vector<int32_t>{-100, 0, 540, 480}));
}

TEST_F(GraphicsCoreTest, DrawColourAndAlphaShareOneWord) {
    // Alpha sits in the top byte of the colour word: 0.5 * 255 = 127.5 is stored as 0x7F, with
    // colour 255 in the low byte.
    Draw_SetAlpha(0.5f);
    Draw_SetColour(255);
    EXPECT_EQ(Draw_GetColour(), 0x7F0000FFu);
    // Out-of-range alphas are clamped: 2.0 gives 255 and reads back as 1.0, and -1.0 gives 0.
    Draw_SetAlpha(2.0f);
    EXPECT_EQ(Draw_GetColour() >> 24, 255u);
    EXPECT_FLOAT_EQ(Draw_GetAlpha(), 1.0f);
    Draw_SetAlpha(-1.0f);
    EXPECT_EQ(Draw_GetColour(), 0x000000FFu);
    // Only the low byte of each channel is packed, so 0x101 contributes 0x01.
    EXPECT_EQ(Colour_PackRGB(0x101, 0x22, 0x33), 0x332201u);
    EXPECT_EQ(Colour_AlphaToByte(1.5f), 255);
    EXPECT_EQ(Colour_AlphaToByte(-0.2f), 0);
    // Conversion truncates: 0.999 * 255 = 254.7 gives 254, and 0.5 gives 127.
    EXPECT_EQ(Colour_AlphaToByte(0.999f), 254);
    EXPECT_EQ(Colour_AlphaToByte(0.5f), 127);
    EXPECT_EQ(Colour_WithAlpha(0xFF123456u, 0x80), 0x80123456u);
}

TEST_F(GraphicsCoreTest, CornerColoursCarryCornerIdsWhenAsked) {
    uint32_t c[4];
    Draw_GetCornerColours(0xFFFFFF, 1.0f, c);
    EXPECT_EQ(std::vector<uint32_t>(c, c + 4), std::vector<uint32_t>(4, 0xFFFFFFFFu));
    // With corner IDs on, each corner's index goes into the lowest bit of the low byte (bit 0) and
    // of the third byte (bit 1). Over white this means corner 0 clears both bits and corner 3
    // keeps both.
    Graphics_SetCornerId(true);
    Draw_GetCornerColours(0xFFFFFF, 1.0f, c);
    EXPECT_EQ(std::vector<uint32_t>(c, c + 4),
              (std::vector<uint32_t>{0xFFFEFFFEu, 0xFFFEFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu}));
    // At 0x000080 and half alpha the same bits are set: 0x80 becomes 0x81 for corners 1 and 3, and
    // the third byte becomes 0x01 for corners 2 and 3.
    Draw_GetCornerColours(0x000080, 0.5f, c);
    EXPECT_EQ(std::vector<uint32_t>(c, c + 4),
              (std::vector<uint32_t>{0x7F000080u, 0x7F000081u, 0x7F010080u, 0x7F010081u}));
    // White at a new alpha rebuilds the cached corners.
    Graphics_SetCornerId(false);
    Draw_GetCornerColours(0xFFFFFF, 0.0f, c);
    EXPECT_EQ(c[2], 0x00FFFFFFu);
    // An alpha of 7.0 is clamped to 0xFF.
    Draw_GetCornerColours(0x123456, 7.0f, c);
    EXPECT_EQ(c[0], 0xFF123456u);
}

TEST_F(GraphicsCoreTest, FixedFunctionSettersRequestTheirStates) {
    struct Case {
        const char* what;
        void (*set)();
        std::vector<std::pair<int, int32_t>> states;
    };
    const Case cases[] = {
        {"blend add", [] { Graphics_SetBlendMode(1); }, {{6, 5}, {7, 2}, {34, 5}, {35, 2}}},
        {"blend max", [] { Graphics_SetBlendMode(2); }, {{6, 5}, {7, 4}}},
        {"blend subtract", [] { Graphics_SetBlendMode(3); }, {{6, 1}, {7, 4}}},
        {"blend 7 is normal", [] { Graphics_SetBlendMode(7); }, {{6, 5}, {7, 6}, {34, 5}, {35, 6}}},
        {"colour write", [] { Graphics_SetColourWriteEnable(1, 0, 1, 0x101); }, {{24, 13}}},
        {"culling", [] { Graphics_SetCulling(true); }, {{8, 2}}},
        {"shading flat", [] { Graphics_SetShading(false); }, {{3, 1}}},
        {"hidden without 3D", [] { Graphics_SetHidden(true); }, {{1, 0}}},
        {"hidden in 3D",
         [] {
             Graphics_Set3DMode(true);
             Graphics_SetHidden(true);
         },
         {{1, 1}}},
        {"fog", [] { Graphics_SetFog(true, 0x123456, 10, 300); }, {{13, 1}, {16, 3}, {15, static_cast<int32_t>(0xFF123456u)}}},
        {"fog off", [] { Graphics_SetFog(false, 0x123456, 10, 300); }, {{13, 0}}},
        {"alpha test", [] { Graphics_SetAlphaTest(0x101); }, {{5, 1}}},
    };
    for (const Case& c : cases) {
        // Each case starts from reset states, so only what its setter requested is checked; the
        // state numbers and values are as the cache stores them.
        RenderStateCache::Reset();
        c.set();
        for (const auto& [state, value] : c.states) EXPECT_EQ(RenderStateCache::GetState(state), value) << c.what;
        // 3D mode is turned off after each case so the hidden-in-3D case cannot affect the next
        // one.
        Graphics_Set3DMode(false);
    }
    float start = 0.0f;
    // The fog start state holds a float's bit pattern; memcpy reads it back as a float without
    // breaking aliasing rules.
    const int32_t bits = RenderStateCache::GetState(RS_FOGSTART);
    std::memcpy(&start, &bits, sizeof start);
    EXPECT_EQ(start, 0.0f);  // fog was switched off last: start stays as reset
}

TEST_F(GraphicsCoreTest, TextureInterpolationAndRepeatPerStage) {
    Graphics_SetTextureInterpolation(false);
    Graphics_SetTextureInterpolationStage(3, true);
    Graphics_SetTextureInterpolationStage(8, true);  // no such stage: nothing
    // Only stage 3 reads 1 for both filters, its own setting overriding the global off. Stage 8
    // lies outside the eight stages checked.
    for (int stage = 0; stage < 8; ++stage) {
        const int expected = stage == 3 ? 1 : 0;
        EXPECT_EQ(RenderStateCache::GetSamplerState(stage, SS_MAGFILTER), expected) << stage;
        EXPECT_EQ(RenderStateCache::GetSamplerState(stage, SS_MINFILTER), expected) << stage;
    }
    EXPECT_FALSE(Graphics_GetTextureInterpolation());
    Graphics_SetTextureRepeat(true);
    Graphics_SetTextureRepeatStage(0, false);
    // After the stage-0 override the getter reports false. Stage 0's address value is 1, the clamp
    // value in the texture sampler test, while stage 5 keeps 0.
    EXPECT_FALSE(Graphics_GetTextureRepeat());
    EXPECT_EQ(RenderStateCache::GetSamplerState(0, SS_ADDRESSU), 1);
    EXPECT_EQ(RenderStateCache::GetSamplerState(5, SS_ADDRESSV), 0);
}

TEST_F(GraphicsCoreTest, StartUpSetsPortViewAndStates) {
    // The device is stopped and the recorder reset so start-up runs against empty recordings; the
    // device is started again at the end for TearDown.
    RecordingDevice_Stop();
    Recorder().Reset();
    GR_D3D_Init(0, 320, 200, 0x08);
    EXPECT_TRUE(Graphics_IsReady());
    EXPECT_TRUE(GL_DefaultInterpolation());
    EXPECT_EQ(RenderStateCache::GetSamplerState(0, SS_MAGFILTER), 1);
    // No dirty states remain, so start-up applied every state it set.
    EXPECT_EQ(RenderStateCache::AnyDirty(), 0u);
    int x, y, w, h;
    Graphics_GetViewPort(&x, &y, &w, &h);
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({0, 0, 320, 200}));
    EXPECT_EQ(Visible(), (std::vector<int32_t>{0, 0, 320, 200}));
    // The start-up clear alone: the screen target's texture, framebuffer and
    // own clear wait for its first use.
    EXPECT_EQ(Recorder().Count("Clear"), 1);
    EXPECT_TRUE(Recorder().framebuffers.empty());
    // The 28 default programs are entered; each compiles at its first draw.
    EXPECT_EQ(GLShader_Count(), 28);
    EXPECT_TRUE(Recorder().programs.empty());
    EXPECT_TRUE(Start_Frame());
    EXPECT_TRUE(GL_InFrame());
    EXPECT_TRUE(End_Frame(true));
    EXPECT_FALSE(GL_InFrame());
    // After shutdown a frame cannot start, and no GL program was ever created because nothing was
    // drawn.
    Graphics_Shutdown();
    EXPECT_FALSE(Start_Frame());
    EXPECT_TRUE(Recorder().programs.empty());
    RecordingDevice_Start();
}

TEST_F(GraphicsCoreTest, GrabScreenClipsToTheVisibleArea) {
    Graphics_SetViewArea(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    Recorder().ClearCalls();
    // The rectangle covers rows 470 to 519 of a 480-row view. Only rows 470 to 479 remain, ten
    // rows, and counted from GL's bottom edge they start at 480 - 480 = 0.
    TBitmap* grab = Graphics_GrabScreen(-10, 470, 20, 50);
    ASSERT_NE(grab, nullptr);
    const auto reads = Recorder().Named("ReadPixels");
    ASSERT_EQ(reads.size(), 1u);
    // Column 0, the last 10 rows, read bottom-up from GL.
    EXPECT_EQ(reads[0].args[0], 0);
    EXPECT_EQ(reads[0].args[1], 0);
    EXPECT_EQ(reads[0].args[2], 20);
    EXPECT_EQ(reads[0].args[3], 10);
    delete grab;
    // A grab starting at x 700, past the 640-wide area, covers nothing and returns nullptr.
    EXPECT_EQ(Graphics_GrabScreen(700, 0, 10, 10), nullptr);
}

}  // namespace

}  // namespace gfx_graphics_core_test
