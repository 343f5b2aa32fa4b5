/*
 * Turns an art description into a sprite's frames as RGBA images. MakeArt either loads PNG files,
 * one per frame or a horizontal strip cut into frames, or draws the listed shapes onto a new
 * Canvas for each frame. Shapes are drawn in list order, so later ones cover earlier ones. Canvas
 * keeps float pixels with straight alpha, and all drawing goes through Canvas::Blend, by pixel
 * centre, by 4x4 sampling or by glyph coverage. ShapeFields lets a shape key take a value per
 * frame or one interpolated across frames, and text is rendered with FreeType from DejaVu fonts in
 * a fixed folder.
 */
#include "tools/gamepack/sources/art.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

#include "tools/gamepack/sources/json_source.h"

namespace gamepack::src {

// Fonts come only from this folder. DejaVuFile and the keycap and text defaults all build paths
// under it.
const char* const kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

std::string DejaVuFile(const Value& v) {
    const std::string name = v.String();
    // The name must be a bare file name with no slash, start with "DejaVu" and end with ".ttf".
    // The size test keeps the suffix compare inside the string.
    const bool plain = !name.empty() && name.find('/') == std::string::npos && name.rfind("DejaVu", 0) == 0 &&
                       name.size() > 4 && name.compare(name.size() - 4, 4, ".ttf") == 0;
    if (!plain) v.Fail("expected a DejaVu font file name such as \"DejaVuSans.ttf\", found \"" + name + "\"");
    const std::string path = std::string(kDejaVuFolder) + "/" + name;
    std::error_code ec;
    // The error_code form of the file check reports a failure through ec instead of throwing, and
    // such a failure counts as no file.
    if (!std::filesystem::is_regular_file(path, ec)) v.Fail("no such font file: " + path);
    return path;
}

namespace {

struct Colour {
    float r = 0, g = 0, b = 0, a = 0;  // 0..1, alpha not premultiplied
};

// Each 0..255 channel is scaled to 0..1. For example, 128 becomes about 0.502.
Colour FromRgba(const Value::Rgba& c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

// Each channel, alpha too, moves linearly from a to b. For example, t 0.25 from alpha 0 to alpha 1
// gives alpha 0.25.
Colour Mix(const Colour& a, const Colour& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

class Canvas {
public:
    // Every pixel starts as Colour{}, which is transparent black.
    Canvas(int32_t w, int32_t h) : w_(w), h_(h), px_(static_cast<size_t>(w) * static_cast<size_t>(h)) {}
    int32_t W() const { return w_; }
    int32_t H() const { return h_; }

    // Source-over blending of `c` covering `coverage` of the pixel.
    void Blend(int32_t x, int32_t y, const Colour& c, float coverage) {
        // Points off the canvas are dropped here, so the fill helpers may pass any coordinates.
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        const float sa = c.a * coverage;
        // With zero source alpha over a transparent pixel, oa would be 0 below. Returning early
        // avoids that division and leaves the pixel unchanged.
        if (sa <= 0.0f) return;
        Colour& d = px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)];
        // keep is the share of the old pixel that shows through. For example, opaque red at
        // coverage 0.5 over opaque blue gives sa 0.5, keep 0.5 and oa 1, so r 0.5, b 0.5 and a 1.
        // Over a transparent pixel keep is 0, and the result is the source colour at alpha sa.
        const float keep = d.a * (1.0f - sa);
        const float oa = sa + keep;
        d.r = (c.r * sa + d.r * keep) / oa;
        d.g = (c.g * sa + d.g * keep) / oa;
        d.b = (c.b * sa + d.b * keep) / oa;
        d.a = oa;
    }

    RgbaImage Image() const {
        RgbaImage img;
        img.width = w_;
        img.height = h_;
        img.pixels.resize(px_.size() * 4);
        auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        for (size_t i = 0; i < px_.size(); ++i) {
            // A pixel whose alpha rounds to byte 0 has its colour bytes cleared too, so fully
            // transparent pixels come out as 0,0,0,0.
            const bool empty = byte(px_[i].a) == 0;
            img.pixels[i * 4 + 0] = empty ? 0 : byte(px_[i].r);
            img.pixels[i * 4 + 1] = empty ? 0 : byte(px_[i].g);
            img.pixels[i * 4 + 2] = empty ? 0 : byte(px_[i].b);
            img.pixels[i * 4 + 3] = byte(px_[i].a);
        }
        return img;
    }

private:
    int32_t w_, h_;
    std::vector<Colour> px_;
};

// The canvas pixels the box (x0, y0)-(x1, y1) touches, inclusive.
struct PixelBox {
    int32_t x0, y0, x1, y1;
};
PixelBox CoveredPixels(const Canvas& cv, double x0, double y0, double x1, double y1) {
    // The start is floored and the end ceiled, both clamped to the canvas. For example, x from
    // -2.3 to 5.2 on a 4-wide canvas gives columns 0 to 3. A box wholly off the canvas gives x0 >
    // x1, and the loops then do nothing.
    return {std::max(0, static_cast<int32_t>(std::floor(x0))), std::max(0, static_cast<int32_t>(std::floor(y0))),
            std::min(cv.W() - 1, static_cast<int32_t>(std::ceil(x1))),
            std::min(cv.H() - 1, static_cast<int32_t>(std::ceil(y1)))};
}

// Fills what `inside` holds within the box (x0, y0)-(x1, y1), each pixel
// covered by the share of its 4x4 sample points inside.
template <typename Inside>
void FillSampled(Canvas& cv, double x0, double y0, double x1, double y1, const Colour& colour, Inside inside) {
    const PixelBox b = CoveredPixels(cv, x0, y0, x1, y1);
    for (int32_t py = b.y0; py <= b.y1; ++py)
        for (int32_t px = b.x0; px <= b.x1; ++px) {
            int32_t count = 0;
            for (int32_t j = 0; j < 4; ++j)
                for (int32_t i = 0; i < 4; ++i)
                    if (inside(px + (i + 0.5) / 4.0, py + (j + 0.5) / 4.0)) ++count;
            // The coverage is the share of samples inside. For example, 12 of 16 gives 0.75.
            if (count > 0) cv.Blend(px, py, colour, static_cast<float>(count) / 16.0f);
        }
}

// Like FillSampled, but each sample point takes its own colour:
// `colourAt(x, y, &c)` is false for a point outside. A pixel gets the mean
// of its inside samples' colours, covering their share of it.
template <typename ColourAt>
void FillSampledColours(Canvas& cv, double x0, double y0, double x1, double y1, ColourAt colourAt) {
    const PixelBox b = CoveredPixels(cv, x0, y0, x1, y1);
    for (int32_t py = b.y0; py <= b.y1; ++py)
        for (int32_t px = b.x0; px <= b.x1; ++px) {
            // Colours are summed weighted by alpha, so a faint sample adds little to the mean.
            Colour sum;  // premultiplied by each sample's alpha
            for (int32_t j = 0; j < 4; ++j)
                for (int32_t i = 0; i < 4; ++i) {
                    Colour c;
                    if (!colourAt(px + (i + 0.5) / 4.0, py + (j + 0.5) / 4.0, &c)) continue;
                    sum.r += c.r * c.a;
                    sum.g += c.g * c.a;
                    sum.b += c.b * c.a;
                    sum.a += c.a;
                }
            // The mean colour is drawn opaque at coverage equal to the summed alpha over 16. For
            // example, 8 opaque red samples and 8 outside give red at 0.5.
            if (sum.a > 0.0f) cv.Blend(px, py, {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, 1.0f}, sum.a / 16.0f);
        }
}

// Every pixel of an area whose centre lies in it, with a colour by pixel.
template <typename ColourAt>
void FillArea(Canvas& cv, int32_t ax, int32_t ay, int32_t aw, int32_t ah, ColourAt colourAt) {
    // The area is clipped to the canvas. Each pixel is blended at full coverage, so a colour with
    // alpha 0, such as Colour{}, leaves the pixel as it was.
    for (int32_t py = std::max(0, ay); py < std::min(cv.H(), ay + ah); ++py)
        for (int32_t px = std::max(0, ax); px < std::min(cv.W(), ax + aw); ++px)
            cv.Blend(px, py, colourAt(px, py), 1.0f);
}

struct Point {
    double x = 0, y = 0;
};

// The keys of one shape as frame `frame` of `frames` sees them: a value may
// be {"per_frame": [...]} (one per frame) or, for numbers,
// {"frame_linear": [first, last]}.
class ShapeFields {
public:
    // f_ reads the shape's keys. frame and frames select per_frame entries and set the
    // frame_linear interpolation.
    ShapeFields(const Value& v, int32_t frame, int32_t frames) : f_(v.Object()), frame_(frame), frames_(frames) {}

