/*
 * Holds an image as rows of 32-bit words, low byte first with alpha in the top byte. It builds the
 * image from blank fills, copies, crops, streams, TBitmaps and drawn gradients. Every Init call
 * starts by clearing, and Allocate is the only place that marks the object valid, so a failed step
 * leaves an invalid empty image. Loading from a TBitmap can then run Passes, which removes the key
 * colour, bleeds colour into the cleared pixels and optionally fades edges, in that order. The
 * image goes back out as 24- or 32-bit TBitmaps.
 */
#include "engine/gfx/c_bitmap32.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/foundation/stream.h"
#include "engine/gfx/t_bitmap.h"

namespace {

constexpr const char* kCBitmap32MemorySource = "Files/Graphics/Graphics_Bitmap32";
// The largest image held: its byte length must fit the signed length field.
constexpr int64_t kMaxBytes = INT32_MAX;

// Any non-zero alpha counts as opaque; only alpha 0 is see-through for the passes below.
bool Opaque(uint32_t word) { return (word >> 24) != 0; }

}  // namespace

CBitmap32::~CBitmap32() { Clear(); }

// Leaves an invalid 0 x 0 image with no buffer; Allocate and each Init start here.
void CBitmap32::Clear() {
    if (m_data.words != nullptr) MemoryManager::Free(m_data.words);
    m_data = PixelData{};
    m_valid = false;
    m_width = m_height = 0;
}

bool CBitmap32::Allocate(int32_t width, int32_t height) {
    Clear();
    if (width < 0 || height < 0) return false;
    // Mended: for two sides near the top of the int range the byte count
    // overflowed (to a negative number, which passed the limit).
    const int64_t pixels = static_cast<int64_t>(width) * height;
    // Checking the pixel count against a quarter of the limit keeps the byte count within int32.
    // Example: 46341 x 46341 is 2147488281 pixels, over 536870911, so false is returned.
    if (pixels > kMaxBytes / 4) return false;
    const int64_t bytes = pixels * 4;
    m_width = width;
    m_height = height;
    m_data.length = static_cast<int32_t>(bytes);
    // A zero side still makes a valid image, with a null buffer and length 0.
    m_data.words = bytes > 0 ? static_cast<uint32_t*>(
                                   MemoryManager::Alloc(static_cast<uint64_t>(bytes), kCBitmap32MemorySource, __LINE__, true))
                             : nullptr;
    m_valid = true;
    return true;
}

void CBitmap32::InitBlank(int32_t width, int32_t height, uint32_t colour) {
    // Sides below 1 become 1. The colour's low byte moves to bits 16-23 and its bits 16-23 to the
    // low byte, so 0x0000FF fills with 0xFFFF0000; alpha is always 255.
    if (!Allocate(std::max(width, 1), std::max(height, 1))) return;
    const uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    const uint32_t word = 0xFF000000u | red << 16 | green << 8 | blue;
    std::fill(m_data.words, m_data.words + static_cast<size_t>(m_width) * m_height, word);
}

void CBitmap32::InitCopy(const CBitmap32& other) {
    // Copying from itself is refused because Clear would free the source buffer before it is read.
    if (&other == this) return;
    Clear();
    if (!other.m_valid) return;
    if (!Allocate(other.m_width, other.m_height)) return;
    if (m_data.length > 0) std::memcpy(m_data.words, other.m_data.words, static_cast<size_t>(m_data.length));
}

void CBitmap32::InitSub(const CBitmap32& source, int32_t x, int32_t y, int32_t width, int32_t height) {
    // As in InitCopy, this image as its own source would be freed by Clear before reading.
    if (&source == this) return;
    Clear();
    if (!source.m_valid || x < 0 || y < 0 || width < 0 || height < 0) return;
    // Sums are taken in 64 bits so a large x or width cannot wrap. Example: a 10-wide source with
    // x = 8 and width 3 needs 11 columns, so the call is refused and this image stays invalid.
    if (static_cast<int64_t>(x) + width > source.m_width || static_cast<int64_t>(y) + height > source.m_height)
        return;
    if (!Allocate(width, height)) return;
    // Each destination row is width words, taken from source row y + row starting at column x.
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(m_data.words + static_cast<size_t>(row) * width,
                    source.m_data.words + static_cast<size_t>(y + row) * source.m_width + x,
                    static_cast<size_t>(width) * 4);
}

