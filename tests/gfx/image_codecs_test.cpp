/*
 * Tests the image codecs, starting with PNG decoding of every colour type into 32-bit words, with
 * the first channel in the low byte and alpha in the top byte. It also covers halving by the
 * texture scale, box resampling and failure on bad input. JPEG and GIF decoding, 24-bit BMP
 * reading through TBitmap and CBitmap32, and writing a PNG into the save area then decoding it
 * back complete the set. PNG_Decode's result is held until PNG_FreeDecoded, which the PNG fixture
 * calls between cases and in TearDown. JPEG and GIF results belong to the caller and are freed
 * with MemoryManager::Free.
 */
#include "engine/gfx/image_codecs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/stream.h"
#include "engine/gfx/bitmap_loader.h"
#include "engine/gfx/c_bitmap32.h"
#include "engine/gfx/t_bitmap.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/gfx/image_fixtures.h"

namespace gfx_image_codecs_test {

namespace {

using image_fixtures::Gif;
using image_fixtures::Jpeg;
using image_fixtures::Png;

std::vector<uint32_t> Words(const uint32_t* p, int count) { return std::vector<uint32_t>(p, p + count); }

class PngDecodeTest : public EngineTest {
protected:
    void TearDown() override {
        PNG_FreeDecoded();
        Texture_SetScale(1);
        EngineTest::TearDown();
    }
    static std::vector<uint32_t> Decode(const std::vector<uint8_t>& png, int* w, int* h, bool scale = false) {
        const uint32_t* p = PNG_Decode(png.data(), static_cast<int>(png.size()), w, h, scale);
        // The words are copied out because the decoder's buffer is released by PNG_FreeDecoded; a
        // failed decode gives an empty vector.
        return p != nullptr ? Words(p, *w * *h) : std::vector<uint32_t>{};
    }
};

TEST_F(PngDecodeTest, EveryColourTypeArrivesAsEightBitRgba) {
    struct Case {
        const char* what;
        std::vector<uint8_t> png;
        std::vector<uint32_t> pixels;
    };
    const Case cases[] = {
        {"grey", Png(2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x80, 0x00}), {0xFF808080u, 0xFF000000u}},
        {"grey 1-bit", Png(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}), {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu}},
        {"grey and alpha", Png(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x40, 0x10}), {0x10404040u}},
        {"rgb", Png(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}), {0xFF030201u, 0xFF060504u}},
        {"rgba", Png(1, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 8}), {0x04030201u, 0x08070605u}},
        {"palette with transparency",
         Png(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, {10, 20, 30, 40, 50, 60, 70, 80, 90}, {0, 128}),
         {0x001E140Au, 0x803C3228u, 0xFF5A5046u}},
        {"palette without transparency", Png(1, 1, PNG_COLOR_TYPE_PALETTE, 8, {0}, {10, 20, 30}), {0xFF1E140Au}},
        {"rgb 16-bit", Png(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}), {0xFF9A5612u}},
        {"rgba 16-bit",
         Png(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0xFF, 0xFF, 0, 0, 0x80, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}),
         {0x408000FFu, 0xFF000000u}},
        {"grey 16-bit", Png(1, 1, PNG_COLOR_TYPE_GRAY, 16, {0xAB, 0xCD}), {0xFFABABABu}},
    };
    // 1-bit grey 0xA0 is the bits 1, 0, 1 for the three pixels. 16-bit samples keep their high
    // byte, so the rgba 16-bit case gives R 0xFF, G 0x00, B 0x80, A 0x40, which is 0x408000FF.
    // Palette index 2, beyond the two transparency entries, is opaque.
    for (const Case& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(Decode(c.png, &w, &h), c.pixels) << c.what;
        // Released after every case so each case's image is gone before the next decode.
        PNG_FreeDecoded();
    }
}

// Each call decodes the data it is given, even while an image is held.
TEST_F(PngDecodeTest, ASecondDecodeNeverAnswersTheFirstImage) {
    const auto red = Png(1, 1, PNG_COLOR_TYPE_RGB, 8, {255, 0, 0});
    const auto blue = Png(2, 1, PNG_COLOR_TYPE_RGB, 8, {0, 0, 255, 0, 0, 255});
    int w = 0, h = 0;
    EXPECT_EQ(Decode(red, &w, &h), std::vector<uint32_t>{0xFF0000FFu});
    EXPECT_EQ(Decode(blue, &w, &h), (std::vector<uint32_t>{0xFFFF0000u, 0xFFFF0000u}));
    EXPECT_EQ(w, 2);
}

