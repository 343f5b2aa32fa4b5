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
#include "engine/gfx/image_codecs.h"
#include "engine/platform/window.h"
#include "tests/builtin_by_name.h"
#include "tests/draw/draw_fixture.h"
#include "tests/draw/glyph_boxes.h"
#include "tests/gfx_support/pixel_device.h"
#include "tests/draw/save_area.h"
#include "tests/platform/xvfb_server.h"
#include "tests/skip_outside_ci.h"

namespace draw_truetype_pixel_test {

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
        DrawTest::RegisterBuiltins();
        InitTextFunctions();
        InitFontResourceFunctions();
        server_ = std::make_unique<XvfbServer>();
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        if (!server_->Running()) SKIP_OUTSIDE_CI() << "no virtual X server";
        std::ifstream in(kFace, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty()) SKIP_OUTSIDE_CI() << "no DejaVu font";
        saved_ = MainConsole;
        MainConsole = &console_;
        save_ = std::make_unique<drawtest::TemporarySaveArea>("truetype_pixels");
        ASSERT_TRUE(LoadSave_WriteSaveFile("dejavusans.ttf", bytes.data(), static_cast<int32_t>(bytes.size())));
        ASSERT_NO_FATAL_FAILURE(pixel_test::StartDevice("TrueType", kWidth, kHeight));
        Font_Init();
        started_ = true;
    }
    void TearDown() override {
        if (!started_) return;
        Text_Shutdown();
        Font_Shutdown();
        pixel_test::StopDevice();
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
    std::vector<pixel_test::GlyphBox> boxes;
    const CFontKR* f = Font_Get(font);
    ASSERT_NO_FATAL_FAILURE(pixel_test::GlyphBoxesAlongPen(
        text, x, y, [f](uint8_t c) { return f->LookupGlyph(c); }, &boxes));
    const int outside = pixel_test::CountLitPixels(pixels, kWidth, kHeight, boxes);
    MemoryManager::Free(pixels);
    EXPECT_EQ(outside, 0) << "lit pixels outside every glyph box";
    pixel_test::ExpectGlyphsLit(text, boxes);
    // The descender of 'g' reaches below the baseline row of 'W'.
    EXPECT_GT(boxes[5].y1, boxes[4].y1);
    // The left stem of the 'H' is a solid column.
    EXPECT_GT(boxes[0].lit, 15);
}

}  // namespace

}  // namespace draw_truetype_pixel_test
