// Fonts read from TrueType files: every character of the file's Unicode map
// gets a glyph record when the font is made; its metrics are read from the
// face when it is first looked up, its image is rasterised into the font's
// glyph cache when text first draws it, and its kerning is read against the
// other glyphs in use then (never for every pair of the map).
#include "engine/assets/truetype_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <numeric>

#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/texture_page.h"


namespace {

bool g_FontAddAntialias = true;

FT_Library s_FreeType = nullptr;

int32_t TruetypeFontPixels(FT_Pos v) { return static_cast<int32_t>((v + 63) >> 6); }

int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

void AddPair(std::vector<FontKerningPair>* pairs, uint32_t preceding, int32_t amount) {
    if (static_cast<int32_t>(pairs->size()) >= kMaxKerningPairs) return;
    pairs->push_back({static_cast<uint16_t>(preceding), Clamp16(amount)});
}

}  // namespace

void Font_InitFreeType() {
    if (s_FreeType != nullptr) return;
    const FT_Error error = FT_Init_FreeType(&s_FreeType);
    if (error != 0) {
        MainConsole->Output("Error while initialising FreeType %d\n", error);
        s_FreeType = nullptr;
    }
}

TrueTypeFont::~TrueTypeFont() {
    cache.Release();
    if (face != nullptr) FT_Done_Face(face);
    MemoryManager::Free(file);
}

int32_t TrueTypeFont::IndexOf(const FontGlyph* glyph) const {
    const auto at = reinterpret_cast<uintptr_t>(glyph), begin = reinterpret_cast<uintptr_t>(records.data());
    if (records.empty() || at < begin || at >= begin + records.size() * sizeof(FontGlyph)) return -1;
    if ((at - begin) % sizeof(FontGlyph) != 0) return -1;
    return static_cast<int32_t>((at - begin) / sizeof(FontGlyph));
}

void TrueTypeFont::Measure(int32_t index) {
    const auto i = static_cast<size_t>(index);
    if (measured[i] != 0) return;
    measured[i] = 1;
    FontGlyph& g = records[i];
    if (FT_Load_Glyph(face, static_cast<FT_UInt>(glyphIndex[i]), FT_LOAD_DEFAULT) != 0) return;
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    g.w = Clamp16(TruetypeFontPixels(m.width));
    g.h = Clamp16(static_cast<int32_t>((m.height + cache.ascender + 63 - m.horiBearingY) >> 6));
    g.shift = Clamp16(TruetypeFontPixels(m.horiAdvance));
    g.offset = Clamp16(TruetypeFontPixels(m.horiBearingX));
}

void TrueTypeFont::MakeResident(int32_t index, bool grey) {
    const auto i = static_cast<size_t>(index);
    FontGlyph& g = records[i];
    if (g.x == -1 && g.y == -1 && cache.texture != nullptr) {
        slots[i] = cache.Render(&g, static_cast<uint32_t>(glyphIndex[i]), GlyphCache_FrameCounter(), grey);
        if (kerningRead[i] == 0) {
            kerningRead[i] = 1;
            if (hasKerning) {
                // Pairs with the glyphs already in use, each in the order of
                // the character map (the lower code first).
                for (const int32_t j : inUse) {
                    const FontGlyph& other = records[static_cast<size_t>(j)];
                    if (other.character == g.character) continue;
                    const bool before = other.character < g.character;
                    FT_Vector v{0, 0};
                    ++kerningLookups;
                    const FT_UInt left = static_cast<FT_UInt>(glyphIndex[before ? static_cast<size_t>(j) : i]);
                    const FT_UInt right = static_cast<FT_UInt>(glyphIndex[before ? i : static_cast<size_t>(j)]);
                    if (FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &v) != 0 || v.x == 0) continue;
                    if (before)
                        AddPair(&kerning[i], other.character, TruetypeFontPixels(v.x));
                    else
                        AddPair(&kerning[static_cast<size_t>(j)], g.character, TruetypeFontPixels(v.x));
                }
            }
            inUse.push_back(index);
        }
    }
    // A released cache (its page freed) has no cells, whatever the slots say.
    const int32_t cell = slots[i];
    if (cell >= 0 && static_cast<size_t>(cell) < cache.cells.size() && cache.cells[static_cast<size_t>(cell)].glyph == &g)
        cache.cells[static_cast<size_t>(cell)].stamp = GlyphCache_FrameCounter();
}

void CFontKR::InitFromTrueType(const char* fileName, bool isBold, bool isItalic, int32_t firstChar, int32_t lastChar,
                               float fontSize) {
    Reset();
    name = fileName != nullptr ? fileName : "";
    size = fontSize;
    bold = isBold;
    italic = isItalic;
    first = std::max(firstChar, 0);
    last = std::min(lastChar, 255);
    charset = 0;
    antialias = g_FontAddAntialias ? 3 : 0;
    trueType_ = std::make_unique<TrueTypeFont>();
    LoadTrueType();
    // A font whose file could not be read gets the (empty) page of its alpha map.
    if (texture < 0 && !name.empty()) texture = TexturePage_CreateFromAlphaMap(textureWidth, textureHeight, alphaMap.data());
}

