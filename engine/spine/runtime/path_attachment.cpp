/*
 * Creates path attachments as vertex attachments of path type. Their dispose function
 * deinitialises the vertex part and frees the lengths array with the record.
 */
#include "engine/spine/runtime/path_attachment.h"

#include "engine/spine/runtime/extension.h"

namespace {

void PathAttachment_Dispose(Attachment* attachment) {
    auto* self = static_cast<PathAttachment*>(attachment);
    VertexAttachment_Deinit(self);
    SPINE_FREE(self->lengths);
    SPINE_FREE(self);
}

}  // namespace

PathAttachment* PathAttachment_Create(const char* name) {
    PathAttachment* self = SPINE_NEW(PathAttachment);
    VertexAttachment_Init(self);
    Attachment_Init(self, name, AttachmentType::Path, PathAttachment_Dispose);
    return self;
}
