#include "engine/gfx/surface.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/gfx/gl/gl_state.h"
#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/gl/render_target.h"
#include "engine/gfx/t_bitmap.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/script/runtime_error.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace gfx_surface_test {

namespace {

std::vector<std::string> g_Errors;

class SurfaceTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = MainConsole;
        MainConsole = &console_;
        RecordingDevice_Start(320, 240);
        g_Errors.clear();
        Error_SetCaptureHook([](const char* message) { g_Errors.emplace_back(message); });
    }
    void TearDown() override {
        Error_SetCaptureHook(nullptr);
        EngineTest::TearDown();
        while (Surface_StackDepth() > 0) Surface_ResetTarget();
        Surface_FreeAll();
        RecordingDevice_Stop();
        MainConsole = saved_;
    }
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(SurfaceTest, IdsAreNeverReusedAndHashIntoTheirBucket) {
    const int32_t a = Surface_Create(8, 8, -1);
    const int32_t b = Surface_Create(8, 8, -1);
    const int32_t c = Surface_Create(8, 8, -1);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    Surface_Free(b, false);
    EXPECT_FALSE(Surface_Exists(b));
    EXPECT_EQ(Surface_Create(8, 8, -1), a + 3);
    // An id 128 above another shares its bucket and both are found.
    while (Surface_Create(1, 1, -1) < a + 128) {
    }
    EXPECT_TRUE(Surface_Exists(a));
    EXPECT_TRUE(Surface_Exists(a + 128));
    EXPECT_EQ(Surface_GetWidth(a + 128), 1);
    EXPECT_EQ(Surface_GetWidth(a), 8);
    // id >= 0 gives an existing surface a new texture; a missing one is -1.
    const int32_t oldPage = Surface_GetTexture(a);
    EXPECT_TRUE(Surface_ReleaseTexture(a));
    EXPECT_EQ(Surface_GetTexture(a), -1);
    EXPECT_EQ(Surface_Create(16, 4, a), a);
    EXPECT_EQ(Surface_GetWidth(a), 16);
    EXPECT_EQ(Surface_GetTexture(a), oldPage);  // the freed page id is reused
    EXPECT_EQ(Surface_Create(4, 4, 999999), -1);
    EXPECT_EQ(Surface_Create(0, 4, -1), -1);  // no render target of width 0
}

TEST_F(SurfaceTest, SeventeenLevelsFitAndTheEighteenthIsRefused) {
    const int32_t s = Surface_Create(16, 16, -1);
    const int32_t t = Surface_Create(16, 16, -1);
    for (int i = 0; i < kSurfaceStackLimit; ++i) ASSERT_TRUE(Surface_PushTarget(0, i % 2 == 0 ? s : t)) << i;
    EXPECT_FALSE(Surface_PushTarget(0, s));
    EXPECT_EQ(g_Errors, std::vector<std::string>{
                            "Surface stack is full - ensure surface_reset_target() is called for each surface_set_target()."});
    EXPECT_EQ(Surface_StackDepth(), kSurfaceStackLimit);
    for (int i = 0; i < kSurfaceStackLimit; ++i) ASSERT_TRUE(Surface_ResetTarget()) << i;
    EXPECT_EQ(Framebuffer_Depth(), 0);
    EXPECT_EQ(Graphics_ProjectionOrientation(), 1);
    g_Errors.clear();
    EXPECT_FALSE(Surface_ResetTarget());
    EXPECT_EQ(g_Errors,
              std::vector<std::string>{"Unbalanced surface stack. you are trying to pop a surface that has not been set."});
    g_Errors.clear();
    EXPECT_FALSE(Surface_PushTarget(0, 424242));
    EXPECT_EQ(g_Errors, std::vector<std::string>{"Trying to set a surface target that does not exist."});
    EXPECT_FALSE(Surface_PushTarget(4, s));
}

TEST_F(SurfaceTest, SettingATargetSavesThePortAndViewAndResettingRestoresThem) {
    Graphics_SetViewPort(10, 20, 100, 50);
    Graphics_SetViewArea(5, 6, 100, 50, 0);
    const int32_t s = Surface_Create(32, 16, -1);
    ASSERT_TRUE(Surface_PushTarget(0, s));
    EXPECT_EQ(Surface_GetTarget(), s);
    EXPECT_EQ(Graphics_ProjectionOrientation(), -1);
    EXPECT_EQ(Framebuffer_CurrentWidth(), 32);
    int x, y, w, h;
    Graphics_GetViewPort(&x, &y, &w, &h);
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({0, 0, 32, 16}));
    // Setting the same surface again pushes a level but binds nothing.
    Recorder().ClearCalls();
    ASSERT_TRUE(Surface_PushTarget(0, s));
    EXPECT_EQ(Recorder().Count("BindFramebuffer"), 0);
    EXPECT_EQ(Surface_StackDepth(), 2);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Recorder().Count("BindFramebuffer"), 0);
    ASSERT_TRUE(Surface_ResetTarget());
    Graphics_GetViewPort(&x, &y, &w, &h);
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({10, 20, 100, 50}));
    float view[5];
    Graphics_GetViewArea(view);
    EXPECT_EQ(std::vector<float>(view, view + 5), (std::vector<float>{5, 6, 100, 50, 0}));
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_EQ(Graphics_ProjectionOrientation(), 1);
}

