// The FONT reader against hand-written bytes in both entry layouts, the font
// table, glyph lookup, the metrics, the glyph quads of the plain draw, and
// font descriptions.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/assets/font.h"
#include "engine/assets/fonts/font_description.h"
#include "engine/assets/sprite.h"
#include "engine/foundation/colour.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/vertex_batch.h"
#include "tests/assets/font_fixture.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace assets_font_test {
using namespace ::font_test;
namespace {

// Each test starts with a grown batch, an empty font table and a 640 x 480 recording device.
// Teardown puts the header version and the corner-id flag back, because tests change both.
class FontTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RecordingDevice_Start(640, 480);
        GrowBatch();
        Font_Init();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Header_StateForLoad().header.version = 0;
        Graphics_SetCornerId(false);
        RecordingDevice_Stop();
    }
    // Copies the vertices that have not been flushed yet; only the vertices of the last draws
    // since a reset are seen.
    static std::vector<BatchVertex> Pending() {
        const auto* v = reinterpret_cast<const BatchVertex*>(Batch_Memory());
        return std::vector<BatchVertex>(v, v + Batch_VertexCount());
    }
    // Turns ASCII into the zero-terminated 32-bit code points that the measure and draw calls
    // take.
    static std::vector<uint32_t> Line(const char* ascii) {
        std::vector<uint32_t> l(ascii, ascii + std::strlen(ascii));
        l.push_back(0);
        return l;
    }
};

// Font_Count and Font_Capacity count slots (3), while Font_CountUsed skips the empty one (2). An
// empty slot and an index past the end both read "<undefined>", and Font_Find matches case
// exactly.
TEST_F(FontTest, ThreeSlotsWithAnEmptyOne) {
    FontSpec a, gap, b;
    a.name = "fnt_a";
    gap.empty = true;
    b.name = "fnt_b";
    a.glyphs = {{65, 0, 0, 5, 9, 6, 0}, {66, 6, 0, 5, 11, 6, 0}};
    const FontFile f = BuildFonts({a, gap, b}, 0, 15);
    ASSERT_TRUE(f.Load());
    EXPECT_EQ(Font_Count(), 3);
    EXPECT_EQ(Font_Capacity(), 3);
    EXPECT_EQ(Font_CountUsed(), 2);
    EXPECT_TRUE(Font_Exists(0));
    EXPECT_FALSE(Font_Exists(1));
    EXPECT_STREQ(Font_GetName(1), "<undefined>");
    EXPECT_STREQ(Font_GetName(2), "fnt_b");
    EXPECT_STREQ(Font_GetName(3), "<undefined>");
    EXPECT_EQ(Font_Get(-1), nullptr);
    EXPECT_EQ(Font_Find("fnt_b"), 2);
    EXPECT_EQ(Font_Find("FNT_B"), -1);
    EXPECT_EQ(Font_FindByName("fnt_a"), 0);
    // Glyph records are read in place, the line height is the tallest cell.
    const CFontKR* font = Font_Get(0);
    ASSERT_EQ(font->GlyphCount(), 2);
    // The line height is the larger cell height: max(9, 11) = 11.
    EXPECT_EQ(font->lineHeight, 11);
    EXPECT_STREQ(font->GetName(), "DejaVu Sans");
    // The 8 and the 128 x 64 come from the page entry that BuildFonts writes at (8, 4).
    EXPECT_EQ(font->entry->x, 8);
    EXPECT_EQ(font->textureWidth, 128);
    EXPECT_EQ(font->textureHeight, 64);
    EXPECT_TRUE(GameFile_Contains(font->Glyph(1)));
    EXPECT_EQ(font->Glyph(1)->h, 11);
}

