// The font resource builtins and the font texture builtins: queries of
// present and missing fonts, the TrueType settings, sprite fonts added,
// replaced and deleted, and the texture value and UVs of packed, built-in
// and TrueType fonts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/font.h"
#include "engine/assets/font_table.h"
#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/draw/draw_builtins.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/gfx/texture_chunk.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "tests/builtin_by_name.h"
#include "tests/draw/packed_font_game.h"
#include "tests/draw/recording_builtin_fixture.h"
#include "tests/game_chunk.h"

namespace draw_font_resource_builtins_test {

namespace {

using namespace drawtest;

// Copies a string answer, or gives "?" when there is none, and clears the value before returning
// the copy.
std::string Text(ScriptValue v) {
    std::string s = v.is(ValueKind::String) && v.str != nullptr && v.str->text != nullptr ? v.str->text : "?";
    ScriptValue_Clear(&v);
    return s;
}

// Builds a 64 x 16 blank page with four page entries in a row, and makes them the four frames of
// the sprite spr_digits that the sprite fonts are made from.
class FontResourceTest : public DrawBuiltinTest {
protected:
    void SetUp() override {
        DrawBuiltinTest::SetUp();
        EnsureFamily("font_exists", InitFontResourceFunctions);
        Font_Init();
        page_ = TexturePage_CreateBlank(64, 16, false, 0, 0);
        for (int i = 0; i < 4; ++i) {
            // Each entry starts at x = 16 * i. Its 12-wide part, placed 2 in from the left, gives
            // the right edge 14 and left edge 2 used by the proportional shift check.
            entries_[i] = TexturePageEntry{static_cast<int16_t>(16 * i), 0, 12, 16, 2, 0, 12, 16, 16, 16,
                                           static_cast<int16_t>(page_)};
            TexturePageEntry_Register(&entries_[i]);
        }
        CSprite s{16, 16, 0, 0, 4};
        // The frames point into entries_, so TearDown frees the sprites before unregistering the
        // entries and freeing the page.
        for (auto& e : entries_) s.frames.push_back(&e);
        sprite_ = Sprite_Add(std::move(s), "spr_digits");
    }
    void TearDown() override {
        // TheTrueTypeSettingsReachNewFonts changes the antialias and page size settings, so they
        // are put back to their defaults for later tests.
        Font_SetAddAntialias(true);
        Font_SetTexturePageSize(1024);
        Font_Shutdown();
        Sprite_FreeAll();
        for (auto& e : entries_) TexturePageEntry_Unregister(&e);
        TexturePage_Free(page_);
        DrawBuiltinTest::TearDown();
    }

