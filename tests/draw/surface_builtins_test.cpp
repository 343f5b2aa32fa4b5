/*
 * Exercises the script-facing surface builtins through the DrawBuiltinTest fixture, calling them
 * by name with CallReal and Call. Covered: creation and its refusals, resize limits and the
 * deferred application-surface resize, target binding and its guard against free and resize,
 * default answers for missing surfaces, the texture value, lazily made depth buffers, batching of
 * surface draws, and debugger trace lines. Fatal messages land in g_Fatal, and reported errors are
 * read with Reported or LastReport. Each check clears that channel first, so it sees only the call
 * under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/game_header.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/surface.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/net/debug_output.h"
#include "tests/draw/recording_builtin_fixture.h"

namespace draw_surface_builtins_test {

namespace {

using namespace drawtest;

// Fixture that adds surface-specific cleanup to DrawBuiltinTest, plus a shorthand for creating
// surfaces.
class SurfaceBuiltinTest : public DrawBuiltinTest {
protected:
    // Several tests change process-wide settings: the header format flag, the debug-output switch,
    // the application surface id, the depth flag and the debug log. Putting them back here keeps
    // one test from leaking into the next.
    void TearDown() override {
        Header_StateForLoad().format2 = false;
        Header_StateForLoad().header.debugOutputDisabled = 0;
        Surface_SetApplicationId(kNoApplicationSurface);
        int32_t w, h;
        // Drains any resize still pending on the application surface, so a later test's first take
        // finds nothing. The values it returns are ignored.
        AppSurface_TakePendingResize(&w, &h);
        Surface_SetDepthEnabled(true);
        Debug_ResetOutput();
        DrawBuiltinTest::TearDown();
    }
    // Calls surface_create and turns its real result into an id. A refused size comes back as -1.
    static int32_t Create(int w, int h) { return static_cast<int32_t>(CallReal("surface_create", {R(w), R(h)})); }
};

// Every zero or negative side is refused with -1 and exactly one fatal message, and no surface
// slot is taken.
TEST_F(SurfaceBuiltinTest, CreationRefusesSidesOfZeroOrLess) {
    struct Case {
        const char* name;
        std::vector<double> args;
    };
    const Case cases[] = {
        {"surface_create", {0, 10}},         {"surface_create", {10, 0}},
        {"surface_create", {-5, 10}},        {"surface_create", {10, -1}},
        {"surface_create_special", {0, 4, 1}}, {"surface_create_special", {4, -4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.args[0] << " x " << c.args[1]);
        // Clearing before each case makes the size check count only that case's message.
        g_Fatal.clear();
        std::vector<ScriptValue> args;
        for (double d : c.args) args.push_back(R(d));
        EXPECT_EQ(CallReal(c.name, std::move(args)), -1.0);
        ASSERT_EQ(g_Fatal.size(), 1u);
        EXPECT_EQ(g_Fatal[0], "Can't create a surface with either a width or height of 0");
        // A refused creation must not leave a half-made surface counted as used.
        EXPECT_EQ(Surface_CountUsed(), 0);
    }
    const int32_t id = Create(24, 8);
    EXPECT_TRUE(Surface_Exists(id));
    EXPECT_EQ(CallReal("surface_get_width", {R(id)}), 24.0);
    EXPECT_EQ(CallReal("surface_get_height", {R(id)}), 8.0);
    EXPECT_EQ(CallReal("surface_exists", {R(id)}), 1.0);
    // Only one surface exists here, so id + 1 names nothing. Its width query answers -1 and its
    // existence query answers 0.
    EXPECT_EQ(CallReal("surface_get_width", {R(id + 1)}), -1.0);
    EXPECT_EQ(CallReal("surface_exists", {R(id + 1)}), 0.0);
    g_Fatal.clear();
    // The extended creator is refused outright: it reports as unsupported and returns -1.
    EXPECT_EQ(CallReal("surface_create_ext", {R(1), R(2), R(3)}), -1.0);
    EXPECT_TRUE(Reported("surface_create_ext() not supported"));
}

TEST_F(SurfaceBuiltinTest, ResizeChecksItsSidesAndDefersTheApplicationSurface) {
    const int32_t id = Create(16, 16);
    const int32_t wide = Create(10000, 10);
    // Creation accepts 10000 wide, but resize refuses that same size, and 8193 x 1 too. The upper
    // bound belongs to resize alone.
    EXPECT_TRUE(Surface_Exists(wide)) << "creation has no upper limit of its own";
    struct Case {
        double w, h;
    };
    for (const Case& c : {Case{10000, 10}, Case{0, 5}, Case{5, 0}, Case{-3, 5}, Case{8193, 1}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        Error_ResetState();
        // A refused resize returns NaN rather than 0, and the surface keeps its 16 width.
        EXPECT_TRUE(std::isnan(CallReal("surface_resize", {R(id), R(c.w), R(c.h)})));
        EXPECT_TRUE(Reported("Invalid surface dimensions"));
        EXPECT_EQ(Surface_GetWidth(id), 16);
    }
    Error_ResetState();
    // An unknown id fails the same way but with its own message.
    EXPECT_TRUE(std::isnan(CallReal("surface_resize", {R(id + 100), R(4), R(4)})));
    EXPECT_TRUE(Reported("Surface does not exist"));

    // For an ordinary surface, success returns 1 and the new size applies at once.
    EXPECT_EQ(CallReal("surface_resize", {R(id), R(32), R(8)}), 1.0);
    EXPECT_EQ(Surface_GetWidth(id), 32);
    EXPECT_EQ(Surface_GetHeight(id), 8);

    // The application surface takes its new size later, from the frame drawing.
    Surface_SetApplicationId(id);
    // For the application surface the call still returns 1, but the width stays 32 until the
    // pending size is taken.
    EXPECT_EQ(CallReal("surface_resize", {R(id), R(64), R(48)}), 1.0);
    EXPECT_EQ(Surface_GetWidth(id), 32);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(AppSurface_TakePendingResize(&w, &h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    // Taking the pending size clears it, so a second take finds nothing.
    EXPECT_FALSE(AppSurface_TakePendingResize(&w, &h));
}

TEST_F(SurfaceBuiltinTest, TargetsAreSetResetAndProtectedFromBeingFreed) {
    const int32_t a = Create(8, 8), b = Create(8, 8);
    // With nothing bound, the current target reads -1.
    EXPECT_EQ(CallReal("surface_get_target"), -1.0);
    EXPECT_EQ(CallReal("surface_set_target", {R(a)}), 1.0);
    EXPECT_EQ(CallReal("surface_get_target"), a);
    EXPECT_EQ(CallReal("surface_set_target_ext", {R(1), R(b)}), 1.0);
    EXPECT_EQ(CallReal("surface_get_target_ext", {R(1)}), b);
    // Slot 4 holds nothing, and binding into it is refused with 0, while slot 1 accepts a surface.
    EXPECT_EQ(CallReal("surface_get_target_ext", {R(4)}), -1.0);
    EXPECT_EQ(CallReal("surface_set_target_ext", {R(4), R(b)}), 0.0);

    // A bound surface is kept, with the message that says why.
    for (int32_t id : {a, b}) {
        // Resetting first makes LastReport belong to this free call alone.
        Error_ResetState();
        Call("surface_free", {R(id)});
        EXPECT_TRUE(Surface_Exists(id));
        EXPECT_EQ(calltest::LastReport(),
                  "Surface in use via surface_set_target(). It can not be freed until it has been removed from the "
                  "surface stack.");
    }
    // Resizing one is a broken contract.
    g_Fatal.clear();
    Call("surface_resize", {R(a), R(4), R(4)});
    ASSERT_EQ(g_Fatal.size(), 1u);
    // rfind with position 0 is a prefix test: the fatal text must begin with this sentence.
    EXPECT_EQ(g_Fatal[0].rfind("Surface in use via surface_set_target().", 0), 0u);

    // Unbinding returns 1 and empties the target, after which both frees succeed.
    EXPECT_EQ(CallReal("surface_reset_target"), 1.0);
    EXPECT_EQ(CallReal("surface_get_target"), -1.0);
    Call("surface_free", {R(a)});
    Call("surface_free", {R(b)});
    EXPECT_FALSE(Surface_Exists(a));
    EXPECT_FALSE(Surface_Exists(b));
    // No result is checked here. Freeing -1 only has to return without aborting the test.
    Call("surface_free", {R(-1)});

    g_Fatal.clear();
    // Surface a was freed above, so binding it returns 0 with a single fatal message.
    EXPECT_EQ(CallReal("surface_set_target", {R(a)}), 0.0);
    ASSERT_EQ(g_Fatal.size(), 1u);
    EXPECT_EQ(g_Fatal[0], "Trying to set a surface target that does not exist.");
}

TEST_F(SurfaceBuiltinTest, MissingSurfacesAreReportedAndAnsweredWithTheirDefaults) {
    const double missing = 77;
    // Even a missing id yields a pointer-kind value, holding -1.
    ScriptValue texture = Call("surface_get_texture", {R(missing)});
    EXPECT_TRUE(texture.is(ValueKind::Pointer));
    EXPECT_EQ(texture.i64, -1);

    Error_ResetState();
    // The plain pixel read answers 0, while the extended read answers undefined. Both report the
    // missing surface.
    EXPECT_EQ(CallReal("surface_getpixel", {R(missing), R(0), R(0)}), 0.0);
    EXPECT_TRUE(Reported("Trying to use non-existing surface."));
    Error_ResetState();
    ScriptValue ext = Call("surface_getpixel_ext", {R(missing), R(0), R(0)});
    EXPECT_TRUE(ext.is(ValueKind::Undefined));
    EXPECT_TRUE(Reported("Trying to use non-existing surface."));

    // Each pair gives a builtin and its argument count. The first argument is the missing id, and
    // every other one is 1.
    const std::vector<std::pair<const char*, int>> draws = {
        {"draw_surface", 3},          {"draw_surface_ext", 8},           {"draw_surface_part", 7},
        {"draw_surface_part_ext", 11}, {"draw_surface_general", 15},     {"draw_surface_stretched", 5},
        {"draw_surface_stretched_ext", 7}, {"draw_surface_tiled", 3},    {"draw_surface_tiled_ext", 7},
        {"surface_copy", 4},          {"surface_copy_part", 8},
    };
    for (const auto& [name, count] : draws) {
        SCOPED_TRACE(name);
        Error_ResetState();
        std::vector<ScriptValue> args(static_cast<size_t>(count), R(1));
        args[0] = R(missing);
        Call(name, std::move(args));
        EXPECT_TRUE(Reported("Trying to use non-existing surface."));
        // A rejected draw or copy adds no vertices to the batch.
        EXPECT_EQ(Batch_VertexCount(), 0);
    }
    // The source of a copy is checked as well.
    const int32_t dest = Create(4, 4);
    Error_ResetState();
    // Here the destination exists and the fourth argument, the source, is missing.
    Call("surface_copy", {R(dest), R(0), R(0), R(missing)});
    EXPECT_TRUE(Reported("Trying to use non-existing surface."));
    // The failed copy leaves no target pushed on the surface stack.
    EXPECT_EQ(Surface_StackDepth(), 0);
}

TEST_F(SurfaceBuiltinTest, TheTextureValueIsThePageIdAsAPointer) {
    const int32_t id = Create(8, 4);
    ScriptValue texture = Call("surface_get_texture", {R(id)});
    EXPECT_TRUE(texture.is(ValueKind::Pointer));
    EXPECT_EQ(texture.i64, Surface_GetTexture(id));
    EXPECT_EQ(CallReal("texture_exists", {texture}), 1.0);
}

TEST_F(SurfaceBuiltinTest, DepthBuffersOnlyForSurfacesMadeWhileTheyAreOn) {
    const int32_t before = Create(8, 8);
    // Depth buffers start enabled, so the disable flag reads 0.
    EXPECT_EQ(CallReal("surface_get_depth_disable"), 0.0);
    Call("surface_depth_disable", {R(1)});
    EXPECT_EQ(CallReal("surface_get_depth_disable"), 1.0);
    const int32_t after = Create(8, 8);
    GLTexture* kept = TexturePage_GetTexture(Surface_GetTexture(before));
    GLTexture* none = TexturePage_GetTexture(Surface_GetTexture(after));
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(none, nullptr);
    // Made at the first draw into the surface with the depth test on.
    EXPECT_LT(kept->depthBuffer, 0);
    // The z test must be on for a draw into the surface to create its depth buffer.
    RenderStateCache::SetState(RS_ZTESTENABLE, 1);
    for (int32_t id : {before, after}) {
        Call("surface_set_target", {R(id)});
        // Three white vertices form one triangle, which is enough to count as a draw into the
        // bound surface.
        auto* v = static_cast<ColourVertex*>(Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 16, 3));
        v[0] = {0, 0, 0, 0xFFFFFFFFu};
        v[1] = {4, 0, 0, 0xFFFFFFFFu};
        v[2] = {0, 4, 0, 0xFFFFFFFFu};
        Call("surface_reset_target");
    }
    // Turned back off so the cached render state does not carry into other tests.
    RenderStateCache::SetState(RS_ZTESTENABLE, 0);
    EXPECT_GE(kept->depthBuffer, 0);
    // The surface made while depth was disabled stays without a buffer even after a z-tested draw.
    EXPECT_LT(none->depthBuffer, 0);
    Call("surface_depth_disable", {R(0)});
    EXPECT_EQ(CallReal("surface_get_depth_disable"), 0.0);
}

TEST_F(SurfaceBuiltinTest, DrawsPutTheSurfacePageIntoTheBatch) {
    const int32_t id = Create(8, 4);
    GLTexture* texture = TexturePage_GetTexture(Surface_GetTexture(id));
    const std::vector<std::pair<const char*, std::vector<double>>> draws = {
        {"draw_surface", {0, 0}},
        {"draw_surface_ext", {0, 0, 2, 2, 45, 0xFFFFFF, 1}},
        {"draw_surface_part", {0, 0, 4, 4, 0, 0}},
        {"draw_surface_part_ext", {0, 0, 4, 4, 0, 0, 1, 1, 0xFFFFFF, 1}},
        {"draw_surface_general", {0, 0, 4, 4, 0, 0, 1, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1}},
        {"draw_surface_stretched", {0, 0, 16, 16}},
        {"draw_surface_stretched_ext", {0, 0, 16, 16, 0xFFFFFF, 1}},
        {"draw_surface_tiled", {0, 0}},
        {"draw_surface_tiled_ext", {0, 0, 1, 1, 0xFFFFFF, 1}},
    };
    for (const auto& [name, rest] : draws) {
        SCOPED_TRACE(name);
        // Resetting the batch makes the vertex count and texture reflect only this call.
        Batch_Reset();
        std::vector<ScriptValue> args = {R(id)};
        for (double d : rest) args.push_back(R(d));
        Call(name, std::move(args));
        EXPECT_GT(Batch_VertexCount(), 0);
        EXPECT_EQ(Batch_Texture(), texture);
    }
    // None of the nine draws may report an error.
    EXPECT_FALSE(AnyReport());
}

TEST_F(SurfaceBuiltinTest, DebuggerTraceLinesOnlyForGamesOfTheSecondFormat) {
    Debug_ResetOutput();
    const int32_t quiet = Create(4, 4);
    Call("surface_free", {R(quiet)});
    // A game without the second format writes no trace line for create or free.
    EXPECT_EQ(Debug_OutputCount(), 0);

    Header_StateForLoad().format2 = true;
    const int32_t id = Create(5, 6);
    Call("surface_resize", {R(id), R(7), R(8)});
    Call("surface_free", {R(id)});
    // Create, resize and free each add one line, in that order.
    ASSERT_EQ(Debug_OutputCount(), 3);
    EXPECT_EQ(std::string(Debug_OutputText(0)), "Create 5x6 surface (id " + std::to_string(id) + ")");
    EXPECT_EQ(std::string(Debug_OutputText(1)), "Resize surface to 7x8 (id " + std::to_string(id) + ")");
    EXPECT_EQ(std::string(Debug_OutputText(2)), "Free surface (id " + std::to_string(id) + ")");
    // Trace lines are filed under the graphics kind.
    EXPECT_EQ(Debug_OutputKindAt(0), DebugOutputKind::Graphics);

    // A header that turns debug output off silences them.
    Header_StateForLoad().header.debugOutputDisabled = 1;
    // With debug output disabled in the header, create and free add nothing, so the count stays 3.
    Call("surface_free", {R(Create(4, 4))});
    EXPECT_EQ(Debug_OutputCount(), 3);
}

}  // namespace

}  // namespace draw_surface_builtins_test
