/*
 * Creates, resets and frees posed slots, and keeps the attachment and its timer consistent. The
 * setup pose and every attachment change go through Slot_SetAttachment, which stamps the
 * skeleton's clock and drops the deform count. Attachment time is stored as that stamp, so reading
 * or writing it goes through subtraction from the current skeleton time.
 */
#include "engine/spine/runtime/slot.h"

#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/slot_data.h"

Slot* Slot_Create(SlotData* data, Bone* bone) {
    Slot* self = SPINE_NEW(Slot);
    self->data = data;
    self->bone = bone;
    Color_SetFromFloats(&self->color, 1, 1, 1, 1);
    // Later code tests this pointer rather than the data, so it must exist exactly when the data
    // has a dark colour.
    self->darkColor = data->darkColor ? Color_Create() : nullptr;
    // The bone must already be linked to its skeleton, because the setup pose looks up attachments
    // and reads the time through it.
    Slot_SetToSetupPose(self);
    return self;
}

void Slot_Dispose(Slot* self) {
    SPINE_FREE(self->deformVertices);
    Color_Dispose(self->darkColor);
    SPINE_FREE(self);
}

void Slot_SetToSetupPose(Slot* self) {
    const SlotData* data = self->data;
    Color_SetFromColor(&self->color, &data->color);
    if (self->darkColor) Color_SetFromColor(self->darkColor, data->darkColor);
    if (!data->attachmentName) {
        Slot_SetAttachment(self, nullptr);
        return;
    }
    Attachment* attachment =
        Skeleton_GetAttachmentForSlotIndex(self->bone->skeleton, data->index, data->attachmentName);
    // Clearing the attachment first gets past the early return for an unchanged attachment, so
    // even an already shown setup attachment restarts its time and drops its deform count to 0.
    self->attachment = nullptr;
    Slot_SetAttachment(self, attachment);
}

void Slot_SetAttachment(Slot* self, Attachment* attachment) {
    if (attachment == self->attachment) return;
    self->attachment = attachment;
    self->attachmentTime = self->bone->skeleton->time;
    self->deformCount = 0;
}

// Stores the start stamp: with skeleton time 10 and time 3 the stamp is 7, and
// Slot_GetAttachmentTime then returns 10 - 7 = 3.
void Slot_SetAttachmentTime(Slot* self, float time) { self->attachmentTime = self->bone->skeleton->time - time; }

float Slot_GetAttachmentTime(const Slot* self) { return self->bone->skeleton->time - self->attachmentTime; }
