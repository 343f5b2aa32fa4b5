/*
 * Covers GraphicsRecorder, which sorts primitives of each batch kind into separate triangle, line
 * and point lists of vertices. The recorder grows those lists, recolours the recorded vertices and
 * draws them through cached GL array buffers. The first tests use a bare recorder and read the
 * lists back through each vertex's x, which Points sets to its index. The draw tests run under the
 * engine fixture with the recording device, so buffer creation and DrawArrays counts can be
 * checked.
 */
#include "engine/gfx/graphics_recorder.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/matrix4.h"
#include "engine/gfx/gl/gl_state.h"
#include "engine/gfx/vertex_batch.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace gfx_graphics_recorder_test {

namespace {

// Vertex i carries x = i so recorded orders read as index lists.
std::vector<NormalVertex> Points(int n, uint32_t colour = 0xFF0000FFu) {
    std::vector<NormalVertex> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = NormalVertex{float(i), 0, 0, 0, 0, 1, colour, 0, 0};
    return v;
}

std::vector<int> Order(const GraphicsRecorderList& list) {
    std::vector<int> out;
    for (int32_t i = 0; i < list.count; ++i) out.push_back(static_cast<int>(list.vertices[i].x));
    return out;
}

TEST(GraphicsRecorderTest, PrimitivesBecomeLists) {
    struct Case {
        int kind;
        int count;
        std::vector<int> triangles, lines, points;
    };
    const Case cases[] = {
        {BATCH_TRIANGLE_STRIP, 5, {0, 1, 2, 3, 2, 1, 2, 3, 4}, {}, {}},
        {BATCH_TRIANGLE_STRIP, 2, {}, {}, {}},
        {BATCH_TRIANGLE_FAN, 4, {0, 1, 2, 0, 2, 3}, {}, {}},
        {BATCH_TRIANGLE_LIST, 3, {0, 1, 2}, {}, {}},
        {BATCH_LINE_STRIP, 3, {}, {0, 1, 1, 2}, {}},
        {BATCH_LINE_STRIP, 1, {}, {}, {}},
        {BATCH_LINE_LIST, 2, {}, {0, 1}, {}},
        {BATCH_POINT_LIST, 2, {}, {}, {0, 1}},
        {9, 1, {}, {}, {0}},  // any other kind: points
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " count " << c.count);
        GraphicsRecorder r;
        const std::vector<NormalVertex> p = Points(c.count);
        r.AddPrimitive(c.kind, c.count, p.data());
        EXPECT_EQ(Order(r.triangles), c.triangles);
        EXPECT_EQ(Order(r.lines), c.lines);
        EXPECT_EQ(Order(r.points), c.points);
    }
}

TEST(GraphicsRecorderTest, ListsGrowByDoublingAndKeepWhatCameBefore) {
    GraphicsRecorder r;
    const std::vector<NormalVertex> p = Points(3);
    r.AddPrimitive(BATCH_TRIANGLE_LIST, 3, p.data());
    // The first add allocates exactly 3. The second needs 6 and doubling gives 6, and the third
    // needs 9 and doubling 6 gives 12.
    EXPECT_EQ(r.triangles.capacity, 3);
    r.AddPrimitive(BATCH_TRIANGLE_LIST, 3, p.data());
    EXPECT_EQ(r.triangles.capacity, 6);
    r.AddPrimitive(BATCH_TRIANGLE_LIST, 3, p.data());
    EXPECT_EQ(r.triangles.capacity, 12);
    // Growth copies the earlier vertices across, so all three triangles remain in order.
    EXPECT_EQ(Order(r.triangles), (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2}));
}

