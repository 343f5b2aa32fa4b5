/*
 * Tests the engine's surface layer against a recording graphics device. The tests cover surface
 * ids and their texture pages, the target stack and its limits, late creation of depth and stencil
 * renderbuffers, extra colour attachments, grabbing pixels, and drawing surfaces through the
 * batch. Every test runs in SurfaceTest, which swaps in a capturing console, starts a 320x240
 * recording device and gathers error messages through a capture hook. Assertions read back the
 * recorder's call log (names and arguments), its renderbuffer and texture tables, and the draws it
 * saw. DrawQuad, LastCall and HeldValues are the shared helpers for issuing a draw at once and
 * inspecting that log.
 */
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

// Filled by the capture hook installed in SetUp and cleared there for each test. Tests compare the
// whole vector, so both the count and the order of messages matter.
std::vector<std::string> g_Errors;

class SurfaceTest : public EngineTest {
protected:
    // The fixture's console and device are set up after the base fixture. The previous console
    // pointer is kept so that TearDown can put it back.
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = MainConsole;
        MainConsole = &console_;
        RecordingDevice_Start(320, 240);
        g_Errors.clear();
        // The hook writes into the global rather than a member, so the lambda captures nothing.
        Error_SetCaptureHook([](const char* message) { g_Errors.emplace_back(message); });
    }
    // Teardown runs in this order: the hook is removed, the base fixture is torn down, leftover
    // stack levels are popped, all surfaces are freed, the device is stopped, and finally the
    // original console is restored.
    void TearDown() override {
        Error_SetCaptureHook(nullptr);
        EngineTest::TearDown();
        while (Surface_StackDepth() > 0) Surface_ResetTarget();
        Surface_FreeAll();
        RecordingDevice_Stop();
        MainConsole = saved_;
    }
    // Collects console output; the tests query it with Has.
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

// Ids are handed out in sequence, and freeing one does not return it to the pool. Freeing b and
// creating again gives a+3, not b.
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
    // The loop above created 1x1 surfaces until it reached a+128. The differing widths below show
    // that the shared bucket still tells a and a+128 apart.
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
    // 999999 names no existing surface, so asking to rebuild it fails instead of creating a new
    // one.
    EXPECT_EQ(Surface_Create(4, 4, 999999), -1);
    EXPECT_EQ(Surface_Create(0, 4, -1), -1);  // no render target of width 0
}

// The stack holds kSurfaceStackLimit levels. One push beyond that fails with an error and leaves
// the depth at the limit.
TEST_F(SurfaceTest, SeventeenLevelsFitAndTheEighteenthIsRefused) {
    const int32_t s = Surface_Create(16, 16, -1);
    const int32_t t = Surface_Create(16, 16, -1);
    // Alternating between s and t makes every level a change of binding rather than a repeat of
    // the one below.
    for (int i = 0; i < kSurfaceStackLimit; ++i) ASSERT_TRUE(Surface_PushTarget(0, i % 2 == 0 ? s : t)) << i;
    EXPECT_FALSE(Surface_PushTarget(0, s));
    EXPECT_EQ(g_Errors, std::vector<std::string>{
                            "Surface stack is full - ensure surface_reset_target() is called for each surface_set_target()."});
    EXPECT_EQ(Surface_StackDepth(), kSurfaceStackLimit);
    for (int i = 0; i < kSurfaceStackLimit; ++i) ASSERT_TRUE(Surface_ResetTarget()) << i;
    // Popping every level leaves the device's framebuffer stack empty and restores the window's
    // projection orientation of 1.
    EXPECT_EQ(Framebuffer_Depth(), 0);
    EXPECT_EQ(Graphics_ProjectionOrientation(), 1);
    g_Errors.clear();
    // Popping an empty stack fails and reports the imbalance, rather than doing nothing silently.
    EXPECT_FALSE(Surface_ResetTarget());
    EXPECT_EQ(g_Errors,
              std::vector<std::string>{"Unbalanced surface stack. you are trying to pop a surface that has not been set."});
    g_Errors.clear();
    EXPECT_FALSE(Surface_PushTarget(0, 424242));
    EXPECT_EQ(g_Errors, std::vector<std::string>{"Trying to set a surface target that does not exist."});
    // Slot index 4 is refused even though s exists.
    EXPECT_FALSE(Surface_PushTarget(4, s));
}