// The size word and the range word of both layouts.
TEST_F(FontTest, SizeAndRangeWordsByLayout) {
    // The size word is the float bits of 12.5 with the top bit set.
    uint32_t floatBits;
    const float twelveAndAHalf = 12.5f;
    std::memcpy(&floatBits, &twelveAndAHalf, 4);
    const uint32_t sizeWord = floatBits | 0x80000000u;
    struct Case {
        uint8_t version;
        uint32_t size, range;
        float expectSize;
        int32_t first, charset, antialias, ascender;
    } cases[] = {
        {17, sizeWord, 32 | (1u << 16) | (3u << 24), 12.5f, 32, 1, 2, -3},
        {16, sizeWord, 32, static_cast<float>(static_cast<int32_t>(sizeWord)), 32, 0, 0, 0},
        {17, 14, 0x1234u, 14.0f, 0x1234, 0, 0, -3},
        {15, 9, 48 | (0xFFu << 24), 9.0f, 48, 0, 254, 0},
    };
    // For the range word, the low 16 bits give the first character and bits 16 to 23 give the
    // charset. A top byte of 3 gives antialias 2, 0xFF gives 254, and 0 gives 0. Above version 16
    // the ascender (-3) is read; at 16 and below it stays 0, and the top-bit size word is read as
    // a negative integer rather than as 12.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Font_Init();
        FontSpec s;
        s.sizeWord = c.size;
        s.range = c.range;
        s.ascender = -3;
        s.bold = true;
        s.scaleX = 1.5f;
        const FontFile f = BuildFonts({s}, 0, c.version);
        ASSERT_TRUE(f.Load());
        const CFontKR* font = Font_Get(0);
        EXPECT_EQ(font->GetSize(), c.expectSize);
        EXPECT_EQ(font->GetFirst(), c.first);
        EXPECT_EQ(font->GetLast(), 127);
        EXPECT_EQ(font->charset, c.charset);
        EXPECT_EQ(font->antialias, c.antialias);
        EXPECT_EQ(font->ascenderOffset, c.ascender);
        EXPECT_TRUE(font->GetBold());
        EXPECT_FALSE(font->GetItalic());
        EXPECT_EQ(font->scaleX, 1.5f);
    }
}

// Offsets and counts come from the file: each one that points outside the
// image, or a count larger than the chunk, refuses the chunk.
TEST_F(FontTest, MalformedChunksAreRefused) {
    FontSpec s;
    s.glyphs = {{65, 0, 0, 5, 9, 6, 0}};
    struct Case {
        const char* what;
        size_t word;       // entry word to spoil (-1: the count)
        uint32_t value;
    } cases[] = {
        {"name past the image", 0, 0x7FFFFFF0u},
        {"face past the image", 1, 0x7FFFFFF0u},
        {"page entry past the image", 7, 0x7FFFFFF0u},
        {"odd page entry", 7, 3},
        {"huge glyph count", 10, 0x40000000u},
        {"glyph past the image", 11, 0x7FFFFFF0u},
        {"glyph at offset 0", 11, 0},
        {"font count beyond the chunk", size_t(-1), 1000},
        {"entry past the image", size_t(-2), 0x7FFFFFF0u},
    };
    // In the layout at or below 16, the entry words are name 0, face 1, size 2, bold 3, italic 4,
    // range 5, last 6, page entry 7, scaleX 8, scaleY 9, glyph count 10 and then the glyph offsets
    // from 11. size_t(-2) spoils the first entry offset, just after the count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FontFile f = BuildFonts({s}, 0, 15);
        if (c.word == size_t(-1)) f.img.Set32(f.chunk, c.value);
        else if (c.word == size_t(-2)) f.img.Set32(f.chunk + 4, c.value);
        else f.img.Set32(f.entries[0] + 4 * c.word, c.value);
        EXPECT_FALSE(f.Load());
        // A refused chunk leaves the table empty; it does not leave the fonts that were read
        // before the bad word.
        EXPECT_EQ(Font_Count(), 0);
    }
    // A chunk too short for its count.
    const FontFile f = BuildFonts({s}, 0, 15);
    // Two bytes cannot even hold the 4-byte font count.
    EXPECT_FALSE(Font_Load(f.img.At(f.chunk), 2, f.img.bytes.data()));
}

