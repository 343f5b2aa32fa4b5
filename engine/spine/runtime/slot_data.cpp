/*
 * Allocates, names and frees the setup record of one slot. The names are owned copies, and
 * replacing the attachment name frees the old copy before the new one is stored, so repeated calls
 * do not accumulate copies.
 */
#include "engine/spine/runtime/slot_data.h"

#include "engine/spine/runtime/extension.h"

SlotData* SlotData_Create(int32_t index, const char* name, BoneData* boneData) {
    SlotData* self = SPINE_NEW(SlotData);
    self->index = index;
    self->name = SPINE_COPY_STRING(name);
    self->boneData = boneData;
    Color_SetFromFloats(&self->color, 1, 1, 1, 1);
    return self;
}

void SlotData_Dispose(SlotData* self) {
    SPINE_FREE(self->name);
    SPINE_FREE(self->attachmentName);
    Color_Dispose(self->darkColor);
    SPINE_FREE(self);
}

void SlotData_SetAttachmentName(SlotData* self, const char* attachmentName) {
    SPINE_FREE(self->attachmentName);
    self->attachmentName = attachmentName ? SPINE_COPY_STRING(attachmentName) : nullptr;
}