TEST_F(SurfaceTest, SettingATargetSavesThePortAndViewAndResettingRestoresThem) {
    // The port and view area are set before the push so that the test can check the final pop
    // restores exactly these values.
    Graphics_SetViewPort(10, 20, 100, 50);
    Graphics_SetViewArea(5, 6, 100, 50, 0);
    const int32_t s = Surface_Create(32, 16, -1);
    ASSERT_TRUE(Surface_PushTarget(0, s));
    EXPECT_EQ(Surface_GetTarget(), s);
    // The orientation is -1 while a surface is bound and 1 for the window. The port becomes the
    // whole 32x16 surface.
    EXPECT_EQ(Graphics_ProjectionOrientation(), -1);
    EXPECT_EQ(Framebuffer_CurrentWidth(), 32);
    int x, y, w, h;
    Graphics_GetViewPort(&x, &y, &w, &h);
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({0, 0, 32, 16}));
    // Setting the same surface again pushes a level but binds nothing.
    Recorder().ClearCalls();
    // Pushing the surface that is already bound adds a level but records no BindFramebuffer call.
    // The matching pop also binds nothing, because the level below is the same surface.
    ASSERT_TRUE(Surface_PushTarget(0, s));
    EXPECT_EQ(Recorder().Count("BindFramebuffer"), 0);
    EXPECT_EQ(Surface_StackDepth(), 2);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Recorder().Count("BindFramebuffer"), 0);
    ASSERT_TRUE(Surface_ResetTarget());
    Graphics_GetViewPort(&x, &y, &w, &h);
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({10, 20, 100, 50}));
    // Holds the five values given to Graphics_SetViewArea, in the same order.
    float view[5];
    Graphics_GetViewArea(view);
    EXPECT_EQ(std::vector<float>(view, view + 5), (std::vector<float>{5, 6, 100, 50, 0}));
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_EQ(Graphics_ProjectionOrientation(), 1);
}

// Both the top level and a level below it count as in use. Each refused resize logs the message
// once, which is why it appears twice.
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
    // Once both levels are popped, the resize succeeds and changes both dimensions.
    EXPECT_TRUE(Surface_Resize(below, 4, 2));
    EXPECT_EQ(Surface_GetWidth(below), 4);
    EXPECT_EQ(Surface_GetHeight(below), 2);
}

// A failure in the device's own framebuffer push must not leave a half-pushed surface level
// behind.
TEST_F(SurfaceTest, AFailedFramebufferPushLeavesTheStackAsItWas) {
    const int32_t s = Surface_Create(8, 8, -1);
    // The device's own stack is full (other users pushed it to the top).
    while (Framebuffer_Push()) {
    }
    const int before = Surface_StackDepth();
    // The message here starts with a lowercase letter, unlike the surface stack's own limit
    // message. Because the exact strings are compared, the test can tell which of the two stacks
    // refused the push.
    EXPECT_FALSE(Surface_PushTarget(0, s));
    EXPECT_EQ(g_Errors, std::vector<std::string>{
                            "surface stack is full - ensure surface_reset_target() is called for each surface_set_target()."});
    EXPECT_EQ(Surface_StackDepth(), before);
    EXPECT_EQ(Surface_GetTarget(), -1);
    // Empties the device stack again. TearDown pops only the surface stack, so it would not do
    // this.
    while (Framebuffer_Pop()) {
    }
}

// A coloured quad into whatever is bound, drawn at once.
void DrawQuad() {
    // Four strip vertices make a 4x4 opaque white square. Batch_Flush sends the square
    // immediately, so a draw is recorded against whatever framebuffer is bound at that moment.
    auto* v = static_cast<ColourVertex*>(Batch_AllocVertices(BATCH_TRIANGLE_STRIP, nullptr, 16, 4));
    v[0] = {0, 0, 0, 0xFFFFFFFFu};
    v[1] = {4, 0, 0, 0xFFFFFFFFu};
    v[2] = {0, 4, 0, 0xFFFFFFFFu};
    v[3] = {4, 4, 0, 0xFFFFFFFFu};
    Batch_Flush();
}