// A character without a glyph falls back to glyph 9647 when the font has one. Without it the
// lookup gives null.
TEST_F(FontTest, GlyphLookupFallsBackToTheWhiteRectangle) {
    FontSpec with, without;
    with.glyphs = {{65, 0, 0, 5, 9, 6, 0}, {67, 0, 0, 5, 9, 7, 0}, {9647, 0, 0, 5, 9, 8, 0}};
    without.glyphs = {{65, 0, 0, 5, 9, 6, 0}, {67, 0, 0, 5, 9, 7, 0}};
    const FontFile f = BuildFonts({with, without}, 0, 15);
    ASSERT_TRUE(f.Load());
    const CFontKR* a = Font_Get(0);
    const CFontKR* b = Font_Get(1);
    EXPECT_EQ(a->FindGlyph('A')->shift, 6);
    EXPECT_EQ(a->FindGlyph('C')->shift, 7);
    EXPECT_EQ(a->FindGlyph('B')->character, 9647);
    EXPECT_EQ(a->FindGlyph(9647)->character, 9647);
    EXPECT_EQ(b->FindGlyph('B'), nullptr);
    // 65 + 65536 is not cut down to 16 bits, so it does not match 'A'.
    EXPECT_EQ(b->FindGlyph(65 + 65536), nullptr);
    EXPECT_EQ(b->FindGlyph(0), nullptr);
    EXPECT_EQ(b->FindGlyph(0xFFFF), nullptr);
    // Every character of a larger font is found by the binary search.
    FontSpec many;
    // The even codes from 32 to 126 give 48 glyphs, so the search has to miss odd codes and the
    // codes just outside both ends (30, 31 and 127 to 129).
    for (uint16_t c = 32; c < 127; c += 2) many.glyphs.push_back({c, 0, 0, 1, 1, static_cast<int16_t>(c), 0});
    Font_Init();
    const FontFile g = BuildFonts({many}, 0, 15);
    ASSERT_TRUE(g.Load());
    for (uint32_t c = 30; c < 130; ++c) {
        const FontGlyph* found = Font_Get(0)->FindGlyph(c);
        if (c >= 32 && c < 127 && c % 2 == 0) {
            ASSERT_NE(found, nullptr) << c;
            EXPECT_EQ(found->character, c);
        } else {
            EXPECT_EQ(found, nullptr) << c;
        }
    }
}

// With scale 1.5, 'a' advances (int)(7 * 1.5) = 10 and 'b' advances 12. '?' has neither a glyph
// nor the fallback rectangle, so it adds 0.
TEST_F(FontTest, WidthsTruncateAfterEveryGlyph) {
    FontSpec s;
    s.glyphs = {{'a', 0, 0, 5, 9, 7, 0}, {'b', 0, 0, 5, 16, 8, 0}};
    s.scaleX = 1.5f;
    s.scaleY = 1.5f;
    const FontFile f = BuildFonts({s}, 0, 15);
    ASSERT_TRUE(f.Load());
    const CFontKR* font = Font_Get(0);
    EXPECT_EQ(font->StringWidth(Line("ab").data()), 22);  // (int)(10.5) + 12
    EXPECT_EQ(font->StringWidth(Line("a?b").data()), 22);
    EXPECT_EQ(font->StringWidth(Line("").data()), 0);
    EXPECT_EQ(font->StringWidth(nullptr), 0);
    // The tallest cell is 16 high, and 16 * 1.5 = 24. GetCharShift gives the unscaled shift, and 0
    // for a missing character.
    EXPECT_EQ(font->LineHeight(), 24);
    EXPECT_EQ(font->GetCharShift('b'), 8);
    EXPECT_EQ(font->GetCharShift('z'), 0);
}

