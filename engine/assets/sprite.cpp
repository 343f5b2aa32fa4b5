// The sprite record: defaults, what it owns, reading one "SPRT" entry, the
// texture of a frame and the frame arithmetic.
#include "engine/assets/sprite.h"
#include "engine/assets/vector_sprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/bitmap_loader.h"
#include "engine/gfx/c_bitmap32.h"
#include "engine/gfx/t_bitmap.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"

namespace {

// The number of bytes an entry must span inside the game image for PageEntryAt to accept its
// offset.
constexpr uint32_t kSpritePageEntrySize = 22;
// The frameCount of a skeleton sprite, so every non-negative frame index is below it.
constexpr int32_t kSkeletonFrames = std::numeric_limits<int32_t>::max();

// Reads little-endian words from an entry, never past its end.
struct EntryReader {
    const uint8_t* at;
    const uint8_t* end;
    // Also false once at has passed end, so a reader that overran stays failed for every later
    // read.
    bool Has(uint64_t bytes) const { return at <= end && static_cast<uint64_t>(end - at) >= bytes; }
    bool U32(uint32_t* out) {
        if (!Has(4)) return false;
        *out = GameFile_U32(at);
        at += 4;
        return true;
    }
    bool Skip(uint64_t bytes) {
        if (!Has(bytes)) return false;
        at += bytes;
        return true;
    }
};

// The texture-page entry at a file offset: null for 0; false when it does
// not lie whole and aligned in the image.
bool PageEntryAt(uint32_t offset, TexturePageEntry** out) {
    *out = nullptr;
    if (offset == 0) return true;
    // Odd offsets are refused, so the cast entry pointer is at least 2-byte aligned.
    if ((offset & 1u) != 0) return false;
    const uint8_t* p = GameFile_Range(offset, kSpritePageEntrySize);
    if (p == nullptr) return false;
    *out = reinterpret_cast<TexturePageEntry*>(const_cast<uint8_t*>(p));
    return true;
}

// Squares in 64 bits: sizes and origins read from a file may be anything.
int32_t CornerDistance(int64_t dx, int64_t dy) {
    // The squares are taken in 64 bits and summed as floats; for example, (3, 4) gives
    // ceil(sqrt(25)) = 5. Results at or above 2^31 saturate to INT32_MAX.
    const float squares = static_cast<float>(dx * dx) + static_cast<float>(dy * dy);
    const float d = std::ceil(std::sqrt(squares));
    return d < 2147483647.0f ? static_cast<int32_t>(d) : std::numeric_limits<int32_t>::max();
}

}  // namespace

// ---- What a run-time sprite owns ----

SpriteOwnedImages::SpriteOwnedImages() = default;
// The moved-from textureIds is cleared explicitly, so the other object's destructor has no page
// ids left to free.
SpriteOwnedImages::SpriteOwnedImages(SpriteOwnedImages&& other) noexcept
    : bitmaps(std::move(other.bitmaps)), textureIds(std::move(other.textureIds)), entries(std::move(other.entries)) {
    other.textureIds.clear();
}
SpriteOwnedImages& SpriteOwnedImages::operator=(SpriteOwnedImages&& other) noexcept {
    if (this != &other) {
        // This object's own pages and entries are released before the other's are taken.
        // Self-assignment is skipped so nothing is freed from under itself.
        Clear();
        bitmaps = std::move(other.bitmaps);
        textureIds = std::move(other.textureIds);
        entries = std::move(other.entries);
        other.textureIds.clear();
    }
    return *this;
}
SpriteOwnedImages::~SpriteOwnedImages() { Clear(); }

void SpriteOwnedImages::FreeTextures() {
    // Negative ids mean no page. Each slot becomes -1, so a second call frees nothing again, and
    // the vector keeps its length.
    for (int32_t& id : textureIds) {
        if (id >= 0) TexturePage_Free(id);
        id = -1;
    }
}

