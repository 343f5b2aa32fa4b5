/*
 * Checks SkeletonBounds against skeletons posed by hand. Slots show bounding box attachments,
 * SkeletonBounds_Update turns them into world polygons, and the point, segment and AABB queries
 * are run on those polygons. It also checks polygon reuse across updates and that every block
 * allocated through the runtime hooks is freed again (g_LiveBlocks back to zero). MakeBox and
 * HandPosed build the inputs without any skeleton data. Each test disposes its attachments itself
 * after SkeletonBounds_Dispose.
 */
#include "engine/spine/runtime/skeleton_bounds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/bounding_box_attachment.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/point_attachment.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/slot.h"
#include "tests/spine/spine_runtime_support.h"

namespace spine_skeleton_bounds_test {

namespace {

using spine_test_support::CountingAllocTest;
using spine_test_support::g_LiveBlocks;

// Takes flat x, y pairs, so worldVerticesLength is the float count (twice the point count). The
// copy goes through SPINE_MALLOC so that Attachment_Dispose can release it and the live-block
// count still returns to zero.
BoundingBoxAttachment* MakeBox(const std::vector<float>& points) {
    BoundingBoxAttachment* box = BoundingBoxAttachment_Create("box");
    box->worldVerticesLength = static_cast<int32_t>(points.size());
    // verticesCount is set to the same float count as worldVerticesLength.
    box->verticesCount = box->worldVerticesLength;
    box->vertices = SPINE_MALLOC(float, points.size());
    std::memcpy(box->vertices, points.data(), points.size() * sizeof(float));
    return box;
}

// A skeleton posed by hand: one bone per slot, each a translation.
struct HandPosed {
    // Each bone starts as the identity (a = d = 1) at world position 0, 0, so a slot's box lands
    // where its local points are until worldX, worldY or the matrix is changed. The vectors are
    // sized once here, so the pointers into them stay valid. Bones point at this object's skeleton
    // member, so a HandPosed must stay where it was built.
    explicit HandPosed(int n) : bones(n), slots(n), slotPointers(n) {
        for (int i = 0; i < n; ++i) {
            bones[i] = Bone{};
            bones[i].a = bones[i].d = 1;
            bones[i].skeleton = &skeleton;
            slots[i] = Slot{};
            slots[i].bone = &bones[i];
            slotPointers[i] = &slots[i];
        }
        skeleton.slotsCount = n;
        // The skeleton borrows slotPointers' buffer; slotsCount must match its size.
        skeleton.slots = slotPointers.data();
    }
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    std::vector<Slot*> slotPointers;
    Skeleton skeleton{};
};

// A 10 x 10 square from the origin, counter-clockwise, as x, y pairs.
const std::vector<float> kSquare = {0, 0, 10, 0, 10, 10, 0, 10};

class SpineSkeletonBounds : public CountingAllocTest {};

TEST_F(SpineSkeletonBounds, PolygonPointAndSegmentTests) {
    Polygon* square = Polygon_Create(8);
    std::memcpy(square->vertices, kSquare.data(), sizeof(float) * 8);
    square->count = 8;
    struct PointCase {
        float x, y;
        bool inside;
    };
    // The right (10, 5) and top (5, 10) edges count as inside, while the left (0, 5) and bottom
    // (5, 0) edges do not: points on the boundary are expected to be half-open.
    const PointCase points[] = {
        {5, 5, true},   {10, 5, true},  {0, 5, false},  {5, 10, true},      {5, 0, false},
        {-1, 5, false}, {11, 5, false}, {5, 11, false}, {9.9f, 0.1f, true},
    };
    for (const PointCase& c : points)
        EXPECT_EQ(Polygon_ContainsPoint(square, c.x, c.y) != 0, c.inside) << c.x << ", " << c.y;

    struct SegmentCase {
        float x1, y1, x2, y2;
        bool hits;
    };
    const SegmentCase segments[] = {
        {-5, 5, 15, 5, true},     // through both sides
        {2, 2, 8, 8, false},      // wholly inside: no edge crossed
        {-5, -5, -1, 20, false},  // wholly outside
        {5, 5, 5, 20, true},      // from inside out through the top
        {-5, 15, 15, -5, true},   // diagonal through two corners' edges
        {12, 0, 12, 10, false},   // beside the right edge
    };
    for (const SegmentCase& c : segments)
        EXPECT_EQ(Polygon_IntersectsSegment(square, c.x1, c.y1, c.x2, c.y2) != 0, c.hits)
            << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;

    // With no points, both queries must answer 0 rather than read any vertex.
    Polygon* empty = Polygon_Create(0);
    EXPECT_EQ(Polygon_ContainsPoint(empty, 0, 0), 0);
    EXPECT_EQ(Polygon_IntersectsSegment(empty, -1, -1, 1, 1), 0);
    Polygon_Dispose(empty);
    Polygon_Dispose(square);
    EXPECT_EQ(g_LiveBlocks, 0);
}

// Slot 0 shows a point attachment, slot 2 shows nothing, so only slots 1 and 3 give polygons, and
// boundingBoxes lists them in slot order.
TEST_F(SpineSkeletonBounds, UpdateBuildsWorldPolygonsInSlotOrderWithTheirBox) {
    HandPosed posed(4);
    BoundingBoxAttachment* near = MakeBox(kSquare);
    BoundingBoxAttachment* far = MakeBox({0, 0, 20, 0, 0, 20});
    PointAttachment* point = PointAttachment_Create("p");
    posed.slots[0].attachment = point;  // not a bounding box: skipped
    posed.slots[1].attachment = near;
    posed.slots[3].attachment = far;
    posed.bones[1].worldX = 100, posed.bones[1].worldY = 50;
    posed.bones[3].worldX = 100, posed.bones[3].worldY = 50;
    posed.bones[3].a = 0, posed.bones[3].b = -1, posed.bones[3].c = 1, posed.bones[3].d = 0;  // 90 degrees

    SkeletonBounds* bounds = SkeletonBounds_Create();
    SkeletonBounds_Update(bounds, &posed.skeleton, 1);
    ASSERT_EQ(bounds->count, 2);
    EXPECT_EQ(bounds->boundingBoxes[0], near);
    EXPECT_EQ(bounds->boundingBoxes[1], far);
    // near sits on bone 1, a pure translation by 100, 50, so each corner of kSquare moves by that
    // amount.
    Polygon* nearPolygon = SkeletonBounds_GetPolygon(bounds, near);
    ASSERT_NE(nearPolygon, nullptr);
    EXPECT_EQ(std::vector<float>(nearPolygon->vertices, nearPolygon->vertices + 8),
              (std::vector<float>{100, 50, 110, 50, 110, 60, 100, 60}));
    // Bone 3 maps x, y to (a x + b y + worldX, c x + d y + worldY) = (100 - y, 50 + x): (20, 0)
    // goes to (100, 70) and (0, 20) goes to (80, 50).
    Polygon* farPolygon = SkeletonBounds_GetPolygon(bounds, far);
    EXPECT_EQ(std::vector<float>(farPolygon->vertices, farPolygon->vertices + 6),
              (std::vector<float>{100, 50, 100, 70, 80, 50}));
    // The AABB spans both polygons: x from the far triangle's 80 to the square's 110, y from 50 to
    // the triangle's 70.
    EXPECT_EQ((std::vector<float>{bounds->minX, bounds->minY, bounds->maxX, bounds->maxY}),
              (std::vector<float>{80, 50, 110, 70}));

    struct Case {
        const char* what;
        float x, y;
        BoundingBoxAttachment* hit;
    };
    // At y = 55 the far triangle's hypotenuse is at x = 85, so x = 90 lies inside it; x = 120 is
    // right of both shapes.
    const Case cases[] = {
        {"in near", 105, 55, near},
        {"in far", 90, 55, far},
        {"outside", 120, 55, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(SkeletonBounds_ContainsPoint(bounds, c.x, c.y), c.hit) << c.what;
    // This segment enters the far triangle at x = 85 and never reaches the square.
    EXPECT_EQ(SkeletonBounds_IntersectsSegment(bounds, 80, 55, 90, 55), far);
    EXPECT_EQ(SkeletonBounds_IntersectsSegment(bounds, 80, 55, 120, 55), near);  // crosses both: slot order
    // A vertical segment that crosses the square's bottom edge at y = 50 and ends inside.
    EXPECT_EQ(SkeletonBounds_IntersectsSegment(bounds, 105, 40, 105, 55), near);
    EXPECT_EQ(SkeletonBounds_IntersectsSegment(bounds, 0, 0, 1, 1), nullptr);
    EXPECT_EQ(SkeletonBounds_GetPolygon(bounds, nullptr), nullptr);

    // Both boxes holding the point: the lower slot index answers.
    posed.slots[3].attachment = MakeBox(kSquare);
    BoundingBoxAttachment* twin = static_cast<BoundingBoxAttachment*>(posed.slots[3].attachment);
    // Copying bone 1 puts the twin square exactly on near, so both polygons hold 105, 55.
    posed.bones[3] = posed.bones[1];
    // An updateAabb of 0 skips the box, and the minimum and maximum are not kept from the previous
    // update.
    SkeletonBounds_Update(bounds, &posed.skeleton, 0);
    EXPECT_EQ(SkeletonBounds_ContainsPoint(bounds, 105, 55), near);
    // Without updateAabb the box stays inverted: it contains nothing.
    EXPECT_FLOAT_EQ(bounds->minX, 2147483648.0f);
    EXPECT_FLOAT_EQ(bounds->maxY, -2147483648.0f);
    EXPECT_FALSE(SkeletonBounds_AabbContainsPoint(bounds, 105, 55));
    EXPECT_FALSE(SkeletonBounds_AabbContainsPoint(bounds, 0, 0));

    // No bounding box shown at all.
    for (Slot& slot : posed.slots) slot.attachment = nullptr;
    SkeletonBounds_Update(bounds, &posed.skeleton, 1);
    EXPECT_EQ(bounds->count, 0);
    EXPECT_EQ(SkeletonBounds_ContainsPoint(bounds, 105, 55), nullptr);
    EXPECT_EQ(SkeletonBounds_IntersectsSegment(bounds, -1000, 55, 1000, 55), nullptr);

    // Disposing the bounds leaves the attachments alive; each one is disposed here.
    SkeletonBounds_Dispose(bounds);
    Attachment_Dispose(near);
    Attachment_Dispose(far);
    Attachment_Dispose(twin);
    Attachment_Dispose(point);
    EXPECT_EQ(g_LiveBlocks, 0);
}

// The same slot shows the 8-float square and then the 6-float triangle, so the polygon made for
// the square is big enough for the triangle.
TEST_F(SpineSkeletonBounds, PolygonsAreReusedAndGrowOnlyWhenTooSmall) {
    HandPosed posed(1);
    BoundingBoxAttachment* big = MakeBox(kSquare);
    BoundingBoxAttachment* small = MakeBox({0, 0, 1, 0, 0, 1});
    SkeletonBounds* bounds = SkeletonBounds_Create();
    posed.slots[0].attachment = big;
    SkeletonBounds_Update(bounds, &posed.skeleton, 1);
    Polygon* first = bounds->polygons[0];
    posed.slots[0].attachment = small;
    SkeletonBounds_Update(bounds, &posed.skeleton, 1);
    EXPECT_EQ(bounds->polygons[0], first);  // big enough: kept
    EXPECT_EQ(first->count, 6);
    EXPECT_EQ(first->capacity, 8);
    // Measured after the triangle has been placed once; repeating the same update must not
    // allocate.
    int64_t blocks = g_LiveBlocks;
    SkeletonBounds_Update(bounds, &posed.skeleton, 1);
    EXPECT_EQ(g_LiveBlocks, blocks);  // steady state allocates nothing
    // A skeleton with more slots grows both arrays and keeps the polygons.
    HandPosed wider(3);
    wider.slots[2].attachment = big;
    SkeletonBounds_Update(bounds, &wider.skeleton, 1);
    EXPECT_EQ(bounds->capacity, 3);
    EXPECT_EQ(bounds->count, 1);
    EXPECT_EQ(bounds->polygons[0], first);
    SkeletonBounds_Dispose(bounds);
    Attachment_Dispose(big);
    Attachment_Dispose(small);
    EXPECT_EQ(g_LiveBlocks, 0);
}

// The bounds are set by hand, so no skeleton or update is involved.
TEST_F(SpineSkeletonBounds, AabbTests) {
    SkeletonBounds* bounds = SkeletonBounds_Create();
    bounds->minX = 0, bounds->minY = 0, bounds->maxX = 10, bounds->maxY = 10;
    struct PointCase {
        float x, y;
        bool inside;
    };
    // Points on the edges, (0, 0) and (10, 10), count as inside: the AABB test is inclusive.
    for (const PointCase& c :
         {PointCase{0, 0, true}, PointCase{10, 10, true}, PointCase{5, 10.01f, false}, PointCase{-0.01f, 5, false}})
        EXPECT_EQ(SkeletonBounds_AabbContainsPoint(bounds, c.x, c.y) != 0, c.inside) << c.x << "," << c.y;

    struct SegmentCase {
        float x1, y1, x2, y2;
        bool hits;
    };
    // The corner cases: y = 8 + 2(x + 2)/3 crosses x = 0 at y of about 9.33, inside the box. y = 8
    // + (x + 2) meets x = 0 exactly at the corner (0, 10), and that alone is expected not to
    // count.
    const SegmentCase segments[] = {
        {-5, 5, 15, 5, true},     // across the left and right sides
        {-5, -5, -1, 20, false},  // both ends left of the box
        {5, -5, 6, 20, true},     // steep: crosses the bottom and top
        {-5, 12, 20, 11, false},  // both ends above
        {-2, 8, 4, 12, true},     // cuts the top-left corner
        {-2, 8, 4, 14, false},    // touches the corner point only
        {-10, 9, 1, 20, false},   // passes the corner outside
    };
    for (const SegmentCase& c : segments)
        EXPECT_EQ(SkeletonBounds_AabbIntersectsSegment(bounds, c.x1, c.y1, c.x2, c.y2) != 0, c.hits)
            << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;

    SkeletonBounds* other = SkeletonBounds_Create();
    struct BoxCase {
        float minX, minY, maxX, maxY;
        bool overlaps;
    };
    // The box at 10..20 shares only the edge x = 10 and is expected not to overlap, unlike the
    // inclusive point test. A box wholly inside does overlap.
    for (const BoxCase& c : {BoxCase{5, 5, 15, 15, true}, BoxCase{10, 0, 20, 10, false}, BoxCase{2, 2, 3, 3, true},
                             BoxCase{-5, 11, 5, 20, false}}) {
        other->minX = c.minX, other->minY = c.minY, other->maxX = c.maxX, other->maxY = c.maxY;
        EXPECT_EQ(SkeletonBounds_AabbIntersectsSkeleton(bounds, other) != 0, c.overlaps) << c.minX << "," << c.minY;
    }
    SkeletonBounds_Dispose(other);
    SkeletonBounds_Dispose(bounds);
    EXPECT_EQ(g_LiveBlocks, 0);
}

}  // namespace

}  // namespace spine_skeleton_bounds_test
