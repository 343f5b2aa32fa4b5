#include "engine/spine/skeleton_instance.h"

#define STAND_IN

STAND_IN CSkeletonInstance* Skeleton_CreateInstance(int32_t spriteIndex) { return new CSkeletonInstance{spriteIndex}; }
STAND_IN void Skeleton_DeleteInstance(CSkeletonInstance* skeleton) { delete skeleton; }
