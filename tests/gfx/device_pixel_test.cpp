// The real device under a private Xvfb with Mesa's software renderer: the
// window and context come from the platform, everything else is the device
// layer reading pixels back. Skipped when Xvfb is missing.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/foundation/memory_manager.h"
#include "engine/gfx/display.h"
#include "engine/gfx/gl/gl_functions.h"
#include "engine/gfx/gl/gl_state.h"
#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/foundation/game_image.h"
#include "engine/gfx/gl/gl_shader.h"
#include "engine/gfx/shader_resource.h"
#include "engine/gfx/surface.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/vertex_buffer.h"
#include "engine/gfx/vertex_format/vertex_format.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "tests/builtin_by_name.h"
#include "tests/engine_fixture.h"
#include "tests/gfx/gfx_chunks.h"
#include "tests/gfx_support/pixel_device.h"
#include "tests/skip_outside_ci.h"
#include "tools/gamepack/shader_writer.h"
#include "engine/platform/window.h"
#include "tests/capture_console.h"
#include "tests/platform/xvfb_server.h"

namespace gfx_device_pixel_test {

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

class DevicePixelTest : public EngineTest {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<XvfbServer>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        EngineTest::SetUp();
        if (!server_->Running()) SKIP_OUTSIDE_CI() << "no virtual X server";
        saved_ = MainConsole;
        MainConsole = &quiet_;
        ASSERT_NO_FATAL_FAILURE(pixel_test::OpenDeviceWindow("Pixels", kWidth, kHeight));
        MainConsole = saved_;
    }
    void TearDown() override {
        if (!server_->Running()) return;
        MainConsole = &quiet_;
        EngineTest::TearDown();
        Window_Destroy();
        MainConsole = saved_;
    }

    // The pixel at (x, y) from the top-left, as a colour word (red lowest).
    static uint32_t Pixel(int x, int y) { return Graphics_GetPixel(x, y); }

    static std::unique_ptr<XvfbServer> server_;
    test_support::CaptureConsole quiet_;
    tagIConsole* saved_ = nullptr;
};

std::unique_ptr<XvfbServer> DevicePixelTest::server_;

TEST_F(DevicePixelTest, StartsOnGlslAndClearsToAColour) {
    EXPECT_TRUE(GL_IsReady());
    EXPECT_GT(GL_Capabilities().maxTextureSize, 0);
    Graphics_Clear(0xFF2040C0u, 0, 3, 1.0f);
    EXPECT_EQ(Pixel(0, 0), 0xFF2040C0u);
    EXPECT_EQ(Pixel(kWidth - 1, kHeight - 1), 0xFF2040C0u);
}

TEST_F(DevicePixelTest, AScissoredClearLeavesTheOutsideUntouched) {
    Graphics_Clear(0xFF000000u, 0, 3, 1.0f);
    Graphics_SetViewPort(16, 8, 16, 16);
    Graphics_Clear(0xFF0000FFu, 0, 1, 1.0f);
    Graphics_SetViewPort(0, 0, kWidth, kHeight);
    EXPECT_EQ(Pixel(16, 8), 0xFF0000FFu);   // top-left of the port
    EXPECT_EQ(Pixel(31, 23), 0xFF0000FFu);  // bottom-right of the port
    EXPECT_EQ(Pixel(15, 8), 0xFF000000u);
    EXPECT_EQ(Pixel(32, 23), 0xFF000000u);
    EXPECT_EQ(Pixel(16, 7), 0xFF000000u);
    EXPECT_EQ(Pixel(16, 24), 0xFF000000u);
}

