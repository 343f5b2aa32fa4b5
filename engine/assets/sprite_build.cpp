// Sprites built while the game runs: frames cut from decoded images, made
// from bitmaps of the screen or a surface, merged from other sprites, their
// alpha taken from another sprite, copies of other sprites, and vector and
// skeleton sprites from files. Every such sprite keeps one bitmap per frame
// and owns one texture page and one texture-page entry per frame.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/assets/vector_sprite.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/bitmap_loader.h"
#include "engine/gfx/c_bitmap32.h"
#include "engine/gfx/image_codecs.h"
#include "engine/gfx/t_bitmap.h"
#include "engine/script/runtime_error.h"

namespace {

// Frame count given to skeleton sprites: the largest int32_t value.
constexpr int32_t kSpriteBuildSkeletonFrames = 2147483647;

// Returns false for null data or fewer than n bytes, so memcmp never reads past length.
bool SpriteBuildHasSignature(const uint8_t* data, int32_t length, const char* signature, int32_t n) {
    return data != nullptr && length >= n && std::memcmp(data, signature, static_cast<size_t>(n)) == 0;
}

// Decoded pixels: the JPEG and GIF decoders hand over a block, the PNG
// decoder keeps its pixels in its shared state until released.
struct Decoded {
    enum class Format { Jpeg, Gif, Png };
    // Decodes immediately. pixels stays null when the decoder fails. The png flag is set from the
    // format alone, so the destructor knows which release to use.
    Decoded(Format format, const uint8_t* data, int32_t length) : png(format == Format::Png) {
        switch (format) {
            case Format::Jpeg: pixels = JPEG_Decode(data, length, &width, &height); break;
            case Format::Gif: pixels = GIF_Decode(data, length, &width, &height); break;
            case Format::Png: pixels = PNG_Decode(data, length, &width, &height, false); break;
        }
    }
    // Copying is deleted so the pixels are released exactly once.
    Decoded(const Decoded&) = delete;
    Decoded& operator=(const Decoded&) = delete;
    // The PNG release runs even when decoding failed, because png depends only on the format.
    ~Decoded() {
        if (png)
            PNG_FreeDecoded();
        else if (pixels != nullptr)
            MemoryManager::Free(pixels);
    }
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    bool png = false;
};

// Builds the sprite from an image of the format; false when it does not decode.
bool BuildFromImage(CSprite* s, Decoded::Format format, const uint8_t* data, int32_t length, int32_t frames,
                    bool precise, bool removeBack, bool smooth, int32_t xo, int32_t yo, bool keepAlpha) {
    // The decoded pixels live only until this function returns, so CreateFromPixels must finish
    // with them before they are released.
    const Decoded d(format, data, length);
    return d.pixels != nullptr &&
           s->CreateFromPixels(d.pixels, d.width, d.height, frames, precise, removeBack, smooth, xo, yo, keepAlpha);
}

// Reports (as `builtin` would) which of the two does not hold bitmaps of
// its own; true when both do.
bool BothHoldOwnBitmaps(const CSprite& destination, const CSprite& source, const char* builtin) {
    // The destination is checked first. When neither sprite qualifies, the message names the
    // destination, for example "sprite_merge() requires the destination sprite to have been
    // duplicated".
    const char* which = !destination.HoldsOwnBitmaps() ? "destination"
                        : !source.HoldsOwnBitmaps()    ? "source"
                                                       : nullptr;
    if (which == nullptr) return true;
    Error_Report((std::string(builtin) + "() requires the " + which + " sprite to have been duplicated").c_str(), false);
    return false;
}

// Empties the sprite; the table's name for it stays.
void ClearKeepingName(CSprite* s) {
    // Keeps the name pointer across Clear and puts it back afterwards. The string itself is not
    // copied.
    const char* kept = s->name;
    s->Clear();
    s->name = kept;
}

// Case-insensitive suffix test. "A.PNG" ends with ".png", and a tail longer than the text gives
// false.
bool EndsWithNoCase(const char* text, const char* tail) {
    const size_t n = std::strlen(text), m = std::strlen(tail);
    return n >= m && strcasecmp(text + n - m, tail) == 0;
}

// A bitmap of the frame made as the run-time makers make them.
std::unique_ptr<CBitmap32> BitmapFrom(TBitmap* bitmap, bool removeBack, bool smooth, bool keepAlpha) {
    // keepAlpha selects the RGBA initialiser. removeBack and smooth are passed to whichever
    // initialiser runs.
    auto b = std::make_unique<CBitmap32>();
    if (keepAlpha)
        b->InitFromBitmapRGBA(bitmap, removeBack, smooth);
    else
        b->InitFromBitmap(bitmap, removeBack, smooth);
    return b;
}

}  // namespace

