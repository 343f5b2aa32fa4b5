/*
 * Clips triangle meshes against a clipping attachment's polygon while slots are processed in
 * order. ClipStart turns the attachment's world polygon into clockwise convex pieces, each closed
 * by repeating its first vertex. ClipTriangles then cuts every input triangle against each piece
 * with Clip. It collects the surviving vertices, interpolated UVs and fan triangles in
 * clippedVertices, clippedUVs and clippedTriangles. ClipEnd closes the region once the clip's end
 * slot is reached and clears that output. Only one region is open at a time: clipAttachment marks
 * it, and a second ClipStart while it is set does nothing.
 */
#include "engine/spine/runtime/skeleton_clipping.h"

#include "engine/spine/runtime/clipping_attachment.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/slot.h"
#include "engine/spine/runtime/triangulator.h"

SkeletonClipping* SkeletonClipping_Create() {
    SkeletonClipping* self = SPINE_NEW(SkeletonClipping);
    self->triangulator = Triangulator_Create();
    self->clippingPolygon = FloatArray_Create(128);
    self->clipOutput = FloatArray_Create(128);
    self->clippedVertices = FloatArray_Create(128);
    self->clippedUVs = FloatArray_Create(128);
    self->clippedTriangles = UnsignedShortArray_Create(128);
    // scratch is the second buffer that Clip alternates with the caller's output between passes.
    self->scratch = FloatArray_Create(128);
    return self;
}

void SkeletonClipping_Dispose(SkeletonClipping* self) {
    // The clip attachment is only referenced, so it is not released here.
    Triangulator_Dispose(self->triangulator);
    FloatArray_Dispose(self->clippingPolygon);
    FloatArray_Dispose(self->clipOutput);
    FloatArray_Dispose(self->clippedVertices);
    FloatArray_Dispose(self->clippedUVs);
    UnsignedShortArray_Dispose(self->clippedTriangles);
    FloatArray_Dispose(self->scratch);
    SPINE_FREE(self);
}

void SkeletonClipping_MakeClockwise(FloatArray* polygon) {
    float* v = polygon->items;
    int32_t length = polygon->size;
    // Fewer than two vertices have no winding to fix.
    if (length < 4) return;
    // Sums x_i*y_next - x_next*y_i over every edge, the closing edge first, giving twice the
    // signed area. With y up, a negative sum means the vertices already run clockwise.
    float area = v[length - 2] * v[1] - v[0] * v[length - 1];
    for (int32_t i = 0; i < length - 3; i += 2) area += v[i] * v[i + 3] - v[i + 2] * v[i + 1];
    if (area < 0) return;
    // Otherwise reverses the vertex order by swapping pairs from both ends. Example: three
    // vertices (6 floats) give last 4 and half 3. Only i 0 swaps, with 4, and the middle vertex
    // stays.
    for (int32_t i = 0, last = length - 2, half = length >> 1; i < half; i += 2) {
        float x = v[i], y = v[i + 1];
        int32_t other = last - i;
        v[i] = v[other];
        v[i + 1] = v[other + 1];
        v[other] = x;
        v[other + 1] = y;
    }
}

int32_t SkeletonClipping_ClipStart(SkeletonClipping* self, Slot* slot, ClippingAttachment* clip) {
    // A region is already open, so a nested clipping attachment is ignored and reports no pieces.
    if (self->clipAttachment) return 0;
    self->clipAttachment = clip;
    int32_t length = clip->worldVerticesLength;
    float* vertices = FloatArray_SetSize(self->clippingPolygon, length)->items;
    VertexAttachment_ComputeWorldVertices(clip, slot, 0, length, vertices, 0, 2);
    // The polygon is made clockwise before triangulation. The pieces returned are made clockwise
    // again below, because Clip's inside test depends on that winding.
    SkeletonClipping_MakeClockwise(self->clippingPolygon);
    self->clippingPolygons = Triangulator_Decompose(
        self->triangulator, self->clippingPolygon, Triangulator_Triangulate(self->triangulator, self->clippingPolygon));
    for (int32_t i = 0; i < self->clippingPolygons->size; ++i) {
        FloatArray* piece = self->clippingPolygons->items[i];
        SkeletonClipping_MakeClockwise(piece);
        // Repeats the first vertex at the end, so Clip can read every edge, the closing one
        // included, as vertices i and i + 1.
        float x = piece->items[0], y = piece->items[1];
        FloatArray_Add(piece, x);
        FloatArray_Add(piece, y);
    }
    // When this is zero, ClipTriangles emits nothing.
    return self->clippingPolygons->size;
}

