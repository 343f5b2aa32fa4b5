/*
 * Builds one-frame 32-bit bitmap blocks from raw pixel words and hands out independent copies of
 * them as TBitmaps. BitmapLoader_FromPixels writes a little-endian header followed by the pixels.
 * The loader owns that block and frees it on destruction, and GetFrame copies the whole block into
 * each new TBitmap.
 */
#include "engine/gfx/bitmap_loader.h"

#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/gfx/t_bitmap.h"

namespace {

constexpr const char* kMemorySource = "Files/Platform/TBitmap";

void Store32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

BitmapLoader::~BitmapLoader() {
    if (m_block != nullptr) MemoryManager::Free(m_block);
}

TBitmap* BitmapLoader::GetFrame(int32_t index) const {
    // Any index in range yields a copy of the same whole block.
    if (index < 0 || index >= m_frames || m_block == nullptr) return nullptr;
    auto* copy = static_cast<uint8_t*>(MemoryManager::Alloc(m_length, kMemorySource, __LINE__, false));
    std::memcpy(copy, m_block, m_length);
    TBitmap* frame = TBitmap_New();
    frame->AttachBlock(copy, m_length);
    return frame;
}

BitmapLoader* BitmapLoader_FromPixels(const uint32_t* pixels, int32_t width, int32_t height) {
    if (pixels == nullptr || width < 1 || height < 1) return nullptr;
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    // Example: 32768 x 32768 gives exactly 2^32 pixel bytes, so with the header it no longer fits
    // 32 bits and null is returned.
    if (bytes + kBitmapHeaderBytes > UINT32_MAX) return nullptr;
    const auto length = static_cast<uint32_t>(bytes + kBitmapHeaderBytes);
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(length, kMemorySource, __LINE__, true));
    Store32(block + 8, kBitmapHeaderBytes);
    Store32(block + 12, 40);
    Store32(block + 16, static_cast<uint32_t>(width));
    Store32(block + 20, static_cast<uint32_t>(height));
    block[24] = 1;
    block[26] = 32;
    std::memcpy(block + kBitmapHeaderBytes, pixels, bytes);
    return new BitmapLoader(block, length, 1);
}
