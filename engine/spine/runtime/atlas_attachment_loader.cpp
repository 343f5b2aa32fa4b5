/*
 * Builds attachments for skeleton data by looking each attachment's path up in one atlas. Region,
 * mesh and linked-mesh kinds copy the found region's texture coordinates, rotation flag, offsets
 * and sizes into the attachment, and keep the region as its rendererObject. Bounding box, path,
 * point and clipping kinds are made from the name alone. A failed lookup or an unrecognised type
 * stores its message on the loader with AttachmentLoader_SetError and returns none, which callers
 * tell apart from a skip by error1.
 */
#include "engine/spine/runtime/atlas_attachment_loader.h"

#include "engine/spine/runtime/atlas.h"
#include "engine/spine/runtime/bounding_box_attachment.h"
#include "engine/spine/runtime/clipping_attachment.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/mesh_attachment.h"
#include "engine/spine/runtime/path_attachment.h"
#include "engine/spine/runtime/point_attachment.h"
#include "engine/spine/runtime/region_attachment.h"

AtlasAttachmentLoader* AtlasAttachmentLoader_Create(Atlas* atlas) {
    AtlasAttachmentLoader* self = SPINE_NEW(AtlasAttachmentLoader);
    // The dispose operation is the plain base Deinit, so disposing this loader frees only its own
    // table and texts and leaves the atlas alone; there are no configure or dispose-attachment
    // operations.
    AttachmentLoader_Init(self, AttachmentLoader_Deinit, AtlasAttachmentLoader_CreateAttachment, nullptr, nullptr);
    // Borrowed: the atlas must outlive this loader and every attachment made here, because those
    // attachments keep pointers to its regions.
    self->atlas = atlas;
    return self;
}

// The skin is not used; which region is found depends only on the path.
Attachment* AtlasAttachmentLoader_CreateAttachment(AttachmentLoader* loader, Skin* /*skin*/, AttachmentType type,
                                                   const char* name, const char* path) {
    auto* self = static_cast<AtlasAttachmentLoader*>(loader);
    switch (type) {
        case AttachmentType::Region: {
            // The lookup uses the path, not the name; the name only labels the new attachment.
            AtlasRegion* region = Atlas_FindRegion(self->atlas, path);
            if (!region) {
                AttachmentLoader_SetError(self, "Region not found: ", path);
                return nullptr;
            }
            RegionAttachment* attachment = RegionAttachment_Create(name);
            // The region itself becomes the renderer object, so drawing code reaches the atlas
            // page through it.
            attachment->rendererObject = region;
            // The rotate flag goes with the UVs so the setter can lay the corner coordinates out
            // for a region stored turned in the atlas page.
            RegionAttachment_SetUVs(attachment, region->u, region->v, region->u2, region->v2, region->rotate);
            attachment->regionOffsetX = region->offsetX;
            attachment->regionOffsetY = region->offsetY;
            attachment->regionWidth = region->width;
            attachment->regionHeight = region->height;
            attachment->regionOriginalWidth = region->originalWidth;
            attachment->regionOriginalHeight = region->originalHeight;
            return attachment;
        }
        case AttachmentType::Mesh:
        // A linked mesh is built exactly like a mesh from its own region; nothing here links it to
        // a parent mesh.
        case AttachmentType::LinkedMesh: {
            AtlasRegion* region = Atlas_FindRegion(self->atlas, path);
            if (!region) {
                AttachmentLoader_SetError(self, "Region not found: ", path);
                return nullptr;
            }
            MeshAttachment* attachment = MeshAttachment_Create(name);
            // Unlike the region case, the mesh only stores the raw region values here; no UVs are
            // computed in this function.
            attachment->rendererObject = region;
            attachment->regionU = region->u;
            attachment->regionV = region->v;
            attachment->regionU2 = region->u2;
            attachment->regionV2 = region->v2;
            attachment->regionRotate = region->rotate;
            attachment->regionOffsetX = region->offsetX;
            attachment->regionOffsetY = region->offsetY;
            attachment->regionWidth = region->width;
            attachment->regionHeight = region->height;
            attachment->regionOriginalWidth = region->originalWidth;
            attachment->regionOriginalHeight = region->originalHeight;
            return attachment;
        }
        case AttachmentType::BoundingBox:
            // The invisible kinds need no region, so a missing atlas entry cannot fail them.
            return BoundingBoxAttachment_Create(name);
        case AttachmentType::Path:
            return PathAttachment_Create(name);
        case AttachmentType::Point:
            return PointAttachment_Create(name);
        case AttachmentType::Clipping:
            return ClippingAttachment_Create(name);
    }
    // Reached only for a type value outside the enumerators, such as an integer 9 cast from read
    // data, which leaves "Unknown attachment type: " with "9" and returns none.
    AttachmentLoader_SetUnknownTypeError(self, type);
    return nullptr;
}
