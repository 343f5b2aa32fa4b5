// Reads the skeleton JSON text exported by the animation editor into
// SkeletonData: bones, slots, constraints, skins with their attachments,
// events and animations. A failed read returns none and leaves a one-line
// message in the reader's error.
#pragma once

#include <cstdint>

struct Atlas;
struct AttachmentLoader;
struct Json;
struct MeshAttachment;
struct SkeletonData;

// A linked mesh waiting for its parent until every skin has been read. The
// texts belong to the parsed document.
struct LinkedMesh {
    const char* parent;
    const char* skin;  // none: the default skin
    int32_t slotIndex;
    MeshAttachment* mesh;
};

struct SkeletonJson {
    float scale;  // multiplies every position and length read
    AttachmentLoader* attachmentLoader;
    char* error;  // owned; message of the last failed read, or none
    int32_t ownsLoader;
    int32_t linkedMeshCount, linkedMeshCapacity;
    LinkedMesh* linkedMeshes;  // owned
};

// Owns an atlas attachment loader over the atlas (not owned).
SkeletonJson* SkeletonJson_Create(Atlas* atlas);
// Uses the loader without owning it.
SkeletonJson* SkeletonJson_CreateWithLoader(AttachmentLoader* loader);
void SkeletonJson_Dispose(SkeletonJson* self);

// The text must end with a zero byte.
SkeletonData* SkeletonJson_ReadSkeletonData(SkeletonJson* self, const char* json);
// The whole file through SkeletonHook_ReadFile, then read as text.
SkeletonData* SkeletonJson_ReadSkeletonDataFile(SkeletonJson* self, const char* path);

// Replaces the error with text1 followed by text2 (none: nothing), at most
// 255 characters in all; disposes the document when one is given.
void SkeletonJson_SetError(SkeletonJson* self, Json* root, const char* text1, const char* text2);