// True for a bitmap sprite whose frames are not file-only and that is either empty or has at least
// one owned bitmap per frame. For example, frameCount 3 with 2 bitmaps gives false.
bool CSprite::HoldsOwnBitmaps() const {
    if (Kind() != SpriteKind::Bitmap || FramesFromFileOnly()) return false;
    return frameCount <= 0 || static_cast<int64_t>(owned.bitmaps.size()) >= frameCount;
}

// ---- From image data ----

bool CSprite::LoadFromFile(const char* path, int32_t frames, bool precise_, bool removeBack, bool smooth_,
                           int32_t xo, int32_t yo, bool keepAlpha) {
    if (path == nullptr) return false;
    // A .json file is tried as a skeleton in a separate sprite first. A failure leaves this sprite
    // untouched and falls through to reading the file as an image.
    if (std::strlen(path) > 4 && EndsWithNoCase(path, ".json") && Sprite_SkeletonLoaders().loadFile != nullptr) {
        CSprite trial;
        if (Sprite_SkeletonLoaders().loadFile(&trial, path) && trial.skeletonData) {
            ClearKeepingName(this);
            skeletonData = std::move(trial.skeletonData);
            skeleton = true;
            frameCount = kSpriteBuildSkeletonFrames;
            return true;
        }
    }
    // The save area is read before the bundle. When neither has the file, data stays null and the
    // load fails.
    int32_t size = 0;
    char* data = nullptr;
    if (LoadSave_SaveFileExists(path))
        data = LoadSave_ReadSaveFile(path, &size);
    else if (LoadSave_BundleFileExists(path))
        data = LoadSave_ReadBundleFile(path, &size);
    if (data == nullptr) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    bool built = false;
    // A JPEG or GIF that does not decode is given to the PNG decoder.
    if (SpriteBuildHasSignature(bytes, size, "\xFF\xD8\xFF", 3))
        built = LoadFromJPEG(bytes, size, frames, precise_, removeBack, smooth_, xo, yo, keepAlpha);
    else if (SpriteBuildHasSignature(bytes, size, "GIF8", 4))
        built = LoadFromGIF(bytes, size, frames, precise_, removeBack, smooth_, xo, yo, keepAlpha);
    if (!built) built = LoadFromPNG(bytes, size, frames, precise_, removeBack, smooth_, xo, yo, keepAlpha);
    // The file buffer is freed on every path once the decode attempts are over.
    MemoryManager::Free(data);
    return built;
}

bool CSprite::LoadFromJPEG(const uint8_t* data, int32_t length, int32_t frames, bool precise_, bool removeBack,
                           bool smooth_, int32_t xo, int32_t yo, bool keepAlpha) {
    return BuildFromImage(this, Decoded::Format::Jpeg, data, length, frames, precise_, removeBack, smooth_, xo, yo,
                          keepAlpha);
}

bool CSprite::LoadFromGIF(const uint8_t* data, int32_t length, int32_t frames, bool precise_, bool removeBack,
                          bool smooth_, int32_t xo, int32_t yo, bool keepAlpha) {
    return BuildFromImage(this, Decoded::Format::Gif, data, length, frames, precise_, removeBack, smooth_, xo, yo,
                          keepAlpha);
}

bool CSprite::LoadFromPNG(const uint8_t* data, int32_t length, int32_t frames, bool precise_, bool removeBack,
                          bool smooth_, int32_t xo, int32_t yo, bool keepAlpha) {
    return BuildFromImage(this, Decoded::Format::Png, data, length, frames, precise_, removeBack, smooth_, xo, yo,
                          keepAlpha);
}

bool CSprite::CreateFromPixels(const uint32_t* pixels, int32_t w, int32_t h, int32_t frames, bool precise_,
                               bool removeBack, bool smooth_, int32_t xo, int32_t yo, bool keepAlpha) {
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_FromPixels(pixels, w, h));
    // A multi-frame loader supplies its frames one by one and ignores frames and keepAlpha.
    // Otherwise one image is cut into a strip of frames.
    if (loader && loader->IsMultiFrame())
        LoadFromLoader(loader.get(), removeBack, smooth_);
    else
        LoadStrip(loader.get(), removeBack, smooth_, frames, keepAlpha);
    loader.reset();
    // These settings are applied after loading, because both loaders start with ClearKeepingName.
    bboxMode = 0;
    preload = true;
    precise = precise_;
    xOrigin = xo;
    yOrigin = yo;
    RebuildFromBitmaps();
    // Returns true even when no image was loaded; LoadStrip then leaves frameCount at 0.
    return true;
}

