// Makes attachments while skeleton data is read and decides how their
// texture regions are found. A failure leaves its message in error1 and
// error2.
#pragma once

#include "engine/spine/runtime/attachment.h"

struct AttachmentLoader;
struct Skin;

struct AttachmentLoaderOps {
    Attachment* (*createAttachment)(AttachmentLoader* self, Skin* skin, AttachmentType type, const char* name,
                                    const char* path);
    void (*configureAttachment)(AttachmentLoader* self, Attachment* attachment);  // or none
    void (*disposeAttachment)(AttachmentLoader* self, Attachment* attachment);    // or none
    void (*dispose)(AttachmentLoader* self);
};

struct AttachmentLoader {
    char* error1;              // owned or none
    char* error2;              // owned or none
    AttachmentLoaderOps* ops;  // owned
};

void AttachmentLoader_Init(AttachmentLoader* self, void (*dispose)(AttachmentLoader* self),
                           Attachment* (*createAttachment)(AttachmentLoader* self, Skin* skin, AttachmentType type,
                                                           const char* name, const char* path),
                           void (*configureAttachment)(AttachmentLoader* self, Attachment* attachment),
                           void (*disposeAttachment)(AttachmentLoader* self, Attachment* attachment));
// Frees the operation table and both error texts.
void AttachmentLoader_Deinit(AttachmentLoader* self);
// Runs the dispose operation, then frees the record.
void AttachmentLoader_Dispose(AttachmentLoader* self);

// Clears both error texts, then makes the attachment. None with error1 set is
// a failure; none without it means the attachment is skipped.
Attachment* AttachmentLoader_CreateAttachment(AttachmentLoader* self, Skin* skin, AttachmentType type, const char* name,
                                              const char* path);
void AttachmentLoader_ConfigureAttachment(AttachmentLoader* self, Attachment* attachment);
void AttachmentLoader_DisposeAttachment(AttachmentLoader* self, Attachment* attachment);

// Replaces both error texts with copies.
void AttachmentLoader_SetError(AttachmentLoader* self, const char* error1, const char* error2);
// "Unknown attachment type: " and the type number in decimal.
void AttachmentLoader_SetUnknownTypeError(AttachmentLoader* self, AttachmentType type);
