/*
 * Edits the device's world matrix, matrix slot 2, through Graphics_GetMatrix and
 * Graphics_SetMatrix, and keeps a fixed stack of saved world matrices. Set forms replace the world
 * matrix with a fresh translation, scaling or rotation; add forms multiply the current matrix by
 * the new one. Every write also invalidates the cached visible bounds. The stack copies matrices
 * into g_Slots, with g_Top indexing the highest used slot; push saves the current world, pop and
 * top write a saved one back, and discard drops one without touching the world.
 */
#include "engine/gfx/world_transform.h"

#include "engine/foundation/matrix4.h"
#include "engine/gfx/gl/gl_state.h"
#include "engine/gfx/graphics_core.h"

namespace {

// Matrix slot passed to the graphics layer for the world matrix.
constexpr int kWorld = 2;

Matrix4 g_Slots[kTransformStackLevels];
// -1 means empty, so the depth is g_Top + 1.
int32_t g_Top = -1;

Matrix4 World() {
    Matrix4 w;
    Graphics_GetMatrix(kWorld, w);
    return w;
}

void SetWorld(const Matrix4& m) {
    Graphics_SetMatrix(kWorld, m);
    // Bounds are invalidated on every write, even when the matrix is unchanged.
    Graphics_InvalidateVisibleBounds();
}

void AddWorld(const Matrix4& t) {
    Matrix4 out;
    // The current matrix is read back from the device on each call, so every add builds on
    // whatever was last set there.
    Matrix_Multiply(out, World(), t);
    SetWorld(out);
}

Matrix4 Translation(float x, float y, float z) {
    Matrix4 m;
    Matrix_SetIdentity(m);
    // Translation lives in elements 12 to 14, the same elements Transform_Vertex adds as the
    // offset.
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

Matrix4 Scaling(float x, float y, float z) {
    Matrix4 m;
    Matrix_SetIdentity(m);
    m.m[0] = x;
    m.m[5] = y;
    m.m[10] = z;
    return m;
}

// The axis builder turns the other way from the single-axis builders, so the
// angle is negated: about (0, 0, 1) this equals the z rotation.
bool AxisRotation(Matrix4& out, float x, float y, float z, float angle) {
    // A zero axis has no direction, so false tells the callers to leave the world matrix
    // unchanged.
    if (x == 0.0f && y == 0.0f && z == 0.0f) return false;
    float axis[3] = {x, y, z};
    Matrix_BuildRotationAxis(out, axis, -angle);
    return true;
}

}  // namespace

void Transform_SetIdentity() {
    Matrix4 m;
    Matrix_SetIdentity(m);
    SetWorld(m);
}
void Transform_SetTranslation(float x, float y, float z) { SetWorld(Translation(x, y, z)); }
void Transform_SetScaling(float x, float y, float z) { SetWorld(Scaling(x, y, z)); }
void Transform_SetRotationX(float angle) {
    Matrix4 m;
    Matrix_BuildRotationX(m, angle);
    SetWorld(m);
}
void Transform_SetRotationY(float angle) {
    Matrix4 m;
    Matrix_BuildRotationY(m, angle);
    SetWorld(m);
}
void Transform_SetRotationZ(float angle) {
    Matrix4 m;
    Matrix_BuildRotationZ(m, angle);
    SetWorld(m);
}
void Transform_SetRotationAxis(float x, float y, float z, float angle) {
    Matrix4 m;
    if (AxisRotation(m, x, y, z, angle)) SetWorld(m);
}
void Transform_AddTranslation(float x, float y, float z) { AddWorld(Translation(x, y, z)); }
void Transform_AddScaling(float x, float y, float z) { AddWorld(Scaling(x, y, z)); }
void Transform_AddRotationX(float angle) {
    Matrix4 m;
    Matrix_BuildRotationX(m, angle);
    AddWorld(m);
}
void Transform_AddRotationY(float angle) {
    Matrix4 m;
    Matrix_BuildRotationY(m, angle);
    AddWorld(m);
}
void Transform_AddRotationZ(float angle) {
    Matrix4 m;
    Matrix_BuildRotationZ(m, angle);
    AddWorld(m);
}
void Transform_AddRotationAxis(float x, float y, float z, float angle) {
    Matrix4 m;
    if (AxisRotation(m, x, y, z, angle)) AddWorld(m);
}

void Transform_Vertex(float& x, float& y, float& z) {
    const Matrix4 w = World();
    // The inputs are copied first, because x is overwritten before y and z are computed. With a
    // translation of (5, 0, 0), the point (1, 2, 3) becomes (6, 2, 3).
    const float px = x, py = y, pz = z;
    x = w.m[0] * px + w.m[4] * py + w.m[8] * pz + w.m[12];
    y = w.m[1] * px + w.m[5] * py + w.m[9] * pz + w.m[13];
    z = w.m[2] * px + w.m[6] * py + w.m[10] * pz + w.m[14];
}

void TransformStack_Clear() { g_Top = -1; }
bool TransformStack_IsEmpty() { return g_Top < 0; }
int32_t TransformStack_Depth() { return g_Top + 1; }

bool TransformStack_Push() {
    // Refuses at 51 saved levels, so g_Top never exceeds 50.
    if (g_Top >= kTransformStackLevels - 1) return false;
    ++g_Top;
    g_Slots[g_Top] = World();
    return true;
}

bool TransformStack_Pop() {
    if (g_Top < 0) return false;
    // Pop restores the saved matrix and removes it; TransformStack_Top restores it but keeps it.
    SetWorld(g_Slots[g_Top]);
    --g_Top;
    return true;
}

bool TransformStack_Top() {
    if (g_Top < 0) return false;
    SetWorld(g_Slots[g_Top]);
    return true;
}

bool TransformStack_Discard() {
    if (g_Top < 0) return false;
    // Drops the saved matrix without writing the world matrix.
    --g_Top;
    return true;
}
