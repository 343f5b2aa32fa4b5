// The world matrix of the device as an editable transform, with a stack of
// saved world matrices. Every write goes through Graphics_SetMatrix and marks
// the visible rectangle for recomputation. Angles are in degrees.
#pragma once

#include <cstdint>

void Transform_SetIdentity();
void Transform_SetTranslation(float x, float y, float z);
void Transform_SetScaling(float x, float y, float z);
void Transform_SetRotationX(float angle);
void Transform_SetRotationY(float angle);
void Transform_SetRotationZ(float angle);
// A zero axis leaves the world matrix as it is.
void Transform_SetRotationAxis(float x, float y, float z, float angle);
// The add forms apply after everything the world matrix already does.
void Transform_AddTranslation(float x, float y, float z);
void Transform_AddScaling(float x, float y, float z);
void Transform_AddRotationX(float angle);
void Transform_AddRotationY(float angle);
void Transform_AddRotationZ(float angle);
void Transform_AddRotationAxis(float x, float y, float z, float angle);
// The point through the world matrix (no division by w).
void Transform_Vertex(float& x, float& y, float& z);

// The stack holds 51 levels.
constexpr int32_t kTransformStackLevels = 51;
void TransformStack_Clear();
bool TransformStack_IsEmpty();
bool TransformStack_Push();
bool TransformStack_Pop();
bool TransformStack_Top();
bool TransformStack_Discard();
int32_t TransformStack_Depth();
