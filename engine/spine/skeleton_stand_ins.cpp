/*
 * Answers every skeleton bounding-box and collision query with false, whatever instances, poses or
 * shapes it is given, and leaves the box array unwritten. The animation-state listener ignores
 * every event.
 */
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
STAND_IN void SkeletonHook_AnimationListener(AnimationState*, AnimationEventType, TrackEntry*, Event*) {}
