// The surface builtins and the primitive builder on the real device in a
// window on a private Xvfb with Mesa's software renderer, read back through
// the surface builtins. Skipped when Xvfb is missing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/draw/draw_builtins.h"
#include "engine/assets/background.h"
#include "engine/assets/resources.h"
#include "engine/draw/primitive_builder.h"
#include "engine/draw/sprite_draw_builtins.h"
#include "engine/foundation/file_locations.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/image_codecs.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/surface.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/platform/window.h"
#include "tests/builtin_by_name.h"
#include "tests/draw/recording_builtin_fixture.h"
#include "tests/draw/save_area.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/pixel_device.h"
#include "tests/platform/xvfb_server.h"
#include "tests/skip_outside_ci.h"

namespace draw_surface_pixel_test {

namespace {

using test_support::CallBuiltin;

using drawtest::R;

// Looks up a builtin by name, calls it and returns its real result. Any other kind of result
// becomes -12345.0, which no expectation here matches, so a wrong result kind fails the test
// instead of passing as 0. The result is cleared before returning.
double CallReal(const char* name, std::vector<ScriptValue> args = {}) {
    ScriptValue r = CallBuiltin(name, std::move(args));
    const double d = r.is(ValueKind::Real) ? r.real : -12345.0;
    ScriptValue_Clear(&r);
    return d;
}

// The builtin returns the whole colour word as a real, with alpha in the top byte (0x80C08040
// reads back as 0x80C08040). The word fits exactly in a double, so the cast back to uint32_t loses
// nothing. Coordinates outside the surface read as 0.
uint32_t PixelExt(int32_t surface, int x, int y) {
    return static_cast<uint32_t>(CallReal("surface_getpixel_ext", {R(surface), R(x), R(y)}));
}

// One Xvfb server is shared by the whole suite. Each test opens its own 64 x 48 device window and
// sends console output to quiet_ for the length of the test.
class SurfacePixelTest : public EngineTest {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<XvfbServer>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        EngineTest::SetUp();
        // If the server is not running, the test stops here, before the console is swapped or the
        // window is opened. TearDown checks the same condition so it does not undo that setup.
        if (!server_->Running()) SKIP_OUTSIDE_CI() << "no virtual X server";
        saved_ = MainConsole;
        // The console is swapped for quiet_ here and put back from saved_ in TearDown.
        MainConsole = &quiet_;
        ASSERT_NO_FATAL_FAILURE(pixel_test::OpenDeviceWindow("Surfaces", 64, 48));
        drawtest::EnsureDrawFamilies();
        // The background test needs draw_background, which comes from the sprite draw family and
        // not from the draw families registered above.
        drawtest::EnsureFamily("draw_background", InitSpriteDrawFunctions);
    }
    void TearDown() override {
        if (!server_->Running()) return;
        while (Surface_StackDepth() > 0) Surface_ResetTarget();
        // Any surface target a failed test left set is popped first (the loop above), then the
        // engine is torn down, and only then is the window destroyed.
        EngineTest::TearDown();
        Window_Destroy();
        MainConsole = saved_;
    }

    // A new surface cleared to colour (alpha in the top byte).
    static int32_t Cleared(int w, int h, uint32_t colour) {
        // Each helper builtin must return 1. After this the window is the target again, so every
        // test reads surfaces while no surface is targeted.
        const int32_t id = static_cast<int32_t>(CallReal("surface_create", {R(w), R(h)}));
        EXPECT_EQ(CallReal("surface_set_target", {R(id)}), 1.0);
        Draw_Clear(colour);
        EXPECT_EQ(CallReal("surface_reset_target"), 1.0);
        return id;
    }

