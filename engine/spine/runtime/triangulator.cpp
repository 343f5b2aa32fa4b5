/*
 * Triangulate clips ears from a working list of vertex numbers, each with a concavity flag, and
 * writes three vertex numbers per ear into a reused triangles array. Decompose walks those
 * triangles in order, growing a polygon while consecutive triangles share the fan's first vertex
 * and keep its winding. It then appends leftover single triangles that continue a fan across its
 * closing edge. Both return arrays the triangulator owns, and Decompose first hands its previous
 * results back to the pools.
 */
#include "engine/spine/runtime/triangulator.h"

#include "engine/spine/runtime/extension.h"

namespace {

// Twice the signed area of the triangle; zero counts as positive, so collinear corners count as
// convex.
bool PositiveArea(float p1x, float p1y, float p2x, float p2y, float p3x, float p3y) {
    return p1x * (p3y - p2y) + p2x * (p1y - p3y) + p3x * (p2y - p1y) >= 0;
}

// Cross product of p1 to p2 with p1 to p3, reduced to 1 or -1; collinear points give 1.
int32_t Winding(float p1x, float p1y, float p2x, float p2y, float p3x, float p3y) {
    float px = p2x - p1x, py = p2y - p1y;
    return p3x * py - p3y * px + px * p1y - p1x * py >= 0 ? 1 : -1;
}

// The corner at a position in the remaining list, with neighbours wrapping around the list's ends;
// shifting by one turns a vertex number into the offset of its x.
int32_t IsConcave(int32_t index, int32_t vertexCount, const float* vertices, const int16_t* indices) {
    int32_t previous = indices[(vertexCount + index - 1) % vertexCount] << 1;
    int32_t current = indices[index] << 1;
    int32_t next = indices[(index + 1) % vertexCount] << 1;
    return !PositiveArea(vertices[previous], vertices[previous + 1], vertices[current], vertices[current + 1],
                         vertices[next], vertices[next + 1]);
}

// Reuses a pooled array when one exists; new arrays start with room for 16 floats.
FloatArray* ObtainPolygon(Triangulator* self) {
    return self->polygonPool->size > 0 ? ArrayFloatArray_Pop(self->polygonPool) : FloatArray_Create(16);
}

ShortArray* ObtainIndices(Triangulator* self) {
    return self->polygonIndicesPool->size > 0 ? ArrayShortArray_Pop(self->polygonIndicesPool) : ShortArray_Create(16);
}

// Frees every member array and then the container.
void DisposeFloatArrays(ArrayFloatArray* arrays) {
    for (int32_t i = 0; i < arrays->size; ++i) FloatArray_Dispose(arrays->items[i]);
    ArrayFloatArray_Dispose(arrays);
}

void DisposeShortArrays(ArrayShortArray* arrays) {
    for (int32_t i = 0; i < arrays->size; ++i) ShortArray_Dispose(arrays->items[i]);
    ArrayShortArray_Dispose(arrays);
}

}  // namespace

// The two pools keep spare polygon and index arrays between calls.
Triangulator* Triangulator_Create() {
    Triangulator* self = SPINE_NEW(Triangulator);
    self->convexPolygons = ArrayFloatArray_Create(16);
    self->convexPolygonsIndices = ArrayShortArray_Create(16);
    self->indicesArray = ShortArray_Create(128);
    self->isConcaveArray = IntArray_Create(128);
    self->triangles = ShortArray_Create(128);
    self->polygonPool = ArrayFloatArray_Create(16);
    self->polygonIndicesPool = ArrayShortArray_Create(128);
    return self;
}

// Any array returned by Triangulate or Decompose is freed here too.
void Triangulator_Dispose(Triangulator* self) {
    DisposeFloatArrays(self->convexPolygons);
    DisposeShortArrays(self->convexPolygonsIndices);
    ShortArray_Dispose(self->indicesArray);
    IntArray_Dispose(self->isConcaveArray);
    ShortArray_Dispose(self->triangles);
    DisposeFloatArrays(self->polygonPool);
    DisposeShortArrays(self->polygonIndicesPool);
    SPINE_FREE(self);
}

