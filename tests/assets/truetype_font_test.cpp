// Fonts read from TrueType files: metrics as FreeType gives them, glyph
// images rasterised into the font's cache page on first use, the cache's
// eviction, and kerning read only for the glyphs in use.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets/font.h"
#include "engine/assets/font_table.h"
#include "engine/assets/glyph_cache.h"
#include "engine/assets/resources.h"
#include "engine/assets/text.h"
#include "engine/assets/truetype_font.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/stream.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/vertex_batch.h"
#include "tests/assets/font_fixture.h"
#include "tests/capture_console.h"
#include "tests/draw/save_area.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"
#include "tests/skip_outside_ci.h"

namespace assets_truetype_font_test {

namespace {

// The tests read this system font. When it is absent, SetUp skips the test outside CI.
constexpr const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFileName = "dejavusans.ttf";

// Reads the whole file, giving an empty vector if it cannot be opened.
std::vector<uint8_t> ReadFace() {
    std::ifstream in(kFace, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The face as the engine should see it, opened by the test itself.
class Reference {
public:
    explicit Reference(const std::vector<uint8_t>& bytes, float size) {
        // FreeType errors are not checked here. FreeType keeps using the memory it was given, so
        // the bytes must outlive the Reference.
        FT_Init_FreeType(&library_);
        FT_New_Memory_Face(library_, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face_);
        // The size goes in as 26.6 fixed point at 96 dots per inch both ways, the same resolution
        // the engine is measured against.
        FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(size * 64.0f), 96, 96);
        FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
    }
    ~Reference() {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    // Rounds a 26.6 value up to whole pixels: 640 gives 10, and 641 gives 11.
    static int32_t Px(FT_Pos v) { return static_cast<int32_t>((v + 63) >> 6); }
    int32_t Advance(uint32_t c) const {
        FT_Load_Glyph(face_, FT_Get_Char_Index(face_, c), FT_LOAD_DEFAULT);
        return Px(face_->glyph->metrics.horiAdvance);
    }
    int32_t Width(const std::string& line) const {
        int32_t w = 0;
        for (char c : line) w += Advance(static_cast<uint8_t>(c));
        return w;
    }
    int32_t LineHeight() const { return Px(face_->size->metrics.height); }
    // Walks every code in the charmap and counts those below 65536.
    int32_t CodesBelow65536() const {
        int32_t n = 0;
        FT_UInt gi = 0;
        for (FT_ULong c = FT_Get_First_Char(face_, &gi); gi != 0; c = FT_Get_Next_Char(face_, c, &gi)) n += c < 65536;
        return n;
    }
    FT_Face face() const { return face_; }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// This is the frame number the cache's frame-counter callback returns, set by the eviction test.
int32_t s_Frame = 0;

class TrueTypeFontTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        bytes_ = ReadFace();
        // The skip comes before the console swap, and TearDown returns early on an empty face to
        // match.
        if (bytes_.empty()) SKIP_OUTSIDE_CI() << "no DejaVu font";
        saved_ = MainConsole;
        MainConsole = &console_;
        RecordingDevice_Start(640, 480);
        font_test::GrowBatch();
        Font_Init();
        Recorder().ClearCalls();
        // The face is written into the save area, where Font_AddTrueType looks up kFileName.
        ASSERT_TRUE(LoadSave_WriteSaveFile(kFileName, bytes_.data(), static_cast<int32_t>(bytes_.size())));
        Draw_SetColour(0xFFFFFFFFu);
        Draw_SetAlpha(1.0f);
        // Antialiasing and the cache page size are global, so SetUp and TearDown both reset them.
        Font_SetAddAntialias(true);
        Font_SetTexturePageSize(1024);
        s_Frame = 0;
    }
    void TearDown() override {
        if (bytes_.empty()) return;
        // The callback is cleared so that no test keeps one reading s_Frame.
        GlyphCache_SetFrameCounter(nullptr);
        Font_SetAddAntialias(true);
        Font_SetTexturePageSize(1024);
        EngineTest::TearDown();
        RecordingDevice_Stop();
        MainConsole = saved_;
    }
    static std::vector<BatchVertex> Pending() {
        const auto* v = reinterpret_cast<const BatchVertex*>(Batch_Memory());
        return std::vector<BatchVertex>(v, v + Batch_VertexCount());
    }
    static std::vector<uint32_t> Line(const char* text) {
        std::vector<uint32_t> line;
        for (const char* p = text; *p != '\0'; ++p) line.push_back(static_cast<uint8_t>(*p));
        line.push_back(0);
        return line;
    }
    // This is valid only for fonts added from TrueType files, since it dereferences TrueType()
    // without a check.
    static const TrueTypeFont& State(int32_t font) { return *Font_Get(font)->TrueType(); }

    drawtest::TemporarySaveArea save_{"truetype_test"};
    std::vector<uint8_t> bytes_;
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(TrueTypeFontTest, TextIsMeasuredAsFreeTypeMeasuresIt) {
    for (const float size : {12.0f, 20.0f}) {
        SCOPED_TRACE(size);
        Reference ref(bytes_, size);
        const int32_t font = Font_AddTrueType(kFileName, false, false, 32, 127, size);
        ASSERT_TRUE(Font_Exists(font));
        EXPECT_STREQ(Font_GetName(font), ("__newfont" + std::to_string(font)).c_str());
        const CFontKR* f = Font_Get(font);
        EXPECT_STREQ(f->GetName(), kFileName);
        // The glyph count is the charmap's codes below 65536 plus one space glyph the font makes
        // for itself.
        EXPECT_EQ(f->GlyphCount(), ref.CodesBelow65536() + 1) << "every code of the map and a made-up space";
        EXPECT_EQ(f->LineHeight(), ref.LineHeight());
        Text_SetFont(font);
        struct Case {
            const char* text;
            int32_t width, lines;
        } cases[] = {
            {"Hello, World", ref.Width("Hello, World"), 1},
            {"AVATAR iiii", ref.Width("AVATAR iiii"), 1},
            {"ab\nlonger line\nc", ref.Width("longer line"), 3},
        };
        for (const Case& c : cases) {
            // A width is the sum of the rounded advances of the longest line, and a height is the
            // number of lines times the face's line height.
            EXPECT_EQ(Text_Width(c.text, -1, -1), c.width) << c.text;
            EXPECT_EQ(Text_Height(c.text, -1, -1), c.lines * ref.LineHeight()) << c.text;
        }
        // Measuring rasterises nothing.
        EXPECT_EQ(State(font).cache.renders, 0);
    }
    // 12 points at 96 dots per inch is 16-pixel type: '!' is logged.
    EXPECT_TRUE(console_.Has("Font character (0021) glyph=")) << console_.text;
}

TEST_F(TrueTypeFontTest, AMissingFileGivesAnEmptyFontThatMeasuresNothing) {
    // The second argument, true, is kept as bold even though the file is missing.
    const int32_t font = Font_AddTrueType("nofont.ttf", true, false, 32, 127, 12);
    ASSERT_TRUE(Font_Exists(font));
    EXPECT_TRUE(console_.Has("FreeType :: unable to find font file nofont.ttf\n")) << console_.text;
    const CFontKR* f = Font_Get(font);
    EXPECT_EQ(f->GlyphCount(), 0);
    EXPECT_EQ(f->GetTexture(), -1);
    EXPECT_TRUE(f->GetBold());
    Text_SetFont(font);
    // A font with no glyphs measures 0 and adds no vertices.
    EXPECT_EQ(Text_Width("Hello", -1, -1), 0);
    Text_Draw("Hello", -1, -1, 10, 10);
    EXPECT_EQ(Batch_VertexCount(), 0);

    // Bytes that are no font at all.
    const char junk[] = "not a font";
    ASSERT_TRUE(LoadSave_WriteSaveFile("junk.ttf", junk, sizeof junk));
    const int32_t bad = Font_AddTrueType("junk.ttf", false, false, 32, 127, 12);
    // Bytes that are not a face fail with a different message from a missing file, and they also
    // give a font with no glyphs.
    EXPECT_TRUE(console_.Has(":: Unable to open font file junk.ttf\n")) << console_.text;
    EXPECT_EQ(Font_Get(bad)->GlyphCount(), 0);
}

TEST_F(TrueTypeFontTest, GlyphQuadsShowTheCellsTheGlyphsWereRasterisedInto) {
    const int32_t font = Font_AddTrueType(kFileName, false, false, 32, 127, 12);
    const CFontKR* f = Font_Get(font);
    const TrueTypeFont& tt = State(font);
    const FontGlyph* a = f->LookupGlyph('A');
    ASSERT_NE(a, nullptr);
    // An x of -1 marks a glyph with no cell in the cache page.
    EXPECT_EQ(a->x, -1) << "not resident before use";
    Text_SetFont(font);
    Text_Draw("AB", -1, -1, 10, 20);
    Text_Draw("BA", -1, -1, 10, 40);
    // A glyph drawn again reuses its cell, so "BA" rasterises nothing new.
    EXPECT_EQ(tt.cache.renders, 2) << "each glyph rasterised once";
    const std::vector<BatchVertex> v = Pending();
    ASSERT_EQ(v.size(), 24u);
    ASSERT_NE(a->x, -1);
    const TexturePage* page = TexturePage_Get(f->texture);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->texture, tt.cache.texture);
    const float tw = page->texelWidth, th = page->texelHeight;
    // The first quad: 'A''s cell grown by one texel, one pixel up and left.
    EXPECT_FLOAT_EQ(v[0].x, 10.0f + a->offset - 1.0f);
    EXPECT_FLOAT_EQ(v[0].y, 19.0f);
    EXPECT_FLOAT_EQ(v[2].x, 10.0f + a->offset - 1.0f + a->w + 2.0f);
    EXPECT_FLOAT_EQ(v[2].y, 19.0f + a->h + 2.0f);
    EXPECT_FLOAT_EQ(v[0].u, (a->x - 1) * tw);
    EXPECT_FLOAT_EQ(v[0].v, (a->y - 1) * th);
    EXPECT_FLOAT_EQ(v[2].u, (a->x + a->w + 1) * tw);
    // The second glyph starts one advance further on.
    const FontGlyph* b = f->LookupGlyph('B');
    // The second quad starts 'A''s advance further on, plus 'B''s own offset.
    EXPECT_FLOAT_EQ(v[6].x, 10.0f + a->shift + b->offset - 1.0f);

    // The cell holds coverage (white with alpha), and nothing outside the glyph's box.
    const GLTexture* t = tt.cache.texture;
    int lit = 0, stray = 0;
    // The whole cell is scanned. Colour channels must be white everywhere, and lit texels may only
    // fall within w + 1 by h + 1 of the cell's corner.
    for (int y = a->y; y < a->y + tt.cache.cellHeight; ++y)
        for (int x = a->x; x < a->x + tt.cache.cellWidth; ++x) {
            const uint8_t* p = t->pixels + (static_cast<size_t>(y) * t->width + x) * 4;
            EXPECT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255);
            if (p[3] == 0) continue;
            ++lit;
            if (x >= a->x + a->w + 1 || y >= a->y + a->h + 1) ++stray;
        }
    EXPECT_GT(lit, 20);
    EXPECT_EQ(stray, 0);

    // Each cell went to the GL texture once, and the two lines are one run.
    int uploads = 0;
    for (const RecordedCall& c : Recorder().Named("TexSubImage2D"))
        if (c.args == std::vector<double>{0, double(a->x), double(a->y), double(tt.cache.cellWidth),
                                          double(tt.cache.cellHeight)})
            ++uploads;
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(Recorder().Count("TexSubImage2D"), 2);
    Recorder().ClearCalls();
    Batch_Flush();
    // Both draws go into one batch, so a flush issues one call of 24 vertices.
    EXPECT_EQ(Recorder().drawCalls, 1u);
    EXPECT_EQ(Recorder().drawnVertices, 24u);
}

TEST_F(TrueTypeFontTest, MonochromeGlyphsWithoutAntialiasing) {
    Font_SetAddAntialias(false);
    const int32_t font = Font_AddTrueType(kFileName, false, false, 32, 127, 12);
    EXPECT_EQ(Font_Get(font)->antialias, 0);
    // The loop reads the cell at g->x and g->y straight after the lookup.
    const FontGlyph* g = Font_Get(font)->FindGlyph('W');
    const GLTexture* t = State(font).cache.texture;
    int lit = 0;
    for (int y = g->y; y < g->y + g->h; ++y)
        for (int x = g->x; x < g->x + g->w; ++x) {
            const uint8_t alpha = t->pixels[(static_cast<size_t>(y) * t->width + x) * 4 + 3];
            // Without antialiasing, coverage is all or nothing.
            EXPECT_TRUE(alpha == 0 || alpha == 255) << alpha;
            lit += alpha == 255;
        }
    EXPECT_GT(lit, 10);
}

TEST_F(TrueTypeFontTest, TheCachePageShrinksToTheCellsWantedAndEvictsTheOldest) {
    Reference ref(bytes_, 12);
    const FT_Size_Metrics& m = ref.face()->size->metrics;
    const int32_t cellW = Reference::Px(m.max_advance), cellH = Reference::Px(m.height);
    // Characters 32 to 34: three cells wanted; the page halves from 1024
    // while it would hold more than four times that.
    const int32_t font = Font_AddTrueType(kFileName, false, false, 32, 34, 12);
    const TrueTypeFont& tt = State(font);
    int32_t side = 1024;
    while (side * side / ((cellW + 4) * (cellH + 4)) > 12) side /= 2;
    EXPECT_EQ(tt.cache.pageWidth, side);
    EXPECT_EQ(tt.cache.cellWidth, cellW);
    EXPECT_EQ(tt.cache.cellHeight, cellH);
    // As many cells as the page holds, at most the three wanted.
    const size_t fit = static_cast<size_t>(((side - 4) / (cellW + 2)) * ((side - 4) / (cellH + 2)));
    const size_t cells = std::max<size_t>(1, std::min<size_t>(3, fit));
    ASSERT_EQ(tt.cache.cells.size(), cells);

    // One glyph more than the cells in one frame: the last takes the first
    // glyph's cell, and the batch is flushed first since that cell was used
    // this frame.
    GlyphCache_SetFrameCounter([] { return s_Frame; });
    Text_SetFont(font);
    Recorder().ClearCalls();
    const std::string text = std::string("abcdef").substr(0, cells);
    // Filling every cell in this frame needs no draw call.
    Text_Draw(text.c_str(), -1, -1, 0, 0);
    EXPECT_EQ(Recorder().drawCalls, 0u);
    // The extra glyph evicts the oldest cell, 'a'. Because that cell was used in this frame, the
    // pending batch is drawn first.
    Text_Draw("x", -1, -1, 0, 0);
    EXPECT_EQ(Recorder().drawCalls, 1u) << "flushed before the cell was reused";
    const CFontKR* f = Font_Get(font);
    EXPECT_EQ(f->LookupGlyph('a')->x, -1) << "evicted";
    EXPECT_NE(f->LookupGlyph('x')->x, -1);
    EXPECT_EQ(tt.cache.renders, static_cast<int64_t>(cells) + 1);

    // A later frame evicts without flushing.
    Batch_Flush();
    ++s_Frame;
    Recorder().ClearCalls();
    // The oldest cell was last used in an earlier frame, so reusing it needs no flush. With a
    // single cell, that cell held 'x'.
    Text_Draw("y", -1, -1, 0, 0);
    EXPECT_EQ(Recorder().drawCalls, 0u);
    EXPECT_EQ(f->LookupGlyph(cells > 1 ? 'b' : 'x')->x, -1);
}

TEST_F(TrueTypeFontTest, KerningIsReadForTheGlyphsInUseOnly) {
    const int32_t font = Font_AddTrueType(kFileName, false, false, 32, 127, 12);
    // Thousands of glyphs: reading every pair of the map took minutes. The
    // load asks the face for no pair at all (bench/font_add_bench.cpp times
    // the load).
    const TrueTypeFont& tt = State(font);
    EXPECT_GT(Font_Get(font)->GlyphCount(), 3000);
    // Loading looks up no pair, and pairs are looked up only when they are drawn.
    EXPECT_EQ(tt.kerningLookups, 0);

    Text_SetFont(font);
    Text_Draw("AV", -1, -1, 0, 0);
    EXPECT_EQ(tt.kerningLookups, tt.hasKerning ? 1 : 0);
    Text_Draw("TAVA", -1, -1, 0, 0);
    EXPECT_EQ(tt.kerningLookups, tt.hasKerning ? 3 : 0) << "T against A and V; A and V are known";

    // The pairs kept match the face's own kerning, each under the later code.
    Reference ref(bytes_, 12);
    const CFontKR* f = Font_Get(font);
    struct Pair {
        char first, second;
    } pairs[] = {{'A', 'V'}, {'A', 'T'}, {'T', 'V'}};
    for (const Pair& p : pairs) {
        FT_Vector k{0, 0};
        FT_Get_Kerning(ref.face(), FT_Get_Char_Index(ref.face(), static_cast<FT_ULong>(p.first)),
                       FT_Get_Char_Index(ref.face(), static_cast<FT_ULong>(p.second)), FT_KERNING_DEFAULT, &k);
        const FontKerningPair* kept = nullptr;
        // Pairs are stored under the later glyph and keyed by the earlier code. Each kept amount
        // must equal FreeType's kerning rounded by Px, or 0 when FreeType gives none.
        const int32_t n = f->GetKerning(f->LookupGlyph(static_cast<uint8_t>(p.second)), &kept);
        int32_t found = 0;
        for (int32_t i = 0; i < n; ++i)
            if (kept[i].preceding == static_cast<uint8_t>(p.first)) found = kept[i].amount;
        EXPECT_EQ(found, k.x != 0 ? Reference::Px(k.x) : 0) << p.first << p.second;
    }
    // Glyphs of the game file keep no pairs.
    const FontKerningPair* none = nullptr;
    // A zeroed glyph that does not belong to this font has no pairs.
    FontGlyph outside{};
    EXPECT_EQ(f->GetKerning(&outside, &none), 0);
}

TEST_F(TrueTypeFontTest, ReplacingASlotKeepsItsName) {
    const int32_t font = Font_AddTrueType("nofont.ttf", false, false, 32, 127, 12);
    // The slot made from a missing file is reloaded from the real face. The name stays, and 300 as
    // the last code is capped.
    ASSERT_TRUE(Font_ReplaceTrueType(font, kFileName, 14, true, true, 0, 300));
    const CFontKR* f = Font_Get(font);
    EXPECT_STREQ(Font_GetName(font), ("__newfont" + std::to_string(font)).c_str());
    EXPECT_FLOAT_EQ(f->GetSize(), 14.0f);
    EXPECT_EQ(f->GetLast(), 255) << "last is capped at 255";
    EXPECT_GT(f->GlyphCount(), 0);
    // Font_Count is one past the last slot, so there is nothing to replace.
    EXPECT_FALSE(Font_ReplaceTrueType(Font_Count(), kFileName, 14, false, false, 32, 127));
}

// ---- the rest of the font record -------------------------------------------------

class FontRecordTest : public EngineTest {
protected:
    void SetUp() override { EngineTest::SetUp(); RecordingDevice_Start(64, 64); }
    void TearDown() override { RecordingDevice_Stop(); EngineTest::TearDown(); }
};

// A legacy font stream of the version, with a texture of w x h and an
// alpha block of `mapBytes` bytes.
CStream* LegacyStream(int32_t version, int32_t w, int32_t h, int32_t mapBytes) {
    // The layout is: version, name, size, two flags, a packed word, the last code, 256 glyph
    // records of six int32 values, the texture size and the alpha block. The packed word carries
    // the first code in its low 16 bits.
    auto* s = new CStream();
    s->WriteInt32(version);
    s->WriteString("Legacy");
    s->WriteInt32(14);
    s->WriteBoolean(true);
    s->WriteBoolean(false);
    s->WriteInt32(32 | (2 << 16) | (3 << 24));
    s->WriteInt32(127);
    for (int c = 0; c < 256; ++c) {
        // Glyphs sit on a 16-wide grid in steps of 4. The fourth field is 4 for every glyph except
        // 'A', which has 9; the tests read that back as 'A''s height and as the line height.
        const int32_t fields[6] = {c % 16 * 4, c / 16 * 4, 3, c == 'A' ? 9 : 4, 5, 1};
        for (int32_t v : fields) s->WriteInt32(v);
    }
    s->WriteInt32(w);
    s->WriteInt32(h);
    CStream map;
    for (int32_t i = 0; i < mapBytes; ++i) {
        // Byte i of the map is i, so any map value tells its position.
        const uint8_t b = static_cast<uint8_t>(i);
        map.WriteBlock(&b, 1);
    }
    map.SetPosition(0);
    // Version 540 stores the map compressed, while other versions store a length and the raw
    // bytes.
    if (version == 540) {
        ZCompressStream(s, &map);
    } else {
        s->WriteInt32(mapBytes);
        s->WriteBlock(map.GetData(), mapBytes);
    }
    s->SetPosition(0);
    return s;
}

TEST_F(FontRecordTest, LegacyStreamsOfBothVersions) {
    for (const int32_t version : {540, 800}) {
        SCOPED_TRACE(version);
        CStream* s = LegacyStream(version, 8, 4, 32);
        CFontKR f;
        ASSERT_TRUE(f.LoadFromStream(s));
        CStream::Free(s);
        EXPECT_STREQ(f.GetName(), "Legacy");
        EXPECT_FLOAT_EQ(f.GetSize(), 14.0f);
        EXPECT_TRUE(f.GetBold());
        EXPECT_EQ(f.GetFirst(), 32);
        EXPECT_EQ(f.charset, 2);
        EXPECT_EQ(f.antialias, 2);
        EXPECT_EQ(f.GlyphCount(), 256);
        EXPECT_EQ(f.lineHeight, 9);
        ASSERT_EQ(f.alphaMap.size(), 32u);
        EXPECT_EQ(f.alphaMap[31], 31);
        f.RecreateTexture();
        const TexturePage* page = TexturePage_Get(f.texture);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->width, 8);
        // White with the coverage as alpha.
        EXPECT_EQ(page->texture->pixels[(1 * page->texture->width + 2) * 4 + 3], 10);
        EXPECT_EQ(f.GetTexture(), f.texture);
    }
}

TEST_F(FontRecordTest, BrokenStreamsAreRefused) {
    struct Case {
        int32_t version, w, h, mapBytes;
    } cases[] = {
        {541, 8, 4, 32},     // unknown version
        {800, 8, 4, 31},     // a map shorter than its size
        {800, 40000, 40000, 32},  // a size the block does not hold
    };
    for (const Case& c : cases) {
        CStream* s = LegacyStream(c.version, c.w, c.h, c.mapBytes);
        CFontKR f;
        EXPECT_FALSE(f.LoadFromStream(s)) << c.version << " " << c.w;
        // A refused stream leaves no alpha map behind.
        EXPECT_TRUE(f.alphaMap.empty());
        CStream::Free(s);
    }
    // Cut short inside the glyph records.
    CStream* s = LegacyStream(800, 8, 4, 32);
    CStream cut;
    // The 200 bytes stop inside the glyph records, which alone take 256 x 24 bytes.
    cut.WriteBlock(s->GetData(), 200);
    cut.SetPosition(0);
    CFontKR f;
    EXPECT_FALSE(f.LoadFromStream(&cut));
    CStream::Free(s);
}

TEST_F(FontRecordTest, AssignedFontsOwnTheirGlyphs) {
    CStream* s = LegacyStream(800, 8, 4, 32);
    auto* source = new CFontKR();
    ASSERT_TRUE(source->LoadFromStream(s));
    CStream::Free(s);
    CFontKR copy;
    copy.AssignFrom(*source);
    // After the source is freed, the copy's glyphs and texture must come from its own data.
    delete source;  // the copy must not point into it
    EXPECT_STREQ(copy.GetName(), "Legacy");
    EXPECT_EQ(copy.GlyphCount(), 256);
    EXPECT_EQ(copy.FindGlyph('A')->h, 9);
    EXPECT_EQ(copy.lineHeight, 9);
    EXPECT_TRUE(TexturePage_Exists(copy.texture)) << "made from the copied alpha map";
}

TEST(WideTextTest, LengthCountsUpToTheTerminator) {
    const uint32_t text[] = {'a', 0x25AF, 'b', 0, 'c', 0};
    // Counting stops at the first zero, so 'c' is not counted, and a null pointer counts as 0.
    EXPECT_EQ(WideText_Length(text), 3);
    const uint32_t empty[] = {0};
    EXPECT_EQ(WideText_Length(empty), 0);
    EXPECT_EQ(WideText_Length(nullptr), 0);
}

}  // namespace

