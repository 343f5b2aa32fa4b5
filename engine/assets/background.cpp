// The background record: filling it from the chunk, from image bytes, from a
// bitmap, as one colour or a gradient; its texture page and entry; copying;
// reading its image back from a page; and its draws.
#include "engine/assets/background.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/bitmap_loader.h"
#include "engine/gfx/c_bitmap32.h"
#include "engine/gfx/device.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/image_codecs.h"
#include "engine/gfx/t_bitmap.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_draw.h"
#include "engine/gfx/texture_page_entry.h"

namespace {

// Scales degrees to radians: 90 degrees gives about 1.5708.
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
// Bytes requested from the game file for a texture page entry.
constexpr uint32_t kPageEntrySize = 22;
// Smallest background record: five 32-bit fields at offsets 0 to 16.
constexpr uint32_t kEntryBytes = 20;
// Length of the tileset header; tile ids begin at this offset.
constexpr uint32_t kTilesetBytes = 64;

// The largest image a page may hold; with no device yet, the decoders' limit.
int32_t MaxTextureSize() {
    // A value of 0 or less from the capabilities falls back to the decoders' limit.
    const int32_t m = GL_Capabilities().maxTextureSize;
    return m > 0 ? m : kImageMaxSide;
}

// Frees decoded pixels when it leaves scope: PNG output through PNG_FreeDecoded, other decoders'
// output through MemoryManager::Free.
struct DecodedImage {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    bool png = false;
    ~DecodedImage() {
        if (png) {
            PNG_FreeDecoded();
        } else if (pixels != nullptr) {
            MemoryManager::Free(pixels);
        }
    }
};

// False for null data or data shorter than the signature.
bool HasSignature(const uint8_t* data, int32_t length, const char* signature, int32_t n) {
    return data != nullptr && length >= n && std::memcmp(data, signature, static_cast<size_t>(n)) == 0;
}

}  // namespace

CBackground::~CBackground() { Clear(); }

CBackground::CBackground(CBackground&& other) noexcept { *this = std::move(other); }

// Clears this background before taking the other's fields. The other's texture id, bitmap and
// entry are then detached before other.Clear() runs, so that clear cannot free what this one now
// holds.
CBackground& CBackground::operator=(CBackground&& other) noexcept {
    if (this == &other) return *this;
    Clear();
    width = other.width;
    height = other.height;
    transparent = other.transparent;
    smooth = other.smooth;
    preload = other.preload;
    textureId = other.textureId;
    bitmap = other.bitmap;
    entry = other.entry;
    ownsEntry = other.ownsEntry;
    tileWidth = other.tileWidth;
    tileHeight = other.tileHeight;
    tileBorderX = other.tileBorderX;
    tileBorderY = other.tileBorderY;
    tileColumns = other.tileColumns;
    framesPerTile = other.framesPerTile;
    tileCount = other.tileCount;
    frameLength = other.frameLength;
    tileIds = other.tileIds;
    other.textureId = -1;
    other.bitmap = nullptr;
    other.entry = nullptr;
    other.ownsEntry = false;
    other.Clear();
    return *this;
}

// Deletes the entry only when this background made it; an entry pointing into the game file is
// just dropped.
void CBackground::Clear() {
    delete bitmap;
    bitmap = nullptr;
    if (ownsEntry && entry != nullptr) {
        TexturePageEntry_Unregister(entry);
        delete entry;
    }
    entry = nullptr;
    ownsEntry = false;
    FreeTexture();
    width = height = 0;
    transparent = smooth = preload = false;
    tileWidth = tileHeight = tileBorderX = tileBorderY = tileColumns = framesPerTile = tileCount = 0;
    frameLength = 0;
    tileIds = nullptr;
}

