// The sprite draw family on the recording device: which frame each variant
// draws, culling against the visible rectangle, and the vertices of the
// general, stretched, part, general-part, four-corner and tiled draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/draw/sprite_instance_reader.h"
#include "engine/foundation/game_header.h"
#include "engine/gfx/c_bitmap32.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/graphics_hooks.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/vertex_batch.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace assets_sprite_draw_test {

namespace {

// Instances stand in as addresses; the reader looks their values up here.
std::map<const void*, SpriteInstanceState> g_Instances;
// operator[] inserts a default state for an address never registered, so an unknown instance reads
// as default values rather than failing.
void FakeReader(CInstance* i, SpriteInstanceState* out) { *out = g_Instances[i]; }

class SpriteDrawTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The real console is saved here and restored in TearDown, so error text lands in
        // console_.text for the tests to compare.
        saved_ = MainConsole;
        MainConsole = &console_;
        // A 640 x 480 recording device, matching the visible bounds set below.
        RecordingDevice_Start(640, 480);
        console_.text.clear();
        // Four 16 x 16 frames side by side on a 64 x 16 page.
        page_ = TexturePage_CreateBlank(64, 16, false, 0, 0);
        // Frame i sits at texel x 16 * i, so a quad's left u times 64 / 16 recovers i in FrameOf.
        for (int16_t i = 0; i < 4; ++i)
            entries_[i] = TexturePageEntry{static_cast<int16_t>(16 * i), 0, 16, 16, 0, 0, 16, 16, 16, 16,
                                           static_cast<int16_t>(page_)};
        sprite_.width = sprite_.height = 16;
        sprite_.xOrigin = sprite_.yOrigin = 8;
        sprite_.frameCount = 4;
        sprite_.name = "spr_quad";
        for (auto& e : entries_) sprite_.frames.push_back(&e);
        sprite_.ComputeCullRadius();  // ceil(sqrt(128)) = 12
        // The whole 640 x 480 view is visible; the culling cases measure against its left edge at
        // 0.
        Graphics_SetVisibleBounds(0, 0, 640, 480, 0);
        Draw_SetAlpha(1.0f);
        // Draws that take an instance read its state through FakeReader and g_Instances instead of
        // from a real instance.
        Sprite_SetInstanceReader(FakeReader);
        // Starts each test with an empty batch, so Pending holds only this test's vertices.
        Batch_Flush();
    }
    // Culling, 3D mode, format2 and the instance reader are global, and each is put back so later
    // tests see the defaults.
    void TearDown() override {
        EngineTest::TearDown();
        Sprite_SetCullingSkipped(false);
        Graphics_Set3DMode(false);
        Header_StateForLoad().format2 = false;
        Draw_InstallSpriteInstanceReader();
        g_Instances.clear();
        RecordingDevice_Stop();
        MainConsole = saved_;
    }
    // Copies the vertices still waiting in the batch, before any flush sends them to the device.
    static std::vector<BatchVertex> Pending() {
        const auto* v = reinterpret_cast<const BatchVertex*>(Batch_Memory());
        return std::vector<BatchVertex>(v, v + Batch_VertexCount());
    }
    // The frame a quad shows, from its left texture coordinate.
    static int FrameOf(const std::vector<BatchVertex>& v) { return static_cast<int>(v.at(0).u * 64.0f / 16.0f + 0.5f); }
    // An instance is just a distinct address inside instanceTags_, picked by the map's size, so at
    // most 8 can be live before g_Instances is cleared.
    CInstance* Instance(const SpriteInstanceState& s) {
        CInstance* i = reinterpret_cast<CInstance*>(&instanceTags_[g_Instances.size()]);
        g_Instances[i] = s;
        return i;
    }

    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
    int32_t page_ = -1;
    TexturePageEntry entries_[4]{};
    CSprite sprite_;
    char instanceTags_[8]{};
};

