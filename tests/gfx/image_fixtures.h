// Small images encoded in memory for the decoder tests, written with the
// codec libraries themselves.
#pragma once

#include <gif_lib.h>
#include <png.h>

#include <cstdio>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace image_fixtures {

// A PNG of the colour type and bit depth; samples are the raw row bytes.
// For palette images, palette is RGB triples and alpha the tRNS entries.
inline std::vector<uint8_t> Png(int width, int height, int colourType, int bitDepth, const std::vector<uint8_t>& rows,
                                const std::vector<uint8_t>& palette = {}, const std::vector<uint8_t>& alpha = {}) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, bitDepth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    for (size_t i = 0; i + 2 < palette.size(); i += 3) colours.push_back({palette[i], palette[i + 1], palette[i + 2]});
    if (!colours.empty()) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    if (!alpha.empty())
        png_set_tRNS(png, info, const_cast<png_bytep>(alpha.data()), static_cast<int>(alpha.size()), nullptr);
    png_write_info(png, info);
    const size_t rowBytes = rows.size() / static_cast<size_t>(height);
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rows.data() + y * rowBytes));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A baseline JPEG of 1 (grey) or 3 (RGB) components at full quality.
inline std::vector<uint8_t> Jpeg(int width, int height, int components, const std::vector<uint8_t>& samples) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + info.next_scanline * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

// A GIF of one image with a global colour map of `colours` (RGB triples,
// a power of two of them), placed at (left, top) on a screen of the given
// size; transparent >= 0 adds a graphics-control block marking that index.
inline std::vector<uint8_t> Gif(int screenWidth, int screenHeight, int left, int top, int width, int height,
                                const std::vector<uint8_t>& colours, const std::vector<uint8_t>& indices,
                                int transparent = -1, bool interlace = false) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* g, const GifByteType* data, int n) {
            auto* v = static_cast<std::vector<uint8_t>*>(g->UserData);
            v->insert(v->end(), data, data + n);
            return n;
        },
        &error);
    const int count = static_cast<int>(colours.size() / 3);
    std::vector<GifColorType> entries(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) entries[i] = {colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]};
    ColorMapObject* map = GifMakeMapObject(count, entries.data());
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map);
    if (transparent >= 0) {
        const GifByteType block[4] = {1, 0, 0, static_cast<GifByteType>(transparent)};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
    }
    EGifPutImageDesc(gif, left, top, width, height, interlace, nullptr);
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    if (!interlace) {
        for (int y = 0; y < height; ++y) {
            std::memcpy(line.data(), indices.data() + y * width, static_cast<size_t>(width));
            EGifPutLine(gif, line.data(), width);
        }
    } else {
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < height; y += step[pass]) {
                std::memcpy(line.data(), indices.data() + y * width, static_cast<size_t>(width));
                EGifPutLine(gif, line.data(), width);
            }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// A 24-bit BMP file, rows given top first (the file stores them bottom first,
// each padded to a whole number of 32-bit words).
inline std::vector<uint8_t> Bmp24(int width, int height, const std::vector<uint8_t>& topFirstRows) {
    const int stride = width * 3;
    const int fileStride = (stride + 3) / 4 * 4;
    std::vector<uint8_t> b(54 + static_cast<size_t>(fileStride) * height, 0);
    for (int y = 0; y < height; ++y)
        std::memcpy(b.data() + 54 + (height - 1 - y) * fileStride, topFirstRows.data() + y * stride,
                    static_cast<size_t>(stride));
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[28] = 24;
    return b;
}

}  // namespace image_fixtures
