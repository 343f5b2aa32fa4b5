// A posed slot: the colours, the current attachment and the deform values of
// one slot record. Owned by its Skeleton.
#pragma once

#include <cstdint>

#include "engine/spine/runtime/color.h"

struct Attachment;
struct Bone;
struct Skeleton;
struct SlotData;

struct Slot {
    SlotData* data;  // setup record, not owned
    Bone* bone;
    Color color;
    Color* darkColor;        // owned; present exactly when the data has one
    Attachment* attachment;  // owned by a skin, or none
    int32_t deformCapacity;
    int32_t deformCount;    // valid deform values; 0 means no deform
    float* deformVertices;  // owned
    float attachmentTime;   // skeleton time at which the attachment was set
};

// Shows the attachment (or none). Nothing happens when it is already shown;
// otherwise the attachment time restarts at the skeleton's clock and the
// deform count drops to 0 (the deform storage is kept).
void Slot_SetAttachment(Slot* self, Attachment* attachment);

// A zero-filled slot following the bone, white, with a dark colour exactly
// when the data has one, then in its setup pose.
Slot* Slot_Create(SlotData* data, Bone* bone);
// Frees the deform values, the dark colour and the slot.
void Slot_Dispose(Slot* self);
// The data's colours and setup attachment (looked up in the skeleton's
// current skin, then its default skin; none when neither has it).
void Slot_SetToSetupPose(Slot* self);
// How long the attachment has been shown, in skeleton time.
void Slot_SetAttachmentTime(Slot* self, float time);
float Slot_GetAttachmentTime(const Slot* self);
