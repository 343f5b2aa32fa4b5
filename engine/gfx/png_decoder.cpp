/*
 * Decodes PNG data held in memory into 8-bit RGBA pixels through libpng, and answers header-only
 * size queries. A PngReadState carries the source bytes, the read cursor, the libpng structures
 * and the pixel and row blocks. Open builds the libpng side, ReadPNG adds the transforms and reads
 * the image, and Release frees whatever a state holds. PNG_Decode keeps its result in the single
 * held state s_Held, so the pointer it returns lives until the next PNG_Decode or PNG_FreeDecoded,
 * while PNG_DecodeQuietly hands its block to the caller. The shared texture scale drives
 * PNG_ScaleDown, which halves images with a 2 x 2 box average.
 */
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/image_codecs.h"

namespace {
// Read by PNG_ScaleDown: a value of 4 halves an image twice, 2 or 3 halve it once, and 1 or less
// leaves it alone.
int32_t s_TextureScaleNow = 1;
}  // namespace

int32_t Texture_Scale() { return s_TextureScaleNow; }
void Texture_SetScale(int32_t value) { s_TextureScaleNow = value; }

namespace {

constexpr const char* kPngDecoderMemorySource = "Files/Graphics_API/Graphics_PNG";

// One decode in progress or held.
struct PngReadState {
    bool error;
    const uint8_t* data;
    int32_t length;
    int32_t cursor;
    int32_t width, height;
    png_structp read;
    png_infop info;
    png_infop endInfo;
    uint8_t* pixels;
    png_bytep* rows;
};

// The state behind PNG_Decode's last answer; its pixels are what that call returned.
PngReadState* s_Held = nullptr;

// Copies from the data and never past its end: a short read is a libpng error.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    // The check is on the bytes left, so with length 100 and cursor 96 a request for 8 raises a
    // libpng error, which jumps to the armed setjmp.
    if (count > static_cast<png_size_t>(state->length - state->cursor)) png_error(png, "read past the end of the data");
    std::memcpy(out, state->data + state->cursor, count);
    state->cursor += static_cast<int32_t>(count);
}

// libpng's own messages, in its own words, on the main console.
[[noreturn]] void ReportError(png_structp png, png_const_charp message) {
    MainConsole->Output("libpng error: %s\n", message != nullptr ? message : "");
    png_longjmp(png, 1);
}

void ReportWarning(png_structp, png_const_charp message) {
    MainConsole->Output("libpng warning: %s\n", message != nullptr ? message : "");
}

// Decodes off the main thread say nothing: a failure there is decoded
// again, and reported, on the main thread.
[[noreturn]] void FailQuietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void WarnQuietly(png_structp, png_const_charp) {}

// Each field is tested before it is freed, so a state that failed part way through Open or ReadPNG
// is released the same way as a complete one.
void Release(PngReadState* state) {
    if (state == nullptr) return;
    if (state->read != nullptr) png_destroy_read_struct(&state->read, &state->info, &state->endInfo);
    if (state->pixels != nullptr) MemoryManager::Free(state->pixels);
    if (state->rows != nullptr) MemoryManager::Free(state->rows);
    MemoryManager::Free(state);
}

// Steps shared by the full decode and the header query: signature, the
// libpng structures, the read callback and the header. False on failure; the
// caller arms setjmp before png_read_info runs.
bool Open(PngReadState* state, bool quiet = false) {
    if (state->length < 8 || png_sig_cmp(state->data, 0, 8) != 0) {
        if (!quiet) MainConsole->Output("Not a PNG\n");
        return false;
    }
    state->read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet ? FailQuietly : ReportError,
                                         quiet ? WarnQuietly : ReportWarning);
    if (state->read == nullptr) return false;
    state->info = png_create_info_struct(state->read);
    state->endInfo = state->info != nullptr ? png_create_info_struct(state->read) : nullptr;
    if (state->info == nullptr || state->endInfo == nullptr) return false;
    // Larger sides make libpng fail inside png_read_info rather than reach the allocations below.
    png_set_user_limits(state->read, kImageMaxSide, kImageMaxSide);
    // png_sig_cmp already checked the eight signature bytes; png_set_sig_bytes tells libpng they
    // are consumed, and the cursor starts after them.
    state->cursor = 8;
    png_set_read_fn(state->read, state, ReadFromMemory);
    png_set_sig_bytes(state->read, 8);
    return true;
}

