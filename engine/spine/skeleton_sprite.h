// Skeleton sprites: the sprite side of skeletal animation. A skeleton sprite
// holds a CSkeletonSprite (skeleton data, atlas and page textures of the
// animation runtime) made from the skeleton block of a SPRT entry or from a
// ".json" file with its ".atlas"; drawing and slot queries go to the
// runtime. The sprites take these through the hooks SkeletonSprite_Install
// gives them.
#pragma once

#include <cstdint>

class CInstance;
struct Atlas;
struct CSprite;
struct CSkeletonInstance;
struct Skeleton;
struct SkeletonBounds;
struct SkeletonClipping;
struct SkeletonData;
struct SkeletonJson;
struct SkeletonPose;

// The skeleton and atlas one skeleton sprite shares among the instances that
// show it. Everything starts zero; the loaders fill it, Free empties it.
struct CSkeletonSprite {
    SkeletonJson* json = nullptr;          // owned: the reader that parsed the data
    SkeletonData* skeletonData = nullptr;  // owned; none when parsing failed
    Atlas* atlas = nullptr;                // owned, with its page textures
    SkeletonClipping* clipper = nullptr;   // owned; made when a clipping attachment is first drawn
    bool premultipliedAlpha = false;       // picks the blend table of per-slot blend modes

    // A ".json" path: "<folder><name>.atlas" and "<folder><name>.json", each
    // from the save area or else the bundle; page images from the folder.
    void LoadFromFile(const char* path);
    // A format 1 block's texts (scrambled, J + A bytes) and its one image,
    // which follows the texts.
    void LoadFromData(const uint8_t* texts, uint32_t jsonLength, uint32_t atlasLength, uint32_t imageLength,
                      uint32_t width, uint32_t height);
    // A format 2 block's texts and the count records {width, height, length,
    // image} that follow them (their lengths already checked).
    void LoadFromDataMulti(const uint8_t* texts, uint32_t jsonLength, uint32_t atlasLength, uint32_t count);
    bool IsLoaded() const { return json != nullptr && skeletonData != nullptr && atlas != nullptr; }
    // Disposes the data, the reader, the clipper and the atlas with its page
    // textures; the sprite is empty again.
    void Free();
    int32_t GetPageCount() const;
    // Page n's texture id (page 0's for n <= 0 or past the last page); -1
    // without pages.
    int32_t GetPageTexture(int32_t n) const;
    void SetPremultipliedAlpha(bool on) { premultipliedAlpha = on; }
    bool GetPremultipliedAlpha() const { return premultipliedAlpha; }

    // Drawing (skeleton_draw.cpp). Colours are 24-bit script colours.
    // Every slot's attachment as textured triangles of the shared batch.
    void DrawSkeleton(Skeleton* skeleton, uint32_t colour, float alpha);
    // The bounds' box and polygons as lines in the draw colour.
    void DrawBounds(const SkeletonBounds* bounds);
    // The sprite drawing's entry: the drawing instance's own skeleton when it
    // has one, else a temporary one at the frame.
    void Draw(uint32_t colour, float frame, float x, float y, float xscale, float yscale, float angle, float alpha);
    // draw_skeleton: the instance's skeleton when given (persistent), else a
    // temporary one; the animation (null: the first) and skin (null: the
    // default) are set before posing at the frame.
    void DrawFrame(const char* animation, const char* skin, uint32_t colour, CInstance* instance, float frame, float x,
                   float y, float xscale, float yscale, float angle, float alpha);
    // draw_skeleton_time: a temporary skeleton posed at a time in seconds.
    void DrawTime(const char* animation, const char* skin, uint32_t colour, float time, float x, float y, float xscale,
                  float yscale, float angle, float alpha);
    // draw_skeleton_instance: a copy of another skeleton instance showing the
    // source's attachments.
    void DrawInstanceCopy(CSkeletonInstance* source, const char* animation, const char* skin, uint32_t colour,
                          float frame, float x, float y, float xscale, float yscale, float angle, float alpha);
    // draw_skeleton_collision: the bounding boxes of a temporary skeleton.
    void DrawCollision(const char* animation, const CSprite* sprite, float frame, float x, float y, float xscale,
                       float yscale, float angle);
    // skeleton_find_slot: the names of the slots whose attachments lie under
    // (px, py), front-most first, into the ds list (skeleton_collision.cpp).
    void FindSlotsAt(CInstance* instance, const CSprite* sprite, CSkeletonInstance* skeleton, int32_t list, float frame,
                     float x, float y, float xscale, float yscale, float angle, float px, float py);
};

// Per-slot blend modes (draw_enable_skeleton_blendmodes); off at start.
extern bool SkeletonBlendModesEnabled;

// What skeleton drawing and animation events need of the areas above this
// one (Runner_InstallProviders installs them).
struct SkeletonSpriteHooks {
    // CInstance::GetSkeleton: the instance's skeleton, made on first use.
    CSkeletonInstance* (*instanceSkeleton)(CInstance* instance) = nullptr;
    // Runs an event of the instance on itself (type 7, number 59 for
    // Animation Event).
    void (*performEvent)(CInstance* instance, int32_t type, int32_t number) = nullptr;
    // Sets the event_data map handle (-1: none).
    void (*setEventData)(int32_t map) = nullptr;
    // Draw_Line in the draw colour.
    void (*drawLine)(float x1, float y1, float x2, float y2) = nullptr;
};
void SkeletonSprite_SetHooks(const SkeletonSpriteHooks& hooks);
const SkeletonSpriteHooks& SkeletonSprite_Hooks();
// The drawing state back to its start (the world vertex buffer freed, the
// tint cache emptied, blend modes off).
void SkeletonDraw_Reset();
// Poses the skeleton at the frame a time in seconds gives in its current
// animation.
void SkeletonSprite_UpdateAtTime(CSkeletonInstance* skeleton, float time, float x, float y, float xscale, float yscale,
                                 float angle);
