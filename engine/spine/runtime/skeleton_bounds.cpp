/*
 * Collects the world-space outline of every bounding-box attachment the skeleton's slots currently
 * show, and answers hit tests against them. SkeletonBounds_Update must run after the skeleton's
 * world transforms are computed and before any query. It fills boundingBoxes and polygons in
 * parallel, index for index, and can also grow the min/max box. The Aabb tests use only that box,
 * so they make a cheap first check before the polygon tests, which walk the first count entries in
 * slot order.
 */
#include "engine/spine/runtime/skeleton_bounds.h"

#include <cstring>

#include "engine/spine/runtime/bounding_box_attachment.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/slot.h"

Polygon* Polygon_Create(int32_t capacity) {
    Polygon* self = SPINE_NEW(Polygon);
    self->capacity = capacity;
    // A zero or negative capacity still allocates one float.
    self->vertices = SPINE_MALLOC(float, capacity > 0 ? capacity : 1);
    return self;
}

void Polygon_Dispose(Polygon* self) {
    SPINE_FREE(self->vertices);
    SPINE_FREE(self);
}

int32_t Polygon_ContainsPoint(const Polygon* self, float x, float y) {
    // Fewer than one x, y pair gives no edges, so no point is inside.
    if (self->count < 2) return 0;
    const float* v = self->vertices;
    // Starting from the last vertex makes the first edge the closing one, from the last point back
    // to the first.
    int32_t prevIndex = self->count - 2;
    int32_t inside = 0;
    for (int32_t i = 0; i < self->count - 1; i += 2) {
        float vx = v[i], vy = v[i + 1];
        float px = v[prevIndex], py = v[prevIndex + 1];
        // Only edges that straddle the horizontal line through y count. The half-open test keeps a
        // vertex lying exactly on that line from being counted twice.
        if ((vy < y && py >= y) || (py < y && vy >= y)) {
            // Finds where the edge meets that line and flips parity when the crossing lies left of
            // the point. Example: square (0,0),(2,0),(2,2),(0,2) and point (1,1): only the edges
            // at x 0 and x 2 straddle y 1, and only 0 < 1, so there is one flip and the point is
            // inside.
            if (vx + (y - vy) / (py - vy) * (px - vx) < x) inside = !inside;
        }
        prevIndex = i;
    }
    return inside;
}

namespace {

bool Between(float value, float a, float b) { return a <= b ? (value >= a && value <= b) : (value >= b && value <= a); }

}  // namespace

int32_t Polygon_IntersectsSegment(const Polygon* self, float x1, float y1, float x2, float y2) {
    if (self->count < 2) return 0;
    const float* v = self->vertices;
    // width12, height12 and det1 describe the segment's line. Each pass forms the same terms for
    // one polygon edge and solves the intersection of the two lines by determinants.
    float width12 = x1 - x2, height12 = y1 - y2;
    float det1 = x1 * y2 - y1 * x2;
    // x3, y3 start at the last vertex, so the closing edge is tested first.
    float x3 = v[self->count - 2], y3 = v[self->count - 1];
    for (int32_t i = 0; i < self->count - 1; i += 2) {
        float x4 = v[i], y4 = v[i + 1];
        float det2 = x3 * y4 - y3 * x4;
        float width34 = x3 - x4, height34 = y3 - y4;
        float det3 = width12 * height34 - height12 * width34;
        float x = (det1 * width34 - width12 * det2) / det3;
        // The crossing of the two infinite lines counts only when it lies within the x and then
        // the y extents of both the edge and the segment. Between accepts either endpoint order.
        if (Between(x, x3, x4) && Between(x, x1, x2)) {
            float y = (det1 * height34 - height12 * det2) / det3;
            if (Between(y, y3, y4) && Between(y, y1, y2)) return 1;
        }
        x3 = x4;
        y3 = y4;
    }
    return 0;
}

SkeletonBounds* SkeletonBounds_Create() { return SPINE_NEW(SkeletonBounds); }

void SkeletonBounds_Dispose(SkeletonBounds* self) {
    // Walks the whole capacity rather than count, because polygons past count are still owned and
    // kept for reuse.
    for (int32_t i = 0; i < self->capacity; ++i)
        if (self->polygons[i]) Polygon_Dispose(self->polygons[i]);
    SPINE_FREE(self->polygons);
    SPINE_FREE(self->boundingBoxes);
    SPINE_FREE(self);
}