void SkeletonClipping_ClipEnd(SkeletonClipping* self, Slot* slot) {
    // Only the slot whose data is the clip's end slot closes the region; every other slot leaves
    // it open.
    if (self->clipAttachment && self->clipAttachment->endSlot == slot->data) SkeletonClipping_ClipEnd2(self);
}

void SkeletonClipping_ClipEnd2(SkeletonClipping* self) {
    if (!self->clipAttachment) return;
    self->clipAttachment = nullptr;
    // With no pieces left, a later ClipTriangles emits nothing until the next ClipStart.
    self->clippingPolygons = nullptr;
    FloatArray_Clear(self->clippedVertices);
    FloatArray_Clear(self->clippedUVs);
    UnsignedShortArray_Clear(self->clippedTriangles);
    FloatArray_Clear(self->clippingPolygon);
}

int32_t SkeletonClipping_IsClipping(const SkeletonClipping* self) { return self->clipAttachment != nullptr; }

int32_t SkeletonClipping_Clip(SkeletonClipping* self, float x1, float y1, float x2, float y2, float x3, float y3,
                              FloatArray* clippingArea, FloatArray* output) {
    FloatArray* originalOutput = output;
    int32_t clipped = 0;
    FloatArray* input;
    // Pick the buffers so that the last pass writes into the caller's output.
    if (clippingArea->size % 4 >= 2) {
        // Example: a triangle piece is 8 floats with 3 edges, and 8 % 4 is 0. The first pass
        // writes straight into output, the second into scratch and the third back into output. A
        // 4-vertex piece (10 floats, 4 edges) starts in scratch instead.
        input = output;
        output = self->scratch;
    } else {
        input = self->scratch;
    }
    FloatArray_Clear(input);
    // The triangle is closed by repeating its first vertex, the same form every later pass's input
    // takes.
    const float triangle[8] = {x1, y1, x2, y2, x3, y3, x1, y1};
    FloatArray_AddAllValues(input, triangle, 0, 8);
    FloatArray_Clear(output);

    const float* clippingVertices = clippingArea->items;
    // Each pass clips the current polygon against one piece edge, from vertex i to i + 1. The pass
    // starting at size - 4 is the last real edge before the repeated vertex.
    int32_t clippingVerticesLast = clippingArea->size - 4;
    for (int32_t i = 0;; i += 2) {
        float edgeX = clippingVertices[i], edgeY = clippingVertices[i + 1];
        float edgeX2 = clippingVertices[i + 2], edgeY2 = clippingVertices[i + 3];
        float deltaX = edgeX - edgeX2, deltaY = edgeY - edgeY2;

        const float* inputVertices = input->items;
        int32_t inputVerticesLength = input->size - 2;
        int32_t outputStart = output->size;
        for (int32_t ii = 0; ii < inputVerticesLength; ii += 2) {
            float inputX = inputVertices[ii], inputY = inputVertices[ii + 1];
            float inputX2 = inputVertices[ii + 2], inputY2 = inputVertices[ii + 3];
            // A positive cross product puts a point on the inside of the clockwise piece's edge.
            // This is one Sutherland–Hodgman pass over the input polygon's edges.
            bool side2 = deltaX * (inputY2 - edgeY2) - deltaY * (inputX2 - edgeX2) > 0;
            bool side1 = deltaX * (inputY - edgeY2) - deltaY * (inputX - edgeX2) > 0;
            // Both ends inside: keep the edge's end point. Nothing is cut, so clipped is left as
            // it was.
            if (side1 && side2) {
                FloatArray_Add(output, inputX2);
                FloatArray_Add(output, inputY2);
                continue;
            }
            // Exactly one end inside: add the point where the input edge crosses the piece edge's
            // line, then the end point if it is the inside one. Both ends outside add nothing.
            if (side1 || side2) {
                float c0 = inputY2 - inputY, c2 = inputX2 - inputX;
                float ua =
                    (c2 * (edgeY - inputY) - c0 * (edgeX - inputX)) / (c0 * (edgeX2 - edgeX) - c2 * (edgeY2 - edgeY));
                FloatArray_Add(output, edgeX + (edgeX2 - edgeX) * ua);
                FloatArray_Add(output, edgeY + (edgeY2 - edgeY) * ua);
                if (side2) {
                    FloatArray_Add(output, inputX2);
                    FloatArray_Add(output, inputY2);
                }
            }
            // Every edge not wholly inside reaches this line, so any edge with a point outside
            // marks the triangle as clipped.
            clipped = 1;
        }

        if (outputStart == output->size) {
            // Wholly outside this piece.
            FloatArray_Clear(originalOutput);
            // Returns 1 with an empty output, and ClipTriangles skips that case.
            return 1;
        }
        // Closes the new polygon again so the next pass can read its last edge.
        float firstX = output->items[0], firstY = output->items[1];
        FloatArray_Add(output, firstX);
        FloatArray_Add(output, firstY);

        if (i >= clippingVerticesLast) break;
        // Swaps buffers: this pass's output becomes the next input, and the old input is cleared
        // to take the next result.
        FloatArray* temp = output;
        output = input;
        FloatArray_Clear(output);
        input = temp;
    }

    // When the last pass wrote to scratch, its points are copied into the caller's array. Either
    // way, the repeated closing vertex is left out.
    if (originalOutput != output) {
        FloatArray_Clear(originalOutput);
        FloatArray_AddAllValues(originalOutput, output->items, 0, output->size - 2);
    } else {
        FloatArray_SetSize(originalOutput, originalOutput->size - 2);
    }
    return clipped;
}