// The position of the last call named `name` (-1 none).
int LastCall(const std::string& name) {
    // Scanning from the end returns the latest matching call, not the first.
    const std::vector<std::string> names = Recorder().Names();
    for (int i = static_cast<int>(names.size()) - 1; i >= 0; --i)
        if (names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

// What the renderbuffers attached to a framebuffer hold: {attachment point,
// depth, stencil} each, -1 for what the point does not hold; -2 for a
// buffer only partly cleared since its last whole clear.
std::vector<std::vector<double>> HeldValues(int32_t framebuffer) {
    // A framebuffer with nothing recorded as attached gives an empty vector.
    std::vector<std::vector<double>> out;
    const auto fb = Recorder().attachedRenderbuffers.find(static_cast<unsigned>(framebuffer));
    if (fb == Recorder().attachedRenderbuffers.end()) return out;
    for (const auto& [point, name] : fb->second) {
        const RecordedRenderbuffer& rb = Recorder().renderbuffers.at(name);
        if (rb.partlyCleared) {
            out.push_back({double(point), -2, -2});
            continue;
        }
        // A depth attachment reports only depth, a stencil attachment only stencil, and a
        // depth-stencil attachment both. For example, {GL_DEPTH_STENCIL_ATTACHMENT, 1, 0} means
        // depth 1.0 and stencil 0.
        const bool depth = point != GL_STENCIL_ATTACHMENT, stencil = point != GL_DEPTH_ATTACHMENT;
        out.push_back({double(point), depth ? rb.depth : -1.0, stencil ? double(rb.stencil) : -1.0});
    }
    return out;
}

// Each case fakes a set of device capabilities and checks which renderbuffers the first depth- or
// stencil-tested draw creates. Two packed cases share one DEPTH24_STENCIL8 buffer, either at one
// point or at two. Without packed support, STENCIL_INDEX8 gives a separate 16-bit depth and
// stencil pair. With neither, only 24-bit depth is made, even when the test turned on is the
// stencil test.
TEST_F(SurfaceTest, DepthAndStencilComeWithTheFirstDrawThatTestsThemAsTheDeviceOffers) {
    struct Case {
        const char* what;
        bool packed, single, depth24, stencil8;
        int test;                                      // the render state turned on for the draw
        std::vector<std::vector<double>> attachments;  // {attachment point, renderbuffer index 0/1}
        std::vector<double> storage;
        std::vector<std::vector<double>> held;  // HeldValues
    };
    const Case cases[] = {
        {"packed, one attachment point", true, true, true, false, RS_ZTESTENABLE,
         {{GL_DEPTH_STENCIL_ATTACHMENT, 0}}, {GL_DEPTH24_STENCIL8}, {{GL_DEPTH_STENCIL_ATTACHMENT, 1, 0}}},
        {"packed, two points", true, false, true, false, RS_STENCILENABLE,
         {{GL_DEPTH_ATTACHMENT, 0}, {GL_STENCIL_ATTACHMENT, 0}}, {GL_DEPTH24_STENCIL8},
         {{GL_DEPTH_ATTACHMENT, 1, -1}, {GL_STENCIL_ATTACHMENT, -1, 0}}},
        {"separate stencil", false, false, false, true, RS_ZTESTENABLE,
         {{GL_DEPTH_ATTACHMENT, 0}, {GL_STENCIL_ATTACHMENT, 1}}, {GL_DEPTH_COMPONENT16, GL_STENCIL_INDEX8},
         {{GL_DEPTH_ATTACHMENT, 1, -1}, {GL_STENCIL_ATTACHMENT, -1, 0}}},
        {"depth only", false, false, true, false, RS_STENCILENABLE, {{GL_DEPTH_ATTACHMENT, 0}},
         {GL_DEPTH_COMPONENT24}, {{GL_DEPTH_ATTACHMENT, 1, -1}}},
    };
    for (const Case& c : cases) {
        GLCapabilities caps = GL_Capabilities();
        caps.packedDepthStencil = c.packed;
        caps.singleDepthStencilAttachment = c.single;
        caps.depth24 = c.depth24;
        caps.stencil8 = c.stencil8;
        GL_OverrideCapabilities(&caps);
        Recorder().ClearCalls();
        // The depth flag only allows depth; the buffers themselves come later, with the first draw
        // that needs them.
        GLTexture* t = GLTexture_CreateBlank(8, 8, kTextureCreateTarget | kTextureCreateDepth, kTextureFormatRGBA8);
        ASSERT_GE(t->framebuffer, 0) << c.what;
        ASSERT_TRUE(Framebuffer_Push());
        ASSERT_TRUE(Framebuffer_SetTarget(0, t));
        DrawQuad();  // neither test on: nothing can see depth or stencil
        EXPECT_EQ(Recorder().Count("GenRenderbuffers"), 0) << c.what;
        EXPECT_LT(t->depthBuffer, 0) << c.what;
        RenderStateCache::SetState(c.test, 1);
        // Two tested draws are made, yet the expected lists hold a single set of attachments and
        // storage calls, so the buffers are made only once.
        DrawQuad();
        DrawQuad();
        std::vector<std::vector<double>> attachments;
        for (const RecordedCall& call : Recorder().Named("FramebufferRenderbuffer"))
            attachments.push_back({call.args[0], call.args[1] == t->depthBuffer ? 0.0 : 1.0});
        EXPECT_EQ(attachments, c.attachments) << c.what;
        std::vector<double> storage;
        for (const RecordedCall& call : Recorder().Named("RenderbufferStorage")) storage.push_back(call.args[0]);
        EXPECT_EQ(storage, c.storage) << c.what;
        EXPECT_EQ(HeldValues(t->framebuffer), c.held) << c.what;
        // Made into the target's framebuffer before the draw that tests them.
        ASSERT_GE(Recorder().draws.size(), 3u) << c.what;
        // draws[0] is the untested quad. draws[1] is the first tested draw, and it must land in
        // the target's framebuffer.
        EXPECT_EQ(Recorder().draws[1].framebuffer, static_cast<unsigned>(t->framebuffer)) << c.what;
        EXPECT_LT(LastCall("FramebufferRenderbuffer"), LastCall("DrawArrays")) << c.what;
        RenderStateCache::SetState(c.test, 0);
        Batch_Flush();
        ASSERT_TRUE(Framebuffer_Pop());
        GLTexture::Free(t);
        // Freeing the texture deletes every renderbuffer made for it.
        EXPECT_TRUE(Recorder().renderbuffers.empty()) << c.what;
    }
    // Restores the real capabilities for the tests that follow.
    GL_OverrideCapabilities(nullptr);
}

TEST_F(SurfaceTest, LateDepthAndStencilHoldWhatTheClearsLeft) {
    // Whole clears are kept and given to the buffers when they are made; a
    // clear of the port alone with the values already held changes nothing.
    const int32_t s = Surface_Create(16, 16, -1);
    const GLTexture* t = TexturePage_GetTexture(Surface_GetTexture(s));
    Recorder().ClearCalls();
    ASSERT_TRUE(Surface_PushTarget(0, s));
    // The second argument is the stencil value and the fourth is the depth, as HeldValues shows
    // below (stencil 5, depth 1).
    Graphics_Clear(0xFF000000u, 5, 3, 1.0f);
    Graphics_SetViewPort(0, 0, 8, 8);
    Graphics_Clear(0xFF000000u, 5, 3, 1.0f);
    Graphics_SetViewPort(0, 0, 16, 16);
    DrawQuad();
    EXPECT_EQ(Recorder().Count("GenRenderbuffers"), 0);
    // Made under write masks of the game's: the buffers are cleared whole
    // and the masks given back.
    RenderStateCache::SetState(RS_ZWRITEENABLE, 0);
    RenderStateCache::SetState(RS_STENCILWRITEMASK, 0x0F);
    RenderStateCache::SetState(RS_ZTESTENABLE, 1);
    DrawQuad();
    // The buffers hold the kept whole clear, stencil 5 and depth 1, even though the later draws
    // happened under masks that block writes. The last mask calls then restore 0 and 0x0F.
    EXPECT_EQ(HeldValues(t->framebuffer), (std::vector<std::vector<double>>{{GL_DEPTH_STENCIL_ATTACHMENT, 1, 5}}));
    EXPECT_EQ(Recorder().Named("DepthMask").back().args[0], 0);
    EXPECT_EQ(Recorder().Named("StencilMask").back().args[0], 0x0F);
    RenderStateCache::SetState(RS_ZWRITEENABLE, 1);
    // -1 sets every bit of the stencil write mask again.
    RenderStateCache::SetState(RS_STENCILWRITEMASK, -1);
    // Made once: later draws and clears reach the buffers as they are.
    Graphics_Clear(0xFF000000u, 3, 2, 1.0f);
    DrawQuad();
    EXPECT_EQ(Recorder().Count("GenRenderbuffers"), 1);
    EXPECT_EQ(HeldValues(t->framebuffer), (std::vector<std::vector<double>>{{GL_DEPTH_STENCIL_ATTACHMENT, 1, 3}}));
    RenderStateCache::SetState(RS_ZTESTENABLE, 0);
    ASSERT_TRUE(Surface_ResetTarget());

    // A clear of part of a surface with other values makes the buffers at
    // once (from what they held), and the clear reaches only that part.
    const int32_t part = Surface_Create(16, 16, -1);
    const GLTexture* pt = TexturePage_GetTexture(Surface_GetTexture(part));
    ASSERT_TRUE(Surface_PushTarget(0, part));
    Graphics_SetViewPort(0, 0, 8, 8);
    // Stencil 9 differs from what the buffers would hold, so this partial clear cannot be
    // deferred.
    Graphics_Clear(0, 9, 2, 1.0f);
    Graphics_SetViewPort(0, 0, 16, 16);
    EXPECT_GE(pt->depthBuffer, 0);
    EXPECT_EQ(HeldValues(pt->framebuffer), (std::vector<std::vector<double>>{{GL_DEPTH_STENCIL_ATTACHMENT, -2, -2}}));
    const auto clears = Recorder().Named("ClearStencil");
    ASSERT_GE(clears.size(), 2u);
    // The buffers are first cleared whole with stencil 0 when they are made, then the port-only
    // clear writes 9. That is why HeldValues reports -2 for a partly cleared buffer.
    EXPECT_EQ(clears[clears.size() - 2].args[0], 0);  // the made buffers from the creation clear
    EXPECT_EQ(clears.back().args[0], 9);
    ASSERT_TRUE(Surface_ResetTarget());
    Surface_Free(s, false);
    Surface_Free(part, false);
    // Freeing both surfaces removes both sets of renderbuffers.
    EXPECT_TRUE(Recorder().renderbuffers.empty());
}

TEST_F(SurfaceTest, DepthComesOnlyToSurfacesMadeWithItAndGoesWithTheirTexture) {
    // The setting is read when a surface is created. Because `none` is made with depth turned off,
    // it never gets buffers, even under a depth-tested draw.
    Surface_SetDepthEnabled(false);
    const int32_t none = Surface_Create(8, 8, -1);
    Surface_SetDepthEnabled(true);
    const int32_t with = Surface_Create(8, 8, -1);
    const int32_t copied = Surface_Create(8, 8, -1);
    Recorder().ClearCalls();
    RenderStateCache::SetState(RS_ZTESTENABLE, 1);
    ASSERT_TRUE(Surface_PushTarget(0, none));
    DrawQuad();
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Recorder().Count("GenRenderbuffers"), 0);
    DrawQuad();  // into the window, which has its own
    EXPECT_EQ(Recorder().Count("GenRenderbuffers"), 0);
    ASSERT_TRUE(Surface_PushTarget(0, with));
    DrawQuad();
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Recorder().Count("GenRenderbuffers"), 1);
    // A copy into a surface is a draw into it.
    GLTexture::CopyRegionFrom(TexturePage_GetTexture(Surface_GetTexture(copied)), 0, 0,
                              TexturePage_GetTexture(Surface_GetTexture(none)), 0, 0, 4, 4);
    EXPECT_GE(TexturePage_GetTexture(Surface_GetTexture(copied))->depthBuffer, 0);
    // The copy made renderbuffers for `copied`, the destination; `none` is only the source.
    EXPECT_EQ(Recorder().Count("GenRenderbuffers"), 2);
    // A new size is a new texture: the old buffers go, the new ones come late.
    ASSERT_TRUE(Surface_Resize(with, 16, 16));
    // Resizing replaces the texture, so the old buffers of `with` are deleted. Only the buffers of
    // `copied` remain.
    EXPECT_EQ(Recorder().Count("DeleteRenderbuffers"), 1);
    EXPECT_EQ(Recorder().renderbuffers.size(), 1u);
    EXPECT_LT(TexturePage_GetTexture(Surface_GetTexture(with))->depthBuffer, 0);
    ASSERT_TRUE(Surface_PushTarget(0, with));
    DrawQuad();
    ASSERT_TRUE(Surface_ResetTarget());
    // The late storage uses the new 16x16 size.
    EXPECT_EQ(Recorder().Named("RenderbufferStorage").back().args, (std::vector<double>{GL_DEPTH24_STENCIL8, 16, 16}));
    // A target freed while it is drawn into is forgotten: the next draw
    // makes nothing for it.
    GLTexture* gone = GLTexture_CreateBlank(8, 8, kTextureCreateTarget | kTextureCreateDepth, kTextureFormatRGBA8);
    ASSERT_TRUE(Framebuffer_Push());
    ASSERT_TRUE(Framebuffer_SetTarget(0, gone));
    GLTexture::Free(gone);
    const int made = Recorder().Count("GenRenderbuffers");
    DrawQuad();
    // The freed target is still the current level, yet the tested draw creates nothing for it.
    EXPECT_EQ(Recorder().Count("GenRenderbuffers"), made);
    ASSERT_TRUE(Framebuffer_Pop());
    RenderStateCache::SetState(RS_ZTESTENABLE, 0);
    for (int32_t id : {none, with, copied}) Surface_Free(id, false);
    // Every surface that got buffers is freed, so no renderbuffer is left.
    EXPECT_TRUE(Recorder().renderbuffers.empty());
}

