#include "engine/spine/skeleton_instance.h"

#define STAND_IN

STAND_IN CSkeletonInstance* Skeleton_CreateInstance(int32_t spriteIndex) { return new CSkeletonInstance{spriteIndex}; }
STAND_IN CSkeletonInstance* Skeleton_CopyInstance(const CSkeletonInstance* source) {
    return source ? new CSkeletonInstance(*source) : nullptr;
}
STAND_IN void Skeleton_DeleteInstance(CSkeletonInstance* skeleton) { delete skeleton; }
STAND_IN int32_t Skeleton_GetTrackFrameCount(const CSkeletonInstance*) { return 1; }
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