    static std::unique_ptr<XvfbServer> server_;
    test_support::CaptureConsole quiet_;
    tagIConsole* saved_ = nullptr;
};

std::unique_ptr<XvfbServer> SurfacePixelTest::server_;

TEST_F(SurfacePixelTest, AClearedTargetReadsBackItsColourWord) {
    // The alpha 0x80 is kept: the clear writes the full word, and reading it back does not blend
    // it against anything.
    const int32_t id = Cleared(8, 8, 0x80C08040u);
    EXPECT_EQ(PixelExt(id, 0, 0), 0x80C08040u);
    EXPECT_EQ(PixelExt(id, 7, 7), 0x80C08040u);
    // surface_getpixel drops the alpha byte: 0x80C08040 reads as 0xC08040.
    EXPECT_EQ(CallReal("surface_getpixel", {R(id), R(3), R(3)}), static_cast<double>(0xC08040u));
    // Outside the surface nothing is read.
    EXPECT_EQ(PixelExt(id, 8, 0), 0u);
    // The surface is 8 wide, so both x = 8 and x = -1 lie outside it.
    EXPECT_EQ(PixelExt(id, -1, 0), 0u);
    // The window was left as it was.
    EXPECT_EQ(CallReal("surface_get_target"), -1.0);
}

TEST_F(SurfacePixelTest, CopiesReplaceTheDestinationRectangle) {
    const int32_t source = Cleared(4, 4, 0x800000FFu);
    const int32_t dest = Cleared(16, 16, 0xFF00FF00u);
    CallBuiltin("surface_copy", {R(dest), R(2), R(3), R(source)});
    // The 4 x 4 source placed at (2, 3) covers x 2..5 and y 3..6. (5, 6) is its last pixel, and
    // (6, 6), (1, 3) and (2, 7) lie just beyond its edges. The source's alpha 0x80 replaces the
    // destination's pixels rather than blending with them.
    EXPECT_EQ(PixelExt(dest, 2, 3), 0x800000FFu);
    EXPECT_EQ(PixelExt(dest, 5, 6), 0x800000FFu);
    EXPECT_EQ(PixelExt(dest, 6, 6), 0xFF00FF00u);
    EXPECT_EQ(PixelExt(dest, 1, 3), 0xFF00FF00u);
    EXPECT_EQ(PixelExt(dest, 2, 7), 0xFF00FF00u);

    const int32_t other = Cleared(8, 8, 0xFFFF0000u);
    // Copies the 2 x 1 block at (0, 0) of other to (10, 10), so only (10, 10) and (11, 10) change.
    CallBuiltin("surface_copy_part", {R(dest), R(10), R(10), R(other), R(0), R(0), R(2), R(1)});
    EXPECT_EQ(PixelExt(dest, 10, 10), 0xFFFF0000u);
    EXPECT_EQ(PixelExt(dest, 11, 10), 0xFFFF0000u);
    EXPECT_EQ(PixelExt(dest, 12, 10), 0xFF00FF00u);
    EXPECT_EQ(PixelExt(dest, 10, 11), 0xFF00FF00u);
    // Each copy must restore the target stack and the render-state stack it used.
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(RenderStateCache::Depth(), 0);
}

TEST_F(SurfacePixelTest, SavedSurfacesAreWholeOrPartPngFilesInTheSaveArea) {
    drawtest::TemporarySaveArea area("surfacetest");
    const int32_t id = Cleared(6, 4, 0x40302010u);
    const int32_t small = Cleared(2, 2, 0xFF0000FFu);
    // The 2 x 2 blue surface lands at (4, 2)..(5, 3) of the 6 x 4 surface.
    CallBuiltin("surface_copy", {R(id), R(4), R(2), R(small)});
    CallBuiltin("surface_save", {R(id), test_support::Str("whole.png")});
    CallBuiltin("surface_save_part", {R(id), test_support::Str("part.png"), R(3), R(1), R(3), R(3)});

    int w = 0, h = 0;
    const std::vector<uint32_t> whole = area.ReadPng("whole.png", &w, &h);
    // 6 x 4 gives 24 words. Index 2 * 6 + 4 is row 2, column 4, the copied corner.
    ASSERT_EQ(whole.size(), 24u);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(whole[0], 0x40302010u) << "alpha is saved as read";
    EXPECT_EQ(whole[2 * 6 + 4], 0xFF0000FFu) << "rows top first";
    const std::vector<uint32_t> part = area.ReadPng("part.png", &w, &h);
    // The part starts at (3, 1) and is 3 x 3. Its index 1 * 3 + 1 is surface pixel (3 + 1, 1 + 1)
    // = (4, 2).
    ASSERT_EQ(part.size(), 9u);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(part[0], 0x40302010u);
    EXPECT_EQ(part[1 * 3 + 1], 0xFF0000FFu);  // (4, 2) of the surface
    // A part outside the surface writes nothing.
    CallBuiltin("surface_save_part", {R(id), test_support::Str("outside.png"), R(5), R(0), R(4), R(4)});
    // Here x 5 plus width 4 reaches 9, past the width of 6, and no file appears.
    EXPECT_FALSE(LoadSave_SaveFileExists("outside.png"));
}

TEST_F(SurfacePixelTest, ATexturedPrimitiveSamplesOnlyItsEntrysImage) {
    // A 4 x 4 page of four 2 x 2 quadrants, red, green, blue and white; the
    // entry is the green one, drawn over a whole surface with u, v 0..1.
    uint32_t texels[16];
    // Top rows: red on the left, green on the right. Bottom rows: blue on the left, white on the
    // right.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texels[y * 4 + x] = y < 2 ? (x < 2 ? 0xFF0000FFu : 0xFF00FF00u) : (x < 2 ? 0xFFFF0000u : 0xFFFFFFFFu);
    // 64 is the byte size of texels, 16 words of 4 bytes.
    const int32_t page = TexturePage_Create(4, 4, reinterpret_cast<const uint8_t*>(texels), 64);
    // x 2, y 0 and size 2 x 2 pick the top-right quadrant, which the loop filled with 0xFF00FF00.
    TexturePageEntry entry{2, 0, 2, 2, 0, 0, 2, 2, 2, 2, static_cast<int16_t>(page)};  // the green quadrant
    // Only registered entries are taken as textures, and the entry stays registered until it is
    // unregistered below, before its page is freed.
    TexturePageEntry_Register(&entry);
    ScriptValue texture;
    texture.setPointer(&entry);

    const int32_t id = Cleared(8, 8, 0xFF000000u);
    // Interpolation and blending are switched off and the colour is white with alpha 1. This way
    // each pixel shows exactly one texel of the entry, neither mixed with neighbouring quadrants
    // nor tinted.
    Graphics_SetTextureInterpolation(false);
    RenderStateCache::SetState(RS_ALPHABLEND, 0);
    Draw_SetAlpha(1.0f);
    Draw_SetColour(0xFFFFFF);
    ASSERT_EQ(CallReal("surface_set_target", {R(id)}), 1.0);
    CallBuiltin("draw_primitive_begin_texture", {R(5), texture});
    // The four corners of the 8 x 8 surface map u, v 0..1 onto the entry's 2 x 2 image, not onto
    // the whole page.
    CallBuiltin("draw_vertex_texture", {R(0), R(0), R(0), R(0)});
    CallBuiltin("draw_vertex_texture", {R(8), R(0), R(1), R(0)});
    CallBuiltin("draw_vertex_texture", {R(0), R(8), R(0), R(1)});
    CallBuiltin("draw_vertex_texture", {R(8), R(8), R(1), R(1)});
    CallBuiltin("draw_primitive_end", {});
    ASSERT_EQ(CallReal("surface_reset_target"), 1.0);
    // Columns and rows 0, 3, 4 and 7 include both edges and both halves. A sample that strayed
    // outside the entry would pick up red, blue or white there.
    for (int y : {0, 3, 4, 7})
        for (int x : {0, 3, 4, 7}) EXPECT_EQ(PixelExt(id, x, y), 0xFF00FF00u) << x << ", " << y;
    TexturePageEntry_Unregister(&entry);
    TexturePage_Free(page);
}

TEST_F(SurfacePixelTest, ABackgroundLoadedFromAPngInTheSaveAreaDraws) {
    drawtest::TemporarySaveArea area("surfacepixels");
    // 2 x 2: red, green on top; blue, white below.
    const uint32_t pixels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
    // The path is relative to the temporary save area, which background_add reads from below.
    ASSERT_TRUE(write_png_file("art/quad.png", pixels, 2, 2));
    const int32_t background =
        static_cast<int32_t>(CallReal("background_add", {test_support::Str("art/quad.png"), R(0), R(0)}));
    ASSERT_TRUE(Background_Exists(background));

    const int32_t id = Cleared(8, 8, 0xFF000000u);
    Graphics_SetTextureInterpolation(false);
    Draw_SetAlpha(1.0f);
    ASSERT_EQ(CallReal("surface_set_target", {R(id)}), 1.0);
    // Drawing the 2 x 2 image at (3, 4) covers (3..4, 4..5). Its four pixels should appear there
    // in row order, with the black clear colour all around.
    CallBuiltin("draw_background", {R(background), R(3), R(4)});
    ASSERT_EQ(CallReal("surface_reset_target"), 1.0);
    EXPECT_EQ(PixelExt(id, 3, 4), pixels[0]);
    EXPECT_EQ(PixelExt(id, 4, 4), pixels[1]);
    EXPECT_EQ(PixelExt(id, 3, 5), pixels[2]);
    EXPECT_EQ(PixelExt(id, 4, 5), pixels[3]);
    EXPECT_EQ(PixelExt(id, 2, 4), 0xFF000000u);
    EXPECT_EQ(PixelExt(id, 5, 5), 0xFF000000u);
    Background_Free();
}

}  // namespace

}  // namespace draw_surface_pixel_test
