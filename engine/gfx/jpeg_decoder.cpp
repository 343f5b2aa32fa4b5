/*
 * Decodes a JPEG held in memory into a block of 32-bit pixels through libjpeg, with library errors
 * turned into a longjmp back to JPEG_Decode. JPEG_Decode arms the jump and creates the
 * decompressor. Decode then reads the header, checks the size limits, allocates a scanline buffer
 * and the output block, and converts each scanline. Afterwards JPEG_Decode destroys the
 * decompressor and frees the scanline buffer on every path, keeping the output block only on
 * success; the caller owns what is returned.
 */
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/gfx/image_codecs.h"

namespace {

constexpr const char* kJpegDecoderMemorySource = "Files/Graphics_API/JPEG_Main";

// The library's errors come back here instead of ending the process.
struct ErrorManager {
    // Must stay the first member: ErrorExit casts the library's err pointer, which points at base,
    // back to the whole ErrorManager.
    jpeg_error_mgr base;
    jmp_buf escape;
};

// Never returns to libjpeg: the jump lands at the setjmp in JPEG_Decode with a non-zero value, so
// ok stays false.
void ErrorExit(j_common_ptr info) { longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1); }
void OutputMessage(j_common_ptr) {}

// The decode itself; everything it allocates is in *row and *result so that
// the caller can free it after an error jump (kept out of line so that those
// stores are in memory when the jump comes).
__attribute__((noinline)) bool Decode(jpeg_decompress_struct* info, const uint8_t* data, int length, uint8_t** row, uint32_t** result,
            int* width, int* height) {
    jpeg_mem_src(info, data, static_cast<unsigned long>(length));
    // FALSE lets a tables-only stream through, and the loop reads on past any such blocks until it
    // reaches a real image header or a failure.
    int header = jpeg_read_header(info, FALSE);
    while (header == JPEG_HEADER_TABLES_ONLY) header = jpeg_read_header(info, FALSE);
    if (header != JPEG_HEADER_OK) return false;
    if (info->image_width > static_cast<JDIMENSION>(kImageMaxSide) ||
        info->image_height > static_cast<JDIMENSION>(kImageMaxSide) ||
        static_cast<int64_t>(info->image_width) * info->image_height > kImageMaxPixels)
        return false;
    if (!jpeg_start_decompress(info)) return false;
    const int w = static_cast<int>(info->output_width);
    const int h = static_cast<int>(info->output_height);
    const int components = info->output_components;
    if (w < 1 || h < 1) return false;
    *row = static_cast<uint8_t*>(
        MemoryManager::Alloc(static_cast<uint64_t>(w) * (components > 0 ? components : 1), kJpegDecoderMemorySource, __LINE__,
                             true));
    *result = static_cast<uint32_t*>(
        MemoryManager::Alloc(static_cast<uint64_t>(w) * h * 4, kJpegDecoderMemorySource, __LINE__, true));
    uint32_t* out = *result;
    while (info->output_scanline < info->output_height) {
        JSAMPROW rows[1] = {*row};
        if (jpeg_read_scanlines(info, rows, 1) != 1) return false;
        const uint8_t* p = *row;
        for (int x = 0; x < w; ++x, ++out) {
            switch (components) {
                // Grey is copied into all three colour bytes with alpha 0xFF, so 0x80 becomes
                // 0xFF808080; RGB packs the first sample into the low byte.
                case 1: *out = p[x] | p[x] << 8 | p[x] << 16 | 0xFF000000u; break;
                case 3:
                    *out = p[3 * x] | p[3 * x + 1] << 8 | static_cast<uint32_t>(p[3 * x + 2]) << 16 | 0xFF000000u;
                    break;
                case 4: std::memcpy(out, p + 4 * x, 4); break;
                default: break;
            }
        }
    }
    jpeg_finish_decompress(info);
    *width = w;
    *height = h;
    return true;
}

}  // namespace

uint32_t* JPEG_Decode(const uint8_t* data, int length, int* width, int* height) {
    if (data == nullptr || length <= 0) return nullptr;
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.output_message = OutputMessage;
    uint8_t* row = nullptr;
    uint32_t* result = nullptr;
    int w = 0, h = 0;
    // volatile so that the value written before a jump is still read correctly after setjmp
    // returns a second time.
    volatile bool ok = false;
    if (setjmp(errors.escape) == 0) {
        jpeg_create_decompress(&info);
        ok = Decode(&info, data, length, &row, &result, &w, &h);
    }
    jpeg_destroy_decompress(&info);
    if (row != nullptr) MemoryManager::Free(row);
    if (!ok) {
        if (result != nullptr) MemoryManager::Free(result);
        return nullptr;
    }
    if (width) *width = w;
    if (height) *height = h;
    return result;
}
