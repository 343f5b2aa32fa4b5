// Base of every attachment: what a slot shows or uses. Each kind's record
// starts with these fields and carries its destructor in a one-entry table.
#pragma once

#include <cstdint>

struct AttachmentLoader;

enum class AttachmentType : int32_t {
    Region = 0,
    BoundingBox = 1,
    Mesh = 2,
    LinkedMesh = 3,  // read as its own type; the attachment made is a Mesh
    Path = 4,
    Point = 5,
    Clipping = 6,
};

struct Attachment;

struct AttachmentOps {
    void (*dispose)(Attachment* self);
};

struct Attachment {
    char* name;  // owned copy
    AttachmentType type;
    AttachmentOps* ops;        // owned
    AttachmentLoader* loader;  // stays none unless a loader records itself
};

// Allocates the operation table, stores the destructor, copies the name and
// sets the type (each kind's constructor calls it last).
void Attachment_Init(Attachment* self, const char* name, AttachmentType type, void (*dispose)(Attachment* self));
// Lets a recorded loader forget the attachment, then frees the table and the
// name.
void Attachment_Deinit(Attachment* self);
// Runs the kind's destructor.
void Attachment_Dispose(Attachment* self);
