/*
 * Holds a font as a list of glyph records sorted by character code, each giving a cell on a
 * texture page (or, for sprite fonts, a frame index), a draw offset and an advance. A font is
 * filled from a saved stream, a game-file chunk, the engine's glyph sheet, a debug table or a
 * sprite; glyphs either point into the game image or into the font's own copy. Lookups
 * binary-search that list and fall back to the missing-glyph character. For TrueType fonts each
 * lookup also measures the glyph, and each draw lookup makes it resident in the cache on the
 * font's page. Draws turn a zero-terminated line of code points into batched quads or sprite
 * frames, advancing by each glyph's shift.
 */
#include "engine/assets/font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/assets/fonts/font_description.h"
#include "engine/assets/sprite.h"
#include "engine/assets/truetype_font.h"
#include "engine/foundation/colour.h"
#include "engine/foundation/game_image.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/stream.h"
#include "engine/foundation/utf8.h"
#include "engine/gfx/builtin_textures.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_draw.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/script/value_number.h"

namespace {

// Bytes that must lie inside the game image for a font's texture-page entry; LoadFromChunk checks
// this range before casting the bytes.
constexpr uint32_t kFontPageEntrySize = 22;
constexpr uint32_t kGlyphSize = 14;
constexpr float kPi = 3.14159265358979f;

// The colour is ORed with alpha scaled to 0..255 in bits 24-31; e.g. alpha 0.5 gives 127.5,
// truncated to 127 (0x7F). NaN or out-of-range products give 0.
uint32_t AlphaWord(uint32_t colour, float alpha) {
    const float scaled = alpha * 255.0f;
    int32_t a = scaled >= -2147483648.0f && scaled < 2147483648.0f ? static_cast<int32_t>(scaled) : 0;
    a = std::clamp(a, 0, 255);
    return colour | (static_cast<uint32_t>(a) << 24);
}

// The four corners of a glyph quad, top-left first, clockwise; with corner
// ids each corner marks itself in the low bits of red and blue.
void Corners(uint32_t word, uint32_t out[4]) {
    // Without corner ids all four corners share the one word.
    if (!Graphics_CornerId()) {
        out[0] = out[1] = out[2] = out[3] = word;
        return;
    }
    // Clearing bit 0 (red) and bit 16 (blue) first lets each corner set its own code: top-left
    // neither, top-right red, bottom-right blue, bottom-left both.
    const uint32_t base = word & 0xFFFEFFFEu;
    out[0] = base;
    out[1] = base | 0x1u;
    out[2] = base | 0x10000u;
    out[3] = base | 0x10001u;
}

// Six vertices: top-left, top-right, bottom-right, bottom-right, bottom-left, top-left.
void Quad(GLTexture* texture, const float xy[8], const uint32_t colours[4], float u0, float v0, float u1, float v1) {
    // Six vertices of 24 bytes each in a triangle-list batch for this texture; all of them take
    // the current depth.
    auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(BATCH_TRIANGLE_LIST, texture, 24, 6));
    const float z = Graphics_GetDepth();
    v[0] = BatchVertex(xy[0], xy[1], z, colours[0], u0, v0);
    v[1] = BatchVertex(xy[2], xy[3], z, colours[1], u1, v0);
    v[2] = BatchVertex(xy[4], xy[5], z, colours[2], u1, v1);
    // The second triangle reuses the bottom-right and top-left corners.
    v[3] = v[2];
    v[4] = BatchVertex(xy[6], xy[7], z, colours[3], u0, v1);
    v[5] = v[0];
}

// Fraction of the line done, for the corner colours of the coloured draws.
float Progress(float done, float width) { return width != 0.0f ? done / width : 0.0f; }

}  // namespace

// Reset both starts and ends the life of a font, so the destructor also frees the page and
// unregisters an owned entry.
CFontKR::CFontKR() { Reset(); }
CFontKR::~CFontKR() { Reset(); }

