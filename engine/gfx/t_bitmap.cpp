/*
 * Implements TBitmap, whose pixels live in one memory-manager block laid out like a BMP file
 * without its "BM" signature, with m_pixels pointing at row 0 inside that block and m_stride
 * giving the bytes per row. A block arrives in one of three ways: copied out of a BMP stream and
 * validated by TakeFileBlock, made zeroed by Lock from the stored width, height and format, or
 * adopted by AttachBlock. Width, height and format must therefore be set before the first Lock,
 * because Lock sizes the block from them. CStream::ReadBitmap inflates stored data into a bitmap,
 * and WritePng writes the 32-bit rows out as a PNG file.
 */
#include "engine/gfx/t_bitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/foundation/stream.h"
#include "engine/gfx/image_codecs.h"

namespace {

// Passed to every Alloc call together with __LINE__.
constexpr const char* kTBitmapMemorySource = "Files/Platform/TBitmap";

// Reads little-endian whatever the host byte order is.
uint32_t TBitmapLoad32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void TBitmapStore32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Any depth not listed here, including 32 and 0, maps to the 32-bit format.
int32_t FormatForBits(uint32_t bits) {
    switch (bits) {
        case 1: return kBitmapFormat1;
        case 4: return kBitmapFormat4;
        case 8: return kBitmapFormat8;
        case 15: return kBitmapFormat15;
        case 16: return kBitmapFormat16;
        case 24: return kBitmapFormat24;
        default: return kBitmapFormat32;
    }
}

// Any unknown format code counts as 32 bits.
uint16_t BitsForFormat(int32_t format) {
    switch (format) {
        case kBitmapFormat1: return 1;
        case kBitmapFormat4: return 4;
        case kBitmapFormat8: return 8;
        case kBitmapFormat15: return 15;
        case kBitmapFormat16: return 16;
        case kBitmapFormat24: return 24;
        default: return 32;
    }
}

}  // namespace

// For example, a 24-bit row of width 5 has 120 bits; adding 31 gives 151, and 151 / 32 = 4 words,
// or 16 bytes, where Bitmap_Stride gives 15.
int64_t Bitmap_FileStride(int32_t format, int64_t width) {
    if (width < 0) return 0;
    return (width * BitsForFormat(format) + 31) / 32 * 4;
}

// These strides are unpadded: for example, a 4-bit row of width 5 takes (5 + 1) / 2 = 3 bytes.
int64_t Bitmap_Stride(int32_t format, int64_t width) {
    if (width < 0) return 0;
    switch (format) {
        case kBitmapFormat1: return (width + 7) / 8;
        case kBitmapFormat4: return (width + 1) / 2;
        case kBitmapFormat8: return width;
        case kBitmapFormat15:
        case kBitmapFormat16: return 2 * width;
        case kBitmapFormat24: return 3 * width;
        default: return 4 * width;
    }
}

TBitmap::~TBitmap() { FreePixels(); }

void TBitmap::FreePixels() {
    if (m_block != nullptr) MemoryManager::Free(m_block);
    m_block = nullptr;
    m_pixels = nullptr;
    m_blockLength = 0;
}

