/*
 * Drives the primitive builder through its script builtins and checks what reaches the vertex
 * batch. It covers which vertex counts make a primitive for each kind, the cap on stored vertices,
 * the colour, depth and UVs of each vertex, and how the texture argument of
 * draw_primitive_begin_texture is resolved. Each test calls a begin builtin, then the draw_vertex
 * family, then draw_primitive_end, and reads the pending vertices back with Pending before
 * anything flushes them. The fixture resets the builder and batch and sets alpha 1 and colour
 * 0x102030, so every test starts from the same drawing state.
 */
#include "engine/draw/primitive_builder/primitive_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gfx/graphics_core.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/vertex_batch.h"
#include "tests/draw/recording_builtin_fixture.h"

namespace draw_primitive_builder_test {

namespace {

using namespace drawtest;

class PrimitiveBuilderTest : public DrawBuiltinTest {
protected:
    void SetUp() override {
        DrawBuiltinTest::SetUp();
        DrawPrim_Reset();
        Batch_Reset();
        Draw_SetAlpha(1.0f);
        Draw_SetColour(0x102030u);
    }
    void TearDown() override {
        // Entries are unregistered before their pages are freed, so no registered entry is left on
        // a freed page. The entry objects themselves go later, when owned_ is destroyed with the
        // fixture.
        for (const TexturePageEntry* e : entries_) TexturePageEntry_Unregister(e);
        for (int32_t page : pages_) TexturePage_Free(page);
        DrawPrim_Reset();
        DrawBuiltinTest::TearDown();
    }

    // A blank page of w x h texels.
    int32_t Page(int32_t w, int32_t h) {
        const int32_t id = TexturePage_CreateBlank(w, h, false, 0, 0);
        pages_.push_back(id);
        return id;
    }
    // An issued entry on a page: the image at (x, y) of cw x ch.
    const TexturePageEntry* Entry(int32_t page, int16_t x, int16_t y, int16_t cw, int16_t ch) {
        // The entry lives on the heap in owned_, so its address stays fixed while it is
        // registered. Registering it is what lets draw_primitive_begin_texture accept the pointer;
        // the unregistered stray entry in a later test is refused.
        auto* e = new TexturePageEntry{x, y, cw, ch, 0, 0, cw, ch, cw, ch, static_cast<int16_t>(page)};
        owned_.emplace_back(e);
        TexturePageEntry_Register(e);
        entries_.push_back(e);
        return e;
    }
    static ScriptValue EntryValue(const TexturePageEntry* e) {
        ScriptValue v;
        // The const_cast only fits setPointer's parameter; the script value carries the entry's
        // address as a pointer-kind value.
        v.setPointer(const_cast<TexturePageEntry*>(e));
        return v;
    }
    // The vertices pending in the batch.
    static std::vector<BatchVertex> Pending() {
        // Copies the pending vertices so later flushes or resets of the batch cannot change what
        // the test checks. An empty batch gives an empty vector without reading Batch_Memory.
        std::vector<BatchVertex> out(static_cast<size_t>(Batch_VertexCount()));
        if (!out.empty()) std::memcpy(out.data(), Batch_Memory(), out.size() * sizeof(BatchVertex));
        return out;
    }

