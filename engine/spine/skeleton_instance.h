// The skeleton (animated bones) state an instance of a skeleton sprite holds.
#pragma once

#include <cstdint>

struct CSkeletonInstance {
    int32_t spriteIndex;
};

// A new skeleton instance made from the sprite's skeleton data.
CSkeletonInstance* Skeleton_CreateInstance(int32_t spriteIndex);

// Cleans up and deletes a skeleton instance (null is ignored).
void Skeleton_DeleteInstance(CSkeletonInstance* skeleton);
