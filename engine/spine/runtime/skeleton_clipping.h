// Cuts the regions and meshes drawn while a clipping attachment is active to
// its polygon, on the CPU: the polygon is split into convex pieces once per
// clip start, and each drawn triangle is clipped against every piece into
// new positions, texture coordinates and triangles.
#pragma once

#include <cstdint>

#include "engine/spine/runtime/arrays.h"

struct ClippingAttachment;
struct Slot;
struct Triangulator;

struct SkeletonClipping {
    Triangulator* triangulator;
    FloatArray* clippingPolygon;  // the clipping attachment's world polygon
    FloatArray* clipOutput;       // one triangle clipped against one piece
    FloatArray* clippedVertices;  // output positions, x, y per vertex
    FloatArray* clippedUVs;       // output texture coordinates, u, v per vertex
    UnsignedShortArray* clippedTriangles;
    FloatArray* scratch;                 // second buffer of the polygon clipper
    ClippingAttachment* clipAttachment;  // the active one, or none
    ArrayFloatArray* clippingPolygons;   // convex pieces, closed, owned by the triangulator
};

SkeletonClipping* SkeletonClipping_Create();
void SkeletonClipping_Dispose(SkeletonClipping* self);
// The number of convex pieces; 0 without effect while a clip is active.
int32_t SkeletonClipping_ClipStart(SkeletonClipping* self, Slot* slot, ClippingAttachment* clip);
// Ends the active clip when the slot is its end slot.
void SkeletonClipping_ClipEnd(SkeletonClipping* self, Slot* slot);
// Ends the active clip, if any.
void SkeletonClipping_ClipEnd2(SkeletonClipping* self);
int32_t SkeletonClipping_IsClipping(const SkeletonClipping* self);
// Clips the triangles into clippedVertices, clippedUVs and clippedTriangles.
// Vertex k's position is vertices[k x stride] and the float after it; its
// texture coordinate is at the same offsets in uvs.
void SkeletonClipping_ClipTriangles(SkeletonClipping* self, const float* vertices, int32_t verticesLength,
                                    const uint16_t* triangles, int32_t trianglesLength, const float* uvs,
                                    int32_t stride);
// One triangle clipped against one closed convex piece into output; whether
// any clipping happened (an empty output: the triangle lies outside).
int32_t SkeletonClipping_Clip(SkeletonClipping* self, float x1, float y1, float x2, float y2, float x3, float y3,
                              FloatArray* clippingArea, FloatArray* output);
// Reverses the x, y pairs in place unless their signed area is negative.
void SkeletonClipping_MakeClockwise(FloatArray* polygon);