    std::vector<int32_t> pages_;
    std::vector<const TexturePageEntry*> entries_;
    std::vector<std::unique_ptr<TexturePageEntry>> owned_;
};

TEST_F(PrimitiveBuilderTest, EachKindDrawsWhenItHasOnePrimitiveAndHandsOverEveryVertex) {
    struct Case {
        int kind;
        int vertices;
        int primitives;
    };
    // Each case holds a kind, a vertex count and the primitives expected. For example, kind 2 with
    // 5 vertices and kind 4 with 7 both give 2, so a leftover vertex does not block drawing. Kind
    // 6 with 6 gives 4, and kinds 7 and 0 give none for any count.
    const Case cases[] = {
        {1, 0, 0}, {1, 1, 1}, {2, 1, 0}, {2, 5, 2}, {3, 1, 0}, {3, 2, 1}, {4, 2, 0},
        {4, 7, 2}, {5, 2, 0}, {5, 3, 1}, {6, 2, 0}, {6, 6, 4}, {7, 9, 0}, {0, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.vertices << " vertices");
        // Resetting per case keeps the vertex counts of earlier cases out of this one.
        Batch_Reset();
        EXPECT_EQ(DrawPrim_PrimitiveCount(c.kind, c.vertices), c.primitives);
        Call("draw_primitive_begin", {R(c.kind)});
        // Vertex i is placed at (i, 2i), so the last pending vertex identifies how many arrived.
        for (int i = 0; i < c.vertices; ++i) Call("draw_vertex", {R(i), R(2 * i)});
        Call("draw_primitive_end");
        // Every vertex goes over, also one that forms no primitive.
        EXPECT_EQ(Batch_VertexCount(), c.primitives > 0 ? c.vertices : 0);
        if (c.primitives > 0) {
            EXPECT_EQ(Batch_Kind(), c.kind);
            const std::vector<BatchVertex> v = Pending();
            // For kind 4 with 7 vertices the last pending vertex must be (6, 12), which shows that
            // none was dropped or reordered.
            EXPECT_EQ(v.back().x, static_cast<float>(c.vertices - 1));
            EXPECT_EQ(v.back().y, static_cast<float>(2 * (c.vertices - 1)));
        }
    }
}

TEST_F(PrimitiveBuilderTest, KeepsTheFirst1001VerticesAndAnEndWithoutBeginDrawsThemAgain) {
    Call("draw_primitive_begin", {R(BATCH_POINT_LIST)});
    // 1005 vertices go in. The batch count of 1001 with a last x of 1000 shows that the first
    // vertices are kept and vertices 1001 to 1004 are dropped.
    for (int i = 0; i < 1005; ++i) Call("draw_vertex", {R(i), R(0)});
    EXPECT_EQ(DrawPrim_VertexCount(), kPrimitiveBuilderCapacity);
    Call("draw_primitive_end");
    ASSERT_EQ(Batch_VertexCount(), 1001);
    EXPECT_EQ(Pending().back().x, 1000.0f);
    Batch_Reset();
    // A second end with no begin between sends the same 1001 vertices again, so end leaves the
    // builder's vertices in place. The batch reset just before it makes the count start from zero.
    Call("draw_primitive_end");
    ASSERT_EQ(Batch_VertexCount(), 1001);
    EXPECT_EQ(Pending().front().x, 0.0f);
    EXPECT_EQ(Pending().back().x, 1000.0f);
}

TEST_F(PrimitiveBuilderTest, VerticesCarryTheDrawColourOrTheirOwnAndTheDrawingDepth) {
    // With 3D mode on and depth 25, every vertex's z must be 25. The draw alpha 0.5 applies to
    // vertices that take the draw colour.
    Graphics_Set3DMode(true);
    Graphics_SetDepth(25.0f);
    Draw_SetAlpha(0.5f);
    Draw_SetColour(0x102030u);
    Call("draw_primitive_begin", {R(BATCH_POINT_LIST)});
    Call("draw_vertex", {R(1), R(2)});
    Call("draw_vertex_colour", {R(3), R(4), R(0xAABBCCDD), R(1.0)});
    Call("draw_vertex_color", {R(5), R(6), R(0x0000FF), R(0.25)});
    Call("draw_vertex_texture", {R(7), R(8), R(0.5), R(0.75)});
    Call("draw_vertex_texture_colour", {R(9), R(10), R(0.25), R(1), R(0x00FF00), R(2.0)});
    Call("draw_primitive_end");
    // Leaving 3D mode flushes the batch: the pending vertices are read first.
    const std::vector<BatchVertex> v = Pending();
    Graphics_SetDepth(0.0f);
    Graphics_Set3DMode(false);
    ASSERT_EQ(v.size(), 5u);
    // The top byte is alpha × 255 truncated: 0.5 gives 127 (0x7F), 0.25 gives 63.75, read as 0x3F,
    // and 2.0 is clamped to 0xFF. Only the low 24 bits of a given colour survive, so 0xAABBCCDD at
    // alpha 1 becomes 0xFFBBCCDD. Vertices without their own colour take 0x102030 at the draw
    // alpha.
    const uint32_t colours[] = {0x7F102030u, 0xFFBBCCDDu, 0x3F0000FFu, 0x7F102030u, 0xFF00FF00u};
    // Vertices without texture coordinates get u = v = 0. With no texture bound, the given UVs
    // pass through unchanged.
    const float us[] = {0, 0, 0, 0.5f, 0.25f}, vs[] = {0, 0, 0, 0.75f, 1.0f};
    for (size_t i = 0; i < v.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i].colour, colours[i]);
        EXPECT_EQ(v[i].u, us[i]);
        EXPECT_EQ(v[i].v, vs[i]);
        // The x arguments were 1, 3, 5, 7 and 9, that is 2i + 1 for vertex i.
        EXPECT_EQ(v[i].x, static_cast<float>(2 * i + 1));
        EXPECT_EQ(v[i].z, 25.0f);
    }
}

