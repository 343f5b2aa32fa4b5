#include "engine/gfx/texture_page_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/vertex_batch.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace gfx_texture_page_draw_test {

namespace {

class TexturePageDrawTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = MainConsole;
        MainConsole = &console_;
        RecordingDevice_Start();
        // A 64 x 32 page on a texture of the same size: texel sizes 1/64, 1/32.
        page_ = TexturePage_CreateBlank(64, 32, false, 0, 0);
        entry_ = TexturePageEntry{8, 4, 24, 16, 4, 2, 24, 16, 32, 20, static_cast<int16_t>(page_)};
        Draw_SetAlpha(1.0f);
        Batch_Flush();
        Recorder().ClearCalls();
    }
    void TearDown() override {
        Graphics_SetCornerId(false);
        EngineTest::TearDown();
        RecordingDevice_Stop();
        MainConsole = saved_;
    }
    // The vertices the batch holds now.
    static std::vector<BatchVertex> Pending() {
        const auto* v = reinterpret_cast<const BatchVertex*>(Batch_Memory());
        return std::vector<BatchVertex>(v, v + Batch_VertexCount());
    }
    static std::vector<std::pair<float, float>> Positions(const std::vector<BatchVertex>& v) {
        std::vector<std::pair<float, float>> out;
        for (const BatchVertex& b : v) out.emplace_back(b.x, b.y);
        return out;
    }

    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
    int32_t page_ = -1;
    TexturePageEntry entry_{};
};

using XY = std::vector<std::pair<float, float>>;

TEST_F(TexturePageDrawTest, EntriesDrawAsIfUncroppedWithTheirOffsets) {
    // x offset 4, crop width 24, full width 32; drawn at (100, 50) about
    // (16, 16): x from 88 to 112, y from 50 - 14 = 36 to 52.
    ASSERT_TRUE(TexturePageEntry_DrawExt(&entry_, 0xFFFFFF, 16, 16, 100, 50, 1, 1, 0, 1));
    const auto v = Pending();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(Positions(v), (XY{{88, 36}, {112, 36}, {112, 52}, {112, 52}, {88, 52}, {88, 36}}));
    // The source rectangle (8, 4, 24, 16) on the page.
    EXPECT_FLOAT_EQ(v[0].u, 8.0f / 64);
    EXPECT_FLOAT_EQ(v[0].v, 4.0f / 32);
    EXPECT_FLOAT_EQ(v[2].u, 32.0f / 64);
    EXPECT_FLOAT_EQ(v[2].v, 20.0f / 32);
    Batch_Reset();
    // The plain draw puts the frame's top-left at (x + xoff, y + yoff).
    ASSERT_TRUE(TexturePageEntry_Draw(&entry_, 10, 20));
    EXPECT_EQ(Positions(Pending())[0], std::make_pair(14.0f, 22.0f));
    EXPECT_EQ(Positions(Pending())[2], std::make_pair(38.0f, 38.0f));
}

TEST_F(TexturePageDrawTest, RotationTurnsCornersAboutThePivot) {
    const float a = 3.14159265f / 2;  // a quarter turn
    ASSERT_TRUE(TexturePage_DrawExt(page_, 0xFFFFFF, 0, 0, 10, 10, 1, 1, a, 1));
    const auto v = Pending();
    // (dx, dy) goes to (x + dx cos a + dy sin a, y - dx sin a + dy cos a).
    const XY expected = {{10, 10}, {10, -54}, {42, -54}, {42, -54}, {42, 10}, {10, 10}};
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_NEAR(v[i].x, expected[i].first, 1e-3) << i;
        EXPECT_NEAR(v[i].y, expected[i].second, 1e-3) << i;
    }
}