namespace {

TEST_F(TrueTypeFontTest, ReleasedTexturesAndOddSettingsLeaveTheFontSafe) {
    // Sizes no face can be set to, and cache sides out of any sensible range.
    struct Case {
        float size;
        int32_t pageSize;
    } cases[] = {{12, 0}, {12, -64}, {12, 1 << 30}, {1e30f, 1024}, {NAN, 1024}, {-5, 1024}, {400, 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " / " + std::to_string(c.pageSize));
        Font_SetTexturePageSize(c.pageSize);
        const int32_t font = Font_AddTrueType(kFileName, false, false, 32, 127, c.size);
        Text_SetFont(font);
        Text_Draw("Wig", -1, -1, 5, 5);
        Batch_Flush();
        EXPECT_GE(Text_Width("Wig", -1, -1), 0);
        if (const TrueTypeFont* tt = Font_Get(font)->TrueType(); tt != nullptr && tt->cache.texture != nullptr) {
            // Any cache that is made is capped at 8192 per side and holds at least one cell.
            EXPECT_LE(tt->cache.pageWidth, 8192);
            EXPECT_GE(tt->cache.cells.size(), 1u);
        }
    }
    // The page freed under a font (graphics shut-down): its glyphs are no
    // longer resident and drawing or looking them up touches nothing freed.
    Font_SetTexturePageSize(1024);
    const int32_t font = Font_AddTrueType(kFileName, false, false, 32, 127, 12);
    Text_SetFont(font);
    Text_Draw("ab", -1, -1, 0, 0);
    Batch_Flush();
    Font_ReleaseTextures();
    const CFontKR* f = Font_Get(font);
    // Releasing clears the font's page and drops every glyph's cell. The glyph records and their
    // metrics remain, so text still measures but draws nothing.
    EXPECT_EQ(f->texture, -1);
    EXPECT_EQ(f->LookupGlyph('a')->x, -1);
    EXPECT_NE(f->FindGlyph('a'), nullptr);
    Text_Draw("ab", -1, -1, 0, 0);
    EXPECT_EQ(Batch_VertexCount(), 0);
    EXPECT_GT(Text_Width("ab", -1, -1), 0) << "its metrics stay";
}

}  // namespace