TEST_F(SurfaceTest, ASurfaceOnTheStackIsNotResized) {
    const int32_t below = Surface_Create(8, 8, -1);
    const int32_t top = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_PushTarget(0, below));
    ASSERT_TRUE(Surface_PushTarget(0, top));
    const std::string message =
        "Surface in use via surface_set_target(). It can not be resized until it has been removed from the surface stack.";
    EXPECT_FALSE(Surface_Resize(top, 4, 4));
    EXPECT_FALSE(Surface_Resize(below, 4, 4));
    EXPECT_EQ(g_Errors, (std::vector<std::string>{message, message}));
    EXPECT_EQ(Surface_GetWidth(below), 8);
    Surface_ResetTarget();
    Surface_ResetTarget();
    EXPECT_TRUE(Surface_Resize(below, 4, 2));
    EXPECT_EQ(Surface_GetWidth(below), 4);
    EXPECT_EQ(Surface_GetHeight(below), 2);
}

TEST_F(SurfaceTest, AFailedFramebufferPushLeavesTheStackAsItWas) {
    const int32_t s = Surface_Create(8, 8, -1);
    // The device's own stack is full (other users pushed it to the top).
    while (Framebuffer_Push()) {
    }
    const int before = Surface_StackDepth();
    EXPECT_FALSE(Surface_PushTarget(0, s));
    EXPECT_EQ(g_Errors, std::vector<std::string>{
                            "surface stack is full - ensure surface_reset_target() is called for each surface_set_target()."});
    EXPECT_EQ(Surface_StackDepth(), before);
    EXPECT_EQ(Surface_GetTarget(), -1);
    while (Framebuffer_Pop()) {
    }
}

TEST_F(SurfaceTest, RenderTargetsGetDepthAndStencilAsTheDeviceOffers) {
    struct Case {
        const char* what;
        bool packed, single, depth24, stencil8;
        std::vector<std::vector<double>> attachments;  // {attachment point, renderbuffer index 0/1}
        std::vector<double> storage;
    };
    const Case cases[] = {
        {"packed, one attachment point", true, true, true, false, {{GL_DEPTH_STENCIL_ATTACHMENT, 0}}, {GL_DEPTH24_STENCIL8}},
        {"packed, two points", true, false, true, false, {{GL_DEPTH_ATTACHMENT, 0}, {GL_STENCIL_ATTACHMENT, 0}},
         {GL_DEPTH24_STENCIL8}},
        {"separate stencil", false, false, false, true, {{GL_DEPTH_ATTACHMENT, 0}, {GL_STENCIL_ATTACHMENT, 1}},
         {GL_DEPTH_COMPONENT16, GL_STENCIL_INDEX8}},
    };
    for (const Case& c : cases) {
        GLCapabilities caps = GL_Capabilities();
        caps.packedDepthStencil = c.packed;
        caps.singleDepthStencilAttachment = c.single;
        caps.depth24 = c.depth24;
        caps.stencil8 = c.stencil8;
        GL_OverrideCapabilities(&caps);
        Recorder().ClearCalls();
        GLTexture* t = GLTexture_CreateBlank(8, 8, kTextureCreateTarget | kTextureCreateDepth, kTextureFormatRGBA8);
        std::vector<std::vector<double>> attachments;
        for (const RecordedCall& call : Recorder().Named("FramebufferRenderbuffer"))
            attachments.push_back({call.args[0], call.args[1] == t->depthBuffer ? 0.0 : 1.0});
        EXPECT_EQ(attachments, c.attachments) << c.what;
        std::vector<double> storage;
        for (const RecordedCall& call : Recorder().Named("RenderbufferStorage")) storage.push_back(call.args[0]);
        EXPECT_EQ(storage, c.storage) << c.what;
        GLTexture::Free(t);
    }
    GL_OverrideCapabilities(nullptr);
}