// A font without glyphs measures nothing and draws nothing.
TEST_F(FontTest, AFontWithoutGlyphsMeasuresAndDrawsNothing) {
    const int32_t page = TexturePage_CreateBlank(256, 128, false, 0, 0);
    FontSpec s;
    const FontFile f = BuildFonts({s}, static_cast<int16_t>(page), 17);
    ASSERT_TRUE(f.Load());
    const CFontKR* font = Font_Get(0);
    EXPECT_EQ(font->GlyphCount(), 0);
    EXPECT_EQ(font->FindGlyph('a'), nullptr);
    EXPECT_EQ(font->StringWidth(Line("abc").data()), 0);
    EXPECT_EQ(font->LineHeight(), 0);
    font->Draw(Line("abc").data(), 0xFF000000u, 10, 10, 1.0f);
    font->DrawTransformed(Line("abc").data(), 0xFF000000u, 10, 10, 1, 1, 30, 1.0f);
    font->DrawColour(Line("abc").data(), 1, 2, 3, 4, 10, 10, 1.0f);
    EXPECT_EQ(Batch_VertexCount(), 0);
}

// Each glyph is its cell grown by one texel on every side, placed from the
// pen one pixel up and left, with texture coordinates on the page entry.
TEST_F(FontTest, PlainDrawPlacesGrownCells) {
    // A blank 256 x 128 page, so u is divided by 256 and v by 128.
    const int32_t page = TexturePage_CreateBlank(256, 128, false, 0, 0);
    FontSpec s;
    s.glyphs = {{'a', 10, 20, 5, 9, 7, 1}, {'b', 30, 20, 6, 10, 8, -1}};
    s.ascender = 2;
    const FontFile f = BuildFonts({s}, static_cast<int16_t>(page), 17);
    ASSERT_TRUE(f.Load());
    // Alpha 0.5 turns the colour's top byte into 0x7F (127.5 truncated). The colour's own top byte
    // 0x00 is ignored.
    Font_Get(0)->Draw(Line("a?b").data(), 0x00123456u, 100.0f, 50.0f, 0.5f);
    const std::vector<BatchVertex> v = Pending();
    // '?' has no glyph and makes no quad, so two quads of six vertices each.
    ASSERT_EQ(v.size(), 12u);
    // y = 50 - 2 (ascender) - 1.
    struct Quad {
        float x0, y0, x1, y1, u0, v0, u1, v1;
    } expect[] = {
        {100 + 1 - 1, 47, 100 + 1 - 1 + 7, 47 + 11, (10 - 1 + 8) / 256.f, (20 - 1 + 4) / 128.f,
         (10 - 1 + 8 + 7) / 256.f, (20 - 1 + 4 + 11) / 128.f},
        {107 - 1 - 1, 47, 107 - 1 - 1 + 8, 47 + 12, (30 - 1 + 8) / 256.f, (20 - 1 + 4) / 128.f,
         (30 - 1 + 8 + 8) / 256.f, (20 - 1 + 4 + 12) / 128.f},
    };
    // For 'a': x0 = 100 + offset 1 - 1 = 100, width 5 + 2 = 7, height 9 + 2 = 11. The pen then
    // moves by the shift 7 to 107, '?' does not move it, and 'b' starts at 107 - 1 - 1 = 105. The
    // u and v values add the entry's (8, 4) to the cell corner minus one.
    for (int q = 0; q < 2; ++q) {
        SCOPED_TRACE(q);
        const BatchVertex* g = &v[static_cast<size_t>(q) * 6];
        const Quad& e = expect[q];
        EXPECT_FLOAT_EQ(g[0].x, e.x0);
        EXPECT_FLOAT_EQ(g[0].y, e.y0);
        EXPECT_FLOAT_EQ(g[2].x, e.x1);
        EXPECT_FLOAT_EQ(g[2].y, e.y1);
        EXPECT_FLOAT_EQ(g[1].x, e.x1);
        EXPECT_FLOAT_EQ(g[1].y, e.y0);
        EXPECT_FLOAT_EQ(g[4].x, e.x0);
        EXPECT_FLOAT_EQ(g[4].y, e.y1);
        EXPECT_FLOAT_EQ(g[0].u, e.u0);
        EXPECT_FLOAT_EQ(g[0].v, e.v0);
        EXPECT_FLOAT_EQ(g[2].u, e.u1);
        EXPECT_FLOAT_EQ(g[2].v, e.v1);
        // The quad is two triangles: 0 top-left, 1 top-right, 2 bottom-right, 3 again
        // bottom-right, 4 bottom-left and 5 top-left.
        EXPECT_EQ(g[3].x, g[2].x);
        EXPECT_EQ(g[5].y, g[0].y);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(g[i].colour, 0x7F123456u);
    }
}

