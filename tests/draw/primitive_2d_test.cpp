// Vertex goldens of the 2D primitive recipes on the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "engine/draw/circle_table.h"
#include "engine/draw/path_drawer.h"
#include "engine/foundation/colour.h"
#include "engine/gfx/texture_page.h"
#include "tests/builtin_by_name.h"
#include "tests/builtin_call_support.h"
#include "tests/draw/draw_fixture.h"

namespace draw_primitive_2d_test {
using namespace ::draw_test;
namespace {

using test_support::CallBuiltin;
using V = ScriptValue;

constexpr int kGLPoints = 0, kGLLineStrip = 3;

class Primitive2DTest : public DrawTest {
protected:
    void TearDown() override {
        Draw_InitCircleTables();
        Graphics_Set3DMode(false);
        Graphics_SetDepth(0);
        DrawTest::TearDown();
    }
};

TEST_F(Primitive2DTest, RectanglesFilledOutlinedAndColoured) {
    Draw_SetColour(0x123456);
    CallBuiltin("draw_rectangle", {V::Real(9), V::Real(9), V::Real(0), V::Real(0), V::Real(0.3)});
    // Corners sorted; right and bottom edges out by a whole pixel.
    EXPECT_EQ(Positions(24), (XY{{0, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}, {0, 0}}));
    EXPECT_EQ(Colours(24)[0], 0xFF123456u);
    Batch_Reset();

    Draw_Rectangle(true, 0, 0, 9, 9);
    // The strip has gone to the device; the four corner points wait.
    const float a = 0.0f + 0.01f, b = 9.0f + 0.01f;
    EXPECT_EQ(Recorder().lastPositions, (XY{{a, a}, {b, a}, {b, b}, {a, b}, {a, a}}));
    EXPECT_EQ(Draws().back(), std::make_pair(kGLLineStrip, 5));
    EXPECT_EQ(Positions(24), (XY{{a, a}, {b, a}, {b, b}, {a, b}}));
    Batch_Reset();

    // The colour recipe: the whole pixel goes to the second corner before
    // sorting, and a whole far edge gets a hundredth more.
    Draw_SetAlpha(0.5f);
    Draw_RectangleColour(1, 2, 3, 4, false, 12, 0, 9, 9);
    EXPECT_EQ(Positions(24), (XY{{10, 0}, {12.01f, 0}, {12.01f, 10.01f}, {10, 10.01f}, {10, 0}}));
    EXPECT_EQ(Colours(24), (std::vector<uint32_t>{0x7F000001u, 0x7F000002u, 0x7F000003u, 0x7F000004u, 0x7F000001u}));
}

TEST_F(Primitive2DTest, CirclePrecisionAndCircleVertices) {
    struct Case {
        int asked, got;
    };
    for (const Case& c : {Case{30, 28}, Case{2, 4}, Case{100, 64}, Case{24, 24}}) {
        CallBuiltin("draw_set_circle_precision", {V::Real(c.asked)});
        const ScriptValue r = CallBuiltin("draw_get_circle_precision", {});
        EXPECT_EQ(r.real, c.got) << c.asked;
    }
    Draw_Circle(false, 100, 50, 10);
    EXPECT_EQ(Batch_VertexCount(), 72);
    Batch_Reset();
    Draw_Circle(true, 100, 50, -10);
    const XY p = Positions(16);
    ASSERT_EQ(p.size(), 25u);
    EXPECT_EQ(p[0], std::make_pair(110.0f, 50.0f)) << "starts at (x + |r|, y)";
    EXPECT_GT(p[1].second, 50.0f) << "and turns clockwise on screen";
    EXPECT_EQ(p[24], p[0]);
}

TEST_F(Primitive2DTest, RoundRectArcsMeetOnANarrowBox) {
    Draw_RoundRect(false, 0, 0, 6, 20, 10, 10);
    const XY p = Positions(24);
    ASSERT_EQ(p.size(), static_cast<size_t>(Draw_GetCirclePrecision() + 6));
    // Centre first, last repeats the first edge point; with dx = 6 the arcs
    // reach both sides: x runs over the whole box width.
    EXPECT_FLOAT_EQ(p[0].first, (0.0f + 6.01f) * 0.5f);
    EXPECT_EQ(p.back(), p[1]);
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& v : p) {
        minX = std::min(minX, v.first);
        maxX = std::max(maxX, v.first);
    }
    EXPECT_NEAR(minX, 0.0f, 1e-4);
    EXPECT_NEAR(maxX, 6.01f, 1e-4);
}

TEST_F(Primitive2DTest, HealthBarColoursAndExtents) {
    struct Case {
        float amount;
        int direction;
        uint32_t colour;
        float x2;
    };
    // min red, max blue, mid their merge.
    const Case cases[] = {
        {150, 0, 0xFF0000, 100.0f},  // clamped: a full bar in the max colour
        {50, 7, Colour_Merge(0x0000FF, 0xFF0000, 0.5f), 50.0f},
        {25, 0, Colour_Merge(0x0000FF, Colour_Merge(0x0000FF, 0xFF0000, 0.5f), 0.5f), 25.0f},
    };
    for (const Case& c : cases) {
        CallBuiltin("draw_healthbar", {V::Real(0), V::Real(0), V::Real(100), V::Real(10), V::Real(c.amount),
                                       V::Real(0), V::Real(0x0000FF), V::Real(0xFF0000), V::Real(c.direction),
                                       V::Real(0), V::Real(0)});
        const XY p = Positions(24);
        ASSERT_EQ(p.size(), 5u) << c.amount;
        EXPECT_EQ(Colours(24)[0], 0xFF000000u | c.colour) << c.amount;
        EXPECT_NEAR(p[1].first, c.x2 + 1.0f, 0.02f) << c.amount;
        Batch_Reset();
    }
    // Nothing but the back and its border at 0.
    Recorder().ClearCalls();
    Draw_Healthbar(0x00FF00, 0, 0, 0, 0, true, 0, 0, 100, 10, 0, true);
    EXPECT_EQ(Draws().size(), 1u) << "the back box was drawn";
    EXPECT_EQ(Positions(24).size(), 5u) << "the border waits";
    EXPECT_EQ(Colours(24)[0], 0xFF000000u) << "in black";
}

TEST_F(Primitive2DTest, ZeroLengthWideLinesAndArrowsDrawNothing) {
    Draw_LineWidth(5, 5, 5, 5, 4);
    Draw_Arrow(5, 5, 5, 5, 10);
    EXPECT_EQ(Batch_VertexCount(), 0);
    Draw_Line(5, 5, 5, 5);
    EXPECT_EQ(Batch_VertexCount(), 2) << "a thin line is still submitted";
    Batch_Reset();
    Draw_LineWidthColour(0x0000FF, 0x00FF00, 0, 0, 10, 0, 4);
    const float y = 0.01f;
    EXPECT_EQ(Positions(16), (XY{{0.01f, y + 2}, {10.01f, y + 2}, {10.01f, y - 2}, {0.01f, y - 2}}));
    EXPECT_EQ(Colours(16), (std::vector<uint32_t>{0xFF0000FFu, 0xFF00FF00u, 0xFF00FF00u, 0xFF0000FFu}));
}

TEST_F(Primitive2DTest, ButtonsAndTriangleOutlines) {
    // Once the batch has grown to hold a whole button, it holds the next one.
    Draw_Button(false, 0, 0, 20, 10);
    Batch_Flush();
    Draw_Button(false, 0, 0, 20, 10);
    // Pressed: the grey triangle first, then the white one and the face.
    EXPECT_EQ(Positions(24).size(), 12u) << "triangles and the face share one list";
    EXPECT_EQ(Colours(24)[0] & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(Colours(24)[3] & 0xFFFFFF, 0xFFFFFFu);
    Batch_Reset();
    CallBuiltin("draw_triangle", {V::Real(0), V::Real(0), V::Real(10), V::Real(0), V::Real(0), V::Real(10),
                                  V::Real(0.3)});
    EXPECT_EQ(Positions(24).size(), 4u) << "an outline: 0.3 counts above 0";
    EXPECT_EQ(Positions(24)[3], Positions(24)[0]);
}

TEST_F(Primitive2DTest, PointsLinesEllipsesAndArrowHeads) {
    Draw_SetColour(0x0000FF);
    Draw_SetAlpha(0.5f);
    const float n = 0.01f;
    Draw_PointColour(0x00FF00, 3, 4);
    EXPECT_EQ(Positions(16), (XY{{3 + n, 4 + n}}));
    EXPECT_EQ(Colours(16), (std::vector<uint32_t>{0x7F00FF00u})) << "a given colour takes the draw alpha";
    Batch_Reset();
    Draw_LineColour(0x000001, 0x000002, 0, 0, 5, 5);
    EXPECT_EQ(Positions(16), (XY{{n, n}, {5 + n, 5 + n}}));
    EXPECT_EQ(Colours(16), (std::vector<uint32_t>{0x7F000001u, 0x7F000002u}));
    Batch_Reset();
    // An ellipse has no pixel offset: centre (15, 5), radii 5 and 5.
    Draw_EllipseColour(0x000001, 0x000002, false, 10, 0, 20, 10);
    const XY e = Positions(16);
    ASSERT_EQ(e.size(), 72u);
    EXPECT_EQ(e[0], std::make_pair(15.0f, 5.0f));
    EXPECT_EQ(e[1], std::make_pair(20.0f, 5.0f));
    EXPECT_EQ(Colours(16)[0], 0x7F000001u) << "centre colour";
    EXPECT_EQ(Colours(16)[1], 0x7F000002u) << "edge colour";
    Batch_Reset();
    // A head of size 3 on a shaft along x: (x2 - 3, y2 +- 1) and the tip.
    Draw_Arrow(0, 0, 10, 0, 3);
    EXPECT_EQ(Draws().back(), std::make_pair(1, 2)) << "the shaft went as a line list";
    EXPECT_EQ(Positions(24), (XY{{7 + n, 1 + n}, {10 + n, n}, {7 + n, -1 + n}}));
    EXPECT_EQ(Colours(24)[0], 0x7F0000FFu) << "the draw colour";
}

TEST_F(Primitive2DTest, DepthIsKeptOnlyIn3DMode) {
    Graphics_SetDepth(20000);
    Draw_Point(1, 1);
    EXPECT_EQ(reinterpret_cast<const ColourVertex*>(Batch_Memory())->z, 0.0f);
    Batch_Reset();
    Graphics_Set3DMode(true);
    Graphics_SetDepth(20000);
    Draw_Point(1, 1);
    EXPECT_EQ(reinterpret_cast<const ColourVertex*>(Batch_Memory())->z, 16000.0f);
}

TEST(BatchListTest, APartialTriangleOrLineDoesNotShiftLaterPrimitives) {
    RecordingDevice_Start(64, 64);
    GLTexture* white = TexturePage_GetTexture(Graphics_WhitePage());
    struct Case {
        int kind, first;
    };
    for (const Case& c : {Case{BATCH_TRIANGLE_LIST, 5}, Case{BATCH_LINE_LIST, 3}}) {
        Batch_Flush();
        Batch_AllocVertices(c.kind, white, 24, c.first);
        const uint32_t flushes = Batch_FlushCount();
        Batch_AllocVertices(c.kind, white, 24, c.kind == BATCH_LINE_LIST ? 2 : 3);
        EXPECT_GT(Batch_FlushCount(), flushes) << "kind " << c.kind;
        EXPECT_EQ(Batch_VertexCount(), c.kind == BATCH_LINE_LIST ? 2 : 3) << "kind " << c.kind;
        // Whole primitives still join.
        Batch_AllocVertices(c.kind, white, 24, c.kind == BATCH_LINE_LIST ? 2 : 3);
        EXPECT_EQ(Batch_VertexCount(), c.kind == BATCH_LINE_LIST ? 4 : 6);
    }
    Batch_Reset();
    RecordingDevice_Stop();
}

// Paths as draw_path sees them: straight runs between their points, t
// spread along the length. Path 0 is open, path 1 a closed square, path 2
// shorter than two pixels, path 3 long enough for several batch pieces.
struct FakePaths {
    struct Path {
        std::vector<std::pair<float, float>> points;
        bool closed;
    };
    static inline std::vector<Path> paths;
    static bool Exists(int32_t path) { return path >= 0 && path < static_cast<int32_t>(paths.size()); }
    static float Length(int32_t path) {
        float total = 0.0f;
        const auto& p = paths[static_cast<size_t>(path)].points;
        for (size_t i = 1; i < p.size(); ++i) total += std::hypot(p[i].first - p[i - 1].first, p[i].second - p[i - 1].second);
        return total;
    }
    static bool Closed(int32_t path) { return paths[static_cast<size_t>(path)].closed; }
    static void Position(int32_t path, float t, float* x, float* y) {
        const auto& p = paths[static_cast<size_t>(path)].points;
        float want = t * Length(path);
        for (size_t i = 1; i < p.size(); ++i) {
            const float seg = std::hypot(p[i].first - p[i - 1].first, p[i].second - p[i - 1].second);
            if (want <= seg || i + 1 == p.size()) {
                const float f = seg > 0.0f ? want / seg : 0.0f;
                *x = p[i - 1].first + (p[i].first - p[i - 1].first) * f;
                *y = p[i - 1].second + (p[i].second - p[i - 1].second) * f;
                return;
            }
            want -= seg;
        }
        *x = p[0].first;
        *y = p[0].second;
    }
};
const PathView kFakePathView{FakePaths::Exists, FakePaths::Length, FakePaths::Closed, FakePaths::Position};

class DrawPathTest : public Primitive2DTest {
protected:
    void SetUp() override {
        Primitive2DTest::SetUp();
        FakePaths::paths = {
            {{{10, 20}, {50, 20}}, false},
            {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true},
            {{{0, 0}, {1, 0}}, false},
            {{{0, 0}, {80000, 0}}, false},
        };
        Draw_SetPathView(&kFakePathView);
        Draw_SetColour(0x123456);
        Draw_SetAlpha(1.0f);
    }
    void TearDown() override {
        Draw_SetPathView(nullptr);
        Primitive2DTest::TearDown();
    }
};

TEST_F(DrawPathTest, AStripOneVertexEvery4PixelsThatStopsOneStepShortOfTheEnd) {
    // Open: 40 pixels, 10 vertices at t = k / 10; the last lies one step
    // before the path's end.
    ASSERT_TRUE(Draw_Path(0, 0, 0, true));
    XY p = Positions(16);
    ASSERT_EQ(p.size(), 10u);
    // (t is added up in single precision, so a vertex may lie a hair off.)
    for (size_t k = 0; k < p.size(); ++k) {
        EXPECT_NEAR(p[k].first, 10.0f + 4.0f * static_cast<float>(k), 1e-4) << k;
        EXPECT_EQ(p[k].second, 20.0f) << k;
    }
    for (uint32_t c : Colours(16)) EXPECT_EQ(c, 0xFF123456u);
    Batch_Flush();
    EXPECT_EQ(Draws(), (std::vector<std::pair<int, int>>{{kGLLineStrip, 10}}));

    // Relative: moved so that it starts at (100, 200).
    ASSERT_TRUE(Draw_Path(0, 100, 200, false));
    p = Positions(16);
    EXPECT_EQ(p.front(), std::make_pair(100.0f, 200.0f));
    EXPECT_NEAR(p.back().first, 136.0f, 1e-4);
    Batch_Flush();

    // Closed: 40 pixels around, one vertex more, at t = k / 11, so the
    // strip ends on the last side short of the start.
    ASSERT_TRUE(Draw_Path(1, 0, 0, true));
    p = Positions(16);
    ASSERT_EQ(p.size(), 11u);
    EXPECT_EQ(p.front(), std::make_pair(0.0f, 0.0f));
    float ex = 0.0f, ey = 0.0f;
    float t = 0.0f;
    for (int k = 0; k < 10; ++k) t += 1.0f / 11.0f;
    FakePaths::Position(1, t, &ex, &ey);
    EXPECT_EQ(p.back(), std::make_pair(ex, ey));
    EXPECT_EQ(p.back().first, 0.0f);
    EXPECT_GT(p.back().second, 0.0f);
    Batch_Flush();

    // Shorter than the first 4-pixel step: nothing, and nothing to report.
    Recorder().ClearCalls();
    EXPECT_TRUE(Draw_Path(2, 0, 0, true));
    EXPECT_EQ(Batch_VertexCount(), 0);
}

TEST_F(DrawPathTest, LongPathsGoToTheBatchInPiecesThatContinueTheStrip) {
    Recorder().ClearCalls();
    ASSERT_TRUE(Draw_Path(3, 0, 0, true));
    Batch_Flush();
    // 20000 vertices: a full batch, then the rest starting again on the
    // vertex the first piece ended on.
    const int max = Batch_GetMaxVertices();
    EXPECT_EQ(Draws(), (std::vector<std::pair<int, int>>{{kGLLineStrip, max}, {kGLLineStrip, 20000 - max + 1}}));
}

TEST_F(DrawPathTest, TheBuiltinReportsAMissingPathAndDrawsNothing) {
    int32_t id = -1;
    if (!Function_Find("draw_path", &id)) InitPrimitive2DFunctions();
    Error_ResetState();
    CallBuiltin("draw_path", {V::Real(0), V::Real(100), V::Real(200), V::Real(0)});
    EXPECT_EQ(calltest::LastReport(), "");
    EXPECT_EQ(Positions(16).front(), std::make_pair(100.0f, 200.0f));
    Batch_Reset();
    for (double missing : {4.0, -1.0}) {
        Error_ResetState();
        CallBuiltin("draw_path", {V::Real(missing), V::Real(0), V::Real(0), V::Real(1)});
        EXPECT_NE(calltest::LastReport().find("\nTrying to drawn non-existing path.\n"), std::string::npos) << missing;
        EXPECT_EQ(Batch_VertexCount(), 0);
    }
    // No path view installed: every path is missing.
    Draw_SetPathView(nullptr);
    Error_ResetState();
    CallBuiltin("draw_path", {V::Real(0), V::Real(0), V::Real(0), V::Real(1)});
    EXPECT_NE(calltest::LastReport().find("\nTrying to drawn non-existing path.\n"), std::string::npos);
}

}  // namespace
}  // namespace draw_primitive_2d_test
