// The two full-target passes of a frame on the real device (a window on a
// private Xvfb with Mesa's software renderer): a colour-only background
// layer filling its target, and the application surface reaching the
// window. Both may take a shorter road than a shaded quad (a clear, a
// framebuffer copy); these tests hold them to the pixels the quad gives.
// Skipped when Xvfb is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/draw/draw_builtins.h"
#include "engine/foundation/game_image.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/device.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/shader_resource.h"
#include "engine/gfx/shader_uniforms.h"
#include "engine/gfx/surface.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/platform/window.h"
#include "engine/room/draw_room.h"
#include "engine/room/layer.h"
#include "tests/builtin_by_name.h"
#include "tests/capture_console.h"
#include "tests/draw/recording_builtin_fixture.h"
#include "tests/engine_fixture.h"
#include "tests/gfx/gfx_chunks.h"
#include "tests/gfx_support/pixel_device.h"
#include "tests/platform/xvfb_server.h"
#include "tests/skip_outside_ci.h"
#include "tools/gamepack/shader_writer.h"

namespace draw_frame_fill_pixel_test {

namespace {

using drawtest::R;
using test_support::CallBuiltin;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

double CallReal(const char* name, std::vector<ScriptValue> args = {}) {
    ScriptValue r = CallBuiltin(name, std::move(args));
    const double d = r.is(ValueKind::Real) ? r.real : -12345.0;
    ScriptValue_Clear(&r);
    return d;
}

uint32_t PixelExt(int32_t surface, int x, int y) {
    return static_cast<uint32_t>(CallReal("surface_getpixel_ext", {R(surface), R(x), R(y)}));
}

// The window's pixels, top row first, as colour words (red in the low byte).
std::vector<uint32_t> WindowPixels() {
    Batch_Flush();
    uint8_t* p = Graphics_ReadScreenPixels(kWidth, kHeight, 0, 0, kWidth, kHeight);
    std::vector<uint32_t> out(static_cast<size_t>(kWidth) * kHeight, 0);
    if (p == nullptr) return out;
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = p[i * 4] | p[i * 4 + 1] << 8 | p[i * 4 + 2] << 16 | static_cast<uint32_t>(p[i * 4 + 3]) << 24;
    MemoryManager::Free(p);
    return out;
}

class FrameFillPixelTest : public EngineTest {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<XvfbServer>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        EngineTest::SetUp();
        if (!server_->Running()) SKIP_OUTSIDE_CI() << "no virtual X server";
        saved_ = MainConsole;
        MainConsole = &quiet_;
        ASSERT_NO_FATAL_FAILURE(pixel_test::OpenDeviceWindow("Frame fill", kWidth, kHeight));
        drawtest::EnsureDrawFamilies();
        drawtest::EnsureFamily("draw_point_colour", InitPrimitive2DFunctions);
        background_.blend = 0x2060A0;  // red A0, green 60, blue 20
        element_.background = &background_;
        element_.layer = &layer_;
    }
    void TearDown() override {
        if (!server_->Running()) return;
        while (Surface_StackDepth() > 0) Surface_ResetTarget();
        EngineTest::TearDown();
        Window_Destroy();
        MainConsole = saved_;
    }

    // A surface cleared to colour (alpha in the top byte).
    static int32_t Cleared(int w, int h, uint32_t colour) {
        const int32_t id = static_cast<int32_t>(CallReal("surface_create", {R(w), R(h)}));
        EXPECT_EQ(CallReal("surface_set_target", {R(id)}), 1.0);
        Draw_Clear(colour);
        EXPECT_EQ(CallReal("surface_reset_target"), 1.0);
        return id;
    }

    // The colour background drawn into a surface that holds `under`, with
    // the port set to (portX, 0, portW, height) inside it.
    void FillInto(int32_t surface, int portX, int portW) {
        ASSERT_EQ(CallReal("surface_set_target", {R(surface)}), 1.0);
        Graphics_SetViewPort(portX, 0, portW, Surface_GetHeight(surface));
        const int32_t rect[4] = {0, 0, Surface_GetWidth(surface), Surface_GetHeight(surface)};
        Room_DrawBackgroundElement(&layer_, &element_, rect);
        Batch_Flush();
        ASSERT_EQ(CallReal("surface_reset_target"), 1.0);
    }