    Value Required(const char* key) { return Resolve(f_.Required(key)); }
    std::optional<Value> Optional(const char* key) {
        std::optional<Value> v = f_.Optional(key);
        if (v) v = Resolve(*v);
        return v;
    }

    // A missing key takes the fallback; with no fallback it goes through Required for the missing
    // key. The range bounds apply to both ends of a frame_linear pair and to a plain or per_frame
    // value.
    double Num(const char* key, std::optional<double> fallback, double min = -1e9, double max = 1e9) {
        std::optional<Value> raw = f_.Optional(key);
        if (!raw) {
            if (!fallback) f_.Required(key);
            return *fallback;
        }
        if (raw->IsObject()) {
            Fields o = raw->Object();
            if (o.Has("frame_linear")) {
                const std::vector<Value> ends = o.Required("frame_linear").Array(2, 2);
                o.Done();
                const double first = ends[0].Number(min, max), last = ends[1].Number(min, max);
                // t runs from 0 at the first frame to 1 at the last. For example, 5 frames with
                // ends [0, 10] give 5 at frame 2. With a single frame t is 0 and the first value
                // is used.
                const double t = frames_ > 1 ? static_cast<double>(frame_) / (frames_ - 1) : 0.0;
                return first + (last - first) * t;
            }
        }
        return Resolve(*raw).Number(min, max);
    }
    int32_t Int(const char* key, std::optional<int32_t> fallback, int32_t min = -1000000, int32_t max = 1000000) {
        std::optional<Value> raw = f_.Optional(key);
        if (!raw) {
            if (!fallback) f_.Required(key);
            return *fallback;
        }
        if (raw->IsObject() && raw->Object().Has("frame_linear")) {
            Fields o = raw->Object();
            const std::vector<Value> ends = o.Required("frame_linear").Array(2, 2);
            o.Done();
            const int32_t first = ends[0].Int(min, max), last = ends[1].Int(min, max);
            const double t = frames_ > 1 ? static_cast<double>(frame_) / (frames_ - 1) : 0.0;
            // The interpolated value is rounded to the nearest integer. For example, 4 frames with
            // ends [0, 10] give 3.33 at frame 1, written as 3.
            return static_cast<int32_t>(std::lround(first + (last - first) * t));
        }
        return Resolve(*raw).Int(min, max);
    }
    // The fallback is a "#rrggbb" or "#rrggbbaa" text, read by Parse. A present value can be
    // per_frame but not frame_linear, since it goes through Resolve.
    Colour Col(const char* key, std::optional<const char*> fallback) {
        std::optional<Value> v = Optional(key);
        if (!v) {
            if (!fallback) f_.Required(key);
            return FromRgba(Parse(*fallback));
        }
        return FromRgba(v->Colour());
    }
    std::string Str(const char* key, std::optional<std::string> fallback) {
        std::optional<Value> v = Optional(key);
        if (!v) {
            if (!fallback) f_.Required(key);
            return *fallback;
        }
        return v->String();
    }
    Point Pt(const char* key, std::optional<Point> fallback) {
        std::optional<Value> v = Optional(key);
        if (!v) {
            if (!fallback) f_.Required(key);
            return *fallback;
        }
        return ToPoint(*v);
    }
    static Point ToPoint(const Value& v) {
        const std::vector<Value> xy = v.Array(2, 2);
        return {xy[0].Number(-1e9, 1e9), xy[1].Number(-1e9, 1e9)};
    }
    void Done() { f_.Done(); }
    const Value& Self() const { return f_.Self(); }

private:
    // A non-object value, or an object with neither key, is returned as it is. A per_frame list
    // must have exactly frames entries, and the entry for this frame is returned.
    Value Resolve(const Value& v) const {
        if (!v.IsObject()) return v;
        Fields o = v.Object();
        // frame_linear is handled only by Num and Int. Reaching it here means it was used for a
        // colour, string, point or list.
        if (o.Has("frame_linear")) o.Required("frame_linear").Fail("frame_linear is for numbers only");
        if (!o.Has("per_frame")) {
            o.Done();
            return v;
        }
        const std::vector<Value> values =
            o.Required("per_frame").Array(static_cast<size_t>(frames_), static_cast<size_t>(frames_));
        o.Done();
        return values[static_cast<size_t>(frame_)];
    }
    // Hex pairs are read from index 1 on, past the leading '#', and each digit is
    // case-insensitive. For example, "#FF8000" gives r 255, g 128, b 0 and a 255.
    static Value::Rgba Parse(const char* text) {
        Value::Rgba c;
        auto hex = [text](int at) {
            auto d = [](char ch) { return ch <= '9' ? ch - '0' : (ch | 32) - 'a' + 10; };
            return static_cast<uint8_t>(d(text[at]) * 16 + d(text[at + 1]));
        };
        c.r = hex(1);
        c.g = hex(3);
        c.b = hex(5);
        // Alpha is 255 when the text ends after six hex digits.
        c.a = text[7] != '\0' ? hex(7) : 255;
        return c;
    }