TEST_F(SpriteDrawTest, EachVariantPicksItsFrame) {
    struct Case {
        float index;
        int general;   // SpriteDraw: floor, truncate, wrap
        int instance;  // DrawInstance: truncate, wrap
    };
    // Traced: -0.5 floors to -1 and wraps to 3 for SpriteDraw but truncates to 0 for the instance
    // draws; -4.2 floors to -5, wrapping to 3, and truncates to -4, wrapping to 0; 5.0 wraps to 1
    // in both.
    for (const Case& c : {Case{-0.5f, 3, 0}, Case{5.0f, 1, 1}, Case{2.9f, 2, 2}, Case{-4.2f, 3, 0}}) {
        SpriteDraw(&sprite_, 0xFFFFFF, c.index, 100, 100, 1, 1, 0, 1);
        EXPECT_EQ(FrameOf(Pending()), c.general) << "SpriteDraw " << c.index;
        // Reset between draws so that each Pending holds a single quad.
        Batch_Reset();
        SpriteInstanceState st;
        st.imageIndex = c.index;
        st.x = st.y = 100;
        sprite_.DrawInstance(Instance(st));
        EXPECT_EQ(FrameOf(Pending()), c.instance) << "DrawInstance " << c.index;
        Batch_Reset();
        sprite_.DrawInstanceSimple(Instance(st));
        EXPECT_EQ(FrameOf(Pending()), c.instance) << "DrawInstanceSimple " << c.index;
        Batch_Reset();
        g_Instances.clear();
    }
    // Frame 5 of 4 wraps to 1.
    SpriteDrawSimple(&sprite_, 5, 100, 100);
    EXPECT_EQ(FrameOf(Pending()), 1);
}

TEST_F(SpriteDrawTest, CullingUsesTheScaledRadiusUnlessCullingIsOff) {
    struct Case {
        float x, xscale;
        bool in3d, skip;
        bool general, simple;  // SpriteDraw, SpriteDrawSimple drew
    };
    // Traced at scale 1: x -13 with radius 12 reaches -13 + 12 = -1, short of the left edge at 0,
    // while -12 reaches 0; scale 2 doubles the radius to 24, reaching 11.
    const Case cases[] = {
        {-13, 1, false, false, false, false},  // radius 12 misses the left edge
        {-12, 1, false, false, true, true},    // touches it
        {-13, 2, false, false, true, false},   // radius 24; the simple path ignores scale
        {-13, -2, false, false, true, false},  // a mirrored scale counts by its size
        {-500, 1, true, false, true, false},   // 3D mode: only the general draw skips culling
        {-500, 1, false, true, true, true},    // culling off
    };
    for (const Case& c : cases) {
        Graphics_Set3DMode(c.in3d);
        Sprite_SetCullingSkipped(c.skip);
        SpriteDraw(&sprite_, 0xFFFFFF, 0, c.x, 100, c.xscale, 1, 0, 1);
        // Any vertex at all means the sprite was drawn rather than culled.
        EXPECT_EQ(Batch_VertexCount() > 0, c.general) << "SpriteDraw x " << c.x << " scale " << c.xscale;
        Batch_Reset();
        SpriteDrawSimple(&sprite_, 0, c.x, 100);
        EXPECT_EQ(Batch_VertexCount() > 0, c.simple) << "SpriteDrawSimple x " << c.x;
        Batch_Reset();
    }
}

TEST_F(SpriteDrawTest, ACameraThatIsNotPlain2DShowsEverythingInSecondFormatGames) {
    CameraHooks hooks;
    // A camera that reports 3D; format2 decides whether that turns culling off.
    hooks.activeIs3D = [] { return true; };
    Graphics_SetCameraHooks(hooks);
    SpriteDraw(&sprite_, 0xFFFFFF, 0, -500, 100, 1, 1, 0, 1);
    EXPECT_EQ(Batch_VertexCount(), 0) << "older games cull whatever the camera";
    Header_StateForLoad().format2 = true;
    SpriteDraw(&sprite_, 0xFFFFFF, 0, -500, 100, 1, 1, 0, 1);
    // One quad of six vertices, drawn although it lies far left of the view.
    EXPECT_EQ(Batch_VertexCount(), 6);
    // Restores the default hooks, since TearDown does not reset them.
    Graphics_SetCameraHooks(CameraHooks{});
}

using XY = std::vector<std::pair<float, float>>;
// left, top, right, bottom of the vertices.
std::vector<float> Bounds(const std::vector<BatchVertex>& v) {
    // Starts beyond any coordinate so the first vertex sets all four.
    std::vector<float> b = {1e9f, 1e9f, -1e9f, -1e9f};
    for (const BatchVertex& p : v) {
        b[0] = std::min(b[0], p.x);
        b[1] = std::min(b[1], p.y);
        b[2] = std::max(b[2], p.x);
        b[3] = std::max(b[3], p.y);
    }
    return b;
}
XY Corners(const std::vector<BatchVertex>& v) {
    // top-left, top-right, bottom-right, bottom-left of the six-vertex quad
    return {{v[0].x, v[0].y}, {v[1].x, v[1].y}, {v[2].x, v[2].y}, {v[4].x, v[4].y}};
}

