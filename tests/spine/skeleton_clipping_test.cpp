/*
 * Checks the triangulator and SkeletonClipping against results worked out here. Triangle areas are
 * summed by a shoelace helper and checked against the polygon's area, convexity is checked by
 * cross products, and cut points and their interpolated texture coordinates are compared after
 * rounding. ClipScene gives a clip attachment its start and end slots on an identity bone, so
 * world coordinates equal the given points. The clipper tests follow its life cycle: ClipStart,
 * then ClipTriangles while clipping, then ClipEnd or ClipEnd2. Every test ends with all runtime
 * allocations released.
 */
#include "engine/spine/runtime/skeleton_clipping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/spine/runtime/arrays.h"
#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/clipping_attachment.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/slot.h"
#include "engine/spine/runtime/slot_data.h"
#include "engine/spine/runtime/triangulator.h"
#include "tests/spine/spine_runtime_support.h"

namespace spine_skeleton_clipping_test {

namespace {

using spine_test_support::CountingAllocTest;
using spine_test_support::g_LiveBlocks;

// 16 is only the starting capacity; the limit test below passes polygons of tens of thousands of
// floats through here.
FloatArray* MakePolygon(const std::vector<float>& points) {
    FloatArray* polygon = FloatArray_Create(16);
    FloatArray_AddAllValues(polygon, points.data(), 0, static_cast<int32_t>(points.size()));
    return polygon;
}

// Shoelace formula over floats / 2 points, wrapping the last point to the first. It is positive
// for counter-clockwise order: kSquareCcw gives 100, its reverse gives -100.
float SignedArea(const float* v, int32_t floats) {
    float area = 0;
    for (int32_t i = 0; i < floats; i += 2) {
        int32_t j = (i + 2) % floats;
        area += v[i] * v[j + 1] - v[j] * v[i + 1];
    }
    return area / 2;
}

// a, b and c are vertex numbers, and stride is the floats per vertex.
float TriangleArea(const float* v, int a, int b, int c, int stride = 2) {
    const float pts[6] = {v[a * stride],     v[a * stride + 1], v[b * stride],
                          v[b * stride + 1], v[c * stride],     v[c * stride + 1]};
    return std::fabs(SignedArea(pts, 6));
}

// Each convex piece turns the same way at every corner.
bool IsConvex(const float* v, int32_t floats) {
    // Nearly zero cross products are skipped, so collinear points, such as a repeated closing
    // point, never decide the turn direction.
    int sign = 0;
    int32_t n = floats / 2;
    for (int32_t i = 0; i < n; ++i) {
        const float* p = v + 2 * i;
        const float* q = v + 2 * ((i + 1) % n);
        const float* r = v + 2 * ((i + 2) % n);
        float cross = (q[0] - p[0]) * (r[1] - q[1]) - (q[1] - p[1]) * (r[0] - q[0]);
        if (std::fabs(cross) < 1e-6f) continue;
        int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

const std::vector<float> kSquareCcw = {0, 0, 10, 0, 10, 10, 0, 10};
// An L: 20 x 20 without its top-right 10 x 10 quarter (area 300), given
// counter-clockwise.
const std::vector<float> kL = {0, 0, 20, 0, 20, 10, 10, 10, 10, 20, 0, 20};

class SpineClipping : public CountingAllocTest {};

TEST_F(SpineClipping, TriangulatorCoversConvexAndConcavePolygonsExactly) {
    struct Case {
        const char* what;
        std::vector<float> polygon;
        float area;
    };
    const Case cases[] = {
        {"triangle", {0, 0, 4, 0, 0, 3}, 6},
        {"square ccw", kSquareCcw, 100},
        {"square cw", {0, 0, 0, 10, 10, 10, 10, 0}, 100},
        {"hexagon", {2, 0, 6, 0, 8, 3, 6, 6, 2, 6, 0, 3}, 36},
        {"L ccw", kL, 300},
        {"L cw", {0, 20, 10, 20, 10, 10, 20, 10, 20, 0, 0, 0}, 300},
        {"comb", {0, 0, 30, 0, 30, 20, 25, 20, 20, 5, 15, 20, 10, 5, 5, 20, 0, 20}, 0},
    };
    Triangulator* triangulator = Triangulator_Create();
    for (const Case& c : cases) {
        // The triangulator works on the clipper's clockwise order.
        FloatArray* polygon = MakePolygon(c.polygon);
        SkeletonClipping_MakeClockwise(polygon);
        // An area of 0 in a case means the area is taken from the polygon itself, as for the comb.
        float area = c.area != 0 ? c.area : std::fabs(SignedArea(polygon->items, polygon->size));
        int32_t vertexCount = polygon->size / 2;
        ShortArray* triangles = Triangulator_Triangulate(triangulator, polygon);
        // A simple polygon of n points must split into exactly n - 2 triangles, 3 indices each.
        ASSERT_EQ(triangles->size, 3 * (vertexCount - 2)) << c.what;
        float sum = 0;
        for (int32_t i = 0; i < triangles->size; i += 3) {
            for (int k = 0; k < 3; ++k) {
                ASSERT_GE(triangles->items[i + k], 0) << c.what;
                ASSERT_LT(triangles->items[i + k], vertexCount) << c.what;
            }
            sum += TriangleArea(polygon->items, triangles->items[i], triangles->items[i + 1], triangles->items[i + 2]);
        }
        // Non-overlapping triangles inside the polygon add up to its area.
        EXPECT_NEAR(sum, area, 1e-3f) << c.what;

        // The convex pieces cover the same area, each convex.
        ArrayFloatArray* pieces = Triangulator_Decompose(triangulator, polygon, triangles);
        float pieceArea = 0;
        for (int32_t p = 0; p < pieces->size; ++p) {
            FloatArray* piece = pieces->items[p];
            EXPECT_TRUE(IsConvex(piece->items, piece->size)) << c.what << " piece " << p;
            pieceArea += std::fabs(SignedArea(piece->items, piece->size));
            // Each piece's x, y floats pair with its entry in convexPolygonsIndices, one index per
            // point.
            EXPECT_EQ(pieces->items[p]->size, 2 * triangulator->convexPolygonsIndices->items[p]->size) << c.what;
        }
        EXPECT_NEAR(pieceArea, area, 1e-3f) << c.what;
        // Quadrilaterals and the hexagon are already convex, so they must come back as a single
        // piece; the concave L needs at least two.
        if (vertexCount == 4 || std::strcmp(c.what, "hexagon") == 0) {
            EXPECT_EQ(pieces->size, 1) << c.what;
        }
        if (std::strncmp(c.what, "L", 1) == 0) {
            EXPECT_GE(pieces->size, 2) << c.what;
        }
        FloatArray_Dispose(polygon);
    }
    // Degenerate input gives no triangles.
    FloatArray* line = MakePolygon({0, 0, 5, 5});
    EXPECT_EQ(Triangulator_Triangulate(triangulator, line)->size, 0);
    // triangulator->triangles is the array the Triangulate call above just returned.
    EXPECT_EQ(Triangulator_Decompose(triangulator, line, triangulator->triangles)->size, 0);
    FloatArray_Dispose(line);
    // Repeated use recycles the arrays through the pools.
    FloatArray* square = MakePolygon(kSquareCcw);
    // A first round fills the pools, so the later rounds can be measured against a settled block
    // count.
    Triangulator_Decompose(triangulator, square, Triangulator_Triangulate(triangulator, square));
    int64_t blocks = g_LiveBlocks;
    for (int i = 0; i < 3; ++i)
        Triangulator_Decompose(triangulator, square, Triangulator_Triangulate(triangulator, square));
    EXPECT_EQ(g_LiveBlocks, blocks);
    FloatArray_Dispose(square);
    Triangulator_Dispose(triangulator);
    EXPECT_EQ(g_LiveBlocks, 0);
}

// A regular polygon of n corners about the origin, counter-clockwise; with
// `inner` > 0 every second corner lies at that radius instead (a star).
std::vector<float> RegularPolygon(int32_t n, float radius, float inner = 0) {
    // Corner i sits at angle 2 pi i / n from the positive x axis, so corner 0 is (radius, 0).
    std::vector<float> points;
    for (int32_t i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = inner > 0 && i % 2 == 1 ? inner : radius;
        points.push_back(static_cast<float>(r * std::cos(a)));
        points.push_back(static_cast<float>(r * std::sin(a)));
    }
    return points;
}

TEST_F(SpineClipping, TriangulatorTakesPolygonsUpToItsVertexLimit) {
    Triangulator* triangulator = Triangulator_Create();
    // At the limit, convex and star-shaped: every vertex number and float
    // offset names a vertex of the polygon, and the pieces cover it exactly.
    struct Accepted {
        const char* what;
        std::vector<float> polygon;
    };
    const Accepted accepted[] = {
        {"convex", RegularPolygon(kTriangulatorMaxVertices, 1000)},
        {"star", RegularPolygon(kTriangulatorMaxVertices, 1000, 600)},
    };
    for (const Accepted& c : accepted) {
        FloatArray* polygon = MakePolygon(c.polygon);
        SkeletonClipping_MakeClockwise(polygon);
        const float area = std::fabs(SignedArea(polygon->items, polygon->size));
        ShortArray* triangles = Triangulator_Triangulate(triangulator, polygon);
        ASSERT_EQ(triangles->size, 3 * (kTriangulatorMaxVertices - 2)) << c.what;
        double sum = 0;
        for (int32_t i = 0; i < triangles->size; i += 3) {
            for (int k = 0; k < 3; ++k) {
                ASSERT_GE(triangles->items[i + k], 0) << c.what;
                ASSERT_LT(triangles->items[i + k], kTriangulatorMaxVertices) << c.what;
            }
            sum += TriangleArea(polygon->items, triangles->items[i], triangles->items[i + 1], triangles->items[i + 2]);
        }
        // The tolerance scales with the area, because a radius of 1000 makes the float sums large.
        EXPECT_NEAR(sum, area, area * 1e-4) << c.what;
        ArrayFloatArray* pieces = Triangulator_Decompose(triangulator, polygon, triangles);
        if (std::strcmp(c.what, "convex") == 0) {
            ASSERT_EQ(pieces->size, 1);
            EXPECT_EQ(pieces->items[0]->size, 2 * kTriangulatorMaxVertices);
        }
        double pieceArea = 0;
        for (int32_t p = 0; p < pieces->size; ++p) {
            const FloatArray* piece = pieces->items[p];
            const ShortArray* offsets = triangulator->convexPolygonsIndices->items[p];
            ASSERT_EQ(piece->size, 2 * offsets->size) << c.what;
            for (int32_t k = 0; k < offsets->size; ++k) {
                const int32_t at = offsets->items[k];
                // The indices are float offsets into the polygon, not vertex numbers, so each must
                // be even and below size.
                ASSERT_TRUE(at >= 0 && at < polygon->size && at % 2 == 0) << c.what << " offset " << at;
                EXPECT_EQ(piece->items[2 * k], polygon->items[at]) << c.what;
                EXPECT_EQ(piece->items[2 * k + 1], polygon->items[at + 1]) << c.what;
            }
            pieceArea += std::fabs(SignedArea(piece->items, piece->size));
        }
        EXPECT_NEAR(pieceArea, area, area * 1e-4) << c.what;
        FloatArray_Dispose(polygon);
    }
    // Beyond it nothing is triangulated: from 16,384 vertices the float
    // offsets overflowed 16 bits (wrong pieces), from 32,768 the vertex
    // numbers did (reads outside the polygon).
    for (int32_t n : {kTriangulatorMaxVertices + 1, 16384, 32768}) {
        FloatArray* polygon = MakePolygon(RegularPolygon(n, 1000));
        SkeletonClipping_MakeClockwise(polygon);
        ShortArray* triangles = Triangulator_Triangulate(triangulator, polygon);
        // For each of these counts, both calls must return empty arrays instead of partial
        // results.
        EXPECT_EQ(triangles->size, 0) << n;
        EXPECT_EQ(Triangulator_Decompose(triangulator, polygon, triangles)->size, 0) << n;
        FloatArray_Dispose(polygon);
    }
    Triangulator_Dispose(triangulator);
    EXPECT_EQ(g_LiveBlocks, 0);
}

// A positive area is reversed point by point, x, y pairs kept together: (0,0)(10,0)(10,10)(0,10)
// becomes (0,10)(10,10)(10,0)(0,0).
TEST_F(SpineClipping, MakeClockwiseReversesOnlyPositiveArea) {
    FloatArray* ccw = MakePolygon(kSquareCcw);
    SkeletonClipping_MakeClockwise(ccw);
    EXPECT_EQ(std::vector<float>(ccw->items, ccw->items + 8), (std::vector<float>{0, 10, 10, 10, 10, 0, 0, 0}));
    SkeletonClipping_MakeClockwise(ccw);  // now negative: unchanged
    EXPECT_EQ(std::vector<float>(ccw->items, ccw->items + 8), (std::vector<float>{0, 10, 10, 10, 10, 0, 0, 0}));
    FloatArray* triangle = MakePolygon({0, 0, 4, 0, 0, 3});
    SkeletonClipping_MakeClockwise(triangle);
    EXPECT_EQ(std::vector<float>(triangle->items, triangle->items + 6), (std::vector<float>{0, 3, 4, 0, 0, 0}));
    FloatArray_Dispose(ccw);
    FloatArray_Dispose(triangle);
    EXPECT_EQ(g_LiveBlocks, 0);
}

// A slot on an identity bone showing a clipping polygon.
struct ClipScene {
    // The clip ends at endData, which only endSlot carries, so ClipEnd with the start slot must
    // not end it. Both slots hang on the same identity bone.
    explicit ClipScene(const std::vector<float>& polygon) {
        bone.a = bone.d = 1;
        slot.bone = &bone;
        slot.data = &startData;
        clip = ClippingAttachment_Create("clip");
        clip->worldVerticesLength = static_cast<int32_t>(polygon.size());
        clip->verticesCount = clip->worldVerticesLength;
        clip->vertices = SPINE_MALLOC(float, polygon.size());
        std::memcpy(clip->vertices, polygon.data(), polygon.size() * sizeof(float));
        clip->endSlot = &endData;
        endSlot.data = &endData;
        endSlot.bone = &bone;
    }
    // The scene owns its attachment and disposes it, so the clipper must be done with it before
    // the scene goes away.
    ~ClipScene() { Attachment_Dispose(clip); }
    Bone bone{};
    SlotData startData{}, endData{};
    Slot slot{}, endSlot{};
    ClippingAttachment* clip;
};

TEST_F(SpineClipping, ClipStartBuildsClosedClockwisePiecesAndEndsAtItsSlot) {
    SkeletonClipping* clipper = SkeletonClipping_Create();
    {
        ClipScene square(kSquareCcw);
        ClipScene other(kL);
        EXPECT_FALSE(SkeletonClipping_IsClipping(clipper));
        // ClipStart returns the number of convex pieces; the square is one.
        ASSERT_EQ(SkeletonClipping_ClipStart(clipper, &square.slot, square.clip), 1);
        EXPECT_TRUE(SkeletonClipping_IsClipping(clipper));
        FloatArray* piece = clipper->clippingPolygons->items[0];
        ASSERT_EQ(piece->size, 10);  // four points closed by the first again
        EXPECT_EQ(piece->items[8], piece->items[0]);
        EXPECT_EQ(piece->items[9], piece->items[1]);
        EXPECT_LT(SignedArea(piece->items, 8), 0);  // clockwise
        // Over the first four points the piece keeps the square's full area, now with a clockwise
        // sign.
        EXPECT_NEAR(SignedArea(piece->items, 8), -100, 1e-4f);

        // Clips do not nest: the second start is ignored.
        EXPECT_EQ(SkeletonClipping_ClipStart(clipper, &other.slot, other.clip), 0);
        EXPECT_EQ(clipper->clipAttachment, square.clip);
        // Only the end slot ends it.
        SkeletonClipping_ClipEnd(clipper, &square.slot);
        EXPECT_TRUE(SkeletonClipping_IsClipping(clipper));
        SkeletonClipping_ClipEnd(clipper, &square.endSlot);
        EXPECT_FALSE(SkeletonClipping_IsClipping(clipper));
        // Ending drops the piece list and empties the working polygon, so the next ClipStart
        // begins fresh.
        EXPECT_EQ(clipper->clippingPolygons, nullptr);
        EXPECT_EQ(clipper->clippingPolygon->size, 0);

        // The L gives several pieces.
        EXPECT_GE(SkeletonClipping_ClipStart(clipper, &other.slot, other.clip), 2);
        // ClipEnd2 ends the clip whatever slot is being drawn.
        SkeletonClipping_ClipEnd2(clipper);
        EXPECT_FALSE(SkeletonClipping_IsClipping(clipper));
        SkeletonClipping_ClipEnd2(clipper);  // idle: nothing happens

        // A clip polygon of fewer than three points has no piece: clipping
        // is active and every triangle is cut away.
        ClipScene line({0, 0, 10, 10});
        EXPECT_EQ(SkeletonClipping_ClipStart(clipper, &line.slot, line.clip), 0);
        EXPECT_TRUE(SkeletonClipping_IsClipping(clipper));
        const float triangle[6] = {0, 0, 10, 0, 0, 10};
        const uint16_t indices[3] = {0, 1, 2};
        // The triangle serves as its own texture coordinates, stride 2.
        SkeletonClipping_ClipTriangles(clipper, triangle, 6, indices, 3, triangle, 2);
        EXPECT_EQ(clipper->clippedVertices->size, 0);
        EXPECT_EQ(clipper->clippedTriangles->size, 0);
        SkeletonClipping_ClipEnd2(clipper);
    }
    SkeletonClipping_Dispose(clipper);
    EXPECT_EQ(g_LiveBlocks, 0);
}

using Point = std::pair<float, float>;

// Rounding to thousandths lets computed cut points compare exactly, and sorting makes the check
// independent of output order.
std::vector<Point> SortedPoints(const FloatArray* a) {
    std::vector<Point> points;
    for (int32_t i = 0; i < a->size; i += 2)
        points.emplace_back(std::round(a->items[i] * 1000) / 1000, std::round(a->items[i + 1] * 1000) / 1000);
    std::sort(points.begin(), points.end());
    return points;
}

TEST_F(SpineClipping, ClipTrianglesKeepsCutsOrDropsTriangles) {
    // Texture coordinates are the position / 20, so the interpolated ones of
    // new points must stay on that map.
    struct Case {
        const char* what;
        std::vector<float> vertices;  // x, y per vertex
        std::vector<Point> expected;  // output points, sorted
        std::vector<uint16_t> triangles;
    };
    // For the straddling triangle, the hypotenuse from (15, 2) to (5, 8) crosses x = 10 at y = 5,
    // leaving four points fanned as two triangles. The covering triangle's hypotenuse x + y = 30
    // misses the square, so the output is the square itself.
    const Case cases[] = {
        {"inside", {2, 2, 8, 2, 2, 8}, {{2, 2}, {2, 8}, {8, 2}}, {0, 1, 2}},
        {"outside", {12, 12, 18, 12, 12, 18}, {}, {}},
        {"straddles the right edge", {5, 2, 15, 2, 5, 8}, {{5, 2}, {5, 8}, {10, 2}, {10, 5}}, {0, 1, 2, 0, 2, 3}},
        {"covers the square", {-10, -10, 40, -10, -10, 40}, {{0, 0}, {0, 10}, {10, 0}, {10, 10}}, {0, 1, 2, 0, 2, 3}},
    };
    SkeletonClipping* clipper = SkeletonClipping_Create();
    {
        ClipScene square(kSquareCcw);
        ASSERT_EQ(SkeletonClipping_ClipStart(clipper, &square.slot, square.clip), 1);
        for (const Case& c : cases) {
            std::vector<float> uvs;
            // Texture coordinates are built as position / 20 so every output UV can be checked
            // against its own point.
            for (float v : c.vertices) uvs.push_back(v / 20);
            const uint16_t triangle[3] = {0, 1, 2};
            SkeletonClipping_ClipTriangles(clipper, c.vertices.data(), 6, triangle, 3, uvs.data(), 2);
            EXPECT_EQ(SortedPoints(clipper->clippedVertices), c.expected) << c.what;
            ASSERT_EQ(clipper->clippedUVs->size, clipper->clippedVertices->size) << c.what;
            for (int32_t i = 0; i < clipper->clippedUVs->size; ++i)
                EXPECT_NEAR(clipper->clippedUVs->items[i], clipper->clippedVertices->items[i] / 20, 1e-5f) << c.what;
            EXPECT_EQ(std::vector<uint16_t>(clipper->clippedTriangles->items,
                                            clipper->clippedTriangles->items + clipper->clippedTriangles->size),
                      c.triangles)
                << c.what;
        }
        // A triangle wholly inside keeps its own order and coordinates.
        const float inside[6] = {2, 2, 8, 2, 2, 8};
        // These UVs do not follow the positions, so matching them shows a wholly inside triangle's
        // UVs are copied rather than rebuilt.
        const float insideUVs[6] = {0.9f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
        const uint16_t triangle[3] = {0, 1, 2};
        SkeletonClipping_ClipTriangles(clipper, inside, 6, triangle, 3, insideUVs, 2);
        EXPECT_EQ(std::vector<float>(clipper->clippedVertices->items, clipper->clippedVertices->items + 6),
                  std::vector<float>(inside, inside + 6));
        EXPECT_EQ(std::vector<float>(clipper->clippedUVs->items, clipper->clippedUVs->items + 6),
                  std::vector<float>(insideUVs, insideUVs + 6));

        // Two triangles of one mesh, interleaved (stride 4): vertex numbers
        // continue across them.
        const float mesh[16] = {2, 2, 0.1f, 0.1f, 8, 2, 0.4f, 0.1f, 2, 8, 0.1f, 0.4f, 20, 5, 1, 0.25f};
        const uint16_t two[6] = {0, 1, 2, 1, 3, 2};
        SkeletonClipping_ClipTriangles(clipper, mesh, 16, two, 6, mesh + 2, 4);
        const std::vector<uint16_t> tris(clipper->clippedTriangles->items,
                                         clipper->clippedTriangles->items + clipper->clippedTriangles->size);
        ASSERT_GE(tris.size(), 6u);
        EXPECT_EQ(std::vector<uint16_t>(tris.begin(), tris.begin() + 3), (std::vector<uint16_t>{0, 1, 2}));
        EXPECT_EQ(tris[3], 3);  // the second triangle's fan starts after the first
        // The largest index names the last output vertex, so the indices cover the output vertices
        // with none past the end.
        EXPECT_EQ(*std::max_element(tris.begin(), tris.end()), clipper->clippedVertices->size / 2 - 1);
        SkeletonClipping_ClipEnd2(clipper);
    }
    SkeletonClipping_Dispose(clipper);
    EXPECT_EQ(g_LiveBlocks, 0);
}

TEST_F(SpineClipping, ConcaveClipKeepsExactlyTheOverlap) {
    struct Case {
        const char* what;
        std::vector<float> triangle;
        float area;  // of the triangle's part inside the L
    };
    // The hypotenuse x + y = 20 of the first and third triangles keeps them out of the missing
    // quarter, where x and y both exceed 10, so their whole areas, 18 x 18 / 2 = 162 and 200,
    // survive. The last triangle has area 200 and loses the 100 of the missing quarter.
    const Case cases[] = {
        {"inside the L across its pieces", {1, 1, 19, 1, 1, 19}, 162},
        {"in the missing quarter", {12, 12, 19, 12, 12, 19}, 0},
        // The hypotenuse touches the notch's corner: nothing is cut off.
        {"hypotenuse through the notch corner", {0, 0, 20, 0, 0, 20}, 200},
        // The other half of the 20 x 20 square loses the missing quarter.
        {"other half of the square", {20, 0, 20, 20, 0, 20}, 100},
    };
    SkeletonClipping* clipper = SkeletonClipping_Create();
    {
        ClipScene l(kL);
        ASSERT_GE(SkeletonClipping_ClipStart(clipper, &l.slot, l.clip), 2);
        for (const Case& c : cases) {
            const uint16_t triangle[3] = {0, 1, 2};
            // The triangle serves as its own texture coordinates; only the positions are measured.
            SkeletonClipping_ClipTriangles(clipper, c.triangle.data(), 6, triangle, 3, c.triangle.data(), 2);
            float sum = 0;
            const UnsignedShortArray* t = clipper->clippedTriangles;
            // The output triangles of every convex piece are summed together, so the split between
            // pieces does not change the total.
            for (int32_t i = 0; i < t->size; i += 3)
                sum += TriangleArea(clipper->clippedVertices->items, t->items[i], t->items[i + 1], t->items[i + 2]);
            EXPECT_NEAR(sum, c.area, 1e-2f) << c.what;
        }
    }
    SkeletonClipping_Dispose(clipper);
    EXPECT_EQ(g_LiveBlocks, 0);
}

}  // namespace

}  // namespace spine_skeleton_clipping_test