void CBitmap32::InitFromStream(CStream& stream) {
    Clear();
    // Version 800 stores width, height and a raw pixel sub-stream. Version 540 stores a flag (0
    // means no image), width, height and a compressed block. Any other version leaves the image
    // invalid.
    const int32_t version = stream.ReadInt32();
    if (version == 800) {
        const int32_t width = stream.ReadInt32();
        const int32_t height = stream.ReadInt32();
        CStream* block = stream.ReadSubStream();
        if (Allocate(width, height) && block != nullptr) {
            // At most the buffer's length is copied; a shorter block leaves the remaining pixels
            // untouched.
            const int64_t n = std::min<int64_t>(block->GetLength(), m_data.length);
            if (n > 0) std::memcpy(m_data.words, block->GetData(), static_cast<size_t>(n));
        }
        // The sub-stream is deleted whether or not it was used.
        delete block;
    } else if (version == 540) {
        if (stream.ReadInt32() == 0) return;
        const int32_t width = stream.ReadInt32();
        const int32_t height = stream.ReadInt32();
        if (!Allocate(width, height)) return;
        // A block that does not inflate leaves the pixels zeroed.
        if (CStream* block = ZDecompressStream(&stream)) {
            const int64_t n = std::min<int64_t>(block->GetLength(), m_data.length);
            if (n > 0) std::memcpy(m_data.words, block->GetData(), static_cast<size_t>(n));
            delete block;
        }
    }
}

void CBitmap32::InitFromBitmap(TBitmap* bitmap, bool removeBackground, bool smooth) {
    Clear();
    if (bitmap == nullptr) return;
    const int32_t format = bitmap->GetFormat();
    if (format != kBitmapFormat24 && format != kBitmapFormat32) {
        // Other formats are copied first; the copy keeps its format, so only
        // 24- and 32-bit blocks convert.
        TBitmap copy;
        copy.Assign(*bitmap);
        if (copy.GetFormat() == kBitmapFormat24 || copy.GetFormat() == kBitmapFormat32)
            InitFromBitmap(&copy, removeBackground, smooth);
        return;
    }
    if (!Allocate(bitmap->GetWidth(), bitmap->GetHeight())) return;
    uint8_t* row = nullptr;
    int32_t stride = 0;
    if (bitmap->Lock(0, &row, &stride) == nullptr) {
        // Clearing again keeps the image from staying valid with unwritten pixels.
        Clear();
        return;
    }
    // Pixels are read as 3 or 4 bytes, but alpha is always set to 255, so a 32-bit source's own
    // alpha is dropped; InitFromBitmapRGBA keeps it.
    const int bytes = format == kBitmapFormat24 ? 3 : 4;
    for (int32_t y = 0; y < m_height; ++y, row += stride) {
        uint32_t* out = m_data.words + static_cast<size_t>(y) * m_width;
        for (int32_t x = 0; x < m_width; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * bytes;
            out[x] = p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 | 0xFF000000u;
        }
    }
    bitmap->Unlock(row);
    Passes(removeBackground, smooth);
}

void CBitmap32::InitFromBitmapRGBA(TBitmap* bitmap, bool removeBackground, bool smooth) {
    Clear();
    if (bitmap == nullptr || bitmap->GetFormat() != kBitmapFormat32) return;
    if (!Allocate(bitmap->GetWidth(), bitmap->GetHeight())) return;
    uint8_t* row = nullptr;
    int32_t stride = 0;
    if (bitmap->Lock(0, &row, &stride) == nullptr) {
        Clear();
        return;
    }
    // Rows are copied word for word, alpha included; the stride only advances through the source.
    for (int32_t y = 0; y < m_height; ++y, row += stride)
        std::memcpy(m_data.words + static_cast<size_t>(y) * m_width, row, static_cast<size_t>(m_width) * 4);
    bitmap->Unlock(row);
    Passes(removeBackground, smooth);
}

