#include "engine/spine/runtime/slot.h"

#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/skeleton.h"

void Slot_SetAttachment(Slot* self, Attachment* attachment) {
    if (attachment == self->attachment) return;
    self->attachment = attachment;
    self->attachmentTime = self->bone->skeleton->time;
    self->deformCount = 0;
}
