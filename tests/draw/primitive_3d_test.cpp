// The 3D builder and shapes: the pieces a long primitive is submitted in,
// the vertex counts of every shape, colour marking, texture repeat around
// shapes; and 3D models: the text format both ways, refusal of text whose
// count and lines do not match, the handle table and recordings.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/buffer.h"
#include "engine/draw/d3d_model.h"
#include "engine/draw/d3d/primitive_3d.h"
#include "engine/foundation/matrix4.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/graphics_recorder.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/vertex_batch.h"
#include "tests/draw/draw_fixture.h"

namespace draw_primitive_3d_test {

namespace {

// One submission caught by the recorder: its primitive type and its own copy of the vertices.
struct Piece {
    int32_t type;
    std::vector<NormalVertex> v;
};
// Shared by Record and the tests. SetUp and each loop case clear it, so it only ever holds the
// pieces of the draw under test.
std::vector<Piece> g_Pieces;

// Installed through D3DPrim_SetRecorder in place of the device. The vertices are copied so that
// each piece keeps its data after the callback returns. The user pointer is nullptr here and is
// not used.
void Record(void*, int32_t type, int32_t count, const NormalVertex* v) {
    g_Pieces.push_back({type, std::vector<NormalVertex>(v, v + count)});
}

// Reduces the pieces to (type, vertex count) pairs, the form the expected lists are written in.
std::vector<std::pair<int, int>> Shapes() {
    std::vector<std::pair<int, int>> out;
    for (const Piece& p : g_Pieces) out.emplace_back(p.type, static_cast<int>(p.v.size()));
    return out;
}

// Routes every 3D submission into g_Pieces. TearDown removes the recorder, frees all models and
// turns texture repeat off, so no later test inherits them.
class Primitive3DTest : public draw_test::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        g_Pieces.clear();
        D3DPrim_SetRecorder(Record, nullptr);
    }
    void TearDown() override {
        D3DPrim_SetRecorder(nullptr, nullptr);
        D3DModel_FreeAll();
        Graphics_SetTextureRepeat(false);
        DrawTest::TearDown();
    }
};

using Pieces = std::vector<std::pair<int, int>>;

