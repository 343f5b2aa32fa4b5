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
#include "engine/gfx/gl_functions.h"
#include "engine/gfx/image_codecs.h"
#include "engine/gfx/texture_chunk.h"
#include "engine/gfx/texture_page.h"
#include "engine/platform/window.h"
#include "tests/builtin_by_name.h"
#include "tests/draw/draw_fixture.h"
#include "tests/platform/xvfb_server.h"
#include "tools/gamepack/font_writer.h"
#include "tools/gamepack/game_writer.h"

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 48;
constexpr const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

using V = ScriptValue;
using test_support::CallBuiltin;
using test_support::Str;

std::vector<uint8_t> FixtureGame() {
    gamepack::GameDescription game;
    game.header.majorVersion = 2;
    gamepack::FontDesc font;
    font.name = "fnt_text";
    font.face = "DejaVuSans";
    font.size = 16;
    gamepack::RgbaImage sheet;
    std::string error;
    EXPECT_TRUE(gamepack::RasteriseFont(kFace, 16, 32, 127, &sheet, &font.glyphs, &error)) << error;
    // A page with something else on it first, so that the font's entry does
    // not start at the page's corner.
    gamepack::RgbaImage block;
    block.width = block.height = 8;
    block.pixels.assign(8 * 8 * 4, 0xFF);
    const std::vector<int32_t> entries = gamepack::PackImages({block, sheet}, 512, &game.textures);
    EXPECT_EQ(entries.size(), 2u);
    font.entry = entries.size() == 2 ? entries[1] : -1;
    game.fonts.push_back(font);
    return gamepack::WriteGame(game);
}

class TextPixelTest : public draw_test::DrawTest {
protected:
    static void SetUpTestSuite() {
        DrawTest::SetUpTestSuite();
        InitTextFunctions();
        server_ = std::make_unique<XvfbServer>();
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        if (!server_->Running()) GTEST_SKIP() << "no virtual X server";
        if (!std::ifstream(kFace).good()) GTEST_SKIP() << "no DejaVu font";
        saved_ = MainConsole;
        MainConsole = &console_;
        g_WindowConfig = WindowConfig{0, "Text", nullptr, true, false, nullptr};
        CreateDesktopWindow(kWidth, kHeight);
        ASSERT_TRUE(Window_Exists());
        ASSERT_TRUE(GL_HasFunctions());
        ASSERT_TRUE(GR_D3D_Init(Window_Handle(), kWidth, kHeight, 0));
        Graphics_SetViewArea(0.0f, 0.0f, kWidth, kHeight, 0.0f);
        Graphics_SetVisibleBounds(0, 0, kWidth, kHeight, 0);
        Graphics_SetTextureInterpolation(false);
        Draw_SetAlpha(1.0f);

        file_ = FixtureGame();
        GameFile_SetImage(file_.data(), static_cast<uint32_t>(file_.size()));
        g_HeaderState.header.majorVersion = 2;
        g_HeaderState.header.version = 15;
        g_HeaderState.format2 = true;
        ASSERT_TRUE(Read("TPAG", TPAG_Load));
        ASSERT_TRUE(Read("TXTR", TXTR_Load));
        ASSERT_TRUE(Read("FONT", Font_Load));
    }
    void TearDown() override {
        if (!server_->Running() || file_.empty()) return;
        Text_Shutdown();
        Font_Shutdown();
        TextureChunk_Release();
        Batch_Reset();
        Graphics_Shutdown();
        Window_Destroy();
        GameFile_ReleaseImage();
        g_HeaderState.format2 = false;
        g_HeaderState.header.majorVersion = 0;
        g_HeaderState.header.version = 0;
        MainConsole = saved_;
    }
    bool Read(const char* id, ChunkReader reader) {
        for (size_t at = 8; at + 8 <= file_.size();) {
            const uint32_t n = GameFile_U32(file_.data() + at + 4);
            if (std::string(reinterpret_cast<const char*>(file_.data() + at), 4) == id)
                return reader(file_.data() + at + 8, n, file_.data());
            at += 8 + n;
        }
        return false;
    }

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
    CallBuiltin("draw_text", {V::Real(x), V::Real(y), Str("Hi, W!")});
    Batch_Flush();
    uint8_t* pixels = Graphics_ReadScreenPixels(kWidth, kHeight, 0, 0, kWidth, kHeight);
    ASSERT_NE(pixels, nullptr);
    if (const char* keep = std::getenv("TEXT_PIXEL_PNG"))
        write_png_file(keep, reinterpret_cast<const uint32_t*>(pixels), kWidth, kHeight);

    // The cells of the glyphs along the pen.
    struct Box {
        int x0, y0, x1, y1;
        int lit = 0;
    };
    std::vector<Box> boxes;
    const CFontKR* f = Font_Get(font);
    float pen = x;
    for (const char* p = "Hi, W!"; *p != '\0'; ++p) {
        const FontGlyph* g = f->FindGlyph(static_cast<uint8_t>(*p));
        ASSERT_NE(g, nullptr);
        const int left = static_cast<int>(pen) + g->offset;
        boxes.push_back({left, static_cast<int>(y), left + g->w, static_cast<int>(y) + g->h});
        pen += g->shift;
    }
    int outside = 0;
    for (int py = 0; py < kHeight; ++py)
        for (int px = 0; px < kWidth; ++px) {
            const uint8_t* c = pixels + (static_cast<size_t>(py) * kWidth + static_cast<size_t>(px)) * 4;
            if (c[0] == 0 && c[1] == 0 && c[2] == 0) continue;
            EXPECT_TRUE(c[0] == c[1] && c[1] == c[2]) << "grey levels only at " << px << "," << py;
            bool inside = false;
            for (Box& b : boxes)
                if (px >= b.x0 && px < b.x1 && py >= b.y0 && py < b.y1) {
                    inside = true;
                    ++b.lit;
                }
            if (!inside) ++outside;
        }
    MemoryManager::Free(pixels);
    EXPECT_EQ(outside, 0) << "lit pixels outside every glyph cell";
    const char text[] = "Hi, W!";
    for (size_t i = 0; i < boxes.size(); ++i)
        if (text[i] != ' ') EXPECT_GT(boxes[i].lit, 3) << "glyph '" << text[i] << "' drew nothing";
        else EXPECT_EQ(boxes[i].lit, 0);
    // The "H": its left stem is a solid column of white in the cell.
    EXPECT_GT(boxes[0].lit, 20);
}

}  // namespace
