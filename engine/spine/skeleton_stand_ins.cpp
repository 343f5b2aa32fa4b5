#include "engine/spine/skeleton_instance.h"

#define STAND_IN

STAND_IN bool Skeleton_GetBoundingBox(CSkeletonInstance*, const SkeletonPose&, int32_t[4]) { return false; }
STAND_IN bool Skeleton_CollisionPoint(CSkeletonInstance*, const SkeletonPose&, float, float) { return false; }
STAND_IN bool Skeleton_CollisionRectangle(CSkeletonInstance*, const SkeletonPose&, float, float, float, float) {
    return false;
}
STAND_IN bool Skeleton_CollisionEllipse(CSkeletonInstance*, const SkeletonPose&, float, float, float, float) {
    return false;
}
STAND_IN bool Skeleton_CollisionLine(CSkeletonInstance*, const SkeletonPose&, float, float, float, float) {
    return false;
}
STAND_IN bool Skeleton_CollisionSkeleton(CSkeletonInstance*, const SkeletonPose&, CSkeletonInstance*,
                                         const SkeletonPose&) {
    return false;
}
STAND_IN bool Skeleton_CollisionMask(CSkeletonInstance*, const SkeletonPose&, const CSprite*, const SpriteMaskPose&) {
    return false;
}

#include "engine/spine/skeleton_sprite.h"

namespace {
char s_StandInLastError[kSkeletonLastErrorSize] = "";
}  // namespace

STAND_IN CSkeletonSprite* SkeletonSprite_CreateFromData(const uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t,
                                                        uint32_t) {
    return nullptr;
}
STAND_IN CSkeletonSprite* SkeletonSprite_CreateFromPages(const uint8_t*, uint32_t, uint32_t, uint32_t) {
    return nullptr;
}
STAND_IN CSkeletonSprite* SkeletonSprite_CreateFromFile(const char*) { return nullptr; }
STAND_IN SkeletonData* SkeletonSprite_GetSkeletonData(const CSkeletonSprite*) { return nullptr; }
STAND_IN void SkeletonHook_AnimationListener(AnimationState*, AnimationEventType, TrackEntry*, Event*) {}
STAND_IN bool SkeletonSprite_IsLoaded(const CSkeletonSprite*) { return false; }
STAND_IN void SkeletonSprite_Free(CSkeletonSprite*) {}
STAND_IN int32_t SkeletonSprite_GetPageCount(const CSkeletonSprite*) { return 0; }
STAND_IN int32_t SkeletonSprite_GetPageTexture(const CSkeletonSprite*, int32_t) { return -1; }
STAND_IN void SkeletonSprite_FindSlots(CSkeletonSprite*, CSkeletonInstance*, int32_t, int32_t, float, float, float,
                                       float, float, float, float) {}
STAND_IN char* SkeletonSprite_LastError() { return s_StandInLastError; }
