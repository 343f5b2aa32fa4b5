// A named set of attachments keyed by (slot index, attachment name). The
// skin owns its entries and their attachments; a 100-bucket table by slot
// index (taken unsigned, mod 100) serves the lookups.
#pragma once

#include <cstdint>

struct Attachment;
struct Skeleton;

struct SkinEntry {
    int32_t slotIndex;
    char* name;              // owned copy
    Attachment* attachment;  // owned
    SkinEntry* next;
};

struct SkinHashNode {
    SkinEntry* entry;
    SkinHashNode* next;
};

constexpr int32_t kSkinBucketCount = 100;

struct Skin {
    char* name;          // owned copy
    SkinEntry* entries;  // newest first
    SkinHashNode* buckets[kSkinBucketCount];
};

SkinEntry* SkinEntry_Create(int32_t slotIndex, const char* name, Attachment* attachment);
// Disposes the attachment, then frees the name and the entry.
void SkinEntry_Dispose(SkinEntry* self);

Skin* Skin_Create(const char* name);
void Skin_Dispose(Skin* self);
// The skin takes the attachment. A second one under the same key is kept
// too; lookups find the newer.
void Skin_AddAttachment(Skin* self, int32_t slotIndex, const char* name, Attachment* attachment);
Attachment* Skin_GetAttachment(const Skin* self, int32_t slotIndex, const char* name);
// Name of the n-th entry (from 0, newest first) of the slot, or none.
const char* Skin_GetAttachmentName(const Skin* self, int32_t slotIndex, int32_t n);
// Moving a skeleton from oldSkin to this skin: every slot that shows exactly
// an attachment of the old skin gets this skin's attachment of the same slot
// and name, when there is one.
void Skin_AttachAll(const Skin* self, Skeleton* skeleton, const Skin* oldSkin);
