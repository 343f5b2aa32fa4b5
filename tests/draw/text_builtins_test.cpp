// The text builtins: argument conversion (any value is drawn as its text,
// long texts whole), the alignment and font state, and that measuring and
// drawing agree on the same text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/font.h"
#include "engine/assets/text.h"
#include "engine/draw/text_builtins.h"
#include "engine/foundation/value_helpers.h"
#include "engine/gfx/texture_page.h"
#include "tests/assets/font_fixture.h"
#include "tests/builtin_by_name.h"
#include "tests/draw/draw_fixture.h"

namespace draw_text_builtins_test {
using namespace ::draw_test;
namespace {

using V = ScriptValue;
using test_support::CallBuiltin;
using test_support::Str;

// Each test starts with font 0 loaded, holding glyphs for space, '3', 'A', 'a' and 'b' on a 256 x
// 128 blank page, and with an empty batch.
class TextBuiltinsTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        InitTextFunctions();
        font_test::GrowBatch();
        // With this off, only a real newline breaks a line. TearDown turns it back on.
        String_SetHashIsNewline(false);
        Font_Init();
        page_ = TexturePage_CreateBlank(256, 128, false, 0, 0);
        font_test::FontSpec s;
        s.glyphs = {{32, 1, 1, 2, 12, 10, 0}, {'3', 1, 1, 6, 12, 9, 0}, {'A', 8, 1, 6, 12, 11, 0},
                    {'a', 16, 1, 6, 10, 10, 0}, {'b', 24, 1, 6, 10, 10, 0}};
        file_ = font_test::BuildFonts({s}, static_cast<int16_t>(page_), 15);
        ASSERT_TRUE(file_.Load());
        Text_SetFont(0);
        // Flushing here means Pending sees only the vertices of the test itself.
        Batch_Flush();
    }
    void TearDown() override {
        Text_Shutdown();
        Font_Shutdown();
        GameFile_ReleaseImage();
        Header_StateForLoad().header.version = 0;
        String_SetHashIsNewline(true);
        DrawTest::TearDown();
    }
    // Reads .real directly, without checking the kind and without clearing the value.
    double Real(const char* name, std::vector<ScriptValue> args) { return CallBuiltin(name, std::move(args)).real; }
    // Copies the vertices still waiting in the batch, Batch_VertexCount of them read as
    // BatchVertex from the batch memory. Vertices already flushed are not included.
    static std::vector<BatchVertex> Pending() {
        const auto* v = reinterpret_cast<const BatchVertex*>(Batch_Memory());
        return std::vector<BatchVertex>(v, v + Batch_VertexCount());
    }

    int32_t page_ = -1;
    font_test::FontFile file_;
};

TEST_F(TextBuiltinsTest, AlignmentAndFontState) {
    CallBuiltin("draw_set_halign", {V::Real(7)});
    // 7 is not a valid alignment, so the builtin stores 0.
    EXPECT_EQ(Real("draw_get_halign", {}), 0);
    CallBuiltin("draw_set_halign", {V::Real(2)});
    EXPECT_EQ(Real("draw_get_halign", {}), 2);
    CallBuiltin("draw_set_valign", {V::Real(1)});
    EXPECT_EQ(Real("draw_get_valign", {}), 1);
    EXPECT_EQ(Real("draw_get_font", {}), 0);
    CallBuiltin("draw_set_font", {V::Real(12)});
    // Only font 0 exists, so selecting 12 reads back as -1. The direct call below restores font 0.
    EXPECT_EQ(Real("draw_get_font", {}), -1);
    Draw_SetFont(0);
    EXPECT_EQ(Real("draw_get_font", {}), 0);
}

TEST_F(TextBuiltinsTest, MeasuringForms) {
    // With advances of 10 for a and b, the first line is 20 wide, more than "A" is. Two lines of
    // 12 give a height of 24.
    EXPECT_EQ(Real("string_width", {Str("ab\nA")}), 20);
    EXPECT_EQ(Real("string_height", {Str("ab\nA")}), 24);
    EXPECT_EQ(Real("string_height_ext", {Str("ab\nA"), V::Real(-1), V::Real(-1)}),
              Real("string_height", {Str("ab\nA")}));
    // A line separation of 30 puts the second line at 30, and its height of 12 gives 42.
    EXPECT_EQ(Real("string_height_ext", {Str("ab\nA"), V::Real(30), V::Real(-1)}), 42);
    // a, b and space each advance 10, so "ab ab" is exactly 50 and fits. The last "ab" wraps to a
    // second line, so the height is 2 x 12 = 24.
    EXPECT_EQ(Real("string_width_ext", {Str("ab ab ab"), V::Real(-1), V::Real(50)}), 50);
    EXPECT_EQ(Real("string_height_ext", {Str("ab ab ab"), V::Real(-1), V::Real(50)}), 24);
    EXPECT_EQ(Real("string_width", {Str("")}), 0);
    EXPECT_EQ(Real("string_height", {Str("")}), 0);
}