// Record layout: flags at offsets 4, 8 and 12, a page entry offset at 16. In the second format, a
// value at 20 below 2 means no tileset. Otherwise the tileset fields run from 24 to 48, the frame
// length from 56, and ids from 64.
bool CBackground::LoadFromChunk(const uint8_t* e, const uint8_t* chunkEnd) {
    Clear();
    // Fails when e lies past chunkEnd or fewer than 20 bytes remain.
    if (e > chunkEnd || static_cast<uint64_t>(chunkEnd - e) < kEntryBytes) return false;
    const uint64_t room = static_cast<uint64_t>(chunkEnd - e);
    transparent = GameFile_U32(e + 4) != 0;
    smooth = GameFile_U32(e + 8) != 0;
    preload = GameFile_U32(e + 12) != 0;
    const uint32_t entryOffset = GameFile_U32(e + 16);
    if (entryOffset != 0) {
        // An odd offset, or a range GameFile_Range does not return, fails the load.
        const uint8_t* p = (entryOffset & 1u) == 0 ? GameFile_Range(entryOffset, kPageEntrySize) : nullptr;
        if (p == nullptr) return false;
        // The entry points into the file bytes and ownsEntry stays false, so Clear never deletes
        // it.
        entry = reinterpret_cast<TexturePageEntry*>(const_cast<uint8_t*>(p));
        width = entry->fullWidth;
        height = entry->fullHeight;
    }
    // Records of the first format end after the 20 base bytes.
    if (!Header_State().format2) return true;
    if (room < kEntryBytes + 4) return false;
    if (GameFile_I32(e + 20) < 2) return true;
    if (room < kTilesetBytes) return false;
    tileWidth = GameFile_I32(e + 24);
    tileHeight = GameFile_I32(e + 28);
    tileBorderX = GameFile_I32(e + 32);
    tileBorderY = GameFile_I32(e + 36);
    tileColumns = GameFile_I32(e + 40);
    framesPerTile = GameFile_I32(e + 44);
    tileCount = GameFile_I32(e + 48);
    frameLength = static_cast<int64_t>(GameFile_U64(e + 56));
    if (tileCount < 0 || framesPerTile < 0) return false;
    // Compared by division: the product of two file numbers may not fit.
    const uint64_t idWords = (room - kTilesetBytes) / 4;
    // The ids needed are tileCount × framesPerTile, and they must fit in the words after offset
    // 64. With 104 bytes there are 10 words; at 3 frames per tile, 3 tiles pass and 4 fail. With
    // framesPerTile 0 the check is skipped.
    if (framesPerTile != 0 && static_cast<uint64_t>(tileCount) > idWords / static_cast<uint64_t>(framesPerTile))
        return false;
    tileIds = reinterpret_cast<const uint32_t*>(e + kTilesetBytes);
    return true;
}

bool CBackground::LoadFromFile(const char* path, bool removeBack, bool smooth_, bool preload_, bool keepAlpha) {
    int32_t size = 0;
    char* data = nullptr;
    // The save area is checked before the bundle. The texture is freed even when neither read
    // yields data.
    if (LoadSave_SaveFileExists(path)) {
        data = LoadSave_ReadSaveFile(path, &size);
    } else if (LoadSave_BundleFileExists(path)) {
        data = LoadSave_ReadBundleFile(path, &size);
    }
    FreeTexture();
    if (data == nullptr) return false;
    const bool decoded =
        LoadFromData(path, reinterpret_cast<const uint8_t*>(data), size, removeBack, smooth_, preload_, keepAlpha);
    MemoryManager::Free(data);
    return decoded;
}

bool CBackground::DecodeData(const uint8_t* data, int32_t length, bool removeBack, bool smooth_, bool preload_,
                             bool keepAlpha) {
    // Picks the decoder by the leading bytes. A matching signature whose decoder fails makes the
    // whole call false, since no other signature can match the same bytes.
    return (HasSignature(data, length, "\xFF\xD8\xFF", 3) &&
            LoadFromJPEG(data, length, removeBack, smooth_, preload_, keepAlpha)) ||
           (HasSignature(data, length, "GIF8", 4) && LoadFromGIF(data, length, removeBack, smooth_, preload_, keepAlpha)) ||
           (HasSignature(data, length, "\x89PNG", 4) && LoadFromPNG(data, length, removeBack, smooth_, preload_, keepAlpha));
}

bool CBackground::LoadFromData(const char* path, const uint8_t* data, int32_t length, bool removeBack, bool smooth_,
                               bool preload_, bool keepAlpha) {
    if (DecodeData(data, length, removeBack, smooth_, preload_, keepAlpha)) return true;
    // A null path is printed as an empty string.
    MainConsole->Output("Failed to decode background data in %s\n", path != nullptr ? path : "");
    return false;
}

