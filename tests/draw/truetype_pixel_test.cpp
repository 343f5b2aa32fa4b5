// A font added from DejaVuSans.ttf with font_add and drawn with draw_text on
// the real device under a private Xvfb with Mesa's software renderer: the
// glyphs rasterised into the font's cache page land at their pen positions,
// each inside its glyph box and nowhere else. Skipped when Xvfb or the font
// is missing. Set TRUETYPE_PIXEL_PNG to a file name to keep the frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/font.h"
#include "engine/assets/font_table.h"
#include "engine/assets/resources.h"
#include "engine/assets/text.h"
#include "engine/draw/font_resource_builtins.h"
#include "engine/draw/text_builtins.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/gl_functions.h"
#include "engine/gfx/image_codecs.h"
#include "engine/platform/window.h"
#include "tests/builtin_by_name.h"
#include "tests/draw/draw_fixture.h"
#include "tests/draw/save_area.h"
#include "tests/platform/xvfb_server.h"

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 48;
constexpr const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

using V = ScriptValue;
using test_support::CallBuiltin;
using test_support::Str;

class TrueTypePixelTest : public draw_test::DrawTest {
protected:
    static void SetUpTestSuite() {
        DrawTest::SetUpTestSuite();
        InitTextFunctions();
        InitFontResourceFunctions();
        server_ = std::make_unique<XvfbServer>();
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        if (!server_->Running()) GTEST_SKIP() << "no virtual X server";
        std::ifstream in(kFace, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty()) GTEST_SKIP() << "no DejaVu font";
        saved_ = MainConsole;
        MainConsole = &console_;
        save_ = std::make_unique<drawtest::TemporarySaveArea>("truetype_pixels");
        ASSERT_TRUE(LoadSave_WriteSaveFile("dejavusans.ttf", bytes.data(), static_cast<int32_t>(bytes.size())));
        g_WindowConfig = WindowConfig{0, "TrueType", nullptr, true, false, nullptr};
        CreateDesktopWindow(kWidth, kHeight);
        ASSERT_TRUE(Window_Exists());
        ASSERT_TRUE(GL_HasFunctions());
        ASSERT_TRUE(GR_D3D_Init(Window_Handle(), kWidth, kHeight, 0));
        Graphics_SetViewArea(0.0f, 0.0f, kWidth, kHeight, 0.0f);
        Graphics_SetVisibleBounds(0, 0, kWidth, kHeight, 0);
        Graphics_SetTextureInterpolation(false);
        Draw_SetAlpha(1.0f);
        Font_Init();
        started_ = true;
    }
    void TearDown() override {
        if (!started_) return;
        Text_Shutdown();
        Font_Shutdown();
        Batch_Reset();
        Graphics_Shutdown();
        Window_Destroy();
        save_.reset();
        MainConsole = saved_;
    }

    static std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<drawtest::TemporarySaveArea> save_;
    bool started_ = false;
};

std::unique_ptr<XvfbServer> TrueTypePixelTest::server_;

TEST_F(TrueTypePixelTest, CachedGlyphsAreDrawnInTheirBoxes) {
    CallBuiltin("draw_clear", {V::Real(0)});
    V r = CallBuiltin("font_add", {Str("dejavusans.ttf"), V::Real(12), V::Real(0), V::Real(0), V::Real(32), V::Real(127)});
    ASSERT_TRUE(r.is(ValueKind::Real));
    const int32_t font = static_cast<int32_t>(r.real);
    ASSERT_TRUE(Font_Exists(font));
    CallBuiltin("draw_set_font", {V::Real(font)});
    CallBuiltin("draw_set_colour", {V::Real(0xFFFFFF)});
    const float x = 6, y = 10;
    const char text[] = "Hi, Wg!";
    CallBuiltin("draw_text", {V::Real(x), V::Real(y), Str(text)});
    Batch_Flush();
    uint8_t* pixels = Graphics_ReadScreenPixels(kWidth, kHeight, 0, 0, kWidth, kHeight);
    ASSERT_NE(pixels, nullptr);
    // Kept outside the test's save area, which goes with the test.
    if (const char* keep = std::getenv("TRUETYPE_PIXEL_PNG")) {
        int length = 0;
        uint8_t* png = PNG_Encode(reinterpret_cast<const uint32_t*>(pixels), kWidth, kHeight, &length);
        if (png != nullptr) {
            std::ofstream(keep, std::ios::binary).write(reinterpret_cast<const char*>(png), length);
            MemoryManager::Free(png);
        }
    }

    // Each glyph's box along the pen: from its offset, w wide, from the top
    // of the line down to the bottom of the glyph.
    struct Box {
        int x0, y0, x1, y1;
        int lit = 0;
    };
    std::vector<Box> boxes;
    const CFontKR* f = Font_Get(font);
    float pen = x;
    for (const char* p = text; *p != '\0'; ++p) {
        const FontGlyph* g = f->LookupGlyph(static_cast<uint8_t>(*p));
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
    EXPECT_EQ(outside, 0) << "lit pixels outside every glyph box";
    for (size_t i = 0; i < boxes.size(); ++i)
        if (text[i] != ' ') EXPECT_GT(boxes[i].lit, 3) << "glyph '" << text[i] << "' drew nothing";
        else EXPECT_EQ(boxes[i].lit, 0);
    // The descender of 'g' reaches below the baseline row of 'W'.
    EXPECT_GT(boxes[5].y1, boxes[4].y1);
    // The left stem of the 'H' is a solid column.
    EXPECT_GT(boxes[0].lit, 15);
}

}  // namespace
