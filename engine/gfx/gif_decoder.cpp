/*
 * Decodes a GIF held in memory into a screen-sized buffer of 32-bit pixels (red in the low byte,
 * alpha in the high byte), keeping only the first image. GIF_Decode opens giflib over a Source
 * whose cursor ReadFromMemory advances, and rejects screens past kImageMaxSide or kImageMaxPixels.
 * It then allocates the zeroed screen and hands it to ReadFirstImage, which walks the records,
 * takes the transparent index from a graphics control extension and paints the image's rows onto
 * the screen. After opening, the decoder is closed on every path, and the screen is freed on
 * failure.
 */
#include <gif_lib.h>

#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/gfx/image_codecs.h"

namespace {

constexpr const char* kGifDecoderMemorySource = "Files/Graphics_API/Graphics_GIF";

// The read position over the input bytes; giflib hands it back to ReadFromMemory as UserData.
struct Source {
    const uint8_t* data;
    int length;
    int cursor;
};

// Copies what is left of the data, never more: giflib sees a short read.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* source = static_cast<Source*>(gif->UserData);
    // For example, with length 10, cursor 8 and count 5, only 2 bytes are copied and the cursor
    // ends at 10.
    const int left = source->length - source->cursor;
    if (count > left) count = left;
    if (count <= 0) return 0;
    std::memcpy(out, source->data + source->cursor, static_cast<size_t>(count));
    source->cursor += count;
    return count;
}

// Skips the sub-blocks of an extension; false on a read error.
bool SkipExtension(GifFileType* gif, GifByteType* block) {
    // DGifGetExtensionNext sets block to null after the last sub-block, which ends the loop.
    while (block != nullptr)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    return true;
}

// Reads the first image onto the screen-sized buffer: the image's pixels at
// its place on the screen, clipped to the screen; indices past the colour
// map and pixels outside the image stay 0 (transparent black).
bool ReadFirstImage(GifFileType* gif, uint32_t* screen, int screenWidth, int screenHeight) {
    int transparent = -1;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) return false;
        if (record == TERMINATE_RECORD_TYPE) return true;  // no image: the zeroed screen
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
            // In a graphics control block, block[0] is the byte count (4), bit 0 of block[1] is
            // the transparency flag and block[4] is the transparent index; a later control block
            // before the image overwrites an earlier one.
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] == 4 && (block[1] & 1) != 0)
                transparent = block[4];
            if (!SkipExtension(gif, block)) return false;
            continue;
        }
        // Any record other than an extension, an image or the end counts as a failure.
        if (record != IMAGE_DESC_RECORD_TYPE) return false;
        if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
        const GifImageDesc& desc = gif->Image;
        // The image's own map wins over the global one; with neither, the rows are still read but
        // nothing is painted.
        const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
        const int w = desc.Width, h = desc.Height;
        // Only the image's size is checked; Left and Top may place it partly off the screen, and
        // each pixel is clipped below.
        if (w < 1 || h < 1 || w > kImageMaxSide || h > kImageMaxSide) return false;
        GifPixelType* line =
            static_cast<GifPixelType*>(MemoryManager::Alloc(static_cast<uint64_t>(w), kGifDecoderMemorySource, __LINE__, true));
        // Interlaced images arrive in four passes of rows.
        static const int kStart[4] = {0, 4, 2, 1};
        // For h = 5 the rows come in the order 0, 4, 2, 1, 3.
        static const int kStep[4] = {8, 8, 4, 2};
        const int passes = desc.Interlace ? 4 : 1;
        bool ok = true;
        for (int pass = 0; pass < passes && ok; ++pass) {
            const int start = desc.Interlace ? kStart[pass] : 0;
            const int step = desc.Interlace ? kStep[pass] : 1;
            for (int y = start; y < h && ok; y += step) {
                // A failed row clears ok, which also stops the pass loop; the line buffer is still
                // freed below.
                if (DGifGetLine(gif, line, w) == GIF_ERROR) {
                    ok = false;
                    break;
                }
                const int sy = desc.Top + y;
                // The row has already been read, so skipping it here keeps the decoder in step
                // with the next row.
                if (map == nullptr || sy < 0 || sy >= screenHeight) continue;
                for (int x = 0; x < w; ++x) {
                    const int sx = desc.Left + x;
                    const int k = line[x];
                    if (sx < 0 || sx >= screenWidth || k >= map->ColorCount) continue;
                    const GifColorType& c = map->Colors[k];
                    // Red 10, green 20, blue 30, opaque, gives 0xFF1E140A; the transparent index
                    // keeps its colour but gets alpha 0.
                    screen[static_cast<size_t>(sy) * screenWidth + sx] =
                        c.Red | c.Green << 8 | static_cast<uint32_t>(c.Blue) << 16 | (k == transparent ? 0u : 0xFF000000u);
                }
            }
        }
        MemoryManager::Free(line);
        return ok;
    }
}

}  // namespace

// On success, it returns w * h pixels from MemoryManager::Alloc and sets width and height;
// otherwise it returns null and leaves both untouched.
uint32_t* GIF_Decode(const uint8_t* data, int length, int* width, int* height) {
    if (data == nullptr || length <= 0) return nullptr;
    Source source{data, length, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, ReadFromMemory, &error);
    if (gif == nullptr) return nullptr;
    const int w = gif->SWidth, h = gif->SHeight;
    // The area is multiplied in 64 bits, so two large sides cannot overflow before the comparison.
    if (w < 1 || h < 1 || w > kImageMaxSide || h > kImageMaxSide ||
        static_cast<int64_t>(w) * h > kImageMaxPixels) {
        DGifCloseFile(gif, &error);
        return nullptr;
    }
    auto* screen = static_cast<uint32_t*>(
        MemoryManager::Alloc(static_cast<uint64_t>(w) * h * 4, kGifDecoderMemorySource, __LINE__, true));
    const bool ok = ReadFirstImage(gif, screen, w, h);
    DGifCloseFile(gif, &error);
    if (!ok) {
        MemoryManager::Free(screen);
        return nullptr;
    }
    // Either out-pointer may be null.
    if (width) *width = w;
    if (height) *height = h;
    return screen;
}