// A number is drawn as its text: the quads equal those of the string.
TEST_F(TextBuiltinsTest, AnyValueIsDrawnAsItsText) {
    CallBuiltin("draw_text", {V::Real(10), V::Real(10), V::Real(3)});
    const std::vector<BatchVertex> number = Pending();
    Batch_Reset();
    CallBuiltin("draw_text", {V::Real(10), V::Real(10), Str("3")});
    const std::vector<BatchVertex> text = Pending();
    // One glyph gives one quad of 6 vertices.
    ASSERT_EQ(number.size(), 6u);
    ASSERT_EQ(text.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(number[i].x, text[i].x);
        EXPECT_EQ(number[i].u, text[i].u);
    }
}

TEST_F(TextBuiltinsTest, LongTextsAreDrawnWhole) {
    const std::string longText(1500, 'a');
    CallBuiltin("draw_text", {V::Real(0), V::Real(0), Str(longText.c_str())});
    int vertices = Batch_VertexCount();
    // A text this long may have been flushed part way through, so the vertices already drawn are
    // added to those still pending. 1500 glyphs at 6 each gives 9000.
    for (const auto& d : Draws()) vertices += d.second;
    EXPECT_EQ(vertices, 1500 * 6);
}

// Every drawing builtin draws each glyph once; the two spellings of the
// coloured forms are one builtin. The cells sit a pixel above the pen,
// except in the transformed coloured forms.
TEST_F(TextBuiltinsTest, EveryDrawingFormDrawsTheGlyphs) {
    struct Case {
        const char* name;
        std::vector<double> before, after;
        // The pen y is 6, so the cells start at 5. The transformed coloured cases override this
        // with 6.
        float top = 5;
    } cases[] = {
        {"draw_text", {5, 6}, {}},
        {"draw_text_ext", {5, 6}, {-1, -1}},
        {"draw_text_transformed", {5, 6}, {1, 1, 0}},
        {"draw_text_ext_transformed", {5, 6}, {-1, -1, 1, 1, 0}},
        {"draw_text_colour", {5, 6}, {255, 255, 255, 255, 1}},
        {"draw_text_color", {5, 6}, {255, 255, 255, 255, 1}},
        {"draw_text_ext_colour", {5, 6}, {-1, -1, 255, 255, 255, 255, 1}},
        {"draw_text_ext_color", {5, 6}, {-1, -1, 255, 255, 255, 255, 1}},
        {"draw_text_transformed_colour", {5, 6}, {1, 1, 0, 255, 255, 255, 255, 1}, 6},
        {"draw_text_transformed_color", {5, 6}, {1, 1, 0, 255, 255, 255, 255, 1}, 6},
        {"draw_text_ext_transformed_colour", {5, 6}, {-1, -1, 1, 1, 0, 255, 255, 255, 255, 1}, 6},
        {"draw_text_ext_transformed_color", {5, 6}, {-1, -1, 1, 1, 0, 255, 255, 255, 255, 1}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Batch_Reset();
        std::vector<ScriptValue> args;
        for (double d : c.before) args.push_back(V::Real(d));
        // Every form gets the text "aAb" after its leading x, y pair. Three glyphs at 6 vertices
        // each give 18.
        args.push_back(Str("aAb"));
        for (double d : c.after) args.push_back(V::Real(d));
        CallBuiltin(c.name, std::move(args));
        const std::vector<BatchVertex> v = Pending();
        ASSERT_EQ(v.size(), 18u);
        // The second glyph starts one advance (10) after the first.
        EXPECT_NEAR(v[6].x - v[0].x, 10.0f, 1e-4);
        EXPECT_NEAR(v[0].y, c.top, 1e-4);
    }
}

TEST_F(TextBuiltinsTest, DirectEntriesMatchTheBuiltins) {
    Draw_SetHalign(1);
    Draw_SetValign(2);
    EXPECT_EQ(Text_GetHAlign(), 1);
    EXPECT_EQ(Text_GetVAlign(), 2);
    Draw_Text("ab", 50, 40);
    const std::vector<BatchVertex> direct = Pending();
    Batch_Reset();
    CallBuiltin("draw_text", {V::Real(50), V::Real(40), Str("ab")});
    const std::vector<BatchVertex> builtin = Pending();
    ASSERT_EQ(direct.size(), 12u);
    ASSERT_EQ(builtin.size(), 12u);
    // halign 1 centres "ab", which is 20 wide, moving it left by 10, and the cell sits one more
    // pixel to the left. valign 2 moves the text up by its full height of 12, and the cell sits
    // one more pixel above.
    EXPECT_EQ(direct[0].x, 50 - 10 - 1);
    EXPECT_EQ(direct[0].y, 40 - 12 - 1);
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(direct[i].x, builtin[i].x);
    Batch_Reset();
    Draw_TextExtTransformedColour("ab", -1, -1, 0, 0, 1, 1, 90, 0xFF, 0xFF, 0xFF, 0xFF, 1);
    // With the text rotated by 90, the form still emits two quads for "ab".
    EXPECT_EQ(Batch_VertexCount(), 12);
}

}  // namespace
}  // namespace draw_text_builtins_test
