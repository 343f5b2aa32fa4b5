// World-space polygons of the bounding boxes a posed skeleton shows, with
// point, segment and box tests against them.
#pragma once

#include <cstdint>

struct BoundingBoxAttachment;
struct Skeleton;

struct Polygon {
    float* vertices;   // owned, x, y pairs
    int32_t count;     // floats in use
    int32_t capacity;  // floats allocated
};

Polygon* Polygon_Create(int32_t capacity);
void Polygon_Dispose(Polygon* self);
// Even-odd rule.
int32_t Polygon_ContainsPoint(const Polygon* self, float x, float y);
// Whether the segment crosses an edge of the polygon.
int32_t Polygon_IntersectsSegment(const Polygon* self, float x1, float y1, float x2, float y2);

struct SkeletonBounds {
    int32_t count;                          // boxes found by the last update
    BoundingBoxAttachment** boundingBoxes;  // owned array, slot order
    Polygon** polygons;                     // owned; entries past count kept for reuse
    float minX, minY, maxX, maxY;
    int32_t capacity;  // length of both arrays
};

SkeletonBounds* SkeletonBounds_Create();
void SkeletonBounds_Dispose(SkeletonBounds* self);
// Rebuilds the polygons from the skeleton's current pose; the AABB is reset
// always and grown only with updateAabb.
void SkeletonBounds_Update(SkeletonBounds* self, Skeleton* skeleton, int32_t updateAabb);

int32_t SkeletonBounds_AabbContainsPoint(const SkeletonBounds* self, float x, float y);
int32_t SkeletonBounds_AabbIntersectsSegment(const SkeletonBounds* self, float x1, float y1, float x2, float y2);
int32_t SkeletonBounds_AabbIntersectsSkeleton(const SkeletonBounds* self, const SkeletonBounds* other);

// The first box, in slot order, whose polygon holds the point / is crossed
// by the segment; none otherwise.
BoundingBoxAttachment* SkeletonBounds_ContainsPoint(const SkeletonBounds* self, float x, float y);
BoundingBoxAttachment* SkeletonBounds_IntersectsSegment(const SkeletonBounds* self, float x1, float y1, float x2,
                                                        float y2);
Polygon* SkeletonBounds_GetPolygon(const SkeletonBounds* self, const BoundingBoxAttachment* boundingBox);
