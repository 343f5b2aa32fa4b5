// An invisible polygon used for hit tests and bounds.
#pragma once

#include "engine/spine/runtime/vertex_attachment.h"

struct BoundingBoxAttachment : VertexAttachment {};

BoundingBoxAttachment* BoundingBoxAttachment_Create(const char* name);