TEST_F(SpriteDrawTest, VertexGoldensOfTheDrawVariants) {
    // Scaled about the origin (8, 8) at (100, 50).
    SpriteDraw(&sprite_, 0x0000FF, 1, 100, 50, 2, 1, 0, 0.5f);
    auto v = Pending();
    ASSERT_EQ(v.size(), 6u);
    // Origin 8 scaled by 2 is 16 across: 100 - 16 = 84 to 84 + 32 = 116; unscaled down: 50 - 8 =
    // 42 to 58. Alpha 0.5 of 255 gives 0x7F in the top byte.
    EXPECT_EQ(Corners(v), (XY{{84, 42}, {116, 42}, {116, 58}, {84, 58}}));
    EXPECT_EQ(v[0].colour, 0x7F0000FFu) << "colour with the draw's own alpha";
    Batch_Reset();

    // Stretched: top-left at (10, 20) whatever the origin; 16 x 16 to 32 x 8.
    sprite_.DrawStretched(0, 0xFFFFFF, 10, 20, 32, 8, 1);
    EXPECT_EQ(Corners(Pending()), (XY{{10, 20}, {42, 20}, {42, 28}, {10, 28}}));
    Batch_Reset();
    sprite_.DrawStretched(0, 0xFFFFFF, 10, 20, 0, 8, 1);
    EXPECT_EQ(Batch_VertexCount(), 0) << "a width of 0 draws nothing";

    // Part: the rectangle (4, 2, 8, 6) of frame 2 at (30, 40).
    sprite_.DrawPart(2, 0xFFFFFF, 4, 2, 8, 6, 30, 40, 1, 1, 1);
    v = Pending();
    // A part 8 wide and 6 high at (30, 40) ends at 38, 46; frame 2 begins at texel 32 of the
    // 64-wide page, so u starts at (32 + 4) / 64.
    EXPECT_EQ(Bounds(v), (std::vector<float>{30, 40, 38, 46}));
    EXPECT_FLOAT_EQ(v[0].u, (32.0f + 4.0f) / 64.0f) << "the part's texels";
    EXPECT_FLOAT_EQ(v[0].v, 2.0f / 16.0f);
    Batch_Reset();

    // General: four corner colours, no rotation.
    sprite_.DrawGeneral(0, 0x000001, 0x000002, 0x000003, 0x000004, 0, 0, 16, 16, 200, 100, 1, 1, 0, 1);
    v = Pending();
    // The part's top-left lands at (200, 100) despite the origin (8, 8), and each corner vertex
    // carries its own colour in the low 24 bits.
    EXPECT_EQ(Corners(v), (XY{{200, 100}, {216, 100}, {216, 116}, {200, 116}}));
    EXPECT_EQ(v[0].colour & 0xFFFFFF, 1u);
    EXPECT_EQ(v[1].colour & 0xFFFFFF, 2u);
    EXPECT_EQ(v[2].colour & 0xFFFFFF, 3u);
    EXPECT_EQ(v[4].colour & 0xFFFFFF, 4u);
    Batch_Reset();
    // x 2000 lies outside the 640-wide view.
    sprite_.DrawGeneral(0, 0, 0, 0, 0, 0, 0, 16, 16, 2000, 100, 1, 1, 0, 1);
    EXPECT_EQ(Batch_VertexCount(), 0) << "the general draw culls its part";

    // Four corners anywhere.
    sprite_.DrawPos(-1, 0xFFFFFF, 0, 0, 10, 1, 12, 9, 1, 11, 1);
    v = Pending();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(FrameOf(v), 3) << "-1 wraps to the last frame";
    EXPECT_EQ(Corners(v), (XY{{0, 0}, {10, 1}, {12, 9}, {1, 11}}));
}