    Fields f_;
    int32_t frame_, frames_;
};

// The area key of a fill shape: [x, y, width, height], the whole frame by default.
void Area(ShapeFields& s, const Canvas& cv, int32_t* ax, int32_t* ay, int32_t* aw, int32_t* ah) {
    *ax = *ay = 0;
    *aw = cv.W();
    *ah = cv.H();
    // A given area replaces the whole-frame default. Its width and height must be at least 1; its
    // position may lie partly off the canvas.
    if (std::optional<Value> a = s.Optional("area")) {
        const std::vector<Value> r = a->Array(4, 4);
        *ax = r[0].Int(-100000, 100000);
        *ay = r[1].Int(-100000, 100000);
        *aw = r[2].Int(1, 100000);
        *ah = r[3].Int(1, 100000);
    }
}

std::vector<uint32_t> Utf8(const Value& where, const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<uint8_t>(s[i]);
        // The sequence length comes from the high bits of the lead byte: 0xxxxxxx gives 1,
        // 110xxxxx 2, 1110xxxx 3 and 11110xxx 4. Any other lead byte, or a sequence running past
        // the end, fails.
        const int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + static_cast<size_t>(n) > s.size()) where.Fail("the text is not UTF-8");
        uint32_t cp = n == 1 ? b : b & (0xFFu >> (n + 1));
        // For example, the bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9.
        for (int k = 1; k < n; ++k) cp = cp << 6 | (static_cast<uint8_t>(s[i + static_cast<size_t>(k)]) & 0x3Fu);
        out.push_back(cp);
        i += static_cast<size_t>(n);
    }
    return out;
}

