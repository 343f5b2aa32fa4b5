// The BMP reader on damaged headers: a zero width or height is refused before
// anything is allocated or copied, and mutated headers (sizes, pixel offset,
// depth) and rows load or are refused without a read outside the file (the
// sanitizer build checks every access). GFX_DECODER_FUZZ_ITERATIONS sets the
// number of mutations per seed (the sanitizer step raises it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "engine/foundation/stream.h"
#include "engine/gfx/c_bitmap32.h"
#include "engine/gfx/t_bitmap.h"

namespace gfx_bmp_damage_test {

namespace {

int Iterations() {
    const char* text = std::getenv("GFX_DECODER_FUZZ_ITERATIONS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 300;
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Header fields of a BMP file.
constexpr size_t kOffsetAt = 10, kInfoSizeAt = 14, kWidthAt = 18, kHeightAt = 22, kBitsAt = 28;

// A BMP file: the 14-byte file header, the 40-byte info header, then the
// pixel bytes as given.
std::vector<uint8_t> Bmp(int32_t width, int32_t height, uint16_t bits, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> b(54 + pixels.size(), 0);
    std::copy(pixels.begin(), pixels.end(), b.begin() + 54);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, kOffsetAt, 54);
    Put32(b, kInfoSizeAt, 40);
    Put32(b, kWidthAt, static_cast<uint32_t>(width));
    Put32(b, kHeightAt, static_cast<uint32_t>(height));
    b[26] = 1;
    b[kBitsAt] = static_cast<uint8_t>(bits);
    return b;
}

std::vector<uint8_t> Ramp(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 29 + 3);
    return v;
}

void Load(TBitmap& bitmap, const std::vector<uint8_t>& file) {
    CStream s;
    s.WriteBlock(file.data(), static_cast<int64_t>(file.size()));
    s.SetPosition(0);
    bitmap.LoadFromStream(s);
}

// Everything a loaded bitmap feeds: both 32-bit conversions (with the
// background passes) and a copy; the last byte of the rows is read.
void UseEverything(TBitmap& bitmap) {
    if (const uint8_t* pixels = bitmap.GetPixels()) {
        const int64_t last = static_cast<int64_t>(bitmap.GetHeight()) * bitmap.GetStride() - 1;
        if (last >= 0) {
            volatile uint8_t sink = pixels[last];
            (void)sink;
        }
    }
    CBitmap32 image;
    image.InitFromBitmap(&bitmap, true, true);
    CBitmap32 withAlpha;
    withAlpha.InitFromBitmapRGBA(&bitmap, true, false);
    TBitmap copy;
    copy.Assign(bitmap);
}

TEST(BmpDamage, AZeroWidthOrHeightIsRefusedBeforeAnythingIsAllocated) {
    // The file of the report: 56 bytes, width 0 and height 0x7FFFFFFF. The
    // rows "fit" (0 bytes each); they were walked and copied from no pixels.
    const std::vector<uint8_t> reported = Bmp(0, 0x7FFFFFFF, 24, {0, 0});
    ASSERT_EQ(reported.size(), 56u);
    const struct {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"width 0, height 0x7FFFFFFF", reported},
        {"width 0", Bmp(0, 3, 24, Ramp(12))},
        {"height 0", Bmp(5, 0, 24, Ramp(16))},
        {"width and height 0, 32 bits", Bmp(0, 0, 32, {})},
        {"width 0, 1 bit", Bmp(0, 9, 1, Ramp(36))},
    };
    for (const auto& c : cases) {
        TBitmap bitmap;
        Load(bitmap, c.file);
        EXPECT_EQ(bitmap.GetBlock(), nullptr) << c.what;
        EXPECT_EQ(bitmap.GetWidth(), 0) << c.what;
        EXPECT_EQ(bitmap.GetHeight(), 0) << c.what << ": the header's size is not taken";
        CBitmap32 image;
        image.InitFromBitmap(&bitmap, true, true);
        EXPECT_EQ(static_cast<int64_t>(image.GetWidth()) * image.GetHeight(), 0) << c.what;
    }
    // The smallest whole image still loads.
    TBitmap one;
    Load(one, Bmp(1, 1, 24, {1, 2, 3, 0}));
    ASSERT_NE(one.GetBlock(), nullptr);
    EXPECT_EQ(one.GetWidth(), 1);
    EXPECT_EQ(one.GetHeight(), 1);
}

std::vector<uint8_t> Mutate(const std::vector<uint8_t>& seed, std::mt19937& rng) {
    std::vector<uint8_t> data = seed;
    const uint32_t special[] = {0u, 1u, 2u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x40000000u, 0x10000u, 54u, 56u};
    const size_t fields[] = {kOffsetAt, kInfoSizeAt, kWidthAt, kHeightAt};
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits && data.size() > 30; ++e) {
        switch (rng() % 6) {
            case 0:
            case 1: {  // a header size or offset takes a boundary value
                const size_t at = fields[rng() % 4];
                Put32(data, at, rng() % 4 != 0 ? special[rng() % 10] : static_cast<uint32_t>(rng() % 64));
                break;
            }
            case 2: {  // another depth
                const uint8_t depths[] = {0, 1, 4, 8, 15, 16, 24, 32, 64, 255};
                data[kBitsAt] = depths[rng() % 10];
                data[kBitsAt + 1] = rng() % 4 == 0 ? static_cast<uint8_t>(rng()) : 0;
                break;
            }
            case 3:  // cut short
                data.resize(rng() % data.size());
                break;
            case 4:  // a byte anywhere
                data[rng() % data.size()] = static_cast<uint8_t>(rng());
                break;
            default:  // rows added at the end
                data.insert(data.end(), 1 + rng() % 24, static_cast<uint8_t>(rng()));
                break;
        }
    }
    return data;
}

TEST(BmpDamage, MutatedHeadersAndRowsLoadOrAreRefusedCleanly) {
    const std::vector<std::vector<uint8_t>> seeds = {
        Bmp(5, 3, 24, Ramp(48)),  // rows padded to 16 bytes
        Bmp(4, 2, 32, Ramp(32)),
        Bmp(6, 2, 8, Ramp(16)),
        Bmp(9, 2, 1, Ramp(8)),
    };
    std::mt19937 rng(0xB3B00001u);
    const int n = Iterations();
    int loaded = 0, refused = 0;
    for (const auto& seed : seeds) {
        for (int i = 0; i < n; ++i) {
            TBitmap bitmap;
            Load(bitmap, Mutate(seed, rng));
            if (bitmap.GetBlock() != nullptr) {
                ++loaded;
                ASSERT_GT(bitmap.GetWidth(), 0);
                ASSERT_GT(bitmap.GetHeight(), 0);
            } else {
                ++refused;
            }
            UseEverything(bitmap);
        }
    }
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace

}  // namespace gfx_bmp_damage_test