void SpriteOwnedImages::Clear() {
    FreeTextures();
    textureIds.clear();
    // Entries are unregistered before their unique_ptrs destroy them.
    for (const auto& e : entries) TexturePageEntry_Unregister(e.get());
    entries.clear();
    bitmaps.clear();
}

// ---- The record ----

void CSprite::Clear() {
    // Returns fields to the defaults of a freshly read record, which differ from the header's
    // initialisers (width and height 1, precise true). name is only reset, not freed, because the
    // table owns it.
    vectorData.reset();
    skeletonData.reset();
    frames.clear();
    owned.Clear();
    masks.clear();
    masksBuilt = false;
    fileMasks = nullptr;
    fileMaskCount = 0;
    name = nullptr;
    transparent = true;
    smooth = false;
    preload = true;
    bboxMode = 0;
    precise = true;
    rotatedRect = false;
    vector = false;
    skeleton = false;
    width = 1;
    height = 1;
    xOrigin = yOrigin = 0;
    bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
    frameCount = 0;
    cullRadius = 0;
    playbackSpeed = 30.0f;
    playbackSpeedType = 0;
}

void CSprite::ComputeCullRadius() {
    // Measures the four corners relative to the origin and keeps the largest distance. For
    // example, 32x32 with origin (16, 16) gives ceil(sqrt(512)) = 23.
    const int64_t w = width, h = height, xo = xOrigin, yo = yOrigin;
    int32_t r = CornerDistance(xo, yo);
    r = std::max(r, CornerDistance(w - xo, yo));
    r = std::max(r, CornerDistance(xo, h - yo));
    r = std::max(r, CornerDistance(w - xo, h - yo));
    cullRadius = r;
}

namespace {
// A copy of the callbacks passed to Sprite_SetSkeletonLoaders; both start null.
SpriteSkeletonLoaders s_SkeletonLoaders;
}  // namespace

void Sprite_SetSkeletonLoaders(const SpriteSkeletonLoaders& loaders) { s_SkeletonLoaders = loaders; }
const SpriteSkeletonLoaders& Sprite_SkeletonLoaders() { return s_SkeletonLoaders; }