bool CBackground::LoadFromJPEG(const uint8_t* data, int32_t length, bool removeBack, bool smooth_, bool preload_,
                               bool keepAlpha) {
    DecodedImage img;
    img.pixels = JPEG_Decode(data, length, &img.width, &img.height);
    return img.pixels != nullptr &&
           CreateFromPixels(reinterpret_cast<const uint8_t*>(img.pixels), img.width, img.height, removeBack, smooth_,
                            preload_, keepAlpha);
}

bool CBackground::LoadFromGIF(const uint8_t* data, int32_t length, bool removeBack, bool smooth_, bool preload_,
                              bool keepAlpha) {
    DecodedImage img;
    img.pixels = GIF_Decode(data, length, &img.width, &img.height);
    return img.pixels != nullptr &&
           CreateFromPixels(reinterpret_cast<const uint8_t*>(img.pixels), img.width, img.height, removeBack, smooth_,
                            preload_, keepAlpha);
}

bool CBackground::LoadFromPNG(const uint8_t* data, int32_t length, bool removeBack, bool smooth_, bool preload_,
                              bool keepAlpha) {
    DecodedImage img;
    img.pixels = PNG_Decode(data, length, &img.width, &img.height, false);
    // The flag sends the cleanup through PNG_FreeDecoded when img leaves scope after
    // CreateFromPixels.
    img.png = true;
    return img.pixels != nullptr &&
           CreateFromPixels(reinterpret_cast<const uint8_t*>(img.pixels), img.width, img.height, removeBack, smooth_,
                            preload_, keepAlpha);
}

bool CBackground::CreateFromPixels(const uint8_t* rgba, int32_t w, int32_t h, bool removeBack, bool smooth_,
                                   bool preload_, bool keepAlpha) {
    // Wraps the pixels in a loader and takes frame 0; a failure of either step returns false.
    // CreateFromBitmap itself reports none.
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_FromPixels(reinterpret_cast<const uint32_t*>(rgba), w, h));
    if (!loader) return false;
    std::unique_ptr<TBitmap> frame(loader->GetFrame(0));
    if (!frame) return false;
    CreateFromBitmap(frame.get(), removeBack, smooth_, preload_, keepAlpha);
    return true;
}

void CBackground::CreateFromBitmap(TBitmap* image, bool removeBack, bool smooth_, bool preload_, bool keepAlpha) {
    Clear();
    transparent = removeBack;
    smooth = smooth_;
    preload = preload_;
    width = image->GetWidth();
    height = image->GetHeight();
    const int32_t m = MaxTextureSize();
    std::unique_ptr<TBitmap> red;
    // An over-size image is clamped and replaced by a blank image of the clamped size: 5000 × 300
    // with a 4096 limit becomes 4096 × 300.
    if (width > m || height > m) {
        MainConsole->Output(
            "Error creating background: image width or height exceeds maximum texture size of %d\n", m);
        width = std::min(width, m);
        height = std::min(height, m);
        CBitmap32 blank;
        blank.InitBlank(width, height, 0x0000FF);
        red.reset(blank.ToTBitmap());
        image = red.get();
    }
    // The bitmap object is made even for a null image; keepAlpha chooses the RGBA initializer.
    bitmap = new CBitmap32();
    if (image != nullptr) {
        if (keepAlpha) {
            bitmap->InitFromBitmapRGBA(image, transparent, smooth);
        } else {
            bitmap->InitFromBitmap(image, transparent, smooth);
        }
    }
    // The texture is made first, so MakeEntry records the new page id.
    CreateTexture();
    MakeEntry();
}

void CBackground::CreateColour(int32_t w, int32_t h, uint32_t colour, bool preload_) {
    Clear();
    preload = preload_;
    width = w;
    height = h;
    bitmap = new CBitmap32();
    bitmap->InitBlank(w, h, colour);
    CreateTexture();
    MakeEntry();
}

void CBackground::CreateGradient(int32_t w, int32_t h, uint32_t colour1, uint32_t colour2, int32_t kind,
                                 bool preload_) {
    Clear();
    preload = preload_;
    width = w;
    height = h;
    bitmap = new CBitmap32();
    bitmap->InitGradient(w, h, colour1, colour2, kind);
    CreateTexture();
    MakeEntry();
}

