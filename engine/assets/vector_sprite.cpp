/*
 * Reads vector sprite data from a byte buffer through a bounds-checked cursor: a header with an
 * optional format version and shared JPEG tables, then items (shapes or bitmaps), frames of placed
 * objects and run-length masks, in that order. Any count, length or index that does not fit makes
 * the whole parse return null. Bitmap items of formats below 8 are kept as spans into the input
 * and decoded only after everything else has been read. VectorData_MakeTextures then turns those
 * pixels and the gradient fills into texture pages, and Sprite_ReadVectorData copies the result's
 * size, box, masks and cull radius into the sprite.
 */
#include "engine/assets/vector_sprite.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/assets/sprite.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/image_codecs.h"
#include "engine/gfx/texture_page.h"

namespace {

// A cursor over the data that never reads past its end.
struct Cursor {
    const uint8_t* at;
    const uint8_t* end;
    bool ok = true;

    // Once ok is false, Left reports 0, so every later Has fails and every later read yields 0;
    // callers can do a batch of reads and check ok once afterwards.
    uint64_t Left() const { return ok && at <= end ? static_cast<uint64_t>(end - at) : 0; }
    bool Has(uint64_t bytes) {
        if (Left() < bytes) ok = false;
        return ok;
    }
    uint32_t U32() {
        if (!Has(4)) return 0;
        uint32_t v;
        std::memcpy(&v, at, 4);
        at += 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        const uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    void Skip(uint64_t bytes) {
        if (Has(bytes)) at += bytes;
    }
    // A count of elements of `words` words each that the data can hold.
    bool Fits(uint64_t count, uint64_t words) {
        // Dividing the bytes left avoids overflowing count * 4 * words: with 100 bytes left and
        // words 2, at most 12 elements fit, so a count of 13 fails. A words of 0 always fits.
        if (words != 0 && count > Left() / (4 * words)) ok = false;
        return ok;
    }
};

// Rounds up to a whole number of words, e.g. 5 becomes 8 and 8 stays 8; byte blocks in the data
// are padded this way.
uint64_t Pad4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

bool ReadPoints(Cursor& in, uint32_t count, std::vector<float>& out) {
    // Checked before the resize, so a huge count cannot allocate more than the data could fill.
    if (!in.Fits(count, 2)) return false;
    out.resize(static_cast<size_t>(count) * 2);
    for (float& f : out) f = in.F32();
    return in.ok;
}

// Index lists: each index a word of which the low 16 bits are kept; every
// index must name one of `limit` points.
bool ReadIndices(Cursor& in, uint64_t count, std::vector<uint16_t>* out, uint64_t limit) {
    // With out null the indices are only stepped over and limit is not checked.
    if (!in.Fits(count, 1)) return false;
    if (out != nullptr) out->resize(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        const uint16_t v = static_cast<uint16_t>(in.U32() & 0xFFFFu);
        if (out != nullptr) {
            if (v >= limit) {
                in.ok = false;
                return false;
            }
            (*out)[static_cast<size_t>(i)] = v;
        }
    }
    return in.ok;
}

// Kinds other than 1, 2 and 3 take only their kind word, so the next fill starts right after it.
bool ReadFill(Cursor& in, VectorFill& fill, int32_t version, int32_t entryCount) {
    fill.kind = in.I32();
    switch (fill.kind) {
        case 1: fill.colour = in.U32(); break;
        case 2: {
            fill.gradientKind = in.I32();
            if (version >= 8) {
                fill.entryIndex = in.I32();
                // From format 8 a gradient may name a texture-page entry of the sprite, which must
                // be -1 or below entryCount.
                if (fill.entryIndex < -1 || fill.entryIndex >= entryCount) return false;
            }
            for (float& m : fill.matrix) m = in.F32();
            in.Skip(12);
            const uint32_t stops = in.U32();
            if (!in.Fits(stops, 2)) return false;
            fill.ratios.resize(stops);
            fill.stopColours.resize(stops);
            for (uint32_t i = 0; i < stops; ++i) {
                // Ratios are stored one per word but kept as bytes; a word of 300 becomes 255.
                fill.ratios[i] = static_cast<uint8_t>(std::min<uint32_t>(in.U32(), 255));
                fill.stopColours[i] = in.U32();
            }
            break;
        }
        case 3:
            fill.addressing = in.I32();
            fill.bitmapId = in.I32();
            for (float& m : fill.matrix) m = in.F32();
            in.Skip(12);
            break;
        default: break;
    }
    return in.ok;
}

// The first word is read and dropped. The edge and offset counts exist only from formats 5 and 6;
// older data leaves them 0, so those lists stay empty.
bool ReadMesh(Cursor& in, VectorMesh& mesh, int32_t version, size_t fillCount, size_t lineCount) {
    in.U32();
    mesh.fillStyle = in.I32();
    mesh.lineStyle = in.I32();
    const uint32_t vf = in.U32(), pairs = in.U32(), tf = in.U32(), vl = in.U32(), tl = in.U32();
    uint32_t ef = 0, af = 0, el = 0, al = 0;
    if (version >= 5) {
        ef = in.U32();
        af = in.U32();
    }
    if (version >= 6) {
        el = in.U32();
        al = in.U32();
    }
    // Checked before the style indices, since a failed read would have left them 0.
    if (!in.ok) return false;
    // A style of -1 means none; any other must name one of the fill styles of the same sub-shape,
    // and the same rule holds for line styles against their count.
    if (mesh.fillStyle < -1 || (mesh.fillStyle >= 0 && static_cast<size_t>(mesh.fillStyle) >= fillCount)) return false;
    if (mesh.lineStyle < -1 || (mesh.lineStyle >= 0 && static_cast<size_t>(mesh.lineStyle) >= lineCount)) return false;
    if (!ReadPoints(in, vf, mesh.fillVertices)) return false;
    // The pairs block is consumed, two words per pair, but not kept.
    if (!ReadIndices(in, uint64_t{pairs} * 2, nullptr, 0)) return false;
    // Each triangle is three indices, each below the fill vertex count.
    if (!ReadIndices(in, uint64_t{tf} * 3, &mesh.fillTriangles, vf)) return false;
    if (!ReadPoints(in, vl, mesh.lineVertices)) return false;
    if (!ReadIndices(in, uint64_t{tl} * 3, &mesh.lineTriangles, vl)) return false;
    // Fringe edges name points that have both a position and an offset.
    if (!ReadIndices(in, uint64_t{ef} * 2, &mesh.fillEdges, std::min(vf, af))) return false;
    if (!ReadPoints(in, af, mesh.fillOffsets)) return false;
    if (!ReadIndices(in, uint64_t{el} * 2, &mesh.lineEdges, std::min(vl, al))) return false;
    if (!ReadPoints(in, al, mesh.lineOffsets)) return false;
    return in.ok;
}

bool ReadShape(Cursor& in, VectorItem& item, int32_t version, int32_t entryCount) {
    // Four words are stepped over before the sub-shape count.
    in.Skip(16);
    const uint32_t subCount = in.U32();
    // Each sub-shape needs at least its three count words.
    if (!in.Fits(subCount, 3)) return false;
    item.subShapes.resize(subCount);
    for (VectorSubShape& sub : item.subShapes) {
        const uint32_t fills = in.U32(), lines = in.U32(), meshes = in.U32();
        if (!in.Fits(fills, 1)) return false;
        sub.fills.resize(fills);
        for (VectorFill& f : sub.fills)
            if (!ReadFill(in, f, version, entryCount)) return false;
        if (!in.Fits(lines, 1)) return false;
        sub.lineStyles.resize(lines);
        for (uint32_t& l : sub.lineStyles) l = in.U32();
        // Each mesh needs at least eight words: the dropped word, two styles and five counts.
        if (!in.Fits(meshes, 8)) return false;
        sub.meshes.resize(meshes);
        for (VectorMesh& m : sub.meshes)
            if (!ReadMesh(in, m, version, fills, lines)) return false;
    }
    return in.ok;
}

// An older bitmap item's index and its three blocks, as pointers into the input buffer; they are
// only valid while that buffer is, so they are decoded before VectorData_Parse returns.
struct PendingBitmap {
    size_t item;
    const uint8_t* data;
    uint32_t dataLength;
    const uint8_t* alpha;
    uint32_t alphaLength;
    const uint8_t* colours;
    uint32_t colourLength;
};

bool ReadBitmap(Cursor& in, VectorItem& item, int32_t version, int32_t entryCount, std::vector<PendingBitmap>& pending,
                size_t index) {
    item.bitmapKind = in.I32();
    item.width = in.I32();
    item.height = in.I32();
    if (version >= 8) {
        item.entryIndex = in.I32();
        // Format 8 and above keeps only the entry index, checked like a gradient's; no pixels are
        // read here.
        return in.ok && item.entryIndex >= -1 && item.entryIndex < entryCount;
    }
    const uint32_t d = in.U32(), a = in.U32(), c = in.U32();
    // The three blocks lie back to back and are padded together: lengths 10, 3 and 0 take Pad4(13)
    // = 16 bytes. Summing in 64 bits keeps three large lengths from wrapping.
    const uint64_t total = uint64_t{d} + a + c;
    // Checked before the spans are recorded, so every pending pointer lies inside the data.
    if (!in.Has(Pad4(total))) return false;
    pending.push_back({index, in.at, d, in.at + d, a, in.at + d + a, c});
    in.Skip(Pad4(total));
    return in.ok;
}

void MakeTexture(int32_t* texture, const std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
    *texture = TexturePage_Create(width, height, reinterpret_cast<const uint8_t*>(pixels.data()),
                                  static_cast<int32_t>(pixels.size() * 4));
}

}  // namespace

VectorData::~VectorData() { FreeTextures(); }

void VectorData::FreeTextures() {
    for (VectorItem& item : items) {
        if (item.texture >= 0) TexturePage_Free(item.texture);
        // Reset to -1 so a second call, such as the destructor's after an explicit one, frees
        // nothing twice.
        item.texture = -1;
        for (VectorSubShape& sub : item.subShapes)
            for (VectorFill& f : sub.fills) {
                if (f.texture >= 0) TexturePage_Free(f.texture);
                f.texture = -1;
            }
    }
}

// Picks the first stop after the first whose ratio is at least r and blends it with the stop
// before it, per byte, with weight t in 0..256.
uint32_t Gradient_ColourAt(const VectorFill& fill, int32_t ratio) {
    const size_t n = fill.ratios.size();
    if (n == 0) return 0;
    const int32_t r = std::clamp(ratio, 0, 255);
    // Below the first stop the first colour holds; past every stop the last colour holds.
    if (r < fill.ratios[0]) return fill.stopColours[0];
    for (size_t i = 1; i < n; ++i) {
        if (fill.ratios[i] < r) continue;
        const int32_t r0 = fill.ratios[i - 1], r1 = fill.ratios[i];
        // Two stops at the same ratio give t 0, so the earlier colour. With stops at 0 and 255 and
        // r 128, t = 32768 / 255 = 128, and a channel going 0 to 255 gives (128 * 255) >> 8 = 127.
        const int32_t t = r1 == r0 ? 0 : ((r - r0) * 256) / (r1 - r0);
        const uint32_t c0 = fill.stopColours[i - 1], c1 = fill.stopColours[i];
        uint32_t out = 0;
        for (int k = 0; k < 4; ++k) {
            const int32_t a = static_cast<int32_t>((c0 >> (8 * k)) & 0xFF), b = static_cast<int32_t>((c1 >> (8 * k)) & 0xFF);
            const int32_t v = ((t * b) >> 8) + ((a * (256 - t)) >> 8);
            out |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << (8 * k);
        }
        return out;
    }
    return fill.stopColours[n - 1];
}

bool Gradient_Pixels(const VectorFill& fill, std::vector<uint32_t>& pixels, int32_t* width, int32_t* height) {
    if (fill.gradientKind == 0) {
        *width = 256;
        *height = 1;
        pixels.resize(256);
        for (int32_t i = 0; i < 256; ++i) pixels[static_cast<size_t>(i)] = Gradient_ColourAt(fill, i);
        return true;
    }
    if (fill.gradientKind == 1) {
        *width = *height = 64;
        pixels.resize(64 * 64);
        for (int32_t i = 0; i < 64; ++i)
            for (int32_t j = 0; j < 64; ++j) {
                // Distance from the centre pixel (31, 31), scaled so 31 pixels maps to ratio 255;
                // a corner such as (0, 0) is about 43.8 away, giving 360, which Gradient_ColourAt
                // clamps to 255.
                const float d = std::sqrt(static_cast<float>((j - 31) * (j - 31) + (i - 31) * (i - 31)));
                const auto r = static_cast<int32_t>(d / 31.0f * 255.0f);
                pixels[static_cast<size_t>(i * 64 + j)] = Gradient_ColourAt(fill, r);
            }
        return true;
    }
    return false;
}

void VectorMask_Decode(const uint8_t* packed, uint64_t length, uint8_t* out, uint64_t outLength) {
    uint64_t o = 0;
    for (uint64_t i = 0; i < length && o < outLength; ++i) {
        const uint8_t c = packed[i];
        // The low seven bits give the run length less one and the top bit the value: 0x83 writes
        // four 1 bytes, 0x05 six 0 bytes. A run is cut at the end of out.
        const uint64_t run = std::min<uint64_t>((c & 0x7Fu) + 1u, outLength - o);
        std::memset(out + o, c >> 7, static_cast<size_t>(run));
        o += run;
    }
    // Packed data that runs out early leaves the rest of the mask clear.
    if (o < outLength) std::memset(out + o, 0, static_cast<size_t>(outLength - o));
}

bool VectorBitmap_Decode(int32_t kind, int32_t width, int32_t height, const uint8_t* data, uint32_t dataLength,
                         const uint8_t* alpha, uint32_t alphaLength, const uint8_t* colours, uint32_t colourLength,
                         const std::vector<uint8_t>& jpegHeader, std::vector<uint32_t>& pixels, int32_t* outWidth,
                         int32_t* outHeight) {
    *outWidth = width;
    *outHeight = height;
    // Kind 0 relies on the shared JPEG tables; without them the data is decoded as a plain JPEG.
    if (kind == 0 && jpegHeader.empty()) kind = 1;
    // On success the decoder's own size replaces the declared width and height.
    auto takeDecoded = [&](uint32_t* decoded, int w, int h) {
        if (decoded == nullptr || w <= 0 || h <= 0) return false;
        pixels.assign(decoded, decoded + static_cast<size_t>(w) * static_cast<size_t>(h));
        *outWidth = w;
        *outHeight = h;
        return true;
    };
    switch (kind) {
        case 0: {
            // The shared tables are put in front of the item's data so the decoder sees one
            // complete stream.
            std::vector<uint8_t> whole(jpegHeader);
            whole.insert(whole.end(), data, data + dataLength);
            int w = 0, h = 0;
            uint32_t* d = JPEG_Decode(whole.data(), static_cast<int>(whole.size()), &w, &h);
            const bool ok = takeDecoded(d, w, h);
            if (d) MemoryManager::Free(d);
            return ok;
        }
        case 1:
        case 2: {
            int w = 0, h = 0;
            uint32_t* d = JPEG_Decode(data, static_cast<int>(dataLength), &w, &h);
            const bool ok = takeDecoded(d, w, h);
            if (d) MemoryManager::Free(d);
            if (!ok) return false;
            // For kind 2 the alpha block is zlib data of one byte per pixel, placed in the top
            // byte of each word.
            if (kind == 2 && alphaLength > 0) {
                std::vector<uint8_t> a(pixels.size());
                uLongf size = static_cast<uLongf>(a.size());
                // Whatever inflates is used; the rest keeps its alpha.
                if (uncompress(a.data(), &size, alpha, alphaLength) == Z_OK || size > 0)
                    for (size_t i = 0; i < size && i < pixels.size(); ++i)
                        pixels[i] = (pixels[i] & 0x00FFFFFFu) | (static_cast<uint32_t>(a[i]) << 24);
            }
            return true;
        }
        case 3: {
            int w = 0, h = 0;
            uint32_t* d = PNG_Decode(data, static_cast<int>(dataLength), &w, &h, false);
            const bool ok = takeDecoded(d, w, h);
            // The PNG decoder's buffer is released through PNG_FreeDecoded rather than the memory
            // manager.
            PNG_FreeDecoded();
            return ok;
        }
        case 4: {
            int w = 0, h = 0;
            uint32_t* d = GIF_Decode(data, static_cast<int>(dataLength), &w, &h);
            const bool ok = takeDecoded(d, w, h);
            if (d) MemoryManager::Free(d);
            return ok;
        }
        case 5:
        case 8: {
            if (width <= 0 || height <= 0 || width > kImageMaxSide || height > kImageMaxSide) return false;
            // One palette index byte per pixel, rows padded to four bytes: width 5 gives stride 8,
            // and height 3 then needs 8 * 2 + 5 = 21 bytes.
            const uint64_t stride = (static_cast<uint64_t>(width) + 3) & ~uint64_t{3};
            if (stride * static_cast<uint64_t>(height - 1) + static_cast<uint64_t>(width) > dataLength) return false;
            const uint32_t colourCount = colourLength / 4;
            pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x) {
                    const uint8_t index = data[stride * static_cast<uint64_t>(y) + static_cast<uint64_t>(x)];
                    uint32_t c = 0;
                    // An index past the colourLength / 4 palette entries gives a clear pixel.
                    if (index < colourCount) std::memcpy(&c, colours + 4u * index, 4);
                    pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = c;
                }
            return true;
        }
        case 6:
        case 7:
        case 9: {
            if (width <= 0 || height <= 0 || width > kImageMaxSide || height > kImageMaxSide) return false;
            const uint64_t n = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
            // Only as many words as the data holds; the rest stays clear.
            pixels.assign(static_cast<size_t>(n), 0u);
            std::memcpy(pixels.data(), data, static_cast<size_t>(std::min<uint64_t>(dataLength / 4, n) * 4));
            return true;
        }
        default: return false;
    }
}