ShortArray* Triangulator_Triangulate(Triangulator* self, FloatArray* polygon) {
    const float* vertices = polygon->items;
    int32_t vertexCount = polygon->size >> 1;
    // Mended: beyond 16,383 vertices the float offsets of the decomposition
    // wrapped (wrong pieces), beyond 32,767 the vertex numbers did (reads
    // outside the polygon), and the time grew with the cube of the count;
    // such a polygon is not triangulated.
    if (vertexCount > kTriangulatorMaxVertices) {
        ShortArray_Clear(self->triangles);
        return self->triangles;
    }

    // The remaining list starts as 0..n-1 in polygon order.
    ShortArray_Clear(self->indicesArray);
    int16_t* indices = ShortArray_SetSize(self->indicesArray, vertexCount)->items;
    for (int32_t i = 0; i < vertexCount; ++i) indices[i] = static_cast<int16_t>(i);

    IntArray_Clear(self->isConcaveArray);
    int32_t* isConcave = IntArray_SetSize(self->isConcaveArray, vertexCount)->items;
    // Flags are computed once here; after each clip only the two new neighbours are recomputed.
    for (int32_t i = 0; i < vertexCount; ++i) isConcave[i] = IsConcave(i, vertexCount, vertices, indices);

    ShortArray* triangles = self->triangles;
    ShortArray_Clear(triangles);
    // Reserves 4 slots per triangle for the n - 2 triangles, e.g. 12 for 5 vertices, so the adds
    // below never grow the array.
    int32_t needed = 4 * (vertexCount - 2 > 0 ? vertexCount - 2 : 0);
    if (triangles->capacity < needed) ShortArray_EnsureCapacity(triangles, needed);

    // Each pass clips one ear and drops its tip, so the loop runs n - 3 times.
    while (vertexCount > 3) {
        int32_t previous = vertexCount - 1, i = 0, next = 1;
        for (;;) {
            bool ear = false;
            // A convex corner is an ear when no concave remaining vertex, checked from next + 1 up
            // to previous, lies inside or on the triangle previous, i, next.
            if (!isConcave[i]) {
                int32_t p1 = indices[previous] << 1, p2 = indices[i] << 1, p3 = indices[next] << 1;
                float p1x = vertices[p1], p1y = vertices[p1 + 1];
                float p2x = vertices[p2], p2y = vertices[p2 + 1];
                float p3x = vertices[p3], p3y = vertices[p3 + 1];
                ear = true;
                for (int32_t ii = (next + 1) % vertexCount; ii != previous; ii = (ii + 1) % vertexCount) {
                    if (!isConcave[ii]) continue;
                    int32_t v = indices[ii] << 1;
                    float vx = vertices[v], vy = vertices[v + 1];
                    // All three edge tests pass only inside the triangle or on its border, since
                    // zero area counts as positive.
                    if (PositiveArea(p3x, p3y, p1x, p1y, vx, vy) && PositiveArea(p1x, p1y, p2x, p2y, vx, vy) &&
                        PositiveArea(p2x, p2y, p3x, p3y, vx, vy)) {
                        ear = false;
                        break;
                    }
                }
            }
            if (ear) break;
            // next wraps to 0 only when i is the last position.
            if (next == 0) {
                // Every position has been tried: take the last convex one
                // at or before i (or 0).
                while (i > 0 && isConcave[i]) --i;
                break;
            }
            previous = i;
            i = next;
            next = (next + 1) % vertexCount;
        }

        // The ear uses the current neighbours of i, read before i is removed.
        ShortArray_Add(triangles, indices[(vertexCount + i - 1) % vertexCount]);
        ShortArray_Add(triangles, indices[i]);
        ShortArray_Add(triangles, indices[(i + 1) % vertexCount]);
        ShortArray_RemoveAt(self->indicesArray, i);
        IntArray_RemoveAt(self->isConcaveArray, i);
        --vertexCount;

        // After removal position i holds the old next, or 0 if i was last: with 5 vertices and i =
        // 4, the count becomes 4 and positions 3 and 0 are recomputed.
        int32_t previousIndex = (vertexCount + i - 1) % vertexCount;
        int32_t nextIndex = i == vertexCount ? 0 : i;
        isConcave[previousIndex] = IsConcave(previousIndex, vertexCount, vertices, indices);
        isConcave[nextIndex] = IsConcave(nextIndex, vertexCount, vertices, indices);
    }

    // The same last triangle, listed from a different corner; with fewer than 3 vertices the array
    // stays empty.
    if (vertexCount == 3) {
        ShortArray_Add(triangles, indices[2]);
        ShortArray_Add(triangles, indices[0]);
        ShortArray_Add(triangles, indices[1]);
    }
    return triangles;
}

