/*
 * Stores a skin's attachments twice: a singly linked list of entries, newest first, that owns each
 * entry, and a bucket table whose nodes only point into that list. Adding pushes onto the front of
 * both. Lookup by slot and name scans one bucket, while enumeration by index and the skin swap
 * walk the list. Disposal frees the entries and their attachments through the list, then frees the
 * bucket nodes without touching what they point at.
 */
#include "engine/spine/runtime/skin.h"

#include <cstring>

#include "engine/spine/runtime/attachment.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/slot.h"

namespace {

// The index is cast to unsigned before the modulus so that a negative index still lands in range:
// 105 goes to bucket 5, and -1 becomes 4294967295, which is bucket 95.
uint32_t BucketOf(int32_t slotIndex) { return static_cast<uint32_t>(slotIndex) % kSkinBucketCount; }

}  // namespace

// The name is copied but the attachment pointer is taken as it is, so the entry owns it from here
// on; next is linked by Skin_AddAttachment.
SkinEntry* SkinEntry_Create(int32_t slotIndex, const char* name, Attachment* attachment) {
    SkinEntry* self = SPINE_NEW(SkinEntry);
    self->slotIndex = slotIndex;
    self->name = SPINE_COPY_STRING(name);
    self->attachment = attachment;
    return self;
}

void SkinEntry_Dispose(SkinEntry* self) {
    Attachment_Dispose(self->attachment);
    SPINE_FREE(self->name);
    SPINE_FREE(self);
}

Skin* Skin_Create(const char* name) {
    Skin* self = SPINE_NEW(Skin);
    self->name = SPINE_COPY_STRING(name);
    return self;
}

void Skin_Dispose(Skin* self) {
    // Entries and their attachments are freed first through the owning list; the bucket nodes are
    // freed afterwards and never dereference their entries.
    SkinEntry* entry = self->entries;
    while (entry) {
        SkinEntry* next = entry->next;
        SkinEntry_Dispose(entry);
        entry = next;
    }
    for (SkinHashNode*& head : self->buckets) {
        SkinHashNode* node = head;
        while (node) {
            SkinHashNode* next = node->next;
            SPINE_FREE(node);
            node = next;
        }
        head = nullptr;
    }
    SPINE_FREE(self->name);
    SPINE_FREE(self);
}

void Skin_AddAttachment(Skin* self, int32_t slotIndex, const char* name, Attachment* attachment) {
    // Both the list and the bucket get the new item at their head, so a later entry under the same
    // key shadows an earlier one, both in lookups and in enumeration order.
    SkinEntry* entry = SkinEntry_Create(slotIndex, name, attachment);
    entry->next = self->entries;
    self->entries = entry;
    SkinHashNode* node = SPINE_NEW(SkinHashNode);
    node->entry = entry;
    uint32_t bucket = BucketOf(slotIndex);
    node->next = self->buckets[bucket];
    self->buckets[bucket] = node;
}

Attachment* Skin_GetAttachment(const Skin* self, int32_t slotIndex, const char* name) {
    // Only the slot's bucket is scanned, newest first, but the slot index is still compared
    // because slots 3 and 103 share bucket 3.
    for (const SkinHashNode* node = self->buckets[BucketOf(slotIndex)]; node; node = node->next) {
        const SkinEntry* entry = node->entry;
        if (entry->slotIndex == slotIndex && std::strcmp(entry->name, name) == 0) return entry->attachment;
    }
    return nullptr;
}

const char* Skin_GetAttachmentName(const Skin* self, int32_t slotIndex, int32_t n) {
    int32_t i = 0;
    // Walks the whole entry list rather than a bucket and counts only this slot's entries; with
    // entries named a, b, c added in that order, n = 1 gives b and n = 3 gives none.
    for (const SkinEntry* entry = self->entries; entry; entry = entry->next) {
        if (entry->slotIndex != slotIndex) continue;
        if (i == n) return entry->name;
        ++i;
    }
    return nullptr;
}

void Skin_AttachAll(const Skin* self, Skeleton* skeleton, const Skin* oldSkin) {
    // Iterates over the old skin's entries, so slots showing attachments that come from neither
    // skin are never visited.
    for (const SkinEntry* entry = oldSkin->entries; entry; entry = entry->next) {
        // Mended: an entry for a slot the skeleton does not have (an unknown
        // slot name in the file gives index -1) read outside the slot array.
        if (entry->slotIndex < 0 || entry->slotIndex >= skeleton->slotsCount) continue;
        Slot* slot = skeleton->slots[entry->slotIndex];
        // Pointer comparison: a slot whose attachment has since changed to something other than
        // this old entry keeps it.
        if (slot->attachment != entry->attachment) continue;
        Attachment* attachment = Skin_GetAttachment(self, entry->slotIndex, entry->name);
        // When this skin has no attachment under the key, the slot keeps the old skin's
        // attachment.
        if (attachment) Slot_SetAttachment(slot, attachment);
    }
}