void SkeletonBounds_Update(SkeletonBounds* self, Skeleton* skeleton, int32_t updateAabb) {
    // Grows both arrays to the slot count, the most boxes one update can find. boundingBoxes is
    // refilled on every update, so its old entries are dropped. Existing polygons are copied
    // across so their buffers are reused, and the new entries start null.
    if (self->capacity < skeleton->slotsCount) {
        SPINE_FREE(self->boundingBoxes);
        self->boundingBoxes = SPINE_MALLOC(BoundingBoxAttachment*, skeleton->slotsCount);
        Polygon** polygons = SPINE_CALLOC(Polygon*, skeleton->slotsCount);
        if (self->capacity > 0)
            std::memcpy(polygons, self->polygons, sizeof(Polygon*) * static_cast<size_t>(self->capacity));
        SPINE_FREE(self->polygons);
        self->polygons = polygons;
        self->capacity = skeleton->slotsCount;
    }
    // Min starts above and max below typical coordinates, so the first vertex replaces both.
    // Without updateAabb, min stays above max and AabbContainsPoint fails for every point.
    self->minX = 2147483648.0f;
    self->minY = 2147483648.0f;
    self->maxX = -2147483648.0f;
    self->maxY = -2147483648.0f;

    self->count = 0;
    for (int32_t i = 0; i < skeleton->slotsCount; ++i) {
        Slot* slot = skeleton->slots[i];
        Attachment* attachment = slot->attachment;
        if (!attachment || attachment->type != AttachmentType::BoundingBox) continue;
        auto* box = static_cast<BoundingBoxAttachment*>(attachment);
        self->boundingBoxes[self->count] = box;

        // A polygon belongs to a position in the list, not to a slot, and is replaced only when it
        // is too small for this box's vertices.
        Polygon* polygon = self->polygons[self->count];
        if (!polygon || polygon->capacity < box->worldVerticesLength) {
            if (polygon) Polygon_Dispose(polygon);
            self->polygons[self->count] = polygon = Polygon_Create(box->worldVerticesLength);
        }
        polygon->count = box->worldVerticesLength;
        // Writes the box's world vertices from the slot's current pose as packed x, y pairs
        // (stride 2).
        VertexAttachment_ComputeWorldVertices(box, slot, 0, box->worldVerticesLength, polygon->vertices, 0, 2);

        if (updateAabb) {
            for (int32_t k = 0; k < polygon->count - 1; k += 2) {
                float x = polygon->vertices[k], y = polygon->vertices[k + 1];
                if (x < self->minX) self->minX = x;
                if (y < self->minY) self->minY = y;
                if (x > self->maxX) self->maxX = x;
                if (y > self->maxY) self->maxY = y;
            }
        }
        ++self->count;
    }
}

int32_t SkeletonBounds_AabbContainsPoint(const SkeletonBounds* self, float x, float y) {
    return x >= self->minX && x <= self->maxX && y >= self->minY && y <= self->maxY;
}

int32_t SkeletonBounds_AabbIntersectsSegment(const SkeletonBounds* self, float x1, float y1, float x2, float y2) {
    float minX = self->minX, minY = self->minY, maxX = self->maxX, maxY = self->maxY;
    // Rejects at once when both endpoints lie on or beyond the same side of the box.
    if ((x1 <= minX && x2 <= minX) || (y1 <= minY && y2 <= minY) || (x1 >= maxX && x2 >= maxX) ||
        (y1 >= maxY && y2 >= maxY))
        return 0;
    // Otherwise uses the slope m to meet the segment's line with each box edge in turn. It reports
    // a hit when a crossing falls strictly inside that edge's span.
    float m = (y2 - y1) / (x2 - x1);
    float y = m * (minX - x1) + y1;
    if (y > minY && y < maxY) return 1;
    y = m * (maxX - x1) + y1;
    if (y > minY && y < maxY) return 1;
    float x = (minY - y1) / m + x1;
    if (x > minX && x < maxX) return 1;
    x = (maxY - y1) / m + x1;
    if (x > minX && x < maxX) return 1;
    return 0;
}

int32_t SkeletonBounds_AabbIntersectsSkeleton(const SkeletonBounds* self, const SkeletonBounds* other) {
    // The comparisons are strict, so boxes that only touch along an edge do not intersect.
    return self->minX < other->maxX && self->maxX > other->minX && self->minY < other->maxY && self->maxY > other->minY;
}

BoundingBoxAttachment* SkeletonBounds_ContainsPoint(const SkeletonBounds* self, float x, float y) {
    for (int32_t i = 0; i < self->count; ++i)
        if (Polygon_ContainsPoint(self->polygons[i], x, y)) return self->boundingBoxes[i];
    return nullptr;
}

BoundingBoxAttachment* SkeletonBounds_IntersectsSegment(const SkeletonBounds* self, float x1, float y1, float x2,
                                                        float y2) {
    for (int32_t i = 0; i < self->count; ++i)
        if (Polygon_IntersectsSegment(self->polygons[i], x1, y1, x2, y2)) return self->boundingBoxes[i];
    return nullptr;
}

Polygon* SkeletonBounds_GetPolygon(const SkeletonBounds* self, const BoundingBoxAttachment* boundingBox) {
    // Matches by pointer. A box no slot showed during the last update gives none.
    for (int32_t i = 0; i < self->count; ++i)
        if (self->boundingBoxes[i] == boundingBox) return self->polygons[i];
    return nullptr;
}