// Text centred on (cx, cy): the advance widths centre it across, the face's
// ascender and descender up and down.
void DrawText(Canvas& cv, const Value& where, const std::string& fontFile, int32_t size, const std::string& text,
              double cx, double cy, const Colour& colour) {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0) where.Fail("FreeType could not start");
    // Once constructed, this frees the face, if one was loaded, and the library on any exit from
    // the function, normal or by exception.
    struct Release {
        FT_Library& lib;
        FT_Face& face;
        ~Release() {
            if (face != nullptr) FT_Done_Face(face);
            FT_Done_FreeType(lib);
        }
    } release{lib, face};
    if (FT_New_Face(lib, fontFile.c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0)
        where.Fail(fontFile + ": not a readable TrueType font");
    const std::vector<uint32_t> chars = Utf8(where, text);
    int64_t width = 0;
    // The first pass checks that every character has a glyph, so nothing is drawn before a missing
    // glyph is found. It also sums the advances to get the line width.
    for (uint32_t ch : chars) {
        if (FT_Get_Char_Index(face, ch) == 0) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(ch));
            where.Fail(std::string("the font has no glyph for ") + code);
        }
        if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT) != 0) where.Fail("the font cannot load a glyph");
        // FreeType advances are in 26.6 fixed point, so shifting by 6 gives whole pixels.
        width += face->glyph->advance.x >> 6;
    }
    const auto ascender = static_cast<double>(face->size->metrics.ascender >> 6);
    const auto descender = static_cast<double>(face->size->metrics.descender >> 6);
    int64_t pen = std::lround(cx - static_cast<double>(width) / 2.0);
    // The descender is negative, so this centres the span from ascender to descender on cy. For
    // example, ascender 12 and descender -4 put the baseline at cy + 4. With width 30 and cx 32,
    // the pen starts at 17.
    const int64_t baseline = std::lround(cy + (ascender + descender) / 2.0);
    for (uint32_t ch : chars) {
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0) where.Fail("the font cannot render a glyph");
        const FT_GlyphSlot g = face->glyph;
        for (unsigned y = 0; y < g->bitmap.rows; ++y)
            for (unsigned x = 0; x < g->bitmap.width; ++x) {
                // pitch is the byte length of one bitmap row, which can be more than its width.
                // The glyph's grey level is used as coverage.
                const uint8_t a = g->bitmap.buffer[static_cast<int64_t>(y) * g->bitmap.pitch + x];
                if (a != 0)
                    cv.Blend(static_cast<int32_t>(pen + g->bitmap_left + static_cast<int64_t>(x)),
                             static_cast<int32_t>(baseline - g->bitmap_top + static_cast<int64_t>(y)), colour,
                             static_cast<float>(a) / 255.0f);
            }
        pen += g->advance.x >> 6;
    }
}