TEST_F(FontTest, CornerIdsMarkEachCorner) {
    const int32_t page = TexturePage_CreateBlank(256, 128, false, 0, 0);
    FontSpec s;
    s.glyphs = {{'a', 10, 20, 5, 9, 7, 1}};
    const FontFile f = BuildFonts({s}, static_cast<int16_t>(page), 15);
    ASSERT_TRUE(f.Load());
    Graphics_SetCornerId(true);
    // With corner ids on, bit 0 of the colour marks a right corner and bit 16 marks a bottom
    // corner, whatever those bits were in the colour passed in. Alpha 1.0 sets the top byte to
    // 0xFF.
    Font_Get(0)->Draw(Line("a").data(), 0x000C2257u, 0, 0, 1.0f);
    const std::vector<BatchVertex> v = Pending();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].colour, 0xFF0C2256u);  // top-left
    EXPECT_EQ(v[1].colour, 0xFF0C2257u);  // top-right
    EXPECT_EQ(v[2].colour, 0xFF0D2256u);  // bottom-right
    EXPECT_EQ(v[4].colour, 0xFF0D2257u);  // bottom-left
}

TEST_F(FontTest, TransformedDrawRunsAlongTheAngle) {
    const int32_t page = TexturePage_CreateBlank(256, 128, false, 0, 0);
    FontSpec s;
    s.glyphs = {{'a', 10, 20, 5, 9, 7, 0}};
    const FontFile f = BuildFonts({s}, static_cast<int16_t>(page), 15);
    ASSERT_TRUE(f.Load());
    const CFontKR* font = Font_Get(0);
    // Nearly 0 takes the axis-aligned path: y lifted by the y scale.
    font->DrawTransformed(Line("aa").data(), 0xFF000000u, 100, 50, 2, 3, 0.0005f, 1.0f);
    std::vector<BatchVertex> v = Pending();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[0].x, 98);
    EXPECT_FLOAT_EQ(v[0].y, 47);
    EXPECT_FLOAT_EQ(v[2].x, 98 + 14);
    EXPECT_FLOAT_EQ(v[2].y, 47 + 33);
    EXPECT_FLOAT_EQ(v[6].x, 98 + 14);
    // Drops the first draw's vertices so the second draw's quads start again at index 0.
    Batch_Reset();
    // At 90 degrees each glyph sits above the one before.
    font->DrawTransformed(Line("aa").data(), 0xFF000000u, 100, 50, 1, 1, 90, 1.0f);
    v = Pending();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_NEAR(v[6].y - v[0].y, -7.0f, 1e-4);
    EXPECT_NEAR(v[6].x - v[0].x, 0.0f, 1e-4);
    // The top-right corner lies up the screen from the top-left.
    EXPECT_NEAR(v[1].x, v[0].x, 1e-4);
    EXPECT_NEAR(v[1].y, v[0].y - 7.0f, 1e-4);
}

