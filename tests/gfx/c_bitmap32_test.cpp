/*
 * Exercises CBitmap32, the 32-bit image built from blanks, TBitmaps, sub-rectangles, gradients and
 * streams, along with the BitmapLoader and TBitmap pieces it relies on. Source TBitmaps are made
 * by wrapping pixel words in a BitmapLoader and taking its frame 0. Results are compared as flat
 * word vectors read from Pixels(). Colour arguments come out in the word with their three low
 * bytes reversed and alpha 0xFF on top, which is why expected values look swapped. The test frees
 * arrays returned by GetOpaqueBounds through MemoryManager::Free.
 */
#include "engine/gfx/c_bitmap32.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/foundation/stream.h"
#include "engine/gfx/bitmap_loader.h"
#include "engine/gfx/t_bitmap.h"

namespace gfx_c_bitmap32_test {

namespace {

// Copies exactly width times height words; the size_t cast keeps the product from overflowing int.
std::vector<uint32_t> Pixels(const CBitmap32& b) {
    return std::vector<uint32_t>(b.Pixels(), b.Pixels() + static_cast<size_t>(b.GetWidth()) * b.GetHeight());
}

// A 32-bit TBitmap holding the words.
std::unique_ptr<TBitmap> Bitmap32(int w, int h, const std::vector<uint32_t>& words) {
    // The loader is destroyed on return; only frame 0 outlives it, owned by the returned pointer.
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_FromPixels(words.data(), w, h));
    return std::unique_ptr<TBitmap>(loader->GetFrame(0));
}

TEST(CBitmap32, BlankStoresBlueLowAndIsAtLeastOnePixel) {
    CBitmap32 b;
    // A width of 0 and a height of -5 both come out as 1, and 0x123456 is stored as 0xFF563412.
    b.InitBlank(0, -5, 0x123456);
    ASSERT_TRUE(b.IsValid());
    EXPECT_EQ(Pixels(b), std::vector<uint32_t>{0xFF563412u});
    b.InitBlank(2, 1, 0x0000FF);
    EXPECT_EQ(Pixels(b), (std::vector<uint32_t>{0xFFFF0000u, 0xFFFF0000u}));
}

TEST(CBitmap32, FromBitmapDropsAlphaUnlessRgbaIsAsked) {
    auto source = Bitmap32(2, 1, {0x00112233u, 0x7F445566u});
    CBitmap32 opaque, kept;
    opaque.InitFromBitmap(source.get(), false, false);
    // The fourth argument of InitFromBitmapEx keeps the source alpha, while plain InitFromBitmap
    // forces it to 0xFF.
    kept.InitFromBitmapEx(source.get(), false, false, true);
    EXPECT_EQ(Pixels(opaque), (std::vector<uint32_t>{0xFF112233u, 0xFF445566u}));
    EXPECT_EQ(Pixels(kept), (std::vector<uint32_t>{0x00112233u, 0x7F445566u}));
    CBitmap32 none;
    none.InitFromBitmap(nullptr, false, false);
    EXPECT_FALSE(none.IsValid());
}

TEST(CBitmap32, KeyColourAndBleedTables) {
    // 3 x 3, white background keyed by the bottom-left pixel; the opaque
    // pixels are red (left column middle) and blue (centre).
    const uint32_t W = 0xFFFFFFFFu, R = 0xFF0000FFu, B = 0xFFFF0000u;
    auto source = Bitmap32(3, 3, {W, W, W, R, B, W, W, W, W});
    CBitmap32 image;
    // The second argument turns on keying by the bottom-left pixel's colour; smoothing stays off.
    image.InitFromBitmap(source.get(), true, false);
    // Each transparent pixel takes the colour of its first opaque neighbour
    // (left, right, above, below) and stays transparent; pixels changed
    // earlier in the pass never serve, so the right corners keep white.
    const std::vector<uint32_t> expected = {0x000000FFu, 0x00FF0000u, 0x00FFFFFFu,  //
                                            R,           B,           0x00FF0000u,  //
                                            0x000000FFu, 0x00FF0000u, 0x00FFFFFFu};
    EXPECT_EQ(Pixels(image), expected);
}

TEST(CBitmap32, SmoothingTakesThirtyTwoPerTransparentNeighbour) {
    const uint32_t W = 0xFFFFFFFFu, G = 0xFF00FF00u;
    auto source = Bitmap32(3, 1, {G, G, W});
    CBitmap32 image;
    // Without keying nothing is transparent, so smoothing finds no transparent neighbour and every
    // word is unchanged.
    image.InitFromBitmap(source.get(), false, true);  // smoothing needs the key pass
    EXPECT_EQ(Pixels(image), (std::vector<uint32_t>{G, G, W}));
    auto keyed = Bitmap32(3, 2, {G, G, W, W, W, W});
    image.InitFromBitmap(keyed.get(), true, true);
    // The first green pixel neighbours two transparent pixels, the second four.
    EXPECT_EQ(image.Pixels()[0] >> 24, 0xFFu - 64);
    EXPECT_EQ(image.Pixels()[1] >> 24, 0xFFu - 128);
}

TEST(CBitmap32, CopySubResizeAndBounds) {
    CBitmap32 image;
    image.InitBlank(4, 2, 0);
    image.GetData()->words[5] = 0x01020304u;
    CBitmap32 sub;
    // Arguments are x, y, width, height: columns 1 to 3 of row 1, so word 5 of the 4-wide image
    // comes first.
    sub.InitSub(image, 1, 1, 3, 1);
    ASSERT_TRUE(sub.IsValid());
    EXPECT_EQ(Pixels(sub), (std::vector<uint32_t>{0x01020304u, 0xFF000000u, 0xFF000000u}));
    sub.InitSub(image, 2, 0, 3, 1);  // one past the right edge
    EXPECT_FALSE(sub.IsValid());

    CBitmap32 copy;
    copy.InitCopy(image);
    // Doubling both sizes puts source (1,1) at (2,2) and (3,3), and (4,3) takes the black source
    // pixel (2,1).
    copy.Resize(8, 4);
    EXPECT_EQ(copy.GetWidth(), 8);
    EXPECT_EQ(copy.Pixels()[2 * 8 + 2], 0x01020304u);
    EXPECT_EQ(copy.Pixels()[3 * 8 + 3], 0x01020304u);
    EXPECT_EQ(copy.Pixels()[3 * 8 + 4], 0xFF000000u);

    CBitmap32 clear;
    clear.InitBlank(8, 4, 0);
    for (int i = 0; i < 32; ++i) clear.GetData()->words[i] = 0;
    // Bounds come back as left, top, right, bottom. With no opaque pixel the minimums sit at width
    // - 1 and height - 1 and the maximums at 0.
    int32_t* bounds = clear.GetOpaqueBounds();
    EXPECT_EQ(std::vector<int32_t>(bounds, bounds + 4), (std::vector<int32_t>{7, 3, 0, 0}));
    MemoryManager::Free(bounds);
    // An alpha of 1 already counts: pixels (2,1) and (5,2) give left 2, top 1, right 5, bottom 2.
    clear.GetData()->words[1 * 8 + 2] = 0x01000000u;
    clear.GetData()->words[2 * 8 + 5] = 0x01000000u;
    bounds = clear.GetOpaqueBounds();
    EXPECT_EQ(std::vector<int32_t>(bounds, bounds + 4), (std::vector<int32_t>{2, 1, 5, 2}));
    MemoryManager::Free(bounds);
}

TEST(CBitmap32, AlphaFromTheMeanOfAnotherImage) {
    CBitmap32 image, mask;
    image.InitBlank(2, 1, 0);
    mask.InitBlank(1, 1, 0x030609);  // mean 6
    // The mask's byte mean, (3 + 6 + 9) / 3 = 6, becomes the alpha of the pixel it covers. Pixel 1
    // lies past the 1-wide mask and keeps 255.
    image.AlphaFromBitmap(&mask);
    EXPECT_EQ(image.Pixels()[0] >> 24, 6u);
    EXPECT_EQ(image.Pixels()[1] >> 24, 255u);
}

TEST(CBitmap32, GradientFactorsByKind) {
    CBitmap32 g;
    g.InitGradient(4, 2, 0x000000, 0x0000FF, 0);  // red 0 -> 255 across, t = 0, .25, .5, .75
    // InitGradient stores red in the blue byte position of the word (bits 16-23).
    std::vector<uint32_t> row;
    for (int x = 0; x < 4; ++x) row.push_back((g.Pixels()[x] >> 16) & 0xFF);
    // t times 255 gives 0, 63.75, 127.5 and 191.25, which come out rounded to 0, 64, 128 and 191.
    EXPECT_EQ(row, (std::vector<uint32_t>{0, 64, 128, 191}));
    g.InitGradient(3, 5, 0xFFFFFF, 0, 7);
    // With kind 7, every word is colour2 (black) with alpha 0xFF.
    EXPECT_EQ(Pixels(g), std::vector<uint32_t>(15, 0xFF000000u));
    g.InitGradient(5, 5, 0x000000, 0xFFFFFF, 3);
    EXPECT_EQ(g.Pixels()[0], 0xFF000000u);               // the corner keeps colour1
    EXPECT_NE(g.Pixels()[2 * 5 + 2] & 0xFFFFFF, 0u);      // the centre moves to colour2
}

TEST(CBitmap32, StreamVersions) {
    CStream s;
    // Version 800, then width, height and the count of pixel bytes that follow.
    s.WriteInt32(800);
    s.WriteInt32(2);
    s.WriteInt32(1);
    s.WriteInt32(4);  // only one pixel's bytes
    const uint32_t one = 0xAABBCCDDu;
    s.WriteBlock(&one, 4);
    s.SetPosition(0);
    CBitmap32 b;
    b.InitFromStream(s);
    ASSERT_TRUE(b.IsValid());
    // The pixel the stream lacks is left as 0.
    EXPECT_EQ(Pixels(b), (std::vector<uint32_t>{0xAABBCCDDu, 0u}));

    CStream other;
    other.WriteInt32(123);
    other.WriteInt32(7);
    other.SetPosition(0);
    b.InitFromStream(other);
    EXPECT_FALSE(b.IsValid());
    // After an unknown version only that first int32 has been read; the 7 stays in the stream.
    EXPECT_EQ(other.GetPosition(), 4);
}

TEST(CBitmap32, BackToTBitmaps) {
    CBitmap32 image;
    image.InitBlank(2, 1, 0x010203);
    std::unique_ptr<TBitmap> rgba(image.ToTBitmap());
    ASSERT_NE(rgba->GetPixels(), nullptr);
    EXPECT_EQ(rgba->GetFormat(), kBitmapFormat32);
    // 2 pixels at 4 bytes each; the 24-bit copy below takes 3 bytes each, with no row padding.
    EXPECT_EQ(rgba->GetStride(), 8);
    std::unique_ptr<TBitmap> rgb(image.ToTBitmap24());
    EXPECT_EQ(rgb->GetStride(), 6);
    EXPECT_EQ(std::vector<uint8_t>(rgb->GetPixels(), rgb->GetPixels() + 3), (std::vector<uint8_t>{1, 2, 3}));  // bytes 0, 1, 2 in order
    CBitmap32 invalid;
    EXPECT_EQ(invalid.ToTBitmap(), nullptr);
}

TEST(BitmapLoader, OneFrameWithItsPixels) {
    const uint32_t px[2] = {1, 2};
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_FromPixels(px, 2, 1));
    EXPECT_FALSE(loader->IsMultiFrame());
    EXPECT_EQ(loader->GetFrameCount(), 1);
    // Only index 0 exists; 1 and -1 give null instead of a frame.
    EXPECT_EQ(loader->GetFrame(1), nullptr);
    EXPECT_EQ(loader->GetFrame(-1), nullptr);
    std::unique_ptr<TBitmap> frame(loader->GetFrame(0));
    EXPECT_EQ(frame->GetWidth(), 2);
    // The frame's block holds a 52-byte prefix followed by the 2 x 4 pixel bytes.
    EXPECT_EQ(frame->GetBlockLength(), 8u + 52u);
    EXPECT_EQ(frame->GetPixels(), frame->GetBlock() + 52);
}