bool InRoundedRect(double sx, double sy, double x, double y, double w, double h, double r) {
    if (sx < x || sy < y || sx >= x + w || sy >= y + h) return false;
    // The corner radius is limited to half the shorter side, so the corners never overlap.
    r = std::min({r, w / 2.0, h / 2.0});
    const double dx = std::max({x + r - sx, 0.0, sx - (x + w - r)});
    const double dy = std::max({y + r - sy, 0.0, sy - (y + h - r)});
    // dx and dy are how far the point lies past the inner rectangle shrunk by r. It is inside when
    // that distance is within r. For example, in a 10x10 box with r 4, the point 0.5 in from a
    // corner has dx = dy = 3.5, and 24.5 > 16 puts it outside.
    return dx * dx + dy * dy <= r * r;
}

void DrawShape(Canvas& cv, const Value& shapeValue, int32_t frame, int32_t frames) {
    ShapeFields s(shapeValue, frame, frames);
    // Word only accepts the listed names, and the final else branch relies on that to treat the
    // only name left as "text".
    const std::string shape = s.Required("shape").Word(
        {"rect", "disc", "ring", "sectors", "polygon", "line", "stripes", "gradient", "checker", "keycap", "text"});
    const double W = cv.W(), H = cv.H();
    if (shape == "rect") {
        const double x = s.Num("x", 0.0), y = s.Num("y", 0.0);
        const double w = s.Num("width", W, 0.0), h = s.Num("height", H, 0.0);
        const Colour colour = s.Col("colour", std::nullopt);
        const double t = s.Num("thickness", 0.0, 0.0);
        // A pixel is tested at its centre only, so rect edges are hard. A thickness above 0 keeps
        // only the band t wide inside the outer edge.
        auto in = [&](double px, double py) {
            const bool outer = px >= x && py >= y && px < x + w && py < y + h;
            if (!outer || t <= 0.0) return outer;
            return !(px >= x + t && py >= y + t && px < x + w - t && py < y + h - t);
        };
        FillArea(cv, 0, 0, cv.W(), cv.H(),
                 [&](int32_t px, int32_t py) { return in(px + 0.5, py + 0.5) ? colour : Colour{}; });
    } else if (shape == "disc" || shape == "ring") {
        const double cx = s.Num("cx", W / 2.0), cy = s.Num("cy", H / 2.0);
        const double r = s.Num("radius", std::nullopt, 0.0);
        // For a disc the thickness is the radius, so inner is 0 and the whole circle is filled.
        // For a ring, inner is r - t, floored at 0.
        const double t = shape == "ring" ? s.Num("thickness", std::nullopt, 0.0) : r;
        const Colour colour = s.Col("colour", std::nullopt);
        const double inner = std::max(0.0, r - t);
        FillSampled(cv, cx - r, cy - r, cx + r, cy + r, colour, [&](double px, double py) {
            const double d2 = (px - cx) * (px - cx) + (py - cy) * (py - cy);
            return d2 <= r * r && (shape == "disc" || d2 >= inner * inner);
        });
    } else if (shape == "sectors") {
        // A ring (a disc when as thick as its radius) cut into `count` equal
        // sectors, sector k coloured by colours[k mod n], sector 0 starting
        // `angle` degrees clockwise from the +x axis (y grows downwards).
        const double cx = s.Num("cx", W / 2.0), cy = s.Num("cy", H / 2.0);
        const double r = s.Num("radius", std::nullopt, 0.0);
        const double t = s.Num("thickness", r, 0.0);
        const int32_t count = s.Int("count", std::nullopt, 1, 100000);
        std::vector<Colour> colours;
        for (const Value& c : s.Required("colours").Array(1)) colours.push_back(FromRgba(c.Colour()));
        const double angle = s.Num("angle", 0.0);
        const double inner = std::max(0.0, r - t);
        constexpr double kTurn = 360.0;
        FillSampledColours(cv, cx - r, cy - r, cx + r, cy + r, [&](double px, double py, Colour* c) {
            const double dx = px - cx, dy = py - cy, d2 = dx * dx + dy * dy;
            if (d2 > r * r || d2 < inner * inner) return false;
            // With y growing downwards, atan2 angles turn clockwise. The angle is shifted by
            // `angle` and wrapped into [0, 360). For example, with angle 0 a point straight below
            // the centre is at 90.
            double a = std::fmod(std::atan2(dy, dx) * 180.0 / std::numbers::pi - angle, kTurn);
            if (a < 0.0) a += kTurn;
            // The sector is floor(a / 360 * count), capped at count - 1 in case a rounds up to the
            // end. For example, count 4 at 90 degrees gives sector 1.
            const auto k = std::min(static_cast<int64_t>(a / kTurn * count), static_cast<int64_t>(count) - 1);
            *c = colours[static_cast<size_t>(k % static_cast<int64_t>(colours.size()))];
            return true;
        });
    } else if (shape == "polygon") {
        std::vector<Point> pts;
        for (const Value& p : s.Required("points").Array(3)) pts.push_back(ShapeFields::ToPoint(p));
        const Colour colour = s.Col("colour", std::nullopt);
        // The box comes from the extremes of the points, so only pixels near the polygon are
        // sampled.
        double x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
        for (const Point& p : pts) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        FillSampled(cv, x0, y0, x1, y1, colour, [&](double px, double py) {
            bool in = false;
            for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                const Point &a = pts[i], &b = pts[j];
                // Even-odd rule: a ray from the sample towards +x flips `in` at each edge it
                // crosses. The first test keeps b.y - a.y from being 0 in the division.
                if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) in = !in;
            }
            return in;
        });
    } else if (shape == "line") {
        const Point from = s.Pt("from", std::nullopt), to = s.Pt("to", std::nullopt);
        const double width = s.Num("width", 1.0, 0.0);
        const Colour colour = s.Col("colour", std::nullopt);
        const int32_t count = s.Int("count", 1, 1, 10000);
        const Point step = s.Pt("step", Point{});
        const double half = width / 2.0;
        // Line i is the from-to segment moved by i times step. With count 1 or step (0, 0) a
        // single line is drawn.
        for (int32_t i = 0; i < count; ++i) {
            const Point a{from.x + step.x * i, from.y + step.y * i}, b{to.x + step.x * i, to.y + step.y * i};
            const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
            FillSampled(cv, std::min(a.x, b.x) - half, std::min(a.y, b.y) - half, std::max(a.x, b.x) + half,
                        std::max(a.y, b.y) + half, colour, [&](double px, double py) {
                            // t projects the sample onto the segment, clamped to its ends, which
                            // gives round caps. A zero-length segment draws a dot of radius half.
                            double t = len2 > 0.0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0.0;
                            t = std::clamp(t, 0.0, 1.0);
                            const double ex = a.x + t * dx - px, ey = a.y + t * dy - py;
                            return ex * ex + ey * ey <= half * half;
                        });
        }
    } else if (shape == "stripes") {
        const std::string dir = s.Required("direction").Word({"horizontal", "vertical", "diagonal", "antidiagonal"});
        const double width = s.Num("width", std::nullopt, 0.001);
        std::vector<Colour> colours;
        for (const Value& c : s.Required("colours").Array(2)) colours.push_back(FromRgba(c.Colour()));
        const double offset = s.Num("offset", 0.0);
        int32_t ax, ay, aw, ah;
        Area(s, cv, &ax, &ay, &aw, &ah);
        FillArea(cv, ax, ay, aw, ah, [&](int32_t px, int32_t py) {
            const double x = px + 0.5 - ax, y = py + 0.5 - ay;
            // t is measured from the area origin at the pixel centre. It is y for horizontal
            // bands, x for vertical, x + y for diagonal and x - y for antidiagonal.
            const double t = dir == "horizontal" ? y : dir == "vertical" ? x : dir == "diagonal" ? x + y : x - y;
            const auto band = static_cast<int64_t>(std::floor((t + offset) / width));
            const auto n = static_cast<int64_t>(colours.size());
            // The double modulo maps negative bands too, so colours repeat on both sides. For
            // example, width 4 and two colours give band 1, colour 1, at y 5.5. Band -1 gives
            // colour 1 as well.
            return colours[static_cast<size_t>(((band % n) + n) % n)];
        });
    } else if (shape == "gradient") {
        const std::string dir = s.Required("direction").Word({"horizontal", "vertical", "radial"});
        const Colour from = s.Col("from", std::nullopt), to = s.Col("to", std::nullopt);
        int32_t ax, ay, aw, ah;
        Area(s, cv, &ax, &ay, &aw, &ah);
        FillArea(cv, ax, ay, aw, ah, [&](int32_t px, int32_t py) {
            const double x = px + 0.5 - ax, y = py + 0.5 - ay;
            double t = 0.0;
            if (dir == "horizontal") {
                t = x / aw;
            } else if (dir == "vertical") {
                t = y / ah;
            } else {
                const double rx = x - aw / 2.0, ry = y - ah / 2.0;
                // Radial t reaches 1 at half the longer area side from the area centre, and every
                // pixel beyond that is `to`.
                t = std::sqrt(rx * rx + ry * ry) / (std::max(aw, ah) / 2.0);
            }
            return Mix(from, to, static_cast<float>(std::clamp(t, 0.0, 1.0)));
        });
    } else if (shape == "checker") {
        const int32_t cell = s.Int("cell", std::nullopt, 1, 100000);
        const std::vector<Value> pair = s.Required("colours").Array(2, 2);
        const Colour a = FromRgba(pair[0].Colour()), b = FromRgba(pair[1].Colour());
        const Point offset = s.Pt("offset", Point{});
        int32_t ax, ay, aw, ah;
        Area(s, cv, &ax, &ay, &aw, &ah);
        FillArea(cv, ax, ay, aw, ah, [&](int32_t px, int32_t py) {
            // The offset moves the grid before division. Cells alternate a and b by the parity of
            // the cell column plus row, so the cell at the area origin is a.
            const auto cx = static_cast<int64_t>(std::floor((px - ax + offset.x) / cell));
            const auto cy = static_cast<int64_t>(std::floor((py - ay + offset.y) / cell));
            return ((cx + cy) & 1) == 0 ? a : b;
        });
    } else if (shape == "keycap") {
        const double x = s.Num("x", 0.0), y = s.Num("y", 0.0);
        const double w = s.Num("width", W, 0.0), h = s.Num("height", H, 0.0);
        const double r = s.Num("radius", 4.0, 0.0);
        const Colour cap = s.Col("colour", std::nullopt);
        const std::optional<Value> borderValue = s.Optional("border");
        const std::string label = s.Str("label", std::nullopt);
        const std::optional<Value> fontValue = s.Optional("font");
        const std::string font =
            fontValue ? DejaVuFile(*fontValue) : std::string(kDejaVuFolder) + "/DejaVuSans-Bold.ttf";
        const int32_t size = s.Int("size", std::nullopt, 4, 256);
        const Colour labelColour = s.Col("label_colour", "#000000");
        double ix = x, iy = y, iw = w, ih = h, ir = r;
        // The border is a full rounded rectangle in the border colour. The cap is drawn over it 1
        // pixel smaller on each side, with the radius reduced by 1, so a 1-pixel rim shows.
        if (borderValue) {
            const Colour border = FromRgba(borderValue->Colour());
            FillSampled(cv, x, y, x + w, y + h, border,
                        [&](double px, double py) { return InRoundedRect(px, py, x, y, w, h, r); });
            ix += 1;
            iy += 1;
            iw -= 2;
            ih -= 2;
            ir = std::max(0.0, r - 1);
        }
        FillSampled(cv, ix, iy, ix + iw, iy + ih, cap,
                    [&](double px, double py) { return InRoundedRect(px, py, ix, iy, iw, ih, ir); });
        // The label key is required but may be empty, and an empty label draws no text. A given
        // label is centred on the whole key, border included.
        if (!label.empty()) DrawText(cv, s.Self(), font, size, label, x + w / 2.0, y + h / 2.0, labelColour);
    } else {  // text
        const std::string text = s.Str("text", std::nullopt);
        const std::optional<Value> fontValue = s.Optional("font");
        // Without a font key the regular face is used; keycap defaults to the bold one.
        const std::string font = fontValue ? DejaVuFile(*fontValue) : std::string(kDejaVuFolder) + "/DejaVuSans.ttf";
        const int32_t size = s.Int("size", std::nullopt, 4, 256);
        const Colour colour = s.Col("colour", std::nullopt);
        const double cx = s.Num("cx", W / 2.0), cy = s.Num("cy", H / 2.0);
        DrawText(cv, s.Self(), font, size, text, cx, cy, colour);
    }
    // Called after every key the branch read.
    s.Done();
}