    static std::unique_ptr<XvfbServer> server_;
    test_support::CaptureConsole quiet_;
    tagIConsole* saved_ = nullptr;
    LayerBackground background_;
    CLayerBackgroundElement element_;
    CLayer layer_;
};

std::unique_ptr<XvfbServer> FrameFillPixelTest::server_;

// A background with no sprite fills its port, and only its port, in its
// colour; the render state decides what lands, clear or not.
TEST_F(FrameFillPixelTest, AColourBackgroundFillsItsPortAsAQuadWould) {
    constexpr uint32_t kUnder = 0x80402010u;
    struct Case {
        const char* what;
        float alpha;
        void (*setUp)();
        uint32_t inside;  // the colour word read inside the port
    };
    const Case cases[] = {
        {"opaque, the usual blend", 1.0f, [] {}, 0xFF2060A0u},
        {"opaque, blending off", 1.0f, [] { RenderStateCache::SetState(RS_ALPHABLEND, 0); }, 0xFF2060A0u},
        {"opaque, alpha test below 255", 1.0f,
         [] {
             RenderStateCache::SetState(RS_ALPHATESTENABLE, 1);
             RenderStateCache::SetState(RS_ALPHAREF, 254);
         },
         0xFF2060A0u},
        // The alpha test drops every fragment of alpha 255 at reference 255.
        {"alpha test at 255", 1.0f,
         [] {
             RenderStateCache::SetState(RS_ALPHATESTENABLE, 1);
             RenderStateCache::SetState(RS_ALPHAREF, 255);
         },
         kUnder},
        // Alpha is not written: the target keeps its own.
        {"alpha channel masked", 1.0f, [] { RenderStateCache::SetState(RS_COLORWRITEENABLE, 7); }, 0x802060A0u},
        // Additive: the colour is added to what is there.
        {"additive blend", 1.0f, [] { Graphics_SetBlendMode(1); }, 0xFF6080B0u},
        // Blending off writes the colour with its own alpha byte (127).
        {"half alpha, blending off", 0.5f, [] { RenderStateCache::SetState(RS_ALPHABLEND, 0); }, 0x7F2060A0u},
        // An alpha a script set beyond the int range is opaque; one that is
        // not a number is 0.
        {"alpha 1e30, blending off", 1e30f, [] { RenderStateCache::SetState(RS_ALPHABLEND, 0); }, 0xFF2060A0u},
        {"alpha not a number, blending off", NAN, [] { RenderStateCache::SetState(RS_ALPHABLEND, 0); }, 0x002060A0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderStateCache::Reset();
        Graphics_ReapplyStates();
        Graphics_SetBlendMode(0);
        background_.alpha = c.alpha;
        const int32_t id = Cleared(32, 8, kUnder);
        c.setUp();
        FillInto(id, 8, 16);
        RenderStateCache::Reset();
        Graphics_ReapplyStates();
        EXPECT_EQ(PixelExt(id, 8, 0), c.inside);
        EXPECT_EQ(PixelExt(id, 23, 7), c.inside);
        EXPECT_EQ(PixelExt(id, 7, 3), kUnder) << "left of the port";
        EXPECT_EQ(PixelExt(id, 24, 3), kUnder) << "right of the port";
        CallBuiltin("surface_free", {R(id)});
    }
    EXPECT_EQ(RenderStateCache::Depth(), 0);
}

// The application surface reaches the window with the same pixels whether
// the context copies it or it is drawn as a quad, at the window's corner or
// further in.
TEST_F(FrameFillPixelTest, TheSurfaceReachesTheWindowWithTheSamePixelsCopiedOrDrawn) {
    ASSERT_TRUE(GL_Capabilities().framebufferBlit) << "Mesa's context offers the framebuffer blit";
    // Every pixel of its own colour, so that a flipped or shifted copy shows.
    const int32_t id = Cleared(48, 40, 0xFF000000u);
    ASSERT_EQ(CallReal("surface_set_target", {R(id)}), 1.0);
    RenderStateCache::SetState(RS_ALPHABLEND, 0);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 48; ++x) {
            Draw_SetAlpha(static_cast<float>(128 + (x + y) % 128) / 255.0f);
            CallBuiltin("draw_point_colour", {R(x), R(y), R(x * 5 + (y * 6 << 8) + ((x ^ y) * 3 << 16))});
        }
    }
    Batch_Flush();
    ASSERT_EQ(CallReal("surface_reset_target"), 1.0);
    RenderStateCache::SetState(RS_ALPHABLEND, 1);
    Draw_SetAlpha(1.0f);
    const uint32_t topLeft = PixelExt(id, 0, 0), bottomRight = PixelExt(id, 47, 39);