VectorData* VectorData_Parse(const uint8_t* data, uint64_t length, int32_t entryCount) {
    if (data == nullptr || length == 0) return nullptr;
    Cursor in{data, data + length};
    auto* v = new VectorData();
    std::vector<PendingBitmap> pending;
    auto fail = [&]() -> VectorData* {
        delete v;
        return nullptr;
    };
    const uint32_t a = in.U32();
    uint64_t headerLength = a;
    // With the top bit set, the low 31 bits are the JPEG table length and a format version word
    // follows; otherwise the word is the length and the version keeps its default.
    if ((a & 0x80000000u) != 0) {
        headerLength = a & 0x7FFFFFFFu;
        v->formatVersion = in.I32();
    }
    if (!in.Has(Pad4(headerLength))) return fail();
    v->jpegHeader.assign(in.at, in.at + headerLength);
    in.Skip(Pad4(headerLength));
    const int32_t version = v->formatVersion;

    const uint32_t itemCount = in.U32();
    // Each item needs at least its type and id; items of other types hold nothing more.
    if (!in.Fits(itemCount, 2)) return fail();
    v->items.resize(itemCount);
    for (size_t i = 0; i < v->items.size(); ++i) {
        VectorItem& item = v->items[i];
        item.type = in.I32();
        item.id = in.I32();
        if (item.type == 1) {
            if (!ReadShape(in, item, version, entryCount)) return fail();
        } else if (item.type == 2) {
            if (!ReadBitmap(in, item, version, entryCount, pending, i)) return fail();
        }
        if (!in.ok) return fail();
    }
    // Bitmap fills name an earlier bitmap item by its id.
    for (size_t i = 0; i < v->items.size(); ++i)
        for (VectorSubShape& sub : v->items[i].subShapes)
            for (VectorFill& f : sub.fills) {
                if (f.kind != 3) continue;
                // Only earlier items are searched and the first match wins; with no match
                // bitmapItem stays -1.
                for (size_t j = 0; j < i; ++j)
                    if (v->items[j].type == 2 && v->items[j].id == f.bitmapId) {
                        f.bitmapItem = static_cast<int32_t>(j);
                        break;
                    }
            }

    // This word is read and dropped.
    in.U32();
    const uint32_t frameCount = in.U32();
    // Twentieths of a pixel become pixels: 2000 becomes 100.
    for (float& b : v->bounds) b = static_cast<float>(in.I32()) * 0.05f;
    const uint32_t maskCount = in.U32();
    v->maskWidth = in.I32();
    v->maskHeight = in.I32();
    // Each frame needs an object count and four bound words.
    if (!in.ok || !in.Fits(frameCount, 5)) return fail();
    v->frames.resize(frameCount);
    for (VectorFrame& frame : v->frames) {
        const uint32_t objects = in.U32();
        for (float& b : frame.bounds) b = static_cast<float>(in.I32()) * 0.05f;
        // Each object takes 25 words: four fields, three arrays of four, a six-float matrix and
        // three skipped words.
        if (!in.Fits(objects, 25)) return fail();
        frame.objects.resize(objects);
        for (VectorObject& o : frame.objects) {
            o.kind = in.I32();
            o.item = in.I32();
            o.depth = in.I32();
            o.clipDepth = in.I32();
            for (int32_t& m : o.multiply) m = in.I32();
            for (int32_t& m : o.add) m = in.I32();
            for (int32_t& m : o.bounds) m = in.I32();
            for (float& m : o.matrix) m = in.F32();
            in.Skip(12);
            // Objects of kind 0 are not drawn, so only the others must name an existing item.
            if (o.kind != 0 && (o.item < 0 || static_cast<uint32_t>(o.item) >= itemCount)) return fail();
        }
        if (!in.ok) return fail();
    }
    if (maskCount > 0) {
        // The mask size is only checked when masks are present.
        if (v->maskWidth <= 0 || v->maskHeight <= 0 || v->maskWidth > kImageMaxSide || v->maskHeight > kImageMaxSide)
            return fail();
        // Each mask needs at least its length word.
        if (!in.Fits(maskCount, 1)) return fail();
        v->packedMasks.resize(maskCount);
        for (auto& m : v->packedMasks) {
            const uint32_t bytes = in.U32();
            if (!in.Has(Pad4(bytes))) return fail();
            m.assign(in.at, in.at + bytes);
            in.Skip(Pad4(bytes));
        }
    }
    if (!in.ok) return fail();
    // Older bitmaps are decoded now, while their bytes are at hand.
    for (const PendingBitmap& p : pending) {
        VectorItem& item = v->items[p.item];
        std::vector<uint32_t> pixels;
        int32_t w = 0, h = 0;
        // A bitmap that cannot be decoded is skipped and stays without a texture; it does not
        // refuse the data.
        if (!VectorBitmap_Decode(item.bitmapKind, item.width, item.height, p.data, p.dataLength, p.alpha,
                                 p.alphaLength, p.colours, p.colourLength, v->jpegHeader, pixels, &w, &h))
            continue;
        item.width = w;
        item.height = h;
        v->decodedPixels.emplace_back(p.item, std::move(pixels));
    }
    return v;
}