// Needs both bitmaps present; otherwise it only prints a message and changes nothing.
void CBackground::AlphaFromBackground(const CBackground* other) {
    if (bitmap == nullptr || other == nullptr || other->bitmap == nullptr) {
        MainConsole->Output("Both bitmaps need to be duplicated first\n");
        return;
    }
    bitmap->AlphaFromBitmap(other->bitmap);
    CreateTexture();
    MakeEntry();
}

void CBackground::CreateTexture() {
    FreeTexture();
    // An absent or invalid bitmap leaves textureId at -1.
    if (bitmap == nullptr || !bitmap->IsValid()) return;
    textureId = TexturePage_CreateFromBitmap(bitmap);
    if (preload && textureId >= 0) TexturePage_Preload(textureId);
}

void CBackground::FreeTexture() {
    if (textureId >= 0) TexturePage_Free(textureId);
    textureId = -1;
}

void CBackground::MakeEntry() {
    // An entry borrowed from the game file is kept as it is and no new one is made.
    if (entry != nullptr && !ownsEntry) return;
    if (ownsEntry && entry != nullptr) {
        TexturePageEntry_Unregister(entry);
        delete entry;
    }
    entry = nullptr;
    ownsEntry = false;
    if (bitmap == nullptr || !bitmap->IsValid()) return;
    const auto w = static_cast<int16_t>(bitmap->GetWidth()), h = static_cast<int16_t>(bitmap->GetHeight());
    // The new entry covers the whole bitmap: no crop offsets, and crop and full sizes both equal
    // to the bitmap's size.
    entry = new TexturePageEntry{0, 0, w, h, 0, 0, w, h, w, h, static_cast<int16_t>(textureId)};
    TexturePageEntry_Register(entry);
    ownsEntry = true;
}

int64_t CBackground::GetTexture() const {
    // Returns the entry's address as a number when there is an entry, else the page id, which is
    // -1 when there is no texture.
    if (entry != nullptr) return static_cast<int64_t>(reinterpret_cast<uintptr_t>(entry));
    return textureId;
}

void CBackground::Assign(const CBackground& source) {
    if (&source == this) return;  // a copy of itself is itself
    Clear();
    width = source.width;
    height = source.height;
    transparent = source.transparent;
    smooth = source.smooth;
    preload = source.preload;
    // A borrowed entry is shared. An owned one is rebuilt by MakeEntry for this copy's own
    // texture, because the source's entry names the source's page.
    if (!source.ownsEntry) entry = source.entry;
    // The bitmap is copied through InitCopy rather than shared.
    if (source.bitmap != nullptr) {
        bitmap = new CBitmap32();
        bitmap->InitCopy(*source.bitmap);
    }
    CreateTexture();
    if (source.entry == nullptr || source.ownsEntry) MakeEntry();
}

TBitmap* CBackground::GetBitmap24() const { return bitmap != nullptr ? bitmap->ToTBitmap24() : nullptr; }

bool CBackground::CreateBitmapFromTexture() {
    // Works only on a background with an entry but no bitmap.
    if (bitmap != nullptr || entry == nullptr) return false;
    const TexturePageEntry e = *entry;
    GLTexture* texture = TexturePage_GetTexture(e.texturePage);
    if (texture == nullptr || e.width <= 0 || e.height <= 0) return false;
    uint8_t* read = GLTexture::ReadPixels(texture, e.x, e.y, e.width, e.height);
    if (read == nullptr) return false;
    // Pages that hold the image reduced draw it back at full size.
    int32_t s = static_cast<int32_t>(static_cast<float>(e.cropWidth) / static_cast<float>(e.width));
    if (s < 1) s = 1;
    const int32_t bw = std::max(1, e.fullWidth / s), bh = std::max(1, e.fullHeight / s);
    std::vector<uint32_t> pixels(static_cast<size_t>(bw) * static_cast<size_t>(bh), 0u);
    const int32_t ox = e.xOffset / s, oy = e.yOffset / s;
    for (int32_t row = 0; row < e.height; ++row) {
        const int32_t y = oy + row;
        // Rows and columns that fall outside the reduced full-size image are skipped.
        if (y < 0 || y >= bh) continue;
        for (int32_t col = 0; col < e.width; ++col) {
            const int32_t x = ox + col;
            if (x < 0 || x >= bw) continue;
            uint32_t p;
            std::memcpy(&p, read + (static_cast<size_t>(row) * static_cast<size_t>(e.width) + col) * 4, 4);
            pixels[static_cast<size_t>(y) * static_cast<size_t>(bw) + x] = p;
        }
    }
    MemoryManager::Free(read);
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_FromPixels(pixels.data(), bw, bh));
    std::unique_ptr<TBitmap> frame(loader ? loader->GetFrame(0) : nullptr);
    if (!frame) return false;
    bitmap = new CBitmap32();
    bitmap->InitFromBitmapRGBA(frame.get(), false, false);
    // A borrowed entry is dropped so MakeEntry builds an owned one for the new texture.
    if (!ownsEntry) entry = nullptr;
    CreateTexture();
    MakeEntry();
    if (entry != nullptr) {
        // Scales the new entry back up to full size: a 40-pixel bitmap at s = 2 draws 80 wide.
        entry->cropWidth = static_cast<int16_t>(entry->cropWidth * s);
        entry->cropHeight = static_cast<int16_t>(entry->cropHeight * s);
        entry->fullWidth = entry->cropWidth;
        entry->fullHeight = entry->cropHeight;
    }
    return true;
}