TEST_F(PngDecodeTest, TextureScaleHalvesWhileItCan) {
    struct Case {
        int width, height, scale;
        int outWidth, outHeight;
    };
    // Each halving needs another factor of two in the scale, so 3 halves once like 2 and 8 halves
    // three times. Odd sides truncate, so 10 x 7 at scale 2 gives 5 x 3, and a 1 x 1 image stays 1
    // x 1.
    const Case cases[] = {{10, 7, 2, 5, 3}, {1, 1, 8, 1, 1}, {8, 8, 8, 1, 1}, {8, 8, 3, 4, 4}, {8, 4, 4, 2, 1}};
    for (const Case& c : cases) {
        Texture_SetScale(c.scale);
        const auto png = Png(c.width, c.height, PNG_COLOR_TYPE_RGB_ALPHA, 8,
                             std::vector<uint8_t>(static_cast<size_t>(c.width) * c.height * 4, 0x40));
        int w = 0, h = 0;
        const auto pixels = Decode(png, &w, &h, true);
        EXPECT_EQ(w, c.outWidth) << c.width << "x" << c.height << " /" << c.scale;
        EXPECT_EQ(h, c.outHeight);
        ASSERT_FALSE(pixels.empty());
        // Uniform 0x40 texels average to themselves, so halving leaves the first word unchanged.
        EXPECT_EQ(pixels[0], 0x40404040u);
        PNG_FreeDecoded();
    }
    // Without permission nothing is halved.
    Texture_SetScale(2);
    int w = 0, h = 0;
    Decode(Png(4, 4, PNG_COLOR_TYPE_GRAY, 8, std::vector<uint8_t>(16, 0)), &w, &h, false);
    EXPECT_EQ(w, 4);
}

TEST_F(PngDecodeTest, BoxResampleAveragesEachByte) {
    uint32_t src[4] = {0x04000000u, 0x08000004u, 0x0C0000FFu, 0x100000FFu};
    uint32_t dst[1] = {};
    // Each byte is averaged over the 2 x 2 block: top bytes 4, 8, 12 and 16 give 10 = 0x0A, and
    // low bytes 0, 4, 255 and 255 sum to 514, which truncates to 128 = 0x80.
    Texture_BoxResample(1, 1, dst, 2, 2, src);
    EXPECT_EQ(dst[0], 0x0A000080u);
}

TEST_F(PngDecodeTest, BadDataFailsWithMinusOneSizes) {
    test_support::CaptureConsole console;
    tagIConsole* saved = MainConsole;
    MainConsole = &console;
    const auto good = Png(4, 4, PNG_COLOR_TYPE_RGB, 8, std::vector<uint8_t>(48, 7));
    const std::vector<uint8_t> notPng = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
    // The three inputs are a GIF signature, the good PNG minus its last 20 bytes, and its first 8
    // bytes alone.
    const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() - 20));
    const std::vector<uint8_t> header(good.begin(), good.begin() + 8);
    for (const auto* data : {&notPng, &cut, &header}) {
        int w = 0, h = 0;
        EXPECT_EQ(PNG_Decode(data->data(), static_cast<int>(data->size()), &w, &h, false), nullptr);
        EXPECT_EQ(w, -1);
        EXPECT_EQ(h, -1);
    }
    // The console is restored before the check so a failed expectation is not itself captured.
    MainConsole = saved;
    EXPECT_TRUE(console.Has("Not a PNG\nReadPNG :: a PNG error occured\n"));
    int w = 0, h = 0;
    EXPECT_TRUE(PNG_ReadSize(good.data(), static_cast<int>(good.size()), &w, &h));
    EXPECT_EQ(w, 4);
}

