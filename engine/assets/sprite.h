// Sprites: the sprite table (filled from the "SPRT" chunk and by run-time
// additions), the sprite record with its frames on texture pages, its
// collision masks and per-pixel tests, and the sprite draw family.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CInstance;
class CBitmap32;
class TBitmap;
class IBitmapLoader;
class HTTP_REQ_CONTEXT;
struct TexturePageEntry;
struct VectorData;
struct CSkeletonSprite;

enum class SpriteKind : int32_t { Bitmap = 0, Vector = 1, Skeleton = 2 };

// Where one instance's mask stands for a per-pixel test: the frame, the
// instance's bounding box, its position as integers, its scales and angle.
struct SpriteMaskPose {
    int32_t frame = 0;
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
    int32_t x = 0, y = 0;
    float xscale = 1.0f, yscale = 1.0f;
    float angle = 0.0f;
};

// What a sprite made at run time owns besides its record: one bitmap per
// frame, the texture pages made from them and the texture-page entries that
// cover those pages. Moving hands them over; destroying frees them.
struct SpriteOwnedImages {
    std::vector<std::unique_ptr<CBitmap32>> bitmaps;
    std::vector<int32_t> textureIds;  // -1 = none
    std::vector<std::unique_ptr<TexturePageEntry>> entries;

    SpriteOwnedImages();
    SpriteOwnedImages(SpriteOwnedImages&&) noexcept;
    SpriteOwnedImages& operator=(SpriteOwnedImages&&) noexcept;
    ~SpriteOwnedImages();
    void FreeTextures();
    void Clear();
};

struct CSprite {
    int32_t width = 0, height = 0;
    int32_t xOrigin = 0, yOrigin = 0;
    int32_t frameCount = 0;
    bool skeleton = false;  // a skeleton (animated bones) sprite
    // The collision box of a frame in pixels, inclusive.
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
    // Collisions: per-pixel masks, and the frame tested as a rotated
    // rectangle rather than by its axis-aligned box.
    bool precise = false;
    bool rotatedRect = false;
    bool vector = false;  // a vector sprite: frames are shapes
    bool transparent = true;
    bool smooth = false;
    bool preload = true;
    int32_t bboxMode = 0;  // 0 automatic, 1 full image, 2 manual
    // Distance from the origin to the farthest corner, rounded up.
    int32_t cullRadius = 0;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;
    const char* name = nullptr;  // the table's copy; not owned

    // One texture-page entry per frame (vector sprites: the bitmap fills),
    // null for none. Entries of the game file point into the loaded image.
    std::vector<TexturePageEntry*> frames{};
    SpriteOwnedImages owned{};

    // Packed masks inside the game file and their count.
    const uint8_t* fileMasks = nullptr;
    int32_t fileMaskCount = 0;
    // Unpacked masks, width x height bytes each (1 solid); built lazily.
    mutable std::vector<std::vector<uint8_t>> masks{};
    mutable bool masksBuilt = false;
    // The shapes of a vector sprite (vector_sprite.h); null for others.
    std::shared_ptr<VectorData> vectorData{};
    // The skeleton data of a skeleton sprite (made and released by the
    // skeleton area); null for others and for blocks that did not load.
    std::shared_ptr<CSkeletonSprite> skeletonData{};

    SpriteKind Kind() const {
        return skeleton ? SpriteKind::Skeleton : (vector ? SpriteKind::Vector : SpriteKind::Bitmap);
    }
    // Frees what the sprite owns and returns it to the defaults of a new one.
    void Clear();
    // The frames are texture-page entries of the game file, not its own.
    bool FramesFromFileOnly() const { return !frames.empty() && owned.entries.empty(); }
    // Fills the sprite from one "SPRT" entry; the entry, its frame list and
    // its masks must end by `chunkEnd`, the texture-page entries it names
    // must lie in the game image. False when any of them does not.
    bool LoadFromChunk(const uint8_t* entry, const uint8_t* chunkEnd);
    // Makes a texture page per bitmap and entries covering those pages
    // (sprites that own their frames; game-file frames stay as they are).
    void CreateTextures();
    void CreateTexturePageEntries();
    // Recomputes the cull radius from the origin and the size.
    void ComputeCullRadius();
    // The frame's texture-page entry or null: `frame` is wrapped into range.
    TexturePageEntry* FrameEntry(int32_t frame) const;
    // The texture value of a frame: its entry (as an integer) when the
    // sprite has entries, else its own texture page id; -1 for none.
    int64_t GetTexture(int32_t frame) const;