TEST_F(TexturePageDrawTest, DrawPartClipsToTheCroppedImage) {
    struct Case {
        const char* what;
        float left, top, width, height;
        XY corners;  // top-left, top-right, bottom-left, top-right, bottom-right, bottom-left
    };
    const Case cases[] = {
        // Left 0 with x offset 4: the quad moves 4 right and is 4 narrower;
        // top 0 with y offset 2 likewise downwards.
        {"starts before the crop", 0, 0, 16, 10, {{104, 52}, {116, 52}, {104, 60}, {116, 52}, {116, 60}, {104, 60}}},
        {"inside", 8, 4, 8, 4, {{100, 50}, {108, 50}, {100, 54}, {108, 50}, {108, 54}, {100, 54}}},
        // Past the right edge: only the 24 - 20 = 4 columns left of the crop.
        {"runs past the crop", 24, 2, 16, 4, {{100, 50}, {104, 50}, {100, 54}, {104, 50}, {104, 54}, {100, 54}}},
        {"wholly right of the crop", 40, 0, 8, 8, {}},
        {"wholly below the crop", 0, 30, 8, 8, {}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(TexturePageEntry_DrawPart(&entry_, 0xFFFFFF, c.left, c.top, c.width, c.height, 100, 50, 1, 1, 0, 1))
            << c.what;
        EXPECT_EQ(Positions(Pending()), c.corners) << c.what;
        Batch_Reset();
    }
    // UVs of the inside case: columns 4.. of the crop, rows 2.. of it.
    TexturePageEntry_DrawPart(&entry_, 0xFFFFFF, 8, 4, 8, 4, 100, 50, 1, 1, 0, 1);
    EXPECT_FLOAT_EQ(Pending()[0].u, (8.0f + 4) / 64);
    EXPECT_FLOAT_EQ(Pending()[0].v, (4.0f + 2) / 32);
    EXPECT_FALSE(TexturePageEntry_DrawPart(nullptr, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1));
}

TEST_F(TexturePageDrawTest, ColoursInlineOrByCorner) {
    struct Case {
        const char* what;
        void (*draw)(int32_t page, TexturePageEntry* e);
        std::vector<uint32_t> colours;  // of the six vertices
    };
    const Case cases[] = {
        {"inline colour, alpha truncated", [](int32_t p, TexturePageEntry*) { TexturePage_DrawExt(p, 0x112233, 0, 0, 0, 0, 1, 1, 0, 0.5f); },
         std::vector<uint32_t>(6, 0x7F112233u)},
        {"inline colour drops the colour's own alpha",
         [](int32_t p, TexturePageEntry*) { TexturePage_DrawPart(p, 0xAB112233u, 0, 0, 1, 1, 0, 0, 1, 1, 0, 2.0f); },
         std::vector<uint32_t>(6, 0xFF112233u)},
        {"four colours, alpha truncated",
         [](int32_t p, TexturePageEntry*) { TexturePage_DrawGeneral(p, 1, 2, 3, 4, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0.5f); },
         {0x7F000001u, 0x7F000002u, 0x7F000003u, 0x7F000003u, 0x7F000004u, 0x7F000001u}},
        {"four colours on an entry, alpha rounded",
         [](int32_t, TexturePageEntry* e) { TexturePageEntry_DrawGeneral(e, 1, 2, 3, 4, 4, 2, 8, 8, 0, 0, 1, 1, 0, 0.5f); },
         {0x80000001u, 0x80000002u, 0x80000003u, 0x80000003u, 0x80000004u, 0x80000001u}},
        {"corner colours of an entry", [](int32_t, TexturePageEntry* e) { TexturePageEntry_DrawExt(e, 0x00FF00, 0, 0, 0, 0, 1, 1, 0, 1); },
         std::vector<uint32_t>(6, 0xFF00FF00u)},
    };
    for (const Case& c : cases) {
        c.draw(page_, &entry_);
        std::vector<uint32_t> colours;
        for (const BatchVertex& v : Pending()) colours.push_back(v.colour);
        EXPECT_EQ(colours, c.colours) << c.what;
        Batch_Reset();
    }
    // With the corner id option the corners carry their number.
    Graphics_SetCornerId(true);
    TexturePageEntry_DrawExt(&entry_, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1);
    std::vector<uint32_t> colours;
    for (const BatchVertex& v : Pending()) colours.push_back(v.colour);
    EXPECT_EQ(colours, (std::vector<uint32_t>{0xFFFEFFFEu, 0xFFFEFFFFu, 0xFFFFFFFEu, 0xFFFFFFFEu, 0xFFFFFFFFu,
                                              0xFFFEFFFEu}));
}

TEST_F(TexturePageDrawTest, PagesOfSizeZeroDrawEightByEight) {
    const int32_t empty = TexturePage_CreateBlank(0, 0, false, 0, 0);
    ASSERT_TRUE(TexturePage_DrawExt(empty, 0xFFFFFF, 0, 0, 5, 5, 1, 1, 0, 1));
    EXPECT_EQ(Positions(Pending())[2], std::make_pair(13.0f, 13.0f));
    EXPECT_EQ(TexturePage_Get(empty)->width, 8);
    EXPECT_FLOAT_EQ(TexturePage_Get(empty)->texelWidth, 0.125f);
    EXPECT_FALSE(TexturePage_DrawExt(-3, 0, 0, 0, 0, 0, 1, 1, 0, 1));
    EXPECT_FALSE(TexturePage_Draw(page_ + 100, 0, 0));
}

TEST_F(TexturePageDrawTest, PageTilesAreOneDrawEach) {
    struct Case {
        const char* what;
        bool ht, vt;
        float x, y, sx;
        int draws;
    };
    // A 64 x 32 page over a 100 x 50 area at (0, 0).
    const Case cases[] = {
        {"horizontal", true, false, 10, 0, 1, 3},   // columns at -54, 10, 74
        {"vertical", false, true, 0, 5, 1, 3},      // rows at -27, 5, 37
        {"both", true, true, 10, 5, 1, 9},
        {"neither", false, false, 10, 5, 1, 1},
        {"half scale", true, false, 0, 0, 0.5f, 5},  // 32-wide tiles: -32, 0, 32, 64, 96
        {"tiles of width 0", true, false, 0, 0, 0.01f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(TexturePage_DrawTiled(page_, c.ht, c.vt, 255, 0, 0, c.x, c.y, c.sx, 1, 0, 0, 100, 50, 1)) << c.what;
        Batch_Flush();
        EXPECT_EQ(Recorder().Count("DrawArrays"), c.draws) << c.what;
        Recorder().ClearCalls();
    }
    // Red in the lowest byte, as in every other draw of the family.
    TexturePage_DrawTiled(page_, false, false, 255, 0, 0, 0, 0, 1, 1, 0, 0, 10, 10, 1);
    EXPECT_EQ(Pending()[0].colour, 0xFF0000FFu);
}

TEST_F(TexturePageDrawTest, EntryTilesCoverTheVisibleArea) {
    Graphics_SetViewArea(0, 0, 100, 50, 0);
    Graphics_InvalidateVisibleBounds();
    // Neither direction: exactly one frame, with the origin shift.
    EXPECT_TRUE(TexturePageEntry_DrawTiled(&entry_, false, false, 0xFFFFFF, 16, 16, 100, 50, 1, 1, 1));
    EXPECT_EQ(Positions(Pending())[0], std::make_pair(88.0f, 36.0f));
    Batch_Reset();
    EXPECT_FALSE(TexturePageEntry_DrawTiled(&entry_, true, true, 0xFFFFFF, 0, 0, 0, 0, 0, 1, 1));
    EXPECT_FALSE(TexturePageEntry_DrawTiled(nullptr, true, true, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 1));
    EXPECT_EQ(Batch_VertexCount(), 0);
    // Tiled both ways: tiles of 32 x 20 starting one step before the view.
    ASSERT_TRUE(TexturePageEntry_DrawTiled(&entry_, true, true, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 1));
    const auto v = Pending();
    ASSERT_EQ(v.size() % 6, 0u);
    const size_t tiles = v.size() / 6;
    EXPECT_GE(tiles, 4u * 3u);
    // First tile: bottom-left, top-left, top-right, top-right, bottom-right, bottom-left.
    const float left = -32 + 4, top = -20 + 2;
    EXPECT_EQ(Positions(std::vector<BatchVertex>(v.begin(), v.begin() + 6)),
              (XY{{left, top + 16}, {left, top}, {left + 24, top}, {left + 24, top}, {left + 24, top + 16},
                  {left, top + 16}}));
}

TEST_F(TexturePageDrawTest, TinyScalesAndFarPositionsStayBounded) {
    Graphics_SetViewArea(0, 0, 1000, 1000, 0);
    Graphics_InvalidateVisibleBounds();
    Recorder().recordCalls = false;
    EXPECT_TRUE(TexturePageEntry_DrawTiled(&entry_, true, true, 0xFFFFFF, 0, 0, 0, 0, 0.0001f, 0.0001f, 1));
    Batch_Flush();
    EXPECT_LE(Recorder().drawnVertices, static_cast<uint64_t>(kTiledDrawMaxTiles) * 6);
    EXPECT_GT(Recorder().drawnVertices, 0u);
    Recorder().ClearCalls();
    // Far positions and areas: no overflow, a bounded number of draws.
    EXPECT_TRUE(TexturePage_DrawTiled(page_, true, true, 0, 0, 0, 1e30f, -1e30f, 1, 1, -1e9f, -1e9f, 2e9f, 2e9f, 1));
    Batch_Flush();
    EXPECT_LE(Recorder().drawCalls, static_cast<uint64_t>(kTiledDrawMaxTiles));
    EXPECT_TRUE(TexturePage_DrawTiled(page_, true, true, 0, 0, 0, NAN, 0, 1, 1, 0, 0, 100, 100, 1));
    Recorder().recordCalls = true;
}

}  // namespace

}  // namespace gfx_texture_page_draw_test