TEST(JpegDecode, GreyAndColourWidenToRgba) {
    int w = 0, h = 0;
    const auto grey = Jpeg(8, 8, 1, std::vector<uint8_t>(64, 0x40));
    uint32_t* p = JPEG_Decode(grey.data(), static_cast<int>(grey.size()), &w, &h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(p[0], 0xFF404040u);
    // An 8 x 8 grey image widens to opaque grey words; index 63 is its last pixel.
    EXPECT_EQ(p[63], 0xFF404040u);
    MemoryManager::Free(p);

    std::vector<uint8_t> rgb;
    for (int i = 0; i < 64; ++i) rgb.insert(rgb.end(), {200, 100, 50});
    const auto colour = Jpeg(8, 8, 3, rgb);
    p = JPEG_Decode(colour.data(), static_cast<int>(colour.size()), &w, &h);
    ASSERT_NE(p, nullptr);
    // Lossy: each channel within a few steps.
    const uint32_t px = p[27];
    EXPECT_NEAR(static_cast<int>(px & 0xFF), 200, 3);
    EXPECT_NEAR(static_cast<int>((px >> 8) & 0xFF), 100, 3);
    EXPECT_NEAR(static_cast<int>((px >> 16) & 0xFF), 50, 3);
    EXPECT_EQ(px >> 24, 0xFFu);
    MemoryManager::Free(p);
}

// A JPEG the library rejects is a failed decode, never the end of the process.
TEST(JpegDecode, CorruptOrCutDataFails) {
    const auto grey = Jpeg(16, 16, 1, std::vector<uint8_t>(256, 0x40));
    // Four bytes of a real JPEG followed by 0x55 filler up to 200 bytes, then a 2-byte input; both
    // must return nullptr.
    std::vector<uint8_t> garbage(grey.begin(), grey.begin() + 4);
    garbage.resize(200, 0x55);
    int w = 0, h = 0;
    EXPECT_EQ(JPEG_Decode(garbage.data(), static_cast<int>(garbage.size()), &w, &h), nullptr);
    EXPECT_EQ(JPEG_Decode(grey.data(), 2, &w, &h), nullptr);
    // Cut inside the scan: the missing rows come out as the library fills them.
    uint32_t* p = JPEG_Decode(grey.data(), static_cast<int>(grey.size() / 2), &w, &h);
    // Whether half a file decodes is left to the library, so a result is freed only when it is not
    // null.
    if (p != nullptr) MemoryManager::Free(p);
}

TEST(GifDecode, TransparentIndexAndColours) {
    const std::vector<uint8_t> colours = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    const std::vector<uint8_t> indices = {0, 1, 2, 3, 2, 1};
    for (bool interlace : {false, true}) {
        // A 3 x 2 image at (0, 0) with index 2 transparent: it comes out as its colour with alpha
        // 0, and index 3 maps to 9, 9, 9. Interlaced and plain files must decode to the same
        // words.
        const auto gif = Gif(3, 2, 0, 0, 3, 2, colours, indices, 2, interlace);
        int w = 0, h = 0;
        uint32_t* p = GIF_Decode(gif.data(), static_cast<int>(gif.size()), &w, &h);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(w, 3);
        EXPECT_EQ(h, 2);
        EXPECT_EQ(Words(p, 6), (std::vector<uint32_t>{0xFF0000FFu, 0xFF00FF00u, 0x00FF0000u, 0xFF090909u,
                                                      0x00FF0000u, 0xFF00FF00u}))
            << interlace;
        MemoryManager::Free(p);
    }
}

// The image sits at its place on the screen; the rest of the screen and
// indices past the colour map stay transparent black. The file is written
// with a 256-entry map and 8-bit codes, then its map is cut to two entries.
TEST(GifDecode, SmallImageAndIndicesPastTheMapStayInBounds) {
    std::vector<uint8_t> colours(256 * 3, 0);
    for (int i = 0; i < 6; ++i) colours[i] = static_cast<uint8_t>(10 * (i + 1));
    auto gif = Gif(4, 3, 1, 1, 2, 2, colours, {0, 1, 7, 200});
    ASSERT_EQ(gif[10] & 7, 7);                 // 256 entries
    gif[10] = static_cast<uint8_t>(gif[10] & ~7);  // now 2
    // The map starts at byte 13; erasing from byte 19 up to 13 + 768 = 781 keeps 6 bytes, the
    // first two three-byte entries.
    gif.erase(gif.begin() + 13 + 6, gif.begin() + 13 + 768);
    int w = 0, h = 0;
    uint32_t* p = GIF_Decode(gif.data(), static_cast<int>(gif.size()), &w, &h);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(w * h, 12);
    // On the 4 x 3 screen the 2 x 2 image starts at (1, 1). Indices 0 and 1 land at positions 5
    // and 6 as (10, 20, 30) and (40, 50, 60). Indices 7 and 200, at positions 9 and 10, lie past
    // the two-entry map and stay 0, as does the rest of the screen.
    const std::vector<uint32_t> expected = {0, 0, 0, 0, 0, 0xFF1E140Au, 0xFF3C3228u, 0, 0, 0, 0, 0};
    EXPECT_EQ(Words(p, 12), expected);
    MemoryManager::Free(p);
}

TEST(GifDecode, CutOrForeignDataFails) {
    const auto gif = Gif(8, 8, 0, 0, 8, 8, {1, 2, 3, 4, 5, 6}, std::vector<uint8_t>(64, 1));
    int w = 0, h = 0;
    // Cuts after 3 bytes, after 13 bytes and 6 bytes short of the end all fail.
    for (size_t keep : {size_t{3}, size_t{13}, gif.size() - 6}) {
        EXPECT_EQ(GIF_Decode(gif.data(), static_cast<int>(keep), &w, &h), nullptr) << keep;
    }
    const auto png = Png(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3});
    EXPECT_EQ(GIF_Decode(png.data(), static_cast<int>(png.size()), &w, &h), nullptr);
}

