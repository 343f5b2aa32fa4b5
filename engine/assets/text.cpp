/*
 * Keeps the text state of the drawing context: the current font index, the horizontal and vertical
 * alignment, and a default font built on first use. It also lays text out. Text_SplitLines decodes
 * UTF-8 into a code-point buffer and cuts it into zero-terminated lines, either at line breaks or
 * wrapped to a pixel width. Lay picks the drawing font and resolves the separation. DrawLines and
 * DrawLinesTransformed then step through the lines, applying the alignment before a lambda draws
 * each one through the font. Text_Width and Text_Height measure the same layout without drawing.
 */
#include "engine/assets/text.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/assets/font.h"
#include "engine/assets/font_table.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/utf8.h"
#include "engine/foundation/value_helpers.h"
#include "engine/gfx/builtin_textures.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/graphics_hooks.h"
#include "engine/gfx/texture_page.h"

namespace {

// Any negative width is turned into this value, and meeting it selects the unwrapped split.
constexpr int32_t kNoWrap = 10000000;
constexpr float kTextPi = 3.14159265358979f;

struct TextState {
    int32_t font = -1;
    int32_t halign = 0, valign = 0;
    std::unique_ptr<CFontKR> defaultFont;
} s_Text;

// The font is built once and kept until Text_Shutdown. A format2 header uses the built-in init;
// otherwise the built-in texture is registered as a 256 by 128 page.
const CFontKR* DefaultFont() {
    if (s_Text.defaultFont == nullptr) {
        auto font = std::make_unique<CFontKR>();
        if (Header_State().format2) {
            font->InitFromBuiltin();
        } else {
            const int32_t page = TexturePage_Register(Texture_CreateBuiltin(kBuiltinFontEntry), 256, 128);
            font->InitFromTable(page);
        }
        s_Text.defaultFont = std::move(font);
    }
    return s_Text.defaultFont.get();
}

// CR followed by LF, or LF followed by CR, forms one break, so it ends one line rather than two.
bool IsPair(uint32_t previous, uint32_t next) { return (previous == 10 && next == 13) || (previous == 13 && next == 10); }

// Replaces each break with 0 and starts the next line after it. For "ab\r\ncd", b[2] becomes 0,
// IsPair skips the \n, and the lines start at 0 and 4. A trailing break adds no empty last line.
void SplitPlain(TextLines* out, size_t end) {
    uint32_t* b = out->buffer.data();
    size_t s = 0;
    while (s < end) {
        size_t p = s;
        while (p < end && b[p] != 10 && b[p] != 13) ++p;
        out->starts.push_back(static_cast<uint32_t>(s));
        if (p >= end) break;
        const uint32_t brk = b[p];
        b[p] = 0;
        s = p + 1;
        while (s < end && IsPair(brk, b[s])) ++s;
    }
}

// Adds up advances from the first non-space until the sum reaches w, stepping back one character
// on an overshoot. It then backs up to the last space and trims trailing spaces. A word with no
// space before it runs on to the next space, so it sits alone on its line. Only LF (10) breaks
// here. With advances of 4 and w 10, "aa bb" sums 12 at p 3, steps back to the space at 2, and
// gives the lines "aa" and "bb".
void SplitWrapped(TextLines* out, size_t end, int32_t w, const CFontKR* font) {
    uint32_t* b = out->buffer.data();
    size_t s = 0;
    while (s < end) {
        size_t p = s;
        while (p < end && b[p] == 32) ++p;
        if (p < end && w > 0) {
            int64_t sum = 0;
            while (p < end && b[p] != 10) {
                sum += font->GetCharShift(b[p]);
                ++p;
                if (sum >= w) break;
            }
            if (sum > w) --p;
        }
        if (p < end && b[p] == 10) {
            out->starts.push_back(static_cast<uint32_t>(s));
            b[p] = 0;
            s = p + 1;
            continue;
        }
        if (p == s) return;
        if (p < end && b[p] != 32) {
            size_t q = p;
            while (q > s && b[q] != 32) --q;
            p = b[q] == 32 ? q : s;
        }
        if (p > s) {
            while (p > s && b[p - 1] == 32) --p;
        } else {
            while (p < end && b[p] != 32) ++p;
        }
        // Nothing fits before a space at s, so one character is dropped and the line is tried
        // again.
        if (p == s) {
            ++s;
            continue;
        }
        out->starts.push_back(static_cast<uint32_t>(s));
        b[p] = 0;
        s = p + 1;
    }
}

struct Layout {
    const CFontKR* font;
    TextLines lines;
    int32_t separation;
};

// A separation below 0 is replaced by the font's line height.
Layout Lay(const char* text, int32_t separation, int32_t width) {
    Layout l{Text_DrawingFont(), {}, separation};
    Text_SplitLines(text, width, l.font, &l.lines);
    if (l.separation < 0) l.separation = l.font->LineHeight();
    return l;
}

// halign 1 centres, with integer halving (a width of 31 gives -15), and 2 right-aligns. The result
// is added to x.
int32_t AlignOffset(const CFontKR* font, const uint32_t* line) {
    const int32_t w = font->StringWidth(line);
    return s_Text.halign == 1 ? -(w / 2) : (s_Text.halign == 2 ? -w : 0);
}

float AlignOffsetScaled(const CFontKR* font, const uint32_t* line, float xscale) {
    const float w = static_cast<float>(font->StringWidth(line));
    return s_Text.halign == 1 ? -0.5f * w * xscale : (s_Text.halign == 2 ? -w * xscale : 0.0f);
}

template <typename DrawLine>
void DrawLines(const Layout& l, float x, float y, DrawLine draw) {
    const int32_t n = l.lines.Count();
    // The product is halved in integers before conversion, so 3 lines at 15 move up 22, not 22.5.
    if (s_Text.valign == 1) y -= static_cast<float>((n * l.separation) / 2);
    else if (s_Text.valign == 2) y -= static_cast<float>(n * l.separation);
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t* line = l.lines.Line(i);
        // Empty lines are not drawn but still advance y.
        if (*line != 0) draw(line, x + static_cast<float>(AlignOffset(l.font, line)), y);
        y += static_cast<float>(l.separation);
    }
}