// ---- Drawing: through the entry when there is one, else the whole page ----

void CBackground::Draw(float x, float y) const {
    if (entry != nullptr) {
        TexturePageEntry_Draw(entry, x, y);
    } else {
        TexturePage_Draw(textureId, x, y);
    }
}

void CBackground::DrawExt(uint32_t colour, float x, float y, float xscale, float yscale, float angle,
                          float alpha) const {
    // Angles arrive in degrees; the draw family takes radians.
    const float radians = angle * kDegreesToRadians;
    if (entry != nullptr) {
        TexturePageEntry_DrawExt(entry, colour, 0.0f, 0.0f, x, y, xscale, yscale, radians, alpha);
    } else {
        TexturePage_DrawExt(textureId, colour, 0.0f, 0.0f, x, y, xscale, yscale, radians, alpha);
    }
}

void CBackground::DrawStretched(uint32_t colour, float x, float y, float w, float h, float alpha) const {
    // Skips the draw for non-positive or NaN target sizes and for an empty background.
    if (!(w > 0.0f) || !(h > 0.0f) || width <= 0 || height <= 0) return;
    // Scales so the image fills the target: a 64-wide background stretched to 128 gets xscale 2.
    const float xs = w / static_cast<float>(width), ys = h / static_cast<float>(height);
    if (entry != nullptr) {
        TexturePageEntry_DrawExt(entry, colour, 0.0f, 0.0f, x, y, xs, ys, 0.0f, alpha);
    } else {
        TexturePage_DrawExt(textureId, colour, 0.0f, 0.0f, x, y, xs, ys, 0.0f, alpha);
    }
}

void CBackground::DrawPart(uint32_t colour, float left, float top, float w, float h, float x, float y, float xscale,
                           float yscale, float alpha) const {
    if (entry != nullptr) {
        // Part draws are never rotated.
        TexturePageEntry_DrawPart(entry, colour, left, top, w, h, x, y, xscale, yscale, 0.0f, alpha);
    } else {
        TexturePage_DrawPart(textureId, colour, left, top, w, h, x, y, xscale, yscale, 0.0f, alpha);
    }
}

void CBackground::DrawGeneral(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top, float w,
                              float h, float x, float y, float xscale, float yscale, float angle, float alpha) const {
    const float radians = angle * kDegreesToRadians;
    if (entry != nullptr) {
        TexturePageEntry_DrawGeneral(entry, c1, c2, c3, c4, left, top, w, h, x, y, xscale, yscale, radians, alpha);
    } else {
        TexturePage_DrawGeneral(textureId, c1, c2, c3, c4, left, top, w, h, x, y, xscale, yscale, radians, alpha);
    }
}

void CBackground::DrawTiled(bool htiled, bool vtiled, uint32_t colour, float x, float y, float xscale, float yscale,
                            float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha) const {
    if (entry != nullptr) {
        // The area arguments are only passed on the page path; an entry draw takes no area.
        TexturePageEntry_DrawTiled(entry, htiled, vtiled, colour, 0.0f, 0.0f, x, y, xscale, yscale, alpha);
    } else {
        TexturePage_DrawTiled(textureId, htiled, vtiled, colour, 0.0f, 0.0f, x, y, xscale, yscale, areaLeft, areaTop,
                              areaWidth, areaHeight, alpha);
    }
}