void CSprite::LoadStrip(const IBitmapLoader* loader, bool removeBack, bool smooth_, int32_t frames, bool keepAlpha) {
    // Frame 0 is fetched before the sprite is cleared. A null loader gives no image, which sets
    // frameCount to 0.
    std::unique_ptr<TBitmap> image(loader != nullptr ? loader->GetFrame(0) : nullptr);
    ClearKeepingName(this);
    transparent = removeBack;
    smooth = smooth_;
    // A frame count of zero or less becomes 1.
    frameCount = std::max(frames, 1);
    if (!image) {
        MainConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        frameCount = 0;
        return;
    }
    // Never frames narrower than a pixel: an image narrower than the frame
    // count gives one frame per column.
    frameCount = std::min(frameCount, std::max(image->GetWidth(), 1));
    width = image->GetWidth() / frameCount;
    height = image->GetHeight();
    const std::unique_ptr<CBitmap32> whole =
        keepAlpha ? BitmapFrom(image.get(), false, false, true) : BitmapFrom(image.get(), removeBack, smooth_, false);
    for (int32_t i = 0; i < frameCount; ++i) {
        auto frame = std::make_unique<CBitmap32>();
        // Frame i covers columns i*width up to (i+1)*width of the whole image.
        frame->InitSub(*whole, i * width, 0, width, height);
        owned.bitmaps.push_back(std::move(frame));
    }
}

void CSprite::LoadFromLoader(const IBitmapLoader* loader, bool removeBack, bool smooth_) {
    ClearKeepingName(this);
    transparent = removeBack;
    smooth = smooth_;
    if (loader == nullptr) return;
    // A negative frame count from the loader becomes 0. The sprite's size comes from frame 0, and
    // only when that frame exists.
    frameCount = std::max(loader->GetFrameCount(), 0);
    for (int32_t i = 0; i < frameCount; ++i) {
        std::unique_ptr<TBitmap> frame(loader->GetFrame(i));
        if (i == 0 && frame) {
            width = frame->GetWidth();
            height = frame->GetHeight();
        }
        owned.bitmaps.push_back(BitmapFrom(frame.get(), removeBack, smooth_, false));
    }
}

// ---- From bitmaps ----

void CSprite::CreateFromBitmap(TBitmap* bitmap, bool precise_, bool removeBack, bool smooth_, bool preload_,
                               int32_t xo, int32_t yo, bool keepAlpha) {
    ClearKeepingName(this);
    // A null bitmap leaves the sprite cleared, with its name kept.
    if (bitmap == nullptr) return;
    frameCount = 1;
    width = bitmap->GetWidth();
    height = bitmap->GetHeight();
    bboxMode = 0;
    transparent = removeBack;
    smooth = smooth_;
    preload = preload_;
    precise = precise_;
    xOrigin = xo;
    yOrigin = yo;
    owned.bitmaps.push_back(BitmapFrom(bitmap, removeBack, smooth_, keepAlpha));
    RebuildFromBitmaps();
}

void CSprite::AddFrameFromBitmap(TBitmap* bitmap, bool removeBack, bool smooth_, bool keepAlpha) {
    // The frames before the new one need bitmaps to make their pages from.
    if (bitmap == nullptr || !HoldsOwnBitmaps()) return;
    // An empty sprite takes the new bitmap's size. For example, adding a 32 by 16 bitmap to an
    // empty sprite makes it 32 by 16 with one frame.
    if (frameCount <= 0) {
        frameCount = 0;
        owned.bitmaps.clear();
        width = bitmap->GetWidth();
        height = bitmap->GetHeight();
    }
    // Trims extra bitmaps or pads with empty slots so the new bitmap lands at index frameCount.
    owned.bitmaps.resize(static_cast<size_t>(frameCount));
    std::unique_ptr<CBitmap32> frame = BitmapFrom(bitmap, removeBack, smooth_, keepAlpha);
    // Every added frame is fitted to the sprite's existing size.
    frame->Resize(width, height);
    owned.bitmaps.push_back(std::move(frame));
    ++frameCount;
    RebuildFromBitmaps();
}