    int32_t page_ = -1;
    TexturePageEntry entries_[4];
    int32_t sprite_ = -1;
};

TEST_F(FontResourceTest, QueriesOfPresentAndMissingFonts) {
    // A font file that is not present still creates a font at index 0, keeping size 13.5, bold
    // set, italic off and characters 40 to 90.
    const int32_t font = static_cast<int32_t>(CallReal("font_add", {test_support::Str("nofont.ttf"), R(13.5), R(1),
                                                                    R(0), R(40), R(90)}));
    ASSERT_EQ(font, 0);
    const int32_t missing = 7;
    // A missing font answers 0 for most queries, but -1 for its first and last character.
    struct Case {
        const char* name;
        double present, absent;
    } cases[] = {
        {"font_exists", 1, 0},     {"font_get_size", 13.5, 0}, {"font_get_bold", 1, 0},
        {"font_get_italic", 0, 0}, {"font_get_first", 40, -1}, {"font_get_last", 90, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallReal(c.name, {R(font)}), c.present) << c.name;
        EXPECT_EQ(CallReal(c.name, {R(missing)}), c.absent) << c.name;
        EXPECT_EQ(CallReal(c.name, {R(-1)}), c.absent) << c.name;
    }
    for (const char* name : {"font_name", "font_get_name"}) {
        EXPECT_EQ(Text(Call(name, {R(font)})), "__newfont0");
        EXPECT_EQ(Text(Call(name, {R(missing)})), "<undefined>");
    }
    EXPECT_EQ(Text(Call("font_get_fontname", {R(font)})), "nofont.ttf");
    // A missing font answers an empty font name, not "<undefined>".
    EXPECT_EQ(Text(Call("font_get_fontname", {R(missing)})), "");
    EXPECT_FALSE(AnyReport());
}

TEST_F(FontResourceTest, TheTrueTypeSettingsReachNewFonts) {
    EXPECT_EQ(CallReal("font_add_get_enable_aa"), 1);
    EXPECT_EQ(CallReal("font_get_dynamic_texture_size"), 1024);
    // 0.4 counts as off. The settings are read when a font is created: fonts made afterwards get
    // antialias 0, or 3 once it is switched back on.
    Call("font_add_enable_aa", {R(0.4)});
    Call("font_set_dynamic_texture_size", {R(256)});
    EXPECT_EQ(CallReal("font_add_get_enable_aa"), 0);
    EXPECT_EQ(CallReal("font_get_dynamic_texture_size"), 256);
    EXPECT_EQ(Font_TexturePageSize(), 256);
    const int32_t font = static_cast<int32_t>(
        CallReal("font_add", {test_support::Str("nofont.ttf"), R(12), R(0), R(0), R(32), R(127)}));
    EXPECT_EQ(Font_Get(font)->antialias, 0);
    Call("font_add_enable_aa", {R(1)});
    const int32_t smooth = static_cast<int32_t>(
        CallReal("font_add", {test_support::Str("nofont.ttf"), R(12), R(0), R(0), R(32), R(127)}));
    EXPECT_EQ(Font_Get(smooth)->antialias, 3);
}

TEST_F(FontResourceTest, SpriteFontsAddedReplacedAndDeleted) {
    // Adding from a missing sprite.
    for (const char* name : {"font_add_sprite", "font_add_sprite_ext"}) {
        Error_ResetState();
        // font_add_sprite takes a first character code, here 48 for '0'. The _ext form takes a
        // string map instead. Only one sprite exists, so sprite_ + 3 is missing.
        const ScriptValue map = std::string(name) == "font_add_sprite" ? R(48) : test_support::Str("0123");
        EXPECT_EQ(CallReal(name, {R(sprite_ + 3), map, R(0), R(1)}), -1) << name;
        EXPECT_TRUE(Reported("Trying to create font from non-existing sprite.")) << name;
    }
    EXPECT_EQ(Font_Count(), 0);
    Error_ResetState();
    // With four frames, digits covers '0' to '3' with separation 2. letters maps "ab c", which is
    // four glyphs including the space.
    const int32_t digits = static_cast<int32_t>(CallReal("font_add_sprite", {R(sprite_), R(48), R(1), R(2)}));
    const int32_t letters =
        static_cast<int32_t>(CallReal("font_add_sprite_ext", {R(sprite_), test_support::Str("ab c"), R(0), R(0)}));
    EXPECT_EQ(digits, 0);
    EXPECT_EQ(letters, 1);
    EXPECT_FALSE(AnyReport());
    const CFontKR* d = Font_Get(digits);
    ASSERT_NE(d->FindGlyph('3'), nullptr);
    EXPECT_EQ(d->FindGlyph('3')->w, 3) << "frame 3";
    EXPECT_EQ(d->FindGlyph('0')->shift, 14 + 2 - 2) << "proportional: right edge, separation, less the left edge";
    EXPECT_EQ(Font_Get(letters)->GlyphCount(), 4);

    // Replacing: the font first, then the sprite; a refused replacement
    // leaves the table alone.
    struct Case {
        const char* name;
        int32_t font, sprite;
        const char* message;
        double result;
    } cases[] = {
        {"font_replace_sprite", 5, sprite_, "Trying to replace non-existing font.", 0},
        {"font_replace_sprite", digits, sprite_ + 9, "Trying to replace font from non-existing sprite.", 0},
        {"font_replace_sprite_ext", 5, sprite_, "Trying to replace non-existing font.", 0},
        {"font_replace_sprite_ext", letters, -1, "Trying to replace font from non-existing sprite.", 0},
        {"font_replace_sprite", digits, sprite_, nullptr, 1},
        {"font_replace_sprite_ext", letters, sprite_, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.font));
        Error_ResetState();
        const CFontKR* before = Font_Get(c.font);
        // The replace call gets 65 as its first character, or "xyz" as its map for the _ext form.
        const ScriptValue third = std::string(c.name) == "font_replace_sprite" ? R(65) : test_support::Str("xyz");
        EXPECT_EQ(CallReal(c.name, {R(c.font), R(c.sprite), third, R(0), R(0)}), c.result);
        if (c.message != nullptr) {
            EXPECT_TRUE(Reported(c.message)) << calltest::LastReport();
            // A refused replace leaves the very same font object in the table.
            EXPECT_EQ(Font_Get(c.font), before);
        } else {
            EXPECT_FALSE(AnyReport());
        }
        // Replacing never adds or removes an entry, so the count stays at 2.
        EXPECT_EQ(Font_Count(), 2);
    }
    // digits was replaced starting at 65, so it now has an 'A' glyph but keeps its original name.
    EXPECT_NE(Font_Get(digits)->FindGlyph('A'), nullptr);
    EXPECT_STREQ(Font_GetName(digits), "__newfont0") << "the name stays";