TEST(TBitmapBuild, LockAssignAndRoundedStrides) {
    struct Case {
        int32_t format, width, stride;
    };
    // Strides are the row's bits rounded up to whole bytes, with no further padding. 9 one-bit
    // pixels take 2 bytes, 3 four-bit pixels (12 bits) take 2, and 3 24-bit pixels take 9.
    const Case cases[] = {{kBitmapFormat1, 9, 2}, {kBitmapFormat1, 8, 1}, {kBitmapFormat4, 3, 2},
                          {kBitmapFormat8, 3, 3}, {kBitmapFormat24, 3, 9}, {kBitmapFormat32, 3, 12}};
    for (const Case& c : cases) {
        TBitmap b;
        b.SetFormat(c.format);
        b.SetWidth(c.width);
        EXPECT_EQ(b.GetStride(), c.stride) << c.format << "/" << c.width;
    }
    TBitmap built;
    built.SetFormat(kBitmapFormat24);
    built.SetWidth(2);
    built.SetHeight(2);
    uint8_t* row = nullptr;
    int32_t stride = 0;
    // Lock hands back the start of row 1 and the stride; writing through it changes the bitmap's
    // own pixels.
    built.Lock(1, &row, &stride);
    EXPECT_EQ(stride, 6);
    EXPECT_EQ(row, built.GetPixels() + 6);
    row[0] = 0x42;
    // The copy finds its rows where the source had them.
    TBitmap copy;
    copy.Assign(built);
    ASSERT_NE(copy.GetPixels(), nullptr);
    // Byte 6 is the start of row 1, where the 0x42 was written.
    EXPECT_EQ(copy.GetPixels()[6], 0x42);
    EXPECT_EQ(copy.GetFormat(), kBitmapFormat24);
}

}  // namespace

}  // namespace gfx_c_bitmap32_test