void CSprite::RebuildFromBitmaps() {
    // Order matters: entries are made from the textures, then the bounding box, then the masks.
    CreateTextures();
    CreateTexturePageEntries();
    ComputeBoundingBox();
    CreateMasks();
}

// ---- From other sprites ----

void CSprite::Merge(const CSprite* other) {
    if (other == nullptr) return;
    // An empty destination takes the other's size before the bitmap check, even when that check
    // then fails.
    if (frameCount <= 0) {
        width = other->width;
        height = other->height;
    }
    if (!BothHoldOwnBitmaps(*this, *other, "sprite_merge")) return;
    frameCount = std::max(frameCount, 0);
    // Trims or pads the owned bitmaps to one per current frame so the copies append after them.
    owned.bitmaps.resize(static_cast<size_t>(frameCount));
    // The other may be this sprite: its frames are those before the merge.
    const int32_t added = std::max(other->frameCount, 0);
    for (int32_t i = 0; i < added; ++i) {
        auto copy = std::make_unique<CBitmap32>();
        const CBitmap32* from = other->owned.bitmaps[static_cast<size_t>(i)].get();
        if (from != nullptr) copy->InitCopy(*from);
        // Each copied frame is fitted to this sprite's size.
        copy->Resize(width, height);
        owned.bitmaps.push_back(std::move(copy));
    }
    frameCount += added;
    RebuildFromBitmaps();
}

void CSprite::AlphaFromSprite(const CSprite* other) {
    if (other == nullptr || other->frameCount <= 0) return;
    if (!BothHoldOwnBitmaps(*this, *other, "sprite_set_alpha_from_sprite")) return;
    // Each frame takes the alpha of the other's frame at Sprite_WrapIndex(i, other->frameCount).
    for (int32_t i = 0; i < frameCount; ++i) {
        CBitmap32* b = owned.bitmaps[static_cast<size_t>(i)].get();
        const CBitmap32* from = other->owned.bitmaps[static_cast<size_t>(Sprite_WrapIndex(i, other->frameCount))].get();
        if (b != nullptr) b->AlphaFromBitmap(from);
    }
    // Only textures and entries are rebuilt here; the bounding box and masks are left as they
    // were.
    CreateTextures();
    CreateTexturePageEntries();
}

void CSprite::Assign(const CSprite* other) {
    // Does nothing for null, for this sprite itself, or for a source that is not of bitmap kind.
    if (other == nullptr || other == this || other->Kind() != SpriteKind::Bitmap) return;
    ClearKeepingName(this);
    width = other->width;
    height = other->height;
    bboxLeft = other->bboxLeft;
    bboxTop = other->bboxTop;
    bboxRight = other->bboxRight;
    bboxBottom = other->bboxBottom;
    transparent = other->transparent;
    smooth = other->smooth;
    preload = other->preload;
    bboxMode = other->bboxMode;
    precise = other->precise;
    rotatedRect = other->rotatedRect;
    xOrigin = other->xOrigin;
    yOrigin = other->yOrigin;
    frameCount = other->frameCount;
    cullRadius = other->cullRadius;
    playbackSpeed = other->playbackSpeed;
    playbackSpeedType = other->playbackSpeedType;
    // File-only frames are shared through the same pointers. Texture-page entries are then not
    // recreated, though textures and masks still are.
    const bool sharesFrames = other->FramesFromFileOnly();
    if (sharesFrames) {
        // The game file's entries and masks stay where they are.
        frames = other->frames;
        fileMasks = other->fileMasks;
        fileMaskCount = other->fileMaskCount;
    }
    // Every owned bitmap gets a new bitmap, and a null source bitmap gives an uncopied one.
    for (const auto& b : other->owned.bitmaps) {
        auto copy = std::make_unique<CBitmap32>();
        if (b) copy->InitCopy(*b);
        owned.bitmaps.push_back(std::move(copy));
    }
    CreateTextures();
    if (!sharesFrames) CreateTexturePageEntries();
    CreateMasks();
}

bool CSprite::LoadVectorFile(const char* path, int32_t xo, int32_t yo) {
    // Loads into a temporary sprite so a failure leaves this one untouched. On success the whole
    // sprite is replaced and the old name pointer is put back.
    CSprite loaded;
    if (!Sprite_LoadVectorFile(&loaded, path, xo, yo)) return false;
    const char* kept = name;
    *this = std::move(loaded);
    name = kept;
    return true;
}