TEST_F(SurfaceTest, ExtraColourTargetsAttachOnlyInsideAFramebuffer) {
    const int32_t a = Surface_Create(8, 8, -1);
    const int32_t b = Surface_Create(8, 8, -1);
    Recorder().ClearCalls();
    // With the window bound, pushing slot 1 succeeds but attaches nothing.
    EXPECT_TRUE(Surface_PushTarget(1, b));  // the window is current: nothing attached
    EXPECT_EQ(Recorder().Count("FramebufferTexture2D"), 0);
    Surface_ResetStack();
    ASSERT_TRUE(Surface_PushTarget(0, a));
    Recorder().ClearCalls();
    ASSERT_TRUE(Surface_PushTarget(1, b));
    const auto attach = Recorder().Named("FramebufferTexture2D");
    ASSERT_EQ(attach.size(), 1u);
    // Inside a's framebuffer, slot 1 attaches b at COLOR_ATTACHMENT1. DrawBuffers then lists two
    // buffers, attachments 0 and 1.
    EXPECT_EQ(attach[0].args[0], GL_COLOR_ATTACHMENT1);
    const auto buffers = Recorder().Named("DrawBuffers");
    ASSERT_FALSE(buffers.empty());
    EXPECT_EQ(buffers.back().args, (std::vector<double>{2, GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1}));
    EXPECT_EQ(Surface_GetTargetExt(1), b);
    EXPECT_EQ(Surface_GetTargetExt(4), -1);
    ASSERT_TRUE(Surface_ResetTarget());
    // Popping the slot-1 level clears what slot 1 reports.
    EXPECT_EQ(Surface_GetTargetExt(1), -1);
}

