#include "engine/gfx/builtin_textures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/gfx/gl_texture.h"
#include "engine/gfx/image_codecs.h"

namespace {

constexpr const char* kMemorySource = "Files/Graphics/Graphics_BuiltinTextures";
constexpr int kShapeSize = 64;
constexpr int kSheetWidth = 256;
constexpr int kSheetHeight = 128;

bool s_Registered = false;

// Codes 32 to 136: x, y, width (also the advance), height on the sheet.
const BuiltinGlyph kGlyphs[105] = {
    {255, 2, 7, 13}, {7, 2, 7, 13}, {15, 2, 9, 13}, {25, 2, 9, 13}, {35, 2, 9, 13}, {45, 2, 9, 13},
    {55, 2, 9, 13}, {65, 2, 9, 13}, {75, 2, 9, 13}, {85, 2, 9, 13}, {95, 2, 9, 13}, {105, 2, 9, 13},
    {115, 2, 9, 13}, {125, 2, 9, 13}, {135, 2, 9, 13}, {145, 2, 9, 13}, {0, 17, 11, 13}, {12, 17, 11, 13},
    {24, 17, 11, 13}, {36, 17, 11, 13}, {48, 17, 11, 13}, {60, 17, 11, 13}, {72, 17, 11, 13}, {84, 17, 11, 13},
    {96, 17, 11, 13}, {108, 17, 11, 13}, {120, 17, 9, 13}, {130, 17, 9, 13}, {140, 17, 9, 13}, {150, 17, 9, 13},
    {160, 17, 9, 13}, {170, 17, 9, 13}, {0, 32, 13, 13}, {14, 32, 11, 13}, {26, 32, 11, 13}, {38, 32, 11, 13},
    {50, 32, 11, 13}, {62, 32, 11, 13}, {74, 32, 11, 13}, {86, 32, 11, 13}, {98, 32, 11, 13}, {110, 32, 7, 13},
    {118, 32, 11, 13}, {130, 32, 11, 13}, {142, 32, 11, 13}, {154, 32, 13, 13}, {168, 32, 11, 13}, {180, 32, 11, 13},
    {0, 48, 11, 15}, {12, 48, 11, 15}, {24, 48, 11, 15}, {36, 48, 11, 15}, {48, 48, 11, 15}, {60, 48, 11, 15},
    {72, 48, 11, 15}, {84, 48, 14, 15}, {99, 48, 11, 15}, {111, 48, 11, 15}, {123, 48, 11, 15}, {135, 48, 9, 15},
    {145, 48, 9, 15}, {155, 48, 9, 15}, {165, 48, 9, 15}, {175, 48, 9, 15}, {0, 65, 10, 14}, {11, 65, 9, 14},
    {21, 65, 9, 14}, {31, 65, 9, 14}, {41, 65, 9, 14}, {51, 65, 9, 14}, {61, 65, 9, 14}, {71, 65, 9, 14},
    {81, 65, 9, 14}, {91, 65, 5, 14}, {97, 65, 6, 14}, {104, 65, 9, 14}, {114, 65, 5, 14}, {120, 65, 13, 14},
    {134, 65, 9, 14}, {144, 65, 9, 14}, {0, 81, 8, 15}, {9, 81, 9, 15}, {19, 81, 9, 15}, {29, 81, 9, 15},
    {39, 81, 9, 15}, {49, 81, 9, 15}, {59, 81, 9, 15}, {69, 81, 13, 15}, {83, 81, 9, 15}, {93, 81, 9, 15},
    {103, 81, 9, 15}, {113, 81, 9, 15}, {123, 81, 9, 15}, {133, 81, 9, 15}, {143, 81, 8, 15}, {152, 81, 14, 15},
    {13, 104, 11, 13}, {25, 104, 15, 13}, {41, 104, 15, 13}, {57, 104, 15, 13}, {73, 104, 15, 13}, {89, 104, 14, 13},
    {104, 104, 14, 13}, {119, 104, 14, 13}, {134, 103, 13, 13},
};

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

// Alpha 0..1 of particle shape `shape` at (x, y) of a 64 x 64 image.
float ShapeAlpha(int shape, int x, int y) {
    const float dx = (static_cast<float>(x) - 31.5f) / 32.0f;
    const float dy = (static_cast<float>(y) - 31.5f) / 32.0f;
    const float r = std::sqrt(dx * dx + dy * dy);
    const float a = std::atan2(dy, dx);
    switch (shape) {
        case 0: return std::fabs(dx) < 0.04f && std::fabs(dy) < 0.04f ? 1.0f : 0.0f;               // pixel
        case 1: return Clamp01((1.0f - r) * 4.0f);                                                  // disk
        case 2: return 1.0f;                                                                        // square
        case 3: return std::fabs(dy) < 0.06f ? Clamp01(1.0f - std::fabs(dx)) : 0.0f;               // line
        case 4: return Clamp01((0.55f + 0.45f * std::cos(5.0f * a) - r) * 4.0f) * Clamp01(1.2f - r);  // star
        case 5: return Clamp01((1.0f - r) * 8.0f) * Clamp01((r - 0.8f) * 8.0f + 1.0f);             // circle
        case 6: return Clamp01(1.0f - std::fabs(r - 0.8f) * 10.0f);                                  // ring
        case 7: return r < 1.0f ? std::sqrt(1.0f - r * r) : 0.0f;                                   // sphere
        case 8: return Clamp01(1.0f / (1.0f + 12.0f * r) - 0.08f) * Clamp01((1.0f - r) * 3.0f);     // flare
        case 9: return Clamp01(1.0f - std::min(std::fabs(dx), std::fabs(dy)) * 20.0f) * Clamp01(1.0f - r);  // spark
        case 10: return Clamp01((1.0f - r) * 2.0f) * (0.5f + 0.5f * Noise(x / 4, y / 4, 10));      // explosion
        case 11: return Clamp01((1.0f - r) * 1.5f) * (0.6f + 0.4f * Noise(x / 8, y / 8, 11));      // cloud
        case 12: return Clamp01(1.0f - r) * 0.6f;                                                  // smoke
        case 13: return Clamp01(1.0f - std::fabs(std::sin(3.0f * a)) * r * 12.0f) * Clamp01((1.0f - r) * 3.0f);  // snow
        default: return 0.0f;
    }
}

// A raw entry of width x height words from a pixel function.
template <typename Pixel>
uint8_t* RawEntry(int width, int height, int* size, Pixel pixel) {
    const int bytes = 16 + width * height * 4;
    auto* entry = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<uint64_t>(bytes), kMemorySource, __LINE__, true));
    std::memcpy(entry, "RAW ", 4);
    const uint32_t header[3] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0};
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 4; ++b) entry[4 + 4 * i + b] = static_cast<uint8_t>(header[i] >> (8 * b));
    uint8_t* p = entry + 16;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, p += 4) {
            const uint32_t word = pixel(x, y);
            for (int b = 0; b < 4; ++b) p[b] = static_cast<uint8_t>(word >> (8 * b));
        }
    }
    *size = bytes;
    return entry;
}

