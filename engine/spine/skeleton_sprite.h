// Skeleton sprites: the sprite side of skeletal animation. A skeleton sprite
// holds a CSkeletonSprite (skeleton data, atlas and page textures of the
// animation runtime) made from the skeleton block of a SPRT entry or from a
// ".json" file with its ".atlas"; drawing and slot queries go to the
// runtime. The sprites take these through the hooks SkeletonSprite_Install
// gives them.
#pragma once

#include <cstdint>

struct CSprite;
struct CSkeletonInstance;
struct SkeletonPose;
struct SkeletonData;

// The runtime's skeleton sprite (its contents are the runtime's).
struct CSkeletonSprite;

// The runtime's side (declared here, built with the runtime).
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
// True when the JSON reader, the skeleton data and the atlas all exist.
bool SkeletonSprite_IsLoaded(const CSkeletonSprite* skeleton);
// Releases what it made (page textures included) and deletes it.
void SkeletonSprite_Free(CSkeletonSprite* skeleton);
// The atlas pages and the texture page id of page n (-1 when it has none).
int32_t SkeletonSprite_GetPageCount(const CSkeletonSprite* skeleton);
int32_t SkeletonSprite_GetPageTexture(const CSkeletonSprite* skeleton, int32_t page);
// Adds to the ds list the names of the slots whose attachments contain (x, y).
void SkeletonSprite_FindSlots(CSkeletonSprite* skeleton, CSkeletonInstance* instance, int32_t list, int32_t frame,
                              float instanceX, float instanceY, float xscale, float yscale, float angle, float x,
                              float y);
// The runtime's last error text (writable; the loader overwrites it).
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
bool SkeletonSprite_FindSlotsAt(const CSprite* sprite, CSkeletonInstance* skeleton, const SkeletonPose& pose,
                                int32_t list, float x, float y);
// Gives the sprites the hooks above.
void SkeletonSprite_Install();