TEST_F(SurfaceTest, GrabbingOutsideTheSurfaceLeavesTransparentBlack) {
    const int32_t s = Surface_Create(4, 4, -1);
    GLTexture* t = TexturePage_GetTexture(Surface_GetTexture(s));
    // Fill the recorded texture with opaque white.
    Recorder().textures.at(static_cast<unsigned>(t->glName)).pixels.assign(4 * 4 * 4, 0xFF);
    // The x range is -2 to 1, so columns -2 and -1 lie outside the surface. At 4 bytes per pixel,
    // that makes the first 8 bytes of every row zero and the last 8 the white filled in above.
    TBitmap* bitmap = Surface_GrabBitmap(s, -2, 0, 4, 4);
    ASSERT_NE(bitmap, nullptr);
    // The grab is logged to the console but still returns a bitmap.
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
    // Grabbing does not alter the surface; its pixel still reads opaque white.
    EXPECT_EQ(Surface_GetPixel(s, 1, 1), 0xFFFFFFFFu);
    // A missing surface gives no bitmap at all.
    EXPECT_EQ(Surface_GrabBitmap(31337, 0, 0, 1, 1), nullptr);
}

TEST_F(SurfaceTest, DrawingASurfaceGoesThroughItsPage) {
    const int32_t s = Surface_Create(20, 10, -1);
    Batch_Flush();
    // A zero width adds no vertices. The 40-wide call adds six vertices, two triangles, with v[2]
    // at the far corner (40,10).
    Surface_DrawStretched(s, 0xFFFFFF, 0, 0, 0, 10, 1);
    EXPECT_EQ(Batch_VertexCount(), 0);
    Surface_DrawStretched(s, 0xFFFFFF, 0, 0, 40, 10, 1);
    EXPECT_EQ(Batch_VertexCount(), 6);
    const auto* v = reinterpret_cast<const BatchVertex*>(Batch_Memory());
    EXPECT_FLOAT_EQ(v[2].x, 40);
    EXPECT_FLOAT_EQ(v[2].y, 10);
    Batch_Reset();
    // A missing id adds nothing without logging. DrawPart, by contrast, returns false and writes
    // to the console.
    Surface_Draw(s + 50, 0, 0);  // missing: silently nothing
    EXPECT_EQ(Batch_VertexCount(), 0);
    EXPECT_FALSE(Surface_DrawPart(s + 50, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1));
    EXPECT_TRUE(console_.Has("Trying to use non-existing surface."));
}

