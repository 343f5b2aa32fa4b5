#include "engine/gfx/t_bitmap.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/foundation/stream.h"

namespace {

constexpr const char* kMemorySource = "Files/Platform/TBitmap";
// File header less its signature, and the 40-byte info header.
constexpr int64_t kHeaderBytes = 52;

uint32_t Load32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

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

int64_t BitsPerPixel(int32_t format) {
    switch (format) {
        case kBitmapFormat1: return 1;
        case kBitmapFormat4: return 4;
        case kBitmapFormat8: return 8;
        case kBitmapFormat15:
        case kBitmapFormat16: return 16;
        case kBitmapFormat24: return 24;
        default: return 32;
    }
}

// Bytes per row: the row's bits rounded up to whole 32-bit words, as BMP
// files pad every row.
int64_t StrideFor(int32_t format, int64_t width) { return (width * BitsPerPixel(format) + 31) / 32 * 4; }

}  // namespace

TBitmap::~TBitmap() { FreePixels(); }

void TBitmap::FreePixels() {
    if (m_block != nullptr) MemoryManager::Free(m_block);
    m_block = nullptr;
    m_pixels = nullptr;
    m_blockLength = 0;
}

void TBitmap::LoadFromStream(CStream& stream) {
    FreePixels();
    const int64_t length = stream.GetLength();
    if (stream.GetPosition() >= length) return;
    char signature[2] = {};
    if (stream.ReadBlock(signature, 2) != 2 || signature[0] != 'B' || signature[1] != 'M') return;
    stream.SetPosition(length);

    // Every size below comes from the file: the header must be whole and the
    // rows must lie inside the block.
    const int64_t blockLength = length - 2;
    if (blockLength < kHeaderBytes || blockLength > UINT32_MAX) return;
    const uint8_t* file = stream.GetData();
    const int64_t offset = static_cast<int64_t>(Load32(file + 2 + 8)) - 2;
    const int32_t width = static_cast<int32_t>(Load32(file + 2 + 16));
    const int32_t height = static_cast<int32_t>(Load32(file + 2 + 20));
    const int32_t format = FormatForBits(Load32(file + 2 + 26) & 0xFFFF);
    const int64_t stride = StrideFor(format, width);
    if (offset < 0 || width < 0 || height < 0 || stride > INT32_MAX) return;
    if (offset > blockLength || stride * height > blockLength - offset) return;

    auto* block =
        static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<uint64_t>(blockLength), kMemorySource, __LINE__, false));
    if (block == nullptr) return;
    std::memcpy(block, file + 2, static_cast<size_t>(blockLength));
    m_block = block;
    m_blockLength = static_cast<uint32_t>(blockLength);
    m_pixels = block + offset;
    m_width = width;
    m_height = height;
    m_format = format;
    m_stride = static_cast<int32_t>(stride);

    // The file stores the bottom row first.
    for (int64_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(m_pixels + top * stride, m_pixels + (top + 1) * stride, m_pixels + bottom * stride);
}

TBitmap* TBitmap_New() { return new TBitmap(); }

// Defined here rather than with the stream so that the foundation library
// does not depend on the bitmap class.
TBitmap* CStream::ReadBitmap() {
    if (!ReadBoolean()) return nullptr;
    TBitmap* bitmap = TBitmap_New();
    // Data that does not inflate gives a bitmap without pixels.
    if (CStream* data = ZDecompressStream(this)) {
        bitmap->LoadFromStream(*data);
        delete data;
    }
    return bitmap;
}