TEST_F(SpriteDrawTest, TiledCopiesCoverTheViewWithOneAtThePosition) {
    // Across only: one row at y, copies from one cell before the left edge.
    sprite_.DrawTiled(0, true, false, 0xFFFFFF, 37, 60, 1, 1, 0, 0, 640, 480, 1);
    const auto v = Pending();
    ASSERT_FALSE(v.empty());
    ASSERT_EQ(v.size() % 6, 0u);
    float minLeft = 1e9f;
    bool atX = false;
    for (size_t q = 0; q < v.size(); q += 6) {
        // The minimum of two vertices gives the left and top whatever order the first two come in.
        const float left = std::min(v[q].x, v[q + 1].x), top = std::min(v[q].y, v[q + 1].y);
        EXPECT_FLOAT_EQ(top, 60.0f);
        minLeft = std::min(minLeft, left);
        atX = atX || left == 37.0f;
    }
    EXPECT_LE(minLeft, 0.0f);
    EXPECT_GT(minLeft, -16.0f - 0.001f);
    EXPECT_TRUE(atX) << "a copy lies at the given x";
    // From -11 to 629 in steps of 16 is 41 copies, which is 640 / 16 + 1.
    EXPECT_GE(v.size() / 6, 640u / 16u + 1u);
}

TEST_F(SpriteDrawTest, AFrameWhosePageIsGoneIsReportedOnce) {
    // Page 999 was never created, so the first frame has no page to draw from.
    entries_[0].texturePage = 999;
    SpriteDraw(&sprite_, 0xFFFFFF, 0, 100, 100, 1, 1, 0, 1);
    EXPECT_EQ(console_.text, "Error attempting to draw sprite spr_quad\n");
    EXPECT_EQ(Batch_VertexCount(), 0);
}

TEST_F(SpriteDrawTest, SpritesWithoutFramesOrOfOtherKindsDrawNothing) {
    CSprite empty;
    empty.width = empty.height = 16;
    SpriteDraw(&empty, 0xFFFFFF, 0, 100, 100, 1, 1, 0, 1);
    SpriteDrawSimple(&empty, 0, 100, 100);
    // A vector sprite is skipped by the part and general draws without printing an error.
    sprite_.vector = true;
    sprite_.DrawPart(0, 0xFFFFFF, 0, 0, 4, 4, 0, 0, 1, 1, 1);
    sprite_.DrawGeneral(0, 0, 0, 0, 0, 0, 0, 4, 4, 100, 100, 1, 1, 0, 1);
    EXPECT_EQ(Batch_VertexCount(), 0);
    EXPECT_EQ(console_.text, "");
}

TEST_F(SpriteDrawTest, FramesReadBackFromPagesGiveTheAutomaticBox) {
    // An 8 x 4 page: one opaque texel at (5, 1), the rest clear. The frame
    // sits on it cropped at offset (2, 3) inside a 16 x 16 image.
    std::vector<uint32_t> texels(8u * 4u, 0u);
    // One non-clear texel at (5, 1) of the 8 x 4 page.
    texels[1 * 8 + 5] = 0xFF0000FFu;
    const int32_t page = TexturePage_Create(8, 4, reinterpret_cast<const uint8_t*>(texels.data()), 8 * 4 * 4);
    TexturePageEntry e{0, 0, 8, 4, 2, 3, 8, 4, 16, 16, static_cast<int16_t>(page)};
    CSprite s;
    s.width = s.height = 16;
    s.frameCount = 1;
    s.bboxMode = 1;
    s.frames.push_back(&e);
    int32_t bounds[4];
    // Frame bounds are the crop rectangle within the full frame: left 2, top 3, right 2 + 8 = 10,
    // bottom 3 + 4 = 7.
    s.GetFrameBounds(0, bounds);
    EXPECT_EQ((std::vector<int32_t>(bounds, bounds + 4)), (std::vector<int32_t>{2, 3, 10, 7}));
    // Frame 1 does not exist, so the bounds come back as zeros.
    s.GetFrameBounds(1, bounds);
    EXPECT_EQ((std::vector<int32_t>(bounds, bounds + 4)), (std::vector<int32_t>{0, 0, 0, 0}));
    // Mode 0 reads the frame back from its page into an owned bitmap to find the opaque pixels.
    s.SetBoundingBoxMode(0);
    // The opaque texel lands at (2 + 5, 3 + 1) of the full frame.
    EXPECT_EQ((std::vector<int32_t>{s.bboxLeft, s.bboxTop, s.bboxRight, s.bboxBottom}),
              (std::vector<int32_t>{7, 4, 7, 4}));
    // The read-back bitmap is the full 16 x 16 frame, not the 8 x 4 crop.
    ASSERT_EQ(s.owned.bitmaps.size(), 1u);
    EXPECT_EQ(s.owned.bitmaps[0]->GetWidth(), 16);
    EXPECT_EQ(s.GetTexture(0), static_cast<int64_t>(reinterpret_cast<uintptr_t>(&e))) << "frames stay the file's";
}

}  // namespace

}  // namespace assets_sprite_draw_test
