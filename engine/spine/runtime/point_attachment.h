// A single point with a rotation, local to the slot's bone.
#pragma once

#include "engine/spine/runtime/color.h"
#include "engine/spine/runtime/vertex_attachment.h"

struct Bone;

struct PointAttachment : VertexAttachment {
    float x, y, rotation;  // rotation in degrees
    Color color;           // left zero by the constructor
};

PointAttachment* PointAttachment_Create(const char* name);
void PointAttachment_ComputeWorldPosition(PointAttachment* self, Bone* bone, float* x, float* y);
// The point's rotation in world space, degrees.
float PointAttachment_ComputeWorldRotation(PointAttachment* self, Bone* bone);