bool CSprite::LoadFromChunk(const uint8_t* entry, const uint8_t* chunkEnd) {
    // Cleared first, so a failing entry leaves defaults plus whatever fields were read before the
    // failure.
    Clear();
    EntryReader in{entry, chunkEnd};
    // The fixed 60-byte head holds 32-bit words for size, box, flags, collision kind, origin and
    // frame count. The word at offset 0 is not read here.
    if (!in.Has(60)) return false;
    const uint8_t* e = entry;
    width = GameFile_I32(e + 4);
    height = GameFile_I32(e + 8);
    bboxLeft = GameFile_I32(e + 12);
    bboxRight = GameFile_I32(e + 16);
    bboxBottom = GameFile_I32(e + 20);
    bboxTop = GameFile_I32(e + 24);
    transparent = GameFile_U32(e + 28) != 0;
    smooth = GameFile_U32(e + 32) != 0;
    preload = GameFile_U32(e + 36) != 0;
    bboxMode = GameFile_I32(e + 40);
    const int32_t collisionKind = GameFile_I32(e + 44);
    // Collision kind 1 means precise and 2 means a rotated rectangle; any other value sets
    // neither.
    precise = collisionKind == 1;
    rotatedRect = collisionKind == 2;
    xOrigin = GameFile_I32(e + 48);
    yOrigin = GameFile_I32(e + 52);
    frameCount = GameFile_I32(e + 56);
    in.Skip(60);
    const bool format2 = Header_State().format2;

    SpriteKind kind = SpriteKind::Bitmap;
    // A frame count of -1 marks the extended layout. A version word and a kind word follow, and
    // format2 files then add the playback speed as raw float bits and its type.
    if (frameCount == -1) {
        uint32_t version = 0, k = 0;
        if (!in.U32(&version) || !in.U32(&k)) return false;
        if (format2) {
            uint32_t speed = 0, speedType = 0;
            if (!in.U32(&speed) || !in.U32(&speedType)) return false;
            // memcpy reuses the word's bits as a float instead of converting the integer value.
            std::memcpy(&playbackSpeed, &speed, 4);
            playbackSpeedType = static_cast<int32_t>(speedType);
        }
        frameCount = 0;
        // Kinds 0, 1 and 2 map onto SpriteKind. A larger kind loads as a sprite with no frames and
        // a computed cull radius.
        if (k > 2) {
            ComputeCullRadius();
            return true;  // an unknown kind: a sprite with no frames
        }
        kind = static_cast<SpriteKind>(k);
    }

    if (kind == SpriteKind::Skeleton) {
        // The skeleton block is the skeleton area's to read; every frame
        // index is in range for a skeleton sprite.
        skeleton = true;
        frameCount = kSkeletonFrames;
        ComputeCullRadius();
        // Without an installed loader, the block is ignored and skeletonData stays null. The
        // length passed is 0 when the reader already ran past the end.
        if (Sprite_SkeletonLoaders().loadBlock != nullptr)
            Sprite_SkeletonLoaders().loadBlock(this, in.at, in.Has(0) ? static_cast<uint64_t>(in.end - in.at) : 0);
        return true;
    }
    if (kind == SpriteKind::Vector) {
        vector = true;
        uint32_t version = 0;
        if (!in.U32(&version)) return false;
        // Version 8 and later put a frame list before the shapes. Checking Has on 4 * n up front
        // means every U32 in the loop succeeds.
        if (version >= 8) {
            uint32_t n = 0;
            if (!in.U32(&n) || !in.Has(4ull * n)) return false;
            frames.resize(n);
            for (uint32_t i = 0; i < n; ++i) {
                uint32_t offset = 0;
                in.U32(&offset);
                if (!PageEntryAt(offset, &frames[i])) return false;
            }
        }
        // The rest of the entry goes to the vector reader along with the origin, and its answer is
        // the load's answer.
        return Sprite_ReadVectorData(this, in.at, in.Has(0) ? static_cast<uint64_t>(in.end - in.at) : 0, xOrigin,
                                     yOrigin);
    }

    // Bitmap frames.
    if (format2 && frameCount == 0) {
        // A format2 entry with 0 in the head carries its real frame count in the next word.
        uint32_t n = 0;
        if (!in.U32(&n)) return false;
        frameCount = static_cast<int32_t>(n);
    }
    // One check covers every frame offset plus the mask-count word, so the unchecked U32 reads
    // below cannot fail. A negative count read from the file fails here.
    if (frameCount < 0 || !in.Has(4ull * static_cast<uint64_t>(frameCount) + 4)) return false;
    frames.resize(static_cast<size_t>(frameCount));
    for (int32_t i = 0; i < frameCount; ++i) {
        uint32_t offset = 0;
        in.U32(&offset);
        if (!PageEntryAt(offset, &frames[static_cast<size_t>(i)])) return false;
    }
    uint32_t maskCount = 0;
    in.U32(&maskCount);
    if (maskCount > 0) {
        // Each mask packs one bit per pixel, with rows padded to whole bytes; for example, width
        // 10 and height 4 give 2 * 4 = 8 bytes.
        const uint64_t rowBytes = width > 0 ? (static_cast<uint64_t>(width) + 7) / 8 : 0;
        const uint64_t maskBytes = height > 0 ? rowBytes * static_cast<uint64_t>(height) : 0;
        // Compared by division: the product of three file numbers may not fit.
        const uint64_t room = in.at <= in.end ? static_cast<uint64_t>(in.end - in.at) : 0;
        // The count must fit an int32, and all masks must fit the rest of the chunk. When width or
        // height is at most 0, maskBytes is 0 and only the first test applies.
        if (maskCount > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
            (maskBytes != 0 && maskCount > room / maskBytes))
            return false;
        // Masks stay packed inside the file; only their start and count are kept here.
        fileMasks = in.at;
        fileMaskCount = static_cast<int32_t>(maskCount);
    }
    ComputeCullRadius();
    return true;
}