// The coloured draw blends the corner colours along the line.
TEST_F(FontTest, ColouredDrawBlendsAlongTheLine) {
    const int32_t page = TexturePage_CreateBlank(256, 128, false, 0, 0);
    FontSpec s;
    s.glyphs = {{'a', 10, 20, 5, 9, 7, 0}};
    const FontFile f = BuildFonts({s}, static_cast<int16_t>(page), 15);
    ASSERT_TRUE(f.Load());
    const uint32_t red = 0x0000FF, blue = 0xFF0000;
    // Red is given to the left corners and blue to the right ones, for the whole line. Both glyphs
    // advance 7, so the edge they share is halfway along and is blended at 0.5. The colours are
    // masked because alpha is not part of the blend checked here.
    Font_Get(0)->DrawColour(Line("aa").data(), red, blue, blue, red, 0, 0, 1.0f);
    const std::vector<BatchVertex> v = Pending();
    ASSERT_EQ(v.size(), 12u);
    const uint32_t purple = Colour_Merge(red, blue, 0.5f) & 0xFFFFFFu;
    EXPECT_EQ(v[0].colour & 0xFFFFFFu, red);
    EXPECT_EQ(v[1].colour & 0xFFFFFFu, purple);
    EXPECT_EQ(v[6].colour & 0xFFFFFFu, purple);
    EXPECT_EQ(v[7].colour & 0xFFFFFFu, blue);
}

// Where the four draws put a glyph for the same place at scale 1: the
// plain, the transformed and the coloured draw at one place; the coloured
// transformed draw of a page font one pixel lower (its cell is not lifted,
// which the game's outlined labels allow for), of a sprite font at the same
// place. The coloured draw of a sprite font once lifted its frames as well.
TEST_F(FontTest, TheDrawsPlaceAGlyphAlike) {
    const int32_t page = TexturePage_CreateBlank(256, 128, false, 0, 0);
    // A single frame of 6 x 9 at (40, 60) on the same page, for the sprite font.
    TexturePageEntry frame{40, 60, 6, 9, 0, 0, 6, 9, 6, 9, static_cast<int16_t>(page)};
    CSprite glyphs{6, 9, 0, 0, 1};
    glyphs.frames.push_back(&frame);
    const int32_t sprite = Sprite_Add(std::move(glyphs), "spr_glyphs");
    struct Font {
        const char* name;
        bool pageEntry;  // the font's cells on a page entry
        bool fromSprite;
        float lower;  // how much lower the coloured transformed draw puts it
    } const fonts[] = {{"page font", true, false, 1}, {"sprite font", false, true, 0}};
    for (const Font& font : fonts) {
        SCOPED_TRACE(font.name);
        Font_Init();
        FontSpec s;
        s.glyphs = {{'a', 10, 20, 5, 9, 7, 1}};
        s.ascender = 2;
        s.pageEntry = font.pageEntry;
        const FontFile f = BuildFonts({s}, static_cast<int16_t>(page), 17);
        ASSERT_TRUE(f.Load());
        // The page font is slot 0 of the loaded chunk. The sprite font is added after it and maps
        // 'a' to the sprite's only frame.
        const CFontKR* fnt = font.fromSprite ? Font_Get(Font_AddSprite(sprite, 'a', false, 0)) : Font_Get(0);
        ASSERT_NE(fnt, nullptr);
        const std::vector<uint32_t> a = Line("a");
        const uint32_t w = 0xFFFFFFu;
        // The top-left and bottom-right corners of the quad.
        auto corners = [&](auto draw) {
            Batch_Reset();
            draw();
            const std::vector<BatchVertex> v = Pending();
            EXPECT_EQ(v.size(), 6u);
            // Returns an empty vector when there are fewer than six vertices, so a missing quad
            // fails the comparison instead of reading past the end.
            return v.size() < 6 ? std::vector<float>{} : std::vector<float>{v[0].x, v[0].y, v[2].x, v[2].y};
        };
        const std::vector<float> plain = corners([&] { fnt->Draw(a.data(), w, 100, 50, 1.0f); });
        ASSERT_EQ(plain.size(), 4u);
        EXPECT_EQ(corners([&] { fnt->DrawTransformed(a.data(), w, 100, 50, 1, 1, 0, 1.0f); }), plain);
        EXPECT_EQ(corners([&] { fnt->DrawColour(a.data(), w, w, w, w, 100, 50, 1.0f); }), plain);
        EXPECT_EQ(corners([&] { fnt->DrawTransformedColour(a.data(), w, w, w, w, 100, 50, 1, 1, 0, 1.0f); }),
                  (std::vector<float>{plain[0], plain[1] + font.lower, plain[2], plain[3] + font.lower}));
    }
    Batch_Reset();
}

