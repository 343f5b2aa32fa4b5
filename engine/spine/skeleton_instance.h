// The skeleton (animated bones) state an instance of a skeleton sprite holds.
#pragma once

#include <cstdint>

struct CSprite;
struct SpriteMaskPose;

struct CSkeletonInstance {
    int32_t spriteIndex;
    int32_t frame = 0;  // frame of the current animation
};

// Where an instance stands for its skeleton: image index, position, scales
// and angle.
struct SkeletonPose {
    float imageIndex = 0.0f;
    float x = 0.0f, y = 0.0f;
    float xscale = 1.0f, yscale = 1.0f;
    float angle = 0.0f;
};

// A new skeleton instance made from the sprite's skeleton data.
CSkeletonInstance* Skeleton_CreateInstance(int32_t spriteIndex);
// A copy of another instance's skeleton state.
CSkeletonInstance* Skeleton_CopyInstance(const CSkeletonInstance* source);

// Cleans up and deletes a skeleton instance (null is ignored).
void Skeleton_DeleteInstance(CSkeletonInstance* skeleton);

// Frame count of the current animation.
int32_t Skeleton_GetTrackFrameCount(const CSkeletonInstance* skeleton);
// Poses the skeleton and writes its box {left, top, right, bottom}; false
// when it has none.
bool Skeleton_GetBoundingBox(CSkeletonInstance* skeleton, const SkeletonPose& pose, int32_t box[4]);

// Collision tests of the posed skeleton.
bool Skeleton_CollisionPoint(CSkeletonInstance* skeleton, const SkeletonPose& pose, float x, float y);
bool Skeleton_CollisionRectangle(CSkeletonInstance* skeleton, const SkeletonPose& pose, float x1, float y1, float x2,
                                 float y2);
bool Skeleton_CollisionEllipse(CSkeletonInstance* skeleton, const SkeletonPose& pose, float x1, float y1, float x2,
                               float y2);
bool Skeleton_CollisionLine(CSkeletonInstance* skeleton, const SkeletonPose& pose, float x1, float y1, float x2,
                            float y2);
bool Skeleton_CollisionSkeleton(CSkeletonInstance* a, const SkeletonPose& poseA, CSkeletonInstance* b,
                                const SkeletonPose& poseB);
bool Skeleton_CollisionMask(CSkeletonInstance* a, const SkeletonPose& poseA, const CSprite* mask,
                            const SpriteMaskPose& maskPose);