// The full decode into 8-bit RGBA rows.
bool ReadPNG(PngReadState* state, bool quiet = false) {
    if (!Open(state, quiet)) return false;
    // A libpng error anywhere below returns here with false; pixels and rows already allocated
    // stay in the state for Release.
    if (setjmp(png_jmpbuf(state->read)) != 0) return false;
    png_read_info(state->read, state->info);
    const int depth = png_get_bit_depth(state->read, state->info);
    const int type = png_get_color_type(state->read, state->info);
    bool paletteAlpha = false;
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_bytep alpha = nullptr;
        int count = 0;
        png_color_16p colour = nullptr;
        // Only a palette without transparency entries gets the 0xFF filler below.
        paletteAlpha = png_get_tRNS(state->read, state->info, &alpha, &count, &colour) != 0 && count > 0;
    }
    // Samples of 16 bits become 8; grey below 8 bits is widened first.
    if (depth == 16) png_set_strip_16(state->read);
    if ((type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) && depth < 8)
        png_set_expand_gray_1_2_4_to_8(state->read);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(state->read);
    // An opaque 0xFF fourth byte is added where the type has no alpha of its own. A 2-bit grey
    // image ends as four 8-bit channels after widening, the RGB copy and this filler, while grey
    // with alpha needs only the RGB copy.
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_RGB || (type == PNG_COLOR_TYPE_PALETTE && !paletteAlpha))
        png_set_add_alpha(state->read, 0xFF, PNG_FILLER_AFTER);
    png_uint_32 w = 0, h = 0;
    int ihdrDepth = 0, ihdrType = 0;
    png_get_IHDR(state->read, state->info, &w, &h, &ihdrDepth, &ihdrType, nullptr, nullptr, nullptr);
    // The area is checked in 64 bits, since each side alone can pass the user limits while their
    // product still exceeds kImageMaxPixels.
    if (static_cast<int64_t>(w) * h > kImageMaxPixels) png_error(state->read, "image too large");
    state->width = static_cast<int32_t>(w);
    state->height = static_cast<int32_t>(h);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(state->read);
    png_set_interlace_handling(state->read);
    png_read_update_info(state->read, state->info);
    const png_size_t rowBytes = png_get_rowbytes(state->read, state->info);
    // Every caller takes 4 bytes a pixel.
    if (rowBytes != static_cast<png_size_t>(w) * 4) png_error(state->read, "unexpected row layout");
    // Not cleared: png_read_image writes every byte of every row, and a
    // decode that fails on the way drops the block unread.
    state->pixels = static_cast<uint8_t*>(
        MemoryManager::Alloc(static_cast<uint64_t>(rowBytes) * h, kPngDecoderMemorySource, __LINE__, false));
    state->rows = static_cast<png_bytep*>(
        MemoryManager::Alloc(static_cast<uint64_t>(h) * sizeof(png_bytep), kPngDecoderMemorySource, __LINE__, false));
    for (png_uint_32 i = 0; i < h; ++i) state->rows[i] = state->pixels + static_cast<size_t>(i) * rowBytes;
    png_read_image(state->read, state->rows);
    return true;
}

// Release treats read, info, endInfo, pixels and rows as unset when null, so those fields must
// start null.
PngReadState* NewState(const uint8_t* data, int length) {
    auto* state =
        static_cast<PngReadState*>(MemoryManager::Alloc(sizeof(PngReadState), kPngDecoderMemorySource, __LINE__, true));
    state->data = data;
    state->length = length;
    return state;
}

}  // namespace