// Any frame is wrapped into range, so frame -1 of 4 frames is frame 3. Null when the wrapped index
// lies past the frame list.
TexturePageEntry* CSprite::FrameEntry(int32_t frame) const {
    if (frameCount <= 0 || frames.empty()) return nullptr;
    const int32_t f = Sprite_WrapIndex(frame, frameCount);
    return f < static_cast<int32_t>(frames.size()) ? frames[static_cast<size_t>(f)] : nullptr;
}

int64_t CSprite::GetTexture(int32_t frame) const {
    // Vector sprites and sprites with no frames answer -1.
    if (vector || frameCount <= 0) return -1;
    const int32_t f = Sprite_WrapIndex(frame, frameCount);
    if (!frames.empty()) {
        if (f >= static_cast<int32_t>(frames.size()) || frames[static_cast<size_t>(f)] == nullptr) return -1;
        // The entry's address itself is the texture value, widened to 64 bits.
        return static_cast<int64_t>(reinterpret_cast<uintptr_t>(frames[static_cast<size_t>(f)]));
    }
    // Without entries, the sprite's own page id is answered, including -1 for a frame that has no
    // page.
    if (f < static_cast<int32_t>(owned.textureIds.size())) return owned.textureIds[static_cast<size_t>(f)];
    return -1;
}

void CSprite::CreateTextures() {
    // Old pages are freed first. A sprite whose frames are all game-file entries keeps no pages of
    // its own.
    owned.FreeTextures();
    if (FramesFromFileOnly()) return;
    // Every id starts at -1. A failed page creation leaves a negative id that is neither preloaded
    // nor freed later.
    owned.textureIds.assign(owned.bitmaps.size(), -1);
    for (size_t i = 0; i < owned.bitmaps.size(); ++i) {
        const int32_t id = TexturePage_CreateFromBitmap(owned.bitmaps[i].get());
        owned.textureIds[i] = id;
        if (preload && id >= 0) TexturePage_Preload(id);
    }
}

void CSprite::CreateTexturePageEntries() {
    // Game-file frames are left as they are. Otherwise the owned entries are unregistered and
    // frames is rebuilt with one entry per bitmap.
    if (FramesFromFileOnly()) return;
    for (const auto& e : owned.entries) TexturePageEntry_Unregister(e.get());
    owned.entries.clear();
    frames.clear();
    for (size_t i = 0; i < owned.bitmaps.size(); ++i) {
        const CBitmap32* b = owned.bitmaps[i].get();
        const auto w = static_cast<int16_t>(b->GetWidth()), h = static_cast<int16_t>(b->GetHeight());
        // A bitmap with no page id gets -1 as its entry's page.
        const int32_t id = i < owned.textureIds.size() ? owned.textureIds[i] : -1;
        auto entry = std::make_unique<TexturePageEntry>(
            TexturePageEntry{0, 0, w, h, 0, 0, w, h, w, h, static_cast<int16_t>(id)});
        // owned.entries keeps each entry alive while frames holds only its raw pointer.
        TexturePageEntry_Register(entry.get());
        frames.push_back(entry.get());
        owned.entries.push_back(std::move(entry));
    }
}