TEST_F(DevicePixelTest, BatchedQuadsDrawWhereTheViewAreaPutsThem) {
    Graphics_Clear(0xFF000000u, 0, 3, 1.0f);
    Graphics_SetViewArea(0.0f, 0.0f, kWidth, kHeight, 0.0f);
    RenderStateCache::SetState(RS_ALPHABLEND, 0);
    // A coloured rectangle from (8, 4) to (24, 20), and a textured one (a
    // 2 x 1 texture: red, green, point sampled) from (32, 4) to (48, 20).
    auto* c = static_cast<ColourVertex*>(Batch_AllocVertices(BATCH_TRIANGLE_STRIP, nullptr, 16, 4));
    c[0] = {8, 4, 0, 0xFF00FFFFu};
    c[1] = {24, 4, 0, 0xFF00FFFFu};
    c[2] = {8, 20, 0, 0xFF00FFFFu};
    c[3] = {24, 20, 0, 0xFF00FFFFu};
    const uint32_t texels[2] = {0xFF0000FFu, 0xFF00FF00u};
    GLTexture* texture = GLTexture_CreateFromPixels(reinterpret_cast<const uint8_t*>(texels), 2, 1, nullptr);
    Graphics_SetTextureInterpolation(false);
    auto* t = static_cast<BatchVertex*>(Batch_AllocVertices(BATCH_TRIANGLE_STRIP, texture, 24, 4));
    t[0] = BatchVertex(32, 4, 0, 0xFFFFFFFFu, 0, 0);
    t[1] = BatchVertex(48, 4, 0, 0xFFFFFFFFu, 1, 0);
    t[2] = BatchVertex(32, 20, 0, 0xFFFFFFFFu, 0, 1);
    t[3] = BatchVertex(48, 20, 0, 0xFFFFFFFFu, 1, 1);
    Batch_Flush();
    EXPECT_EQ(Pixel(8, 4), 0xFF00FFFFu);
    EXPECT_EQ(Pixel(23, 19), 0xFF00FFFFu);
    EXPECT_EQ(Pixel(24, 12), 0xFF000000u);
    EXPECT_EQ(Pixel(7, 12), 0xFF000000u);
    EXPECT_EQ(Pixel(33, 10), 0xFF0000FFu);  // left half: the red texel
    EXPECT_EQ(Pixel(46, 10), 0xFF00FF00u);  // right half: the green texel
    GLTexture::Free(texture);
}

TEST_F(DevicePixelTest, GrabScreenReadsRowsTopFirst) {
    Graphics_Clear(0xFF000000u, 0, 3, 1.0f);
    Graphics_SetViewPort(0, 0, kWidth, 1);
    Graphics_Clear(0xFFFFFFFFu, 0, 1, 1.0f);
    Graphics_SetViewPort(0, 0, kWidth, kHeight);
    uint8_t* rows = Graphics_ReadScreenPixels(kWidth, kHeight, 0, 0, 2, 2);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows[0], 0xFF);          // row 0 is the top row: white
    EXPECT_EQ(rows[2 * 4], 0x00);      // row 1: black
    MemoryManager::Free(rows);
}

// A coloured rectangle from (x0, y0) to (x1, y1) through the batch.
void Rectangle(float x0, float y0, float x1, float y1, uint32_t colour) {
    auto* v = static_cast<ColourVertex*>(Batch_AllocVertices(BATCH_TRIANGLE_STRIP, nullptr, 16, 4));
    v[0] = {x0, y0, 0, colour};
    v[1] = {x1, y0, 0, colour};
    v[2] = {x0, y1, 0, colour};
    v[3] = {x1, y1, 0, colour};
}

const char* const kTintVertex =
    "attribute vec3 in_Position;\n"
    "attribute vec4 in_Colour;\n"
    "uniform mat4 kr_Matrices[5];\n"
    "void main() { gl_Position = kr_Matrices[4] * vec4(in_Position, 1.0); }\n";
const char* const kTintFragment =
    "uniform vec4 tint;\n"
    "void main() { gl_FragColor = tint; }\n";
// A game program that places its vertices in clip space itself.
const char* const kClipVertex =
    "attribute vec3 in_Position;\n"
    "attribute vec4 in_Colour;\n"
    "void main() { gl_Position = vec4(in_Position.xy, 0.0, 1.0); }\n";
const char* const kWhiteFragment = "void main() { gl_FragColor = vec4(1.0); }\n";