    Error_ResetState();
    // Deleting a font answers 1; deleting the same font again answers 0 and reports an error.
    EXPECT_EQ(CallReal("font_delete", {R(digits)}), 1);
    EXPECT_FALSE(Font_Exists(digits));
    EXPECT_FALSE(AnyReport());
    EXPECT_EQ(CallReal("font_delete", {R(digits)}), 0);
    EXPECT_TRUE(Reported("Trying to delete non-existing font."));
}

TEST_F(FontResourceTest, TextureValuesAndUVsOfEveryKindOfFont) {
    // A packed font from gamepack: a DejaVu sheet on a TPAG entry.
    std::vector<uint8_t> file = PackedFontGame("fnt_packed", 10, 90, 256);
    GameFile_SetImage(file.data(), static_cast<uint32_t>(file.size()));
    // These header values are set for the chunk readers, then put back to 0 at the end of the
    // test.
    Header_StateForLoad().header.majorVersion = 2;
    Header_StateForLoad().header.version = 15;
    ASSERT_TRUE(test_support::ReadChunk(file, "TPAG", TPAG_Load));
    ASSERT_TRUE(test_support::ReadChunk(file, "TXTR", TXTR_Load));
    ASSERT_TRUE(test_support::ReadChunk(file, "FONT", Font_Load));
    const int32_t packed = Font_Find("fnt_packed");
    ASSERT_EQ(packed, 0);
    auto* builtin = new CFontKR();
    builtin->InitFromBuiltin();
    const int32_t own = Font_AddFont(builtin);
    const int32_t trueType = Font_AddTrueType("nofont.ttf", false, false, 32, 127, 12);

    // Packed and built-in fonts: an entry reference the texture builtins accept.
    for (const int32_t font : {packed, own}) {
        SCOPED_TRACE(font);
        // For a font with a page entry, the pointer value holds the address of that entry.
        ScriptValue texture = Call("font_get_texture", {R(font)});
        ASSERT_TRUE(texture.is(ValueKind::Pointer));
        EXPECT_EQ(reinterpret_cast<const TexturePageEntry*>(texture.i64), Font_Get(font)->entry);
        // texture_get_uvs answers eight values, and font_get_uvs answers the first four of them.
        ScriptValue all = Call("texture_get_uvs", {texture});
        ScriptValue four = Call("font_get_uvs", {R(font), R(0)});
        const std::vector<double> eight = Reals(all);
        ASSERT_EQ(eight.size(), 8u);
        const std::vector<double> expected(eight.begin(), eight.begin() + 4);
        EXPECT_EQ(Reals(four), expected);
        if (font == packed) {
            EXPECT_NE(expected, (std::vector<double>{0, 0, 1, 1})) << "the entry's own place";
        }
        ScriptValue_Clear(&all);
        ScriptValue_Clear(&four);
    }
    const TexturePageEntry* e = Font_Get(packed)->entry;
    ScriptValue four = Call("font_get_uvs", {R(packed), R(0)});
    const TexturePage* page = TexturePage_Get(e->texturePage);
    ASSERT_NE(page, nullptr);
    // The left edge is the entry's x times the texel width, and the bottom edge is y plus the crop
    // height, times the texel height.
    EXPECT_FLOAT_EQ(static_cast<float>(Reals(four)[0]), e->x * page->texelWidth);
    EXPECT_FLOAT_EQ(static_cast<float>(Reals(four)[3]), (e->y + e->cropHeight) * page->texelHeight);
    ScriptValue_Clear(&four);

    // A TrueType font: its page id, which is a texture of its own, and the whole of it.
    ScriptValue texture = Call("font_get_texture", {R(trueType)});
    ASSERT_TRUE(texture.is(ValueKind::Pointer));
    EXPECT_EQ(texture.i64, Font_Get(trueType)->texture);
    ScriptValue uvs = Call("font_get_uvs", {R(trueType), R(0)});
    // The UVs span the whole texture, 0 to 1 on both axes.
    EXPECT_EQ(Reals(uvs), (std::vector<double>{0, 0, 1, 1}));
    ScriptValue_Clear(&uvs);
    EXPECT_FALSE(AnyReport());

    // Missing and deleted fonts.
    Font_Delete(own);
    // A deleted index, an index past the end and a negative index all answer undefined and report
    // an error, for both builtins.
    for (const int32_t font : {own, 99, -1})
        for (const char* name : {"font_get_texture", "font_get_uvs"}) {
            Error_ResetState();
            ScriptValue r = Call(name, {R(font), R(0)});
            EXPECT_TRUE(r.is(ValueKind::Undefined)) << name;
            EXPECT_TRUE(Reported("trying to get texture from non-existing font")) << name;
        }

    // Releases the fonts, the texture chunk and the game image that this test loaded, then resets
    // the header values.
    Font_Shutdown();
    TextureChunk_Release();
    GameFile_ReleaseImage();
    Header_StateForLoad().header.majorVersion = 0;
    Header_StateForLoad().header.version = 0;
}

}  // namespace

}  // namespace draw_font_resource_builtins_test