TEST(GraphicsRecorderTest, RecolouringChangesOnlyTheRecordedColour) {
    GraphicsRecorder r;
    r.colour = 0xFF0000FEu;  // red, lowest bit cleared
    std::vector<NormalVertex> p = Points(3, 0xFF0000FEu);
    p[1].colour = 0xFF00FF00u;
    r.AddPrimitive(BATCH_TRIANGLE_LIST, 3, p.data());
    r.AddPrimitive(BATCH_LINE_LIST, 2, p.data());
    // Only vertices whose colour equals the recorder's current colour are repainted, in every
    // list; vertex 1 had another colour and keeps it.
    r.Recolour(0xFFFF0001u);  // blue; the lowest bit is cleared
    EXPECT_EQ(r.colour, 0xFFFF0000u);
    EXPECT_EQ(r.triangles.vertices[0].colour, 0xFFFF0000u);
    EXPECT_EQ(r.triangles.vertices[1].colour, 0xFF00FF00u);
    EXPECT_EQ(r.triangles.vertices[2].colour, 0xFFFF0000u);
    EXPECT_EQ(r.lines.vertices[0].colour, 0xFFFF0000u);
}

class GraphicsRecorderDrawTest : public EngineTest {
protected:
    void SetUp() override { EngineTest::SetUp(); RecordingDevice_Start(64, 64); }
    void TearDown() override {
        EngineTest::TearDown();
        RecordingDevice_Stop();
    }
};

TEST_F(GraphicsRecorderDrawTest, TrianglesGoToArrayBuffersOfAtMostAMillionVertices) {
    GraphicsRecorder r;
    const std::vector<NormalVertex> p = Points(2000000);
    r.AddPrimitive(BATCH_TRIANGLE_LIST, 2000000, p.data());
    Recorder().recordCalls = true;
    r.Draw(0, 0, 0);
    ASSERT_EQ(r.bufferCount, 3);
    // Each buffer holds at most 999999 = 3 * 333333 vertices, a whole number of triangles, and
    // 2000000 - 2 * 999999 = 2 are left for the third.
    EXPECT_EQ(r.buffers[0].count, 999999);
    EXPECT_EQ(r.buffers[1].count, 999999);
    EXPECT_EQ(r.buffers[2].count, 2);
    std::vector<int> draws;
    for (const RecordedCall& c : Recorder().Named("DrawArrays")) draws.push_back(static_cast<int>(c.args[2]));
    EXPECT_EQ(draws, (std::vector<int>{999999, 999999, 2}));
    // The buffers are made once, and again only after a recolour.
    Recorder().ClearCalls();
    // A second draw reuses the three buffers.
    r.Draw(0, 0, 0);
    EXPECT_EQ(Recorder().Count("GenBuffers"), 0);
    r.Recolour(0x123456);
    // Recolouring drops the buffers, so the next draw rebuilds them with the new colour.
    EXPECT_EQ(r.bufferCount, 0);
    r.Draw(0, 0, 0);
    EXPECT_EQ(Recorder().Count("GenBuffers"), 3);
}

TEST_F(GraphicsRecorderDrawTest, DrawingTranslatesAndRestoresTheWorld) {
    GraphicsRecorder r;
    const std::vector<NormalVertex> p = Points(3);
    r.AddPrimitive(BATCH_TRIANGLE_LIST, 3, p.data());
    r.AddPrimitive(BATCH_LINE_STRIP, 3, p.data());
    r.AddPrimitive(BATCH_POINT_LIST, 1, p.data());
    Matrix4 before;
    Graphics_GetMatrix(MATRIX_WORLD, before);
    const bool repeat = Graphics_GetTextureRepeat();
    Recorder().recordCalls = true;
    // Drawing at an offset changes the world matrix and texture repeat only for the draw; both are
    // checked as restored afterwards.
    r.Draw(5, 6, 7);
    Matrix4 after;
    Graphics_GetMatrix(MATRIX_WORLD, after);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_EQ(Graphics_GetTextureRepeat(), repeat);
    // The line strip of 3 is drawn as 4 line-list vertices, (0,1) and (1,2).
    std::vector<int> draws;
    for (const RecordedCall& c : Recorder().Named("DrawArrays")) draws.push_back(static_cast<int>(c.args[2]));
    EXPECT_EQ(draws, (std::vector<int>{3, 4, 1}));  // triangles, lines, points
}

}  // namespace

}  // namespace gfx_graphics_recorder_test