// The sprites' skeleton drawer (Sprite_SetSkeletonDrawer).
void SkeletonSprite_DrawForSprite(const CSprite* sprite, CInstance* instance, uint32_t colour, float imageIndex,
                                  float x, float y, float xscale, float yscale, float angle, float alpha);
// Delivers a user event of an animation to the drawing instance as its
// Other event 59 with event_data describing it.
struct Event;
void SkeletonHook_PerformAnimationEvent(int32_t track, int32_t type, Event* event);

// Skeleton texts in the game data file are scrambled byte by byte: byte i
// becomes (byte + k(i)) mod 256 with k(0) the seed and k(i + 1) = k(i) x
// (k(i) + 1) mod 256. Unscrambling subtracts the same keys.
constexpr uint8_t kSkeletonTextSeed = 0x6B;
void SkeletonText_Scramble(uint8_t* text, uint32_t length);
void SkeletonText_Unscramble(uint8_t* text, uint32_t length);

// The C entry points the sprites and builtins use.
// Version 0 or 1 blocks: the texts and one page image from `data`.
CSkeletonSprite* SkeletonSprite_CreateFromData(const uint8_t* data, uint32_t jsonLength, uint32_t atlasLength,
                                               uint32_t imageLength, uint32_t pageWidth, uint32_t pageHeight);
// Version 2 blocks: the texts and pageCount pages {width, height, length, image}.
CSkeletonSprite* SkeletonSprite_CreateFromPages(const uint8_t* data, uint32_t jsonLength, uint32_t atlasLength,
                                                uint32_t pageCount);
// A ".json" file and the ".atlas" beside it.
CSkeletonSprite* SkeletonSprite_CreateFromFile(const char* path);
// The parsed skeleton data (null when there is none).
SkeletonData* SkeletonSprite_GetSkeletonData(const CSkeletonSprite* skeleton);
// The names the skeleton data lists, in its order: the count (0 without
// data) and name i (null outside the list).
enum class SkeletonNames { Animations, Skins, Bones, Slots };
int32_t SkeletonSprite_NameCount(const CSkeletonSprite* skeleton, SkeletonNames which);
const char* SkeletonSprite_Name(const CSkeletonSprite* skeleton, SkeletonNames which, int32_t i);
// Slot i's setup: the names of its bone and of its attachment (null when it
// has none); false outside the slots.
bool SkeletonSprite_SlotSetup(const CSkeletonSprite* skeleton, int32_t i, const char** bone,
                              const char** attachment);
// True when the JSON reader, the skeleton data and the atlas all exist.
bool SkeletonSprite_IsLoaded(const CSkeletonSprite* skeleton);
// Releases what it made (page textures included) and deletes it.
void SkeletonSprite_Free(CSkeletonSprite* skeleton);
// The atlas pages and the texture page id of page n (-1 when it has none).
int32_t SkeletonSprite_GetPageCount(const CSkeletonSprite* skeleton);
int32_t SkeletonSprite_GetPageTexture(const CSkeletonSprite* skeleton, int32_t page);
// The last load error text (writable; the loader overwrites it).
char* SkeletonSprite_LastError();
constexpr int32_t kSkeletonLastErrorSize = 1024;

// The sprite's side.
// Reads the skeleton block of a SPRT entry: versions 0 to 2, every length
// checked against the block. A block that does not load is reported with the
// "Spine Error Detected" lines; the sprite stays a skeleton sprite.
void SkeletonSprite_LoadBlock(CSprite* sprite, const uint8_t* block, uint64_t length);
// A ".json" path (any case, longer than 4 characters) loaded as a skeleton
// sprite; false (nothing kept) when it is not a loadable skeleton.
bool SkeletonSprite_LoadFile(CSprite* sprite, const char* path);
// The image index wrapped into the animation of track 0 when that has
// frames; unchanged otherwise.
float SkeletonSprite_WrapFrame(const CSkeletonInstance* skeleton, float imageIndex);
// skeleton_find_slot: false unless the sprite is a skeleton sprite with its
// data, the instance has a skeleton and the list exists; otherwise the
// runtime fills the list and the answer is true.
// The instance (may be null) gets its Animation Update event.
bool SkeletonSprite_FindSlotsAt(const CSprite* sprite, CSkeletonInstance* skeleton, const SkeletonPose& pose,
                                int32_t list, float x, float y, CInstance* instance = nullptr);
// The texture groups' source of a skeleton sprite's page textures: up to max
// page ids into out; answers the page count (0 for other sprites).
int32_t SkeletonSprite_PageTextures(int32_t sprite, int32_t* out, int32_t max);
// Gives the sprites the loaders and the drawer, and the texture groups the
// page source.
void SkeletonSprite_Install();