// Back to defaults; charset and antialias are not touched and keep their previous values.
void CFontKR::Reset() {
    name.clear();
    scaleX = scaleY = 1.0f;
    size = 12.0f;
    ascenderOffset = 0;
    bold = italic = false;
    first = 32;
    last = 128;
    pad = 0.0f;
    sprite = -1;
    glyphs.clear();
    ownedGlyphs_.clear();
    FreeTexture();
    trueType_.reset();
    // The owned entry is unregistered while still alive, before reset frees it.
    if (ownedEntry_ != nullptr) TexturePageEntry_Unregister(ownedEntry_.get());
    ownedEntry_.reset();
    // Whether entry pointed into the game image or at the owned entry, it is dropped here.
    entry = nullptr;
    alphaMap.clear();
    textureWidth = textureHeight = 0;
    lineHeight = 0;
}

void CFontKR::FreeTexture() {
    // The glyph cache lives on the font's page: its images go with it.
    if (trueType_ != nullptr) trueType_->cache.Release();
    // Frees whatever page id texture holds, including the one InitFromBuiltin registers and the
    // page passed to InitFromTable.
    if (texture >= 0) TexturePage_Free(texture);
    texture = -1;
}

// Rebuilds the page from the saved alpha map only for a named, non-sprite font whose map holds
// exactly width x height bytes; e.g. 256 x 128 needs 32768. Otherwise texture stays -1.
void CFontKR::RecreateTexture() {
    FreeTexture();
    if (sprite >= 0 || name.empty()) return;
    const uint64_t area = textureWidth > 0 && textureHeight > 0
                              ? static_cast<uint64_t>(textureWidth) * static_cast<uint64_t>(textureHeight)
                              : 0;
    if (area == 0 || alphaMap.size() != area) return;
    texture = TexturePage_CreateFromAlphaMap(textureWidth, textureHeight, alphaMap.data());
}

// In order: a registered entry as its address, then the entry's page when the font has no page of
// its own, then texture (-1 when there is none).
int64_t CFontKR::GetTexture() const {
    if (const TexturePageEntry* e = IssuedEntry()) return static_cast<int64_t>(reinterpret_cast<uintptr_t>(e));
    if (entry != nullptr && texture < 0) return entry->texturePage;
    return texture;
}

// An entry counts only once the registry reports it as issued.
const TexturePageEntry* CFontKR::IssuedEntry() const {
    return entry != nullptr && TexturePageEntry_IsIssued(entry) ? entry : nullptr;
}

// Builds an entry that covers the page from its origin at width x height, registers it, and makes
// it the font's entry; any earlier owned entry is unregistered first.
void CFontKR::SetOwnedEntry(int32_t page, int16_t width, int16_t height) {
    if (ownedEntry_ != nullptr) TexturePageEntry_Unregister(ownedEntry_.get());
    ownedEntry_ = std::make_unique<TexturePageEntry>(
        TexturePageEntry{0, 0, width, height, 0, 0, width, height, width, height, static_cast<int16_t>(page)});
    TexturePageEntry_Register(ownedEntry_.get());
    entry = ownedEntry_.get();
    textureWidth = width;
    textureHeight = height;
}

// Without the self check, Reset would clear the source before the copy.
void CFontKR::AssignFrom(const CFontKR& source) {
    if (&source == this) return;
    Reset();
    name = source.name;
    size = source.size;
    ascenderOffset = source.ascenderOffset;
    bold = source.bold;
    italic = source.italic;
    first = source.first;
    last = source.last;
    sprite = source.sprite;
    charset = source.charset;
    antialias = source.antialias;
    // Glyphs are copied by value through Glyph(i), so the copy owns them even when the source's
    // glyphs point into the game image. Scale and pad stay at Reset's values.
    std::vector<FontGlyph> records;
    records.reserve(source.glyphs.size());
    for (int32_t i = 0; i < source.GlyphCount(); ++i) records.push_back(*source.Glyph(i));
    SetOwnedGlyphs(std::move(records));
    lineHeight = source.lineHeight;
    // A sprite font has no alpha map. Either way RecreateTexture gives the copy its own page
    // rather than sharing the source's entry.
    if (source.sprite < 0) {
        textureWidth = source.textureWidth;
        textureHeight = source.textureHeight;
        alphaMap = source.alphaMap;
    }
    RecreateTexture();
}

