// The device-independent bitmap: one memory block laid out like a BMP file
// without its two signature bytes (little-endian fields):
//
//   0 file size, 4 reserved, 8 pixel data offset, 12 info header size (40),
//   16 width, 20 height, 24 planes, 26 bits per pixel, 28 compression,
//   32..51 rest of the info header, 52 palette and rows.
//
// A block read from a BMP file keeps the file's pixel offset, which counts
// the two signature bytes (rows at offset - 2); blocks built here store 52.
// Rows are top row first.
#pragma once

#include <cstdint>

class CStream;

// Format codes, from the bits per pixel. Strides of bitmaps made in memory
// are never padded to 4 bytes (a row of 1- or 4-bit pixels is rounded up to
// whole bytes); a bitmap read from a BMP file keeps the file's padded rows.
constexpr int32_t kBitmapFormat1 = 1;    // 1 bit, stride (width + 7) / 8
constexpr int32_t kBitmapFormat4 = 2;    // 4 bits, stride (width + 1) / 2
constexpr int32_t kBitmapFormat8 = 3;    // 8 bits, stride width
constexpr int32_t kBitmapFormat15 = 4;   // 15 bits, stride 2 x width
constexpr int32_t kBitmapFormat16 = 5;   // 16 bits, stride 2 x width
constexpr int32_t kBitmapFormat24 = 6;   // 24 bits (blue, green, red), stride 3 x width
constexpr int32_t kBitmapFormat32 = 7;   // 32 bits and any other depth, stride 4 x width

constexpr int32_t kBitmapHeaderBytes = 52;

// Bytes in one row of the format (0 for a negative width).
int64_t Bitmap_Stride(int32_t format, int64_t width);
// Bytes in one row of a BMP file: the row's bits rounded up to whole 32-bit
// words. A bitmap read from a file keeps this stride.
int64_t Bitmap_FileStride(int32_t format, int64_t width);

class IBitmap {
public:
    virtual ~IBitmap() = default;
    virtual void LoadFromStream(CStream& stream) = 0;
    virtual void SetWidth(int32_t width) = 0;
    virtual int32_t GetWidth() const = 0;
    virtual void SetHeight(int32_t height) = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void SetFormat(int32_t format) = 0;
    virtual int32_t GetFormat() const = 0;
    virtual uint8_t* Lock(int32_t row, uint8_t** rowPointer, int32_t* stride) = 0;
    virtual void Unlock(uint8_t* base) = 0;
    virtual void Assign(const IBitmap& other) = 0;
    virtual void FreePixels() = 0;
    virtual void* GetHandle() const = 0;
    virtual void AttachBlock(uint8_t* block, uint32_t length) = 0;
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
    // header cut short, a width or height of 0, rows that do not fit in the
    // file) leaves the bitmap without a block. The stream's position ends at its end.
    void LoadFromStream(CStream& stream) override;
    // Store the value and recompute the stride; an existing block is kept.
    void SetWidth(int32_t width) override;
    int32_t GetWidth() const override { return m_width; }
    void SetHeight(int32_t height) override;
    int32_t GetHeight() const override { return m_height; }
    void SetFormat(int32_t format) override;
    int32_t GetFormat() const override { return m_format; }
    // The pixel base. Without a block, first makes a zeroed block of
    // height x stride bytes after a 52-byte header. Null for a size that
    // cannot be held.
    uint8_t* Lock(int32_t row, uint8_t** rowPointer, int32_t* stride) override;
    void Unlock(uint8_t*) override {}
    // A copy of the other bitmap's block (parsed as a file block), or no block.
    void Assign(const IBitmap& other) override;
    // Frees the block; the sizes and format stay.
    void FreePixels() override;
    void* GetHandle() const override { return m_handle; }
    // Takes ownership of a 32-bit block (from the memory manager) whose rows
    // start at its stored pixel offset. A block too short for its header or
    // rows, or with a zero width or height, is freed and leaves the bitmap
    // without pixels.
    void AttachBlock(uint8_t* block, uint32_t length) override;

    // Writes the 32-bit rows as a PNG file of the bitmap's own size into the
    // save area; nothing for a bitmap without rows.
    void WritePng(const char* name);

    const uint8_t* GetBlock() const { return m_block; }
    uint32_t GetBlockLength() const { return m_blockLength; }
    // The first row (row 0 is the top row); null without a block.
    const uint8_t* GetPixels() const { return m_pixels; }
    int32_t GetStride() const { return m_stride; }

private:
    // Takes a copy of a file block (rows at offset - 2) when its header and
    // rows fit its length and neither dimension is 0; false otherwise.
    bool TakeFileBlock(const uint8_t* data, int64_t length);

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