// The fixture game's shaders: "sh_tint" draws every fragment in its "tint";
// "sh_clip" draws white where its positions fall in clip space.
class ShaderFixture {
public:
    ShaderFixture() {
        gamepack::FormWriter w;
        gamepack::WriteSHDR(w, {gamepack::GlslShader("sh_tint", kTintVertex, kTintFragment, {"in_Position", "in_Colour"}),
                                gamepack::GlslShader("sh_clip", kClipVertex, kWhiteFragment, {"in_Position", "in_Colour"})});
        file_ = w.Finish();
        GfxChunks chunks = FindChunks(file_);
        GameFile_SetImage(file_.data(), static_cast<uint32_t>(file_.size()));
        loaded_ = chunks.Read("SHDR", Shader_LoadChunk);
    }
    ~ShaderFixture() {
        Shader_FreeAll();
        GameFile_SetImage(nullptr, 0);
    }
    bool loaded() const { return loaded_; }

private:
    std::vector<uint8_t> file_;
    bool loaded_ = false;
};

TEST_F(DevicePixelTest, TheDefaultProgramsAndAGameShaderLinkOnMesa) {
    int built = 0;
    for (int family = 0; family < 4; ++family)
        for (int variant = 0; variant < 16; ++variant)
            if (DefaultShader_Index(family, variant) >= 0) {
                ++built;
                // Each one compiles and links at its first use.
                EXPECT_NE(DefaultShader_Program(family, variant), nullptr) << family << " " << variant;
            }
    EXPECT_EQ(built, 28);
    ShaderFixture fixture;
    ASSERT_TRUE(fixture.loaded());
    const Shader* tint = Shader_Compile(Shader_Get(0));
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->errorText, nullptr) << tint->errorText;
    EXPECT_GE(tint->program, 0);
    EXPECT_GE(GLShader_GetUniform(tint->program, "tint"), 0);
}