TEST_F(FontTest, DescriptionsDescribeAndLeaveTheFontAlone) {
    FontSpec s;
    s.bold = s.italic = true;
    s.glyphs = {{'a', 0, 0, 5, 13, 7, 0}};
    const FontFile f = BuildFonts({s}, 0, 15);
    ASSERT_TRUE(f.Load());
    CFontKR* font = Font_Get(0);
    // The caller owns the description that is returned, so unique_ptr deletes it.
    std::unique_ptr<TFont> d(font->CreateDescription());
    EXPECT_STREQ(d->GetName(), "DejaVu Sans");
    EXPECT_EQ(d->GetSize(), 12.0f);
    // Bold and italic together give style 3.
    EXPECT_EQ(d->GetStyle(), 3);
    EXPECT_EQ(font->LineHeight(), 13);

    TFont blank;
    EXPECT_EQ(blank.GetTag(), 0);
    EXPECT_EQ(blank.GetName(), nullptr);
    EXPECT_EQ(blank.GetSize(), 0.0f);
    EXPECT_EQ(blank.GetStyle(), 0);
    EXPECT_EQ(blank.GetHandle(), nullptr);
    blank.SetTag(4);
    // Assign copies the name into storage of its own, so the pointers differ. The tag reads 0
    // afterwards even though 4 was set.
    blank.Assign(d.get());
    EXPECT_EQ(blank.GetTag(), 0);
    EXPECT_STREQ(blank.GetName(), "DejaVu Sans");
    EXPECT_NE(blank.GetName(), d->GetName());
    // Assigned to itself it keeps its values, the name included.
    blank.Assign(&blank);
    EXPECT_STREQ(blank.GetName(), "DejaVu Sans");
    EXPECT_EQ(blank.GetStyle(), 3);
}

TEST_F(FontTest, AdditionsAppendAndGrowByFive) {
    FontSpec s;
    const FontFile f = BuildFonts({s, s, s}, 0, 15);
    ASSERT_TRUE(f.Load());
    // The first addition goes at the end of the three loaded slots, and capacity grows by five,
    // from 3 to 8.
    EXPECT_EQ(Font_AddFont(new CFontKR()), 3);
    EXPECT_EQ(Font_Capacity(), 8);
    EXPECT_EQ(Font_AddFont(new CFontKR()), 4);
    EXPECT_EQ(Font_AddFont(new CFontKR()), 5);
    EXPECT_EQ(Font_Capacity(), 8);
    // An added font with no name of its own is called "__newfont" followed by its index.
    EXPECT_STREQ(Font_GetName(5), "__newfont5");
    EXPECT_TRUE(Font_Delete(0));
    // Deleting a slot that is already empty, or past the end, returns false.
    EXPECT_FALSE(Font_Delete(0));
    EXPECT_FALSE(Font_Delete(99));
    // All three loaded fonts share the default name, so once slot 0 is gone the first match is
    // slot 1.
    EXPECT_EQ(Font_Find("fnt_test"), 1);
    // Additions keep appending after the highest slot; the freed slot 0 is not reused.
    EXPECT_EQ(Font_AddFont(new CFontKR()), 6);
    EXPECT_FALSE(Font_Exists(0));
    EXPECT_FALSE(Font_ReplaceSpriteExt(40, 0, "a", false, 0));
}

}  // namespace
}  // namespace font_test