void CBitmap32::InitFromBitmapEx(TBitmap* bitmap, bool removeBackground, bool smooth, bool keepAlpha) {
    if (keepAlpha)
        InitFromBitmapRGBA(bitmap, removeBackground, smooth);
    else
        InitFromBitmap(bitmap, removeBackground, smooth);
}

void CBitmap32::Passes(bool removeBackground, bool smooth) {
    // Without background removal nothing runs, so smooth alone has no effect.
    if (!removeBackground) return;
    // The order matters: key removal makes the alpha-0 pixels that the bleed then colours and the
    // smoothing fades around.
    RemoveKeyColour();
    BleedIntoTransparent();
    if (smooth) SmoothEdges();
}

void CBitmap32::RemoveKeyColour() {
    if (!m_valid || m_width == 0 || m_height == 0) return;
    // The key is the colour of the first pixel of the last row. Every pixel of that colour, the
    // key pixel included, becomes alpha 0 with its colour kept.
    const uint32_t key = m_data.words[static_cast<size_t>(m_height - 1) * m_width] & 0xFFFFFFu;
    for (size_t i = 0, n = static_cast<size_t>(m_width) * m_height; i < n; ++i)
        if ((m_data.words[i] & 0xFFFFFFu) == key) m_data.words[i] = key;
}

void CBitmap32::BleedIntoTransparent() {
    if (!m_valid || m_width == 0 || m_height == 0) return;
    uint32_t* p = m_data.words;
    const int32_t w = m_width, h = m_height;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint32_t& word = p[static_cast<size_t>(y) * w + x];
            if (Opaque(word)) continue;
            // Neighbours are tried left, right, previous row, next row, and the first opaque one
            // lends its colour with alpha 0. Filled pixels stay transparent, so within the pass
            // they are never used as sources and the bleed reaches one pixel deep.
            const uint32_t* source = nullptr;
            if (x > 0 && Opaque(p[static_cast<size_t>(y) * w + x - 1]))
                source = &p[static_cast<size_t>(y) * w + x - 1];
            else if (x < w - 1 && Opaque(p[static_cast<size_t>(y) * w + x + 1]))
                source = &p[static_cast<size_t>(y) * w + x + 1];
            else if (y > 0 && Opaque(p[static_cast<size_t>(y - 1) * w + x]))
                source = &p[static_cast<size_t>(y - 1) * w + x];
            else if (y < h - 1 && Opaque(p[static_cast<size_t>(y + 1) * w + x]))
                source = &p[static_cast<size_t>(y + 1) * w + x];
            if (source != nullptr) word = *source & 0xFFFFFFu;
        }
    }
}

void CBitmap32::SmoothEdges() {
    if (!m_valid || m_width == 0 || m_height == 0) return;
    uint32_t* p = m_data.words;
    const int32_t w = m_width, h = m_height;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (Opaque(p[static_cast<size_t>(y) * w + x])) continue;
            // Each transparent pixel lowers by 32 the alpha of every pixel in its clipped 3 x 3
            // block whose alpha is at least 32. Example: a 255 pixel beside two transparent ones
            // ends at 191. Changes are made in place, so a pixel brought to 0 before the scan
            // reaches it then acts as transparent too.
            for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny) {
                for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx) {
                    uint32_t& n = p[static_cast<size_t>(ny) * w + nx];
                    if ((n >> 24) >= 32) n -= 0x20000000u;
                }
            }
        }
    }
}

