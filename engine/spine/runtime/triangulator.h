// Splits a simple polygon into triangles (ear clipping) and merges the
// triangles into convex polygons. Results are owned by the triangulator and
// valid until its next call; polygon and index arrays are recycled through
// two pools, so repeated use allocates nothing new.
#pragma once

#include "engine/spine/runtime/arrays.h"

// The most vertices a polygon may have. Vertex numbers are 16-bit and the
// decomposition keeps float offsets (twice the number) in 16 bits, and ear
// clipping costs up to the cube of the count, on every draw (nearly collinear
// points come close: some 2e7 steps of the ear search at 1,000 vertices,
// 6e5 at this limit). The skeleton reader refuses clipping polygons with
// more vertices.
constexpr int32_t kTriangulatorMaxVertices = 256;

struct Triangulator {
    ArrayFloatArray* convexPolygons;         // result of the last Decompose
    ArrayShortArray* convexPolygonsIndices;  // per result polygon, its vertices as float offsets
    ShortArray* indicesArray;                // remaining vertices while triangulating
    IntArray* isConcaveArray;                // concavity per remaining vertex
    ShortArray* triangles;                   // result of the last Triangulate
    ArrayFloatArray* polygonPool;
    ArrayShortArray* polygonIndicesPool;
};

Triangulator* Triangulator_Create();
// Disposes every array it holds, pooled ones included.
void Triangulator_Dispose(Triangulator* self);
// Vertex numbers, three per triangle, of the polygon given as x, y pairs in
// clockwise order (SkeletonClipping_MakeClockwise); counter-clockwise
// corners count as concave. A polygon of more than kTriangulatorMaxVertices
// vertices gives no triangles.
ShortArray* Triangulator_Triangulate(Triangulator* self, FloatArray* polygon);
// Convex polygons (x, y pairs) covering the triangles of the polygon.
ArrayFloatArray* Triangulator_Decompose(Triangulator* self, FloatArray* polygon, ShortArray* triangles);
