/*
 * Creates clipping attachments. The base attachment keeps the private dispose callback, which
 * releases the vertex data and then the record.
 */
#include "engine/spine/runtime/clipping_attachment.h"

#include "engine/spine/runtime/extension.h"

namespace {

void ClippingAttachment_Dispose(Attachment* attachment) {
    auto* self = static_cast<ClippingAttachment*>(attachment);
    VertexAttachment_Deinit(self);
    SPINE_FREE(self);
}

}  // namespace

ClippingAttachment* ClippingAttachment_Create(const char* name) {
    ClippingAttachment* self = SPINE_NEW(ClippingAttachment);
    VertexAttachment_Init(self);
    // SPINE_NEW already zero-fills the record; the explicit null still marks clipping that runs to
    // the end.
    self->endSlot = nullptr;
    Attachment_Init(self, name, AttachmentType::Clipping, ClippingAttachment_Dispose);
    return self;
}
