// The attachment loader that finds texture regions in an atlas by path.
#pragma once

#include "engine/spine/runtime/attachment_loader.h"

struct Atlas;

struct AtlasAttachmentLoader : AttachmentLoader {
    Atlas* atlas;  // not owned
};

AtlasAttachmentLoader* AtlasAttachmentLoader_Create(Atlas* atlas);
// Region, mesh and linked mesh: the region named by the path ("Region not
// found: " and the path when missing); the invisible kinds without a lookup;
// any other type: "Unknown attachment type: " and its number.
Attachment* AtlasAttachmentLoader_CreateAttachment(AttachmentLoader* loader, Skin* skin, AttachmentType type,
                                                   const char* name, const char* path);
