// The device-independent bitmap: one memory block laid out like a BMP file
// without its two signature bytes (little-endian fields):
//
//   0 file size, 4 reserved, 8 pixel data offset (counting the two signature
//   bytes), 12 info header size, 16 width, 20 height, 24 planes, 26 bits per
//   pixel, 28 compression, 32..51 rest of the info header, 52 palette and rows.
//
// Only the loading side is built so far: a bitmap made empty and filled from
// a stream holding a BMP file.
#pragma once

#include <cstdint>

class CStream;

// Format codes, from the bits per pixel. Rows take width x bits, rounded up
// to a multiple of 4 bytes (the stride); 15-bit pixels take 16 bits.
constexpr int32_t kBitmapFormat1 = 1;    // 1 bit
constexpr int32_t kBitmapFormat4 = 2;    // 4 bits
constexpr int32_t kBitmapFormat8 = 3;    // 8 bits
constexpr int32_t kBitmapFormat15 = 4;   // 15 bits
constexpr int32_t kBitmapFormat16 = 5;   // 16 bits
constexpr int32_t kBitmapFormat24 = 6;   // 24 bits (blue, green, red)
constexpr int32_t kBitmapFormat32 = 7;   // 32 bits and any other depth

class IBitmap {
public:
    virtual ~IBitmap() = default;
    virtual void LoadFromStream(CStream& stream) = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual int32_t GetFormat() const = 0;
    virtual void FreePixels() = 0;
};

class TBitmap : public IBitmap {
public:
    TBitmap() = default;
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    // Frees the pixels. When the stream's position is not at its end and the
    // two bytes there are "BM", the whole stream from its start is taken as a
    // BMP file: the block is everything after the signature, the header gives
    // the pixel offset, size and format, and the rows are turned so that the
    // file's bottom row becomes row 0. Anything else (another signature, a
    // header cut short, rows that do not fit in the file) leaves the bitmap
    // without a block. The stream's position ends at its end.
    void LoadFromStream(CStream& stream) override;
    int32_t GetWidth() const override { return m_width; }
    int32_t GetHeight() const override { return m_height; }
    int32_t GetFormat() const override { return m_format; }
    // Frees the block; the sizes and format stay.
    void FreePixels() override;

    const uint8_t* GetBlock() const { return m_block; }
    uint32_t GetBlockLength() const { return m_blockLength; }
    // The first row (row 0 is the top row); null without a block.
    const uint8_t* GetPixels() const { return m_pixels; }
    int32_t GetStride() const { return m_stride; }

private:
    uint8_t* m_block = nullptr;
    void* m_handle = nullptr;  // no native handle on this platform
    uint8_t* m_pixels = nullptr;
    uint32_t m_blockLength = 0;
    int32_t m_format = kBitmapFormat32;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_stride = 0;
};

// A new empty bitmap (32-bit format, no pixels); the caller owns it.
TBitmap* TBitmap_New();
