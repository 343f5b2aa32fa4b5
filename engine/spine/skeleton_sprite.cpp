/*
 * Turns a sprite entry's skeleton block (formats 0 to 2) or a ".json" path into a CSkeletonSprite
 * and attaches it to the sprite. Every length is checked against the block before the texts and
 * pages go to the creators. The result is shared through a pointer whose deleter calls
 * SkeletonSprite_Free. A block that fails to load is reported on the console and leaves the sprite
 * marked as a skeleton with no data. Install hands the loaders, the drawer and the page source to
 * the sprites and texture groups.
 */
#include "engine/spine/skeleton_sprite.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/assets/sprite.h"
#include "engine/data/ds_handle_table.h"
#include "engine/foundation/console.h"
#include "engine/gfx/texture_group.h"
#include "engine/spine/skeleton_instance.h"

namespace {

// memcpy reads four bytes at any alignment, in the machine's own byte order.
uint32_t U32At(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Dropping the last reference frees the skeleton through SkeletonSprite_Free rather than plain
// delete.
std::shared_ptr<CSkeletonSprite> Own(CSkeletonSprite* skeleton) {
    return std::shared_ptr<CSkeletonSprite>(skeleton, [](CSkeletonSprite* s) {
        if (s != nullptr) SkeletonSprite_Free(s);
    });
}

// Lengths of the texts and pages must lie inside the block; false when any
// reaches past it.
bool PagesFit(const uint8_t* pages, uint64_t room, uint32_t count) {
    // Each page record is width, height and length (at offset 8), then length image bytes. For
    // example, with room 20 and length 10 the record needs 22 bytes and fails.
    for (uint32_t i = 0; i < count; ++i) {
        if (room < 12) return false;
        const uint64_t length = U32At(pages + 8);
        // Written as room - 12 rather than 12 + length so it cannot wrap, since room >= 12 is
        // already known.
        if (room - 12 < length) return false;
        pages += 12 + length;
        room -= 12 + length;
    }
    return true;
}

CSkeletonSprite* Build(const uint8_t* block, uint64_t length) {
    if (block == nullptr || length < 4) return nullptr;
    const uint32_t version = U32At(block);
    // The 24-byte header holds version, json, atlas and image lengths, then page width and height.
    // The texts follow it, then the image.
    if (version <= 1) {
        if (length < 24) return nullptr;
        const uint64_t json = U32At(block + 4), atlas = U32At(block + 8), image = U32At(block + 12);
        // The three 32-bit lengths are summed in 64 bits, so the sum cannot overflow. For example,
        // length 100 with lengths 50, 20 and 10 gives 80 > 76, which yields null.
        if (json + atlas + image > length - 24) return nullptr;
        return SkeletonSprite_CreateFromData(block + 24, static_cast<uint32_t>(json), static_cast<uint32_t>(atlas),
                                             static_cast<uint32_t>(image), U32At(block + 16), U32At(block + 20));
    }
    if (version == 2) {
        if (length < 16) return nullptr;
        const uint64_t json = U32At(block + 4), atlas = U32At(block + 8);
        const uint32_t pages = U32At(block + 12);
        if (json + atlas > length - 16) return nullptr;
        if (!PagesFit(block + 16 + json + atlas, length - 16 - json - atlas, pages)) return nullptr;
        return SkeletonSprite_CreateFromPages(block + 16, static_cast<uint32_t>(json), static_cast<uint32_t>(atlas),
                                              pages);
    }
    // Any other version is unreadable; the caller reports it like a failed load.
    return nullptr;
}

void ReportLoadError(const CSprite* sprite) {
    char* last = SkeletonSprite_LastError();
    char message[kSkeletonLastErrorSize];
    // The message is cut to the size of the last-error text it replaces.
    if (std::snprintf(message, sizeof message, "Spine Error Detected: %s - %s\n",
                      sprite->name != nullptr ? sprite->name : "", last != nullptr ? last : "") < 0) {
        message[0] = '\0';
    }
    // The framed message replaces the last-error text, cut to its buffer size.
    if (last != nullptr) std::snprintf(last, kSkeletonLastErrorSize, "%s", message);
    static const char kRule[] = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n";
    MainConsole->Output("%s%s%s%s%s", kRule, kRule, message, kRule, kRule);
}

}  // namespace

void SkeletonSprite_LoadBlock(CSprite* sprite, const uint8_t* block, uint64_t length) {
    if (sprite == nullptr) return;
    CSkeletonSprite* skeleton = Build(block, length);
    // Both fields are set before the failure check, so a broken block still leaves a skeleton
    // sprite. The frame count is INT32_MAX.
    sprite->skeleton = true;
    sprite->frameCount = 2147483647;
    if (skeleton == nullptr || !SkeletonSprite_IsLoaded(skeleton)) {
        ReportLoadError(sprite);
        if (skeleton != nullptr) SkeletonSprite_Free(skeleton);
        sprite->skeletonData.reset();
        return;
    }
    sprite->skeletonData = Own(skeleton);
}

bool SkeletonSprite_LoadFile(CSprite* sprite, const char* path) {
    if (sprite == nullptr || path == nullptr) return false;
    const size_t n = std::strlen(path);
    // n <= 4 would put path + n - 5 before the string. "a.json" (n = 6) compares ".json".
    if (n <= 4 || strcasecmp(path + n - 5, ".json") != 0) return false;
    CSkeletonSprite* skeleton = SkeletonSprite_CreateFromFile(path);
    if (skeleton == nullptr) return false;
    if (!SkeletonSprite_IsLoaded(skeleton)) {
        SkeletonSprite_Free(skeleton);
        return false;
    }
    sprite->skeletonData = Own(skeleton);
    sprite->frameCount = 2147483647;
    sprite->skeleton = true;
    return true;
}

float SkeletonSprite_WrapFrame(const CSkeletonInstance* skeleton, float imageIndex) {
    if (skeleton == nullptr) return imageIndex;
    const int32_t frames = Skeleton_GetTrackFrameCount(skeleton);
    // A track without frames (count 0) leaves the index as given.
    return frames > 0 ? Sprite_WrapFrame(imageIndex, frames) : imageIndex;
}

bool SkeletonSprite_FindSlotsAt(const CSprite* sprite, CSkeletonInstance* skeleton, const SkeletonPose& pose,
                                int32_t list, float x, float y, CInstance* instance) {
    if (sprite == nullptr || skeleton == nullptr || sprite->Kind() != SpriteKind::Skeleton || !sprite->skeletonData)
        return false;
    if (DsList_Get(list) == nullptr) return false;
    sprite->skeletonData->FindSlotsAt(instance, sprite, skeleton, list, pose.imageIndex, pose.x, pose.y, pose.xscale,
                                      pose.yscale, pose.angle, x, y);
    return true;
}

int32_t SkeletonSprite_PageTextures(int32_t sprite, int32_t* out, int32_t max) {
    const CSprite* s = Sprite_Data(sprite);
    if (s == nullptr || !s->skeletonData) return 0;
    const int32_t count = s->skeletonData->GetPageCount();
    for (int32_t i = 0; i < count && i < max; ++i) out[i] = s->skeletonData->GetPageTexture(i);
    // The full page count is answered even when max cut the copy short.
    return count;
}

void SkeletonSprite_Install() {
    Sprite_SetSkeletonLoaders(SpriteSkeletonLoaders{SkeletonSprite_LoadBlock, SkeletonSprite_LoadFile});
    Sprite_SetSkeletonDrawer(SkeletonSprite_DrawForSprite);
    TextureGroup_SetSkeletonPageSource(SkeletonSprite_PageTextures);
}