    // Rebuilds one bitmap per frame from the texture pages (bitmap sprites
    // only); false as soon as a frame cannot be read.
    bool BitmapsFromTextures();
    // {left, top, right, bottom} of a frame: the entry's placement (right and
    // bottom exclusive), or the opaque bounds of its bitmap; all 0 outside
    // the frames.
    void GetFrameBounds(int32_t frame, int32_t out[4]) const;
    // A new 32-bit copy of a frame's bitmap, or null (no bitmaps, not a
    // bitmap sprite, or a frame outside 0 .. frameCount - 1).
    TBitmap* GetBitmapCopy(int32_t frame) const;

    // ---- Made at run time ----
    // Frames backed by bitmaps of the sprite's own (what merging, adding
    // frames and taking alpha need): not a sprite whose frames are the game
    // file's entries, and a bitmap for every frame.
    bool HoldsOwnBitmaps() const;
    // An image file of the save area or the bundle; a ".json" path is tried
    // as a skeleton first. True when the sprite was built.
    bool LoadFromFile(const char* path, int32_t frames, bool precise, bool removeBack, bool smooth, int32_t xOrigin,
                      int32_t yOrigin, bool keepAlpha);
    // Image bytes of one kind; false when they do not decode.
    bool LoadFromJPEG(const uint8_t* data, int32_t length, int32_t frames, bool precise, bool removeBack, bool smooth,
                      int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    bool LoadFromGIF(const uint8_t* data, int32_t length, int32_t frames, bool precise, bool removeBack, bool smooth,
                     int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    bool LoadFromPNG(const uint8_t* data, int32_t length, int32_t frames, bool precise, bool removeBack, bool smooth,
                     int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    // Decoded RGBA words cut into `frames` frames side by side, with pages,
    // entries, box and masks.
    bool CreateFromPixels(const uint32_t* pixels, int32_t w, int32_t h, int32_t frames, bool precise, bool removeBack,
                          bool smooth, int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    // The frame builders: frame 0 of the loader cut into a strip, or every
    // frame of a loader with several.
    void LoadStrip(const IBitmapLoader* loader, bool removeBack, bool smooth, int32_t frames, bool keepAlpha);
    void LoadFromLoader(const IBitmapLoader* loader, bool removeBack, bool smooth);
    // The sprite becomes one frame made from the bitmap.
    void CreateFromBitmap(TBitmap* bitmap, bool precise, bool removeBack, bool smooth, bool preload, int32_t xOrigin,
                          int32_t yOrigin, bool keepAlpha);
    // Appends one frame made from the bitmap, scaled to the sprite's size;
    // nothing for a sprite that does not hold its own bitmaps.
    void AddFrameFromBitmap(TBitmap* bitmap, bool removeBack, bool smooth, bool keepAlpha);
    // Pages, entries, box and masks made again from the frames' bitmaps.
    void RebuildFromBitmaps();
    // Appends copies of the other sprite's frames, scaled to this size.
    void Merge(const CSprite* other);
    // Each frame's alpha at most the brightness of the other's frame.
    void AlphaFromSprite(const CSprite* other);
    // Becomes a copy of a bitmap sprite: the game file's frames are shared,
    // bitmaps, pages and entries of its own are copied.
    void Assign(const CSprite* other);
    // A ".dvs" vector sprite file.
    bool LoadVectorFile(const char* path, int32_t xOrigin, int32_t yOrigin);

    // Bounding box and masks.
    void SetBoundingBoxMode(int32_t mode);
    void SetBoundingBox(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void ComputeBoundingBox();
    void SetPrecise(bool on);
    // Unpacks the game file's masks once; every test runs it first.
    void UnpackFileMasks() const;
    // Builds masks from the frames' bitmaps (run-time sprites).
    void CreateMasks();
    // The shape of sprite_collision_mask: kind 0 precise, 1 rectangle,
    // 2 ellipse, 3 diamond; tolerance is the alpha threshold in the top byte.
    void CreateCollisionMask(bool separate, int32_t mode, int32_t left, int32_t top, int32_t right, int32_t bottom,
                             int32_t kind, uint32_t tolerance);

    // Per-pixel tests of one instance's mask: true when a set mask pixel is
    // hit by the point, the rectangle {left, top, right, bottom}, the
    // ellipse inscribed in the rectangle, or the segment.
    bool CollisionPoint(const SpriteMaskPose& pose, int32_t px, int32_t py) const;
    bool CollisionRectangle(const SpriteMaskPose& pose, int32_t left, int32_t top, int32_t right,
                            int32_t bottom) const;
    bool CollisionEllipse(const SpriteMaskPose& pose, int32_t left, int32_t top, int32_t right,
                          int32_t bottom) const;
    bool CollisionLine(const SpriteMaskPose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;

    // Drawing. Angles in degrees, colours 24-bit script colours, alpha 0..1.
    // The instance's sprite with its image index, position, scales, angle,
    // blend and alpha, culled against the view.
    void DrawInstance(CInstance* instance) const;
    // The instance's sprite unscaled, unrotated and untinted.
    void DrawInstanceSimple(CInstance* instance) const;
    // The frame as a quad with its corners at the four points (top-left,
    // top-right, bottom-right, bottom-left); frames on pages only.
    void DrawPos(int32_t frame, uint32_t colour, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                 float y4, float alpha) const;
    // The frame's top-left at (x, y), stretched to width x height.
    void DrawStretched(int32_t frame, uint32_t colour, float x, float y, float width, float height,
                       float alpha) const;
    // A rectangle of the frame (frame pixels) with its top-left at (x, y).
    void DrawPart(int32_t frame, uint32_t colour, float left, float top, float width, float height, float x, float y,
                  float xscale, float yscale, float alpha) const;
    // A rectangle of the frame scaled and rotated about (x, y), with four
    // corner colours (top-left, top-right, bottom-right, bottom-left).
    void DrawGeneral(int32_t frame, uint32_t colour1, uint32_t colour2, uint32_t colour3, uint32_t colour4,
                     float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                     float angle, float alpha) const;
    // Copies of the frame across the area so that one lies at (x, y).
    void DrawTiled(int32_t frame, bool htiled, bool vtiled, uint32_t colour, float x, float y, float xscale,
                   float yscale, float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha) const;
};

// Per-pixel test of two instances' masks: true when set pixels overlap.
bool PreciseCollision(const CSprite* a, const SpriteMaskPose& poseA, const CSprite* b, const SpriteMaskPose& poseB);

// Integer frame f of n frames taken into 0 .. n - 1 (n > 0).
inline int32_t Sprite_WrapIndex(int32_t f, int32_t n) {
    int32_t r = f % n;
    return r < 0 ? r + n : r;
}
// An animation position wrapped into 0 .. n as a float; unchanged for n <= 0.
float Sprite_WrapFrame(float value, int32_t n);

// The general draw of one frame: the image index is floored, truncated and
// wrapped; culled against the visible rectangle.
void SpriteDraw(const CSprite* sprite, uint32_t colour, float imageIndex, float x, float y, float xscale,
                float yscale, float angle, float alpha);
// Unscaled, unrotated, untinted draw of an integer frame.
void SpriteDrawSimple(const CSprite* sprite, int32_t frame, float x, float y);

// Culling off (the cursor sprite, orthographic projections set by scripts).
bool Sprite_CullingSkipped();
void Sprite_SetCullingSkipped(bool skipped);
// The instance whose sprite is being drawn (skeleton poses read it).
extern CInstance* Draw_CurrentInstance;

// What the draw family reads of an instance; the area that knows instances
// installs the reader.
struct SpriteInstanceState {
    float imageIndex = 0.0f;
    float x = 0.0f, y = 0.0f;
    float xscale = 1.0f, yscale = 1.0f;
    float angle = 0.0f;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
};
using SpriteInstanceReader = void (*)(CInstance* instance, SpriteInstanceState* out);
void Sprite_SetInstanceReader(SpriteInstanceReader reader);
// Skeleton sprites are drawn by the skeleton area once it installs its
// drawer; until then they draw nothing. `instance` may be null.
using SpriteSkeletonDrawer = void (*)(const CSprite* sprite, CInstance* instance, uint32_t colour, float imageIndex,
                                      float x, float y, float xscale, float yscale, float angle, float alpha);
void Sprite_SetSkeletonDrawer(SpriteSkeletonDrawer drawer);
// The skeleton area reads skeleton blocks of SPRT entries and ".json"
// sprite files once it installs its loaders; until then a skeleton sprite
// has no skeleton data and ".json" files are tried as images.
struct SpriteSkeletonLoaders {
    void (*loadBlock)(CSprite* sprite, const uint8_t* block, uint64_t length) = nullptr;
    bool (*loadFile)(CSprite* sprite, const char* path) = nullptr;
};
void Sprite_SetSkeletonLoaders(const SpriteSkeletonLoaders& loaders);
const SpriteSkeletonLoaders& Sprite_SkeletonLoaders();

// The sprite table. Indices never move; a deleted sprite leaves an empty slot.
bool Sprite_Exists(int32_t index);
// The sprite, or null when the index names none.
CSprite* Sprite_Get(int32_t index);
const CSprite* Sprite_Data(int32_t index);
// The slot's name, or "<undefined>".
const char* Sprite_GetName(int32_t index);
// The index of the sprite with exactly that name, or -1.
int32_t Sprite_Find(const char* name);
// Slots, empty ones included.
int32_t Sprite_Count();
int32_t Sprite_CountLoaded();
// Empties the table.
void Sprite_Init();

// Appends a sprite under a name ("__newsprite<index>" when null); answers its index.
int32_t Sprite_Add(CSprite&& sprite, const char* name = nullptr);
// Appends a copy of a record: its sizes, flags, box, masks and the frames it
// does not own; bitmaps, pages and entries it owns are not copied.
int32_t Sprite_Add(const CSprite& record, const char* name = nullptr);
// An addition that did not work out: the last slot, made by Sprite_Add, goes
// with its sprite and its name, as if it had never been added.
bool Sprite_DiscardNew(int32_t index);
// Deletes the sprite and its name; the slot stays, empty.
bool Sprite_Delete(int32_t index);
// The sprite of a slot inside the table; an empty slot first gets a new
// empty sprite and, without a name, "__newsprite<index>". Null outside.
CSprite* Sprite_MakeSlot(int32_t index);

// ---- Sprites made at run time ----
// Appends an empty sprite; its index.
int32_t Sprite_AddNew();
// From an image, ".dvs" or ".json" file of the save area or the bundle, or
// an http:// or https:// URL (the sprite exists at once, without frames,
// until the answer arrives); the new index, or -1 with the table unchanged.
int32_t Sprite_Add(const char* path, int32_t frames, bool precise, bool removeBack, bool smooth, bool preload,
                   int32_t xOrigin, int32_t yOrigin);
// Reloads a slot; true when a file loaded (a URL answers false at once).
bool Sprite_Replace(int32_t index, const char* path, int32_t frames, bool precise, bool removeBack, bool smooth,
                    bool preload, int32_t xOrigin, int32_t yOrigin);
// File loads keeping the image's alpha.
int32_t Sprite_AddAlpha(const char* path, int32_t frames, bool precise, int32_t xOrigin, int32_t yOrigin);
bool Sprite_ReplaceAlpha(int32_t index, const char* path, int32_t frames, bool precise, int32_t xOrigin,
                         int32_t yOrigin);
// A new sprite copying the source (game-file frames read back into pages
// of its own); its index, or -1.
int32_t Sprite_Duplicate(int32_t index);
// The destination becomes a copy of the source; false when either index
// is outside the table or the source slot is empty.
bool Sprite_Assign(int32_t destination, int32_t source);
// Completion and clean-up of a load by URL (the request's user record).
int32_t Sprite_HttpLoaded(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapHandle);
void Sprite_HttpCleanup(HTTP_REQ_CONTEXT* request);
// Marks the running room's instances showing the sprite for a bounding-box
// update, through what the instance side installs (nothing until then).
void Sprite_RefreshInstances(int32_t index);
void Sprite_SetInstanceRefresh(void (*refresh)(int32_t index));
