// One font: glyph records sorted by character, the page (or sprite) their
// images lie on, and the metrics that text layout and drawing share. File
// fonts keep their glyph records and page entry inside the game image; the
// built-in fonts and sprite fonts own theirs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/texture_page_entry.h"

class TFont;
class CStream;
struct TrueTypeFont;

// A glyph as stored in the game file: seven 16-bit fields.
struct FontGlyph {
    uint16_t character;
    int16_t x, y;          // cell on the font's page entry (sprite fonts: unused)
    int16_t w, h;          // cell size (sprite fonts: w is the frame index, h the sprite height)
    int16_t shift;         // pen advance at scale 1
    int16_t offset;        // cell offset from the pen at scale 1
};
static_assert(sizeof(FontGlyph) == 14);

// A kerning pair of a glyph made at run time: the adjustment in pixels when
// `preceding` comes right before the glyph. Kept with the glyph, not applied
// by drawing or measuring.
struct FontKerningPair {
    uint16_t preceding;
    int16_t amount;
};

// The most kerning pairs one glyph keeps; further pairs are dropped.
constexpr int32_t kMaxKerningPairs = 128;

// The code point drawn for a character a font lacks, when it has it.
constexpr uint32_t kMissingGlyphCharacter = 9647;

// Number of code points before the terminating 0.
int32_t WideText_Length(const uint32_t* text);

// The settings that fonts added from TrueType files start from.
bool Font_AddAntialias();
void Font_SetAddAntialias(bool antialias);
int32_t Font_TexturePageSize();
void Font_SetTexturePageSize(int32_t size);

class CFontKR {
public:
    CFontKR();
    ~CFontKR();
    CFontKR(const CFontKR&) = delete;
    CFontKR& operator=(const CFontKR&) = delete;

    // Back to the default state: size 12, scales 1, range 32..128, no glyphs,
    // no page, texture -1, line height 0.
    void Reset();

    // Fills the font from a FONT entry at `entry` (words of the entry;
    // `newLayout` for format versions above 16). Every offset is checked
    // against the game image: false when the entry is malformed.
    bool LoadFromChunk(const uint8_t* entry, bool newLayout);
    // The built-in monospace font of format-2 games (characters 32 to 127).
    void InitFromBuiltin();
    // The built-in debug font of older games over a 256 x 128 page.
    void InitFromTable(int32_t page);
    // A font whose glyphs are the frames of a sprite; `map` is the UTF-8
    // character map (one character per frame).
    void InitFromSprite(int32_t sprite, const char* map, bool proportional, int32_t separation);
    // A font read from a TrueType file of the save area or the bundle; its
    // glyphs are measured now and rasterised when text first needs them.
    // A file that cannot be read leaves the font without glyphs.
    void InitFromTrueType(const char* fileName, bool bold, bool italic, int32_t first, int32_t last, float size);
    // The legacy font stream (versions 540 and 800); false for another
    // version or a stream that ends early.
    bool LoadFromStream(CStream* stream);
    // Resets, then copies another font's description, metrics and glyph
    // records (copies of its own, so that deleting the source leaves this
    // font whole) and makes its own texture as RecreateTexture.
    void AssignFrom(const CFontKR& source);
    // Frees the texture page and, for a font with a name that is no sprite
    // font, makes a page from its alpha map (none for an empty map).
    void RecreateTexture();

    // The glyph of code point c, else the U+25AF glyph, else null. A
    // TrueType glyph is brought into the font's glyph cache on the way.
    const FontGlyph* FindGlyph(uint32_t c) const;
    // The same lookup without touching the glyph cache (metrics).
    const FontGlyph* LookupGlyph(uint32_t c) const;
    // The kerning pairs kept with a glyph of this font (none for glyphs of
    // the game file); *pairs points at them until the font changes.
    int32_t GetKerning(const FontGlyph* glyph, const FontKerningPair** pairs) const;

    // Metrics of a zero-terminated code-point line.
    int32_t StringWidth(const uint32_t* line) const;
    int32_t LineHeight() const;
    int32_t GetCharShift(uint32_t c) const;

    // The four draws of one line (colour words carry alpha in the top byte;
    // angles in degrees; the transformed scales include the font's own).
    void Draw(const uint32_t* line, uint32_t colour, float x, float y, float alpha) const;
    void DrawTransformed(const uint32_t* line, uint32_t colour, float x, float y, float xscale, float yscale,
                         float angle, float alpha) const;
    void DrawColour(const uint32_t* line, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x, float y,
                    float alpha) const;
    void DrawTransformedColour(const uint32_t* line, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x,
                               float y, float xscale, float yscale, float angle, float alpha) const;

    // A description of the font (name, size, style); the caller owns it.
    // The font's line height is left as it is.
    TFont* CreateDescription() const;

    // Frees the font's own texture page (the glyphs stay).
    void FreeTexture();
    // The texture value scripts get: the page entry's address when the
    // graphics layer issued it, else the font's page id (-1 none).
    int64_t GetTexture() const;
    // The page entry scripts may address, or null.
    const TexturePageEntry* IssuedEntry() const;
    bool IsTrueType() const { return trueType_ != nullptr; }
    // The TrueType state (null for other fonts): glyph cache and counters.
    const TrueTypeFont* TrueType() const { return trueType_.get(); }

    const char* GetName() const { return name.c_str(); }
    float GetSize() const { return size; }
    bool GetBold() const { return bold; }
    bool GetItalic() const { return italic; }
    int32_t GetFirst() const { return first; }
    int32_t GetLast() const { return last; }
    int32_t GlyphCount() const { return static_cast<int32_t>(glyphs.size()); }
    // Glyph record i in character order (a TrueType glyph measured on the way).
    const FontGlyph* Glyph(int32_t i) const;

    std::string name;
    float size = 12.0f;
    int32_t ascenderOffset = 0;
    bool bold = false, italic = false;
    int32_t charset = 0;
    int32_t antialias = 0;
    int32_t first = 32, last = 128;
    int32_t sprite = -1;
    int32_t textureWidth = 0, textureHeight = 0;
    int32_t lineHeight = 0;
    int32_t texture = -1;                  // a page this font made, -1 none
    const TexturePageEntry* entry = nullptr;
    std::vector<const FontGlyph*> glyphs;  // sorted by character (read TrueType glyphs through Glyph)
    float scaleX = 1.0f, scaleY = 1.0f;
    float pad = 0.0f;
    std::vector<uint8_t> alphaMap;         // 8-bit coverage, texture width x height (stream fonts)

private:
    // The page the glyph images lie on: the entry's page, else the font's own.
    int32_t PageId() const;
    void SetOwnedGlyphs(std::vector<FontGlyph> records);

    // The glyph search alone (binary search, then U+25AF).
    const FontGlyph* Search(uint32_t c) const;
    // The record index of a glyph of this font's TrueType state, its
    // metrics read on the way; -1 for any other glyph or font.
    int32_t MeasuredIndex(const FontGlyph* g) const;
    void SetOwnedEntry(int32_t page, int16_t width, int16_t height);
    // Reads the file named by the font name and builds the glyph records
    // and the glyph cache (TrueType fonts).
    void LoadTrueType();

    std::vector<FontGlyph> ownedGlyphs_;
    std::unique_ptr<TexturePageEntry> ownedEntry_;  // issued to scripts while it lives
    std::unique_ptr<TrueTypeFont> trueType_;
};
