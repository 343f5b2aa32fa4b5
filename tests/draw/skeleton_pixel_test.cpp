// The fixture skeleton drawn by the real device under a private Xvfb with
// Mesa's software renderer, read back: its region and mesh show the page's
// colour where they lie, and nothing shows outside them. Skipped when Xvfb
// is missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/spine/skeleton_sprite.h"
#include "tests/draw/draw_fixture.h"
#include "tests/gfx_support/pixel_device.h"
#include "tests/platform/xvfb_server.h"
#include "tests/skip_outside_ci.h"
#include "tests/spine/skeleton_sprite_fixture.h"

namespace draw_skeleton_pixel_test {

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr uint32_t kBlack = 0xFF000000u;

class SkeletonPixelTest : public draw_test::DrawTest {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<XvfbServer>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        if (!server_->Running()) SKIP_OUTSIDE_CI() << "no virtual X server";
        // The real device instead of the recording one the draw fixture starts.
        saved_ = MainConsole;
        MainConsole = &console_;
        ASSERT_NO_FATAL_FAILURE(pixel_test::StartDevice("Skeleton", kWidth, kHeight));
        block_ = spine_test_support::Format1Block(spine_test_support::kHeroJson, spine_test_support::HeroAtlas(),
                                                  spine_test_support::Png(16, 16));
        SkeletonSprite_LoadBlock(&sprite_, block_.data(), block_.size());
        ASSERT_TRUE(sprite_.skeletonData);
    }
    void TearDown() override {
        if (!server_->Running()) return;
        sprite_.Clear();
        pixel_test::StopDevice();
        MainConsole = saved_;
    }

    static std::unique_ptr<XvfbServer> server_;
    std::vector<uint8_t> block_;
    CSprite sprite_;
};

std::unique_ptr<XvfbServer> SkeletonPixelTest::server_;

TEST_F(SkeletonPixelTest, RegionAndMeshShowWhereTheyLie) {
    Draw_Clear(kBlack);
    // At (32, 24): the square covers 22..41 by 14..33, the mesh the triangle
    // (32, 24), (42, 24), (32, 14) over it.
    sprite_.skeletonData->DrawFrame(nullptr, nullptr, 0xFFFFFF, nullptr, 0.0f, 32.0f, 24.0f, 1.0f, 1.0f, 0.0f, 1.0f);
    Batch_Flush();
    const uint32_t square = Graphics_GetPixel(24, 31);  // the square alone, alpha 0.5 over black
    const uint32_t both = Graphics_GetPixel(34, 18);    // the mesh, opaque, over the square
    EXPECT_NE(square, kBlack);
    EXPECT_NE(both, kBlack);
    EXPECT_NE(square, both);
    // The page is 0xCC, 0x66, 0x33 (red, green, blue): the opaque mesh shows it.
    EXPECT_NEAR(static_cast<int>(both & 0xFF), 0xCC, 2);
    EXPECT_NEAR(static_cast<int>((both >> 8) & 0xFF), 0x66, 2);
    EXPECT_NEAR(static_cast<int>(square & 0xFF), 0xCC / 2, 3);
    for (const auto& p : {std::pair<int, int>{10, 10}, {50, 24}, {32, 40}, {21, 24}})
        EXPECT_EQ(Graphics_GetPixel(p.first, p.second), kBlack) << p.first << "," << p.second;
}

}  // namespace

}  // namespace draw_skeleton_pixel_test