namespace {

// A FONT entry whose page entry no table issued: scripts get the page id,
// never an address the texture builtins would refuse.
TEST_F(FontRecordTest, OnlyIssuedEntriesAreHandedOutAsTextureValues) {
    const int32_t page = TexturePage_CreateBlank(256, 128, false, 0, 0);
    font_test::FontSpec spec;
    spec.glyphs = font_test::TenWideGlyphs();
    font_test::FontFile file = font_test::BuildFonts({spec}, static_cast<int16_t>(page), 15);
    ASSERT_TRUE(file.Load());
    const CFontKR* f = Font_Get(0);
    ASSERT_NE(f->entry, nullptr);
    // An entry no table issued is never handed out, so GetTexture falls back to the page id.
    EXPECT_EQ(f->IssuedEntry(), nullptr);
    EXPECT_EQ(f->GetTexture(), page);
    TexturePageEntry_Register(f->entry);
    EXPECT_EQ(f->IssuedEntry(), f->entry);
    // Once registered, the entry's address is the texture value scripts receive.
    EXPECT_EQ(f->GetTexture(), static_cast<int64_t>(reinterpret_cast<uintptr_t>(f->entry)));
    TexturePageEntry_Unregister(f->entry);

    // The built-in font's own entry is issued while the font lives.
    const TexturePageEntry* own = nullptr;
    {
        CFontKR builtin;
        builtin.InitFromBuiltin();
        own = builtin.entry;
        // A built-in font issues its own entry while it lives, and the value it gives resolves
        // back to its page.
        EXPECT_TRUE(TexturePageEntry_IsIssued(own));
        EXPECT_EQ(Texture_ResolveArgument(builtin.GetTexture()), builtin.texture);
    }
    // Destroying the font withdraws its entry.
    EXPECT_FALSE(TexturePageEntry_IsIssued(own));
    // Fonts are shut down before their page is freed, and the header version is reset afterwards
    // for later tests.
    Font_Shutdown();
    TexturePage_Free(page);
    GameFile_ReleaseImage();
    Header_StateForLoad().header.version = 0;
}

}  // namespace

}  // namespace assets_truetype_font_test