// The triangles are vertex numbers into input; the index arrays built here hold float offsets.
ArrayFloatArray* Triangulator_Decompose(Triangulator* self, FloatArray* input, ShortArray* triangles) {
    const float* vertices = input->items;
    ArrayFloatArray* convexPolygons = self->convexPolygons;
    ArrayShortArray* convexPolygonsIndices = self->convexPolygonsIndices;
    // Last call's results go back to the pools before the arrays that list them are cleared.
    for (int32_t i = 0; i < convexPolygons->size; ++i) ArrayFloatArray_Add(self->polygonPool, convexPolygons->items[i]);
    ArrayFloatArray_Clear(convexPolygons);
    for (int32_t i = 0; i < convexPolygonsIndices->size; ++i)
        ArrayShortArray_Add(self->polygonIndicesPool, convexPolygonsIndices->items[i]);
    ArrayShortArray_Clear(convexPolygonsIndices);

    // The working polygon and its offsets; both start empty.
    ShortArray* polygonIndices = ObtainIndices(self);
    ShortArray_Clear(polygonIndices);
    FloatArray* polygon = ObtainPolygon(self);
    FloatArray_Clear(polygon);

    int32_t fanBaseIndex = -1, lastWinding = 0;
    // A trailing group of fewer than three numbers is ignored.
    for (int32_t i = 0; i + 2 < triangles->size; i += 3) {
        int32_t t1 = triangles->items[i] << 1, t2 = triangles->items[i + 1] << 1, t3 = triangles->items[i + 2] << 1;
        float x1 = vertices[t1], y1 = vertices[t1 + 1];
        float x2 = vertices[t2], y2 = vertices[t2 + 1];
        float x3 = vertices[t3], y3 = vertices[t3 + 1];

        bool merged = false;
        // A triangle continues the fan only if its first vertex is the fan's base and the new
        // point keeps the fan's winding both against the last edge and toward the first two
        // points.
        if (fanBaseIndex == t1) {
            const float* p = polygon->items;
            // o addresses the last two points of the polygon.
            int32_t o = polygon->size - 4;
            int32_t winding1 = Winding(p[o], p[o + 1], p[o + 2], p[o + 3], x3, y3);
            int32_t winding2 = Winding(x3, y3, p[0], p[1], p[2], p[3]);
            if (winding1 == lastWinding && winding2 == lastWinding) {
                FloatArray_Add(polygon, x3);
                FloatArray_Add(polygon, y3);
                ShortArray_Add(polygonIndices, static_cast<int16_t>(t3));
                merged = true;
            }
        }
        if (merged) continue;

        // On the first triangle the working pair is still empty and goes back to the pools instead
        // of into the results.
        if (polygon->size > 0) {
            ArrayFloatArray_Add(convexPolygons, polygon);
            ArrayShortArray_Add(convexPolygonsIndices, polygonIndices);
        } else {
            ArrayFloatArray_Add(self->polygonPool, polygon);
            ArrayShortArray_Add(self->polygonIndicesPool, polygonIndices);
        }
        polygon = ObtainPolygon(self);
        FloatArray_Clear(polygon);
        FloatArray_Add(polygon, x1);
        FloatArray_Add(polygon, y1);
        FloatArray_Add(polygon, x2);
        FloatArray_Add(polygon, y2);
        FloatArray_Add(polygon, x3);
        FloatArray_Add(polygon, y3);
        polygonIndices = ObtainIndices(self);
        ShortArray_Clear(polygonIndices);
        ShortArray_Add(polygonIndices, static_cast<int16_t>(t1));
        ShortArray_Add(polygonIndices, static_cast<int16_t>(t2));
        ShortArray_Add(polygonIndices, static_cast<int16_t>(t3));
        // The first triangle of a fan fixes the winding later points must keep.
        lastWinding = Winding(x1, y1, x2, y2, x3, y3);
        fanBaseIndex = t1;
    }

    // Flushes the last fan the loop built.
    if (polygon->size > 0) {
        ArrayFloatArray_Add(convexPolygons, polygon);
        ArrayShortArray_Add(convexPolygonsIndices, polygonIndices);
    } else {
        // Mended: without a triangle the working arrays were owned by nobody
        // and leaked; they go back to the pools.
        ArrayFloatArray_Add(self->polygonPool, polygon);
        ArrayShortArray_Add(self->polygonIndicesPool, polygonIndices);
    }

    // Merge single triangles into the fans they continue.
    int32_t count = convexPolygons->size;
    // Looks for a three-offset polygon whose first two offsets match this polygon's first and
    // last, which means it shares the closing edge; it is appended when both new turns keep the
    // winding, and then emptied.
    for (int32_t i = 0; i < count; ++i) {
        polygonIndices = convexPolygonsIndices->items[i];
        // Polygons emptied by an earlier merge are skipped.
        if (polygonIndices->size == 0) continue;
        int32_t firstIndex = polygonIndices->items[0];
        int32_t lastIndex = polygonIndices->items[polygonIndices->size - 1];

        polygon = convexPolygons->items[i];
        int32_t o = polygon->size - 4;
        float prevPrevX = polygon->items[o], prevPrevY = polygon->items[o + 1];
        float prevX = polygon->items[o + 2], prevY = polygon->items[o + 3];
        float firstX = polygon->items[0], firstY = polygon->items[1];
        float secondX = polygon->items[2], secondY = polygon->items[3];
        // Winding of the turn from the last two points back to the first.
        int32_t winding = Winding(prevPrevX, prevPrevY, prevX, prevY, firstX, firstY);

        for (int32_t ii = 0; ii < count; ++ii) {
            if (ii == i) continue;
            ShortArray* otherIndices = convexPolygonsIndices->items[ii];
            if (otherIndices->size != 3) continue;
            int32_t otherFirstIndex = otherIndices->items[0];
            int32_t otherSecondIndex = otherIndices->items[1];
            int32_t otherLastIndex = otherIndices->items[2];
            FloatArray* otherPoly = convexPolygons->items[ii];
            float x3 = otherPoly->items[otherPoly->size - 2], y3 = otherPoly->items[otherPoly->size - 1];
            if (otherFirstIndex != firstIndex || otherSecondIndex != lastIndex) continue;
            int32_t winding1 = Winding(prevPrevX, prevPrevY, prevX, prevY, x3, y3);
            int32_t winding2 = Winding(x3, y3, firstX, firstY, secondX, secondY);
            if (winding1 == winding && winding2 == winding) {
                // The merged triangle is emptied here and removed in the next loop.
                FloatArray_Clear(otherPoly);
                ShortArray_Clear(otherIndices);
                FloatArray_Add(polygon, x3);
                FloatArray_Add(polygon, y3);
                ShortArray_Add(polygonIndices, static_cast<int16_t>(otherLastIndex));
                prevPrevX = prevX;
                prevPrevY = prevY;
                prevX = x3;
                prevY = y3;
                // The last two points move forward, so later matches are tested against the new
                // closing turn.
                ii = 0;  // the loop's step makes it 1
            }
        }
    }

    // Drop the polygons emptied by merging.
    for (int32_t i = convexPolygons->size - 1; i >= 0; --i) {
        // Walks backwards so RemoveAt never shifts an entry not yet visited; the removed pairs
        // return to the pools.
        polygon = convexPolygons->items[i];
        if (polygon->size != 0) continue;
        ArrayFloatArray_RemoveAt(convexPolygons, i);
        ArrayFloatArray_Add(self->polygonPool, polygon);
        polygonIndices = convexPolygonsIndices->items[i];
        ArrayShortArray_RemoveAt(convexPolygonsIndices, i);
        ArrayShortArray_Add(self->polygonIndicesPool, polygonIndices);
    }
    return convexPolygons;
}