void CBitmap32::InitGradient(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int kind) {
    Clear();
    // Mended: a size no bitmap may have (see Allocate) was first drawn into
    // a canvas of that size, billions of pixels, before it was refused.
    if (static_cast<int64_t>(std::max(width, 1)) * std::max(height, 1) > kMaxBytes / 4) return;
    TBitmap canvas;
    canvas.SetFormat(kBitmapFormat24);
    canvas.SetWidth(std::max(width, 1));
    canvas.SetHeight(std::max(height, 1));
    uint8_t* base = nullptr;
    int32_t pitch = 0;
    if (canvas.Lock(0, &base, &pitch) == nullptr) return;
    // put blends colour1 (t = 0) toward colour2 (t = 1) per channel, rounding to nearest. It
    // writes the colour's bits 16-23 first, so InitFromBitmap later puts the colour's low byte in
    // bits 16-23, the same layout as InitBlank.
    auto put = [&](int32_t x, int32_t y, double t) {
        uint8_t* px = base + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 3;
        const auto channel = [&](int shift) {
            const double a = (colour1 >> shift) & 0xFF, b = (colour2 >> shift) & 0xFF;
            return static_cast<uint8_t>(std::lrint(b * t + a * (1.0 - t)));
        };
        px[0] = channel(16);
        px[1] = channel(8);
        px[2] = channel(0);
    };
    // Drawing uses the requested sides, so with a side below 1 nothing is drawn into the 1 x 1
    // canvas.
    const int32_t w = width, h = height;
    if (w >= 1 && h >= 1) {
        switch (kind) {
            // Kind 0 runs left to right with t = x / w, e.g. 0, 0.25, 0.5, 0.75 for w = 4; kind 1
            // does the same down the rows.
            case 0:
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x) put(x, y, static_cast<double>(x) / w);
                break;
            case 1:
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x) put(x, y, static_cast<double>(y) / h);
                break;
            // t is the distance to the nearest edge over half the shorter side. For a 10 x 10
            // image, pixel (4, 4) gets 4 / 5 = 0.8.
            case 2:
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x)
                        put(x, y,
                            std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y)) / (std::min(w, h) * 0.5));
                break;
            // Fills with colour1, then draws one shrinking ellipse per inset i with t = i / m,
            // each overwriting the last, so the centre ends nearest colour2. Example: for 4 x 4, m
            // = 2, giving radius 2 with t = 0, then radius 1 with t = 0.5.
            case 3: {
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x) put(x, y, 0.0);
                const double m = std::min(w, h) * 0.5;
                for (int32_t i = 0; i < m; ++i) {
                    if (!(i < h - i && i < w - i)) continue;
                    const double rx = (w - 2.0 * i) / 2.0, ry = (h - 2.0 * i) / 2.0;
                    for (int32_t y = i; y <= h - 1 - i; ++y) {
                        for (int32_t x = i; x <= w - 1 - i; ++x) {
                            const double dx = x - w / 2.0, dy = y - h / 2.0;
                            if (dx * dx / (rx * rx) + dy * dy / (ry * ry) <= 1.0) put(x, y, i / m);
                        }
                    }
                }
                break;
            }
            // Kinds 4 and 5 mirror kinds 0 and 1 about the middle: t rises from 0 at both edges
            // toward 1 at the centre.
            case 4:
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x) put(x, y, std::min(x, w - 1 - x) / (w * 0.5));
                break;
            case 5:
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x) put(x, y, std::min(y, h - 1 - y) / (h * 0.5));
                break;
            default: break;
        }
    }
    canvas.Unlock(base);
    // The 24-bit canvas goes through InitFromBitmap, which sets alpha 255 and skips the passes.
    InitFromBitmap(&canvas, false, false);
}

void CBitmap32::AlphaFromBitmap(const CBitmap32* other) {
    if (other == nullptr || !m_valid || !other->m_valid) return;
    const int32_t rows = std::min(m_height, other->m_height);
    const int32_t columns = std::min(m_width, other->m_width);
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < columns; ++x) {
            uint32_t& word = m_data.words[static_cast<size_t>(y) * m_width + x];
            const uint32_t o = other->m_data.words[static_cast<size_t>(y) * other->m_width + x];
            const uint32_t mean = ((o & 0xFF) + ((o >> 8) & 0xFF) + ((o >> 16) & 0xFF)) / 3;
            // Only where both images overlap, alpha becomes the lower of its own value and the
            // mean of the other image's three channels. Example: another pixel of (30, 60, 90) has
            // mean 60, so alpha 255 drops to 60.
            const uint32_t alpha = std::min(word >> 24, mean);
            word = (word & 0xFFFFFFu) | alpha << 24;
        }
    }
}