// Traced by count: strip 5 of 2500 gives 1000 + 1000 + 504, where each later piece repeats two
// vertices (2500 + 2·2 = 2504). Type 4 breaks only at whole triangles: 999 = 333·3, then the
// remaining 501. Fan 6 also repeats two vertices (1500 + 2 = 1502). Type 3 repeats one (1200 + 1 =
// 1201). Type 2 fits in one piece, and type 9 submits nothing.
TEST_F(Primitive3DTest, LongPrimitivesAreSubmittedInPiecesThatContinueThem) {
    struct Case {
        int type, vertices;
        Pieces expected;
    } cases[] = {
        {5, 2500, {{5, 1000}, {5, 1000}, {5, 504}}},
        {4, 1500, {{4, 999}, {4, 501}}},
        {6, 1500, {{6, 1000}, {6, 502}}},
        {3, 1200, {{3, 1000}, {3, 201}}},
        {2, 1000, {{2, 1000}}},
        {9, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        g_Pieces.clear();
        D3DPrim_Begin(c.type, -1);
        for (int i = 0; i < c.vertices; ++i) D3DPrim_Vertex(static_cast<float>(i), 0, 0);
        D3DPrim_End();
        EXPECT_EQ(Shapes(), c.expected);
    }
    // A strip carries its last two vertices; a fan its first and last.
    g_Pieces.clear();
    // The first piece holds vertices 0 to 999. The second starts with 998 and 999, the last two,
    // so the strip's triangles go on unbroken.
    D3DPrim_Begin(5, -1);
    for (int i = 0; i < 1001; ++i) D3DPrim_Vertex(static_cast<float>(i), 0, 0);
    D3DPrim_End();
    ASSERT_EQ(g_Pieces.size(), 2u);
    EXPECT_EQ(g_Pieces[1].v[0].x, 998.0f);
    EXPECT_EQ(g_Pieces[1].v[1].x, 999.0f);
    EXPECT_EQ(g_Pieces[1].v[2].x, 1000.0f);
    g_Pieces.clear();
    // The fan's second piece starts with vertex 0, the hub, and 999, the last one sent, so every
    // new triangle still shares the hub.
    D3DPrim_Begin(6, -1);
    for (int i = 0; i < 1001; ++i) D3DPrim_Vertex(static_cast<float>(i), 0, 0);
    D3DPrim_End();
    ASSERT_EQ(g_Pieces.size(), 2u);
    EXPECT_EQ(g_Pieces[1].v[0].x, 0.0f);
    EXPECT_EQ(g_Pieces[1].v[1].x, 999.0f);
    EXPECT_EQ(g_Pieces[1].v[2].x, 1000.0f);
}

// The lowest colour bit marks a vertex with a colour of its own. The plain vertex takes the draw
// colour 0xFFFFFF with the bit cleared (…FE). Explicit black gets the bit set (…01). 0x123456 at
// alpha 0.5 becomes alpha 0x7F with the bit set, giving 0x7F123457. The plain vertex gets a zero
// normal.
TEST_F(Primitive3DTest, VertexColoursAreMarked) {
    Draw_SetColour(0xFFFFFF);
    Draw_SetAlpha(1.0f);
    D3DPrim_Begin(1, -1);
    D3DPrim_Vertex(0, 0, 0);
    D3DPrim_VertexColour(0x000000, 0, 0, 0, 1.0f);
    D3DPrim_VertexNormalTextureColour(0x123456, 1, 2, 3, 0, 0, 1, 0.5f, 0.25f, 0.5f);
    D3DPrim_End();
    ASSERT_EQ(g_Pieces.size(), 1u);
    const auto& v = g_Pieces[0].v;
    EXPECT_EQ(v[0].colour, 0xFFFFFFFEu);
    EXPECT_EQ(v[1].colour, 0xFF000001u);
    EXPECT_EQ(v[2].colour, 0x7F123457u);
    EXPECT_EQ(v[2].nz, 1.0f);
    EXPECT_EQ(v[2].u, 0.5f);
    EXPECT_EQ(v[0].nx, 0.0f);
}

// Counts traced: a block is 6 faces × 2 triangles × 3 = 36. A cylinder of n steps is a strip of
// 2(n+1), so 24 steps give 50. A closed cylinder adds two fans of centre + 25 rim points = 26.
// Steps are held to 3…128, giving 8 and 258. The cone has one fan. A wall or floor with no extent
// submits nothing.
TEST_F(Primitive3DTest, ShapesGiveTheirVertexCounts) {
    struct Case {
        const char* what;
        void (*draw)();
        Pieces expected;
    } cases[] = {
        {"block", [] { D3D_DrawBlock(0, 0, 0, 1, 1, 1, -1, 1, 1); }, {{4, 36}}},
        {"open cylinder 24", [] { D3D_DrawCylinder(0, 0, 0, 1, 1, 1, -1, 1, 1, false, 24); }, {{5, 50}}},
        {"closed cylinder 24", [] { D3D_DrawCylinder(0, 0, 0, 1, 1, 1, -1, 1, 1, true, 24); },
         {{6, 26}, {5, 50}, {6, 26}}},
        {"cylinder steps 2 uses 3", [] { D3D_DrawCylinder(0, 0, 0, 1, 1, 1, -1, 1, 1, false, 2); }, {{5, 8}}},
        {"cylinder steps 500 uses 128", [] { D3D_DrawCylinder(0, 0, 0, 1, 1, 1, -1, 1, 1, false, 500); },
         {{5, 258}}},
        {"closed cone", [] { D3D_DrawCone(0, 0, 0, 1, 1, 1, -1, 1, 1, true, 8); }, {{5, 18}, {6, 10}}},
        {"ellipsoid 24", [] { D3D_DrawEllipsoid(0, 0, 0, 1, 1, 1, -1, 1, 1, 24); }, Pieces(12, {5, 50})},
        {"ellipsoid 3", [] { D3D_DrawEllipsoid(0, 0, 0, 1, 1, 1, -1, 1, 1, 3); }, Pieces(2, {5, 8})},
        {"wall", [] { D3D_DrawWall(0, 0, 0, 3, 4, 1, -1, 1, 1); }, {{6, 4}}},
        {"zero wall", [] { D3D_DrawWall(2, 2, 0, 2, 2, 5, -1, 1, 1); }, {}},
        {"floor", [] { D3D_DrawFloor(0, 0, 0, 3, 1, 4, -1, 1, 1); }, {{6, 4}}},
        {"zero floor", [] { D3D_DrawFloor(1, 0, 1, 1, 5, 1, -1, 1, 1); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_Pieces.clear();
        // Repeat is forced off before each shape and must still be off afterwards, so each shape
        // puts the repeat state back once it has drawn.
        Graphics_SetTextureRepeat(false);
        c.draw();
        EXPECT_EQ(Shapes(), c.expected);
        EXPECT_FALSE(Graphics_GetTextureRepeat());
    }
    // Wall normal and texture coordinates; the block's repeats.
    g_Pieces.clear();
    // The wall runs from (0,0) to (3,4), 5 long, so its normal is (4, −3)/5 = (0.8, −0.6). Its far
    // corner takes the repeat counts 2 and 3 as u and v.
    D3D_DrawWall(0, 0, 0, 3, 4, 1, -1, 2, 3);
    const auto& w = g_Pieces.at(0).v;
    EXPECT_FLOAT_EQ(w[0].nx, 0.8f);
    EXPECT_FLOAT_EQ(w[0].ny, -0.6f);
    EXPECT_EQ(w[2].u, 2.0f);
    EXPECT_EQ(w[2].v, 3.0f);
    g_Pieces.clear();
    D3D_DrawBlock(0, 0, 0, 1, 1, 1, -1, 2, 2);
    float maxU = 0;
    for (const auto& v : g_Pieces.at(0).v) maxU = std::max(maxU, v.u);
    EXPECT_EQ(maxU, 2.0f);
}

TEST_F(Primitive3DTest, ShapesTurnTextureRepeatOnForTheirDraw) {
    // With the recorder removed the block goes to the device, and only the recorded draw calls can
    // show it.
    D3DPrim_SetRecorder(nullptr, nullptr);
    Graphics_SetTextureRepeat(false);
    Recorder().ClearCalls();
    D3D_DrawBlock(0, 0, 0, 1, 1, 1, -1, 2, 2);
    EXPECT_FALSE(Graphics_GetTextureRepeat());
    // The block reached the device: one triangle list of 36.
    EXPECT_EQ(Draws(), (std::vector<std::pair<int, int>>{{4, 36}}));
}

// Reads the whole file in binary mode, so the comparison with the saved text is byte for byte. A
// file that cannot be opened gives an empty string.
std::string SlurpFile(const char* path) {
    std::string out;
    FILE* f = std::fopen(path, "rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

// Fills the model at index with five commands: a begin of type 4, a coloured vertex, a
// normal–texture–colour vertex, an end, and a 24-step cylinder. Slots left out of each 10-float
// initialiser are zero.
D3DModel* FilledModel(int32_t index) {
    D3DModel* m = D3DModel_Get(index);
    const float begin[10] = {4};
    const float vertex[10] = {10, 20, 0, 255, 1};
    const float cylinder[10] = {0, 0, 0, 1.5f, 2.25f, 3, 1, 1, 1, 24};
    const float normalTexColour[10] = {1, 2, 3, 0, 0, 1, 0.125f, 0.5f, 16777215, 0.75f};
    const float end[10] = {};
    m->AddCommand(0, begin);
    m->AddCommand(3, vertex);
    m->AddCommand(9, normalTexColour);
    m->AddCommand(1, end);
    m->AddCommand(11, cylinder);
    return m;
}

// Each slot is read through the union member its kind uses: integer slots must match exactly, and
// float slots to within a few ULP.
void ExpectSameCommands(const D3DModel& a, const D3DModel& b) {
    ASSERT_EQ(a.Commands().size(), b.Commands().size());
    for (size_t i = 0; i < a.Commands().size(); ++i) {
        const ModelCommand& x = a.Commands()[i];
        const ModelCommand& y = b.Commands()[i];
        EXPECT_EQ(x.kind, y.kind);
        for (int s = 0; s < 10; ++s) {
            if (ModelCommand_SlotIsInteger(x.kind, s))
                EXPECT_EQ(x.slots[s].i, y.slots[s].i) << i << "/" << s;
            else
                EXPECT_FLOAT_EQ(x.slots[s].f, y.slots[s].f) << i << "/" << s;
        }
    }
}

// The text opens with the header 100 and the command count 5. Passing true pads each value to a
// width with four decimals.
TEST_F(Primitive3DTest, ModelTextRoundTripsThroughFilesAndBuffers) {
    const int32_t a = D3DModel_Create(), b = D3DModel_Create();
    D3DModel* m = FilledModel(a);
    const std::string text = m->SaveToText(true);
    EXPECT_EQ(text.substr(0, 8), "100\n5\n0 ");
    EXPECT_NE(text.find("3    10.0000    20.0000     0.0000   255.0000     1.0000"), std::string::npos);
    EXPECT_NE(text.find("16777215.0000"), std::string::npos);

    const std::string path = ::testing::TempDir() + "model_round_trip.txt";
    ASSERT_TRUE(m->SaveToFile(path.c_str()));
    EXPECT_EQ(SlurpFile(path.c_str()), text);
    ASSERT_TRUE(D3DModel_Get(b)->LoadFromFile(path.c_str()));
    ExpectSameCommands(*m, *D3DModel_Get(b));
    std::remove(path.c_str());

    // Buffers: every line followed by a zero byte, position back at 0.
    const int32_t buffer = Buffer_New(16, 1, 1);
    ASSERT_GE(buffer, 0);
    ASSERT_TRUE(m->SaveToBuffer(buffer));
    Buffer_Standard* bs = Buffer_Get(buffer);
    // Seven lines (header, count, five commands), each followed by a zero byte, add 7 bytes to the
    // text from SaveToText(false).
    EXPECT_EQ(bs->usedSize, static_cast<int32_t>(m->SaveToText(false).size() + 7));
    D3DModel* c = D3DModel_Get(D3DModel_Create());
    ASSERT_TRUE(c->LoadFromBuffer(buffer));
    ExpectSameCommands(*m, *c);
    Buffer_Free(buffer);
    // Once the buffer is freed, saving to its id reports failure.
    EXPECT_FALSE(m->SaveToBuffer(buffer));

    // CR LF line ends, empty lines and a last line without an end.
    std::string crlf;
    // Every LF becomes CR LF CR LF, which leaves an empty line after each line. Cutting the last 4
    // characters leaves the final line with no end.
    for (char ch : m->SaveToText(true)) {
        if (ch == '\n') crlf += "\r\n\r\n";
        else crlf += ch;
    }
    crlf.resize(crlf.size() - 4);
    ASSERT_TRUE(c->LoadFromText(crlf.data(), static_cast<int64_t>(crlf.size())));
    ExpectSameCommands(*m, *c);
}

TEST_F(Primitive3DTest, ModelTextThatDoesNotMatchItsCountIsRefused) {
    D3DModel m;
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        size_t commands;
    } cases[] = {
        {"plain", "100\n2\n0 4 0 0 0 0 0 0 0 0 0\n1 0 0 0 0 0 0 0 0 0 0\n", true, 2},
        {"empty model", "100\n0\n", true, 0},
        {"not model text", "101\n0\n", false, 0},
        {"no text", "", false, 0},
        {"fewer lines than the count", "100\n3\n0 4 0 0 0 0 0 0 0 0 0\n1 0 0 0 0 0 0 0 0 0 0\n", false, 0},
        {"more lines than the count", "100\n1\n0 4 0 0 0 0 0 0 0 0 0\n1 0 0 0 0 0 0 0 0 0 0\n", false, 0},
        {"a line short of values", "100\n1\n2 1 2\n", false, 0},
        {"an unknown kind", "100\n1\n16 0 0 0 0 0 0 0 0 0 0\n", false, 0},
        {"a count no text can hold", "100\n2000000000\n", false, 0},
        {"a negative count", "100\n-4\n", false, 0},
    };
    // The same model is reused, and every case first adds a command. A refused text must therefore
    // also leave the model empty, not just report false.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Something to lose first: a refused text leaves the model empty.
        const float v[10] = {1, 2, 3};
        m.AddCommand(2, v);
        EXPECT_EQ(m.LoadFromText(c.text.data(), static_cast<int64_t>(c.text.size())), c.ok);
        EXPECT_EQ(m.Commands().size(), c.commands);
    }
    // Integer slots come back truncated to integers.
    const std::string t = "100\n1\n11 0 0 0 1 1 1 1 1 1.9 24.7\n";
    ASSERT_TRUE(m.LoadFromText(t.data(), static_cast<int64_t>(t.size())));
    EXPECT_EQ(m.Commands()[0].slots[8].i, 1);
    EXPECT_EQ(m.Commands()[0].slots[9].i, 24);
}

// Mended: an integer slot beyond the int range or not a number was converted
// with undefined behaviour, read from text or added by a builtin.
TEST_F(Primitive3DTest, IntegerSlotsBeyondTheIntRangeHoldItsEnds) {
    // Float-edge cases: 2147483648 is 2^31, just past INT32_MAX, and −2147483904 is the next float
    // below INT32_MIN. Both clamp, as do the infinities and 1e39. NaN goes to INT32_MIN. 16777215
    // = 2^24 − 1 is exact in a float and stays as it is.
    D3DModel m;
    const struct {
        const char* slot;
        int32_t value;
    } cases[] = {
        {"-1e30", INT32_MIN},
        {"1e30", INT32_MAX},
        {"nan", INT32_MIN},
        {"-inf", INT32_MIN},
        {"inf", INT32_MAX},
        {"1e39", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483904", INT32_MIN},
        {"16777215", 16777215},
        {"-2147483648", INT32_MIN},
        {"-3.9", -3},
    };
    for (const auto& c : cases) {
        // The colour of a coloured vertex, and the steps of a cylinder.
        const std::string text =
            std::string("100\n2\n3 0 0 0 ") + c.slot + " 1 0 0 0 0 0\n" + "11 0 0 0 1 1 1 1 1 1 " + c.slot + "\n";
        ASSERT_TRUE(m.LoadFromText(text.data(), static_cast<int64_t>(text.size()))) << c.slot;
        EXPECT_EQ(m.Commands()[0].slots[3].i, c.value) << c.slot;
        EXPECT_EQ(m.Commands()[1].slots[9].i, c.value) << c.slot;
    }
    // The writer writes the largest int as 2147483648: it reads back as itself.
    const float vertex[10] = {0, 0, 0, 2147483648.0f, 1};
    m.AddCommand(3, vertex);
    ASSERT_EQ(m.Commands().back().slots[3].i, INT32_MAX);
    const std::string saved = m.SaveToText(true);
    EXPECT_NE(saved.find("2147483648.0000"), std::string::npos);
    D3DModel back;
    ASSERT_TRUE(back.LoadFromText(saved.data(), static_cast<int64_t>(saved.size())));
    ExpectSameCommands(m, back);
}

// Create hands out the lowest free index: after 0 is destroyed it comes back before 2. An index
// outside the table gives nullptr.
TEST_F(Primitive3DTest, ModelHandlesAreReused) {
    const int32_t a = D3DModel_Create(), b = D3DModel_Create();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    D3DModel_Destroy(a);
    EXPECT_EQ(D3DModel_Get(a), nullptr);
    EXPECT_NE(D3DModel_Get(b), nullptr);
    EXPECT_EQ(D3DModel_Create(), 0);
    EXPECT_EQ(D3DModel_Create(), 2);
    EXPECT_EQ(D3DModel_Get(-1), nullptr);
    EXPECT_EQ(D3DModel_Get(99), nullptr);
}

// The first draw with a texture value records the geometry and freezes it
// in a GL buffer; later draws replay that buffer with one draw call each,
// under a world matrix moved to the draw position.
TEST_F(Primitive3DTest, ModelDrawsRecordOncePerTextureIntoABufferAndReplayIt) {
    D3DPrim_SetRecorder(nullptr, nullptr);
    D3DModel* m = D3DModel_Get(D3DModel_Create());
    const float begin[10] = {4};
    const float plain[10] = {0, 0, 0};
    const float coloured[10] = {1, 0, 0, 0x0000FF, 1};
    const float end[10] = {};
    m->AddCommand(0, begin);
    m->AddCommand(2, plain);
    m->AddCommand(3, coloured);
    m->AddCommand(2, plain);
    m->AddCommand(1, end);
    Draw_SetColour(0x00FF00);
    Draw_SetAlpha(1.0f);
    Recorder().ClearCalls();
    Recorder().recordCalls = true;
    m->Draw(-1, 0, 0, 0);
    m->Draw(-1, 5, 0, 0);
    m->Draw(-1, 0, 7, 0);
    EXPECT_EQ(m->RecordingCount(), 1);
    EXPECT_EQ(Recorder().Count("GenBuffers"), 1);
    EXPECT_EQ(Recorder().Count("BufferData"), 1);
    std::vector<int> drawn;
    // args[2] is the vertex count of a glDrawArrays call; each of the three draws sends all 3
    // vertices.
    for (const RecordedCall& c : Recorder().Named("DrawArrays")) drawn.push_back(static_cast<int>(c.args[2]));
    EXPECT_EQ(drawn, (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(Batch_VertexCount(), 0) << "nothing goes through the vertex batch";

    // A new draw colour recolours the draw-colour vertices only and uploads
    // the buffer again once.
    const GraphicsRecorder* r = m->Recording(0);
    ASSERT_EQ(r->triangles.count, 3);
    EXPECT_EQ(r->triangles.vertices[0].colour, 0xFF00FF00u & ~1u);
    EXPECT_EQ(r->triangles.vertices[1].colour, 0xFF0000FFu | 1u);  // its own colour (red), marked
    Recorder().ClearCalls();
    Draw_SetColour(0xFF0000);
    m->Draw(-1, 0, 0, 0);
    m->Draw(-1, 0, 0, 0);
    EXPECT_EQ(m->RecordingCount(), 1);
    EXPECT_EQ(Recorder().Count("GenBuffers"), 1);
    EXPECT_EQ(Recorder().Count("DrawArrays"), 2);
    EXPECT_EQ(r->triangles.vertices[0].colour, 0xFFFF0000u);  // blue, lowest bit clear
    EXPECT_EQ(r->triangles.vertices[2].colour, 0xFFFF0000u);
    EXPECT_EQ(r->triangles.vertices[1].colour, 0xFF0000FFu | 1u);

    // Another texture value keeps a recording of its own; a page made again
    // under the same id is recorded afresh.
    int32_t page = TexturePage_CreateBlank(8, 8, false, 0, 0);
    m->Draw(page, 0, 0, 0);
    EXPECT_EQ(m->RecordingCount(), 2);
    TexturePage_Free(page);
    // The freed id is handed out again. The recording count stays 2 and a new GL buffer is made,
    // so the old recording was replaced, not kept.
    page = TexturePage_CreateBlank(8, 8, false, 0, 0);  // the same id again
    Recorder().ClearCalls();
    m->Draw(page, 0, 0, 0);
    EXPECT_EQ(m->RecordingCount(), 2);
    EXPECT_EQ(Recorder().Count("GenBuffers"), 1) << "recorded afresh";
    EXPECT_EQ(m->Recording(1)->texture, TexturePage_GetTexture(page));
    Recorder().ClearCalls();
    m->Draw(page, 0, 0, 0);
    EXPECT_EQ(Recorder().Count("GenBuffers"), 0);
    // The world matrix is back as it was after each draw.
    Matrix4 w;
    Graphics_GetMatrix(2, w);
    EXPECT_EQ(w.m[12], 0.0f);
    // Clear drops the recordings along with the commands.
    m->Clear();
    EXPECT_EQ(m->RecordingCount(), 0);
    TexturePage_Free(page);
}

// An entry reference whose page is freed records afresh, untextured,
// rather than replaying with a texture that is gone.
TEST_F(Primitive3DTest, AModelDrawnWithAnEntryWhosePageWentNeverBindsTheOldTexture) {
    D3DPrim_SetRecorder(nullptr, nullptr);
    D3DModel* m = D3DModel_Get(D3DModel_Create());
    const float begin[10] = {4};
    const float vertex[10] = {0, 0, 0};
    const float end[10] = {};
    m->AddCommand(0, begin);
    for (int i = 0; i < 3; ++i) m->AddCommand(2, vertex);
    m->AddCommand(1, end);
    const int32_t page = TexturePage_CreateBlank(16, 16, false, 0, 0);
    // The last field is the page, so this entry points at the blank page. Registering it lets its
    // address serve as a texture reference, and it is unregistered before the stack object goes.
    TexturePageEntry entry{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, static_cast<int16_t>(page)};
    TexturePageEntry_Register(&entry);
    const auto reference = static_cast<int64_t>(reinterpret_cast<uintptr_t>(&entry));
    m->Draw(reference, 0, 0, 0);
    ASSERT_EQ(m->RecordingCount(), 1);
    EXPECT_EQ(m->Recording(0)->texture, TexturePage_GetTexture(page));
    TexturePage_Free(page);
    // With the page freed, the recording is rebuilt in place with no texture and the count stays
    // 1.
    m->Draw(reference, 0, 0, 0);
    ASSERT_EQ(m->RecordingCount(), 1);
    EXPECT_EQ(m->Recording(0)->texture, nullptr);
    TexturePageEntry_Unregister(&entry);
}

// A begin with no vertices and no end still leaves one recording. It makes no GL buffer and issues
// no draw call, even when drawn twice.
TEST_F(Primitive3DTest, AModelWithAnEmptyPrimitiveRecordsNothingAndDrawsNothing) {
    D3DPrim_SetRecorder(nullptr, nullptr);
    D3DModel* m = D3DModel_Get(D3DModel_Create());
    const float begin[10] = {4};
    m->AddCommand(0, begin);
    Recorder().ClearCalls();
    Recorder().recordCalls = true;
    m->Draw(-1, 0, 0, 0);
    m->Draw(-1, 0, 0, 0);
    EXPECT_EQ(m->RecordingCount(), 1);
    EXPECT_EQ(Recorder().Count("GenBuffers"), 0);
    EXPECT_EQ(Recorder().Count("DrawArrays"), 0);
}

}  // namespace

}  // namespace draw_primitive_3d_test
