// Stand-ins for the skeleton instances of skeleton sprites until skeletal
// animation is built. Each keeps its real name and is a plain definition:
// when the real one is built, delete the stand-in (the linker reports the
// duplicate otherwise).
#pragma once

#include <cstdint>

struct CSkeletonInstance {
    int32_t spriteIndex;
};

// A new skeleton instance made from the sprite's skeleton data.
CSkeletonInstance* Skeleton_CreateInstance(int32_t spriteIndex);
// Cleans up and deletes a skeleton instance (null is ignored).
void Skeleton_DeleteInstance(CSkeletonInstance* skeleton);