void CFontKR::LoadTrueType() {
    TrueTypeFont& tt = *trueType_;
    int32_t length = 0;
    char* bytes = name.empty() ? nullptr : LoadSave_ReadAnyFile(name.c_str(), &length);
    if (bytes == nullptr) {
        MainConsole->Output("FreeType :: unable to find font file %s\n", name.c_str());
        return;
    }
    tt.file = reinterpret_cast<uint8_t*>(bytes);
    tt.fileSize = length;

    if (s_FreeType == nullptr) Font_InitFreeType();
    FT_Face face = nullptr;
    FT_Error error = s_FreeType != nullptr
                         ? FT_New_Memory_Face(s_FreeType, tt.file, static_cast<FT_Long>(tt.fileSize), 0, &face)
                         : FT_Err_Invalid_Library_Handle;
    if (error != 0) {
        MainConsole->Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", error, error, name.c_str());
        return;
    }
    tt.face = face;
    // 26.6 units, truncated; a size out of the 32-bit range (or not a
    // number) is handed over as 0, which FreeType takes as its smallest.
    const float units = size * 64.0f;
    const FT_F26Dot6 charSize = units > -2147483648.0f && units < 2147483648.0f ? static_cast<FT_F26Dot6>(units) : 0;
    error = FT_Set_Char_Size(face, 0, charSize, 96, 96);
    if (error != 0) {
        MainConsole->Output("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", error, error);
        return;
    }
    error = FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    if (error != 0) {
        MainConsole->Output("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n", error,
                            error);
        return;
    }
    const FT_Pos ascender = face->size->metrics.ascender;

    // The character map below 65536, in map order.
    std::vector<std::pair<uint32_t, FT_UInt>> map;
    FT_UInt gi = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &gi); gi != 0; code = FT_Get_Next_Char(face, code, &gi))
        if (code < 65536) map.emplace_back(static_cast<uint32_t>(code), gi);
    const size_t n = map.size() + 1;

    std::vector<FontGlyph> records;
    std::vector<int32_t> indices;
    records.reserve(n);
    indices.reserve(n);
    // Entry 0: a space of its own, as wide as the face's.
    const FT_UInt spaceIndex = FT_Get_Char_Index(face, 32);
    int16_t spaceShift = 0;
    if (FT_Load_Glyph(face, spaceIndex, FT_LOAD_DEFAULT) == 0) spaceShift = Clamp16(TruetypeFontPixels(face->glyph->metrics.horiAdvance));
    records.push_back({32, 0, 0, 0, 0, spaceShift, 0});
    indices.push_back(static_cast<int32_t>(spaceIndex));
    for (const auto& [code, index] : map) {
        records.push_back({static_cast<uint16_t>(code), -1, -1, 0, 0, 0, 0});
        indices.push_back(static_cast<int32_t>(index));
    }
    // Sorted by character; the made-up space stays ahead of the face's own.
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return records[a].character < records[b].character; });
    tt.records.resize(n);
    tt.glyphIndex.resize(n);
    for (size_t i = 0; i < n; ++i) {
        tt.records[i] = records[order[i]];
        tt.glyphIndex[i] = indices[order[i]];
    }
    tt.measured.assign(n, 0);
    tt.measured[0] = 1;  // the made-up space, which sorts first among the spaces
    tt.cache.ascender = static_cast<int32_t>(ascender);
    tt.slots.assign(n, -1);
    tt.kerning.assign(n, {});
    tt.kerningRead.assign(n, 0);
    tt.hasKerning = FT_HAS_KERNING(face);
    glyphs.clear();
    glyphs.reserve(n);
    for (const FontGlyph& g : tt.records) glyphs.push_back(&g);
    const FT_Size_Metrics& m = face->size->metrics;
    lineHeight = TruetypeFontPixels(m.height);
    // The '!' of the face, as a sample of the metrics read.
    for (size_t i = 0; i < n; ++i)
        if (tt.records[i].character == 33) {
            tt.Measure(static_cast<int32_t>(i));
            const FontGlyph& g = tt.records[i];
            MainConsole->Output("Font character (%04x) glyph=%d width=%d, shift=%d, offset=%d\n", 33u,
                                tt.glyphIndex[i], g.w, g.shift, g.offset);
            break;
        }

    // The cache page: halve the starting side while it would hold more than
    // four times the cells wanted.
    const int64_t cellArea = static_cast<int64_t>(TruetypeFontPixels(m.max_advance) + 4) * (TruetypeFontPixels(m.height) + 4);
    const int64_t range = last > first ? static_cast<int64_t>(last - first) + 1 : static_cast<int64_t>(n) + 1;
    const int64_t wanted = std::min<int64_t>(static_cast<int64_t>(n), range);
    int64_t side = Font_TexturePageSize();
    if (cellArea > 0)
        while (side > 1 && side * side / cellArea > 4 * wanted) side /= 2;
    side = std::clamp<int64_t>(side, 1, 8192);
    tt.cache.Init(static_cast<int32_t>(side), static_cast<int32_t>(side), face, static_cast<int32_t>(wanted));
    texture = tt.cache.page;
    textureWidth = textureHeight = static_cast<int32_t>(side);
    pad = 0.0f;
}

bool Font_AddAntialias() { return g_FontAddAntialias; }
void Font_SetAddAntialias(bool antialias) { g_FontAddAntialias = antialias; }