// Versions 540 (zlib-compressed map) and 800 (plain sub-stream) are read. Any other version
// returns before Reset, leaving the font as it was.
bool CFontKR::LoadFromStream(CStream* stream) {
    if (stream == nullptr) return false;
    const int32_t version = stream->ReadInt32();
    if (version != 540 && version != 800) return false;
    Reset();
    char* fontName = stream->ReadNewString();
    name = fontName != nullptr ? fontName : "";
    MemoryManager::Free(fontName);
    constexpr int64_t kFixed = 4 * 5 + 256 * 6 * 4 + 4 * 2;  // size .. last, the glyphs, the texture size
    // The fixed part totals 6172 bytes: five words, 256 glyphs of six words, and two size words.
    // Checking it once keeps the reads below within the stream.
    if (stream->GetLength() - stream->GetPosition() < kFixed) return false;
    size = static_cast<float>(stream->ReadInt32());
    bold = stream->ReadBoolean();
    italic = stream->ReadBoolean();
    // Low 16 bits: first character. Bits 16-23: charset, when nonzero. Top byte: antialias plus
    // one, when nonzero. E.g. 0x03010020 gives first 32, charset 1, antialias 2.
    const auto range = static_cast<uint32_t>(stream->ReadInt32());
    first = static_cast<int32_t>(range & 0xFFFFu);
    if (((range >> 16) & 0xFFu) != 0) charset = static_cast<int32_t>((range >> 16) & 0xFFu);
    if ((range >> 24) != 0) antialias = static_cast<int32_t>(range >> 24) - 1;
    last = stream->ReadInt32();
    // Exactly 256 records, one per code 0..255. Each value is clamped to int16, so 40000 becomes
    // 32767.
    std::vector<FontGlyph> records(256);
    for (int c = 0; c < 256; ++c) {
        int32_t f[6];
        for (int32_t& v : f) v = stream->ReadInt32();
        auto s16 = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); };
        records[static_cast<size_t>(c)] = {static_cast<uint16_t>(c), s16(f[0]), s16(f[1]), s16(f[2]),
                                           s16(f[3]),                s16(f[4]), s16(f[5])};
    }
    SetOwnedGlyphs(std::move(records));
    const int32_t w = stream->ReadInt32(), h = stream->ReadInt32();
    // Either way the block is a new stream that this method deletes.
    CStream* block = version == 540 ? ZDecompressStream(stream) : stream->ReadSubStream();
    if (block == nullptr) return false;
    // The map's size comes from the stream: take it only when the block holds it.
    const uint64_t area = w > 0 && h > 0 ? static_cast<uint64_t>(w) * static_cast<uint64_t>(h) : 0;
    const bool whole = area > 0 && static_cast<uint64_t>(block->GetLength()) >= area;
    if (whole) {
        textureWidth = w;
        textureHeight = h;
        alphaMap.assign(block->GetData(), block->GetData() + area);
    }
    delete block;
    // A size of zero or below keeps no map and still succeeds; a map shorter than width x height
    // fails.
    return whole || area == 0;
}