// Stops at the first frame with no entry, no texture, an empty rectangle or a failed read. Bitmaps
// rebuilt before that point stay in owned.bitmaps.
bool CSprite::BitmapsFromTextures() {
    if (Kind() != SpriteKind::Bitmap) return false;
    owned.bitmaps.clear();
    for (int32_t i = 0; i < frameCount; ++i) {
        const TexturePageEntry* e = i < static_cast<int32_t>(frames.size()) ? frames[static_cast<size_t>(i)] : nullptr;
        GLTexture* texture = e != nullptr ? TexturePage_GetTexture(e->texturePage) : nullptr;
        uint8_t* read = texture != nullptr && e->width > 0 && e->height > 0
                            ? GLTexture::ReadPixels(texture, e->x, e->y, e->width, e->height)
                            : nullptr;
        if (read == nullptr) return false;
        // A page made at a reduced size holds the frame at 1 / s.
        int32_t s = static_cast<int32_t>(static_cast<float>(e->cropWidth) / static_cast<float>(e->width));
        if (s < 1) s = 1;
        const int32_t bw = std::max(1, e->fullWidth / s), bh = std::max(1, e->fullHeight / s);
        std::vector<uint32_t> pixels(static_cast<size_t>(bw) * static_cast<size_t>(bh), 0u);
        // Texels are placed at the entry's offset inside a zero-filled canvas of the full frame
        // size, and any that fall outside are skipped.
        const int32_t ox = e->xOffset / s, oy = e->yOffset / s;
        for (int32_t row = 0; row < e->height; ++row) {
            for (int32_t col = 0; col < e->width; ++col) {
                const int32_t x = ox + col, y = oy + row;
                if (x < 0 || x >= bw || y < 0 || y >= bh) continue;
                std::memcpy(&pixels[static_cast<size_t>(y) * static_cast<size_t>(bw) + static_cast<size_t>(x)],
                            read + (static_cast<size_t>(row) * static_cast<size_t>(e->width) + static_cast<size_t>(col)) * 4,
                            4);
            }
        }
        // The buffer from ReadPixels is freed through MemoryManager once it has been copied.
        MemoryManager::Free(read);
        std::unique_ptr<BitmapLoader> loader(BitmapLoader_FromPixels(pixels.data(), bw, bh));
        std::unique_ptr<TBitmap> frame(loader ? loader->GetFrame(0) : nullptr);
        if (!frame) return false;
        auto bitmap = std::make_unique<CBitmap32>();
        bitmap->InitFromBitmapRGBA(frame.get(), false, false);
        owned.bitmaps.push_back(std::move(bitmap));
    }
    return true;
}

void CSprite::GetFrameBounds(int32_t frame, int32_t out[4]) const {
    // All four values are 0 unless the frame is in 0 .. frameCount - 1.
    out[0] = out[1] = out[2] = out[3] = 0;
    if (frame < 0 || frame >= frameCount) return;
    // Entries answer when the sprite owns entries, or has only game-file frames. Right and bottom
    // are offset plus size, so they are exclusive.
    if (!owned.entries.empty() || (!frames.empty() && owned.bitmaps.empty())) {
        const TexturePageEntry* e = frame < static_cast<int32_t>(frames.size()) ? frames[static_cast<size_t>(frame)] : nullptr;
        if (e == nullptr) return;
        out[0] = e->xOffset;
        out[1] = e->yOffset;
        out[2] = e->xOffset + e->width;
        out[3] = e->yOffset + e->height;
        return;
    }
    if (frame >= static_cast<int32_t>(owned.bitmaps.size()) || !owned.bitmaps[static_cast<size_t>(frame)]) return;
    // GetOpaqueBounds hands back four ints, which are copied and then freed. A null result leaves
    // the zeros.
    if (int32_t* b = owned.bitmaps[static_cast<size_t>(frame)]->GetOpaqueBounds()) {
        std::memcpy(out, b, 4 * sizeof(int32_t));
        MemoryManager::Free(b);
    }
}

TBitmap* CSprite::GetBitmapCopy(int32_t frame) const {
    // Answers only for a bitmap sprite that holds an owned bitmap for that frame.
    if (Kind() != SpriteKind::Bitmap || frame < 0 || frame >= frameCount ||
        frame >= static_cast<int32_t>(owned.bitmaps.size()) || !owned.bitmaps[static_cast<size_t>(frame)])
        return nullptr;
    return owned.bitmaps[static_cast<size_t>(frame)]->ToTBitmap();
}

// Whole multiples of n are removed through the floor of value / n. For example, 7.5 with n = 3
// gives 1.5, and -0.5 gives 2.5.
float Sprite_WrapFrame(float value, int32_t n) {
    if (n <= 0) return value;
    const float count = static_cast<float>(n);
    const float q = value / count;
    return (q - std::floor(q)) * count;
}