void CBitmap32::Resize(int32_t width, int32_t height) {
    // An invalid image, an unchanged size or a negative side leaves everything as it is; a zero
    // side gives a null buffer.
    if (!m_valid || (width == m_width && height == m_height) || width < 0 || height < 0) return;
    const int64_t bytes = static_cast<int64_t>(width) * height * 4;
    if (bytes > kMaxBytes) return;
    uint32_t* resized = bytes > 0 ? static_cast<uint32_t*>(MemoryManager::Alloc(static_cast<uint64_t>(bytes),
                                                                                kCBitmap32MemorySource, __LINE__, true))
                                  : nullptr;
    // With an empty source, nothing is copied into the new buffer.
    const bool hasSource = m_width > 0 && m_height > 0;
    for (int32_t y = 0; hasSource && y < height; ++y) {
        // Nearest-neighbour sampling maps each target index to target index times old size over
        // new size. Example: going from 4 to 8 wide sends x = 5 to column 2.
        const int32_t sy = static_cast<int32_t>(static_cast<int64_t>(y) * m_height / height);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t sx = static_cast<int32_t>(static_cast<int64_t>(x) * m_width / width);
            resized[static_cast<size_t>(y) * width + x] = m_data.words[static_cast<size_t>(sy) * m_width + sx];
        }
    }
    if (m_data.words != nullptr) MemoryManager::Free(m_data.words);
    m_data.words = resized;
    m_data.length = static_cast<int32_t>(bytes);
    m_width = width;
    m_height = height;
}

int32_t* CBitmap32::GetOpaqueBounds() const {
    // The caller owns the returned memory-manager block of min x, min y, max x, max y.
    auto* bounds = static_cast<int32_t*>(MemoryManager::Alloc(4 * sizeof(int32_t), kCBitmap32MemorySource, __LINE__, true));
    // An invalid or empty image returns the block without filling it.
    if (!m_valid || m_width == 0 || m_height == 0) return bounds;
    // The bounds start inverted, so with no opaque pixel the result stays (width - 1, height - 1,
    // 0, 0). A single opaque pixel at (2, 3) gives (2, 3, 2, 3).
    bounds[0] = m_width - 1;
    bounds[1] = m_height - 1;
    bounds[2] = 0;
    bounds[3] = 0;
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            if (!Opaque(m_data.words[static_cast<size_t>(y) * m_width + x])) continue;
            bounds[0] = std::min(bounds[0], x);
            bounds[1] = std::min(bounds[1], y);
            bounds[2] = std::max(bounds[2], x);
            bounds[3] = std::max(bounds[3], y);
        }
    }
    return bounds;
}

TBitmap* CBitmap32::ToTBitmap24() const {
    if (!m_valid) return nullptr;
    TBitmap* bitmap = TBitmap_New();
    bitmap->SetFormat(kBitmapFormat24);
    bitmap->SetWidth(m_width);
    bitmap->SetHeight(m_height);
    uint8_t* row = nullptr;
    int32_t stride = 0;
    // A failed lock returns the bitmap with its pixels unwritten.
    if (bitmap->Lock(0, &row, &stride) == nullptr) return bitmap;
    for (int32_t y = 0; y < m_height; ++y, row += stride) {
        for (int32_t x = 0; x < m_width; ++x) {
            const uint32_t word = m_data.words[static_cast<size_t>(y) * m_width + x];
            // Bytes go out low byte first, as InitFromBitmap reads them, so colours survive a
            // round trip; alpha is dropped.
            row[x * 3] = static_cast<uint8_t>(word);
            row[x * 3 + 1] = static_cast<uint8_t>(word >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(word >> 16);
        }
    }
    return bitmap;
}

TBitmap* CBitmap32::ToTBitmap() const {
    if (!m_valid) return nullptr;
    TBitmap* bitmap = TBitmap_New();
    bitmap->SetFormat(kBitmapFormat32);
    bitmap->SetWidth(m_width);
    bitmap->SetHeight(m_height);
    uint8_t* row = nullptr;
    int32_t stride = 0;
    if (bitmap->Lock(0, &row, &stride) == nullptr) return bitmap;
    // Whole rows are copied, alpha included, with the stride separating destination rows.
    for (int32_t y = 0; y < m_height; ++y, row += stride)
        std::memcpy(row, m_data.words + static_cast<size_t>(y) * m_width, static_cast<size_t>(m_width) * 4);
    return bitmap;
}
