// A fixture game file with a DejaVu font rasterised and packed by gamepack
// (FONT, TPAG and a PNG page in TXTR), drawn by draw_text on the real device
// under a private Xvfb with Mesa's software renderer: the glyph pixels read
// back lie in the glyphs' cells and nowhere else. Skipped when Xvfb or the
// font is missing. Set TEXT_PIXEL_PNG to a file name to keep the frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/font.h"
#include "engine/assets/font_table.h"
#include "engine/assets/resources.h"
#include "engine/assets/text.h"
#include "engine/draw/text_builtins.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/image_codecs.h"
#include "engine/gfx/texture_chunk.h"
#include "engine/gfx/texture_page.h"
#include "engine/platform/window.h"
#include "tests/builtin_by_name.h"
#include "tests/draw/draw_fixture.h"
#include "tests/draw/packed_font_game.h"
#include "tests/draw/glyph_boxes.h"
#include "tests/gfx_support/pixel_device.h"
#include "tests/game_chunk.h"
#include "tests/platform/xvfb_server.h"
#include "tests/skip_outside_ci.h"

namespace draw_text_pixel_test {

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 48;

using V = ScriptValue;
using test_support::CallBuiltin;
using test_support::Str;

class TextPixelTest : public draw_test::DrawTest {
protected:
    static void SetUpTestSuite() {
        DrawTest::RegisterBuiltins();
        InitTextFunctions();
        server_ = std::make_unique<XvfbServer>();
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        if (!server_->Running()) SKIP_OUTSIDE_CI() << "no virtual X server";
        if (!std::ifstream(drawtest::kDejaVuFace).good()) SKIP_OUTSIDE_CI() << "no DejaVu font";
        saved_ = MainConsole;
        MainConsole = &console_;
        ASSERT_NO_FATAL_FAILURE(pixel_test::StartDevice("Text", kWidth, kHeight));

        file_ = drawtest::PackedFontGame("fnt_text", 16, 127, 512);
        GameFile_SetImage(file_.data(), static_cast<uint32_t>(file_.size()));
        Header_StateForLoad().header.majorVersion = 2;
        Header_StateForLoad().header.version = 15;
        Header_StateForLoad().format2 = true;
        ASSERT_TRUE(Read("TPAG", TPAG_Load));
        ASSERT_TRUE(Read("TXTR", TXTR_Load));
        ASSERT_TRUE(Read("FONT", Font_Load));
    }
    void TearDown() override {
        if (!server_->Running() || file_.empty()) return;
        Text_Shutdown();
        Font_Shutdown();
        TextureChunk_Release();
        pixel_test::StopDevice();
        GameFile_ReleaseImage();
        Header_StateForLoad().format2 = false;
        Header_StateForLoad().header.majorVersion = 0;
        Header_StateForLoad().header.version = 0;
        MainConsole = saved_;
    }
    bool Read(const char* id, ChunkReader reader) { return test_support::ReadChunk(file_, id, reader); }

    static std::unique_ptr<XvfbServer> server_;
    std::vector<uint8_t> file_;
};

std::unique_ptr<XvfbServer> TextPixelTest::server_;

TEST_F(TextPixelTest, GlyphPixelsLieInTheirCellsOnly) {
    CallBuiltin("draw_clear", {V::Real(0)});
    const int32_t font = Font_Find("fnt_text");
    ASSERT_EQ(font, 0);
    CallBuiltin("draw_set_font", {V::Real(font)});
    CallBuiltin("draw_set_colour", {V::Real(0xFFFFFF)});
    const float x = 10, y = 12;
    const char text[] = "Hi, W!";
    CallBuiltin("draw_text", {V::Real(x), V::Real(y), Str(text)});
    Batch_Flush();
    uint8_t* pixels = Graphics_ReadScreenPixels(kWidth, kHeight, 0, 0, kWidth, kHeight);
    ASSERT_NE(pixels, nullptr);
    if (const char* keep = std::getenv("TEXT_PIXEL_PNG"))
        write_png_file(keep, reinterpret_cast<const uint32_t*>(pixels), kWidth, kHeight);

    // The cells of the glyphs along the pen.
    std::vector<pixel_test::GlyphBox> boxes;
    const CFontKR* f = Font_Get(font);
    ASSERT_NO_FATAL_FAILURE(pixel_test::GlyphBoxesAlongPen(
        text, x, y, [f](uint8_t c) { return f->FindGlyph(c); }, &boxes));
    const int outside = pixel_test::CountLitPixels(pixels, kWidth, kHeight, boxes);
    MemoryManager::Free(pixels);
    EXPECT_EQ(outside, 0) << "lit pixels outside every glyph cell";
    pixel_test::ExpectGlyphsLit(text, boxes);
    // The "H": its left stem is a solid column of white in the cell.
    EXPECT_GT(boxes[0].lit, 20);
}

}  // namespace

}  // namespace draw_text_pixel_test