TEST_F(SurfaceTest, ExtraColourTargetsAttachOnlyInsideAFramebuffer) {
    const int32_t a = Surface_Create(8, 8, -1);
    const int32_t b = Surface_Create(8, 8, -1);
    Recorder().ClearCalls();
    EXPECT_TRUE(Surface_PushTarget(1, b));  // the window is current: nothing attached
    EXPECT_EQ(Recorder().Count("FramebufferTexture2D"), 0);
    Surface_ResetStack();
    ASSERT_TRUE(Surface_PushTarget(0, a));
    Recorder().ClearCalls();
    ASSERT_TRUE(Surface_PushTarget(1, b));
    const auto attach = Recorder().Named("FramebufferTexture2D");
    ASSERT_EQ(attach.size(), 1u);
    EXPECT_EQ(attach[0].args[0], GL_COLOR_ATTACHMENT1);
    const auto buffers = Recorder().Named("DrawBuffers");
    ASSERT_FALSE(buffers.empty());
    EXPECT_EQ(buffers.back().args, (std::vector<double>{2, GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1}));
    EXPECT_EQ(Surface_GetTargetExt(1), b);
    EXPECT_EQ(Surface_GetTargetExt(4), -1);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetTargetExt(1), -1);
}

TEST_F(SurfaceTest, GrabbingOutsideTheSurfaceLeavesTransparentBlack) {
    const int32_t s = Surface_Create(4, 4, -1);
    GLTexture* t = TexturePage_GetTexture(Surface_GetTexture(s));
    // Fill the recorded texture with opaque white.
    Recorder().textures.at(static_cast<unsigned>(t->glName)).pixels.assign(4 * 4 * 4, 0xFF);
    TBitmap* bitmap = Surface_GrabBitmap(s, -2, 0, 4, 4);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(console_.Has("Trying to grab data from outside surface bounds: x = -2, y = 0, w = 4, h = 4\n"));
    uint8_t* row = nullptr;
    int32_t stride = 0;
    bitmap->Lock(0, &row, &stride);
    for (int y = 0; y < 4; ++y) {
        const uint8_t* r = row + static_cast<size_t>(y) * stride;
        EXPECT_EQ(std::vector<uint8_t>(r, r + 8), std::vector<uint8_t>(8, 0)) << y;
        EXPECT_EQ(std::vector<uint8_t>(r + 8, r + 16), std::vector<uint8_t>(8, 0xFF)) << y;
    }
    bitmap->Unlock(row);
    delete bitmap;
    EXPECT_EQ(Surface_GetPixel(s, 1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(Surface_GrabBitmap(31337, 0, 0, 1, 1), nullptr);
}

TEST_F(SurfaceTest, DrawingASurfaceGoesThroughItsPage) {
    const int32_t s = Surface_Create(20, 10, -1);
    Batch_Flush();
    Surface_DrawStretched(s, 0xFFFFFF, 0, 0, 0, 10, 1);
    EXPECT_EQ(Batch_VertexCount(), 0);
    Surface_DrawStretched(s, 0xFFFFFF, 0, 0, 40, 10, 1);
    EXPECT_EQ(Batch_VertexCount(), 6);
    const auto* v = reinterpret_cast<const BatchVertex*>(Batch_Memory());
    EXPECT_FLOAT_EQ(v[2].x, 40);
    EXPECT_FLOAT_EQ(v[2].y, 10);
    Batch_Reset();
    Surface_Draw(s + 50, 0, 0);  // missing: silently nothing
    EXPECT_EQ(Batch_VertexCount(), 0);
    EXPECT_FALSE(Surface_DrawPart(s + 50, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1));
    EXPECT_TRUE(console_.Has("Trying to use non-existing surface."));
}

TEST_F(SurfaceTest, TheApplicationSurfaceAnswersItsKeptSize) {
    Surface_SetApplicationId(77777);
    Surface_SetApplicationSize(640, 360);
    EXPECT_EQ(Surface_GetWidth(77777), 640);
    EXPECT_EQ(Surface_GetHeight(77777), 360);
    AppSurface_Free();
    EXPECT_EQ(Surface_ApplicationId(), kNoApplicationSurface);
    // Made through the map, its size follows it.
    Surface_SetApplicationId(Surface_Create(64, 32, -1));
    const int32_t firstPage = Surface_GetTexture(Surface_ApplicationId());
    Surface_SetApplicationId(Surface_Create(64, 32, Surface_ApplicationId()));
    EXPECT_EQ(Surface_ApplicationWidth(), 64);
    // The page it held went before the new one was made (and its id is reused).
    EXPECT_EQ(Surface_GetTexture(Surface_ApplicationId()), firstPage);
    EXPECT_TRUE(TexturePage_Exists(firstPage));
    Surface_Free(Surface_ApplicationId(), false);  // not without force
    EXPECT_TRUE(Surface_Exists(Surface_ApplicationId()));
    Surface_ReleaseTexture(Surface_ApplicationId());
    EXPECT_EQ(Surface_ApplicationWidth(), 1);
    AppSurface_Free();
}

}  // namespace

}  // namespace gfx_surface_test
