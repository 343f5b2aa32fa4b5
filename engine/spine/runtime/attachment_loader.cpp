/*
 * Base of attachment loaders: a table of operations set once by Init, with the create call
 * dispatched through it and the optional configure and dispose-attachment calls skipped when
 * absent. Error texts are owned copies that each create call clears first and SetError replaces,
 * so after a call they describe only that call.
 */
#include "engine/spine/runtime/attachment_loader.h"

#include <cstdio>

#include "engine/spine/runtime/extension.h"

void AttachmentLoader_Init(AttachmentLoader* self, void (*dispose)(AttachmentLoader* self),
                           Attachment* (*createAttachment)(AttachmentLoader* self, Skin* skin, AttachmentType type,
                                                           const char* name, const char* path),
                           void (*configureAttachment)(AttachmentLoader* self, Attachment* attachment),
                           void (*disposeAttachment)(AttachmentLoader* self, Attachment* attachment)) {
    self->ops = SPINE_NEW(AttachmentLoaderOps);
    self->ops->createAttachment = createAttachment;
    self->ops->configureAttachment = configureAttachment;
    self->ops->disposeAttachment = disposeAttachment;
    self->ops->dispose = dispose;
}

void AttachmentLoader_Deinit(AttachmentLoader* self) {
    SPINE_FREE(self->ops);
    SPINE_FREE(self->error1);
    SPINE_FREE(self->error2);
}

void AttachmentLoader_Dispose(AttachmentLoader* self) {
    self->ops->dispose(self);
    // The record is freed here after the dispose operation runs, so that operation must release
    // only what the record holds and not the record itself.
    SPINE_FREE(self);
}

Attachment* AttachmentLoader_CreateAttachment(AttachmentLoader* self, Skin* skin, AttachmentType type, const char* name,
                                              const char* path) {
    // A message left by an earlier failed call is cleared first, so a none returned now without a
    // new message reads as a skip and not as an old failure.
    SPINE_FREE(self->error1);
    SPINE_FREE(self->error2);
    self->error1 = nullptr;
    self->error2 = nullptr;
    return self->ops->createAttachment(self, skin, type, name, path);
}

void AttachmentLoader_ConfigureAttachment(AttachmentLoader* self, Attachment* attachment) {
    // Configure and dispose-attachment are optional; a none pointer makes the call do nothing.
    if (self->ops->configureAttachment) self->ops->configureAttachment(self, attachment);
}

void AttachmentLoader_DisposeAttachment(AttachmentLoader* self, Attachment* attachment) {
    if (self->ops->disposeAttachment) self->ops->disposeAttachment(self, attachment);
}

void AttachmentLoader_SetError(AttachmentLoader* self, const char* error1, const char* error2) {
    // The old texts are freed before the copies are taken, so repeated failures on one loader do
    // not leak.
    SPINE_FREE(self->error1);
    SPINE_FREE(self->error2);
    self->error1 = SPINE_COPY_STRING(error1);
    self->error2 = SPINE_COPY_STRING(error2);
}

void AttachmentLoader_SetUnknownTypeError(AttachmentLoader* self, AttachmentType type) {
    // Sixteen bytes hold any 32-bit value in decimal, at most eleven characters with the minus
    // sign, plus the terminator.
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(type));
    AttachmentLoader_SetError(self, "Unknown attachment type: ", number);
}