template <typename DrawLine>
void DrawLinesTransformed(const Layout& l, float x, float y, float xscale, float yscale, float angle, DrawLine draw) {
    const float r = angle * kTextPi / 180.0f;
    const float s = std::sin(r), c = std::cos(r);
    const float dx = l.separation * yscale * s, dy = l.separation * yscale * c;
    const int32_t n = l.lines.Count();
    if (s_Text.valign == 1) {
        x -= n * dx * 0.5f;
        y -= n * dy * 0.5f;
    } else if (s_Text.valign == 2) {
        x -= n * dx;
        y -= n * dy;
    }
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t* line = l.lines.Line(i);
        if (*line != 0) {
            const float o = AlignOffsetScaled(l.font, line, xscale);
            draw(line, x + c * o, y - s * o);
        }
        x += dx;
        y += dy;
    }
}

}  // namespace

// The output is cleared first, so null or empty text gives zero lines. At most the returned count
// of code points is decoded, and the extra 0 terminates the last line. Wrapping happens only when
// a width is set and a font is given.
void Text_SplitLines(const char* text, int32_t width, const CFontKR* font, TextLines* out) {
    out->buffer.clear();
    out->starts.clear();
    if (width < 0) width = kNoWrap;
    if (text == nullptr) return;
    std::string copy(text);
    const int32_t n = String_HashToNewline(copy.data());
    if (n <= 0) return;
    out->buffer.reserve(static_cast<size_t>(n) + 1);
    const char* p = copy.c_str();
    for (int32_t i = 0; i < n && *p != '\0'; ++i) out->buffer.push_back(UTF8_Decode(&p));
    const size_t end = out->buffer.size();
    out->buffer.push_back(0);
    if (width == kNoWrap || font == nullptr) SplitPlain(out, end);
    else SplitWrapped(out, end, width, font);
}

// An unknown font index sets -1 and builds the default font at once.
void Text_SetFont(int32_t font) {
    if (!Font_Exists(font)) {
        s_Text.font = -1;
        DefaultFont();
    } else {
        s_Text.font = font;
    }
}

