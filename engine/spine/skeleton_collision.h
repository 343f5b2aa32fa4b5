// Bounds and collision of a skeleton instance through the bounding-box
// attachments its skeleton shows (the instance layer's precise tests and box
// for skeleton sprites, and the skeleton_get_* builtins). Every test first
// poses the skeleton (CSkeletonInstance::Update) at the pose it is given.
#pragma once

#include <cstdint>

struct CSkeletonInstance;

// The box {min x, min y, max x, max y} of the current pose (no frame step);
// false without bounds or without a bounding-box polygon.
bool Skeleton_GetMinMax(CSkeletonInstance* skeleton, float out[4]);
// The number of bounding-box polygons of the current pose; 0 without a
// skeleton.
int32_t Skeleton_GetBoundsCount(CSkeletonInstance* skeleton);
// Polygon index: its attachment's name, its vertex count and (vertices not
// null) its 2 x count floats; false for an index out of range.
bool Skeleton_GetBounds(CSkeletonInstance* skeleton, int32_t index, const char** name, int32_t* vertexCount,
                        float* vertices);
