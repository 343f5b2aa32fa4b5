// The frame's application surface on the recording device: the builtins that
// switch it and its drawing into the window, a surface_resize of it applied
// when the next frame prepares it, and where it lands in the window.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gfx/graphics_core.h"
#include "engine/gfx/surface.h"
#include "engine/room/draw_room.h"
#include "tests/builtin_by_name.h"
#include "tests/builtin_call_support.h"
#include "tests/gfx_support/recording_device.h"
#include "tests/runner/step_fixture.h"

namespace room_frame_drawing_test {

using namespace step_test;

namespace {

ScriptValue R(double d) { return ScriptValue::Real(d); }

double CallReal(const char* name, std::vector<ScriptValue> args = {}) {
    ScriptValue r = test_support::CallBuiltin(name, std::move(args));
    const double d = r.is(ValueKind::Real) ? r.real : -12345.0;
    ScriptValue_Free(&r);
    return d;
}

class FrameDrawingTest : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        RecordingDevice_Start(640, 480);
    }
    void TearDown() override {
        AppSurface_Free();
        RecordingDevice_Stop();
        StepTest::TearDown();
    }
    // One room of 640 x 480; the header's window (the surface's first size)
    // is 320 x 240, and `flags` are the header's info flags.
    void StartGame(uint32_t flags = 0) {
        gamepack::GameDescription g = OneObjectOneRoom({});
        g.header.windowWidth = 320;
        g.header.windowHeight = 240;
        g.header.infoFlags = flags;
        Start(g);
    }
    // Whether the last frame drew anything into the window after the
    // application surface stopped being the target.
    static bool DrewIntoWindow() {
        bool window = false, drew = false;
        for (const RecordedCall& c : Recorder().calls) {
            if (c.name == "BindFramebuffer") {
                window = c.args.size() == 2 && c.args[1] == 0;
                drew = false;
            } else if (window && (c.name == "DrawArrays" || c.name == "DrawRangeElements")) {
                drew = true;
            }
        }
        return drew;
    }
    static void Frame() {
        Recorder().ClearCalls();
        DrawRoom();
    }
};

TEST_F(FrameDrawingTest, DisablingTheSurfaceDrawsIntoTheWindowAndEnablingMakesItAgainAtItsSize) {
    StartGame();
    EXPECT_EQ(CallReal("application_surface_is_enabled"), 1.0);
    Frame();
    ASSERT_TRUE(Surface_Exists(Surface_ApplicationId()));
    const int32_t first = Surface_ApplicationId();
    EXPECT_EQ(Surface_GetWidth(first), 320);
    EXPECT_EQ(Surface_GetHeight(first), 240);
    EXPECT_TRUE(AppSurface_InUse());

    // Arguments at or below 0.5 count as false.
    EXPECT_EQ(CallReal("application_surface_enable", {R(0.5)}), -12345.0) << "no result";
    EXPECT_EQ(CallReal("application_surface_is_enabled"), 0.0);
    EXPECT_TRUE(Surface_Exists(first)) << "the surface goes with the next frame";
    Frame();
    EXPECT_FALSE(Surface_Exists(first));
    EXPECT_EQ(Surface_ApplicationId(), kNoApplicationSurface);
    EXPECT_FALSE(AppSurface_InUse());
    EXPECT_EQ(AppSurface_Width(), 640) << "the frame draws at the window's size";

    CallReal("application_surface_enable", {R(0.6)});
    EXPECT_EQ(CallReal("application_surface_is_enabled"), 1.0);
    Frame();
    ASSERT_TRUE(Surface_Exists(Surface_ApplicationId()));
    EXPECT_EQ(Surface_GetWidth(Surface_ApplicationId()), 320) << "the size it had when disabled";
    EXPECT_EQ(Surface_GetHeight(Surface_ApplicationId()), 240);
    EXPECT_TRUE(AppSurface_InUse());
}

TEST_F(FrameDrawingTest, DrawEnableDecidesWhetherTheFrameDrawsTheSurfaceIntoTheWindow) {
    StartGame();
    Frame();
    EXPECT_TRUE(DrewIntoWindow());
    CallReal("application_surface_draw_enable", {R(0)});
    Frame();
    EXPECT_FALSE(DrewIntoWindow());
    EXPECT_TRUE(Surface_Exists(Surface_ApplicationId())) << "the room is still drawn into it";
    CallReal("application_surface_draw_enable", {R(1)});
    Frame();
    EXPECT_TRUE(DrewIntoWindow());
}