TEST_F(SurfaceTest, TheApplicationSurfaceAnswersItsKeptSize) {
    // 77777 is not a created surface. Its size comes from the kept application size.
    Surface_SetApplicationId(77777);
    Surface_SetApplicationSize(640, 360);
    EXPECT_EQ(Surface_GetWidth(77777), 640);
    EXPECT_EQ(Surface_GetHeight(77777), 360);
    AppSurface_Free();
    // Freeing the application surface resets the id to kNoApplicationSurface.
    EXPECT_EQ(Surface_ApplicationId(), kNoApplicationSurface);
    // Made through the map, its size follows it.
    Surface_SetApplicationId(Surface_Create(64, 32, -1));
    const int32_t firstPage = Surface_GetTexture(Surface_ApplicationId());
    // Rebuilding the application surface through its own id keeps the id and reuses the page id
    // that was freed.
    Surface_SetApplicationId(Surface_Create(64, 32, Surface_ApplicationId()));
    EXPECT_EQ(Surface_ApplicationWidth(), 64);
    // The page it held went before the new one was made (and its id is reused).
    EXPECT_EQ(Surface_GetTexture(Surface_ApplicationId()), firstPage);
    EXPECT_TRUE(TexturePage_Exists(firstPage));
    // Without force, freeing the application surface leaves it in place.
    Surface_Free(Surface_ApplicationId(), false);  // not without force
    EXPECT_TRUE(Surface_Exists(Surface_ApplicationId()));
    Surface_ReleaseTexture(Surface_ApplicationId());
    EXPECT_EQ(Surface_ApplicationWidth(), 1);
    AppSurface_Free();
}

}  // namespace

}  // namespace gfx_surface_test