bool TBitmap::TakeFileBlock(const uint8_t* data, int64_t blockLength) {
    // Every size below comes from the data: the header must be whole and the
    // rows must lie inside the block.
    if (blockLength < kBitmapHeaderBytes || blockLength > UINT32_MAX) return false;
    // The file's offset counts the two signature bytes, which the block lacks; a file offset of 54
    // puts row 0 at byte 52 of the block.
    const int64_t offset = static_cast<int64_t>(TBitmapLoad32(data + 8)) - 2;
    const int32_t width = static_cast<int32_t>(TBitmapLoad32(data + 16));
    const int32_t height = static_cast<int32_t>(TBitmapLoad32(data + 20));
    // Only the low 16 bits at byte 26 hold the bits per pixel.
    const int32_t format = FormatForBits(TBitmapLoad32(data + 26) & 0xFFFF);
    // The pixels stay where the file has them: rows padded to whole 32-bit
    // words, as every BMP file stores them.
    const int64_t stride = Bitmap_FileStride(format, width);
    // Mended: a width of 0 made every height fit the data; the rows were
    // then walked (2^31 of them) and copied from a null pixel block.
    if (offset < 0 || width <= 0 || height <= 0 || stride > INT32_MAX) return false;
    // Checking offset against blockLength first keeps blockLength - offset from going negative;
    // stride and height are each at most INT32_MAX, so their product fits in int64.
    if (offset > blockLength || stride * height > blockLength - offset) return false;

    auto* block =
        static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<uint64_t>(blockLength), kTBitmapMemorySource, __LINE__, false));
    if (block == nullptr) return false;
    std::memcpy(block, data, static_cast<size_t>(blockLength));
    m_block = block;
    m_blockLength = static_cast<uint32_t>(blockLength);
    // The stride kept here is the file's padded stride, not Bitmap_Stride.
    m_pixels = block + offset;
    m_width = width;
    m_height = height;
    m_format = format;
    m_stride = static_cast<int32_t>(stride);
    return true;
}

void TBitmap::LoadFromStream(CStream& stream) {
    FreePixels();
    const int64_t length = stream.GetLength();
    // FreePixels has already run, so an exhausted stream leaves the bitmap without a block.
    if (stream.GetPosition() >= length) return;
    char signature[2] = {};
    if (stream.ReadBlock(signature, 2) != 2 || signature[0] != 'B' || signature[1] != 'M') return;
    // Consumes the rest of the stream; the block itself is taken from the stream's start.
    stream.SetPosition(length);
    if (!TakeFileBlock(stream.GetData() + 2, length - 2)) return;

    // The file stores the bottom row first.
    const int64_t stride = m_stride;
    // Swaps rows in pairs from the outside in, so with an odd height the middle row stays put; a
    // height of 3 swaps only rows 0 and 2.
    for (int64_t top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(m_pixels + top * stride, m_pixels + (top + 1) * stride, m_pixels + bottom * stride);
}

void TBitmap::SetWidth(int32_t width) {
    m_width = width;
    // The clamp keeps the 64-bit stride within the int32 field.
    m_stride = static_cast<int32_t>(std::min<int64_t>(Bitmap_Stride(m_format, width), INT32_MAX));
}

void TBitmap::SetHeight(int32_t height) { m_height = height; }

void TBitmap::SetFormat(int32_t format) {
    m_format = format;
    // Recomputes the unpadded stride even when the rows came from a file with padded rows.
    m_stride = static_cast<int32_t>(std::min<int64_t>(Bitmap_Stride(m_format, m_width), INT32_MAX));
}

uint8_t* TBitmap::Lock(int32_t row, uint8_t** rowPointer, int32_t* stride) {
    if (m_block == nullptr) {
        const int64_t rows = m_height > 0 ? m_height : 0;
        // A height of 0 or less gives a block that holds only the header.
        const int64_t length = rows * static_cast<int64_t>(m_stride) + kBitmapHeaderBytes;
        // m_blockLength is 32-bit, so a longer block cannot be recorded.
        if (length > UINT32_MAX) return nullptr;
        m_block = static_cast<uint8_t*>(
            MemoryManager::Alloc(static_cast<uint64_t>(length), kTBitmapMemorySource, __LINE__, true));
        m_blockLength = static_cast<uint32_t>(length);
        // Fills the pixel offset (52), the info header size (40), the width, the height, the
        // planes (1) and the bits per pixel; the other header fields stay as Alloc left them.
        TBitmapStore32(m_block + 8, kBitmapHeaderBytes);
        TBitmapStore32(m_block + 12, 40);
        TBitmapStore32(m_block + 16, static_cast<uint32_t>(m_width));
        TBitmapStore32(m_block + 20, static_cast<uint32_t>(m_height));
        m_block[24] = 1;
        const uint16_t bits = BitsForFormat(m_format);
        m_block[26] = static_cast<uint8_t>(bits);
        m_block[27] = static_cast<uint8_t>(bits >> 8);
        m_pixels = m_block + kBitmapHeaderBytes;
    }
    if (stride != nullptr) *stride = m_stride;
    // Row 0 is the top row.
    if (rowPointer != nullptr) *rowPointer = m_pixels + static_cast<int64_t>(m_stride) * row;
    return m_pixels;
}

void TBitmap::Assign(const IBitmap& other) {
    FreePixels();
    // The sizes are copied from any IBitmap, but pixels only from a TBitmap that has a block;
    // otherwise this bitmap's format and stride stay as they were.
    m_width = other.GetWidth();
    m_height = other.GetHeight();
    const auto* source = dynamic_cast<const TBitmap*>(&other);
    if (source == nullptr || source->m_block == nullptr) return;
    // The copy keeps the rows where the source has them, whichever way its
    // block was made (read from a file or built by Lock).
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(source->m_blockLength, kTBitmapMemorySource, __LINE__, false));
    std::memcpy(block, source->m_block, source->m_blockLength);
    m_block = block;
    m_blockLength = source->m_blockLength;
    // Keeping the same offset inside the block serves both file blocks (offset - 2) and blocks
    // built by Lock (52).
    m_pixels = block + (source->m_pixels - source->m_block);
    m_format = source->m_format;
    m_stride = source->m_stride;
}

