// A polygon that clips the slots drawn after it, up to and including its
// end slot.
#pragma once

#include "engine/spine/runtime/vertex_attachment.h"

struct SlotData;

struct ClippingAttachment : VertexAttachment {
    SlotData* endSlot;  // clipping ends after this slot is drawn; none: to the end
};

ClippingAttachment* ClippingAttachment_Create(const char* name);