void SkeletonClipping_ClipTriangles(SkeletonClipping* self, const float* vertices, int32_t /*verticesLength*/,
                                    const uint16_t* triangles, int32_t trianglesLength, const float* uvs,
                                    int32_t stride) {
    FloatArray* clipOutput = self->clipOutput;
    FloatArray* clippedVertices = self->clippedVertices;
    FloatArray* clippedUVs = self->clippedUVs;
    UnsignedShortArray* clippedTriangles = self->clippedTriangles;
    FloatArray_Clear(clippedVertices);
    FloatArray_Clear(clippedUVs);
    UnsignedShortArray_Clear(clippedTriangles);
    // Without an open clip region there are no pieces, and no triangle is emitted.
    int32_t polygonsCount = self->clippingPolygons ? self->clippingPolygons->size : 0;
    // index is the vertex number in clippedVertices of the first point of the next polygon
    // emitted.
    uint16_t index = 0;

    for (int32_t i = 0; i + 2 < trianglesLength; i += 3) {
        // Positions and UVs share one vertex numbering and stride. Each triangle entry is a vertex
        // number, and multiplying it by stride reaches its x, y and u, v.
        int32_t offset = triangles[i] * stride;
        float x1 = vertices[offset], y1 = vertices[offset + 1], u1 = uvs[offset], v1 = uvs[offset + 1];
        offset = triangles[i + 1] * stride;
        float x2 = vertices[offset], y2 = vertices[offset + 1], u2 = uvs[offset], v2 = uvs[offset + 1];
        offset = triangles[i + 2] * stride;
        float x3 = vertices[offset], y3 = vertices[offset + 1], u3 = uvs[offset], v3 = uvs[offset + 1];

        for (int32_t p = 0; p < polygonsCount; ++p) {
            int32_t s = clippedVertices->size;
            // Clip returns 0 only when the triangle lies wholly inside this piece.
            if (SkeletonClipping_Clip(self, x1, y1, x2, y2, x3, y3, self->clippingPolygons->items[p], clipOutput)) {
                int32_t clipOutputLength = clipOutput->size;
                // An empty result means the triangle misses this piece entirely. The remaining
                // pieces are still tried.
                if (clipOutputLength == 0) continue;
                float d0 = y2 - y3, d1 = x3 - x2, d2 = x1 - x3, d4 = y3 - y1;
                // d is the reciprocal of twice the triangle's signed area. It turns each clipped
                // point into barycentric weights a, b and c for vertices 1, 2 and 3.
                float d = 1 / (d0 * d2 + d1 * (y1 - y3));
                int32_t clipOutputCount = clipOutputLength >> 1;
                const float* clipOutputItems = clipOutput->items;
                float* verticesOut = FloatArray_SetSize(clippedVertices, s + clipOutputCount * 2)->items;
                float* uvsOut = FloatArray_SetSize(clippedUVs, s + clipOutputCount * 2)->items;
                for (int32_t ii = 0; ii < clipOutputLength; ii += 2) {
                    float x = clipOutputItems[ii], y = clipOutputItems[ii + 1];
                    verticesOut[s] = x;
                    verticesOut[s + 1] = y;
                    float c0 = x - x3, c1 = y - y3;
                    float a = (d0 * c0 + d1 * c1) * d;
                    float b = (d4 * c0 + d2 * c1) * d;
                    // Example: the point (x1, y1) gives c0 = d2 and c1 = y1 - y3. Then a = 1, b =
                    // 0 and c = 0, so it takes u1, v1 unchanged.
                    float c = 1 - a - b;
                    uvsOut[s] = u1 * a + u2 * b + u3 * c;
                    uvsOut[s + 1] = v1 * a + v2 * b + v3 * c;
                    s += 2;
                }
                // Mended: a degenerate cut of fewer than three points would
                // size the triangle list negative; it adds no triangle.
                int32_t fanTriangles = clipOutputCount > 2 ? clipOutputCount - 2 : 0;
                s = clippedTriangles->size;
                uint16_t* trianglesOut = UnsignedShortArray_SetSize(clippedTriangles, s + 3 * fanTriangles)->items;
                // Fans the convex result out from its first point: five points give triangles
                // 0-1-2, 0-2-3 and 0-3-4, each offset by index.
                for (int32_t ii = 1; ii <= fanTriangles; ++ii) {
                    trianglesOut[s] = index;
                    trianglesOut[s + 1] = static_cast<uint16_t>(index + ii);
                    trianglesOut[s + 2] = static_cast<uint16_t>(index + ii + 1);
                    s += 3;
                }
                // Advances past every point just appended, including those of a cut too small to
                // form a triangle.
                index = static_cast<uint16_t>(index + clipOutputCount);
            } else {
                // Wholly inside: the triangle is copied as it is, and break skips the remaining
                // pieces, so it is emitted once.
                float* verticesOut = FloatArray_SetSize(clippedVertices, s + 6)->items;
                float* uvsOut = FloatArray_SetSize(clippedUVs, s + 6)->items;
                const float points[6] = {x1, y1, x2, y2, x3, y3};
                const float coords[6] = {u1, v1, u2, v2, u3, v3};
                for (int32_t k = 0; k < 6; ++k) {
                    verticesOut[s + k] = points[k];
                    uvsOut[s + k] = coords[k];
                }
                s = clippedTriangles->size;
                uint16_t* trianglesOut = UnsignedShortArray_SetSize(clippedTriangles, s + 3)->items;
                trianglesOut[s] = index;
                trianglesOut[s + 1] = static_cast<uint16_t>(index + 1);
                trianglesOut[s + 2] = static_cast<uint16_t>(index + 2);
                index = static_cast<uint16_t>(index + 3);
                break;
            }
        }
    }
}