TEST(BmpRead, TwentyFourBitRowsBecomeOpaqueWords) {
    // Blue, green, red bytes; the top row first here.
    const auto bmp = image_fixtures::Bmp24(2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    CStream s;
    s.WriteBlock(bmp.data(), static_cast<int64_t>(bmp.size()));
    s.SetPosition(0);
    TBitmap bitmap;
    // The bitmap is read from an in-memory stream rewound to 0 after the write.
    bitmap.LoadFromStream(s);
    CBitmap32 image;
    image.InitFromBitmap(&bitmap, false, false);
    ASSERT_TRUE(image.IsValid());
    // Each pixel's three bytes land in the low three bytes of its word in file order with alpha
    // 0xFF, and the top row stays first.
    EXPECT_EQ(Words(image.Pixels(), 4), (std::vector<uint32_t>{0xFF030201u, 0xFF060504u, 0xFF090807u, 0xFF0C0B0Au}));
}

TEST(PngWrite, RoundTripsThroughTheDecoderAndTheSaveArea) {
    const char* base = std::getenv("RUNNER_TEST_TMP");
    // A fresh directory under the runner's temp area, or under /tmp, becomes HOME so the save area
    // resolves inside it.
    std::string pattern = std::string(base ? base : "/tmp") + "/png_XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    ASSERT_NE(mkdtemp(buf.data()), nullptr);
    const std::string home = buf.data();
    const char* old = std::getenv("HOME");
    const std::string oldHome = old ? old : "";
    setenv("HOME", home.c_str(), 1);
    LoadSave_SetProjectName("pngtest");
    // The save directory is reset after the HOME and project name changes so it is worked out
    // again from them.
    LoadSave_ResetSaveDirectory();

    const uint32_t pixels[6] = {0xFF0000FFu, 0x80FF0000u, 0x00000000u, 0x12345678u, 0xFFFFFFFFu, 0x01020304u};
    EXPECT_TRUE(write_png_file("shots/deep/one.png", pixels, 3, 2));
    // The file is read from HOME/.config/pngtest/ under the nested shots/deep directories, which
    // did not exist in the fresh HOME before the write.
    std::ifstream file(home + "/.config/pngtest//shots/deep/one.png", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    int w = 0, h = 0;
    const uint32_t* back = PNG_Decode(bytes.data(), static_cast<int>(bytes.size()), &w, &h, false);
    ASSERT_NE(back, nullptr);
    // Every word comes back unchanged, alpha included, even the fully transparent one.
    EXPECT_EQ(Words(back, 6), Words(pixels, 6));
    PNG_FreeDecoded();
    // Null pixels make the write fail.
    EXPECT_FALSE(write_png_file("bad.png", nullptr, 3, 2));

    if (old) setenv("HOME", oldHome.c_str(), 1);
    // The save directory is reset again after HOME is restored, then the temporary tree is
    // removed.
    LoadSave_ResetSaveDirectory();
    EXPECT_EQ(std::system(("rm -rf '" + home + "'").c_str()), 0);
}

}  // namespace

}  // namespace gfx_image_codecs_test