// Calling it again makes nothing new: decoded pixels are cleared and fills that already have a
// texture are passed over.
void VectorData_MakeTextures(VectorData* data) {
    if (data == nullptr) return;
    for (auto& [index, pixels] : data->decodedPixels) {
        VectorItem& item = data->items[index];
        if (item.texture < 0) MakeTexture(&item.texture, pixels, item.width, item.height);
    }
    data->decodedPixels.clear();
    for (VectorItem& item : data->items)
        for (VectorSubShape& sub : item.subShapes)
            for (VectorFill& f : sub.fills) {
                // Gradients that use a texture-page entry of the sprite need no texture of their
                // own.
                if (f.kind != 2 || f.entryIndex >= 0 || f.texture >= 0) continue;
                std::vector<uint32_t> pixels;
                int32_t w = 0, h = 0;
                // Gradient kinds other than linear and radial make no texture.
                if (Gradient_Pixels(f, pixels, &w, &h)) MakeTexture(&f.texture, pixels, w, h);
            }
}

bool Sprite_ReadVectorData(CSprite* s, const uint8_t* bytes, uint64_t length, int32_t xOrigin, int32_t yOrigin) {
    if (s == nullptr || bytes == nullptr) return false;
    // The sprite is not yet vector on its first load, since Sprite_LoadVectorFile sets the flag
    // only after success; that load takes the data's precise flag, bbox mode and origin.
    const bool atRunTime = !s->vector;
    std::shared_ptr<VectorData> v(VectorData_Parse(bytes, length, static_cast<int32_t>(s->frames.size())));
    // A refused parse returns before any field of the sprite is touched.
    if (!v) return false;
    VectorData_MakeTextures(v.get());
    if (!v->packedMasks.empty()) {
        // With masks, the sprite takes the mask size; otherwise the data's x max and y max.
        s->width = v->maskWidth;
        s->height = v->maskHeight;
        if (atRunTime) s->precise = true;
        s->masks.clear();
        s->masksBuilt = false;
        s->fileMasks = nullptr;
        s->fileMaskCount = 0;
        // Masks are expanded only for precise sprites, each to width x height bytes.
        if (s->precise) {
            const uint64_t n = static_cast<uint64_t>(s->width) * static_cast<uint64_t>(s->height);
            s->masks.resize(v->packedMasks.size());
            for (size_t i = 0; i < v->packedMasks.size(); ++i) {
                s->masks[i].resize(static_cast<size_t>(n));
                VectorMask_Decode(v->packedMasks[i].data(), v->packedMasks[i].size(), s->masks[i].data(), n);
            }
            s->masksBuilt = true;
        }
    } else {
        s->width = static_cast<int32_t>(v->bounds[1]);
        s->height = static_cast<int32_t>(v->bounds[3]);
        if (atRunTime) s->precise = false;
    }
    if (atRunTime) {
        s->bboxMode = 0;
        s->preload = true;
    }
    // Otherwise the sprite keeps its own box and origin, and the cull radius below uses those.
    if (atRunTime || s->precise) {
        s->bboxLeft = static_cast<int32_t>(v->bounds[0]);
        s->bboxTop = static_cast<int32_t>(v->bounds[2]);
        s->bboxRight = static_cast<int32_t>(v->bounds[1]);
        s->bboxBottom = static_cast<int32_t>(v->bounds[3]);
        s->xOrigin = xOrigin;
        s->yOrigin = yOrigin;
    }
    // The frame count is capped to fit an int32.
    s->frameCount = static_cast<int32_t>(std::min<size_t>(v->frames.size(), 0x7FFFFFFF));
    s->transparent = true;
    float r = 0.0f;
    const float xo = static_cast<float>(s->xOrigin), yo = static_cast<float>(s->yOrigin);
    // The cull radius is the distance from the origin to the farthest box corner: origin (0, 0)
    // with box 0..30 by 0..40 gives 50.
    for (const float x : {static_cast<float>(s->bboxLeft), static_cast<float>(s->bboxRight)})
        for (const float y : {static_cast<float>(s->bboxTop), static_cast<float>(s->bboxBottom)})
            r = std::max(r, std::sqrt((xo - x) * (xo - x) + (yo - y) * (yo - y)));
    // Capped below the int32 limit before the cast.
    s->cullRadius = static_cast<int32_t>(std::min(r, 2.0e9f));
    // The sprite takes shared ownership; textures are freed when the last owner drops the data.
    s->vectorData = std::move(v);
    return true;
}

bool Sprite_LoadVectorFile(CSprite* s, const char* name, int32_t xOrigin, int32_t yOrigin) {
    if (s == nullptr || name == nullptr) return false;
    int32_t size = 0;
    char* bytes = LoadSave_ReadAnyFile(name, &size);
    if (bytes == nullptr) return false;
    const bool ok = size > 0 && Sprite_ReadVectorData(s, reinterpret_cast<const uint8_t*>(bytes),
                                                      static_cast<uint64_t>(size), xOrigin, yOrigin);
    // The file's bytes can be freed here: the parse copied the masks and JPEG tables and decoded
    // every pending bitmap out of them.
    MemoryManager::Free(bytes);
    if (ok) s->vector = true;
    return ok;
}
