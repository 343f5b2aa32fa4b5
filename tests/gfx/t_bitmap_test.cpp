#include "engine/gfx/t_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/stream.h"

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
    // 2 x 3, 24 bits: rows of 6 bytes, stored bottom row first.
    const std::vector<uint8_t> rows = {1, 1, 1, 1, 1, 1,   // bottom
                                       2, 2, 2, 2, 2, 2,   // middle
                                       3, 3, 3, 3, 3, 3};  // top
    const std::vector<uint8_t> file = Bmp(2, 3, 24, rows);
    std::unique_ptr<TBitmap> b = Load(file);
    ASSERT_NE(b->GetBlock(), nullptr);
    EXPECT_EQ(b->GetWidth(), 2);
    EXPECT_EQ(b->GetHeight(), 3);
    EXPECT_EQ(b->GetFormat(), kBitmapFormat24);
    EXPECT_EQ(b->GetStride(), 6);
    EXPECT_EQ(b->GetBlockLength(), file.size() - 2);
    // The block is the file without its signature; the offset counts it.
    EXPECT_EQ(std::memcmp(b->GetBlock(), file.data() + 2, 52), 0);
    EXPECT_EQ(b->GetPixels(), b->GetBlock() + 52);
    EXPECT_EQ(std::vector<uint8_t>(b->GetPixels(), b->GetPixels() + 18),
              (std::vector<uint8_t>{3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1}));

    b->FreePixels();
    EXPECT_EQ(b->GetBlock(), nullptr);
    EXPECT_EQ(b->GetPixels(), nullptr);
}

TEST(TBitmap, FormatAndStrideFollowTheDepth) {
    const struct {
        uint16_t bits;
        int32_t format;
        int32_t stride;  // for width 8
    } cases[] = {
        {1, kBitmapFormat1, 1},    {4, kBitmapFormat4, 4},    {8, kBitmapFormat8, 8},
        {15, kBitmapFormat15, 16}, {16, kBitmapFormat16, 16}, {24, kBitmapFormat24, 24},
        {32, kBitmapFormat32, 32}, {12, kBitmapFormat32, 32},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TBitmap> b = Load(Bmp(8, 2, c.bits, std::vector<uint8_t>(2 * c.stride, 0)));
        EXPECT_NE(b->GetBlock(), nullptr) << c.bits;
        EXPECT_EQ(b->GetFormat(), c.format) << c.bits;
        EXPECT_EQ(b->GetStride(), c.stride) << c.bits;
    }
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
