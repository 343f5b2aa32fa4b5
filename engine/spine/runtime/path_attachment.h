// A path of cubic curves that path constraints follow.
#pragma once

#include <cstdint>

#include "engine/spine/runtime/vertex_attachment.h"

struct PathAttachment : VertexAttachment {
    int32_t lengthsLength;
    float* lengths;  // owned, one length per curve
    int32_t closed;
    int32_t constantSpeed;
};

PathAttachment* PathAttachment_Create(const char* name);
