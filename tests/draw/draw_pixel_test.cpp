// A fixture game file drawn by the real device under a private Xvfb with
// Mesa's software renderer: its sprite (from SPRT, TPAG and a PNG page in
// TXTR) and a filled rectangle go through the drawing builtins, and the
// pixels read back are checked. Skipped when Xvfb is missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/texture_chunk.h"
#include "engine/gfx/texture_page.h"
#include "engine/platform/window.h"
#include "tests/builtin_by_name.h"
#include "tests/draw/draw_fixture.h"
#include "tests/gfx_support/pixel_device.h"
#include "tests/game_chunk.h"
#include "tests/platform/xvfb_server.h"
#include "tests/skip_outside_ci.h"
#include "tools/gamepack/game_writer.h"
#include "tools/gamepack/texture_packer.h"

namespace draw_draw_pixel_test {

namespace {

// The size of the window that pixel_test::StartDevice opens, which the probes read back.
constexpr int kWidth = 64;
constexpr int kHeight = 48;
// Alpha is the top byte and red the low byte, so the byte pushed first in FixtureGame is red.
constexpr uint32_t kBlack = 0xFF000000u, kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u;

using V = ScriptValue;
using test_support::CallBuiltin;

// One sprite of two 8 x 8 frames: red with a green top-left pixel, then
// all green.
std::vector<uint8_t> FixtureGame() {
    gamepack::GameDescription game;
    game.header.majorVersion = 2;
    std::vector<gamepack::RgbaImage> frames(2);
    for (int f = 0; f < 2; ++f) {
        frames[f].width = frames[f].height = 8;
        for (int i = 0; i < 64; ++i) {
            // In frame 0 only pixel 0 (the top-left) is green; all 64 pixels of frame 1 are green.
            const bool green = f == 1 || i == 0;
            const uint32_t c = green ? kGreen : kRed;
            // The colour is pushed low byte first, giving the R, G, B, A byte order.
            for (int b = 0; b < 4; ++b) frames[f].pixels.push_back(static_cast<uint8_t>(c >> (8 * b)));
        }
    }
    // PackImages places both frames on 64-wide pages in game.textures and answers their entry
    // indices, which become the sprite's frames.
    const std::vector<int32_t> entries = gamepack::PackImages(frames, 64, &game.textures);
    gamepack::SpriteDesc s;
    s.name = "spr_block";
    s.width = s.height = 8;
    // The bounding box ends at 7, the last pixel of an 8-pixel frame.
    s.bboxRight = s.bboxBottom = 7;
    s.frames = entries;
    game.sprites.push_back(s);
    return gamepack::WriteGame(game);
}

class DrawPixelTest : public draw_test::DrawTest {
protected:
    // DrawPixelTest::SetUp does not call DrawTest::SetUp, so the builtins are registered here,
    // once for the whole suite.
    static void SetUpTestSuite() {
        DrawTest::RegisterBuiltins();
        server_ = std::make_unique<XvfbServer>();
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        // Each test is skipped when the virtual X server did not start.
        if (!server_->Running()) SKIP_OUTSIDE_CI() << "no virtual X server";
        saved_ = MainConsole;
        MainConsole = &console_;
        ASSERT_NO_FATAL_FAILURE(pixel_test::StartDevice("Pixels", kWidth, kHeight));

        file_ = FixtureGame();
        GameFile_SetImage(file_.data(), static_cast<uint32_t>(file_.size()));
        Header_StateForLoad().header.majorVersion = 2;
        Header_StateForLoad().format2 = true;
        // Each chunk reader must succeed. The page entries and pages are read before the sprite
        // chunk that uses them.
        ASSERT_TRUE(Read("TPAG", TPAG_Load));
        ASSERT_TRUE(Read("TXTR", TXTR_Load));
        ASSERT_TRUE(Read("SPRT", Sprite_Load));
    }
    void TearDown() override {
        // Matches the skip in SetUp, where nothing was started.
        if (!server_->Running()) return;
        Sprite_FreeAll();
        TextureChunk_Release();
        pixel_test::StopDevice();
        GameFile_ReleaseImage();
        Header_StateForLoad().format2 = false;
        Header_StateForLoad().header.majorVersion = 0;
        MainConsole = saved_;
    }
    bool Read(const char* id, ChunkReader reader) { return test_support::ReadChunk(file_, id, reader); }

    static std::unique_ptr<XvfbServer> server_;
    std::vector<uint8_t> file_;
};

std::unique_ptr<XvfbServer> DrawPixelTest::server_;

TEST_F(DrawPixelTest, ASpriteAndAFilledRectangleReadBack) {
    CallBuiltin("draw_clear", {V::Real(0)});
    const double sprite = Sprite_Find("spr_block");
    ASSERT_GE(sprite, 0);
    CallBuiltin("draw_sprite", {V::Real(sprite), V::Real(0), V::Real(4), V::Real(6)});
    // Subimage 3 on a sprite with 2 frames wraps to 3 mod 2 = 1.
    CallBuiltin("draw_sprite", {V::Real(sprite), V::Real(3), V::Real(4), V::Real(20)});  // frame 1
    // Script colours have red in the low byte, so 0xFF0000 is blue.
    CallBuiltin("draw_set_colour", {V::Real(0xFF0000)});                                 // blue
    // The probes show that both corners are filled: 30..39 across and 5..14 down.
    CallBuiltin("draw_rectangle", {V::Real(30), V::Real(5), V::Real(39), V::Real(14), V::Real(0)});
    // Batched vertices must reach the device before any pixel is read.
    Batch_Flush();
    struct Probe {
        int x, y;
        uint32_t colour;
    };
    // Frame 0 at (4, 6) ends at (11, 13). Frame 1 at (4, 20) is green at (8, 24).
    const Probe probes[] = {
        {4, 6, kGreen},    // the frame's top-left pixel
        {5, 6, kRed},      {11, 13, kRed},  // its last pixel
        {12, 13, kBlack},  {3, 6, kBlack},  {4, 5, kBlack},
        {8, 24, kGreen},   // the second frame
        {30, 5, kBlue},    {39, 14, kBlue},  // the rectangle covers its last pixel
        {40, 14, kBlack},  {39, 15, kBlack}, {29, 5, kBlack},
    };
    for (const Probe& p : probes) EXPECT_EQ(Graphics_GetPixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    const ScriptValue read = CallBuiltin("draw_getpixel", {V::Real(35), V::Real(10)});
    // The pixel read here is inside the rectangle, and the answer has no alpha byte.
    EXPECT_EQ(read.real, 0xFF0000) << "draw_getpixel answers the colour without its alpha";
}

}  // namespace

}  // namespace draw_draw_pixel_test
