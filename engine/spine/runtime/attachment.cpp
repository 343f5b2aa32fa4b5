/*
 * Sets up and tears down the fields shared by every attachment kind, and reaches each kind's own
 * destructor through its operation table.
 */
#include "engine/spine/runtime/attachment.h"

#include "engine/spine/runtime/attachment_loader.h"
#include "engine/spine/runtime/extension.h"

void Attachment_Init(Attachment* self, const char* name, AttachmentType type, void (*dispose)(Attachment* self)) {
    self->ops = SPINE_NEW(AttachmentOps);
    self->ops->dispose = dispose;
    self->name = SPINE_COPY_STRING(name);
    self->type = type;
}

void Attachment_Deinit(Attachment* self) {
    // The loader is told first, while the name and table are still allocated, so its
    // disposeAttachment callback can still read them.
    if (self->loader) AttachmentLoader_DisposeAttachment(self->loader, self);
    SPINE_FREE(self->ops);
    SPINE_FREE(self->name);
}

// The table is freed inside Deinit, so the destructor pointer is fetched here before the kind's
// destructor can free the table.
void Attachment_Dispose(Attachment* self) { self->ops->dispose(self); }