namespace font_test {
namespace {

// Sprite fonts: one glyph per frame, a space appended when the map has none.
class SpriteFontTest : public EngineTest {
protected:
    // Five 10 x 16 frames, 16 apart, each with an xOffset of 3. Frame 1 instead has an xOffset of
    // 1 and a crop width of 12, so proportional spacing can tell them apart. All three sprites
    // take their frames from index 0.
    void SetUp() override {
        EngineTest::SetUp();
        Font_Init();
        for (int16_t i = 0; i < 5; ++i)
            entries_[i] = TexturePageEntry{static_cast<int16_t>(16 * i), 0, 10, 16, 3, 0, 10, 16, 16, 16, 0};
        entries_[1].xOffset = 1;
        entries_[1].cropWidth = 12;
        four_ = Add(4, "spr_four");
        two_ = Add(2, "spr_two");
        five_ = Add(5, "spr_five");
    }
    void TearDown() override {
        Font_Init();
        EngineTest::TearDown();
    }
    int32_t Add(int32_t frames, const char* name) {
        CSprite s{16, 16, 0, 0, frames};
        for (int32_t i = 0; i < frames; ++i) s.frames.push_back(&entries_[i]);
        return Sprite_Add(std::move(s), name);
    }
    // The sprites keep pointers to these entries, so the entries must outlive the sprites.
    TexturePageEntry entries_[5];
    int32_t four_ = -1, two_ = -1, five_ = -1;
};

TEST_F(SpriteFontTest, GlyphsFromFramesAndTheAppendedSpace) {
    // Starting at '0', the four frames become '0' to '3', and an appended space makes five glyphs.
    // The monospaced advance is the sprite width 16 plus the separation 2, giving 18.
    const int32_t digits = Font_AddSprite(four_, 48, false, 2);
    const CFontKR* f = Font_Get(digits);
    ASSERT_EQ(f->GlyphCount(), 5);
    EXPECT_EQ(f->sprite, four_);
    EXPECT_EQ(f->GetFirst(), 32);
    EXPECT_EQ(f->GetLast(), 37);
    for (uint32_t c = '0'; c <= '3'; ++c) {
        EXPECT_EQ(f->FindGlyph(c)->w, static_cast<int16_t>(c - '0'));  // the frame
        EXPECT_EQ(f->FindGlyph(c)->shift, 18);
    }
    EXPECT_EQ(f->FindGlyph(' ')->shift, 18);
    EXPECT_EQ(f->lineHeight, 16);

    // Proportional: the advance follows the frame's trimmed extent.
    const CFontKR* p = Font_Get(Font_AddSprite(four_, 48, true, 2));
    // Proportional: the advance is the crop width plus the separation (10 + 2, and 12 + 2 for
    // frame 1), and the offset is the negated xOffset.
    EXPECT_EQ(p->FindGlyph('0')->shift, 10 + 2);
    EXPECT_EQ(p->FindGlyph('0')->offset, -3);
    EXPECT_EQ(p->FindGlyph('1')->shift, 12 + 2);
    EXPECT_EQ(p->FindGlyph('1')->offset, -1);
    EXPECT_EQ(p->FindGlyph(' ')->shift, 14);  // the widest

    // A map with a space beyond the frames makes no space glyph at all.
    const CFontKR* m = Font_Get(Font_AddSpriteExt(two_, "ab c", false, 0));
    ASSERT_EQ(m->GlyphCount(), 2);
    EXPECT_EQ(m->FindGlyph(' '), nullptr);
    const CFontKR* own = Font_Get(Font_AddSpriteExt(five_, "ab c", false, 0));
    ASSERT_EQ(own->GlyphCount(), 4);
    EXPECT_EQ(own->FindGlyph(' ')->w, 2);
    EXPECT_EQ(own->FindGlyph(' ')->shift, 16);

    // A sprite that does not exist gives an empty font.
    const CFontKR* none = Font_Get(Font_AddSprite(77, 48, false, 0));
    EXPECT_EQ(none->GlyphCount(), 0);
    EXPECT_EQ(none->StringWidth(std::vector<uint32_t>{'0', 0}.data()), 0);
    // Slot 0 is refilled from the five-frame sprite starting at 65, so 'E' is frame 4.
    EXPECT_TRUE(Font_ReplaceSprite(0, five_, 65, false, 0));
    EXPECT_EQ(Font_Get(0)->FindGlyph('E')->w, 4);
}

}  // namespace
}  // namespace assets_font_test
