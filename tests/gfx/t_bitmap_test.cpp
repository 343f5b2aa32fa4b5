#include "engine/gfx/t_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/stream.h"

namespace gfx_t_bitmap_test {

namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A BMP file: the 14-byte file header, the 40-byte info header and the
// pixel bytes as given (bottom row first, as files store them).
std::vector<uint8_t> Bmp(int32_t width, int32_t height, uint16_t bits, const std::vector<uint8_t>& pixels,
                         uint32_t offset = 54) {
    std::vector<uint8_t> b(54 + pixels.size(), 0);
    std::copy(pixels.begin(), pixels.end(), b.begin() + 54);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(54 + pixels.size()));
    Put32(b, 10, offset);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(width));
    Put32(b, 22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[28] = static_cast<uint8_t>(bits);
    b[29] = static_cast<uint8_t>(bits >> 8);
    return b;
}

std::unique_ptr<TBitmap> Load(const std::vector<uint8_t>& file) {
    CStream s;
    s.WriteBlock(file.data(), static_cast<int64_t>(file.size()));
    s.SetPosition(0);
    std::unique_ptr<TBitmap> bitmap(TBitmap_New());
    bitmap->LoadFromStream(s);
    return bitmap;
}

TEST(TBitmap, NewBitmapIsEmptyAndThirtyTwoBit) {
    std::unique_ptr<TBitmap> b(TBitmap_New());
    EXPECT_EQ(b->GetFormat(), kBitmapFormat32);
    EXPECT_EQ(b->GetWidth(), 0);
    EXPECT_EQ(b->GetHeight(), 0);
    EXPECT_EQ(b->GetBlock(), nullptr);
}

TEST(TBitmap, FileRowsAreTurnedTopRowFirst) {
    // 2 x 3, 24 bits: rows of 6 bytes padded to 8, stored bottom row first.
    const std::vector<uint8_t> rows = {1, 1, 1, 1, 1, 1, 0, 0,   // bottom
                                       2, 2, 2, 2, 2, 2, 0, 0,   // middle
                                       3, 3, 3, 3, 3, 3, 0, 0};  // top
    const std::vector<uint8_t> file = Bmp(2, 3, 24, rows);
    std::unique_ptr<TBitmap> b = Load(file);
    ASSERT_NE(b->GetBlock(), nullptr);
    EXPECT_EQ(b->GetWidth(), 2);
    EXPECT_EQ(b->GetHeight(), 3);
    EXPECT_EQ(b->GetFormat(), kBitmapFormat24);
    EXPECT_EQ(b->GetStride(), 8);
    EXPECT_EQ(b->GetBlockLength(), file.size() - 2);
    // The block is the file without its signature; the offset counts it.
    EXPECT_EQ(std::memcmp(b->GetBlock(), file.data() + 2, 52), 0);
    EXPECT_EQ(b->GetPixels(), b->GetBlock() + 52);
    EXPECT_EQ(std::vector<uint8_t>(b->GetPixels(), b->GetPixels() + 24),
              (std::vector<uint8_t>{3, 3, 3, 3, 3, 3, 0, 0, 2, 2, 2, 2, 2, 2, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0}));

    b->FreePixels();
    EXPECT_EQ(b->GetBlock(), nullptr);
    EXPECT_EQ(b->GetPixels(), nullptr);
}