TEST_F(DevicePixelTest, AShaderSetChangesTheDrawnPixel) {
    ShaderFixture fixture;
    ASSERT_TRUE(fixture.loaded());
    Graphics_Clear(0xFF000000u, 0, 3, 1.0f);
    Graphics_SetViewArea(0.0f, 0.0f, kWidth, kHeight, 0.0f);
    RenderStateCache::SetState(RS_ALPHABLEND, 0);
    Rectangle(0, 0, 16, 16, 0xFFFFFFFFu);  // default program: the vertex colour
    Shader_Set(0);
    const int32_t tint = GLShader_GetUniform(Shader_Get(0)->program, "tint");
    const float colour[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    GLShader_SetUniformF(tint, 4, colour);
    Rectangle(16, 0, 32, 16, 0xFFFFFFFFu);  // the shader: its tint
    Shader_Reset();
    Rectangle(32, 0, 48, 16, 0xFFFFFFFFu);
    Batch_Flush();
    EXPECT_EQ(Pixel(8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(24, 8), 0xFF00FF00u);
    EXPECT_EQ(Pixel(40, 8), 0xFFFFFFFFu);
}

// The guard band changes no pixel: the same shapes, across the port's edges
// and one of them turned, read back the same with it and without it; and a
// game program that works in clip space still fills exactly the port.
TEST_F(DevicePixelTest, TheGuardBandChangesNoPixel) {
    ShaderFixture fixture;
    ASSERT_TRUE(fixture.loaded());
    const GLCapabilities original = GL_Capabilities();
    ASSERT_GT(original.maxViewportWidth, 3 * kWidth);
    auto port = [] {
        Graphics_SetViewPort(0, 0, kWidth, kHeight);
        Graphics_Clear(0xFF000000u, 0, 3, 1.0f);
        Graphics_SetViewPort(8, 4, 40, 32);
        Graphics_SetViewArea(0.0f, 0.0f, 40.0f, 32.0f, 0.0f);
        RenderStateCache::SetState(RS_ALPHABLEND, 0);
    };
    auto draw = [&](bool band, int32_t* viewportWidth) {
        GLCapabilities caps = original;
        if (!band) caps.maxViewportWidth = caps.maxViewportHeight = 0;
        GL_OverrideCapabilities(&caps);
        port();
        Rectangle(-5.5f, -3.25f, 10.0f, 9.0f, 0xFF00FFFFu);  // over the top-left corner
        Rectangle(30.0f, 20.0f, 47.0f, 40.0f, 0xFFFF00FFu);  // over the bottom-right corner
        auto* v = static_cast<ColourVertex*>(Batch_AllocVertices(BATCH_TRIANGLE_STRIP, nullptr, 16, 4));
        v[0] = {-6.0f, 14.0f, 0, 0xFF40C080u};  // turned, across the left edge
        v[1] = {6.3f, 10.0f, 0, 0xFF40C080u};
        v[2] = {-2.0f, 26.7f, 0, 0xFF40C080u};
        v[3] = {10.3f, 22.7f, 0, 0xFF40C080u};
        Batch_Flush();
        int32_t viewport[4] = {};
        g_GL.GetIntegerv(GL_VIEWPORT, viewport);
        *viewportWidth = viewport[2];
        std::vector<uint32_t> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) pixels.push_back(Pixel(x, y));
        return pixels;
    };
    int32_t withWidth = 0, withoutWidth = 0;
    const std::vector<uint32_t> with = draw(true, &withWidth);
    const std::vector<uint32_t> without = draw(false, &withoutWidth);
    EXPECT_EQ(withWidth, 3 * 40) << "the band was in use";
    EXPECT_EQ(withoutWidth, 40);
    EXPECT_EQ(with, without);
    auto at = [&](int x, int y) { return with[static_cast<size_t>(y * kWidth + x)]; };
    EXPECT_EQ(at(8, 4), 0xFF00FFFFu);   // the port's first pixel
    EXPECT_EQ(at(7, 4), 0xFF000000u);   // left of the port
    EXPECT_EQ(at(8, 3), 0xFF000000u);   // above it
    EXPECT_EQ(at(47, 35), 0xFFFF00FFu); // its last pixel
    EXPECT_EQ(at(48, 35), 0xFF000000u);
    EXPECT_EQ(at(47, 36), 0xFF000000u);
    // The clip-space program: its square from -1 to 1 is the port.
    GL_OverrideCapabilities(&original);
    port();
    Shader_Set(1);
    Rectangle(-1.0f, -1.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
    Shader_Reset();
    Batch_Flush();
    for (const auto& [x, y] : {std::pair{8, 4}, {47, 4}, {8, 35}, {47, 35}}) EXPECT_EQ(Pixel(x, y), 0xFFFFFFFFu) << x << "," << y;
    for (const auto& [x, y] : {std::pair{7, 4}, {48, 4}, {8, 3}, {47, 36}}) EXPECT_EQ(Pixel(x, y), 0xFF000000u) << x << "," << y;
    GL_OverrideCapabilities(nullptr);
}

TEST_F(DevicePixelTest, SurfacesTakeDrawingThroughSeventeenLevelsAndReadBackExactly) {
    Graphics_Clear(0xFF000000u, 0, 3, 1.0f);
    Graphics_SetViewArea(0.0f, 0.0f, kWidth, kHeight, 0.0f);
    RenderStateCache::SetState(RS_ALPHABLEND, 0);
    int32_t surfaces[kSurfaceStackLimit];
    for (int i = 0; i < kSurfaceStackLimit; ++i) {
        surfaces[i] = Surface_Create(16, 16, -1);
        ASSERT_GE(surfaces[i], 0);
        ASSERT_TRUE(Surface_PushTarget(0, surfaces[i])) << i;
    }
    EXPECT_EQ(Surface_StackDepth(), kSurfaceStackLimit);
    // The innermost: red on top, green below.
    Draw_Clear(0xFF000000u);
    Rectangle(0, 0, 16, 8, 0xFF0000FFu);
    Rectangle(0, 8, 16, 16, 0xFF00FF00u);
    for (int i = 0; i < kSurfaceStackLimit; ++i) ASSERT_TRUE(Surface_ResetTarget()) << i;
    EXPECT_EQ(Surface_StackDepth(), 0);
    const int32_t inner = surfaces[kSurfaceStackLimit - 1];
    EXPECT_EQ(Surface_GetPixel(inner, 3, 2), 0xFF0000FFu);
    EXPECT_EQ(Surface_GetPixel(inner, 3, 12), 0xFF00FF00u);
    // Drawn to the window, the surface keeps its top on top.
    Graphics_SetTextureInterpolation(false);
    Surface_Draw(inner, 8, 8);
    Batch_Flush();
    EXPECT_EQ(Pixel(10, 10), 0xFF0000FFu);
    EXPECT_EQ(Pixel(10, 20), 0xFF00FF00u);
    EXPECT_EQ(Pixel(30, 10), 0xFF000000u);
    for (int32_t s : surfaces) Surface_Free(s, false);
}

// A surface's depth and stencil buffers are made at its first draw with a
// test on, and hold what its clears left: the depth test sees the cleared
// 1.0 and what the depth-tested draws wrote, not what the untested draw
// before them did, and the stencil test sees the clear's stencil value.
TEST_F(DevicePixelTest, ASurfaceDepthAndStencilMadeAtTheirFirstTestHoldWhatTheClearsLeft) {
    Graphics_SetViewArea(0.0f, 0.0f, kWidth, kHeight, 0.0f);
    RenderStateCache::SetState(RS_ALPHABLEND, 0);
    const int32_t s = Surface_Create(16, 16, -1);
    ASSERT_GE(s, 0);
    ASSERT_TRUE(Surface_PushTarget(0, s));
    Graphics_Clear(0xFF000000u, 1, 3, 1.0f);      // black, depth 1, stencil 1
    Rectangle(0, 0, 16, 16, 0xFF0000FFu);           // red, neither test on
    RenderStateCache::SetState(RS_ZTESTENABLE, 1);
    RenderStateCache::SetState(RS_ZFUNC, 2);        // less
    Rectangle(0, 0, 8, 16, 0xFF00FF00u);            // green: nearer than the cleared depth
    Rectangle(0, 0, 16, 16, 0xFFFF0000u);           // blue: fails where green wrote its depth
    RenderStateCache::SetState(RS_ZTESTENABLE, 0);
    RenderStateCache::SetState(RS_STENCILENABLE, 1);
    RenderStateCache::SetState(RS_STENCILFUNC, 3);  // equal
    RenderStateCache::SetState(RS_STENCILREF, 1);
    Rectangle(0, 12, 16, 16, 0xFFFFFFFFu);          // white: passes where the clear left 1
    RenderStateCache::SetState(RS_STENCILREF, 2);
    Rectangle(0, 8, 16, 12, 0xFF00FFFFu);           // yellow: fails everywhere
    RenderStateCache::SetState(RS_STENCILENABLE, 0);
    RenderStateCache::SetState(RS_STENCILFUNC, 8);
    RenderStateCache::SetState(RS_STENCILREF, 0);
    RenderStateCache::SetState(RS_ZFUNC, 4);
    ASSERT_TRUE(Surface_ResetTarget());
    const GLTexture* t = TexturePage_GetTexture(Surface_GetTexture(s));
    ASSERT_NE(t, nullptr);
    EXPECT_GE(t->depthBuffer, 0);
    EXPECT_EQ(Surface_GetPixel(s, 2, 2), 0xFF00FF00u);
    EXPECT_EQ(Surface_GetPixel(s, 12, 2), 0xFFFF0000u);
    EXPECT_EQ(Surface_GetPixel(s, 2, 9), 0xFF00FF00u);
    EXPECT_EQ(Surface_GetPixel(s, 12, 9), 0xFFFF0000u);
    EXPECT_EQ(Surface_GetPixel(s, 2, 14), 0xFFFFFFFFu);
    EXPECT_EQ(Surface_GetPixel(s, 12, 14), 0xFFFFFFFFu);
    Surface_Free(s, false);
}

TEST_F(DevicePixelTest, ThePointerIsQueriedAndWarpedOnlyWithTheFocus) {
    {
        WindowMetrics m = Window_Metrics();
        m.hasFocus = 1;
        Window_SetMetrics(m);
    }
    Mouse_Warp(100, 100);
    const int32_t x0 = Mouse_GetWindowX(), y0 = Mouse_GetWindowY();
    Mouse_Warp(110, 107);
    EXPECT_EQ(Mouse_GetWindowX() - x0, 10);
    EXPECT_EQ(Mouse_GetWindowY() - y0, 7);
    {
        WindowMetrics m = Window_Metrics();
        m.hasFocus = 0;
        Window_SetMetrics(m);
    }
    Mouse_Warp(300, 300);
    EXPECT_EQ(Mouse_GetWindowX() - x0, 10) << "without the focus the pointer stays";
}

TEST_F(DevicePixelTest, APendingSizeWithOnlyTheWidthIsNotApplied) {
    const int32_t width = Window_Metrics().window.width, height = Window_Metrics().window.height;
    {
        WindowMetrics m = Window_Metrics();
        m.pending.width = 200;
        m.pending.height = -1;
        Window_SetMetrics(m);
    }
    MainConsole = &quiet_;
    EXPECT_TRUE(GraphicsResetM());
    MainConsole = saved_;
    EXPECT_EQ(Window_Metrics().window.width, width);
    EXPECT_EQ(Window_Metrics().window.height, height);
    EXPECT_EQ(Window_Metrics().pending.width, 200);
    {
        WindowMetrics m = Window_Metrics();
        m.pending.width = -1;
        Window_SetMetrics(m);
    }
}

}  // namespace

namespace {

double CallVertexBuiltin(const char* name, std::vector<ScriptValue> args) {
    int32_t id = -1;
    if (!Function_Find("vertex_format_begin", &id)) InitVertexFormatFunctions();
    if (!Function_Find("vertex_begin", &id)) InitVertexBufferFunctions();
    ScriptValue r = test_support::CallBuiltinBorrowed(name, std::move(args));
    const double d = r.is(ValueKind::Real) ? r.real : -1.0;
    ScriptValue_Clear(&r);
    return d;
}

// A rectangle from (x0, y0) to (x1, y1) as a 2D triangle strip.
double RectangleBuffer(double format, float x0, float y0, float x1, float y1, uint32_t colour) {
    const auto R = [](double d) { return ScriptValue::Real(d); };
    const double b = CallVertexBuiltin("vertex_create_buffer", {});
    CallVertexBuiltin("vertex_begin", {R(b), R(format)});
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    for (const auto& c : corners) {
        CallVertexBuiltin("vertex_position", {R(b), R(c[0]), R(c[1])});
        CallVertexBuiltin("vertex_colour", {R(b), R(colour), R(1.0)});
    }
    CallVertexBuiltin("vertex_end", {R(b)});
    return b;
}

}  // namespace

TEST_F(DevicePixelTest, VertexBuffersDrawFrozenAndFromMemory) {
    const auto R = [](double d) { return ScriptValue::Real(d); };
    Graphics_Clear(0xFF000000u, 0, 3, 1.0f);
    RenderStateCache::SetState(RS_ALPHABLEND, 0);
    CallVertexBuiltin("vertex_format_begin", {});
    CallVertexBuiltin("vertex_format_add_position", {});
    CallVertexBuiltin("vertex_format_add_colour", {});
    const double format = CallVertexBuiltin("vertex_format_end", {});

    const double frozen = RectangleBuffer(format, 8, 4, 24, 20, 0x00FF00);
    CallVertexBuiltin("vertex_freeze", {R(frozen)});
    ASSERT_TRUE(VertexBuffer_Get(static_cast<int32_t>(frozen))->frozen);
    const double loose = RectangleBuffer(format, 32, 4, 48, 20, 0x0000FF);
    CallVertexBuiltin("vertex_submit", {R(frozen), R(BATCH_TRIANGLE_STRIP), R(-1)});
    CallVertexBuiltin("vertex_submit", {R(loose), R(BATCH_TRIANGLE_STRIP), R(-1)});
    Batch_Flush();
    EXPECT_FALSE(Error_State().aborting);
    EXPECT_EQ(Pixel(8, 4), 0xFF00FF00u);
    EXPECT_EQ(Pixel(23, 19), 0xFF00FF00u);
    EXPECT_EQ(Pixel(24, 12), 0xFF000000u);
    EXPECT_EQ(Pixel(33, 10), 0xFF0000FFu);
    EXPECT_EQ(Pixel(47, 19), 0xFF0000FFu);
    EXPECT_EQ(Pixel(50, 10), 0xFF000000u);
    VertexBuffer_FreeAll();
    VertexFormat_FreeAll();
}

}  // namespace gfx_device_pixel_test