void DrawGlyphSheet(std::vector<uint8_t>& alpha) {
    for (int code = 33; code <= 136; ++code) {
        const BuiltinGlyph& g = kGlyphs[code - 32];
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

uint8_t* PngEntry(int width, int height, bool opaque, int* size) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t r = static_cast<uint32_t>(x * 255 / std::max(width - 1, 1));
            const uint32_t g = static_cast<uint32_t>(y * 255 / std::max(height - 1, 1));
            const uint32_t b = ((x / 8 + y / 8) & 1) != 0 ? 192u : 64u;
            const uint32_t a = opaque ? 255u : static_cast<uint32_t>(ShapeAlpha(7, x * 64 / width, y * 64 / height) * 255.0f);
            pixels[static_cast<size_t>(y) * width + x] = r | g << 8 | b << 16 | a << 24;
        }
    }
    return PNG_Encode(pixels.data(), width, height, size);
}

}  // namespace

void Texture_InitBuiltins() { s_Registered = true; }

uint8_t* Texture_BuiltinEntry(int index, int* size) {
    int ignored = 0;
    if (size == nullptr) size = &ignored;
    *size = 0;
    if (index < 0 || index >= kBuiltinTextureCount) return nullptr;
    if (index == 0) return RawEntry(kShapeSize, kShapeSize, size, [](int, int) { return 0xFFFFFFFFu; });
    if (index <= 14) {
        const int shape = index - 1;
        return RawEntry(kShapeSize, kShapeSize, size, [shape](int x, int y) {
            const auto a = static_cast<uint32_t>(ShapeAlpha(shape, x, y) * 255.0f);
            return 0xFFFFFFu | a << 24;
        });
    }
    if (index == kBuiltinFontEntry) {
        std::vector<uint8_t> alpha(static_cast<size_t>(kSheetWidth) * kSheetHeight, 0);
        DrawGlyphSheet(alpha);
        return RawEntry(kSheetWidth, kSheetHeight, size, [&alpha](int x, int y) {
            return 0xFFFFFFu | static_cast<uint32_t>(alpha[static_cast<size_t>(y) * kSheetWidth + x]) << 24;
        });
    }
    if (index == 16) return PngEntry(64, 64, false, size);
    return PngEntry(1920, 1080, true, size);
}

GLTexture* Texture_CreateBuiltin(int index) {
    int size = 0;
    uint8_t* entry = Texture_BuiltinEntry(index, &size);
    if (entry == nullptr) return nullptr;
    GLTexture* texture = GLTexture_CreateFromImage(entry, size, nullptr, 0, 1);
    MemoryManager::Free(entry);
    return texture;
}

const BuiltinGlyph* BuiltinFont_Glyph(int code) { return code >= 32 && code <= 136 ? &kGlyphs[code - 32] : nullptr; }