    struct Case {
        const char* what;
        float x, y, w, h;
    };
    const Case cases[] = {{"at the corner", 0, 0, 48, 40}, {"further in", 9, 5, 48, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Graphics_SetViewPort(0, 0, kWidth, kHeight);
        Draw_Clear(0xFF00FF00u);
        AppSurface_DrawToWindow(id, c.x, c.y, c.w, c.h, false, true);
        const std::vector<uint32_t> copied = WindowPixels();

        // Without the blit entry the surface is drawn.
        std::vector<uint32_t> drawn;
        {
            const pixel_test::WithoutFramebufferBlit noBlit;
            Draw_Clear(0xFF00FF00u);
            AppSurface_DrawToWindow(id, c.x, c.y, c.w, c.h, false, true);
            drawn = WindowPixels();
        }

        // The window may keep no alpha: colours are compared.
        const int x0 = static_cast<int>(c.x), y0 = static_cast<int>(c.y);
        EXPECT_EQ(drawn[static_cast<size_t>(y0) * kWidth + x0] & 0xFFFFFFu, topLeft & 0xFFFFFFu);
        EXPECT_EQ(drawn[static_cast<size_t>(y0 + 39) * kWidth + x0 + 47] & 0xFFFFFFu, bottomRight & 0xFFFFFFu);
        int differing = 0;
        for (size_t i = 0; i < drawn.size(); ++i) differing += drawn[i] != copied[i];
        EXPECT_EQ(differing, 0) << "pixels that differ between the copy and the draw";
    }
    EXPECT_EQ(RenderStateCache::Depth(), 0);
}

// A game shader that lifts every colour channel by its uniform "Position",
// as a brightness setting would.
const char* const kLiftVertex =
    "attribute vec3 in_Position;\n"
    "attribute vec4 in_Colour;\n"
    "attribute vec2 in_TextureCoord;\n"
    "varying vec2 v_vTexcoord;\n"
    "varying vec4 v_vColour;\n"
    "uniform mat4 kr_Matrices[5];\n"
    "void main() {\n"
    "    gl_Position = kr_Matrices[4] * vec4(in_Position, 1.0);\n"
    "    v_vColour = in_Colour;\n"
    "    v_vTexcoord = in_TextureCoord;\n"
    "}\n";
const char* const kLiftFragment =
    "varying vec2 v_vTexcoord;\n"
    "varying vec4 v_vColour;\n"
    "uniform sampler2D kr_BaseTexture;\n"
    "uniform float Position;\n"
    "void main() {\n"
    "    vec4 c = v_vColour * texture2D(kr_BaseTexture, v_vTexcoord);\n"
    "    gl_FragColor = vec4(clamp(c.rgb + vec3(Position), 0.0, 1.0), c.a);\n"
    "}\n";

// A shader the game selects and leaves selected stays in force for the
// whole frame: the colour background and the application surface's way
// into the window both pass through it, each adding its lift. Neither may
// become a clear or a plain copy while a game shader is set.
TEST_F(FrameFillPixelTest, AGameShaderLeftSetShadesTheFillAndTheCopyToTheWindow) {
    gamepack::FormWriter w;
    gamepack::WriteSHDR(w, {gamepack::GlslShader("sh_lift", kLiftVertex, kLiftFragment,
                                                 {"in_Position", "in_Colour", "in_TextureCoord"})});
    std::vector<uint8_t> file = w.Finish();
    GfxChunks chunks = FindChunks(file);
    GameFile_SetImage(file.data(), static_cast<uint32_t>(file.size()));
    ASSERT_TRUE(chunks.Read("SHDR", Shader_LoadChunk));
    ASSERT_NE(Shader_Get(0), nullptr);
    ASSERT_EQ(Shader_Compile(Shader_Get(0))->errorText, nullptr) << Shader_Get(0)->errorText;
    auto setLift = [](int steps) {
        Shader_Set(0);
        const int32_t handle = GLShader_GetUniform(Shader_Get(0)->program, "Position");
        const float lift[4] = {static_cast<float>(steps) / 255.0f, 0.0f, 0.0f, 0.0f};
        GLShader_SetUniformF(handle, 1, lift);
    };

    struct Case {
        const char* what;
        int lift;                // in steps of 1/255, 0 for no shader
        uint32_t filled;         // the surface after the fill (alpha on top)
        uint32_t window;         // the window after the copy (colour only)
    };
    // The background is red A0, green 60, blue 20 over a surface of 80402010.
    const Case cases[] = {
        {"no shader", 0, 0xFF2060A0u, 0x2060A0u},
        {"lift of 16", 16, 0xFF3070B0u, 0x4080C0u},
        // Clamped at white: the fill saturates red, the copy the rest.
        {"lift of 96", 96, 0xFF80C0FFu, 0xE0FFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderStateCache::Reset();
        Graphics_ReapplyStates();
        Graphics_SetBlendMode(0);
        background_.alpha = 1.0f;
        const int32_t id = Cleared(48, 40, 0x80402010u);
        if (c.lift > 0) setLift(c.lift);
        FillInto(id, 0, 48);
        EXPECT_EQ(PixelExt(id, 0, 0), c.filled);
        EXPECT_EQ(PixelExt(id, 47, 39), c.filled);

        Graphics_SetViewPort(0, 0, kWidth, kHeight);
        Shader_Reset();
        Draw_Clear(0xFF00FF00u);
        if (c.lift > 0) setLift(c.lift);
        AppSurface_DrawToWindow(id, 0, 0, 48, 40, false, true);
        Shader_Reset();
        const std::vector<uint32_t> window = WindowPixels();
        EXPECT_EQ(window[0] & 0xFFFFFFu, c.window);
        EXPECT_EQ(window[39 * kWidth + 47] & 0xFFFFFFu, c.window);
        EXPECT_EQ(window[40 * kWidth] & 0xFFFFFFu, 0x00FF00u) << "below the surface";
        CallBuiltin("surface_free", {R(id)});
    }
    Shader_FreeAll();
    GameFile_SetImage(nullptr, 0);
    EXPECT_EQ(RenderStateCache::Depth(), 0);
}

}  // namespace

}  // namespace draw_frame_fill_pixel_test