uint32_t* PNG_Decode(const uint8_t* data, int length, int* width, int* height, bool allowScale) {
    // Frees the previous held decode first, so any pointer an earlier PNG_Decode returned is no
    // longer valid.
    PNG_FreeDecoded();
    if (width) *width = -1;
    if (height) *height = -1;
    if (data == nullptr || length <= 0) return nullptr;
    PngReadState* state = NewState(data, length);
    if (!ReadPNG(state)) {
        MainConsole->Output("ReadPNG :: a PNG error occured\n");
        Release(state);
        return nullptr;
    }
    s_Held = state;
    // Scaling runs in place on the held block and updates the held sizes, so the sizes reported
    // are the scaled ones.
    if (allowScale) PNG_ScaleDown(reinterpret_cast<uint32_t*>(state->pixels), &state->width, &state->height);
    if (width) *width = state->width;
    if (height) *height = state->height;
    return reinterpret_cast<uint32_t*>(state->pixels);
}

uint32_t* PNG_DecodeQuietly(const uint8_t* data, int length, int* width, int* height) {
    if (data == nullptr || length <= 0) return nullptr;
    PngReadState* state = NewState(data, length);
    uint32_t* pixels = nullptr;
    if (ReadPNG(state, true)) {
        pixels = reinterpret_cast<uint32_t*>(state->pixels);
        // Taking pixels out of the state keeps Release from freeing them; the caller owns the
        // block, and s_Held is left alone.
        state->pixels = nullptr;
        *width = state->width;
        *height = state->height;
    }
    Release(state);
    return pixels;
}

void PNG_ScaleDown(uint32_t* pixels, int32_t* width, int32_t* height) {
    // s halves on each pass: a scale of 4 turns 256 x 256 into 64 x 64 in two passes. The loop
    // also stops once either side is below 2.
    for (int32_t s = s_TextureScaleNow; s >= 2 && *width >= 2 && *height >= 2; s /= 2) {
        Texture_BoxResample(*width / 2, *height / 2, pixels, *width, *height, pixels);
        *width /= 2;
        *height /= 2;
    }
}

void PNG_FreeDecoded() {
    Release(s_Held);
    s_Held = nullptr;
}

bool PNG_ReadSize(const uint8_t* data, int length, int* width, int* height) {
    if (data == nullptr || length <= 0) return false;
    PngReadState* state = NewState(data, length);
    bool ok = false;
    // Only the header is read, and the side limits set in Open still apply there.
    if (Open(state)) {
        if (setjmp(png_jmpbuf(state->read)) == 0) {
            png_read_info(state->read, state->info);
            if (width) *width = static_cast<int>(png_get_image_width(state->read, state->info));
            if (height) *height = static_cast<int>(png_get_image_height(state->read, state->info));
            ok = true;
        }
    }
    if (!ok) MainConsole->Output("getTextureInfo :: a PNG error occured\n");
    Release(state);
    return ok;
}

void Texture_BoxResample(int dstWidth, int dstHeight, uint32_t* dst, int srcWidth, int srcHeight,
                         const uint32_t* src) {
    if (dstWidth < 1 || dstHeight < 1 || srcWidth < 1 || srcHeight < 1) return;
    // The steps are 16.16 fixed point through the source: 256 source columns into 128 give a step
    // of 2 << 16, so destination column j samples from source column 2j.
    const int32_t xStep = (srcWidth << 16) / dstWidth;
    const int32_t yStep = (srcHeight << 16) / dstHeight;
    int32_t yFixed = 0;
    for (int i = 0; i < dstHeight; ++i, yFixed += yStep) {
        const int sy = yFixed >> 16;
        // The 2 x 2 block stays inside the source at its last row and column.
        const int sy1 = sy + 1 < srcHeight ? sy + 1 : sy;
        int32_t xFixed = 0;
        for (int j = 0; j < dstWidth; ++j, xFixed += xStep) {
            const int sx = xFixed >> 16;
            const int sx1 = sx + 1 < srcWidth ? sx + 1 : sx;
            const uint32_t a = src[sy * srcWidth + sx], b = src[sy * srcWidth + sx1];
            const uint32_t c = src[sy1 * srcWidth + sx], d = src[sy1 * srcWidth + sx1];
            uint32_t out = 0;
            // Each 8-bit channel is summed on its own, to at most 1020, and divided by four with
            // truncation, so 255, 255, 255 and 254 give 254.
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) +
                                     ((d >> shift) & 0xFF);
                out |= (sum >> 2) << shift;
            }
            dst[i * dstWidth + j] = out;
        }
    }
}
