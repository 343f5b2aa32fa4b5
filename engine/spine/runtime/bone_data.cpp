/*
 * Makes and frees setup-pose bone records, whose defaults are scale 1, the Normal transform mode
 * and zero for everything else.
 */
#include "engine/spine/runtime/bone_data.h"

#include "engine/spine/runtime/extension.h"

BoneData* BoneData_Create(int32_t index, const char* name, BoneData* parent) {
    BoneData* self = SPINE_NEW(BoneData);
    self->index = index;
    self->name = SPINE_COPY_STRING(name);
    self->parent = parent;
    self->scaleX = 1;
    self->scaleY = 1;
    // Normal makes a bone take its parent's full transform until the data reader sets another
    // mode.
    self->transformMode = TransformMode::Normal;
    return self;
}

void BoneData_Dispose(BoneData* self) {
    SPINE_FREE(self->name);
    SPINE_FREE(self);
}