TEST_F(PrimitiveBuilderTest, AnEntryMapsZeroToOneOntoItsImageAndAPageIdLeavesUVsAlone) {
    const int32_t page = Page(128, 64);
    // The image is 20 × 10 texels at (32, 16) on a 128 × 64 page.
    const TexturePageEntry* e = Entry(page, 32, 16, 20, 10);
    GLTexture* texture = TexturePage_GetTexture(page);

    Call("draw_primitive_begin_texture", {R(BATCH_TRIANGLE_STRIP), EntryValue(e)});
    Call("draw_vertex_texture", {R(0), R(0), R(0), R(0)});
    Call("draw_vertex_texture", {R(1), R(0), R(1), R(0)});
    Call("draw_vertex_texture_colour", {R(1), R(1), R(1), R(1), R(0xFFFFFF), R(1)});
    Call("draw_primitive_end");
    std::vector<BatchVertex> v = Pending();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(Batch_Texture(), texture);
    // An entry maps 0..1 onto its image: u = (32 + u × 20) / 128 and v = (16 + v × 10) / 64. So
    // (0, 0) gives (0.25, 0.25) and (1, 1) gives (52/128, 26/64).
    EXPECT_FLOAT_EQ(v[0].u, 32.0f / 128);
    EXPECT_FLOAT_EQ(v[0].v, 16.0f / 64);
    EXPECT_FLOAT_EQ(v[1].u, 52.0f / 128);
    // The bottom-right corner of the image, not of the page.
    EXPECT_FLOAT_EQ(v[2].u, 52.0f / 128);
    EXPECT_FLOAT_EQ(v[2].v, 26.0f / 64);

    Batch_Reset();
    // A page id selects the same page texture as the entry but leaves the UVs untouched, so 0.5
    // and 0.25 reach the vertex as given.
    Call("draw_primitive_begin_texture", {R(BATCH_TRIANGLE_LIST), R(page)});
    for (int i = 0; i < 3; ++i) Call("draw_vertex_texture", {R(i), R(0), R(0.5), R(0.25)});
    Call("draw_primitive_end");
    v = Pending();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(Batch_Texture(), texture);
    EXPECT_EQ(v[0].u, 0.5f);
    EXPECT_EQ(v[0].v, 0.25f);
    // The next begin forgets the entry for both builders.
    EXPECT_EQ(PrimitiveTexture_Current().entry, nullptr);
}

TEST_F(PrimitiveBuilderTest, TheSurfaceTextureValueNamesItsPage) {
    const int32_t surface = static_cast<int32_t>(CallReal("surface_create", {R(16), R(16)}));
    ScriptValue texture = Call("surface_get_texture", {R(surface)});
    // The surface's texture value resolves to its page's texture. Because u = 1 stays 1, the value
    // is treated like a page id, not an entry, and no report is raised.
    Call("draw_primitive_begin_texture", {R(BATCH_POINT_LIST), texture});
    Call("draw_vertex_texture", {R(0), R(0), R(1), R(1)});
    Call("draw_primitive_end");
    EXPECT_EQ(Batch_Texture(), TexturePage_GetTexture(Surface_GetTexture(surface)));
    EXPECT_EQ(Pending()[0].u, 1.0f);
    EXPECT_FALSE(AnyReport());
}