// Counts the code points before the zero terminator; a null text has length 0.
int32_t WideText_Length(const uint32_t* text) {
    if (text == nullptr) return 0;
    int32_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

// Word offsets: +4 name, +8 size, +12 bold, +16 italic, +20 range, +24 last, +28 page entry, +32
// and +36 scales, +40 ascender (new layout only). Then come the glyph count and the glyph offsets.
// A false return leaves the fields read so far in place.
bool CFontKR::LoadFromChunk(const uint8_t* e, bool newLayout) {
    Reset();
    const uint32_t words = newLayout ? 12 : 11;
    uint32_t pageOffset = GameFile_U32(e + 28);
    if (pageOffset != 0) {
        // An odd offset is rejected before the cast.
        const uint8_t* p = (pageOffset & 1u) == 0 ? GameFile_Range(pageOffset, kFontPageEntrySize) : nullptr;
        if (p == nullptr) return false;
        entry = reinterpret_cast<const TexturePageEntry*>(p);
        textureWidth = entry->width;
        textureHeight = entry->height;
    }
    const uint32_t sizeWord = GameFile_U32(e + 8);
    // In the new layout a set top bit marks the low 31 bits as float bits; e.g. 0x80000000 |
    // 0x41400000 gives 12.0. Otherwise the word is an integer size.
    if (newLayout && (sizeWord & 0x80000000u) != 0) {
        const uint32_t bits = sizeWord & 0x7FFFFFFFu;
        std::memcpy(&size, &bits, sizeof size);
    } else {
        size = static_cast<float>(static_cast<int32_t>(sizeWord));
    }
    bold = GameFile_U32(e + 12) != 0;
    italic = GameFile_U32(e + 16) != 0;
    const uint32_t range = GameFile_U32(e + 20);
    first = static_cast<int32_t>(range & 0xFFFFu);
    if (((range >> 16) & 0xFFu) != 0) charset = static_cast<int32_t>((range >> 16) & 0xFFu);
    if ((range >> 24) != 0) antialias = static_cast<int32_t>(range >> 24) - 1;
    last = GameFile_I32(e + 24);
    // The scales are raw float bytes, copied to avoid an unaligned read.
    std::memcpy(&scaleX, e + 32, 4);
    std::memcpy(&scaleY, e + 36, 4);
    ascenderOffset = newLayout ? GameFile_I32(e + 40) : 0;
    const uint32_t fontNameOffset = GameFile_U32(e + 4);
    if (fontNameOffset != 0) {
        const char* fontName = GameFile_String(fontNameOffset);
        if (fontName == nullptr) return false;
        name = fontName;
    }
    // The count is in the word just before the offset table: word 11 in the new layout, word 10 in
    // the old.
    const uint32_t count = GameFile_U32(e + 4 * (words - 1));
    // The glyph offsets follow the count: they must lie in the image.
    const uint8_t* table = e + 4 * words;
    const uint8_t* image = GameFile_Image();
    if (!GameFile_Contains(table) ||
        GameFile_Range(static_cast<uint32_t>(table - image), static_cast<uint64_t>(count) * 4) == nullptr)
        return false;
    // The records are not copied or sorted, so Search relies on the chunk listing them in
    // ascending character order.
    glyphs.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = GameFile_U32(table + 4 * i);
        const uint8_t* g = (at & 1u) == 0 ? GameFile_Range(at, kGlyphSize) : nullptr;
        // A zero or odd glyph offset, or one whose 14 bytes leave the image, fails the whole load.
        if (g == nullptr || at == 0) return false;
        const auto* glyph = reinterpret_cast<const FontGlyph*>(g);
        glyphs.push_back(glyph);
        lineHeight = std::max<int32_t>(lineHeight, glyph->h);
    }
    return true;
}

// The stable sort puts characters in ascending order for Search; records that share a character
// keep their input order. glyphs points into ownedGlyphs_ and stays valid only until that vector
// changes.
void CFontKR::SetOwnedGlyphs(std::vector<FontGlyph> records) {
    ownedGlyphs_ = std::move(records);
    std::stable_sort(ownedGlyphs_.begin(), ownedGlyphs_.end(),
                     [](const FontGlyph& a, const FontGlyph& b) { return a.character < b.character; });
    glyphs.clear();
    lineHeight = 0;
    for (const FontGlyph& g : ownedGlyphs_) {
        glyphs.push_back(&g);
        lineHeight = std::max<int32_t>(lineHeight, g.h);
    }
}

void CFontKR::InitFromBuiltin() {
    // Our built-in face is the engine's glyph sheet, every cell the same
    // advance wide so that columns line up.
    Reset();
    name = "Roboto Mono";
    size = 11.0f;
    bold = true;
    italic = false;
    first = 32;
    last = 127;
    charset = 1;
    antialias = 2;
    int32_t advance = 0;
    // The advance is the widest glyph; each glyph is then centred in it. E.g. advance 7 and width
    // 3 give an offset of (7 - 3) / 2 = 2.
    for (int c = 32; c <= 127; ++c) advance = std::max<int32_t>(advance, BuiltinFont_Glyph(c)->width);
    std::vector<FontGlyph> records;
    for (int c = 32; c <= 127; ++c) {
        const BuiltinGlyph* b = BuiltinFont_Glyph(c);
        records.push_back({static_cast<uint16_t>(c), b->x, b->y, b->width, b->height, static_cast<int16_t>(advance),
                           static_cast<int16_t>((advance - b->width) / 2)});
    }
    SetOwnedGlyphs(std::move(records));
    // The built-in sheet becomes a registered 256 x 128 page. Both texture and the owned entry
    // name it, so FreeTexture releases it.
    texture = TexturePage_Register(Texture_CreateBuiltin(kBuiltinFontEntry), 256, 128);
    SetOwnedEntry(texture, 256, 128);
}