int32_t Text_GetFont() { return s_Text.font; }
// Any value other than 1 or 2 becomes 0.
void Text_SetHAlign(int32_t align) { s_Text.halign = align == 1 || align == 2 ? align : 0; }
void Text_SetVAlign(int32_t align) { s_Text.valign = align == 1 || align == 2 ? align : 0; }
int32_t Text_GetHAlign() { return s_Text.halign; }
int32_t Text_GetVAlign() { return s_Text.valign; }

const CFontKR* Text_DrawingFont() {
    const CFontKR* f = Font_Get(s_Text.font);
    return f != nullptr ? f : DefaultFont();
}

// The separation is ignored. The result is the widest line's pixel width.
int32_t Text_Width(const char* text, int32_t, int32_t width) {
    const CFontKR* font = Text_DrawingFont();
    TextLines lines;
    Text_SplitLines(text, width, font, &lines);
    int32_t widest = 0;
    for (int32_t i = 0; i < lines.Count(); ++i) widest = std::max(widest, font->StringWidth(lines.Line(i)));
    return widest;
}

int32_t Text_Height(const char* text, int32_t separation, int32_t width) {
    const Layout l = Lay(text, separation, width);
    const int32_t n = l.lines.Count();
    // For example, 3 lines with a separation of 20 and a line height of 16 give 2 × 20 + 16 = 56.
    return n >= 1 ? (n - 1) * l.separation + l.font->LineHeight() : 0;
}

void Text_Draw(const char* text, int32_t separation, int32_t width, float x, float y) {
    Graphics_TimingBarBegin(0xFFFF00u, "Text");
    const Layout l = Lay(text, separation, width);
    const uint32_t colour = Draw_GetColour();
    const float alpha = Draw_GetAlpha();
    DrawLines(l, x, y, [&](const uint32_t* line, float lx, float ly) { l.font->Draw(line, colour, lx, ly, alpha); });
    Graphics_TimingBarEnd();
}

void Text_DrawColour(const char* text, int32_t separation, int32_t width, uint32_t c1, uint32_t c2, uint32_t c3,
                     uint32_t c4, float x, float y, float alpha) {
    const Layout l = Lay(text, separation, width);
    DrawLines(l, x, y, [&](const uint32_t* line, float lx, float ly) {
        l.font->DrawColour(line, c1, c2, c3, c4, lx, ly, alpha);
    });
}

void Text_DrawTransformed(const char* text, int32_t separation, int32_t width, float x, float y, float xscale,
                          float yscale, float angle) {
    Graphics_TimingBarBegin(0xFFFF00u, "Text");
    const Layout l = Lay(text, separation, width);
    const uint32_t colour = Draw_GetColour();
    const float alpha = Draw_GetAlpha();
    // The font's own scale is folded into the glyph scale, while the line stepping and alignment
    // use only xscale and yscale.
    const float sx = xscale * l.font->scaleX, sy = yscale * l.font->scaleY;
    DrawLinesTransformed(l, x, y, xscale, yscale, angle, [&](const uint32_t* line, float lx, float ly) {
        l.font->DrawTransformed(line, colour, lx, ly, sx, sy, angle, alpha);
    });
    Graphics_TimingBarEnd();
}

void Text_DrawTransformedColour(const char* text, int32_t separation, int32_t width, float x, float y, float xscale,
                                float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                float alpha) {
    const Layout l = Lay(text, separation, width);
    const float sx = xscale * l.font->scaleX, sy = yscale * l.font->scaleY;
    DrawLinesTransformed(l, x, y, xscale, yscale, angle, [&](const uint32_t* line, float lx, float ly) {
        l.font->DrawTransformedColour(line, c1, c2, c3, c4, lx, ly, sx, sy, angle, alpha);
    });
}

void Text_Reset() {
    s_Text.font = -1;
    s_Text.halign = s_Text.valign = 0;
    Draw_SetColour(0xFF000000u);
    Draw_SetAlpha(1.0f);
}

// The default font is rebuilt on next use.
void Text_Shutdown() {
    s_Text.defaultFont.reset();
    Text_Reset();
}
