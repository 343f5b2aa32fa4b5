// The 3D set-up of the older interface: camera set-ups, the light table read
// back by draw_light_get, the lighting flag; the families the 3D registrar
// (Init3DFunctions) calls are declared in draw_builtins.h.
#pragma once

#include <cstdint>

// Camera set-ups: each writes the view (and projection) matrix.
void D3D_SetProjection(float xfrom, float yfrom, float zfrom, float xto, float yto, float zto, float xup, float yup,
                       float zup);
void D3D_SetProjectionExt(float xfrom, float yfrom, float zfrom, float xto, float yto, float zto, float xup, float yup,
                          float zup, float angle, float aspect, float znear, float zfar);
void D3D_SetProjectionOrtho(float x, float y, float w, float h, float angle);
void D3D_SetProjectionPerspective(float x, float y, float w, float h, float angle);

// The light table: eight lights and an ambient colour (-1 at start).
struct LightTable {
    int32_t ambient;
    float direction[8][4];
    float position[8][4];
    float colour[8][4];
    float enabled[8];
    int32_t kind[8];
};
const LightTable& Lights_Table();
bool Lights_LightingOn();
// All lights zero, ambient -1, lighting off.
void Lights_Reset();
// false (after "Light index out of range ...") for an index outside 0..7.
bool Lights_DefineDirection(int32_t index, float dx, float dy, float dz, uint32_t colour);
bool Lights_DefinePoint(int32_t index, float x, float y, float z, float range, uint32_t colour);
bool Lights_Enable(int32_t index, bool on);
void Lights_SetAmbient(int32_t colour);
void Lights_SetLighting(bool on);