std::filesystem::path ArtFile(const Value& v, const std::filesystem::path& folder) {
    const std::string name = v.String();
    const std::filesystem::path rel(name);
    bool ok = !name.empty() && rel.is_relative();
    // The name is refused when it is empty, absolute, or has a ".." part, so the path stays inside
    // folder.
    for (const auto& part : rel) ok = ok && part != "..";
    if (!ok) v.Fail("expected a PNG file name relative to the source's folder, found \"" + name + "\"");
    return folder / rel;
}

RgbaImage ReadArtPng(const Value& v, const std::filesystem::path& path) {
    RgbaImage img;
    std::string error;
    if (!ReadPng(path.string(), &img, &error)) v.Fail("cannot read the PNG file (" + error + ")");
    return img;
}

RgbaImage Crop(const RgbaImage& img, int32_t x0, int32_t width) {
    RgbaImage out;
    out.width = width;
    out.height = img.height;
    out.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(img.height) * 4);
    // Row y copies width pixels starting at column x0. The caller has checked the strip is width *
    // frames wide, so every crop stays inside it.
    for (int32_t y = 0; y < img.height; ++y)
        std::copy_n(img.pixels.begin() + (static_cast<ptrdiff_t>(y) * img.width + x0) * 4, width * 4,
                    out.pixels.begin() + static_cast<ptrdiff_t>(y) * width * 4);
    return out;
}

}  // namespace