// With a context that offers the framebuffer blit, a surface that lands
// pixel for pixel is copied into the window; one that is scaled is drawn.
TEST_F(FrameDrawingTest, ASurfaceThatLandsPixelForPixelIsCopiedIntoTheWindow) {
    RecordingDevice_Stop();
    Recorder().Reset();
    Recorder().OfferFramebufferBlit();
    GR_D3D_Init(0, 640, 480, 0);
    StartGame();
    Frame();
    EXPECT_TRUE(DrewIntoWindow()) << "320 x 240 stretched over 640 x 480";
    EXPECT_EQ(Recorder().Count("BlitFramebuffer"), 0);

    CallReal("surface_resize", {R(Surface_ApplicationId()), R(640), R(480)});
    Frame();
    EXPECT_FALSE(DrewIntoWindow());
    const std::vector<RecordedCall> blits = Recorder().Named("BlitFramebuffer");
    ASSERT_EQ(blits.size(), 1u);
    // The surface's rows run from the top, the window's from the bottom.
    EXPECT_EQ(blits[0].args, (std::vector<double>{0, 0, 640, 480, 0, 480, 640, 0, 0x4000, 0x2600}));

    CallReal("application_surface_draw_enable", {R(0)});
    Frame();
    EXPECT_EQ(Recorder().Count("BlitFramebuffer"), 0) << "nothing reaches the window";
    EXPECT_FALSE(DrewIntoWindow());
}

TEST_F(FrameDrawingTest, ResizingTheApplicationSurfaceTakesEffectWhenTheNextFrameStarts) {
    StartGame();
    Frame();
    const int32_t id = Surface_ApplicationId();
    EXPECT_EQ(CallReal("surface_resize", {R(id), R(400), R(300)}), 1.0);
    EXPECT_EQ(Surface_GetWidth(id), 320) << "nothing changes until the frame";
    Frame();
    EXPECT_EQ(Surface_ApplicationId(), id) << "the same surface, resized";
    EXPECT_EQ(Surface_GetWidth(id), 400);
    EXPECT_EQ(Surface_GetHeight(id), 300);
    EXPECT_EQ(AppSurface_Width(), 400);
    EXPECT_EQ(AppSurface_Height(), 300);
    Frame();
    EXPECT_EQ(Surface_GetWidth(id), 400) << "the request is used once";

    // A size asked for while the surface is off is the size it comes back at.
    CallReal("application_surface_enable", {R(0)});
    Frame();
    EXPECT_EQ(CallReal("surface_resize", {R(Surface_ApplicationId()), R(200), R(100)}), 1.0);
    Frame();
    EXPECT_EQ(Surface_ApplicationId(), kNoApplicationSurface);
    CallReal("application_surface_enable", {R(1)});
    Frame();
    ASSERT_TRUE(Surface_Exists(Surface_ApplicationId()));
    EXPECT_EQ(Surface_GetWidth(Surface_ApplicationId()), 200);
    EXPECT_EQ(Surface_GetHeight(Surface_ApplicationId()), 100);
}

TEST_F(FrameDrawingTest, ApplicationGetPositionIsTheLetterboxOfTheSurfaceInTheWindow) {
    struct Case {
        const char* what;
        uint32_t flags;
        int width, height;
        std::vector<double> rect;
    } cases[] = {
        {"keep aspect, a wider window", 0x10, 1280, 720, {160, 0, 1120, 720}},
        {"keep aspect, a taller window", 0x10, 1280, 1024, {0, 32, 1280, 992}},
        {"stretched", 0, 1280, 720, {0, 0, 1280, 720}},
    };
    for (const Case& c : cases) {
        RecordingDevice_Stop();
        RecordingDevice_Start(c.width, c.height);
        StartGame(c.flags);
        CallReal("surface_resize", {R(Surface_ApplicationId()), R(640), R(480)});
        Frame();
        ASSERT_EQ(Surface_GetWidth(Surface_ApplicationId()), 640) << c.what;
        ScriptValue r = test_support::CallBuiltin("application_get_position", {});
        std::vector<double> got;
        if (r.is(ValueKind::Array) && r.arr != nullptr && r.arr->rowCount > 0)
            for (int32_t i = 0; i < r.arr->rows[0].length; ++i) got.push_back(calltest::ElementReal(&r, 0, i));
        ScriptValue_Free(&r);
        EXPECT_EQ(got, c.rect) << c.what;
        AppSurface_Free();
        ResetRunner();
    }
}

}  // namespace

}  // namespace room_frame_drawing_test
