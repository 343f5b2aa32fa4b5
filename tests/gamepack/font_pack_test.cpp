// Fonts as gamepack writes them: FONT entries of both layouts read back by
// the engine's reader, and fonts.json rasterised from DejaVu with FreeType
// into cells that keep a gutter between them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/font.h"
#include "engine/assets/font_table.h"
#include "engine/assets/resources.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "tests/engine_fixture.h"
#include "tests/gamepack/pack_fixture.h"
#include "tools/gamepack/font_writer.h"
#include "tools/gamepack/game_writer.h"

namespace gamepack_font_pack_test {

using namespace gamepack;

namespace {

// Result of FindChunk: a pointer to a chunk's data, which starts just after its 8-byte header, and
// the length its header declares. The default of nullptr and 0 means no chunk matched.
struct Chunk {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
};

// Walks the chunk list from offset 8, skipping the FORM id and length word. Each header is a
// 4-byte id and a 32-bit length, and the next chunk starts 8 + length bytes later. For example, a
// chunk at 8 with length 16 puts the next header at 32. The first matching id wins. The loop only
// checks that a whole header fits, not the chunk's data. An empty Chunk comes back when nothing
// matches.
Chunk FindChunk(const std::vector<uint8_t>& file, const char* id) {
    for (size_t at = 8; at + 8 <= file.size();) {
        const uint32_t n = GameFile_U32(file.data() + at + 4);
        if (std::string(reinterpret_cast<const char*>(file.data() + at), 4) == id) return {file.data() + at + 8, n};
        at += 8 + n;
    }
    return {};
}

class FontPackTest : public EngineTest {
protected:
    // Font_Init runs before the base TearDown. The load header's version goes back to 0 so the
    // next test does not start with the version this one set.
    void TearDown() override {
        Font_Init();
        EngineTest::TearDown();
        Header_StateForLoad().header.version = 0;
    }
    // file_ is a member so the written bytes outlive Load and stay valid for the whole test. The
    // header version is set before Font_Load because the two FONT layouts are told apart by
    // version, as the first test shows. If the file has no FONT chunk, this returns false without
    // calling Font_Load.
    bool Load(const GameDescription& game) {
        file_ = WriteGame(game);
        GameFile_SetImage(file_.data(), static_cast<uint32_t>(file_.size()));
        Header_StateForLoad().header.version = game.header.version;
        const Chunk font = FindChunk(file_, "FONT");
        return font.data != nullptr && Font_Load(font.data, font.length, file_.data());
    }
    std::vector<uint8_t> file_;
};

TEST_F(FontPackTest, EntriesOfBothLayoutsReadBack) {
    // Version 15 writes the older layout and 17 the newer one. Only the newer one keeps a
    // fractional size and the ascender offset, so the expectations switch on version > 16.
    for (uint8_t version : {15, 17}) {
        SCOPED_TRACE(static_cast<int>(version));
        GameDescription game;
        game.header.version = version;
        // Two texture entries, so that entry index 1 picks the second one. Its x of 12 and width
        // of 40 must show up in font->entry and textureWidth.
        game.textures.entries.push_back({});
        game.textures.entries.push_back({});
        game.textures.entries[1].x = 12;
        game.textures.entries[1].width = 40;
        FontDesc f;
        f.name = "fnt_round";
        f.face = "Face";
        f.size = version > 16 ? 12.5f : 12.0f;
        f.italic = true;
        f.first = 48;
        f.last = 57;
        f.charset = 1;
        f.antialias = 2;
        f.entry = 1;
        f.scaleX = 2.0f;
        f.ascender = 4;
        // '9' is listed before '0', but Glyph(0) must be '0', so glyphs read back in character
        // order. The expected lineHeight of 11 is the larger of the fifth fields, 10 and 11.
        f.glyphs = {{'9', 1, 2, 3, 10, 5, 0}, {'0', 5, 2, 3, 11, 6, -1}};
        FontDesc gap;
        gap.empty = true;
        // An empty font in slot 0 still counts toward Font_Count, which is 2, but Font_Exists(0)
        // is false.
        game.fonts = {gap, f};
        ASSERT_TRUE(Load(game));
        EXPECT_EQ(Font_Count(), 2);
        EXPECT_FALSE(Font_Exists(0));
        const CFontKR* font = Font_Get(1);
        ASSERT_NE(font, nullptr);
        EXPECT_STREQ(Font_GetName(1), "fnt_round");
        EXPECT_STREQ(font->GetName(), "Face");
        EXPECT_EQ(font->GetSize(), f.size);
        EXPECT_TRUE(font->GetItalic());
        EXPECT_EQ(font->GetFirst(), 48);
        EXPECT_EQ(font->GetLast(), 57);
        EXPECT_EQ(font->charset, 1);
        EXPECT_EQ(font->antialias, 2);
        EXPECT_EQ(font->scaleX, 2.0f);
        EXPECT_EQ(font->ascenderOffset, version > 16 ? 4 : 0);
        ASSERT_NE(font->entry, nullptr);
        EXPECT_EQ(font->entry->x, 12);
        EXPECT_EQ(font->textureWidth, 40);
        ASSERT_EQ(font->GlyphCount(), 2);
        EXPECT_EQ(font->Glyph(0)->character, '0');
        EXPECT_EQ(font->FindGlyph('9')->shift, 5);
        EXPECT_EQ(font->lineHeight, 11);
    }
}

TEST_F(FontPackTest, FontsJsonIsRasterisedFromDejaVuWithGutters) {
    gamepack_test::SourceDir src;
    // Only file, size and bold are given. The range 32..255 and the face name "DejaVuSans", which
    // is the file name without its extension, come from the packer's defaults.
    src.Write("fonts.json", R"({"fnt_ui": {"file": "DejaVuSans.ttf", "size": 18, "bold": true}})");
    src::PackedGame packed;
    std::string error;
    ASSERT_TRUE(src.Pack(&packed, &error)) << error;
    ASSERT_EQ(packed.game.fonts.size(), 1u);
    ASSERT_TRUE(Load(packed.game));
    const int32_t index = Font_Find("fnt_ui");
    ASSERT_GE(index, 0);
    const CFontKR* font = Font_Get(index);
    EXPECT_STREQ(font->GetName(), "DejaVuSans");
    EXPECT_TRUE(font->GetBold());
    EXPECT_EQ(font->GetFirst(), 32);
    EXPECT_EQ(font->GetLast(), 255);
    // ASCII but the control character 127, and Latin-1 (160..255): the
    // default ranges hold every letter of the Dutch texts.
    EXPECT_EQ(font->GlyphCount(), 95 + 96);
    ASSERT_NE(font->entry, nullptr);
    EXPECT_GT(font->LineHeight(), 15);
    // 'A'..'z' also spans the six ASCII signs between 'Z' and 'a', which the default range holds
    // too.
    for (uint32_t c = 'A'; c <= 'z'; ++c) ASSERT_NE(font->FindGlyph(c), nullptr) << c;
    for (uint32_t c : {0xE9u, 0xEBu, 0xEFu, 0xF6u, 0xFCu, 0xE8u}) ASSERT_NE(font->FindGlyph(c), nullptr) << c;
    // U+2019 is above 255, so FindGlyph gives nullptr rather than a fallback glyph.
    EXPECT_EQ(font->FindGlyph(0x2019), nullptr) << "outside the ranges";
    // Wider letters advance further.
    EXPECT_GT(font->GetCharShift('W'), font->GetCharShift('i'));
    // Every cell lies inside the entry with a transparent ring of one pixel,
    // and no two cells' rings overlap another cell.
    for (int32_t i = 0; i < font->GlyphCount(); ++i) {
        const FontGlyph* a = font->Glyph(i);
        // x >= 1 and y >= 1 leave the left and top ring. The +1 in the next two lines leaves the
        // right and bottom ring inside the entry.
        EXPECT_GE(a->x, 1);
        EXPECT_GE(a->y, 1);
        EXPECT_LE(a->x + a->w + 1, font->entry->width);
        EXPECT_LE(a->y + a->h + 1, font->entry->height);
        for (int32_t j = 0; j < font->GlyphCount(); ++j) {
            if (i == j) continue;
            const FontGlyph* b = font->Glyph(j);
            // Two cells are apart when, on one axis, one cell plus its one-pixel gutter ends at or
            // before the other begins. For example, a at x = 1 with w = 10 needs b.x >= 12, which
            // leaves column 11 empty between them.
            const bool apart = a->x + a->w + 1 <= b->x || b->x + b->w + 1 <= a->x || a->y + a->h + 1 <= b->y ||
                               b->y + b->h + 1 <= a->y;
            EXPECT_TRUE(apart) << a->character << " touches " << b->character;
        }
    }
}

TEST_F(FontPackTest, AGlyphWiderThanTheUsualSheetWidensIt) {
    RgbaImage sheet;
    std::vector<FontGlyphDesc> glyphs;
    std::string error;
    // The face is read from the system DejaVu folder. At size 256 the em dash (0x2014) is too wide
    // for a 256-pixel sheet, so the sheet must grow.
    ASSERT_TRUE(RasteriseFontCharacters("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 256, {0x2014, 'i'}, &sheet,
                                        &glyphs, &error))
        << error;
    ASSERT_EQ(glyphs.size(), 2u);
    // Each glyph plus its one-pixel gutter still fits inside the widened sheet.
    for (const FontGlyphDesc& g : glyphs) EXPECT_LE(g.x + g.w + 1, sheet.width) << g.character;
    EXPECT_GT(sheet.width, 256);
}

TEST_F(FontPackTest, UnreadableFaceIsAnError) {
    RgbaImage sheet;
    std::vector<FontGlyphDesc> glyphs;
    std::string error;
    // A face that cannot be opened makes the call return false, and the error text must name the
    // file.
    EXPECT_FALSE(RasteriseFont("/nonexistent/face.ttf", 12, 32, 127, &sheet, &glyphs, &error));
    EXPECT_NE(error.find("face.ttf"), std::string::npos);
}

}  // namespace

}  // namespace gamepack_font_pack_test
