/*
 * Creates bounding-box attachments. It registers a private dispose callback with the base
 * attachment, so the generic release path can free them.
 */
#include "engine/spine/runtime/bounding_box_attachment.h"

#include "engine/spine/runtime/extension.h"

namespace {

void BoundingBoxAttachment_Dispose(Attachment* attachment) {
    auto* self = static_cast<BoundingBoxAttachment*>(attachment);
    // The vertex data is released before the record that holds it.
    VertexAttachment_Deinit(self);
    SPINE_FREE(self);
}

}  // namespace

BoundingBoxAttachment* BoundingBoxAttachment_Create(const char* name) {
    BoundingBoxAttachment* self = SPINE_NEW(BoundingBoxAttachment);
    VertexAttachment_Init(self);
    Attachment_Init(self, name, AttachmentType::BoundingBox, BoundingBoxAttachment_Dispose);
    return self;
}