void TBitmap::AttachBlock(uint8_t* block, uint32_t length) {
    FreePixels();
    if (block == nullptr) return;
    // A block shorter than the header yields -1 values, which the check below rejects.
    const int64_t offset = length >= kBitmapHeaderBytes ? TBitmapLoad32(block + 8) : -1;
    const int32_t width = length >= kBitmapHeaderBytes ? static_cast<int32_t>(TBitmapLoad32(block + 16)) : -1;
    const int32_t height = length >= kBitmapHeaderBytes ? static_cast<int32_t>(TBitmapLoad32(block + 20)) : -1;
    // The stride is 4 x width, unpadded, since only 32-bit blocks are accepted; width is at most
    // INT32_MAX, so the product fits in int64.
    const int64_t stride = 4 * static_cast<int64_t>(width);
    if (offset < 0 || width <= 0 || height <= 0 || offset > length || stride * height > length - offset ||
        stride > INT32_MAX) {
        // The block is owned from the moment it is passed in, so a rejected block is freed here.
        MemoryManager::Free(block);
        return;
    }
    m_block = block;
    m_blockLength = length;
    m_pixels = block + offset;
    m_width = width;
    m_height = height;
    m_format = kBitmapFormat32;
    m_stride = static_cast<int32_t>(stride);
}

// The caller owns the returned bitmap.
TBitmap* TBitmap_New() { return new TBitmap(); }

// Defined here rather than with the stream so that the foundation library
// does not depend on the bitmap class.
TBitmap* CStream::ReadBitmap() {
    // A false flag means no bitmap was stored, so none is made.
    if (!ReadBoolean()) return nullptr;
    TBitmap* bitmap = TBitmap_New();
    // Data that does not inflate gives a bitmap without pixels.
    if (CStream* data = ZDecompressStream(this)) {
        bitmap->LoadFromStream(*data);
        delete data;
    }
    return bitmap;
}

void TBitmap::WritePng(const char* name) {
    const int32_t w = GetWidth(), h = GetHeight();
    uint8_t* row = nullptr;
    int32_t stride = 0;
    // If there is no block yet, Lock makes a zeroed one, so a bitmap that has only sizes writes
    // black pixels.
    Lock(0, &row, &stride);
    if (row != nullptr && w > 0 && h > 0) {
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        // Each row is copied as w x 4 bytes into a buffer without stride gaps, giving
        // write_png_file a packed w x h image.
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y) * static_cast<size_t>(w)], row + static_cast<size_t>(y) * stride,
                        static_cast<size_t>(w) * 4);
        write_png_file(name, pixels.data(), w, h);
    }
    // Unlock does nothing for TBitmap; it is called to match the Lock.
    Unlock(row);
}
