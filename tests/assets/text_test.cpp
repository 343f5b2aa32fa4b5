// Text layout: line splitting with and without wrapping, the '#' convention,
// measuring, alignment and the current and default fonts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/font.h"
#include "engine/assets/text.h"
#include "engine/foundation/value_helpers.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/vertex_batch.h"
#include "tests/assets/font_fixture.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace assets_text_test {
using namespace ::font_test;
namespace {

class TextTest : public EngineTest {
protected:
    // Every test gets one font in slot 0, built from ten-wide glyphs plus one '~' record, on a
    // blank 256 x 128 page. That font is made current, and the colour is set to opaque black.
    void SetUp() override {
        EngineTest::SetUp();
        RecordingDevice_Start(640, 480);
        GrowBatch();
        Font_Init();
        page_ = TexturePage_CreateBlank(256, 128, false, 0, 0);
        FontSpec s;
        s.glyphs = TenWideGlyphs();
        s.glyphs.push_back({'~', 0, 0, 13, 14, 15, 1});
        file_ = BuildFonts({s}, static_cast<int16_t>(page_), 15);
        ASSERT_TRUE(file_.Load());
        Text_SetFont(0);
        Draw_SetColour(0xFF000000u);
        Draw_SetAlpha(1.0f);
    }
    void TearDown() override {
        EngineTest::TearDown();
        // Teardown restores the header version, the format flag and the '#' convention, so a test
        // that changes them does not affect later tests.
        Header_StateForLoad().header.version = 0;
        Header_StateForLoad().format2 = false;
        String_SetHashIsNewline(true);
        RecordingDevice_Stop();
    }
    // Each line comes back as zero-terminated 32-bit codes. The narrowing to char is exact because
    // the test strings are ASCII.
    static std::vector<std::string> Split(const char* text, int32_t width) {
        TextLines lines;
        Text_SplitLines(text, width, Font_Get(0), &lines);
        std::vector<std::string> out;
        for (int32_t i = 0; i < lines.Count(); ++i) {
            std::string s;
            for (const uint32_t* p = lines.Line(i); *p != 0; ++p) s.push_back(static_cast<char>(*p));
            out.push_back(s);
        }
        return out;
    }
    static std::vector<BatchVertex> Pending() {
        // Reads the vertices still waiting in the batch, without flushing them.
        const auto* v = reinterpret_cast<const BatchVertex*>(Batch_Memory());
        return std::vector<BatchVertex>(v, v + Batch_VertexCount());
    }