TEST_F(PrimitiveBuilderTest, UntexturedBeginsDrawWithoutATexture) {
    const int32_t page = Page(8, 8);
    // Leave a texture in the batch's record, then draw untextured.
    Call("draw_primitive_begin_texture", {R(BATCH_POINT_LIST), R(page)});
    Call("draw_vertex", {R(0), R(0)});
    Call("draw_primitive_end");
    // Flushing empties the batch, so the null texture checked below must come from the untextured
    // begins that follow.
    Batch_Flush();
    // -1, as a real or as the pointer-kind value of a missing surface's texture.
    ScriptValue none = Call("surface_get_texture", {R(12345)});
    // The check confirms that the loop tries a pointer-kind value as well as the real -1.
    ASSERT_TRUE(none.is(ValueKind::Pointer));
    for (const ScriptValue& texture : {R(-1), none}) {
        Call("draw_primitive_begin_texture", {R(BATCH_POINT_LIST), texture});
        Call("draw_vertex_texture", {R(0), R(0), R(0.5), R(0.5)});
        Call("draw_primitive_end");
        // Both forms of "none" give no texture and keep the raw u of 0.5.
        EXPECT_EQ(Batch_Texture(), nullptr);
        EXPECT_EQ(Pending().back().u, 0.5f);
    }
    Call("draw_primitive_begin", {R(BATCH_POINT_LIST)});
    Call("draw_vertex", {R(0), R(0)});
    Call("draw_primitive_end");
    EXPECT_EQ(Batch_Texture(), nullptr);
    EXPECT_FALSE(AnyReport());
}

TEST_F(PrimitiveBuilderTest, ValuesThatNameNoTextureAreRefusedWithoutBeingUsedAsAddresses) {
    const int32_t page = Page(8, 8);
    // The stray entry has the same shape as a registered one but is never registered, so only
    // registration can tell the two apart.
    TexturePageEntry stray{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, static_cast<int16_t>(page)};
    ScriptValue strayValue;
    strayValue.setPointer(&stray);
    const std::vector<ScriptValue> wrong = {
        R(page + 5),                    // no page behind it
        R(-2),                          // negative, not the "none" value
        R(20000),                       // large enough to claim to be an entry
        R(static_cast<double>(0x7FFF0000DEAD0ull)),  // an address nobody issued
        strayValue,                     // a real entry this layer never issued
    };
    for (const ScriptValue& value : wrong) {
        SCOPED_TRACE(testing::Message() << "value " << value.i64);
        // The error state is reset each time, so each report and abort flag comes from this value
        // alone.
        Error_ResetState();
        Batch_Reset();
        Call("draw_primitive_begin_texture", {R(BATCH_POINT_LIST), value});
        EXPECT_TRUE(Reported("Illegal texture supplied.")) << calltest::LastReport();
        EXPECT_TRUE(Error_State().aborting) << "the error is fatal";
        // Even after the fatal report, the vertex and end calls still draw untextured with raw
        // UVs. This shows the refused value was never turned into a texture or an entry.
        Call("draw_vertex_texture", {R(0), R(0), R(0.5), R(0.5)});
        Call("draw_primitive_end");
        EXPECT_EQ(Batch_Texture(), nullptr);
        EXPECT_EQ(Pending().back().u, 0.5f);
    }
}

TEST_F(PrimitiveBuilderTest, AnEntryWhosePageWentDrawsUntexturedWithoutDividingByItsSize) {
    const int32_t page = Page(16, 16);
    const TexturePageEntry* e = Entry(page, 4, 4, 8, 8);
    // The entry stays registered while its page is freed.
    TexturePage_Free(page);
    Call("draw_primitive_begin_texture", {R(BATCH_POINT_LIST), EntryValue(e)});
    Call("draw_vertex_texture", {R(0), R(0), R(1), R(1)});
    Call("draw_primitive_end");
    EXPECT_FALSE(AnyReport());
    EXPECT_EQ(Batch_Texture(), nullptr);
    const BatchVertex v = Pending().back();
    // Finite UVs show that the freed page's size was not used as a divisor.
    EXPECT_TRUE(std::isfinite(v.u) && std::isfinite(v.v));
}

}  // namespace

}  // namespace draw_primitive_builder_test