std::vector<RgbaImage> MakeArt(const Value& art, int32_t width, int32_t height, int32_t frames,
                               const std::filesystem::path& folder) {
    Fields f = art.Object();
    std::vector<RgbaImage> out;
    const bool png = f.Has("png"), shapes = f.Has("shapes");
    // The art must have exactly one of the two keys; both or neither is an error.
    if (png == shapes) art.Fail("expected exactly one of \"png\" and \"shapes\"");
    if (png) {
        const Value files = f.Required("png");
        auto sized = [&](const Value& where, const RgbaImage& img, int32_t w) {
            if (img.width != w || img.height != height)
                where.Fail("the image is " + std::to_string(img.width) + "x" + std::to_string(img.height) +
                           ", expected " + std::to_string(w) + "x" + std::to_string(height));
        };
        if (files.IsArray()) {
            // An array must list exactly one file per frame, and each file must be width x height.
            for (const Value& one : files.Array(static_cast<size_t>(frames), static_cast<size_t>(frames))) {
                RgbaImage img = ReadArtPng(one, ArtFile(one, folder));
                sized(one, img, width);
                out.push_back(std::move(img));
            }
        } else {
            // A single file is a strip of frames laid side by side. Frame i is cut from x = i *
            // width.
            const RgbaImage strip = ReadArtPng(files, ArtFile(files, folder));
            sized(files, strip, width * frames);
            for (int32_t i = 0; i < frames; ++i) out.push_back(Crop(strip, i * width, width));
        }
    } else {
        const std::optional<Value> background = f.Optional("background");
        const std::vector<Value> list = f.Required("shapes").Array();
        for (int32_t frame = 0; frame < frames; ++frame) {
            // Each frame starts from a new transparent canvas, so nothing carries over between
            // frames. The background, when given, is laid down before the shapes.
            Canvas cv(width, height);
            if (background) {
                const Colour bg = FromRgba(background->Colour());
                FillArea(cv, 0, 0, width, height, [&](int32_t, int32_t) { return bg; });
            }
            for (const Value& shape : list) DrawShape(cv, shape, frame, frames);
            out.push_back(cv.Image());
        }
    }
    // Called after the frames are produced, when every key used has been read.
    f.Done();
    return out;
}

}  // namespace gamepack::src
