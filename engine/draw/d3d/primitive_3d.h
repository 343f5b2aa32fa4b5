// The 3D primitive builder: lit, textured vertices collected between a begin
// and an end and handed to the vertex batch (or to a recorder while a model
// is being recorded). A primitive longer than the builder's array is
// submitted in pieces that continue it. The six shapes fill the same builder.
#pragma once

#include <cstdint>

struct NormalVertex;

constexpr int32_t kPrim3DArraySize = 1001;

// Takes the primitive of every submission instead of the batch while set
// (null: the batch again).
using Prim3DRecorder = void (*)(void* context, int32_t type, int32_t count, const NormalVertex* vertices);
void D3DPrim_SetRecorder(Prim3DRecorder recorder, void* context);

// texture: -1, a texture page in use, or an issued texture-page entry; any
// other value is refused with the fatal "Illegal texture supplied.".
void D3DPrim_Begin(int32_t type, int64_t texture);
void D3DPrim_End();
void D3DPrim_Vertex(float x, float y, float z);
void D3DPrim_VertexColour(uint32_t colour, float x, float y, float z, float alpha);
void D3DPrim_VertexTexture(float x, float y, float z, float u, float v);
void D3DPrim_VertexTextureColour(uint32_t colour, float x, float y, float z, float u, float v, float alpha);
void D3DPrim_VertexNormal(float x, float y, float z, float nx, float ny, float nz);
void D3DPrim_VertexNormalColour(uint32_t colour, float x, float y, float z, float nx, float ny, float nz, float alpha);
void D3DPrim_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v);
void D3DPrim_VertexNormalTextureColour(uint32_t colour, float x, float y, float z, float nx, float ny, float nz,
                                       float u, float v, float alpha);
int32_t D3DPrim_Count();

void D3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                   float vrepeat);
void D3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                      float vrepeat, bool closed, int32_t steps);
void D3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                  float vrepeat, bool closed, int32_t steps);
void D3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                       float vrepeat, int32_t steps);
void D3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                  float vrepeat);
void D3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                   float vrepeat);

// d3d_primitive_*, d3d_vertex_* and d3d_draw_* in their fixed order.
void Primitive3DBuiltins_Register();