// No Reset here, so fields it does not set (scale, bold, italic, sprite, ascender) keep their
// values. Pad 0.5 widens each quad, and its texture coordinates, by half a pixel per side.
void CFontKR::InitFromTable(int32_t page) {
    name = "debug";
    size = 10.0f;
    charset = 0;
    antialias = 3;
    pad = 0.5f;
    first = 32;
    last = 136;
    std::vector<FontGlyph> records;
    for (int c = 32; c <= 136; ++c) {
        const BuiltinGlyph* b = BuiltinFont_Glyph(c);
        records.push_back({static_cast<uint16_t>(c), b->x, b->y, b->width, b->height, b->width, 0});
    }
    SetOwnedGlyphs(std::move(records));
    texture = page;
    SetOwnedEntry(page, 256, 128);
}

void CFontKR::InitFromSprite(int32_t spriteIndex, const char* map, bool proportional, int32_t separation) {
    Reset();
    const CSprite* s = Sprite_Data(spriteIndex);
    // Reset has already run, so a missing or frameless sprite leaves an empty font with sprite -1.
    if (s == nullptr || s->frameCount <= 0) return;
    sprite = spriteIndex;
    std::vector<uint32_t> chars;
    bool hasSpace = false;
    for (const char* p = map != nullptr ? map : ""; *p != '\0';) {
        const uint32_t c = UTF8_Decode(&p);
        hasSpace = hasSpace || c == 32;
        chars.push_back(c);
    }
    const size_t frames = static_cast<size_t>(s->frameCount);
    // Characters beyond the frame count are dropped, so each glyph's w holds its frame index.
    size_t n = std::min(chars.size(), frames);
    const bool appendSpace = !hasSpace;
    std::vector<FontGlyph> records;
    int32_t widest = -999;
    for (size_t i = 0; i < n + (appendSpace ? 1 : 0); ++i) {
        const uint32_t c = i < n ? chars[i] : 32u;
        int32_t left = 0, right = s->width;
        if (proportional && i < frames) {
            const TexturePageEntry* e = s->FrameEntry(static_cast<int32_t>(i));
            if (e != nullptr) {
                left = e->xOffset;
                right = e->xOffset + e->cropWidth;
            }
        }
        FontGlyph g{static_cast<uint16_t>(c), 0, 0, static_cast<int16_t>(i), static_cast<int16_t>(s->height), 0, 0};
        // Proportional glyphs use the frame's cropped span. E.g. xOffset 2, cropWidth 5,
        // separation 1 give right 7, shift 7 + 1 - 2 = 6, offset -2.
        if (proportional) {
            // In 64 bits: a separation near the end of the int range overflowed.
            g.shift = static_cast<int16_t>(int64_t{right} + separation - left);
            g.offset = static_cast<int16_t>(-left);
        } else {
            g.shift = static_cast<int16_t>(int64_t{s->width} + separation);
        }
        if (i < n && c != 32) widest = std::max<int32_t>(widest, g.shift);
        records.push_back(g);
    }
    // An appended space advances by the widest non-space shift, or by -999 when there is none.
    if (appendSpace) records.back().shift = static_cast<int16_t>(widest);
    SetOwnedGlyphs(std::move(records));
    first = glyphs.empty() ? 32 : glyphs.front()->character;
    // first is the lowest character after sorting; last is first plus the glyph count.
    last = first + static_cast<int32_t>(glyphs.size());
}

// Binary search over the ascending glyph list, then one retry for the missing-glyph character.
// Null means neither is present or the list is empty.
const FontGlyph* CFontKR::Search(uint32_t c) const {
    auto search = [this](uint32_t code) -> const FontGlyph* {
        if (glyphs.empty()) return nullptr;
        int32_t lo = 0, hi = static_cast<int32_t>(glyphs.size()) - 1;
        for (;;) {
            const int32_t mid = lo + (hi - lo) / 2;
            const uint32_t ch = glyphs[static_cast<size_t>(mid)]->character;
            if (ch == code) return glyphs[static_cast<size_t>(mid)];
            if (ch > code) {
                if (hi - lo < 2) return nullptr;
                hi = mid - 1;
            } else {
                if (mid >= hi) return nullptr;
                lo = mid + 1;
            }
        }
    };
    const FontGlyph* g = search(c);
    if (g == nullptr && c != kMissingGlyphCharacter) g = search(kMissingGlyphCharacter);
    return g;
}