    int32_t page_ = -1;
    FontFile file_;
};

using Lines = std::vector<std::string>;

TEST_F(TextTest, LinesBreakAtLineFeedsAndReturns) {
    String_SetHashIsNewline(false);
    struct Case {
        const char* text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"A", {"A"}},
        {"A\n", {"A"}},
        {"A\n\n", {"A", ""}},
        {"\nA", {"", "A"}},
        {"a\rb", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\rb", {"a", "b"}},
        {"a\r\n\nb", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a#b", {"a#b"}},
    };
    // A width of -1 turns wrapping off.
    for (const Case& c : cases) EXPECT_EQ(Split(c.text, -1), c.lines) << c.text;
}

TEST_F(TextTest, HashIsALineBreakOnlyInOldGames) {
    String_SetHashIsNewline(true);
    EXPECT_EQ(Split("a#b", -1), (Lines{"a", "b"}));
    // With the convention on, "\\#" keeps a literal '#'. With it off, the backslash stays as well.
    EXPECT_EQ(Split("a\\#b", -1), (Lines{"a#b"}));
    String_SetHashIsNewline(false);
    EXPECT_EQ(Split("a\\#b", -1), (Lines{"a\\#b"}));
}

// Every character is 10 wide.
TEST_F(TextTest, WrappingAtSpacesAndWords) {
    String_SetHashIsNewline(false);
    struct Case {
        const char* text;
        int32_t width;
        Lines lines;
    } cases[] = {
        {"hello world", 50, {"hello", "world"}},
        {"hello  world", 50, {"hello", " world"}},
        {"hello  world", 60, {"hello", " world"}},
        {"abcdef", 50, {"abcdef"}},
        {"abcdef", 5, {}},
        {"abcdef", 0, {}},
        {"ab cd ef", 55, {"ab cd", "ef"}},
        {"ab\ncd", 50, {"ab", "cd"}},
        {"ab  \ncd", 50, {"ab  ", "cd"}},
        {"a\rb", 50, {"a\rb"}},
        {"hello world", 1000, {"hello world"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.text, c.width), c.lines) << c.text << " / " << c.width;
}

TEST_F(TextTest, WidthAndHeight) {
    String_SetHashIsNewline(false);
    struct Case {
        const char* text;
        int32_t separation, width;
        int32_t expectWidth, expectHeight;
    } cases[] = {
        {"", -1, -1, 0, 0},
        {"abc", -1, -1, 30, 14},
        {"a\nbcd\nef", 20, -1, 30, 54},
        {"a\nbcd\nef", -1, -1, 30, 42},
        {"hello world", -1, 50, 50, 28},
        {"abc~", -1, -1, 45, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text_Width(c.text, c.separation, c.width), c.expectWidth);
        EXPECT_EQ(Text_Height(c.text, c.separation, c.width), c.expectHeight);
    }
}

// Quads of the first glyph of each line: x of the top-left corner and y.
TEST_F(TextTest, AlignmentMovesLines) {
    String_SetHashIsNewline(false);
    // "~" is 15 wide, with offset 1.
    Text_SetHAlign(1);
    Text_SetVAlign(1);
    // Centred: x = 100 - 15 / 2 in integers, that is 100 - 7, plus the offset 1, less 1. Three
    // lines at separation 15 are 45 high, so the top is 50 - 22, less 1. Each glyph adds 6
    // vertices.
    Text_Draw("~\n~\n~", 15, -1, 100, 50);
    std::vector<BatchVertex> v = Pending();
    ASSERT_EQ(v.size(), 18u);
    EXPECT_FLOAT_EQ(v[0].x, 100 - 7 + 1 - 1);
    EXPECT_FLOAT_EQ(v[0].y, 50 - 22 - 1);
    EXPECT_FLOAT_EQ(v[6].y, 50 - 22 - 1 + 15);
    Batch_Reset();
    Text_DrawTransformed("~\n~\n~", 15, -1, 100, 50, 1, 1, 0);
    v = Pending();
    ASSERT_EQ(v.size(), 18u);
    // The transformed draw halves without rounding, which gives 7.5 and 22.5, and it adds no
    // offset to x.
    EXPECT_FLOAT_EQ(v[0].x, 100 - 7.5f + 0);
    EXPECT_FLOAT_EQ(v[0].y, 50 - 22.5f - 1);
    Batch_Reset();
    Text_SetHAlign(2);
    Text_SetVAlign(2);
    Text_Draw("ab\n\nc", 10, -1, 100, 50);
    v = Pending();
    ASSERT_EQ(v.size(), 18u);
    EXPECT_FLOAT_EQ(v[0].x, 100 - 20 + 1 - 1);
    EXPECT_FLOAT_EQ(v[0].y, 50 - 30 - 1);
    EXPECT_FLOAT_EQ(v[12].x, 100 - 10 + 1 - 1);
    EXPECT_FLOAT_EQ(v[12].y, 50 - 30 - 1 + 20);
    Batch_Reset();
    Text_Draw("", -1, -1, 0, 0);
    Text_DrawColour("", -1, -1, 0, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(Batch_VertexCount(), 0);
}

TEST_F(TextTest, AlignmentsAndFontsKeepOnlyValidValues) {
    struct Case {
        int32_t in, out;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {5, 0}, {-1, 0}};
    for (const Case& c : cases) {
        Text_SetHAlign(c.in);
        Text_SetVAlign(c.in);
        EXPECT_EQ(Text_GetHAlign(), c.out);
        EXPECT_EQ(Text_GetVAlign(), c.out);
    }
    EXPECT_EQ(Text_GetFont(), 0);
    EXPECT_EQ(Text_DrawingFont(), Font_Get(0));
    ASSERT_TRUE(Font_Delete(0));
    // Once slot 0 is deleted, selecting it leaves no current font, so the getter returns -1.
    Text_SetFont(0);
    EXPECT_EQ(Text_GetFont(), -1);
    // The reset brings back the default alignment and drawing colour.
    Lifecycle_ResetAll();
    EXPECT_EQ(Text_GetHAlign(), 0);
    EXPECT_EQ(Draw_GetColour(), 0xFF000000u);
}

// Without a font the text draws in the built-in font of the game's format.
TEST_F(TextTest, DefaultFontByFormat) {
    Text_SetFont(-1);
    for (bool format2 : {true, false}) {
        SCOPED_TRACE(format2);
        // The built-in font is dropped before each pass, so the format flag is read again when the
        // font is next needed.
        Text_Shutdown();
        Header_StateForLoad().format2 = format2;
        const CFontKR* font = Text_DrawingFont();
        EXPECT_STREQ(font->GetName(), format2 ? "Roboto Mono" : "debug");
        EXPECT_EQ(font->GetFirst(), 32);
        EXPECT_EQ(font->GetLast(), format2 ? 127 : 136);
        EXPECT_EQ(font->GlyphCount(), format2 ? 96 : 105);
        EXPECT_GT(font->LineHeight(), 0);
        EXPECT_GT(Text_Width("Hi", -1, -1), 0);
        Batch_Reset();
        Text_Draw("Hi", -1, -1, 0, 0);
        // "Hi" is two glyphs of 6 vertices each.
        EXPECT_EQ(Batch_VertexCount(), 12);
        Batch_Reset();
    }
    // The built-in face of format-2 games is monospaced.
    Text_Shutdown();
    Header_StateForLoad().format2 = true;
    EXPECT_EQ(Text_Width("iii", -1, -1), Text_Width("WWW", -1, -1));
}

}  // namespace
}  // namespace assets_text_test
