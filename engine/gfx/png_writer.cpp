/*
 * Encodes a block of 32-bit pixels as an 8-bit RGBA, non-interlaced PNG in memory, and writes such
 * an encoding to a file in the save area. PNG_Encode points libpng's rows straight into the
 * caller's pixels without copying. Encode drives libpng stage by stage, and Append collects the
 * output in a buffer that grows as needed. The caller of PNG_Encode frees the returned bytes.
 */
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "engine/data/file_parent_directory.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/image_codecs.h"

namespace {

constexpr const char* kPngWriterMemorySource = "Files/Graphics_API/Graphics_PNG";

// The encoded bytes, grown as libpng writes.
struct Output {
    uint8_t* bytes;
    uint64_t length;
    uint64_t capacity;
};

void Append(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<Output*>(png_get_io_ptr(png));
    if (out->length + count > out->capacity) {
        // Capacity starts at 4096 and doubles until the new bytes fit: with 4000 bytes held, a
        // 200-byte write grows a 4096-byte buffer to 8192.
        uint64_t capacity = out->capacity < 4096 ? 4096 : out->capacity;
        while (capacity < out->length + count) capacity *= 2;
        out->bytes = static_cast<uint8_t*>(MemoryManager::ReAlloc(out->bytes, capacity, kPngWriterMemorySource, __LINE__));
        out->capacity = capacity;
    }
    std::memcpy(out->bytes + out->length, data, count);
    out->length += count;
}

// Nothing to flush, since the output is only memory.
void Flush(png_structp) {}

// Each stage arms the error jump anew and names itself when libpng fails.
__attribute__((noinline)) bool Encode(png_structp png, png_infop info, Output* out, png_bytep* rows, int width,
                                      int height) {
    // Each setjmp replaces the previous one, so a failure jumps to the latest stage armed and
    // prints that stage's name.
    if (setjmp(png_jmpbuf(png)) != 0) {
        MainConsole->Output("[write_png_file] Error during init_io\n");
        return false;
    }
    png_set_write_fn(png, out, Append, Flush);
    if (setjmp(png_jmpbuf(png)) != 0) {
        MainConsole->Output("[write_png_file] Error during writing header\n");
        return false;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (setjmp(png_jmpbuf(png)) != 0) {
        MainConsole->Output("[write_png_file] Error during writing bytes");
        return false;
    }
    png_write_image(png, rows);
    if (setjmp(png_jmpbuf(png)) != 0) {
        MainConsole->Output("[write_png_file] Error during end of write");
        return false;
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

uint8_t* PNG_Encode(const uint32_t* pixels, int width, int height, int* length) {
    if (length) *length = 0;
    if (pixels == nullptr || width < 1 || height < 1 || width > kImageMaxSide || height > kImageMaxSide)
        return nullptr;
    // With no handlers given, libpng's default error handler reports the error and takes the jump
    // armed in Encode.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        MainConsole->Output("[write_png_file] png_create_write_struct failed\n");
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        MainConsole->Output("[write_png_file] png_create_info_struct failed\n");
        png_destroy_write_struct(&png, nullptr);
        return nullptr;
    }
    auto* rows = static_cast<png_bytep*>(
        MemoryManager::Alloc(static_cast<uint64_t>(height) * sizeof(png_bytep), kPngWriterMemorySource, __LINE__, false));
    for (int i = 0; i < height; ++i)
        rows[i] = reinterpret_cast<png_bytep>(const_cast<uint32_t*>(pixels + static_cast<size_t>(i) * width));
    Output out{nullptr, 0, 0};
    const bool ok = Encode(png, info, &out, rows, width, height);
    png_destroy_write_struct(&png, &info);
    MemoryManager::Free(rows);
    // The length goes back as an int, so encodings above INT32_MAX bytes are dropped.
    if (!ok || out.length > INT32_MAX) {
        if (out.bytes != nullptr) MemoryManager::Free(out.bytes);
        return nullptr;
    }
    if (length) *length = static_cast<int>(out.length);
    return out.bytes;
}

bool write_png_file(const char* name, const uint32_t* pixels, int width, int height) {
    char path[4096];
    if (name == nullptr || LoadSave_SaveAreaPath(path, sizeof path, name) != 0) return false;
    int length = 0;
    uint8_t* bytes = PNG_Encode(pixels, width, height, &length);
    if (bytes == nullptr) return false;
    // Parent directories are created before fopen, which would not create them.
    File_EnsureParentDirectory(path);
    bool ok = false;
    if (FILE* f = std::fopen(path, "wb")) {
        ok = std::fwrite(bytes, 1, static_cast<size_t>(length), f) == static_cast<size_t>(length);
        // A failed close counts as failure even when every byte was written.
        ok = std::fclose(f) == 0 && ok;
    }
    MemoryManager::Free(bytes);
    return ok;
}