// Only TrueType fonts measure; the measuring happens the first time a glyph is looked up. Every
// other font gets -1.
int32_t CFontKR::MeasuredIndex(const FontGlyph* g) const {
    if (g == nullptr || trueType_ == nullptr) return -1;
    const int32_t index = trueType_->IndexOf(g);
    if (index >= 0) trueType_->Measure(index);
    return index;
}

const FontGlyph* CFontKR::LookupGlyph(uint32_t c) const {
    const FontGlyph* g = Search(c);
    MeasuredIndex(g);
    return g;
}

// No bounds check: i must lie in 0..GlyphCount() - 1.
const FontGlyph* CFontKR::Glyph(int32_t i) const {
    const FontGlyph* g = glyphs[static_cast<size_t>(i)];
    MeasuredIndex(g);
    return g;
}

// Unlike LookupGlyph, this also makes the glyph resident on the page, so drawing uses it and
// measuring does not.
const FontGlyph* CFontKR::FindGlyph(uint32_t c) const {
    const FontGlyph* g = Search(c);
    const int32_t index = MeasuredIndex(g);
    if (index >= 0) trueType_->MakeResident(index, antialias != 0);
    return g;
}

// Fonts that are not TrueType, and unknown glyphs, give 0 pairs and a null list.
int32_t CFontKR::GetKerning(const FontGlyph* glyph, const FontKerningPair** pairs) const {
    *pairs = nullptr;
    const int32_t index = trueType_ != nullptr ? trueType_->IndexOf(glyph) : -1;
    if (index < 0) return 0;
    const std::vector<FontKerningPair>& k = trueType_->kerning[static_cast<size_t>(index)];
    *pairs = k.data();
    return static_cast<int32_t>(k.size());
}

int32_t CFontKR::GetCharShift(uint32_t c) const {
    const FontGlyph* g = LookupGlyph(c);
    return g != nullptr ? g->shift : 0;
}

// Widths truncate after each step; e.g. two shifts of 7 at scaleX 1.5 give 10, then 20 (not 21).
// Characters with no glyph and no missing glyph add nothing.
int32_t CFontKR::StringWidth(const uint32_t* line) const {
    int32_t w = 0;
    if (line == nullptr) return 0;
    for (; *line != 0; ++line) {
        const FontGlyph* g = LookupGlyph(*line);
        if (g == nullptr) continue;
        // Mended: a scale from a damaged font chunk (or a width that is not a
        // number) converted with undefined behaviour; such widths give INT32_MIN.
        w = Real_TruncToInt32(static_cast<float>(w) + static_cast<float>(g->shift) * scaleX);
    }
    return w;
}

// The tallest glyph's h, scaled and truncated.
int32_t CFontKR::LineHeight() const { return Real_TruncToInt32(static_cast<float>(lineHeight) * scaleY); }

// The entry's page is used before the font's own page.
int32_t CFontKR::PageId() const { return entry != nullptr ? entry->texturePage : texture; }

