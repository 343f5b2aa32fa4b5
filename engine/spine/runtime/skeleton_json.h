// The skeleton JSON reader: turns the JSON text a skeleton file holds into
// skeleton data, asking its attachment loader for every attachment. A failed
// read leaves a one-line message in the reader's error field.
#pragma once

#include <cstdint>

struct AttachmentLoader;
struct Json;
struct LinkedMesh;

struct SkeletonJson {
    float scale;  // multiplies every position and length read; 1 when created
    AttachmentLoader* attachmentLoader;
    char* error;  // owned message of the last failed read, or none
    int32_t ownsLoader;
    int32_t linkedMeshCount, linkedMeshCapacity;
    LinkedMesh* linkedMeshes;  // owned; pending linked meshes of the current read
};

// Frees the old error and stores value1 followed by value2 (when given), the
// whole cut to 255 characters; disposes the document when one is given.
void SkeletonJson_SetError(SkeletonJson* self, Json* root, const char* value1, const char* value2);
