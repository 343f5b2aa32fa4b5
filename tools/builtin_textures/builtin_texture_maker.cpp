// Makes the built-in texture table once, when the program is built, and
// writes it as a C++ source file that the graphics area compiles in: the
// particle shapes, the built-in font's glyph sheet and the two pictures
// (PNGs, deflated here at the highest level so that the running program
// never compresses anything to have them).
//
// usage: builtin_texture_maker <output .cpp>
//
// The table (little-endian): the entry count (18) at byte 0, each entry's
// byte size at 4 + 8 i and its offset from the table's start at 8 + 8 i, the
// entries from byte 256 on. Raw entries are "RAW ", width, height, format 0
// and RGBA bytes; entries 16 and 17 are PNGs of exactly 3018 and 112826
// bytes (a private chunk that readers skip makes up the size).
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/gfx/builtin_font_layout.h"

namespace {

uint32_t Load32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

constexpr int kBuiltinTextureCount = 18;
constexpr int kBuiltinFontEntry = 15;
constexpr int kShapeSize = 64;
constexpr int kSheetWidth = 256;
constexpr int kSheetHeight = 128;

// A 5 x 7 face for codes 32 to 126: five columns, bit 0 the top row.
const uint8_t kFace[95][5] = {
    {0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x5F, 0x00, 0x00}, {0x00, 0x07, 0x00, 0x07, 0x00},
    {0x14, 0x7F, 0x14, 0x7F, 0x14}, {0x24, 0x2A, 0x7F, 0x2A, 0x12}, {0x23, 0x13, 0x08, 0x64, 0x62},
    {0x36, 0x49, 0x55, 0x22, 0x50}, {0x00, 0x05, 0x03, 0x00, 0x00}, {0x00, 0x1C, 0x22, 0x41, 0x00},
    {0x00, 0x41, 0x22, 0x1C, 0x00}, {0x08, 0x2A, 0x1C, 0x2A, 0x08}, {0x08, 0x08, 0x3E, 0x08, 0x08},
    {0x00, 0x50, 0x30, 0x00, 0x00}, {0x08, 0x08, 0x08, 0x08, 0x08}, {0x00, 0x60, 0x60, 0x00, 0x00},
    {0x20, 0x10, 0x08, 0x04, 0x02}, {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00},
    {0x42, 0x61, 0x51, 0x49, 0x46}, {0x21, 0x41, 0x45, 0x4B, 0x31}, {0x18, 0x14, 0x12, 0x7F, 0x10},
    {0x27, 0x45, 0x45, 0x45, 0x39}, {0x3C, 0x4A, 0x49, 0x49, 0x30}, {0x01, 0x71, 0x09, 0x05, 0x03},
    {0x36, 0x49, 0x49, 0x49, 0x36}, {0x06, 0x49, 0x49, 0x29, 0x1E}, {0x00, 0x36, 0x36, 0x00, 0x00},
    {0x00, 0x56, 0x36, 0x00, 0x00}, {0x00, 0x08, 0x14, 0x22, 0x41}, {0x14, 0x14, 0x14, 0x14, 0x14},
    {0x41, 0x22, 0x14, 0x08, 0x00}, {0x02, 0x01, 0x51, 0x09, 0x06}, {0x32, 0x49, 0x79, 0x41, 0x3E},
    {0x7E, 0x11, 0x11, 0x11, 0x7E}, {0x7F, 0x49, 0x49, 0x49, 0x36}, {0x3E, 0x41, 0x41, 0x41, 0x22},
    {0x7F, 0x41, 0x41, 0x22, 0x1C}, {0x7F, 0x49, 0x49, 0x49, 0x41}, {0x7F, 0x09, 0x09, 0x01, 0x01},
    {0x3E, 0x41, 0x41, 0x51, 0x32}, {0x7F, 0x08, 0x08, 0x08, 0x7F}, {0x00, 0x41, 0x7F, 0x41, 0x00},
    {0x20, 0x40, 0x41, 0x3F, 0x01}, {0x7F, 0x08, 0x14, 0x22, 0x41}, {0x7F, 0x40, 0x40, 0x40, 0x40},
    {0x7F, 0x02, 0x04, 0x02, 0x7F}, {0x7F, 0x04, 0x08, 0x10, 0x7F}, {0x3E, 0x41, 0x41, 0x41, 0x3E},
    {0x7F, 0x09, 0x09, 0x09, 0x06}, {0x3E, 0x41, 0x51, 0x21, 0x5E}, {0x7F, 0x09, 0x19, 0x29, 0x46},
    {0x46, 0x49, 0x49, 0x49, 0x31}, {0x01, 0x01, 0x7F, 0x01, 0x01}, {0x3F, 0x40, 0x40, 0x40, 0x3F},
    {0x1F, 0x20, 0x40, 0x20, 0x1F}, {0x7F, 0x20, 0x18, 0x20, 0x7F}, {0x63, 0x14, 0x08, 0x14, 0x63},
    {0x03, 0x04, 0x78, 0x04, 0x03}, {0x61, 0x51, 0x49, 0x45, 0x43}, {0x00, 0x00, 0x7F, 0x41, 0x41},
    {0x02, 0x04, 0x08, 0x10, 0x20}, {0x41, 0x41, 0x7F, 0x00, 0x00}, {0x04, 0x02, 0x01, 0x02, 0x04},
    {0x40, 0x40, 0x40, 0x40, 0x40}, {0x00, 0x01, 0x02, 0x04, 0x00}, {0x20, 0x54, 0x54, 0x54, 0x78},
    {0x7F, 0x48, 0x44, 0x44, 0x38}, {0x38, 0x44, 0x44, 0x44, 0x20}, {0x38, 0x44, 0x44, 0x48, 0x7F},
    {0x38, 0x54, 0x54, 0x54, 0x18}, {0x08, 0x7E, 0x09, 0x01, 0x02}, {0x08, 0x14, 0x54, 0x54, 0x3C},
    {0x7F, 0x08, 0x04, 0x04, 0x78}, {0x00, 0x44, 0x7D, 0x40, 0x00}, {0x20, 0x40, 0x44, 0x3D, 0x00},
    {0x00, 0x7F, 0x10, 0x28, 0x44}, {0x00, 0x41, 0x7F, 0x40, 0x00}, {0x7C, 0x04, 0x18, 0x04, 0x78},
    {0x7C, 0x08, 0x04, 0x04, 0x78}, {0x38, 0x44, 0x44, 0x44, 0x38}, {0x7C, 0x14, 0x14, 0x14, 0x08},
    {0x08, 0x14, 0x14, 0x18, 0x7C}, {0x7C, 0x08, 0x04, 0x04, 0x08}, {0x48, 0x54, 0x54, 0x54, 0x20},
    {0x04, 0x3F, 0x44, 0x40, 0x20}, {0x3C, 0x40, 0x40, 0x20, 0x7C}, {0x1C, 0x20, 0x40, 0x20, 0x1C},
    {0x3C, 0x40, 0x30, 0x40, 0x3C}, {0x44, 0x28, 0x10, 0x28, 0x44}, {0x0C, 0x50, 0x50, 0x50, 0x3C},
    {0x44, 0x64, 0x54, 0x4C, 0x44}, {0x00, 0x08, 0x36, 0x41, 0x00}, {0x00, 0x00, 0x7F, 0x00, 0x00},
    {0x00, 0x41, 0x36, 0x08, 0x00}, {0x08, 0x08, 0x2A, 0x1C, 0x08},
};

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// A repeatable value in 0..1 for a pixel.
float Noise(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Where the ray from the centre at angle a (radians) leaves a five-pointed
// star of outer radius 1 with a point straight up.
float StarEdge(float a) {
    constexpr float kTwoPi = 6.2831853f, kSector = kTwoPi / 5.0f, kInner = 0.4f;
    // The angle from the nearest point, folded to 0 .. 36 degrees.
    float phi = std::fmod(a + kTwoPi / 4.0f, kSector);
    if (phi < 0.0f) phi += kSector;
    phi = std::fabs(phi - kSector / 2.0f);
    phi = kSector / 2.0f - phi;
    // The edge runs from the point (1, 0) to the inner corner at 36 degrees.
    const float qx = kInner * std::cos(kSector / 2.0f), qy = kInner * std::sin(kSector / 2.0f);
    const float ex = qx - 1.0f, ey = qy;
    const float c = std::cos(phi), s = std::sin(phi);
    return (ey * 1.0f - ex * 0.0f) / (ey * c - ex * s);
}

// Noise smoothed across cells of `cell` texels (bilinear between the
// corners' values), for cloudy shapes.
float SmoothNoise(int x, int y, int cell, uint32_t seed) {
    const int cx = x / cell, cy = y / cell;
    const float fx = static_cast<float>(x % cell) / static_cast<float>(cell);
    const float fy = static_cast<float>(y % cell) / static_cast<float>(cell);
    const float top = Noise(cx, cy, seed) * (1.0f - fx) + Noise(cx + 1, cy, seed) * fx;
    const float bottom = Noise(cx, cy + 1, seed) * (1.0f - fx) + Noise(cx + 1, cy + 1, seed) * fx;
    return top * (1.0f - fy) + bottom * fy;
}

// Alpha 0..1 of particle shape `shape` at (x, y) of a 64 x 64 image. Every
// shape is white and drawn by its alpha, centred.
float ShapeAlpha(int shape, int x, int y) {
    const float dx = (static_cast<float>(x) - 31.5f) / 32.0f;
    const float dy = (static_cast<float>(y) - 31.5f) / 32.0f;
    const float r = std::sqrt(dx * dx + dy * dy);
    const float a = std::atan2(dy, dx);
    switch (shape) {
        case 0: {  // pixel: one opaque texel, a faint fringe of 12 around it
            const int m = std::abs(x - 32) + std::abs(y - 32);
            return m == 0 ? 1.0f : (m == 1 ? 0.4f : (m == 2 ? 0.12f : 0.0f));
        }
        case 1: return Clamp01((1.0f - r) * 8.0f);  // disk
        case 2: return 1.0f;                        // square
        case 3: return std::fabs(static_cast<float>(y) - 31.5f) < 4.0f ? 1.0f : 0.0f;  // line, 8 texels high
        case 4: return Clamp01((StarEdge(a) * 0.96f - r) * 16.0f) * (222.0f / 255.0f);  // star
        case 5: return Clamp01((0.05f - std::fabs(r - 0.93f)) * 50.0f) * (206.0f / 255.0f);  // circle
        case 6: return r < 0.9f ? (r / 0.9f) * (r / 0.9f) * (r / 0.9f) : Clamp01((1.0f - r) * 10.0f);  // ring
        case 7: return Clamp01(1.0f - r);  // sphere
        case 8: return Clamp01(Clamp01((0.15f - r) * 20.0f) + 0.3f * Clamp01(1.0f - r) * Clamp01(1.0f - r));  // flare
        case 9: {  // spark: four bright rays and four faint ones
            const float straight = Clamp01(1.0f - std::min(std::fabs(dx), std::fabs(dy)) * 24.0f);
            const float diagonal = Clamp01(1.0f - std::fabs(std::fabs(dx) - std::fabs(dy)) * 16.0f) * 0.5f;
            return std::max(straight, diagonal) * Clamp01(1.0f - r);
        }
        case 10: {  // explosion
            const float n = 0.6f * SmoothNoise(x, y, 8, 10) + 0.4f * SmoothNoise(x, y, 4, 20);
            return Clamp01(Clamp01((1.0f - r) * 1.6f) * (0.2f + 1.1f * n));
        }
        case 11: return 0.5f * Clamp01((1.0f - r) * 1.5f) * (0.3f + 0.7f * SmoothNoise(x, y, 12, 11));  // cloud
        case 12: {  // smoke
            const float t = Clamp01(1.0f - r);
            return t * t * (3.0f - 2.0f * t) * 0.8f;
        }
        case 13: {  // snow: six arms and a round heart
            float arm = 1.0f;
            for (int k = 0; k < 3; ++k) {
                arm = std::min(arm, std::fabs(std::sin(a - static_cast<float>(k) * 1.0471976f)));
            }
            const float arms = Clamp01((0.12f - r * arm) * 32.0f) * Clamp01((0.95f - r) * 32.0f);
            return std::max(arms, Clamp01((0.3f - r) * 32.0f));
        }
        default: return 0.0f;
    }
}

void DrawGlyphSheet(std::vector<uint8_t>& alpha) {
    for (int code = 33; code <= 136; ++code) {
        const BuiltinGlyph& g = kBuiltinGlyphs[code - 32];
        const int left = g.x + (g.width - 5) / 2;
        const int top = g.y + (g.height - 7) / 2;
        for (int column = 0; column < 5; ++column) {
            // Codes past the face are drawn as a framed box.
            const uint8_t bits = code <= 126 ? kFace[code - 32][column] : (column == 0 || column == 4 ? 0x7F : 0x41);
            for (int row = 0; row < 7; ++row) {
                if ((bits & (1u << row)) == 0) continue;
                const int x = left + column, y = top + row;
                if (x >= 0 && x < kSheetWidth && y >= 0 && y < kSheetHeight) alpha[static_cast<size_t>(y) * kSheetWidth + x] = 255;
            }
        }
    }
}

constexpr int32_t kEntrySizes[kBuiltinTextureCount] = {
    16400, 16400, 16400, 16400, 16400, 16400, 16400, 16400, 16400, 16400, 16400, 16400, 16400, 16400, 16400,
    131088, 3018, 112826};
constexpr int32_t kEntriesStart = 256;

void Put32(uint8_t* p, uint32_t v) {
    for (int b = 0; b < 4; ++b) p[b] = static_cast<uint8_t>(v >> (8 * b));
}

void PutBig32(uint8_t* p, uint32_t v) {
    for (int b = 0; b < 4; ++b) p[b] = static_cast<uint8_t>(v >> (24 - 8 * b));
}

// A raw entry of width x height words from a pixel function, written at out.
template <typename Pixel>
void RawEntry(uint8_t* out, int width, int height, Pixel pixel) {
    std::memcpy(out, "RAW ", 4);
    Put32(out + 4, static_cast<uint32_t>(width));
    Put32(out + 8, static_cast<uint32_t>(height));
    Put32(out + 12, 0);
    uint8_t* p = out + 16;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += 4) Put32(p, pixel(x, y));
}

// Appends a PNG chunk.
void Chunk(std::vector<uint8_t>& png, const char* type, const uint8_t* data, size_t length) {
    uint8_t header[8];
    PutBig32(header, static_cast<uint32_t>(length));
    std::memcpy(header + 4, type, 4);
    png.insert(png.end(), header, header + 8);
    png.insert(png.end(), data, data + length);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32(crc, data, static_cast<uInt>(length));
    uint8_t tail[4];
    PutBig32(tail, static_cast<uint32_t>(crc));
    png.insert(png.end(), tail, tail + 4);
}

// An 8-bit PNG of exactly `size` bytes, written at out: the filtered rows
// (each row one filter byte, then its bytes) compressed, and a private
// ancillary chunk that readers skip making up the size. False when the
// picture does not compress into it.
bool PngEntry(uint8_t* out, int32_t size, int width, int height, int channels, const std::vector<uint8_t>& rows) {
    uLongf packedLength = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> packed(packedLength);
    if (compress2(packed.data(), &packedLength, rows.data(), static_cast<uLong>(rows.size()), 9) != Z_OK) return false;
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> png(kSignature, kSignature + 8);
    uint8_t ihdr[13];
    PutBig32(ihdr, static_cast<uint32_t>(width));
    PutBig32(ihdr + 4, static_cast<uint32_t>(height));
    ihdr[8] = 8;
    ihdr[9] = channels == 4 ? 6 : 2;
    ihdr[10] = ihdr[11] = ihdr[12] = 0;
    Chunk(png, "IHDR", ihdr, sizeof ihdr);
    Chunk(png, "IDAT", packed.data(), packedLength);
    const size_t end = 12;  // IEND
    const size_t used = png.size() + end;
    if (used + 12 > static_cast<size_t>(size)) return false;
    const std::vector<uint8_t> filler(static_cast<size_t>(size) - used - 12, 0);
    Chunk(png, "paDd", filler.data(), filler.size());
    Chunk(png, "IEND", nullptr, 0);
    std::memcpy(out, png.data(), png.size());
    return png.size() == static_cast<size_t>(size);
}

// Entry 16: a 64 x 64 RGBA picture, a soft white disc ringed in colour.
bool SmallPicture(uint8_t* out, int32_t size) {
    constexpr int n = 64;
    std::vector<uint8_t> rows;
    rows.reserve(static_cast<size_t>(n) * (1 + n * 4));
    for (int y = 0; y < n; ++y) {
        rows.push_back(0);
        for (int x = 0; x < n; ++x) {
            const int dx = 2 * x - 63, dy = 2 * y - 63;
            const int r2 = dx * dx + dy * dy;
            const bool inside = r2 < 60 * 60;
            const bool ring = r2 >= 44 * 44;
            rows.push_back(ring ? 0x40 : 0xFF);
            rows.push_back(ring ? 0xA0 : 0xFF);
            rows.push_back(0xFF);
            rows.push_back(inside ? 0xFF : 0x00);
        }
    }
    return PngEntry(out, size, n, n, 4, rows);
}

// Entry 17: a 1920 x 1080 RGB picture, a left-to-right gradient; every row
// after the first is the "up" filter of an identical row.
bool LargePicture(uint8_t* out, int32_t size) {
    constexpr int w = 1920, h = 1080;
    std::vector<uint8_t> rows(static_cast<size_t>(h) * (1 + w * 3), 0);
    for (int x = 0; x < w; ++x) {
        rows[1 + 3 * x] = static_cast<uint8_t>(x * 255 / (w - 1));
        rows[2 + 3 * x] = 0x30;
        rows[3 + 3 * x] = static_cast<uint8_t>(255 - x * 255 / (w - 1));
    }
    for (int y = 1; y < h; ++y) rows[static_cast<size_t>(y) * (1 + w * 3)] = 2;
    return PngEntry(out, size, w, h, 3, rows);
}

// The table: count, then {size, offset} per entry, the entries from byte 256.
bool BuildTable(std::vector<uint8_t>* out) {
    int64_t total = kEntriesStart;
    for (int32_t size : kEntrySizes) total += size;
    std::vector<uint8_t> table(static_cast<size_t>(total), 0);
    Put32(table.data(), kBuiltinTextureCount);
    uint32_t offset = kEntriesStart;
    for (int i = 0; i < kBuiltinTextureCount; ++i) {
        Put32(table.data() + 4 + 8 * i, static_cast<uint32_t>(kEntrySizes[i]));
        Put32(table.data() + 8 + 8 * i, offset);
        offset += static_cast<uint32_t>(kEntrySizes[i]);
    }
    auto entry = [&table](int i) { return table.data() + Load32(table.data() + 8 + 8 * i); };
    RawEntry(entry(0), kShapeSize, kShapeSize, [](int, int) { return 0xFFFFFFFFu; });
    for (int shape = 0; shape < 14; ++shape) {
        RawEntry(entry(shape + 1), kShapeSize, kShapeSize, [shape](int x, int y) {
            const auto a = static_cast<uint32_t>(ShapeAlpha(shape, x, y) * 255.0f + 0.5f);
            return 0xFFFFFFu | a << 24;
        });
    }
    std::vector<uint8_t> alpha(static_cast<size_t>(kSheetWidth) * kSheetHeight, 0);
    DrawGlyphSheet(alpha);
    RawEntry(entry(kBuiltinFontEntry), kSheetWidth, kSheetHeight, [&alpha](int x, int y) {
        return 0xFFFFFFu | static_cast<uint32_t>(alpha[static_cast<size_t>(y) * kSheetWidth + x]) << 24;
    });
    const bool pictures = SmallPicture(entry(16), kEntrySizes[16]) && LargePicture(entry(17), kEntrySizes[17]);
    *out = std::move(table);
    return pictures;
}

// The table as the body of a C++ source: adjacent string literals of
// octal escapes and plain characters, 64 bytes to a line.
std::string SourceOf(const std::vector<uint8_t>& table) {
    std::string out;
    out.reserve(table.size() * 4 + 1024);
    out += "// Made by tools/builtin_textures/builtin_texture_maker when the program is built; do not edit.\n";
    out += "#include <cstdint>\n\n";
    out += "extern const uint8_t g_BuiltinTextureTable[];\n";
    out += "alignas(16) const uint8_t g_BuiltinTextureTable[" + std::to_string(table.size() + 1) + "] =\n";
    char escape[8];
    for (size_t i = 0; i < table.size(); i += 64) {
        out += "    \"";
        for (size_t j = i; j < table.size() && j < i + 64; ++j) {
            const uint8_t c = table[j];
            if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
                out += static_cast<char>(c);
            } else {
                std::snprintf(escape, sizeof escape, "\\%03o", c);
                out += escape;
            }
        }
        out += "\"\n";
    }
    out += "    ;\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: builtin_texture_maker <output .cpp>\n");
        return 2;
    }
    std::vector<uint8_t> table;
    if (!BuildTable(&table)) {
        std::fprintf(stderr, "builtin_texture_maker: a picture does not fit its entry\n");
        return 1;
    }
    const std::string source = SourceOf(table);
    // Written beside the target and renamed over it, so an interrupted build
    // never leaves a cut-short source.
    const std::string temporary = std::string(argv[1]) + ".part";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) {
        std::perror(temporary.c_str());
        return 1;
    }
    const bool written = std::fwrite(source.data(), 1, source.size(), f) == source.size();
    if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), argv[1]) != 0) {
        std::perror(argv[1]);
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