TEST(TBitmap, FormatAndStrideFollowTheDepth) {
    // Rows are padded to whole 4-byte words.
    const struct {
        uint16_t bits;
        int32_t format;
        int32_t width;
        int32_t stride;
    } cases[] = {
        {1, kBitmapFormat1, 8, 4},     {1, kBitmapFormat1, 33, 8},   {4, kBitmapFormat4, 8, 4},
        {4, kBitmapFormat4, 9, 8},     {8, kBitmapFormat8, 8, 8},    {8, kBitmapFormat8, 3, 4},
        {15, kBitmapFormat15, 8, 16},  {15, kBitmapFormat15, 3, 8},  {16, kBitmapFormat16, 8, 16},
        {16, kBitmapFormat16, 1, 4},   {24, kBitmapFormat24, 8, 24}, {24, kBitmapFormat24, 3, 12},
        {24, kBitmapFormat24, 1, 4},   {32, kBitmapFormat32, 8, 32}, {32, kBitmapFormat32, 3, 12},
        {12, kBitmapFormat32, 8, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, width " + std::to_string(c.width));
        std::unique_ptr<TBitmap> b = Load(Bmp(c.width, 2, c.bits, std::vector<uint8_t>(2 * c.stride, 0)));
        EXPECT_NE(b->GetBlock(), nullptr);
        EXPECT_EQ(b->GetFormat(), c.format);
        EXPECT_EQ(b->GetStride(), c.stride);
        // One byte short of the last padded row is not a whole image.
        EXPECT_EQ(Load(Bmp(c.width, 2, c.bits, std::vector<uint8_t>(2 * c.stride - 1, 0)))->GetBlock(), nullptr);
    }
}

// Whole files written out byte by byte, so that the header layout and the row
// padding are checked against the format itself rather than the helper above.
TEST(TBitmap, HandWrittenTwentyFourBitFilesKeepTheirRowPadding) {
    const std::vector<uint8_t> oneByOne = {
        'B', 'M', 58, 0, 0, 0,  // signature, file size
        0, 0, 0, 0,             // reserved
        54, 0, 0, 0,            // pixel data offset
        40, 0, 0, 0,            // info header size
        1, 0, 0, 0, 1, 0, 0, 0, // width 1, height 1
        1, 0, 24, 0,            // planes, bits per pixel
        0, 0, 0, 0, 4, 0, 0, 0, // no compression, 4 bytes of pixels
        0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x10, 0x20, 0x30, 0x00,  // blue, green, red, one byte of padding
    };
    const std::vector<uint8_t> threeByTwo = {
        'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
        40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,
        0, 0, 0, 0, 24, 0, 0, 0,
        0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0, 0, 0,  // bottom row, 3 bytes of padding
        0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0, 0, 0,  // top row
    };
    ASSERT_EQ(oneByOne.size(), 58u);
    ASSERT_EQ(threeByTwo.size(), 78u);

    std::unique_ptr<TBitmap> one = Load(oneByOne);
    ASSERT_NE(one->GetPixels(), nullptr);
    EXPECT_EQ(one->GetWidth(), 1);
    EXPECT_EQ(one->GetHeight(), 1);
    EXPECT_EQ(one->GetStride(), 4);
    EXPECT_EQ(std::vector<uint8_t>(one->GetPixels(), one->GetPixels() + 3), (std::vector<uint8_t>{0x10, 0x20, 0x30}));

    std::unique_ptr<TBitmap> six = Load(threeByTwo);
    ASSERT_NE(six->GetPixels(), nullptr);
    EXPECT_EQ(six->GetWidth(), 3);
    EXPECT_EQ(six->GetHeight(), 2);
    EXPECT_EQ(six->GetStride(), 12);
    const uint8_t* top = six->GetPixels();
    const uint8_t* bottom = six->GetPixels() + six->GetStride();
    EXPECT_EQ(std::vector<uint8_t>(top, top + 9),
              (std::vector<uint8_t>{0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19}));
    EXPECT_EQ(std::vector<uint8_t>(bottom, bottom + 9),
              (std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}));

    // Rows written without their padding do not fill the image.
    std::vector<uint8_t> unpadded(oneByOne.begin(), oneByOne.end() - 1);
    unpadded[2] = 57;
    EXPECT_EQ(Load(unpadded)->GetBlock(), nullptr);
}

TEST(TBitmap, FilesThatDoNotHoldTheirRowsLeaveNoBlock) {
    const std::vector<uint8_t> rows(2 * 2 * 4, 7);  // 2 x 2, 32 bits
    std::vector<uint8_t> other = Bmp(2, 2, 32, rows);
    other[1] = 'X';
    std::vector<uint8_t> shortHeader = Bmp(2, 2, 32, {});
    shortHeader.resize(40);
    const struct {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"other signature", other},
        {"header cut short", shortHeader},
        {"rows past the end", Bmp(2, 3, 32, rows)},
        {"offset past the end", Bmp(2, 2, 32, rows, 0x7FFFFFF0u)},
        {"offset inside the signature", Bmp(2, 2, 32, rows, 1)},
        {"negative height", Bmp(2, -2, 32, rows)},
        {"negative width", Bmp(-2, 2, 32, rows)},
        {"huge width", Bmp(0x7FFFFFFF, 1, 32, rows)},
        {"signature only", {'B', 'M'}},
    };
    for (const auto& c : cases) {
        CStream s;
        s.WriteBlock(c.file.data(), static_cast<int64_t>(c.file.size()));
        s.SetPosition(0);
        TBitmap b;
        b.LoadFromStream(s);
        EXPECT_EQ(b.GetBlock(), nullptr) << c.name;
        EXPECT_EQ(b.GetPixels(), nullptr) << c.name;
    }

    // Nothing is read at the end of the stream.
    CStream s;
    const std::vector<uint8_t> file = Bmp(2, 2, 32, rows);
    s.WriteBlock(file.data(), static_cast<int64_t>(file.size()));
    TBitmap b;
    b.LoadFromStream(s);
    EXPECT_EQ(b.GetBlock(), nullptr);
}

TEST(TBitmap, StreamReadsAFlaggedCompressedBitmap) {
    const std::vector<uint8_t> file = Bmp(1, 2, 32, {1, 2, 3, 4, 5, 6, 7, 8});
    CStream source;
    source.WriteBlock(file.data(), static_cast<int64_t>(file.size()));

    CStream s;
    s.WriteBoolean(false);
    s.WriteBoolean(true);
    ZCompressStream(&s, &source);
    s.WriteBoolean(true);
    s.WriteInt32(5);
    s.WriteBlock("junk!", 5);
    const int64_t end = s.GetPosition();
    s.SetPosition(0);

    testing::internal::CaptureStdout();
    EXPECT_EQ(s.ReadBitmap(), nullptr);
    std::unique_ptr<TBitmap> loaded(s.ReadBitmap());
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetPixels(), nullptr);
    EXPECT_EQ(loaded->GetHeight(), 2);
    EXPECT_EQ(std::vector<uint8_t>(loaded->GetPixels(), loaded->GetPixels() + 8),
              (std::vector<uint8_t>{5, 6, 7, 8, 1, 2, 3, 4}));
    // Data that does not inflate still gives a bitmap, without pixels.
    std::unique_ptr<TBitmap> broken(s.ReadBitmap());
    testing::internal::GetCapturedStdout();
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->GetBlock(), nullptr);
    EXPECT_EQ(s.GetPosition(), end);
}

}  // namespace

}  // namespace gfx_t_bitmap_test