void CFontKR::Draw(const uint32_t* line, uint32_t colour, float x, float y, float alpha) const {
    if (line == nullptr) return;
    // Lines are placed by their top, lifted by the scaled ascender offset.
    y -= static_cast<float>(ascenderOffset) * scaleY;
    if (sprite >= 0) {
        const CSprite* s = Sprite_Data(sprite);
        if (s == nullptr) return;
        for (; *line != 0; ++line) {
            const FontGlyph* g = FindGlyph(*line);
            if (g == nullptr) continue;
            // A sprite glyph's w is its frame index; spaces only advance.
            if (*line != 32) SpriteDraw(s, colour, g->w, x + g->offset * scaleX, y, scaleX, scaleY, 0.0f, alpha);
            x += g->shift * scaleX;
        }
        return;
    }
    const TexturePage* page = TexturePage_Get(PageId());
    if (page == nullptr) return;
    uint32_t corners[4];
    Corners(AlphaWord(colour, alpha), corners);
    // Each quad spans the glyph cell plus a one-pixel border on every side; the y - 1 here and the
    // x - 1 below shift it back over the border.
    y -= 1.0f;
    const float p = pad, sx = scaleX, sy = scaleY;
    const float ex = entry != nullptr ? entry->x : 0.0f, ey = entry != nullptr ? entry->y : 0.0f;
    const float tw = page->texelWidth, th = page->texelHeight;
    for (; *line != 0; ++line) {
        const FontGlyph* g = FindGlyph(*line);
        if (g == nullptr) continue;
        const float left = g->offset * sx + x - 1.0f;
        const float x0 = left - p, x1 = sx * (g->w + 2) + left + p;
        const float y0 = y - p, y1 = sy * (g->h + 2) + y + p;
        const float xy[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
        const float eu = entry != nullptr ? p : 0.0f;
        // The cell is located on the page at entry position plus glyph position, in texels. E.g.
        // g->x 10, w 6, entry 0, pad 0 give u from 9 * tw to 17 * tw.
        Quad(page->texture, xy, corners, (g->x - 1 + ex - eu) * tw, (g->y - 1 + ey - eu) * th,
             (g->w + 2 + g->x - 1 + ex + eu) * tw, (g->h + 2 + g->y - 1 + ey + eu) * th);
        x += g->shift * sx;
    }
}

void CFontKR::DrawTransformed(const uint32_t* line, uint32_t colour, float x, float y, float xscale, float yscale,
                              float angle, float alpha) const {
    if (line == nullptr) return;
    // Angles under 0.001 degrees take the unrotated path.
    const bool straight = std::fabs(angle) < 0.001f;
    const float r = angle * kPi / 180.0f;
    const float s = straight ? 0.0f : std::sin(r), c = straight ? 1.0f : std::cos(r);
    if (sprite >= 0) {
        const CSprite* spr = Sprite_Data(sprite);
        if (spr == nullptr) return;
        // Advancing along (cos, -sin) turns the line counter-clockwise on a y-down screen; the
        // ascender is moved along the perpendicular (sin, cos).
        x -= s * yscale * ascenderOffset;
        y -= c * yscale * ascenderOffset;
        for (; *line != 0; ++line) {
            const FontGlyph* g = FindGlyph(*line);
            if (g == nullptr) continue;
            if (*line != 32)
                SpriteDraw(spr, colour, g->w, x + c * xscale * g->offset, y - s * xscale * g->offset, xscale, yscale,
                           angle, alpha);
            x += c * xscale * g->shift;
            y -= s * xscale * g->shift;
        }
        return;
    }
    const TexturePage* page = TexturePage_Get(PageId());
    if (page == nullptr) return;
    uint32_t corners[4];
    Corners(AlphaWord(colour, alpha), corners);
    const float p = pad;
    const float ex = entry != nullptr ? entry->x : 0.0f, ey = entry != nullptr ? entry->y : 0.0f;
    const float eu = entry != nullptr ? p : 0.0f;
    const float tw = page->texelWidth, th = page->texelHeight;
    if (straight) {
        // Here the border lift is one scaled pixel (yscale), unlike Draw's one unscaled pixel.
        y = y - ascenderOffset * yscale - yscale;
        for (; *line != 0; ++line) {
            const FontGlyph* g = FindGlyph(*line);
            if (g == nullptr) continue;
            const float x0 = (g->offset - 1) * xscale + x - p;
            const float x1 = (g->w + 2) * xscale + (g->offset - 1) * xscale + x + p;
            const float y0 = y - p, y1 = (g->h + 2) * yscale + y + p;
            const float xy[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
            Quad(page->texture, xy, corners, (g->x - 1 + ex - eu) * tw, (g->y - 1 + ey - eu) * th,
                 (g->w + 2 + g->x - 1 + ex + eu) * tw, (g->h + 2 + g->y - 1 + ey + eu) * th);
            x += g->shift * xscale;
        }
        return;
    }
    x -= s * yscale * ascenderOffset;
    y -= c * yscale * ascenderOffset;
    for (; *line != 0; ++line) {
        const FontGlyph* g = FindGlyph(*line);
        if (g == nullptr) continue;
        // The top-left corner sits one pixel up and left of the glyph origin. The other corners
        // add the scaled cell width along (cos, -sin) and its height along (sin, cos).
        const float X0 = x + c * xscale * g->offset - 1.0f, Y0 = y - s * xscale * g->offset - 1.0f;
        const float gw = xscale * (g->w + 2), gh = yscale * (g->h + 2);
        const float trx = X0 + c * gw, try_ = Y0 - s * gw;
        const float blx = X0 + s * gh, bly = Y0 + c * gh;
        const float brx = trx + s * gh, bry = try_ + c * gh;
        const float xy[8] = {X0 - p, Y0 - p, trx - p, try_ - p, brx + p, bry + p, blx + p, bly + p};
        Quad(page->texture, xy, corners, (g->x - 1 + ex - eu) * tw, (g->y - 1 + ey - eu) * th,
             (g->w + 2 + g->x - 1 + ex + eu) * tw, (g->h + 2 + g->y - 1 + ey + eu) * th);
        x += c * xscale * g->shift;
        y -= s * xscale * g->shift;
    }
}

void CFontKR::DrawColour(const uint32_t* line, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x, float y,
                         float alpha) const {
    // A page font's cells sit one pixel higher, as in the plain draw; a
    // sprite font's frames sit where the plain draw puts them, unlifted.
    DrawTransformedColour(line, c1, c2, c3, c4, x, sprite >= 0 ? y : y - 1.0f, scaleX, scaleY, 0.0f, alpha);
}

void CFontKR::DrawTransformedColour(const uint32_t* line, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                    float x, float y, float xscale, float yscale, float angle, float alpha) const {
    if (line == nullptr) return;
    const CSprite* spr = nullptr;
    if (sprite >= 0) {
        spr = Sprite_Data(sprite);
        if (spr == nullptr) return;
    } else if (TexturePage_Get(PageId()) == nullptr) {
        return;
    }
    // Unlike DrawTransformed, there is no small-angle shortcut and no border lift.
    const float r = angle * kPi / 180.0f;
    const float s = std::sin(r), c = std::cos(r);
    x -= s * yscale * ascenderOffset;
    y -= c * yscale * ascenderOffset;
    // The gradient runs across the whole line width, c1 to c2 along the top and c4 to c3 along the
    // bottom. E.g. width 20 and a first step of 10 give fractions 0 and 0.5.
    const float width = static_cast<float>(StringWidth(line));
    float done = 0.0f;
    for (; *line != 0; ++line) {
        const FontGlyph* g = FindGlyph(*line);
        if (g == nullptr) continue;
        // The step uses scaleX, as StringWidth does, so the fractions reach 1 at the line end
        // whatever xscale is; a width of 0 keeps every fraction at 0.
        const float step = g->shift * scaleX;
        const float f0 = Progress(done, width), f1 = Progress(done + step, width);
        const uint32_t tl = Colour_Merge(c1, c2, f0), tr = Colour_Merge(c1, c2, f1);
        const uint32_t br = Colour_Merge(c4, c3, f1), bl = Colour_Merge(c4, c3, f0);
        if (spr != nullptr) {
            if (*line != 32)
                spr->DrawGeneral(g->w, tl, tr, br, bl, 0.0f, 0.0f, static_cast<float>(spr->width),
                                 static_cast<float>(spr->height), x + c * xscale * g->offset,
                                 y - s * xscale * g->offset, xscale, yscale, angle, alpha);
        } else {
            const float gx = x + c * (g->offset - 1) * xscale, gy = y - s * (g->offset - 1) * xscale;
            const float left = g->x - 1.0f, top = g->y - 1.0f, w = g->w + 2.0f, h = g->h + 2.0f;
            // The entry is used when there is one; the angle is passed in radians.
            if (entry != nullptr)
                TexturePageEntry_DrawGeneral(entry, tl, tr, br, bl, left, top, w, h, gx, gy, xscale, yscale, r,
                                             alpha);
            else
                TexturePage_DrawGeneral(texture, tl, tr, br, bl, left, top, w, h, gx, gy, xscale, yscale, r, alpha);
        }
        done += step;
        x += c * xscale * g->shift;
        y -= s * xscale * g->shift;
    }
}

// A new description, allocated with new and not kept here; style bit 1 is bold and bit 2 is
// italic.
TFont* CFontKR::CreateDescription() const {
    auto* d = new TFont();
    d->SetName(name.c_str());
    d->SetSize(size);
    d->SetStyle(0);
    if (bold) d->SetStyle(d->GetStyle() | 1);
    if (italic) d->SetStyle(d->GetStyle() | 2);
    return d;
}
