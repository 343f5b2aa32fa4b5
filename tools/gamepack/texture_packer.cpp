/*
 * Turns PNG bytes into RGBA images through libpng's simplified API, encodes them back, and packs
 * images onto texture pages. PackImages sorts the images by height and fills pages shelf by shelf.
 * It then copies each image into its place and appends one entry per image and one PNG texture per
 * page to the TextureSetDesc. Entry page numbers are offset by the textures already in the set, so
 * several packs can add to one set.
 */
#include "tools/gamepack/texture_packer.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>

namespace gamepack {

uint32_t RgbaImage::Pixel(int32_t x, int32_t y) const {
    uint32_t v;
    // The caller must pass x and y inside the image; the four bytes at (y * width + x) * 4 are
    // read into one word in host byte order.
    std::memcpy(&v, pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4,
                4);
    return v;
}

bool DecodePng(const std::vector<uint8_t>& data, RgbaImage* image, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    // Reads only the header, so width and height are known before the buffer is sized.
    if (!png_image_begin_read_from_memory(&png, data.data(), data.size())) {
        *error = png.message;
        return false;
    }
    // Asking for RGBA before finishing makes libpng convert any PNG to 4 bytes per pixel.
    png.format = PNG_FORMAT_RGBA;
    image->width = static_cast<int32_t>(png.width);
    image->height = static_cast<int32_t>(png.height);
    // The buffer is sized for that format, and a row stride of 0 means tightly packed rows.
    image->pixels.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, image->pixels.data(), 0, nullptr)) {
        *error = png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, RgbaImage* image, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    // Reads the whole file into memory for DecodePng.
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!DecodePng(data, image, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

std::vector<uint8_t> EncodePng(const RgbaImage& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first pass only measures the size; any failure answers an empty vector.
    if (!png_image_write_get_memory_size(png, size, 0, image.pixels.data(), 0, nullptr)) return {};
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

namespace {

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
int32_t Up4(int32_t v) { return (v + 3) & ~3; }

}  // namespace

std::vector<int32_t> PackImages(const std::vector<RgbaImage>& images, int32_t pageSize, TextureSetDesc* set,
                                int32_t gutter) {
    std::vector<size_t> order(images.size());
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps images of equal height in their input order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return images[a].height > images[b].height; });
    struct Place {
        int32_t page = -1, x = 0, y = 0;
    };
    std::vector<Place> places(images.size());
    std::vector<int32_t> pageHeights;  // used height of each page
    int32_t x = 0, y = 0, shelf = 0, page = -1;
    for (size_t i : order) {
        const RgbaImage& img = images[i];
        if (img.width > pageSize || img.height > pageSize) return {};
        // Starts a new shelf when the image would cross the right edge, and also for the very
        // first image.
        if (page < 0 || x + img.width > pageSize) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        // Opens a new page when the shelf would cross the bottom; with pageSize 64, two 40x30
        // images go to (0,0) and, on the next shelf, to (0,32).
        if (page < 0 || y + img.height > pageSize) {
            pageHeights.push_back(0);
            page = static_cast<int32_t>(pageHeights.size()) - 1;
            x = y = shelf = 0;
        }
        places[i] = Place{page, x, y};
        // The gutter is added and then rounded up to 4, so every x and y stays a multiple of 4.
        x += Up4(img.width + gutter);
        shelf = std::max(shelf, Up4(img.height + gutter));
        // The used height follows the image's bottom edge, not counting the gutter.
        pageHeights[static_cast<size_t>(page)] = std::max(pageHeights[static_cast<size_t>(page)], y + img.height);
    }
    // New pages are numbered after the textures already in the set.
    const int32_t firstPage = static_cast<int32_t>(set->textures.size());
    // Pages are as tall as their shelves need.
    std::vector<RgbaImage> pages(pageHeights.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        pages[i].width = pageSize;
        // Page height is rounded up to 4 and is never below 4.
        pages[i].height = std::max(4, Up4(pageHeights[i]));
        pages[i].pixels.assign(static_cast<size_t>(pageSize) * static_cast<size_t>(pages[i].height) * 4, 0);
    }
    std::vector<int32_t> entryOf(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const RgbaImage& img = images[i];
        const Place& at = places[i];
        RgbaImage& p = pages[static_cast<size_t>(at.page)];
        for (int32_t row = 0; row < img.height; ++row)
            std::memcpy(p.pixels.data() + ((static_cast<size_t>(at.y + row) * pageSize) + at.x) * 4,
                        img.pixels.data() + static_cast<size_t>(row) * img.width * 4, static_cast<size_t>(img.width) * 4);
        TexturePageEntryDesc e;
        e.x = static_cast<int16_t>(at.x);
        e.y = static_cast<int16_t>(at.y);
        e.width = e.cropWidth = e.fullWidth = static_cast<int16_t>(img.width);
        e.height = e.cropHeight = e.fullHeight = static_cast<int16_t>(img.height);
        e.page = static_cast<int16_t>(firstPage + at.page);
        // Entries are appended in input order, not packing order, so entryOf[i] belongs to
        // images[i].
        entryOf[i] = static_cast<int32_t>(set->entries.size());
        set->entries.push_back(e);
    }
    for (const RgbaImage& p : pages) {
        TextureDesc t;
        t.image = EncodePng(p);
        set->textures.push_back(std::move(t));
    }
    return entryOf;
}

}  // namespace gamepack
